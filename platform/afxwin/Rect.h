// CPoint, CSize and CRect: POINT, SIZE and RECT with arithmetic. Right and bottom edges are excluded.
#pragma once

#include "platform/gdi/Rect.h"

#include <utility>

class CSize : public SIZE {
 public:
  CSize() : SIZE{0, 0} {}
  CSize(int x, int y) : SIZE{x, y} {}
  CSize(SIZE s) : SIZE(s) {}
  explicit CSize(POINT p) : SIZE{p.x, p.y} {}
  // The low word is cx and the high word cy, both signed: 0x0005FFFF gives (-1, 5).
  explicit CSize(DWORD dw) : SIZE{(SHORT)LOWORD(dw), (SHORT)HIWORD(dw)} {}
  // One symmetric comparison (!= follows from it): a member taking the base would make
  // a == b between two of the class ambiguous with its reversed form.
  friend bool operator==(SIZE a, SIZE b) { return a.cx == b.cx && a.cy == b.cy; }
  void operator+=(SIZE s) { cx += s.cx, cy += s.cy; }
  void operator-=(SIZE s) { cx -= s.cx, cy -= s.cy; }
  CSize operator+(SIZE s) const { return CSize(cx + s.cx, cy + s.cy); }
  CSize operator-(SIZE s) const { return CSize(cx - s.cx, cy - s.cy); }
  CSize operator-() const { return CSize(-cx, -cy); }
};

// The result type follows the meaning: the difference of two points is a CSize, while a point plus
// or minus a size stays a CPoint.
class CPoint : public POINT {
 public:
  CPoint() : POINT{0, 0} {}
  CPoint(int x, int y) : POINT{x, y} {}
  CPoint(POINT p) : POINT(p) {}
  explicit CPoint(SIZE s) : POINT{s.cx, s.cy} {}
  // A point packed as lParam of a mouse message (signed words).
  explicit CPoint(LPARAM lParam) : POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)} {}
  void Offset(int dx, int dy) { x += dx, y += dy; }
  void Offset(POINT p) { Offset(p.x, p.y); }
  void Offset(SIZE s) { Offset(s.cx, s.cy); }
  // The parameters are in capitals because x = x would assign the parameter to itself and leave
  // the member alone.
  void SetPoint(int X, int Y) { x = X, y = Y; }
  friend bool operator==(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }
  void operator+=(SIZE s) { x += s.cx, y += s.cy; }
  void operator-=(SIZE s) { x -= s.cx, y -= s.cy; }
  void operator+=(POINT p) { x += p.x, y += p.y; }
  void operator-=(POINT p) { x -= p.x, y -= p.y; }
  CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
  CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
  CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
  CSize operator-(POINT p) const { return CSize(x - p.x, y - p.y); }
  CPoint operator-() const { return CPoint(-x, -y); }
};

