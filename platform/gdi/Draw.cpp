/*
 * Draws GDI lines, shapes, fills, edges and regions onto a DC's surface. Entry points take the
 * global lock, look up the DC and build a Painter, whose dx and dy turn logical coordinates into
 * surface ones and which receives the finished spans or pixels. Outlines go through LineDrawer or,
 * for boxes and curves, DrawShape, which works out each pixel row's outline and interior;
 * rectangle and region fills go through BrushFillRect. The pen, brush, mix mode and current
 * position come from the DC's state, and where a shape has both, the interior is painted before
 * the outline.
 */
#include "platform/gdi/GdiPrivate.h"

#include <algorithm>
#include <cmath>

using namespace gdi;

// The mutex must be recursive: FillRect, for one, holds it while BrushOf calls GetSysColorBrush,
// which locks again.
#define GDI_LOCK std::lock_guard<std::recursive_mutex> gdiGuard(Lock())

namespace {

const double kPi = 3.14159265358979323846;

// On and off runs of the styled cosmetic pens, in pixels.
struct PenStyle {
  // Even entries are lengths of on runs, odd ones of gaps. Null means no pattern, which also holds
  // for PS_NULL, so Solid() does not tell whether the pen draws at all.
  const int* runs = nullptr;
  int count = 0;
  int index = 0;
  int left = 0;

  explicit PenStyle(int style)
  {
    static const int dash[] = {18, 6};
    static const int dot[] = {3, 3};
    static const int dashDot[] = {9, 6, 3, 6};
    static const int dashDotDot[] = {9, 3, 3, 3, 3, 3};
    switch (style) {
      case PS_DASH:
        runs = dash, count = 2;
        break;
      case PS_DOT:
        runs = dot, count = 2;
        break;
      case PS_DASHDOT:
        runs = dashDot, count = 4;
        break;
      case PS_DASHDOTDOT:
        runs = dashDotDot, count = 6;
        break;
      default:
        break;
    }
    if (runs) left = runs[0];
  }
  bool Solid() const { return runs == nullptr; }
  // Whether the next pixel is on; advances.
  bool Next()
  {
    // For PS_DASH, left starts at 18: the first 18 calls return true, the next 6 false, then index
    // wraps to 0. The state is read before it advances, so the last pixel of a run still belongs
    // to that run.
    if (!runs) return true;
    bool on = index % 2 == 0;
    if (--left == 0) {
      index = (index + 1) % count;
      left = runs[index];
    }
    return on;
  }
};

bool PenVisible(const Pen* pen)
{
  return pen && pen->style != PS_NULL;
}

int PenWidth(const Pen* pen)
{
  // Widths of zero or less count as one pixel. The pen must not be null, so callers test
  // PenVisible first.
  return std::max(1, pen->width);
}

// The pixels of a line from (x0,y0) to (x1,y1), end excluded, in surface coordinates.
template <class F>
void WalkLine(int x0, int y0, int x1, int y1, F f)
{
  int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  // The longer axis sets the number of pixels, and a line of zero length yields none. From (0,0)
  // to (5,2), err starts at 2 and the pixels are (0,0), (1,0), (2,1), (3,1), (4,2). Leaving out
  // the end lets joined segments share a corner without visiting it twice, which matters for mixes
  // such as XOR.
  int n = std::max(dx, dy);
  if (dx >= dy) {
    int err = dx / 2;
    int y = y0;
    for (int i = 0, x = x0; i < n; ++i, x += sx) {
      f(x, y);
      err -= dy;
      if (err < 0) {
        y += sy;
        err += dx;
      }
    }
  } else {
    int err = dy / 2;
    int x = x0;
    for (int i = 0, y = y0; i < n; ++i, y += sy) {
      f(x, y);
      err -= dx;
      if (err < 0) {
        x += sx;
        err += dy;
      }
    }
  }
}

// Draws the lines of a figure with the DC's pen. Wide pens gather into one span set so that joints
// are drawn once.
class LineDrawer {
 public:
  // The pattern state lives as long as the drawer, so dashes run on from one Line call to the
  // next. m_style is built from m_pen and relies on m_pen being declared before it.
  explicit LineDrawer(Painter& p) : m_p(p), m_pen(p.dc()->s.pen), m_style(m_pen ? m_pen->style : PS_NULL) {}
  // Wide lines reach the surface here at the latest, so the Painter must be declared before the
  // drawer and outlive it.
  ~LineDrawer() { Finish(); }

