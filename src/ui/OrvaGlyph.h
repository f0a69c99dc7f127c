// The program's own glyphs of the tree and marker lists, drawn with lines and shapes: each code
// fills one cell (a rectangle as high as a text line, about two thirds as wide).
//
//   129 vertical line            130 branch to a child with siblings below   131 branch to the last child
//   132 left half of the rating  133 right half of the rating                 134 mark (a filled diamond)
//   135 horizontal line
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/gdi/Gdi.h"

enum { ORVAGLYPH_FIRST = 129, ORVAGLYPH_LAST = 135, ORVAGLYPH_MARK = 134 };

inline BOOL IsOrvaGlyph(int nCode)
{
  return nCode >= ORVAGLYPH_FIRST && nCode <= ORVAGLYPH_LAST;
}
// The width of a glyph cell for a line height.
int OrvaGlyphWidth(int nHeight);
// Draws glyph nCode in the rectangle in the colour; FALSE (nothing drawn) for another code. The
// DC's pen, brush and position are kept.
BOOL DrawOrvaGlyph(HDC hdc, int nCode, const RECT& rect, COLORREF color);
// Writes a text from (x, top of rect) with the DC's font and text colour, drawing glyph codes as
// glyphs of the rectangle's height in the text colour; returns the x after the text. With bBlankCells
// each blank takes a glyph cell too, so that columns of blanks and glyphs line up (the tree lines).
int DrawOrvaText(HDC hdc, int x, const RECT& rect, LPCSTR lpszText, BOOL bBlankCells = FALSE);