// As with RECT, the edges may be in the wrong order. Call NormalizeRect before tests such as
// PtInRect or IsRectEmpty when the corners can come either way round.
class CRect : public RECT {
 public:
  CRect() : RECT{0, 0, 0, 0} {}
  CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
  CRect(const RECT& rc) : RECT(rc) {}
  CRect(LPCRECT lprc) : RECT(*lprc) {}
  // Right and bottom are derived: (10, 20) with size (30, 40) gives (10, 20, 40, 60).
  CRect(POINT p, SIZE s) : RECT{p.x, p.y, p.x + s.cx, p.y + s.cy} {}
  CRect(POINT topLeft, POINT bottomRight) : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  // left and top lie in memory as the x and y of a POINT do, and CPoint adds no data, so the
  // reference is into the rectangle itself: writing to it moves the corner, and it must not
  // outlive the rectangle.
  CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(this); }
  CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
  const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(this); }
  const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
  // Integer division rounds toward zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
  operator LPRECT() { return this; }
  operator LPCRECT() const { return this; }

  // True for a zero or negative width or height, while IsRectNull wants all four edges zero: (5,
  // 5, 5, 9) is empty but not null.
  BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
  BOOL IsRectNull() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
  BOOL PtInRect(POINT p) const { return ::PtInRect(this, p); }
  void SetRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
  void SetRect(POINT topLeft, POINT bottomRight)
  {
    SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
  }
  void SetRectEmpty() { SetRect(0, 0, 0, 0); }
  void CopyRect(LPCRECT lprc) { *static_cast<RECT*>(this) = *lprc; }
  BOOL EqualRect(LPCRECT lprc) const { return ::EqualRect(this, lprc); }
  // Both opposite sides move, so the width grows by twice x: (10, 10, 20, 20) by 2 and 3 becomes
  // (8, 7, 22, 23).
  void InflateRect(int x, int y) { ::InflateRect(this, x, y); }
  void InflateRect(SIZE s) { InflateRect(s.cx, s.cy); }
  // lprc is not an area here but four amounts, one for each edge.
  void InflateRect(LPCRECT lprc)
  {
    left -= lprc->left, top -= lprc->top, right += lprc->right, bottom += lprc->bottom;
  }
  void InflateRect(int l, int t, int r, int b) { left -= l, top -= t, right += r, bottom += b; }
  void DeflateRect(int x, int y) { InflateRect(-x, -y); }
  void DeflateRect(SIZE s) { InflateRect(-s.cx, -s.cy); }
  void DeflateRect(LPCRECT lprc)
  {
    left += lprc->left, top += lprc->top, right -= lprc->right, bottom -= lprc->bottom;
  }
  // The edges can cross: (0, 0, 4, 4) with 3 on each side gives (3, 3, 1, 1).
  void DeflateRect(int l, int t, int r, int b) { left += l, top += t, right -= r, bottom -= b; }
  void OffsetRect(int x, int y) { ::OffsetRect(this, x, y); }
  void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
  void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
  // right is set first, while left still gives the old width: edges 10 and 30 moved to 5 give
  // right = 25, then left = 5. In the other order Width() would be 25 and right would stay at 30.
  void MoveToX(int x) { right = x + Width(), left = x; }
  void MoveToY(int y) { bottom = y + Height(), top = y; }
  void MoveToXY(int x, int y) { MoveToX(x), MoveToY(y); }
  void MoveToXY(POINT p) { MoveToXY(p.x, p.y); }
  void NormalizeRect()
  {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
  }
  BOOL IntersectRect(LPCRECT a, LPCRECT b) { return ::IntersectRect(this, a, b); }
  // An empty operand is left out, so a union can start from an empty CRect and grow.
  BOOL UnionRect(LPCRECT a, LPCRECT b) { return ::UnionRect(this, a, b); }
  // Cuts only where b covers a across its full width or height, since what remains must be one
  // rectangle; otherwise the result is a.
  BOOL SubtractRect(LPCRECT a, LPCRECT b) { return ::SubtractRect(this, a, b); }

  CRect& operator=(const RECT& rc)
  {
    *static_cast<RECT*>(this) = rc;
    return *this;
  }
  friend bool operator==(const RECT& a, const RECT& b) { return ::EqualRect(&a, &b) != 0; }
  void operator+=(POINT p) { OffsetRect(p); }
  void operator+=(SIZE s) { OffsetRect(s); }
  void operator-=(POINT p) { OffsetRect(-p.x, -p.y); }
  void operator-=(SIZE s) { OffsetRect(-s.cx, -s.cy); }
  void operator&=(const RECT& rc) { ::IntersectRect(this, this, &rc); }
  void operator|=(const RECT& rc) { ::UnionRect(this, this, &rc); }
  CRect operator+(POINT p) const
  {
    CRect r(*this);
    r.OffsetRect(p);
    return r;
  }
  CRect operator-(POINT p) const
  {
    CRect r(*this);
    r.OffsetRect(-p.x, -p.y);
    return r;
  }
  CRect operator+(SIZE s) const
  {
    CRect r(*this);
    r.OffsetRect(s);
    return r;
  }
  CRect operator-(SIZE s) const
  {
    CRect r(*this);
    r.OffsetRect(-s.cx, -s.cy);
    return r;
  }
  // Empty when the two only touch: (0, 0, 5, 5) and (5, 0, 9, 5) have no point in common.
  CRect operator&(const RECT& rc) const
  {
    CRect r;
    ::IntersectRect(&r, this, &rc);
    return r;
  }
  CRect operator|(const RECT& rc) const
  {
    CRect r;
    ::UnionRect(&r, this, &rc);
    return r;
  }
};
