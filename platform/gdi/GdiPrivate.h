// Objects behind the drawing handles; shared by the files of this folder only.
#pragma once

#include "platform/gdi/Surface.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace gdi {

// A set of pixels as rectangles in bands: sorted by top, then by left; the rectangles of one band share
// top and bottom and do not touch; no two bands with the same spans are adjacent.
typedef std::vector<RECT> RectList;

RectList RectsFrom(const RECT& rc);
RectList CombineRects(const RectList& a, const RectList& b, int mode);
RECT BoundsOf(const RectList& rl);
void OffsetRects(RectList& rl, int dx, int dy);
bool RectsContain(const RectList& rl, int x, int y);
int RegionKind(const RectList& rl);

struct Object {
  explicit Object(DWORD t) : type(t) {}
  virtual ~Object() = default;
  DWORD type;
  bool stock = false;
};

struct Region : Object {
  Region() : Object(OBJ_REGION) {}
  RectList rects;
};

struct Pen : Object {
  Pen() : Object(OBJ_PEN) {}
  int style = PS_SOLID;
  int width = 0;
  COLORREF color = 0;
};

struct Bitmap;

struct Brush : Object {
  Brush() : Object(OBJ_BRUSH) {}
  int style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  // BS_PATTERN: a copy of the bitmap's pixels (0x00RRGGBB); a monochrome pattern takes the DC's colours.
  std::vector<DWORD> pattern;
  int patternWidth = 0;
  int patternHeight = 0;
  bool patternMono = false;
  HBITMAP patternBitmap = nullptr;
};

struct Dc;

struct Bitmap : Object {
  Bitmap() : Object(OBJ_BITMAP) {}
  OrvaSurface surface;
  std::vector<DWORD> store;
  int bitsPixel = 32;  // 1 for monochrome bitmaps (pixels are 0 or 0xFFFFFF)
  Dc* selectedIn = nullptr;
  // DIB sections: the caller's view of the pixels. 32-bit ones are the surface itself; other depths
  // are copied in before GDI reads them and out after GDI writes them.
  bool dibSection = false;
  BITMAPINFOHEADER dibHeader{};
  std::vector<RGBQUAD> dibColors;
  std::vector<BYTE> dibBits;
  BYTE* dibView = nullptr;

  bool Mono() const { return bitsPixel == 1; }
  void PullDib();
  void PushDib();
};

struct FontInstance;

struct Font : Object {
  Font() : Object(OBJ_FONT) {}
  LOGFONTA lf{};
  FontInstance* instance = nullptr;  // resolved on first use, shared and never freed
};

struct DcState {
  Pen* pen = nullptr;
  Brush* brush = nullptr;
  Font* font = nullptr;
  Bitmap* bitmap = nullptr;
  COLORREF textColor = 0;
  COLORREF bkColor = 0xFFFFFF;
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int stretchMode = BLACKONWHITE;
  int polyFillMode = ALTERNATE;
  UINT textAlign = 0;
  POINT current{0, 0};
  POINT viewportOrg{0, 0};
  POINT windowOrg{0, 0};
  POINT brushOrg{0, 0};
  bool hasClip = false;
  RectList clip;  // device coordinates
};

struct Dc : Object {
  Dc() : Object(OBJ_DC) {}
  bool memory = false;
  bool printer = false;  // a page surface of its own, written to a PDF file page by page
  int dpi = 96;
  OrvaSurface* windowSurface = nullptr;  // DCs of the window manager and printers
  POINT origin{0, 0};
  bool hasVisible = false;
  RectList visible;  // surface coordinates
  DcState s;
  std::vector<DcState> saved;

  OrvaSurface* Surface() const;
  bool Mono() const { return memory && s.bitmap && s.bitmap->Mono(); }
  // Logical to surface coordinates.
  int Dx() const { return origin.x + s.viewportOrg.x - s.windowOrg.x; }
  int Dy() const { return origin.y + s.viewportOrg.y - s.windowOrg.y; }
  // The pixels drawing may touch, in surface coordinates; cached until Invalidate.
  const RectList& EffectiveClip() const;
  void Invalidate() { clipValid = false; }

 private:
  mutable RectList clipCache;
  mutable bool clipValid = false;
};

// The registry of live objects; every handle passed in is checked against it.
std::recursive_mutex& Lock();
void Register(Object* o);
Object* Find(HGDIOBJ h, DWORD type);  // type 0: any
template <class T>
T* Get(HGDIOBJ h, DWORD type)
{
  return static_cast<T*>(Find(h, type));
}
Dc* GetDc(HDC hdc);
inline HGDIOBJ Handle(Object* o)
{
  return (HGDIOBJ)o;
}

DcState DefaultState();
Bitmap* StockBitmap();

