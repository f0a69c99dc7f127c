/*
 * Draws rows, columns and single pixels of solid or brush colour onto a device context's surface,
 * clipped and combined with what is there by a raster operation. A Painter copies the clip,
 * offsets and monochrome flag from the context when it is built, so later changes to those are not
 * seen; its destructor reports the touched area as dirty. Rop2 and Rop3 are the per-pixel
 * arithmetic. SpanSet does not draw: it collects rows of pixels that may overlap and merges them,
 * so that each pixel is held once.
 */
#include "platform/gdi/GdiPrivate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gdi {

namespace {

// n pixels of the value v from p on, eight at a time.
void FillPixels(DWORD* p, int n, DWORD v)
{
  DWORD eight[8] = {v, v, v, v, v, v, v, v};
  for (; n >= 8; n -= 8, p += 8) std::memcpy(p, eight, sizeof eight);
  for (; n > 0; --n) *p++ = v;
}

}  // namespace

// Works on all colour bits at once. The named cases are shortcuts for the general formula, except
// that R2_COPYPEN and R2_NOP pass the top byte through unmasked.
DWORD Rop2(int rop2, DWORD pen, DWORD dst)
{
  switch (rop2) {
    case R2_COPYPEN:
      return pen;
    case R2_XORPEN:
      return (pen ^ dst) & 0xFFFFFF;
    case R2_NOT:
      return ~dst & 0xFFFFFF;
    case R2_NOP:
      return dst;
    default: {
      // The four bits of (rop2 - 1) give the result for (pen, dst) = (0,0), (0,1), (1,0), (1,1).
      int t = rop2 - 1;
      // R2_MASKPEN is 9, so t is 8 and only pen & dst remains; R2_MERGEPEN is 15, so t is 14 and
      // its three terms make pen | dst.
      DWORD r = 0;
      if (t & 1) r |= ~pen & ~dst;
      if (t & 2) r |= ~pen & dst;
      if (t & 4) r |= pen & ~dst;
      if (t & 8) r |= pen & dst;
      return r & 0xFFFFFF;
    }
  }
}

DWORD Rop3(BYTE code, DWORD pat, DWORD src, DWORD dst)
{
  switch (code) {
    case 0xCC:
      return src;
    case 0xF0:
      return pat;
    case 0x88:
      return src & dst;
    case 0xEE:
      return src | dst;
    case 0x66:
      return src ^ dst;
    default: {
      // Bit (p<<2 | s<<1 | d) of the code is the result for those operand bits.
      DWORD r = 0;
      // Code 0x5A has bits 1, 3, 4 and 6 set; those four terms add up to pat ^ dst, whatever src
      // is.
      for (int i = 0; i < 8; ++i) {
        if (!(code & (1 << i))) continue;
        r |= ((i & 4) ? pat : ~pat) & ((i & 2) ? src : ~src) & ((i & 1) ? dst : ~dst);
      }
      return r & 0xFFFFFF;
    }
  }
}

Painter::Painter(Dc* dc) : m_dc(dc)
{
  if (!dc) return;
  m_surface = dc->Surface();
  // Without a surface the painter stays inert, as the span and column methods test m_surface
  // first.
  if (!m_surface) return;
  if (dc->memory && dc->s.bitmap && dc->s.bitmap->dibSection) {
    // Remembered so that the destructor can match this PullDib with a PushDib once drawing is
    // done.
    m_dib = dc->s.bitmap;
    m_dib->PullDib();
  }
  m_clip = dc->EffectiveClip();
  m_box = BoundsOf(m_clip);
  m_dx = dc->Dx();
  m_dy = dc->Dy();
  m_mono = dc->Mono();
}

Painter::~Painter()
{
  if (m_surface && m_touched.left < m_touched.right) OrvaAddSurfaceDirty(m_surface, m_touched);
  if (m_dib) m_dib->PushDib();
}

DWORD Painter::Pixel(COLORREF c) const
{
  DWORD p = PixelOf(c & 0xFFFFFF);
  return m_mono ? MonoOf(p) : p;
}