  void Line(int x0, int y0, int x1, int y1)
  {
    if (!PenVisible(m_pen) || !m_p.Ok()) return;
    int ox = m_p.dx(), oy = m_p.dy();
    Dc* dc = m_p.dc();
    // Width is tested before style, so a wide pen with a dash style draws an unbroken line.
    // Nothing is painted yet; the disks wait in m_wide for Finish.
    if (PenWidth(m_pen) > 1) {
      int w = PenWidth(m_pen);
      WalkLine(x0 + ox, y0 + oy, x1 + ox, y1 + oy, [&](int x, int y) { m_wide.AddDisk(x, y, w); });
      m_wideUsed = true;
      return;
    }
    DWORD pixel = m_p.Pixel(m_pen->color), bk = m_p.Pixel(dc->s.bkColor);
    bool opaque = dc->s.bkMode == OPAQUE;
    int rop = dc->s.rop2;
    // Equal extents go to ShallowLine, just as WalkLine treats dx >= dy as its horizontal case.
    if (m_style.Solid() && std::abs(y1 - y0) > std::abs(x1 - x0)) {
      SteepLine(x0 + ox, y0 + oy, x1 + ox, y1 + oy, pixel, rop);
      return;
    }
    if (m_style.Solid()) {
      ShallowLine(x0 + ox, y0 + oy, x1 + ox, y1 + oy, pixel, rop);
      return;
    }
    // Next() must run for each walked pixel, drawn or not, to keep the pattern in step. Gaps take
    // the background colour in OPAQUE mode and are left alone otherwise.
    WalkLine(x0 + ox, y0 + oy, x1 + ox, y1 + oy, [&](int x, int y) {
      if (m_style.Next())
        m_p.Plot(x, y, pixel, rop);
      else if (opaque)
        m_p.Plot(x, y, bk, rop);
    });
  }
  void Finish()
  {
    // Colour and mix mode are read here, not when the lines were added. Clearing the set and the
    // flag keeps the destructor from drawing the same spans again after an explicit call.
    if (!m_wideUsed) return;
    DWORD pixel = m_p.Pixel(m_pen->color);
    int rop = m_p.dc()->s.rop2;
    m_wide.ForEach([&](int y, int a, int b) { m_p.SolidSpan(y, a, b, pixel, rop); });
    m_wideUsed = false;
    m_wide = SpanSet();
  }

 private:
  // A solid line that is taller than wide, as WalkLine walks it, drawn a column's run at a time.
  void SteepLine(int x0, int y0, int x1, int y1, DWORD pixel, int rop)
  {
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    // Pixels first..last (inclusive, in the line's direction) of column x.
    auto run = [&](int x, int first, int last) {
      // SolidColumn takes an ascending range with its end excluded, so an upward run swaps its
      // ends.
      if (sy > 0)
        m_p.SolidColumn(x, first, last + 1, pixel, rop);
      else
        m_p.SolidColumn(x, last, first + 1, pixel, rop);
    };
    // WalkLine moves to the next column after k more pixels, where its error term err falls below
    // zero by dx a pixel; the runs are taken whole.
    int err = dy / 2, x = x0, first = y0;
    // From (0,0) to (2,5): err is 2, so k is 2 and column 0 gets rows 0 to 1; err becomes 3, k is
    // 2 and column 1 gets rows 2 to 3; err becomes 4, k is 3, which passes dy and ends the loop. A
    // vertical line skips the loop, which also avoids dividing by zero.
    for (int i = 0; dx > 0;) {
      const int k = err / dx + 1;
      if (i + k > dy) break;
      i += k;
      const int y = y0 + (i - 1) * sy;
      run(x, first, y);
      x += sx;
      // One pass stands for k subtractions of dx and the single addition of dy that WalkLine makes
      // when it steps sideways.
      err += dy - k * dx;
      first = y + sy;
    }
    // Draws the run that the end of the line cuts short, row 4 of column 2 in the example above.
    // If the last full run reached the end, first equals y1 and nothing remains.
    if (first != y1) run(x, first, y1 - sy);
  }

  // A solid line that is at least as wide as tall, as WalkLine walks it, drawn a row's run at a time.
  void ShallowLine(int x0, int y0, int x1, int y1, DWORD pixel, int rop)
  {
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    // Pixels first..last (inclusive, in the line's direction) of row y.
    auto run = [&](int y, int first, int last) {
      if (sx > 0)
        m_p.SolidSpan(y, first, last + 1, pixel, rop);
      else
        m_p.SolidSpan(y, last, first + 1, pixel, rop);
    };
    // As SteepLine, with the axes swapped.
    int err = dx / 2, y = y0, first = x0;
    // A horizontal line skips the loop and becomes one span below. A line of zero length also
    // lands there, where first equals x1, so nothing is drawn.
    for (int i = 0; dy > 0;) {
      const int k = err / dy + 1;
      if (i + k > dx) break;
      i += k;
      const int x = x0 + (i - 1) * sx;
      run(y, first, x);
      y += sy;
      err += dx - k * dy;
      first = x + sx;
    }
    if (first != x1) run(y, first, x1 - sx);
  }

