/*
 * Keeps regions as lists of rectangles that do not overlap, arranged in horizontal bands from top
 * to bottom and from left to right within a band. CombineRects is the core: it cuts both operands
 * at every horizontal edge, combines their spans band by band and joins equal neighbours again.
 * The lookups rely on that order to stop early, and EqualRgn on the form being the same for the
 * same area. The handle functions below take the lock, turn handles into Region objects and work
 * on their lists.
 */
#include "platform/gdi/GdiPrivate.h"

#include <algorithm>
#include <cstring>

namespace gdi {

// Accepts corners in either order. A rectangle without area gives an empty list, so no empty
// rectangle enters a region.
RectList RectsFrom(const RECT& rc)
{
  RectList rl;
  RECT r = rc;
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  if (r.right > r.left && r.bottom > r.top) rl.push_back(r);
  return rl;
}

namespace {

typedef std::vector<std::pair<LONG, LONG>> Spans;

// The spans of the band [y0, y1) of a banded list (the band lies within one of its bands or none).
Spans SpansAt(const RectList& rl, LONG y)
{
  Spans s;
  for (const RECT& r : rl) {
    // Bands are sorted by top, so everything from here on starts below y.
    if (r.top > y) break;
    if (y < r.bottom) s.push_back({r.left, r.right});
  }
  return s;
}

bool Op(int mode, bool a, bool b)
{
  switch (mode) {
    case RGN_AND:
      return a && b;
    case RGN_OR:
      return a || b;
    case RGN_XOR:
      return a != b;
    case RGN_DIFF:
      return a && !b;
    default:
      return a;
  }
}

// Cuts the row at every edge of both operands. No edge lies inside a piece, so testing its left
// end decides for all of it. [0,10) less [4,6) is cut at 0, 4, 6 and 10 and leaves [0,4) and
// [6,10).
Spans CombineSpans(const Spans& a, const Spans& b, int mode)
{
  std::vector<LONG> xs;
  for (auto& s : a) {
    xs.push_back(s.first);
    xs.push_back(s.second);
  }
  for (auto& s : b) {
    xs.push_back(s.first);
    xs.push_back(s.second);
  }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  Spans out;
  auto inside = [](const Spans& s, LONG x) {
    for (auto& p : s)
      if (x >= p.first && x < p.second) return true;
    return false;
  };
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    if (!Op(mode, inside(a, xs[i]), inside(b, xs[i]))) continue;
    // Joins pieces that were cut only by an edge of the other operand, so [0,10) or [4,6) comes
    // out as one span again.
    if (!out.empty() && out.back().second == xs[i])
      out.back().second = xs[i + 1];
    else
      out.push_back({xs[i], xs[i + 1]});
  }
  return out;
}

}  // namespace

RectList CombineRects(const RectList& a, const RectList& b, int mode)
{
  std::vector<LONG> ys;
  for (const RECT& r : a) {
    ys.push_back(r.top);
    ys.push_back(r.bottom);
  }
  // In copy mode b is ignored, and a is merely put through the sweep.
  if (mode != RGN_COPY) {
    for (const RECT& r : b) {
      ys.push_back(r.top);
      ys.push_back(r.bottom);
    }
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  RectList out;
  Spans prev;
  // Index in out of the first rectangle of the latest band, so that the whole band can be extended
  // downwards.
  size_t prevStart = 0;
  LONG prevBottom = 0;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    LONG y0 = ys[i], y1 = ys[i + 1];
    Spans s = CombineSpans(SpansAt(a, y0), mode == RGN_COPY ? Spans() : SpansAt(b, y0),
                           mode == RGN_COPY ? RGN_OR : mode);
    if (s.empty()) {
      // A gap ends the band, so equal spans above and below it stay separate: (0,0,10,30) less
      // (0,10,10,20) gives two rectangles.
      prev.clear();
      continue;
    }
    // Equal spans directly below make the band taller instead of adding one: (0,0,10,10) or
    // (0,10,10,20) becomes (0,0,10,20). Without this, equal areas could have different lists.
    if (!prev.empty() && prevBottom == y0 && s == prev) {
      for (size_t k = prevStart; k < out.size(); ++k) out[k].bottom = y1;
    } else {
      prevStart = out.size();
      for (auto& sp : s) out.push_back(RECT{sp.first, y0, sp.second, y1});
      prev = s;
    }
    prevBottom = y1;
  }
  return out;
}