void Painter::ClipToRect(const RECT& rc)
{
  // The clip can only shrink here. m_box has to follow it, because SolidColumn rejects by the box
  // before it looks at the rectangles.
  m_clip = CombineRects(m_clip, RectsFrom(rc), RGN_AND);
  m_box = BoundsOf(m_clip);
}

void Painter::SolidSpan(int y, int x0, int x1, DWORD pixel, int rop2)
{
  if (!m_surface || rop2 == R2_NOP) return;
  ClipSpans(y, x0, x1, [&](DWORD* row, int a, int b) {
    if (rop2 == R2_COPYPEN) {
      FillPixels(row + a, b - a, pixel);
    } else {
      for (int x = a; x < b; ++x) row[x] = Rop2(rop2, pixel, row[x]);
    }
  });
}

void Painter::SolidColumn(int x, int y0, int y1, DWORD pixel, int rop2)
{
  if (!m_surface || rop2 == R2_NOP || x < m_box.left || x >= m_box.right) return;
  y0 = std::max(y0, (int)m_box.top);
  y1 = std::min(y1, (int)m_box.bottom);
  if (y0 >= y1) return;
  const ptrdiff_t stride = m_surface->stride;
  for (const RECT& r : m_clip) {
    // The clip list is sorted by top, so no later rectangle can reach the column either.
    if (r.top >= y1) break;
    if (r.bottom <= y0 || x < r.left || x >= r.right) continue;
    const int a = std::max(y0, (int)r.top), b = std::min(y1, (int)r.bottom);
    // Marking the two end rows is enough, since m_touched is one rectangle and the rows between
    // fall inside it.
    Touch(a, x, x + 1);
    Touch(b - 1, x, x + 1);
    DWORD* p = m_surface->Row(a) + x;
    if (rop2 == R2_COPYPEN) {
      for (int y = a; y < b; ++y, p += stride) *p = pixel;
    } else {
      for (int y = a; y < b; ++y, p += stride) *p = Rop2(rop2, pixel, *p);
    }
  }
}

static bool HatchBit(int hatch, int x, int y)
{
  switch (hatch) {
    case HS_HORIZONTAL:
      return y == 7;
    case HS_VERTICAL:
      return x == 7;
    case HS_FDIAGONAL:
      return x == y;
    case HS_BDIAGONAL:
      return x + y == 7;
    case HS_CROSS:
      return x == 7 || y == 7;
    case HS_DIAGCROSS:
      return x == y || x + y == 7;
    default:
      return false;
  }
}

// Returns false, with p unset, where the brush leaves the surface as it is; callers must not read
// p then.
bool Painter::BrushPixel(const Brush* brush, int x, int y, DWORD& p) const
{
  if (!brush || brush->style == BS_NULL) return false;
  if (brush->style == BS_SOLID) {
    p = Pixel(brush->color);
    return true;
  }
  int ox = m_dc->origin.x + m_dc->s.brushOrg.x, oy = m_dc->origin.y + m_dc->s.brushOrg.y;
  if (brush->style == BS_HATCHED) {
    // The % operator keeps the sign of its left operand, so 8 is added and the sum reduced again:
    // 3 pixels left of the origin gives -3, then 5, which is inside the cell.
    bool on = HatchBit(brush->hatch, ((x - ox) % 8 + 8) % 8, ((y - oy) % 8 + 8) % 8);
    if (!on && m_dc->s.bkMode == TRANSPARENT) return false;
    p = on ? Pixel(brush->color) : Pixel(m_dc->s.bkColor);
    return true;
  }
  int w = brush->patternWidth, h = brush->patternHeight;
  if (w <= 0 || h <= 0) return false;
  p = brush->pattern[(size_t)(((y - oy) % h + h) % h) * w + ((x - ox) % w + w) % w];
  // A monochrome pattern holds flags rather than colours: nonzero takes the background colour,
  // zero the text colour, both as set in the context at the time of drawing.
  if (brush->patternMono)
    p = p ? Pixel(m_dc->s.bkColor) : Pixel(m_dc->s.textColor);
  else if (m_mono)
    p = MonoOf(p);
  return true;
}