  Painter& m_p;
  const Pen* m_pen;
  PenStyle m_style;
  SpanSet m_wide;
  bool m_wideUsed = false;
};

// The x-interval of a rectangle with elliptic corners (radii rw, rh) on the row at height py.
bool RowExtent(double l, double t, double r, double b, double rw, double rh, double py, double& xa,
               double& xb)
{
  // The result is false when the row misses the shape, and xa and xb must not be used then. Zero
  // radii give plain square corners.
  if (py < t || py > b || r <= l || b <= t) return false;
  xa = l;
  xb = r;
  if (rw <= 0 || rh <= 0) return true;
  // dy is how far the row lies into the top or bottom corner band; between the bands it stays 0
  // and the full width applies.
  double dy = 0;
  if (py < t + rh)
    dy = t + rh - py;
  else if (py > b - rh)
    dy = py - (b - rh);
  if (dy <= 0) return true;
  if (dy > rh) return false;
  // For a 10 by 10 circle at row height 0.5, dy is 4.5 and half is 5 * sqrt(1 - 0.81), about 2.18,
  // giving 2.82 to 7.18. PixelRange turns that into columns 3 to 6. The max keeps rounding from
  // handing sqrt a negative number.
  double half = rw * std::sqrt(std::max(0.0, 1.0 - (dy / rh) * (dy / rh)));
  xa = l + rw - half;
  xb = r - rw + half;
  return true;
}

// Pixel columns whose centres lie in [xa, xb].
void PixelRange(double xa, double xb, int& a, int& b)
{
  // The result is half open, [a, b): 0.0 to 10.0 gives 0 and 10. The small tolerance keeps a
  // centre that lies on the bound from being lost to rounding.
  a = (int)std::ceil(xa - 0.5 - 1e-9);
  b = (int)std::floor(xb - 0.5 + 1e-9) + 1;
}

// None keeps the whole shape. Arc has an outline but no interior, while Pie and Chord also fill
// the interior and close the outline with straight lines.
enum class Cut { None, Arc, Pie, Chord };

// Radii of zero make a rectangle and radii of half the box an ellipse. The start and end points
// matter for cut shapes alone; they set directions from the centre and need not lie on the curve.
struct ShapeParams {
  int l, t, r, b;  // logical box, right and bottom excluded
  double rw, rh;   // corner radii
  Cut cut = Cut::None;
  POINT start{}, end{};
};

// Rectangle, RoundRect, Ellipse, Arc, Pie and Chord: interior with the brush, outline with the pen.
BOOL DrawShape(HDC hdc, ShapeParams sp)
{
  GDI_LOCK;
  Dc* dc = GetDc(hdc);
  if (!dc) return FALSE;
  Painter p(dc);
  // Having nothing to paint on counts as success; FALSE is kept for a bad DC handle.
  if (!p.Ok()) return TRUE;
  if (sp.l > sp.r) std::swap(sp.l, sp.r);
  if (sp.t > sp.b) std::swap(sp.t, sp.b);
  const Pen* pen = dc->s.pen;
  bool hasPen = PenVisible(pen);
  double l = sp.l + p.dx(), t = sp.t + p.dy(), r = sp.r + p.dx(), b = sp.b + p.dy();
  // Without an outline the fill loses its last column and row: a box from 0 to 10 fills pixels 0
  // to 8.
  if (!hasPen && sp.cut != Cut::Arc) {
    r -= 1;
    b -= 1;
  }
  int pw = hasPen ? PenWidth(pen) : 0;
  if (hasPen && pw > 1 && pen->style != PS_INSIDEFRAME) {
    // The division is on integers, so widths 3 and 4 both grow the box by 1 on each side and width
    // 2 by nothing. PS_INSIDEFRAME pens skip this and stay within the given box.
    double grow = (pw - 1) / 2;
    l -= grow, t -= grow, r += grow, b += grow;
  }
  // Radii are held to half the box so that opposite corners cannot overlap. If either is zero,
  // both become zero and the corners are square.
  double rw = std::min(sp.rw, (r - l) / 2), rh = std::min(sp.rh, (b - t) / 2);
  if (rw <= 0 || rh <= 0) rw = rh = 0;
  // The inner box, inset by the pen width, separates outline from interior. Its corner radii
  // shrink by the same width; once one of them is used up the inner corners turn square.
  double il = l + pw, it = t + pw, ir = r - pw, ib = b - pw;
  double irw = std::max(0.0, rw - pw), irh = std::max(0.0, rh - pw);
  if (rw > 0 && (irw <= 0 || irh <= 0)) irw = irh = 0;

  // Angles are taken about the centre of the box with y upwards.
  double cx = (sp.l + sp.r) / 2.0 + p.dx(), cy = (sp.t + sp.b) / 2.0 + p.dy();
  double a0 = std::atan2(cy - (sp.start.y + p.dy()), (sp.start.x + p.dx()) - cx);
  double a1 = std::atan2(cy - (sp.end.y + p.dy()), (sp.end.x + p.dx()) - cx);
  // The sweep runs counterclockwise from start to end. Adding 4 pi keeps the fmod argument
  // positive: a start at 90 degrees and an end at 0 give a sweep of 270. Equal directions mean the
  // full turn, not an empty one.
  double sweep = std::fmod(a1 - a0 + 4 * kPi, 2 * kPi);
  if (sweep == 0) sweep = 2 * kPi;
  double erx = (r - l) / 2, ery = (b - t) / 2;
  // The angle is that of a real ray from the centre, not the ellipse's parameter, so k is the
  // distance along that ray to the curve.
  auto onEllipse = [&](double a, double& x, double& y) {
    double ux = std::cos(a), uy = -std::sin(a);
    double k = 1.0 / std::sqrt((ux * ux) / (erx * erx) + (uy * uy) / (ery * ery));
    x = cx + ux * k;
    y = cy + uy * k;
  };
  double sx, sy, ex, ey;
  onEllipse(a0, sx, sy);
  onEllipse(a1, ex, ey);
  // The chord keeps the side of its line where the arc's middle lies.
  double mx, my;
  onEllipse(a0 + sweep / 2, mx, my);
  // The sign of this cross product tells on which side of the line from start to end the arc's
  // middle lies. keep() accepts pixel centres whose own product has the same sign, or zero.
  double chordSide = (ex - sx) * (my - sy) - (ey - sy) * (mx - sx);
  auto keep = [&](int x, int y) {
    if (sp.cut == Cut::None) return true;
    double px = x + 0.5, py = y + 0.5;
    if (sp.cut == Cut::Chord) return ((ex - sx) * (py - sy) - (ey - sy) * (px - sx)) * chordSide >= 0;
    double a = std::atan2(cy - py, px - cx);
    return std::fmod(a - a0 + 4 * kPi, 2 * kPi) <= sweep;
  };

  // Without a cut, each row holds at most three spans that do not overlap: plain lists do.
  struct FlatSpan {
    int y, a, b;
  };
  const bool flat = sp.cut == Cut::None;
  std::vector<FlatSpan> flatOutline, flatInside;
  SpanSet outline;
  SpanSet inside;
  int y0 = (int)std::floor(t), y1 = (int)std::ceil(b);
  for (int y = y0; y < y1; ++y) {
    double py = y + 0.5, xa, xb, ia, ib2;
    if (!RowExtent(l, t, r, b, rw, rh, py, xa, xb)) continue;
    int oa, ob;
    PixelRange(xa, xb, oa, ob);
    // Starts as if the row had no interior: the first outline span takes the whole row and the
    // second is empty. With a one-pixel pen on a box from 0 to 10, row 0 stays that way, while row
    // 1 gets outline [0,1) and [9,10) and interior [1,9).
    int na = ob, nb = ob;
    if (RowExtent(il, it, ir, ib, irw, irh, py, ia, ib2)) {
      PixelRange(ia, ib2, na, nb);
      na = std::max(na, oa);
      nb = std::min(nb, ob);
      if (na >= nb) na = nb = ob;
    }
    // With no pen the interior takes the full row, whatever the inner box gave.
    if (!hasPen) {
      na = oa;
      nb = ob;
    }
    // Uncut shapes store whole spans, choosing the list by which set was passed. Cut shapes must
    // test each pixel, as the cut can split a row anywhere.
    auto addFiltered = [&](SpanSet& set, int a, int bEnd) {
      if (flat) {
        if (a < bEnd) (&set == &inside ? flatInside : flatOutline).push_back({y, a, bEnd});
        return;
      }
      for (int x = a; x < bEnd; ++x)
        if (keep(x, y)) set.Add(y, x, x + 1);
    };
    if (sp.cut != Cut::Arc) addFiltered(inside, na, nb);
    if (hasPen) {
      addFiltered(outline, oa, na);
      addFiltered(outline, nb, ob);
    }
  }
  bool styled = hasPen && pw == 1 && pen->style >= PS_DASH && pen->style <= PS_DASHDOTDOT;
  if (hasPen && (sp.cut == Cut::Pie || sp.cut == Cut::Chord)) {
    // The closing lines join the same set as the curve, so pixels shared by both are painted once.
    // These coordinates already include the painter's offset.
    auto addLine = [&](double x0, double yA, double x1, double yB) {
      WalkLine((int)std::floor(x0), (int)std::floor(yA), (int)std::floor(x1), (int)std::floor(yB),
               [&](int x, int y) { outline.AddDisk(x, y, pw); });
    };
    if (sp.cut == Cut::Pie) {
      addLine(cx, cy, sx, sy);
      addLine(cx, cy, ex, ey);
    } else {
      addLine(sx, sy, ex, ey);
    }
  }
  const Brush* brush = dc->s.brush;
  int rop = dc->s.rop2;
  // For each of the two pairs of containers one stays empty, depending on flat. The interior must
  // come first because the closing lines of a pie or chord run over it.
  for (const FlatSpan& f : flatInside) p.BrushSpan(f.y, f.a, f.b, brush, rop);
  inside.ForEach([&](int y, int a, int bEnd) { p.BrushSpan(y, a, bEnd, brush, rop); });
  // A single drawer carries the dash pattern around the corners, and each side leaves its last
  // pixel to the next. Line adds the painter's offset itself, so the logical box is passed. Styled
  // pens on other shapes take the branch below and give an unbroken outline.
  if (styled && sp.cut == Cut::None && rw == 0) {
    LineDrawer lines(p);
    lines.Line(sp.l, sp.t, sp.r - 1, sp.t);
    lines.Line(sp.r - 1, sp.t, sp.r - 1, sp.b - 1);
    lines.Line(sp.r - 1, sp.b - 1, sp.l, sp.b - 1);
    lines.Line(sp.l, sp.b - 1, sp.l, sp.t);
  } else if (hasPen) {
    DWORD pixel = p.Pixel(pen->color);
    for (const FlatSpan& f : flatOutline) p.SolidSpan(f.y, f.a, f.b, pixel, rop);
    outline.ForEach([&](int y, int a, int bEnd) { p.SolidSpan(y, a, bEnd, pixel, rop); });
  }
  return TRUE;
}

// Reversed rectangles are put in order first; right and bottom are excluded.
int BrushFillRect(Dc* dc, const RECT& rc, const Brush* brush, int rop2)
{
  Painter p(dc);
  if (!p.Ok()) return TRUE;
  RECT r = rc;
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  // Ops that ignore the pattern draw even with a null brush.
  int t = rop2 - 1;
  // In rop2 - 1, the low two bits are the results for a pattern bit of 0 and the next two for a
  // pattern bit of 1; equal halves mean the pattern has no effect. R2_NOT gives 5, binary 0101, so
  // it qualifies; R2_COPYPEN gives 12, binary 1100, so it needs the brush.
  bool noPattern = (t & 3) == ((t >> 2) & 3);
  for (int y = r.top; y < r.bottom; ++y) {
    if (noPattern)
      p.SolidSpan(y + p.dy(), r.left + p.dx(), r.right + p.dx(), 0, rop2);
    else
      p.BrushSpan(y + p.dy(), r.left + p.dx(), r.right + p.dx(), brush, rop2);
  }
  return TRUE;
}

// The handle value COLOR_WINDOW + 1 selects the white window brush. Zero is not taken as an index
// and goes to the lookup as it is. System brushes are cached and shared, so callers must not
// delete the result.
Brush* BrushOf(HBRUSH hbr)
{
  // A system colour index plus one stands for that colour's brush.
  if ((ULONG_PTR)hbr > 0 && (ULONG_PTR)hbr <= COLOR_GRADIENTINACTIVECAPTION + 1)
    hbr = GetSysColorBrush((int)(ULONG_PTR)hbr - 1);
  return Get<Brush>(hbr, OBJ_BRUSH);
}

}  // namespace

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt)
{
  GDI_LOCK;
  Dc* dc = GetDc(hdc);
  if (!dc) return FALSE;
  if (lppt) *lppt = dc->s.current;
  dc->s.current = POINT{x, y};
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y)
{
  GDI_LOCK;
  Dc* dc = GetDc(hdc);
  if (!dc) return FALSE;
  {
    // The block ends the drawer, and with it any wide line, before the position moves. The end
    // pixel is left for a following LineTo, which starts there.
    Painter p(dc);
    LineDrawer lines(p);
    lines.Line(dc->s.current.x, dc->s.current.y, x, y);
  }
  dc->s.current = POINT{x, y};
  return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* apt, int cpt)
{
  GDI_LOCK;
  Dc* dc = GetDc(hdc);
  if (!dc || !apt || cpt < 2) return FALSE;
  Painter p(dc);
  LineDrawer lines(p);
  // The DC's current position is neither used nor changed, unlike in PolylineTo.
  for (int i = 1; i < cpt; ++i) lines.Line(apt[i - 1].x, apt[i - 1].y, apt[i].x, apt[i].y);
  return TRUE;
}

