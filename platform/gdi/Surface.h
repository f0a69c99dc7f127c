// The raster surfaces that device contexts draw on, and the calls the window manager and the display
// backends use to make device contexts over them.
#pragma once

#include "platform/gdi/Gdi.h"

#include <vector>

// 32 bits a pixel, 0x00RRGGBB in memory; row y starts at pixels + y * stride (stride in pixels, negative
// for bottom-up memory).
struct OrvaSurface {
  int width = 0;
  int height = 0;
  DWORD* pixels = nullptr;
  ptrdiff_t stride = 0;
  bool owned = false;
  // Screens keep the parts that drawing has changed since they were last taken: a few rectangles,
  // those close together joined. Bitmaps keep none.
  bool keepsDirty = false;
  std::vector<RECT> dirty;

  DWORD* Row(int y) const { return pixels + y * stride; }
};

// A surface with its own zeroed (black) memory that keeps its changed parts; NULL when the size is
// impossible.
OrvaSurface* OrvaCreateSurface(int width, int height);
void OrvaDestroySurface(OrvaSurface* surface);

// Returns the bounds of the changed parts of a surface and starts anew; FALSE when nothing changed.
BOOL OrvaTakeSurfaceDirty(OrvaSurface* surface, LPRECT lprc);
// The same as the changed rectangles themselves (at most kOrvaDirtyRects, inside the surface, perhaps
// overlapping); display backends present those parts of the screen.
enum { kOrvaDirtyRects = 16 };
BOOL OrvaTakeSurfaceDirtyRects(OrvaSurface* surface, std::vector<RECT>& rects);
BOOL OrvaSurfaceIsDirty(OrvaSurface* surface);
// Marks a part of a surface changed (surface coordinates, clipped to it).
void OrvaAddSurfaceDirty(OrvaSurface* surface, const RECT& rc);

// The surface that stands for the screen: GetDeviceCaps(HORZRES/VERTRES) and compatible bitmaps
// follow it. Without one the screen is 1024 x 768.
void OrvaSetScreenSurface(OrvaSurface* surface);
OrvaSurface* OrvaGetScreenSurface();

// A device context over a surface. Logical (0,0) maps to ptOrigin on the surface; drawing is limited
// to hrgnVisible (surface coordinates, copied; NULL means the whole surface). Free it with DeleteDC.
HDC OrvaCreateDC(OrvaSurface* surface, POINT ptOrigin, HRGN hrgnVisible);
// Moves a device context's origin and replaces its visible region (copied; NULL = whole surface),
// as the window manager does when the window moves or the windows above it change.
BOOL OrvaSetDCOrigin(HDC hdc, POINT ptOrigin);
BOOL OrvaSetDCVisibleRegion(HDC hdc, HRGN hrgnVisible);
POINT OrvaGetDCOrigin(HDC hdc);
// Puts a device context back to its initial state (objects, colours, modes, clip region, origins),
// as when the window manager hands out a cached window DC again.
BOOL OrvaResetDC(HDC hdc);
OrvaSurface* OrvaGetDCSurface(HDC hdc);

// A printer that writes PDF: pages of the given size in pixels at dpi dots per inch (A4 at 300 dpi is
// 2480 x 3508), each drawn on a white surface and stored as an image page of the file named by
// pdfPath (or by DOCINFO's lpszOutput). The file appears complete at EndDoc; AbortDoc and
// failures leave no file. Free it with DeleteDC.
HDC OrvaCreatePrinterDC(LPCSTR pdfPath, int width, int height, int dpi);

// Where "MS Sans Serif", "Small Fonts" and "System" are looked for as .fon files (NULL: the default);
// without them those faces are drawn by the outline families. Fonts resolved before keep their face.
void OrvaSetBitmapFontFolder(LPCSTR folder);

// Writes a surface, or the part of it inside lprc (NULL = all), as an RGB PNG file.
BOOL OrvaSaveSurfacePng(const OrvaSurface* surface, const char* path, const RECT* lprc);
// The same for the bitmap of a memory DC or a bitmap handle.
BOOL OrvaSaveBitmapPng(HBITMAP hbm, const char* path);