// Colours.
inline DWORD PixelOf(COLORREF c)
{
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF ColorOf(DWORD p)
{
  return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}
inline DWORD MonoOf(DWORD pixel)
{
  int sum = (int)((pixel >> 16) & 0xFF) + (int)((pixel >> 8) & 0xFF) + (int)(pixel & 0xFF);
  return sum >= 384 ? 0xFFFFFF : 0;
}
DWORD Rop2(int rop2, DWORD pen, DWORD dst);
DWORD Rop3(BYTE code, DWORD pat, DWORD src, DWORD dst);

// One drawing call on a DC: the target surface, the clip and the logical-to-surface offset.
// Ends the call by writing back a DIB section's pixels.
class Painter {
 public:
  explicit Painter(Dc* dc);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  bool Ok() const { return m_surface != nullptr; }
  Dc* dc() const { return m_dc; }
  OrvaSurface* surface() const { return m_surface; }
  int dx() const { return m_dx; }
  int dy() const { return m_dy; }
  const RectList& clip() const { return m_clip; }
  // A colour as a pixel of this surface (black or white on a monochrome one).
  DWORD Pixel(COLORREF c) const;

  // A solid run of pixels [x0, x1) of row y in surface coordinates, clipped, with a binary raster op.
  void SolidSpan(int y, int x0, int x1, DWORD pixel, int rop2);
  // The same with a brush pattern; NULL brushes draw nothing.
  void BrushSpan(int y, int x0, int x1, const Brush* brush, int rop2);
  // Brushes whose rows repeat within this many pixels are drawn a period at a time.
  enum { kRowPeriod = 64 };
  void Plot(int x, int y, DWORD pixel, int rop2);
  // A solid run of pixels [y0, y1) of column x in surface coordinates, clipped: the pixels SolidSpan
  // gives row by row.
  void SolidColumn(int x, int y0, int y1, DWORD pixel, int rop2);
  // The brush's pixel at (x, y) of the surface; false where a hatch's background is transparent.
  bool BrushPixel(const Brush* brush, int x, int y, DWORD& pixel) const;
  // Calls f(row, a, b) for the parts [a, b) of row y's run [x0, x1) inside the clip.
  template <class F>
  void ClipSpans(int y, int x0, int x1, F f)
  {
    if (!m_surface || y < m_box.top || y >= m_box.bottom || x1 <= m_box.left || x0 >= m_box.right) return;
    DWORD* row = m_surface->Row(y);
    for (const RECT& r : m_clip) {
      if (r.top > y) break;
      if (y >= r.bottom) continue;
      int a = x0 > r.left ? x0 : (int)r.left, b = x1 < r.right ? x1 : (int)r.right;
      if (a < b) {
        Touch(y, a, b);
        f(row, a, b);
      }
    }
  }
  void ClipToRect(const RECT& rc);  // surface coordinates

 private:
  void Touch(int y, int a, int b)
  {
    if (a < m_touched.left) m_touched.left = a;
    if (b > m_touched.right) m_touched.right = b;
    if (y < m_touched.top) m_touched.top = y;
    if (y + 1 > m_touched.bottom) m_touched.bottom = y + 1;
  }
  Dc* m_dc;
  RECT m_touched{0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF, -0x7FFFFFFF};
  OrvaSurface* m_surface = nullptr;
  Bitmap* m_dib = nullptr;
  RectList m_clip;
  RECT m_box{};
  int m_dx = 0;
  int m_dy = 0;
  bool m_mono = false;
};

// Rows of spans gathered before drawing, so overlapping parts of one figure are drawn once.
class SpanSet {
 public:
  void Add(int y, int x0, int x1);
  void AddDisk(int cx, int cy, int width);
  // Calls f(y, x0, x1) for each merged span.
  template <class F>
  void ForEach(F f)
  {
    Normalize();
    for (const auto& row : m_rows)
      for (const auto& span : row.second) f(row.first, span.first, span.second);
  }
  bool Contains(int x, int y);

 private:
  void Normalize();
  std::map<int, std::vector<std::pair<int, int>>> m_rows;
  bool m_normal = true;
};

// DIB pixels to and from 0x00RRGGBB rows (top-down). Returns false for formats not handled or data
// shorter than cbAvailable says.
int DibColorCount(const BITMAPINFOHEADER& bih);
int DibStride(int width, int bitCount);
bool DecodeDib(const BITMAPINFO* bmi, const void* bits, size_t cbAvailable, UINT usage,
               std::vector<DWORD>& out, int& width, int& height);
void EncodeDibRows(const DWORD* src, ptrdiff_t srcStride, int width, int rows, int bitCount,
                   const RGBQUAD* colors, int colorCount, BYTE* dst, ptrdiff_t dstStride);
void DefaultColorTable(int bitCount, std::vector<RGBQUAD>& colors);

Bitmap* NewBitmap(int width, int height, int bitsPixel);

// Ends a printer DC's job (discarding an unfinished document) and frees its page.
void ClosePrinter(Dc* dc);

// Text.
struct TextRun {
  int width = 0;
};
FontInstance* ResolveFont(Font* font);
int MeasureText(FontInstance* fi, const char* text, int len, int* advances);
void GetMetrics(FontInstance* fi, TEXTMETRICA* tm);
void DrawGlyphs(Painter& p, FontInstance* fi, int x, int baseline, const char* text, int len, const INT* dx,
                DWORD pixel, const RECT* clipSurface);
const char* FontFaceName(FontInstance* fi);
int UnderlinePosition(FontInstance* fi);  // below the baseline
int UnderlineThickness(FontInstance* fi);

}  // namespace gdi