BOOL PolylineTo(HDC hdc, const POINT* apt, DWORD cpt)
{
  GDI_LOCK;
  Dc* dc = GetDc(hdc);
  if (!dc || !apt) return FALSE;
  {
    Painter p(dc);
    LineDrawer lines(p);
    // The running point is kept locally; the DC's position changes after drawing, and with no
    // points it stays as it was.
    POINT cur = dc->s.current;
    for (DWORD i = 0; i < cpt; ++i) {
      lines.Line(cur.x, cur.y, apt[i].x, apt[i].y);
      cur = apt[i];
    }
  }
  if (cpt) dc->s.current = apt[cpt - 1];
  return TRUE;
}

BOOL PolyPolyline(HDC hdc, const POINT* apt, const DWORD* asz, DWORD csz)
{
  GDI_LOCK;
  Dc* dc = GetDc(hdc);
  if (!dc || !apt || !asz) return FALSE;
  // One drawing call; each polyline is a figure of its own.
  Painter p(dc);
  for (DWORD i = 0; i < csz; ++i) {
    // A bad count stops the call here, but the polylines before it have already been drawn.
    if (asz[i] < 2) return FALSE;
    // A new drawer for each polyline restarts the dash pattern and keeps the wide spans of
    // separate figures apart.
    LineDrawer lines(p);
    for (DWORD k = 1; k < asz[i]; ++k) lines.Line(apt[k - 1].x, apt[k - 1].y, apt[k].x, apt[k].y);
    apt += asz[i];
  }
  return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* apt, int cpt)
{
  GDI_LOCK;
  Dc* dc = GetDc(hdc);
  if (!dc || !apt || cpt < 2) return FALSE;
  Painter p(dc);
  if (!p.Ok()) return TRUE;
  // Scan lines through pixel centres; crossings with their winding direction.
  int ymin = apt[0].y, ymax = apt[0].y;
  for (int i = 1; i < cpt; ++i) {
    ymin = std::min<int>(ymin, apt[i].y);
    ymax = std::max<int>(ymax, apt[i].y);
  }
  bool winding = dc->s.polyFillMode == WINDING;
  std::vector<std::pair<double, int>> xs;
  for (int y = ymin; y < ymax; ++y) {
    double py = y + 0.5;
    xs.clear();
    for (int i = 0; i < cpt; ++i) {
      POINT a = apt[i], b = apt[(i + 1) % cpt];
      // Horizontal edges never cross a scan line. As vertices are whole numbers and scan lines lie
      // at halves, no vertex is hit either, so each crossing belongs to exactly one edge.
      if (a.y == b.y) continue;
      int dir = a.y < b.y ? 1 : -1;
      if (dir < 0) std::swap(a, b);
      if (py < a.y || py >= b.y) continue;
      // For the triangle (0,0), (4,0), (0,4), the row at 0.5 crosses at x = 0 and x = 3.5, which
      // fills columns 0 to 2.
      xs.push_back({a.x + (py - a.y) * (double)(b.x - a.x) / (b.y - a.y), dir});
    }
    std::sort(xs.begin(), xs.end());
    int count = 0;
    for (size_t k = 0; k + 1 < xs.size(); ++k) {
      // WINDING adds up directions and fills where the sum is not zero; otherwise crossings are
      // counted and odd gaps are filled. This needs the crossings sorted from left to right.
      count += winding ? xs[k].second : 1;
      bool in = winding ? count != 0 : (count % 2) == 1;
      if (!in) continue;
      // A centre exactly on the left crossing is in and one on the right is out, so polygons that
      // share an edge do not paint the same pixel twice.
      int a = (int)std::ceil(xs[k].first - 0.5), bEnd = (int)std::ceil(xs[k + 1].first - 0.5);
      p.BrushSpan(y + p.dy(), a + p.dx(), bEnd + p.dx(), dc->s.brush, dc->s.rop2);
    }
  }
  LineDrawer lines(p);
  // The modulo closes the figure. If the caller already repeated the first point at the end, the
  // closing line has no length and adds nothing.
  for (int i = 0; i < cpt; ++i) lines.Line(apt[i].x, apt[i].y, apt[(i + 1) % cpt].x, apt[(i + 1) % cpt].y);
  return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
  return DrawShape(hdc, ShapeParams{left, top, right, bottom, 0, 0});
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height)
{
  // Width and height are the full axes of the corner ellipse, hence the halving.
  return DrawShape(hdc, ShapeParams{left, top, right, bottom, std::abs(width) / 2.0, std::abs(height) / 2.0});
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
  return DrawShape(
    hdc, ShapeParams{left, top, right, bottom, std::abs(right - left) / 2.0, std::abs(bottom - top) / 2.0});
}

