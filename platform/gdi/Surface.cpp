/*
 * Creates and frees pixel surfaces, records which parts of them have changed, and saves them as
 * PNG files. Drawing code reports areas through OrvaAddSurfaceDirty, which keeps a short list by
 * joining pieces that lie close together; the take functions hand that list over and leave it
 * empty, so each change is delivered to one taker. The list is guarded by the same lock as the GDI
 * objects.
 */
#include "platform/gdi/GdiPrivate.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <vector>

OrvaSurface* OrvaCreateSurface(int width, int height)
{
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return nullptr;
  OrvaSurface* s = new OrvaSurface;
  s->width = width;
  s->height = height;
  // The parentheses zero the pixels, so a new surface starts black.
  s->pixels = new DWORD[(size_t)width * height]();
  // Counted in pixels, not bytes.
  s->stride = width;
  s->owned = true;
  s->keepsDirty = true;
  return s;
}

void OrvaDestroySurface(OrvaSurface* surface)
{
  if (!surface) return;
  // Pixels that belong to someone else are left alone; only the surface record goes.
  if (surface->owned) delete[] surface->pixels;
  delete surface;
}

namespace {

LONGLONG AreaOf(const RECT& r)
{
  return LONGLONG(r.right - r.left) * (r.bottom - r.top);
}

RECT Bounds(const RECT& a, const RECT& b)
{
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

// Pixels sent for nothing when a and b are joined: up to a tile of them is cheaper than another piece.
LONGLONG WasteOf(const RECT& a, const RECT& b)
{
  // Two 10x10 squares with a gap of 10 between them have bounds of 300 pixels and waste 100.
  // Overlap is subtracted twice, so the result can be negative, which always favours joining.
  return AreaOf(Bounds(a, b)) - AreaOf(a) - AreaOf(b);
}

constexpr LONGLONG kJoinedWaste = 64 * 32;

}  // namespace

void OrvaAddSurfaceDirty(OrvaSurface* surface, const RECT& rc)
{
  if (!surface || !surface->keepsDirty) return;
  // Clipped to the surface, so takers can use the rectangles as pixel ranges without checking.
  RECT r{std::max(rc.left, LONG(0)), std::max(rc.top, LONG(0)), std::min(rc.right, LONG(surface->width)),
         std::min(rc.bottom, LONG(surface->height))};
  if (r.left >= r.right || r.top >= r.bottom) return;
  std::lock_guard<std::recursive_mutex> guard(gdi::Lock());
  std::vector<RECT>& dirty = surface->dirty;
  // Joined with every piece close to it, until none is.
  for (size_t i = 0; i < dirty.size();) {
    if (WasteOf(dirty[i], r) <= kJoinedWaste) {
      r = Bounds(dirty[i], r);
      dirty[i] = dirty.back();
      dirty.pop_back();
      // The grown rectangle may now be close to pieces already passed, so the search starts over.
      // Each join removes a piece, so this ends.
      i = 0;
    } else {
      ++i;
    }
  }
  dirty.push_back(r);
  // The list grows by at most one per call, so a single merge brings it back to the limit.
  if (dirty.size() <= size_t(kOrvaDirtyRects)) return;
  // Too many pieces: the two that waste least together become one.
  size_t a = 0, b = 1;
  LONGLONG best = WasteOf(dirty[0], dirty[1]);
  for (size_t i = 0; i < dirty.size(); ++i)
    for (size_t j = i + 1; j < dirty.size(); ++j)
      if (const LONGLONG w = WasteOf(dirty[i], dirty[j]); w < best) {
        best = w;
        a = i;
        b = j;
      }
  dirty[a] = Bounds(dirty[a], dirty[b]);
  // The last piece fills the hole. As a is less than b, the joined piece is never the one popped.
  dirty[b] = dirty.back();
  dirty.pop_back();
}

BOOL OrvaTakeSurfaceDirtyRects(OrvaSurface* surface, std::vector<RECT>& rects)
{
  rects.clear();
  if (!surface) return FALSE;
  std::lock_guard<std::recursive_mutex> guard(gdi::Lock());
  // Swapping under the lock takes and clears in one step, so no change added meanwhile is lost.
  rects.swap(surface->dirty);
  return !rects.empty();
}

BOOL OrvaSurfaceIsDirty(OrvaSurface* surface)
{
  std::lock_guard<std::recursive_mutex> guard(gdi::Lock());
  return surface && !surface->dirty.empty();
}

BOOL OrvaTakeSurfaceDirty(OrvaSurface* surface, LPRECT lprc)
{
  std::vector<RECT> rects;
  RECT r{0, 0, 0, 0};
  if (OrvaTakeSurfaceDirtyRects(surface, rects)) {
    r = rects[0];
    for (const RECT& piece : rects) r = Bounds(r, piece);
  }
  // Receives zeros when nothing had changed; null is allowed and just discards the changes.
  if (lprc) *lprc = r;
  return !rects.empty();
}

BOOL OrvaSaveSurfacePng(const OrvaSurface* surface, const char* path, const RECT* lprc)
{
  if (!surface || !path) return FALSE;
  RECT r{0, 0, surface->width, surface->height};
  // A part wholly outside the surface fails here, before any file is created or overwritten.
  if (lprc && !IntersectRect(&r, &r, lprc)) return FALSE;
  int w = r.right - r.left, h = r.bottom - r.top;
  FILE* f = std::fopen(path, "wb");
  if (!f) return FALSE;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back to setjmp with a nonzero value, so this branch handles
  // failures while writing as well as failed set-up.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    std::remove(path);
    return FALSE;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row((size_t)w * 3);
  for (int y = r.top; y < r.bottom; ++y) {
    const DWORD* src = surface->Row(y);
    for (int x = 0; x < w; ++x) {
      DWORD p = src[r.left + x];
      row[3 * x] = (png_byte)(p >> 16);
      row[3 * x + 1] = (png_byte)(p >> 8);
      row[3 * x + 2] = (png_byte)p;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  bool ok = std::fflush(f) == 0;
  ok = std::fclose(f) == 0 && ok;
  // A file that could not be written out completely is removed rather than left truncated.
  if (!ok) std::remove(path);
  return ok;
}

BOOL OrvaSaveBitmapPng(HBITMAP hbm, const char* path)
{
  // Held until the file is written, so calls that take the same lock cannot change or delete the
  // bitmap meanwhile.
  std::lock_guard<std::recursive_mutex> guard(gdi::Lock());
  gdi::Bitmap* b = gdi::Get<gdi::Bitmap>(hbm, OBJ_BITMAP);
  if (!b) return FALSE;
  b->PullDib();
  return OrvaSaveSurfacePng(&b->surface, path, nullptr);
}
