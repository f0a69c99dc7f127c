#include "ui/OrvaGlyph.h"

#include <algorithm>
#include <cmath>
#include <cstring>

int OrvaGlyphWidth(int nHeight)
{
  return std::max(3, (nHeight * 2 + 2) / 3);
}

BOOL DrawOrvaGlyph(HDC hdc, int nCode, const RECT& rect, COLORREF color)
{
  if (!hdc || !IsOrvaGlyph(nCode)) return FALSE;
  const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  if (r <= l || b <= t) return TRUE;
  const int cx = (l + r) / 2, cy = (t + b) / 2;
  HPEN hPen = ::CreatePen(PS_SOLID, 0, color);
  HBRUSH hBrush = ::CreateSolidBrush(color);
  HGDIOBJ hOldPen = ::SelectObject(hdc, hPen);
  HGDIOBJ hOldBrush = ::SelectObject(hdc, hBrush);
  POINT old;
  ::MoveToEx(hdc, l, t, &old);
  auto line = [&](int x0, int y0, int x1, int y1) {
    ::MoveToEx(hdc, x0, y0, nullptr);
    ::LineTo(hdc, x1, y1);
  };
  switch (nCode) {
    case 129:  // vertical line through the cell
      line(cx, t, cx, b);
      break;
    case 130:  // branch: the vertical line and a stroke to the right from the middle
      line(cx, t, cx, b);
      line(cx, cy, r, cy);
      break;
    case 131:  // last branch: the upper half of the line and the stroke
      line(cx, t, cx, cy + 1);
      line(cx, cy, r, cy);
      break;
    case 135:  // horizontal line across the cell
      line(l, cy, r, cy);
      break;
    case 132:    // left half of the rating sign: a half disc with its flat side on the right edge
    case 133: {  // right half: the flat side on the left edge
      const int x0 = nCode == 132 ? r - 1 : l;
      const int radius = std::max(1, std::min(r - l - 1, (b - t) / 2 - 1));
      POINT pts[17];
      for (int i = 0; i <= 16; ++i) {
        double a = M_PI / 2 + M_PI * i / 16;  // 90 .. 270 degrees: the left half
        double dx = std::cos(a) * radius, dy = std::sin(a) * radius;
        pts[i] = {int(std::lround(nCode == 132 ? x0 + dx : x0 - dx)), int(std::lround(cy - dy))};
      }
      ::Polygon(hdc, pts, 17);
      break;
    }
    case ORVAGLYPH_MARK: {  // a filled diamond in the middle of the cell
      int s = std::max(2, std::min(r - l, b - t) / 2 - 1);
      POINT pts[4] = {{cx, cy - s}, {cx + s, cy}, {cx, cy + s}, {cx - s, cy}};
      ::Polygon(hdc, pts, 4);
      break;
    }
  }
  ::MoveToEx(hdc, old.x, old.y, nullptr);
  ::SelectObject(hdc, hOldBrush);
  ::SelectObject(hdc, hOldPen);
  ::DeleteObject(hBrush);
  ::DeleteObject(hPen);
  return TRUE;
}

int DrawOrvaText(HDC hdc, int x, const RECT& rect, LPCSTR lpszText, BOOL bBlankCells)
{
  if (!hdc || !lpszText) return x;
  const int nHeight = rect.bottom - rect.top;
  const int n = int(std::strlen(lpszText));
  int i = 0;
  auto isCell = [&](int code) { return IsOrvaGlyph(code) || (bBlankCells && code == ' '); };
  while (i < n) {
    int code = BYTE(lpszText[i]);
    if (code == ' ' && bBlankCells) {
      x += OrvaGlyphWidth(nHeight);
      ++i;
      continue;
    }
    if (IsOrvaGlyph(code)) {
      RECT cell{x, rect.top, x + OrvaGlyphWidth(nHeight), rect.bottom};
      DrawOrvaGlyph(hdc, code, cell, ::GetTextColor(hdc));
      x = cell.right;
      ++i;
      continue;
    }
    int j = i;
    while (j < n && !isCell(BYTE(lpszText[j]))) ++j;
    SIZE size{0, 0};
    ::GetTextExtentPoint32A(hdc, lpszText + i, j - i, &size);
    ::TextOutA(hdc, x, rect.top, lpszText + i, j - i);
    x += size.cx;
    i = j;
  }
  return x;
}