RECT BoundsOf(const RectList& rl)
{
  if (rl.empty()) return RECT{0, 0, 0, 0};
  RECT b = rl.front();
  // The top needs no update, since the first rectangle of a banded list has the smallest one.
  for (const RECT& r : rl) {
    b.left = std::min(b.left, r.left);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

// Moving all rectangles alike keeps their order and bands, so nothing has to be rebuilt.
void OffsetRects(RectList& rl, int dx, int dy)
{
  for (RECT& r : rl) OffsetRect(&r, dx, dy);
}

bool RectsContain(const RectList& rl, int x, int y)
{
  for (const RECT& r : rl) {
    if (r.top > y) break;
    if (y < r.bottom && x >= r.left && x < r.right) return true;
  }
  return false;
}

int RegionKind(const RectList& rl)
{
  return rl.empty() ? NULLREGION : rl.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace gdi

using namespace gdi;

HRGN CreateRectRgn(int x1, int y1, int x2, int y2)
{
  Region* r = new Region;
  r->rects = RectsFrom(RECT{x1, y1, x2, y2});
  Register(r);
  return (HRGN)r;
}

HRGN CreateRectRgnIndirect(const RECT* lprect)
{
  return lprect ? CreateRectRgn(lprect->left, lprect->top, lprect->right, lprect->bottom) : nullptr;
}

BOOL SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom)
{
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Region* r = Get<Region>(hrgn, OBJ_REGION);
  if (!r) return FALSE;
  // Replaces the area in place, so the handle remains valid.
  r->rects = RectsFrom(RECT{left, top, right, bottom});
  return TRUE;
}

int CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode)
{
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Region* d = Get<Region>(hrgnDst, OBJ_REGION);
  Region* a = Get<Region>(hrgnSrc1, OBJ_REGION);
  // Copying ignores hrgnSrc2; b takes the value of a so that the null test below passes.
  Region* b = iMode == RGN_COPY ? a : Get<Region>(hrgnSrc2, OBJ_REGION);
  if (!d || !a || !b || iMode < RGN_AND || iMode > RGN_COPY) return ERROR;
  // The new list is complete before it is assigned, so the destination may also be a source.
  d->rects = iMode == RGN_COPY ? a->rects : CombineRects(a->rects, b->rects, iMode);
  return RegionKind(d->rects);
}

int OffsetRgn(HRGN hrgn, int x, int y)
{
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Region* r = Get<Region>(hrgn, OBJ_REGION);
  if (!r) return ERROR;
  OffsetRects(r->rects, x, y);
  return RegionKind(r->rects);
}

BOOL PtInRegion(HRGN hrgn, int x, int y)
{
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Region* r = Get<Region>(hrgn, OBJ_REGION);
  return r && RectsContain(r->rects, x, y);
}

BOOL RectInRegion(HRGN hrgn, const RECT* lprect)
{
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Region* r = Get<Region>(hrgn, OBJ_REGION);
  if (!r || !lprect) return FALSE;
  // The overlap itself is not needed, but IntersectRect fails without a destination.
  RECT tmp;
  for (const RECT& rc : r->rects)
    if (IntersectRect(&tmp, &rc, lprect)) return TRUE;
  return FALSE;
}

int GetRgnBox(HRGN hrgn, LPRECT lprc)
{
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Region* r = Get<Region>(hrgn, OBJ_REGION);
  if (!r || !lprc) return ERROR;
  *lprc = BoundsOf(r->rects);
  return RegionKind(r->rects);
}

BOOL EqualRgn(HRGN hrgn1, HRGN hrgn2)
{
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Region* a = Get<Region>(hrgn1, OBJ_REGION);
  Region* b = Get<Region>(hrgn2, OBJ_REGION);
  if (!a || !b) return FALSE;
  if (a->rects.size() != b->rects.size()) return FALSE;
  // Comparing one by one is enough as long as both lists have the banded form that CombineRects
  // builds.
  for (size_t i = 0; i < a->rects.size(); ++i)
    if (!EqualRect(&a->rects[i], &b->rects[i])) return FALSE;
  return TRUE;
}

DWORD GetRegionData(HRGN hrgn, DWORD nCount, LPRGNDATA lpRgnData)
{
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Region* r = Get<Region>(hrgn, OBJ_REGION);
  if (!r) return 0;
  DWORD rects = (DWORD)(r->rects.size() * sizeof(RECT));
  DWORD size = (DWORD)sizeof(RGNDATAHEADER) + rects;
  // A null buffer asks for the size needed. With a 32-byte header and 16-byte rectangles, a region
  // of three takes 80 bytes.
  if (!lpRgnData) return size;
  // A buffer that is too small is left untouched.
  if (nCount < size) return 0;
  lpRgnData->rdh.dwSize = sizeof(RGNDATAHEADER);
  lpRgnData->rdh.iType = RDH_RECTANGLES;
  lpRgnData->rdh.nCount = (DWORD)r->rects.size();
  lpRgnData->rdh.nRgnSize = rects;
  lpRgnData->rdh.rcBound = BoundsOf(r->rects);
  std::memcpy(lpRgnData->Buffer, r->rects.data(), rects);
  return size;
}
