/*
 * Plain arithmetic on rectangles whose right and bottom edges lie outside them. A rectangle with
 * no width or height, or with crossed edges, counts as empty, and operations that come out empty
 * store zeros and return FALSE. The other functions build on IsRectEmpty and SetRectEmpty for
 * this.
 */
#include "platform/gdi/Rect.h"

BOOL SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom)
{
  if (!lprc) return FALSE;
  *lprc = RECT{xLeft, yTop, xRight, yBottom};
  return TRUE;
}

BOOL SetRectEmpty(LPRECT lprc)
{
  return SetRect(lprc, 0, 0, 0, 0);
}

BOOL CopyRect(LPRECT lprcDst, const RECT* lprcSrc)
{
  if (!lprcDst || !lprcSrc) return FALSE;
  *lprcDst = *lprcSrc;
  return TRUE;
}

// Negative amounts shrink the rectangle. Shrinking by more than half its size crosses the edges,
// which IsRectEmpty then reports as empty.
BOOL InflateRect(LPRECT lprc, int dx, int dy)
{
  if (!lprc) return FALSE;
  lprc->left -= dx;
  lprc->right += dx;
  lprc->top -= dy;
  lprc->bottom += dy;
  return TRUE;
}

BOOL OffsetRect(LPRECT lprc, int dx, int dy)
{
  if (!lprc) return FALSE;
  lprc->left += dx;
  lprc->right += dx;
  lprc->top += dy;
  lprc->bottom += dy;
  return TRUE;
}

BOOL IsRectEmpty(const RECT* lprc)
{
  return !lprc || lprc->right <= lprc->left || lprc->bottom <= lprc->top;
}

BOOL IntersectRect(LPRECT lprcDst, const RECT* a, const RECT* b)
{
  if (!lprcDst || !a || !b) return FALSE;
  // Built in a local first, so the destination may be one of the sources.
  RECT r{a->left > b->left ? a->left : b->left, a->top > b->top ? a->top : b->top,
         a->right < b->right ? a->right : b->right, a->bottom < b->bottom ? a->bottom : b->bottom};
  if (IsRectEmpty(&r)) {
    SetRectEmpty(lprcDst);
    return FALSE;
  }
  *lprcDst = r;
  return TRUE;
}

BOOL UnionRect(LPRECT lprcDst, const RECT* a, const RECT* b)
{
  if (!lprcDst || !a || !b) return FALSE;
  bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
  if (ea && eb) {
    SetRectEmpty(lprcDst);
    return FALSE;
  }
  // An empty rectangle must not pull the union towards its position: zeros joined with
  // (10,10,20,20) give the latter, not (0,0,20,20).
  if (ea) {
    *lprcDst = *b;
    return TRUE;
  }
  if (eb) {
    *lprcDst = *a;
    return TRUE;
  }
  *lprcDst = RECT{a->left < b->left ? a->left : b->left, a->top < b->top ? a->top : b->top,
                  a->right > b->right ? a->right : b->right, a->bottom > b->bottom ? a->bottom : b->bottom};
  return TRUE;
}

// The first rectangle less the second, where the remainder is still a rectangle.
BOOL SubtractRect(LPRECT lprcDst, const RECT* a, const RECT* b)
{
  if (!lprcDst || !a || !b) return FALSE;
  RECT r = *a;
  RECT cut;
  if (IntersectRect(&cut, a, b)) {
    // The cut spans the full height, so a side strip can go: (0,0,10,10) less (6,0,20,10) leaves
    // (0,0,6,10). A cut in the middle, such as (4,0,6,10), changes nothing, as two pieces would
    // remain.
    if (cut.top == r.top && cut.bottom == r.bottom) {
      if (cut.left == r.left)
        r.left = cut.right;
      else if (cut.right == r.right)
        r.right = cut.left;
    } else if (cut.left == r.left && cut.right == r.right) {
      if (cut.top == r.top)
        r.top = cut.bottom;
      else if (cut.bottom == r.bottom)
        r.bottom = cut.top;
    }
  }
  if (IsRectEmpty(&r)) {
    SetRectEmpty(lprcDst);
    return FALSE;
  }
  *lprcDst = r;
  return TRUE;
}

// Compares edges, not areas, so two empty rectangles at different places are unequal.
BOOL EqualRect(const RECT* a, const RECT* b)
{
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

BOOL PtInRect(const RECT* lprc, POINT pt)
{
  return lprc && pt.x >= lprc->left && pt.x < lprc->right && pt.y >= lprc->top && pt.y < lprc->bottom;
}