static BOOL Curved(HDC hdc, Cut cut, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
  ShapeParams sp{x1, y1, x2, y2, std::abs(x2 - x1) / 2.0, std::abs(y2 - y1) / 2.0, cut};
  sp.start = POINT{x3, y3};
  sp.end = POINT{x4, y4};
  return DrawShape(hdc, sp);
}

BOOL Arc(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
  return Curved(hdc, Cut::Arc, x1, y1, x2, y2, x3, y3, x4, y4);
}

BOOL Pie(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
  return Curved(hdc, Cut::Pie, x1, y1, x2, y2, x3, y3, x4, y4);
}

BOOL Chord(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
  return Curved(hdc, Cut::Chord, x1, y1, x2, y2, x3, y3, x4, y4);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
  GDI_LOCK;
  Dc* dc = GetDc(hdc);
  if (!dc) return CLR_INVALID;
  Painter p(dc);
  // A pixel outside the clip is reported as CLR_INVALID, which SetPixelV turns into FALSE.
  if (!p.Ok() || !RectsContain(p.clip(), x + p.dx(), y + p.dy())) return CLR_INVALID;
  DWORD pixel = p.Pixel(color);
  p.Plot(x + p.dx(), y + p.dy(), pixel, R2_COPYPEN);
  // Converted back from the pixel value that was plotted, rather than repeating the requested
  // colour.
  return ColorOf(pixel);
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color)
{
  return SetPixel(hdc, x, y, color) != CLR_INVALID;
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
  GDI_LOCK;
  Dc* dc = GetDc(hdc);
  if (!dc) return CLR_INVALID;
  Painter p(dc);
  int sx = x + p.dx(), sy = y + p.dy();
  // This test must come before the read below, which indexes the surface row directly.
  if (!p.Ok() || !RectsContain(p.clip(), sx, sy)) return CLR_INVALID;
  return ColorOf(p.surface()->Row(sy)[sx]);
}

