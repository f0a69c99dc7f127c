#include "ui/OrvaGlyph.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const COLORREF kWhite = RGB(255, 255, 255), kInk = RGB(0, 0, 200);

// A white 40 x 20 bitmap in its own memory context; glyphs are drawn into its middle cell.
struct Canvas {
  HDC dc;
  HBITMAP bmp;
  HGDIOBJ old;
  Canvas()
  {
    dc = CreateCompatibleDC(nullptr);
    bmp = CreateBitmap(40, 20, 1, 32, nullptr);
    old = SelectObject(dc, bmp);
    RECT all{0, 0, 40, 20};
    HBRUSH white = CreateSolidBrush(kWhite);
    FillRect(dc, &all, white);
    DeleteObject(white);
  }
  // Inked pixels inside and outside the rectangle.
  std::pair<int, int> Count(const RECT& r)
  {
    int in = 0, out = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x)
        if (GetPixel(dc, x, y) == kInk)
          ++(x >= r.left && x < r.right && y >= r.top && y < r.bottom ? in : out);
    return {in, out};
  }
  ~Canvas()
  {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
};

}  // namespace

TEST(OrvaGlyph, EachCodeDrawsInItsCellInTheColourAndOthersDrawNothing)
{
  const RECT cell{10, 2, 10 + OrvaGlyphWidth(16), 18};
  for (int code = 128; code <= 136; ++code) {
    Canvas canvas;
    BOOL bDrawn = DrawOrvaGlyph(canvas.dc, code, cell, kInk);
    auto [in, out] = canvas.Count(cell);
    EXPECT_EQ(bDrawn, IsOrvaGlyph(code)) << code;
    EXPECT_EQ(in > 0, bool(IsOrvaGlyph(code))) << code;
    EXPECT_EQ(out, 0) << code;
  }
  // The mark is filled: more ink than a line through the cell.
  Canvas mark, line;
  DrawOrvaGlyph(mark.dc, ORVAGLYPH_MARK, cell, kInk);
  DrawOrvaGlyph(line.dc, 129, cell, kInk);
  EXPECT_GT(mark.Count(cell).first, line.Count(cell).first + 8);
}

TEST(OrvaGlyph, TextDrawsGlyphCodesInPlaceAndAdvancesPastThem)
{
  Canvas canvas;
  SetTextColor(canvas.dc, kInk);
  SetBkMode(canvas.dc, TRANSPARENT);
  const RECT line{0, 2, 40, 18};
  const std::string text = std::string(1, char(ORVAGLYPH_MARK)) + std::string(1, char(135));
  int x = DrawOrvaText(canvas.dc, 3, line, text.c_str());
  EXPECT_EQ(x, 3 + 2 * OrvaGlyphWidth(16));
  EXPECT_GT(canvas.Count(RECT{3, 2, 3 + OrvaGlyphWidth(16), 18}).first, 0);
  EXPECT_GT(canvas.Count(RECT{3 + OrvaGlyphWidth(16), 2, x, 18}).first, 0);
}

TEST(OrvaGlyph, BlankCellsLineUpTreeColumns)
{
  // " 130 135" and " 129 blank 131": with blank cells the second line's 131 stands where the first
  // line's name starts, whatever the font's blank width.
  Canvas canvas;
  SetTextColor(canvas.dc, kInk);
  const RECT line{0, 2, 40, 18};
  const int cell = OrvaGlyphWidth(16);
  EXPECT_EQ(DrawOrvaText(canvas.dc, 0, line, " \x82\x87", TRUE), 3 * cell);
  EXPECT_EQ(DrawOrvaText(canvas.dc, 0, line, " \x81 ", TRUE), 3 * cell);
  // Only the glyphs draw: the blanks' cells stay white.
  EXPECT_EQ(canvas.Count(RECT{0, 0, cell, 20}).first, 0);
}