void Painter::BrushSpan(int y, int x0, int x1, const Brush* brush, int rop2)
{
  if (!m_surface || !brush || brush->style == BS_NULL || rop2 == R2_NOP) return;
  if (brush->style == BS_SOLID) {
    SolidSpan(y, x0, x1, Pixel(brush->color), rop2);
    return;
  }
  // The brush repeats across the row: its pixels over one period from the span's start are taken
  // once (a hatch's transparent bits left out), then repeated.
  const int period = brush->style == BS_HATCHED ? 8 : brush->patternWidth;
  if (period <= 0) return;
  // A period too long for the fixed arrays below is worked out pixel by pixel.
  if (period > kRowPeriod) {
    ClipSpans(y, x0, x1, [&](DWORD* row, int a, int b) {
      for (int x = a; x < b; ++x) {
        DWORD p;
        if (BrushPixel(brush, x, y, p)) row[x] = Rop2(rop2, p, row[x]);
      }
    });
    return;
  }
  ClipSpans(y, x0, x1, [&](DWORD* row, int a, int b) {
    DWORD pixels[kRowPeriod];
    bool drawn[kRowPeriod];
    // Sampling starts at the clipped start a, not at x0, so k is 0 at the first pixel of each
    // visible piece and the brush stays aligned to its origin.
    for (int k = 0; k < period; ++k) drawn[k] = BrushPixel(brush, a + k, y, pixels[k]);
    for (int x = a, k = 0; x < b; ++x, k = k + 1 == period ? 0 : k + 1)
      if (drawn[k]) row[x] = rop2 == R2_COPYPEN ? pixels[k] : Rop2(rop2, pixels[k], row[x]);
  });
}

void Painter::Plot(int x, int y, DWORD pixel, int rop2)
{
  SolidSpan(y, x, x + 1, pixel, rop2);
}

void SpanSet::Add(int y, int x0, int x1)
{
  if (x0 >= x1) return;
  m_rows[y].push_back({x0, x1});
  // Spans are appended unsorted; the flag makes the next Normalize sort and merge them.
  m_normal = false;
}

void SpanSet::AddDisk(int cx, int cy, int width)
{
  if (width <= 1) {
    Add(cy, cx, cx + 1);
    return;
  }
  // Odd widths centre the disk on the pixel, even ones on its top-left corner.
  double shift = width % 2 ? 0.0 : 0.5;
  int lo = -(width / 2);
  int hi = lo + width;
  // The small surplus keeps pixels exactly on the rim despite rounding. Width 4 gives 4.01:
  // offsets (1.5, 0.5) make 2.5 and are in, corners make 4.5 and are out, so the rows are 2, 4, 4
  // and 2 pixels long.
  double r2 = width * width / 4.0 + 0.01;
  for (int dy = lo; dy < hi; ++dy) {
    double oy = dy + shift;
    // An inverted range, so a row in which no pixel qualifies fails the a <= b test.
    int a = hi, b = lo - 1;
    for (int dx = lo; dx < hi; ++dx) {
      double ox = dx + shift;
      if (ox * ox + oy * oy <= r2) {
        a = std::min(a, dx);
        b = std::max(b, dx);
      }
    }
    if (a <= b) Add(cy + dy, cx + a, cx + b + 1);
  }
}

void SpanSet::Normalize()
{
  if (m_normal) return;
  for (auto& row : m_rows) {
    auto& v = row.second;
    std::sort(v.begin(), v.end());
    std::vector<std::pair<int, int>> merged;
    for (auto& s : v) {
      // Touching spans join as well as overlapping ones: [0,4), [2,6) and [6,8) become [0,8).
      // Sorting by start makes a comparison with the last merged span sufficient.
      if (!merged.empty() && s.first <= merged.back().second)
        merged.back().second = std::max(merged.back().second, s.second);
      else
        merged.push_back(s);
    }
    v.swap(merged);
  }
  m_normal = true;
}

bool SpanSet::Contains(int x, int y)
{
  Normalize();
  auto it = m_rows.find(y);
  if (it == m_rows.end()) return false;
  for (auto& s : it->second)
    if (x >= s.first && x < s.second) return true;
  return false;
}

}  // namespace gdi