int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr)
{
  GDI_LOCK;
  Dc* dc = GetDc(hDC);
  Brush* brush = BrushOf(hbr);
  if (!dc || !lprc || !brush) return FALSE;
  return BrushFillRect(dc, *lprc, brush, R2_COPYPEN);
}

int FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr)
{
  GDI_LOCK;
  Dc* dc = GetDc(hDC);
  Brush* brush = BrushOf(hbr);
  if (!dc || !lprc || !brush) return FALSE;
  RECT r = *lprc;
  if (IsRectEmpty(&r)) return TRUE;
  // The four strips do not overlap: the sides leave out the top and bottom rows, and the checks
  // keep a frame one pixel high or wide from being painted twice. A 10 by 5 frame fills rows 0 and
  // 4 whole, then columns 0 and 9 in rows 1 to 3.
  BrushFillRect(dc, RECT{r.left, r.top, r.right, r.top + 1}, brush, R2_COPYPEN);
  if (r.bottom - r.top > 1)
    BrushFillRect(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, brush, R2_COPYPEN);
  if (r.bottom - r.top > 2) {
    BrushFillRect(dc, RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, brush, R2_COPYPEN);
    if (r.right - r.left > 1)
      BrushFillRect(dc, RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, brush, R2_COPYPEN);
  }
  return TRUE;
}

BOOL InvertRect(HDC hDC, const RECT* lprc)
{
  GDI_LOCK;
  Dc* dc = GetDc(hDC);
  if (!dc || !lprc) return FALSE;
  Painter p(dc);
  // R2_NOT ignores the colour, so 0 is passed. Unlike in BrushFillRect, a top below the bottom is
  // not swapped and no rows are drawn.
  for (int y = lprc->top; y < lprc->bottom; ++y)
    p.SolidSpan(y + p.dy(), lprc->left + p.dx(), lprc->right + p.dx(), 0, R2_NOT);
  return TRUE;
}

BOOL DrawFocusRect(HDC hDC, const RECT* lprc)
{
  GDI_LOCK;
  Dc* dc = GetDc(hDC);
  if (!dc || !lprc) return FALSE;
  RECT r = *lprc;
  if (IsRectEmpty(&r)) return TRUE;
  Painter p(dc);
  // Every other pixel of the frame, each pixel once, inverted: drawing it twice removes it.
  auto dot = [&](int x, int y) {
    // The choice of pixels depends on logical coordinates alone, so a second call with the same
    // rectangle hits the same ones.
    if (((x + y) & 1) == 0) p.Plot(x + p.dx(), y + p.dy(), 0xFFFFFF, R2_XORPEN);
  };
  for (int x = r.left; x < r.right; ++x) {
    dot(x, r.top);
    // Without this check, a frame one pixel high would be inverted twice in the same call and
    // vanish; the check on the right side does the same for one pixel wide.
    if (r.bottom - 1 > r.top) dot(x, r.bottom - 1);
  }
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    dot(r.left, y);
    if (r.right - 1 > r.left) dot(r.right - 1, y);
  }
  return TRUE;
}

BOOL DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags)
{
  GDI_LOCK;
  Dc* dc = GetDc(hdc);
  if (!dc || !qrc) return FALSE;
  RECT rc = *qrc;
  Painter p(dc);
  auto fill = [&](LONG l, LONG t, LONG r, LONG b, int color) {
    DWORD pixel = p.Pixel(GetSysColor(color));
    for (LONG y = t; y < b; ++y) p.SolidSpan(y + p.dy(), l + p.dx(), r + p.dx(), pixel, R2_COPYPEN);
  };
  // One ring of the edge: top and left in one colour, bottom and right (with both end corners) in another.
  auto ring = [&](int tl, int br) {
    // Each ring shrinks rc on the sides it drew, so the next ring, the middle and BF_ADJUST work
    // on what is left. Once nothing is left, further rings do nothing.
    if (rc.right <= rc.left || rc.bottom <= rc.top) return;
    if (grfFlags & BF_BOTTOM) fill(rc.left, rc.bottom - 1, rc.right, rc.bottom, br);
    if (grfFlags & BF_RIGHT) fill(rc.right - 1, rc.top, rc.right, rc.bottom, br);
    // Top and left stop short of the sides drawn in the other colour: for 0 to 10 with all four
    // sides, the top covers x from 0 to 8. Where a neighbouring side is not requested, the strip
    // runs its full length.
    LONG bottom = (grfFlags & BF_BOTTOM) ? rc.bottom - 1 : rc.bottom;
    LONG right = (grfFlags & BF_RIGHT) ? rc.right - 1 : rc.right;
    if (grfFlags & BF_TOP) fill(rc.left, rc.top, right, rc.top + 1, tl);
    if (grfFlags & BF_LEFT) fill(rc.left, rc.top, rc.left + 1, bottom, tl);
    if (grfFlags & BF_LEFT) rc.left++;
    if (grfFlags & BF_TOP) rc.top++;
    if (grfFlags & BF_RIGHT) rc.right--;
    if (grfFlags & BF_BOTTOM) rc.bottom--;
  };
  UINT outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
  if (grfFlags & BF_MONO) {
    // In the mono and flat styles raised and sunken look the same; what counts is whether one or
    // both rings are asked for.
    if (outer || inner) ring(COLOR_WINDOWFRAME, COLOR_WINDOWFRAME);
    if (outer && inner) ring(COLOR_WINDOW, COLOR_WINDOW);
  } else if (grfFlags & BF_FLAT) {
    if (outer || inner) ring(COLOR_BTNSHADOW, COLOR_BTNSHADOW);
    if (outer && inner) ring(COLOR_BTNFACE, COLOR_BTNFACE);
  } else {
    bool soft = (grfFlags & BF_SOFT) != 0;
    // The outer ring must come before the inner one, since it moves rc inwards.
    if (outer == BDR_RAISEDOUTER)
      ring(soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT, COLOR_3DDKSHADOW);
    else if (outer == BDR_SUNKENOUTER)
      ring(soft ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
    if (inner == BDR_RAISEDINNER)
      ring(soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
    else if (inner == BDR_SUNKENINNER)
      ring(soft ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW, COLOR_3DLIGHT);
  }
  if ((grfFlags & BF_MIDDLE) && rc.right > rc.left && rc.bottom > rc.top)
    fill(rc.left, rc.top, rc.right, rc.bottom, (grfFlags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE);
  if (grfFlags & BF_ADJUST) *qrc = rc;
  return TRUE;
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop)
{
  GDI_LOCK;
  Dc* dc = GetDc(hdc);
  if (!dc) return FALSE;
  // Each bit of this code is the result for one combination, with the pattern as the high bit of
  // the index, then source, then destination. The test below compares the bits that differ in the
  // source alone; SRCCOPY, 0xCC, fails it.
  BYTE code = (BYTE)(rop >> 16);
  if (((code >> 2) ^ code) & 0x33) return FALSE;  // uses a source
  // Without a source the ternary op reduces to a binary one of pattern and destination.
  int t = (code & 1) | ((code >> 1) & 1) << 1 | ((code >> 4) & 1) << 2 | ((code >> 5) & 1) << 3;
  // PATCOPY has code 0xF0, so t is 12 and the mode is 13, R2_COPYPEN; DSTINVERT has 0x55, giving 5
  // and R2_NOT. Negative sizes make a reversed rectangle, which BrushFillRect puts in order.
  BrushFillRect(dc, RECT{x, y, x + w, y + h}, dc->s.brush, t + 1);
  return TRUE;
}

// Regions drawn through a DC: the region is in logical coordinates.
static BOOL FillRects(HDC hdc, const RectList& rects, const Brush* brush, int rop2)
{
  Dc* dc = GetDc(hdc);
  if (!dc) return FALSE;
  // Each rectangle is painted on its own, so mixes that depend on the destination need a list
  // without overlaps, or shared pixels would change twice.
  for (const RECT& r : rects) BrushFillRect(dc, r, brush, rop2);
  return TRUE;
}

BOOL FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr)
{
  GDI_LOCK;
  Region* rg = Get<Region>(hrgn, OBJ_REGION);
  Brush* brush = BrushOf(hbr);
  return rg && brush && FillRects(hdc, rg->rects, brush, R2_COPYPEN);
}

BOOL PaintRgn(HDC hdc, HRGN hrgn)
{
  GDI_LOCK;
  Dc* dc = GetDc(hdc);
  Region* rg = Get<Region>(hrgn, OBJ_REGION);
  // Uses the DC's own brush and mix mode, where FillRgn takes a given brush and always copies.
  return dc && rg && FillRects(hdc, rg->rects, dc->s.brush, dc->s.rop2);
}

BOOL InvertRgn(HDC hdc, HRGN hrgn)
{
  GDI_LOCK;
  Region* rg = Get<Region>(hrgn, OBJ_REGION);
  if (!rg) return FALSE;
  // R2_NOT does not use the pattern, so this brush merely fills the parameter and its colour has
  // no effect.
  static Brush black;
  return FillRects(hdc, rg->rects, &black, R2_NOT);
}

BOOL FrameRgn(HDC hdc, HRGN hrgn, HBRUSH hbr, int w, int h)
{
  GDI_LOCK;
  Region* rg = Get<Region>(hrgn, OBJ_REGION);
  Brush* brush = BrushOf(hbr);
  if (!rg || !brush || w <= 0 || h <= 0) return FALSE;
  // The region less the part of it that stays inside when moved by the frame's width and height.
  RectList core = rg->rects;
  const int moves[4][2] = {{w, 0}, {-w, 0}, {0, h}, {0, -h}};
  // For a 10 by 10 region with w = 2 and h = 1, the four overlaps leave x from 2 to 8 and y from 1
  // to 9, so the frame is 2 wide at the sides and 1 high at top and bottom. The work is done on
  // copies; the region itself stays unchanged.
  for (auto& m : moves) {
    RectList moved = rg->rects;
    OffsetRects(moved, m[0], m[1]);
    core = CombineRects(core, moved, RGN_AND);
  }
  return FillRects(hdc, CombineRects(rg->rects, core, RGN_DIFF), brush, R2_COPYPEN);
}

// The classic scheme.
DWORD GetSysColor(int nIndex)
{
  // The position in the table is the COLOR_ index, so entries must keep their order and the unused
  // one must stay.
  static const COLORREF colors[] = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(0, 128, 128),    // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(192, 192, 192),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(0, 0, 0),        // COLOR_3DDKSHADOW
    RGB(223, 223, 223),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(180, 180, 180),  // 25, unused
    RGB(0, 0, 255),      // COLOR_HOTLIGHT
    RGB(16, 132, 208),   // COLOR_GRADIENTACTIVECAPTION
    RGB(181, 181, 181),  // COLOR_GRADIENTINACTIVECAPTION
  };
  // Out of range gives 0, which is also the value for black, so callers cannot tell the two apart.
  if (nIndex < 0 || nIndex >= (int)(sizeof(colors) / sizeof(colors[0]))) return 0;
  return colors[nIndex];
}

HBRUSH GetSysColorBrush(int nIndex)
{
  GDI_LOCK;
  // Brushes are made on first use and kept, so the same index gives the same handle each time. The
  // lock keeps two threads from creating one twice.
  static Brush* brushes[COLOR_GRADIENTINACTIVECAPTION + 1] = {};
  if (nIndex < 0 || nIndex > COLOR_GRADIENTINACTIVECAPTION) return nullptr;
  if (!brushes[nIndex]) {
    Brush* b = new Brush;
    b->color = GetSysColor(nIndex);
    b->stock = true;
    Register(b);
    brushes[nIndex] = b;
  }
  return (HBRUSH)brushes[nIndex];
}
