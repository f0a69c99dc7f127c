/*
 * Draws lines, shapes, brushes and edges through GDI calls and checks the resulting pixels. A test
 * typically builds a Canvas, selects a pen or brush into its DC, draws, and reads the bitmap back
 * with At, Mask, Ink or Pixels. Some tests compare against fixed colours, others draw the same
 * figure in two ways and demand equal pictures. The tests share nothing but the two colour
 * constants. Cleanup order matters throughout: a pen or brush must be out of the DC before
 * DeleteObject, which refuses a selected one.
 */
#include "Canvas.h"

#include <gtest/gtest.h>

namespace {

// Canvas fills itself with this colour by default, so Mask and Ink can take it as the untouched
// background.
const COLORREF kDrawWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);

}  // namespace

TEST(Draw, LineExcludesItsEndPointAndDotsRunThreeOnThreeOff)
{
  // Eight rows leave room for three separate lines, on rows 1, 3 and 5, so that no check sees
  // another line's pixels.
  Canvas c(40, 8);
  HPEN pen = CreatePen(PS_SOLID, 1, kBlack);
  HGDIOBJ old = SelectObject(c.dc, pen);
  MoveToEx(c.dc, 2, 1, nullptr);
  LineTo(c.dc, 10, 1);
  EXPECT_EQ(c.At(2, 1), kBlack);
  EXPECT_EQ(c.At(9, 1), kBlack);
  EXPECT_EQ(c.At(10, 1), kDrawWhite);
  POINT cur;
  GetCurrentPositionEx(c.dc, &cur);
  EXPECT_EQ(cur.x, 10);

  // Selecting the dotted pen also releases the solid one, so both can be deleted once the original
  // pen is back.
  HPEN dot = CreatePen(PS_DOT, 1, kBlack);
  SelectObject(c.dc, dot);
  // In transparent mode the gaps of a dotted pen are not painted, so Mask shows them as '.'.
  SetBkMode(c.dc, TRANSPARENT);
  MoveToEx(c.dc, 0, 3, nullptr);
  LineTo(c.dc, 15, 3);
  RECT row{0, 3, 16, 4};
  // Columns 0-2, 6-8 and 12-14 are inked. The last '.' is column 15, the line's end point, which
  // is not drawn.
  EXPECT_EQ(c.Mask(row, kDrawWhite), "###...###...###.\n");
  // Opaque mode fills the gaps with the background colour.
  SetBkMode(c.dc, OPAQUE);
  SetBkColor(c.dc, RGB(255, 0, 0));
  MoveToEx(c.dc, 0, 5, nullptr);
  LineTo(c.dc, 12, 5);
  EXPECT_EQ(c.At(0, 5), kBlack);
  // Column 3 is the first gap pixel of the three-on, three-off run.
  EXPECT_EQ(c.At(3, 5), RGB(255, 0, 0));
  SelectObject(c.dc, old);
  DeleteObject(pen);
  DeleteObject(dot);
}

// Ink returns an exclusive right and bottom, just as GDI boxes do, so the box passed to the call
// can be compared with the result directly. A box from 2 to 8 inks columns 2 to 7.
TEST(Draw, RectangleAndEllipseStayInsideTheirBox)
{
  Canvas c(20, 20);
  SelectObject(c.dc, GetStockObject(BLACK_PEN));
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  SelectObject(c.dc, red);
  Rectangle(c.dc, 2, 3, 8, 7);
  RECT ink = c.Ink(kDrawWhite);
  EXPECT_EQ(ink.left, 2);
  EXPECT_EQ(ink.top, 3);
  EXPECT_EQ(ink.right, 8);
  EXPECT_EQ(ink.bottom, 7);
  EXPECT_EQ(c.At(2, 3), kBlack);
  EXPECT_EQ(c.At(3, 4), RGB(255, 0, 0));
  // Without a pen the filled area is one pixel smaller to the right and below.
  c.Fill(kDrawWhite);
  SelectObject(c.dc, GetStockObject(NULL_PEN));
  Rectangle(c.dc, 2, 3, 8, 7);
  ink = c.Ink(kDrawWhite);
  // Columns 2 to 6 and rows 3 to 5 are filled, so the exclusive bounds drop from 8 and 7 to 7 and
  // 6.
  EXPECT_EQ(ink.right, 7);
  EXPECT_EQ(ink.bottom, 6);
  EXPECT_EQ(c.At(2, 3), RGB(255, 0, 0));

  c.Fill(kDrawWhite);
  SelectObject(c.dc, GetStockObject(BLACK_PEN));
  Ellipse(c.dc, 1, 1, 17, 11);
  ink = c.Ink(kDrawWhite);
  EXPECT_EQ(ink.left, 1);
  EXPECT_EQ(ink.top, 1);
  EXPECT_EQ(ink.right, 17);
  EXPECT_EQ(ink.bottom, 11);
  EXPECT_EQ(c.At(1, 1), kDrawWhite);  // corners stay clear
  // The middle of the box 1..17 by 1..11 is (9, 6), which lies inside the outline and shows the
  // brush.
  EXPECT_EQ(c.At(9, 6), RGB(255, 0, 0));
  SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
}

// XOR figures must vanish when drawn a second time: every pixel is touched exactly once.
TEST(Draw, XorFiguresDrawnTwiceLeaveThePictureUnchanged)
{
  Canvas c(60, 40);
  // A busy background.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) SetPixelV(c.dc, x, y, RGB(x * 4, y * 6, (x ^ y) * 3));
  // Pixels lists the picture row by row, so pixel (x, y) is at index y * 60 + x.
  std::vector<DWORD> before = c.Pixels();
  // The three pens cover a thin solid line, a dotted one and a wide one, whose segments overlap at
  // the joints of the zigzag.
  HPEN pens[] = {CreatePen(PS_SOLID, 1, RGB(255, 255, 0)), CreatePen(PS_DOT, 1, RGB(0, 255, 255)),
                 CreatePen(PS_SOLID, 3, RGB(255, 0, 255))};
  const POINT zigzag[] = {{2, 2}, {30, 20}, {2, 38}, {55, 30}, {55, 2}, {2, 2}};
  SetROP2(c.dc, R2_XORPEN);
  // With a null brush only the outlines are drawn, and the interiors keep the background.
  SelectObject(c.dc, GetStockObject(NULL_BRUSH));
  for (HPEN pen : pens) {
    SelectObject(c.dc, pen);
    for (int pass = 0; pass < 2; ++pass) {
      Rectangle(c.dc, 5, 5, 50, 30);
      Ellipse(c.dc, 10, 8, 40, 35);
      Polyline(c.dc, zigzag, 6);
      MoveToEx(c.dc, 0, 39, nullptr);
      LineTo(c.dc, 59, 0);
    }
    EXPECT_EQ(c.Pixels(), before);
  }
  // R2_NOT inverts the destination and ignores the pen's colour, so a second identical call undoes
  // the first.
  SetROP2(c.dc, R2_NOT);
  SelectObject(c.dc, pens[0]);
  RoundRect(c.dc, 3, 3, 45, 30, 10, 10);
  // Without this check the comparison after the second call would also pass if RoundRect drew
  // nothing.
  EXPECT_NE(c.Pixels(), before);
  RoundRect(c.dc, 3, 3, 45, 30, 10, 10);
  EXPECT_EQ(c.Pixels(), before);
  RECT focus{4, 4, 33, 21};
  DrawFocusRect(c.dc, &focus);
  // Index 4 * 60 + 4 is the top left corner of the focus rectangle, which the first call must
  // change.
  EXPECT_NE(c.At(4, 4), before[4 * 60 + 4]);
  DrawFocusRect(c.dc, &focus);
  EXPECT_EQ(c.Pixels(), before);
  SelectObject(c.dc, GetStockObject(BLACK_PEN));
  for (HPEN pen : pens) DeleteObject(pen);
}

TEST(Draw, BinaryRasterOpsCombinePenAndDestination)
{
  // Each byte pair of P and D holds all four combinations of a pen bit and a destination bit, so
  // no two of the sixteen modes give the same result. In the low byte, 0xCC and 0xAA give 0x88 for
  // R2_MASKPEN, 0xEE for R2_MERGEPEN and 0x66 for R2_XORPEN.
  const DWORD P = 0x0F33CC, D = 0x5555AA;  // COLORREF values
  struct Case {
    int rop2;
    DWORD expect;
  } cases[] = {
    {R2_BLACK, 0},
    {R2_NOTMERGEPEN, ~(P | D)},
    {R2_MASKNOTPEN, ~P & D},
    {R2_NOTCOPYPEN, ~P},
    {R2_MASKPENNOT, P & ~D},
    {R2_NOT, ~D},
    {R2_XORPEN, P ^ D},
    {R2_NOTMASKPEN, ~(P & D)},
    {R2_MASKPEN, P & D},
    {R2_NOTXORPEN, ~(P ^ D)},
    {R2_NOP, D},
    {R2_MERGENOTPEN, ~P | D},
    {R2_COPYPEN, P},
    {R2_MERGEPENNOT, P | ~D},
    {R2_MERGEPEN, P | D},
    {R2_WHITE, 0xFFFFFF},
  };
  Canvas c(4, 4, D);
  HPEN pen = CreatePen(PS_SOLID, 1, P);
  SelectObject(c.dc, pen);
  for (const Case& k : cases) {
    c.Fill(D);
    // SetROP2 returns the previous mode, or 0 on failure. R2_BLACK is the lowest mode, so this
    // asks only that the call succeeded.
    EXPECT_EQ(SetROP2(c.dc, k.rop2) >= R2_BLACK, true);
    EXPECT_EQ(GetROP2(c.dc), k.rop2);
    MoveToEx(c.dc, 0, 1, nullptr);
    LineTo(c.dc, 3, 1);
    // The ~ operator also sets the top byte, which is zero in the colour GetPixel returns, so the
    // expected value is cut to 24 bits.
    EXPECT_EQ(c.At(1, 1), k.expect & 0xFFFFFF) << "R2 mode " << k.rop2;
    EXPECT_EQ(c.At(1, 2), D);
  }
  SetROP2(c.dc, R2_COPYPEN);
  SelectObject(c.dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}

TEST(Draw, FillFrameInvertAndEdgesUseTheirRectangles)
{
  Canvas c(12, 12);
  RECT r{2, 2, 8, 6};
  FrameRect(c.dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
  // The mask starts one pixel outside the rectangle on each side, so a frame drawn too large would
  // show in the border of dots.
  EXPECT_EQ(c.Mask(RECT{1, 1, 9, 7}, kDrawWhite),
            "........\n"
            ".######.\n"
            ".#....#.\n"
            ".#....#.\n"
            ".######.\n"
            "........\n");
  // The frame turns from black to white and the interior from white to black, which the next two
  // checks tell apart.
  InvertRect(c.dc, &r);
  EXPECT_EQ(c.At(2, 2), kDrawWhite);
  EXPECT_EQ(c.At(3, 3), kBlack);
  // A system colour index plus one stands for its brush.
  FillRect(c.dc, &r, (HBRUSH)(COLOR_BTNFACE + 1));
  // (7, 5) is the last pixel inside the rectangle, as right 8 and bottom 6 are exclusive.
  EXPECT_EQ(c.At(7, 5), RGB(192, 192, 192));

  RECT e{0, 0, 6, 6};
  // A raised edge is two pixels thick: an outer ring of light and dark shadow, then an inner ring
  // of highlight and shadow. BF_MIDDLE fills what remains with the button face. BF_ADJUST writes
  // the remaining area back to e, so 0..6 becomes 2..4.
  DrawEdge(c.dc, &e, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
  EXPECT_EQ(c.At(0, 0), GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(c.At(5, 0), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(c.At(1, 1), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(c.At(4, 4), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(c.At(2, 2), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(e.left, 2);
  EXPECT_EQ(e.right, 4);
}

TEST(Draw, SystemColoursAreTheClassicScheme)
{
  struct Case {
    int index;
    COLORREF color;
  } cases[] = {
    {COLOR_BTNFACE, RGB(192, 192, 192)},
    {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)},
    {COLOR_3DLIGHT, RGB(223, 223, 223)},
    {COLOR_BTNSHADOW, RGB(128, 128, 128)},
    {COLOR_3DDKSHADOW, 0},
    {COLOR_WINDOW, RGB(255, 255, 255)},
    {COLOR_WINDOWTEXT, 0},
    {COLOR_ACTIVECAPTION, RGB(0, 0, 128)},
    {COLOR_CAPTIONTEXT, RGB(255, 255, 255)},
    {COLOR_INACTIVECAPTION, RGB(128, 128, 128)},
    {COLOR_INACTIVECAPTIONTEXT, RGB(192, 192, 192)},
    {COLOR_DESKTOP, RGB(0, 128, 128)},
    {COLOR_INFOBK, RGB(255, 255, 225)},
    {COLOR_GRAYTEXT, RGB(128, 128, 128)},
  };
  for (const Case& k : cases) {
    // The colour is checked by two routes, directly and through the system brush, so the two
    // cannot drift apart.
    EXPECT_EQ(GetSysColor(k.index), k.color) << k.index;
    LOGBRUSH lb;
    ASSERT_EQ(GetObject(GetSysColorBrush(k.index), sizeof(lb), &lb), (int)sizeof(lb));
    EXPECT_EQ(lb.lbColor, k.color);
  }
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 1);  // a new memory DC holds a 1 x 1 monochrome bitmap
  EXPECT_TRUE(GetDeviceCaps(dc, RASTERCAPS) & RC_BITBLT);
  DeleteDC(dc);
}

TEST(Draw, ObjectsSelectRestoreAndRefuseDeletionWhileSelected)
{
  Canvas c(4, 4);
  HPEN pen = CreatePen(PS_DASH, 2, RGB(1, 2, 3));
  HGDIOBJ old = SelectObject(c.dc, pen);
  // A new DC starts with the stock black pen, which is what the first SelectObject hands back.
  EXPECT_EQ(old, GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), (HGDIOBJ)pen);
  EXPECT_FALSE(DeleteObject(pen));
  LOGPEN lp;
  ASSERT_EQ(GetObject(pen, sizeof(lp), &lp), (int)sizeof(lp));
  EXPECT_EQ(lp.lopnStyle, (UINT)PS_DASH);
  EXPECT_EQ(lp.lopnWidth.x, 2);
  EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));

  // The pen, text colour and viewport origin are all changed after the save, and RestoreDC must
  // bring back each of them.
  int level = SaveDC(c.dc);
  SelectObject(c.dc, GetStockObject(WHITE_PEN));
  SetTextColor(c.dc, RGB(9, 9, 9));
  SetViewportOrgEx(c.dc, 5, 5, nullptr);
  EXPECT_TRUE(RestoreDC(c.dc, level));
  EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), (HGDIOBJ)pen);
  EXPECT_EQ(GetTextColor(c.dc), 0u);
  POINT org;
  GetViewportOrgEx(c.dc, &org);
  EXPECT_EQ(org.x, 0);
  // The restore above already removed the only saved state, so level 1 no longer exists.
  EXPECT_FALSE(RestoreDC(c.dc, 1));
  SelectObject(c.dc, old);
  EXPECT_TRUE(DeleteObject(pen));
  // The handle died with the first successful deletion, so a second one must fail.
  EXPECT_FALSE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));  // stock objects stay
  EXPECT_NE(GetObjectType(GetStockObject(BLACK_BRUSH)), 0u);

  // A bitmap lives in one DC at a time.
  BITMAP bm;
  ASSERT_EQ(GetObject(c.bitmap, sizeof(bm), &bm), (int)sizeof(bm));
  EXPECT_EQ(bm.bmWidth, 4);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  HDC other = CreateCompatibleDC(c.dc);
  // The bitmap is still selected into the canvas's own DC, so the second DC is refused and keeps
  // its default bitmap.
  EXPECT_EQ(SelectObject(other, c.bitmap), nullptr);
  DeleteDC(other);
}

TEST(Draw, BrushesPaintHatchesAndPatterns)
{
  Canvas c(16, 16);
  HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(0, 0, 255));
  // The gaps between hatch lines stay white, so only the lines count as blue below.
  SetBkMode(c.dc, TRANSPARENT);
  RECT r{0, 0, 16, 16};
  FillRect(c.dc, &r, hatch);
  int blue = 0;
  for (DWORD p : c.Pixels()) blue += p == RGB(0, 0, 255);
  EXPECT_EQ(blue, 4 * 15);  // per 8 x 8 cell a row and a column of 8 sharing one pixel
  // An 8 x 8 monochrome pattern takes the DC's text (0 bits) and background (1 bits) colours.
  WORD bits[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  // Each WORD holds one row of eight pixels, leftmost pixel in the highest bit of its low byte.
  // Row 0 is 0xAA, so pixel 0 is a 1 bit and takes the background colour, pixel 1 a 0 bit and
  // takes the text colour. Row 1 is shifted by one.
  HBITMAP mono = CreateBitmap(8, 8, 1, 1, bits);
  HBRUSH pattern = CreatePatternBrush(mono);
  SetTextColor(c.dc, RGB(255, 0, 0));
  SetBkColor(c.dc, RGB(0, 255, 0));
  FillRect(c.dc, &r, pattern);
  EXPECT_EQ(c.At(0, 0), RGB(0, 255, 0));
  EXPECT_EQ(c.At(1, 0), RGB(255, 0, 0));
  EXPECT_EQ(c.At(0, 1), RGB(255, 0, 0));
  EXPECT_EQ(c.At(8, 8), RGB(0, 255, 0));
  // Spans that start anywhere in the pattern (the rows of a clip with holes) take the pixels the
  // pattern has there, with or without a brush origin.
  for (int org : {0, 3}) {
    SetBrushOrgEx(c.dc, org, org, nullptr);
    for (HBRUSH brush : {hatch, pattern}) {
      // This canvas is filled by a single call and serves as the reference for the spans drawn on
      // c. It needs the same origin, mode and colours as c, as these decide what a brush paints.
      Canvas whole(16, 16);
      SetBrushOrgEx(whole.dc, org, org, nullptr);
      SetBkMode(whole.dc, TRANSPARENT);
      SetTextColor(whole.dc, RGB(255, 0, 0));
      SetBkColor(whole.dc, RGB(0, 255, 0));
      FillRect(whole.dc, &r, brush);
      // Spans of a transparent hatch leave their gaps alone, so c must be white again or the
      // previous brush would show through.
      c.Fill(RGB(255, 255, 255));
      for (int y = 0; y < 16; ++y)
        for (int x0 = 0, x1; x0 < 16; x0 = x1) {
          // Spans are 1 to 4 pixels wide and cut differently from row to row. Row 0 starts them at
          // 0, 1, 5, 9 and 13, the last one clipped at 16.
          x1 = std::min(16, x0 + 1 + (x0 * 7 + y) % 4);
          RECT span{x0, y, x1, y + 1};
          FillRect(c.dc, &span, brush);
        }
      EXPECT_EQ(whole.Pixels(), c.Pixels()) << "origin " << org;
    }
  }
  // The brushes were only passed to FillRect, never selected, so they can be deleted at once.
  DeleteObject(hatch);
  DeleteObject(pattern);
  DeleteObject(mono);
}

TEST(Draw, PolygonFillModesAndArcsGoCounterClockwise)
{
  Canvas c(60, 60);
  const POINT star[] = {{30, 2}, {45, 57}, {2, 22}, {58, 22}, {15, 57}};
  SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
  SelectObject(c.dc, GetStockObject(NULL_PEN));
  // A new DC fills in alternate mode, where an area enclosed an even number of times stays empty.
  // The centre of this five-pointed star is such an area, its tips are not.
  Polygon(c.dc, star, 5);
  EXPECT_EQ(c.At(30, 32), kDrawWhite);  // the centre is crossed twice
  EXPECT_EQ(c.At(30, 10), kBlack);
  SetPolyFillMode(c.dc, WINDING);
  Polygon(c.dc, star, 5);
  EXPECT_EQ(c.At(30, 32), kBlack);

  // From the right-hand point to the left-hand one counter-clockwise is the upper half.
  struct Case {
    int which;  // 0 Arc, 1 Pie, 2 Chord
    POINT inkAt, clearAt;
  } cases[] = {
    {0, {30, 1}, {30, 58}},
    {1, {30, 20}, {30, 40}},
    {2, {30, 20}, {30, 40}},
  };
  // The null pen used for the star would leave Arc without any ink. The black brush stays selected
  // and fills Pie and Chord.
  SelectObject(c.dc, GetStockObject(BLACK_PEN));
  // The start and end points lie opposite each other, so the pie and the chord cover the same half
  // and share their test points. Arc has no interior and is tested on the outline, at the top and
  // bottom rows of the box.
  for (const Case& k : cases) {
    c.Fill(kDrawWhite);
    if (k.which == 0)
      Arc(c.dc, 1, 1, 59, 59, 59, 30, 1, 30);
    else if (k.which == 1)
      Pie(c.dc, 1, 1, 59, 59, 59, 30, 1, 30);
    else
      Chord(c.dc, 1, 1, 59, 59, 59, 30, 1, 30);
    EXPECT_EQ(c.At(k.inkAt.x, k.inkAt.y), kBlack) << k.which;
    EXPECT_EQ(c.At(k.clearAt.x, k.clearAt.y), kDrawWhite) << k.which;
  }
  // From the left-hand point to the right-hand one: the lower half.
  c.Fill(kDrawWhite);
  Arc(c.dc, 1, 1, 59, 59, 1, 30, 59, 30);
  EXPECT_EQ(c.At(30, 58), kBlack);
  EXPECT_EQ(c.At(30, 1), kDrawWhite);
}

// Solid one-pixel lines are drawn a column's run (taller than wide) or a row's run (wider than tall) at
// a time; a dotted pen whose gaps are opaque in the pen's colour goes pixel by pixel and must give the
// same picture.
TEST(Draw, SolidLinesMatchThePixelByPixelWalk)
{
  // The list holds steep, flat, diagonal, vertical and horizontal lines, many of them in both
  // directions, and some that begin or end outside the canvas. 9,9 to 9,9 has no length and draws
  // nothing, as the end point is excluded.
  struct Line {
    int x0, y0, x1, y1;
  } lines[] = {
    {5, 2, 5, 30},  {5, 30, 5, 2},    {7, 3, 8, 29},   {8, 29, 7, 3},   {3, 1, 12, 33},
    {12, 33, 3, 1}, {20, 0, 19, 1},   {20, 5, 21, 5},  {9, 9, 9, 9},    {-3, -5, 2, 50},
    {36, 4, 45, 8}, {10, 10, 30, 12}, {4, 4, 14, 14},  {14, 2, 14, 3},  {30, 38, 29, 0},
    {45, 8, 36, 4}, {30, 12, 10, 10}, {0, 20, 39, 21}, {39, 33, 1, 6},  {-6, 3, 52, 9},
    {2, 37, 37, 2}, {14, 14, 4, 4},   {3, 17, 38, 17}, {38, 18, 3, 18}, {6, 1, 33, 38},
  };
  // R2_XORPEN and R2_NOT would expose a pixel touched twice, which R2_COPYPEN hides.
  const int rops[] = {R2_COPYPEN, R2_XORPEN, R2_MERGEPEN, R2_NOT};
  const COLORREF ink = RGB(200, 30, 90);
  auto paper = [](Canvas& c) {
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) SetPixel(c.dc, x, y, RGB(x * 6, y * 6, (x * y) & 0xFF));
  };
  // A clip with two pieces side by side, a hole and a band that ends mid-line.
  HRGN clip = CreateRectRgn(0, 0, 40, 40);
  // Rows 10 to 15 keep columns 0-3 and 10-39, and rows 24 to 26 keep nothing. The line from 5,2 to
  // 5,30 is thus interrupted twice.
  HRGN hole = CreateRectRgn(4, 10, 10, 16), band = CreateRectRgn(0, 24, 40, 27);
  CombineRgn(clip, clip, hole, RGN_DIFF);
  CombineRgn(clip, clip, band, RGN_DIFF);
  for (bool bClip : {false, true}) {
    for (int rop : rops) {
      for (const Line& l : lines) {
        // Fresh canvases for each line keep one line's pixels out of the next comparison.
        Canvas fast(40, 40), walk(40, 40);
        for (Canvas* c : {&fast, &walk}) {
          // The background is painted before the clip is selected, so it also covers the parts the
          // line may not touch.
          paper(*c);
          SetROP2(c->dc, rop);
          SelectClipRgn(c->dc, bClip ? clip : nullptr);
        }
        HPEN solid = CreatePen(PS_SOLID, 1, ink), dotted = CreatePen(PS_DOT, 1, ink);
        HGDIOBJ old1 = SelectObject(fast.dc, solid), old2 = SelectObject(walk.dc, dotted);
        // The pen paints three pixels and the background colour the next three. Both are the same
        // ink, so the dotted line has no visible gaps.
        SetBkMode(walk.dc, OPAQUE);
        SetBkColor(walk.dc, ink);
        for (Canvas* c : {&fast, &walk}) {
          MoveToEx(c->dc, l.x0, l.y0, nullptr);
          LineTo(c->dc, l.x1, l.y1);
        }
        EXPECT_EQ(fast.Pixels(), walk.Pixels()) << "line " << l.x0 << "," << l.y0 << " to " << l.x1 << ","
                                                << l.y1 << " rop " << rop << " clip " << bClip;
        // Both pens must leave their DCs here, or the deletions below would be refused.
        SelectObject(fast.dc, old1);
        SelectObject(walk.dc, old2);
        DeleteObject(solid);
        DeleteObject(dotted);
      }
    }
  }
  DeleteObject(clip);
  DeleteObject(hole);
  DeleteObject(band);
}

// PolyPolyline draws in one call what a Polyline per figure draws, a wide pen's joints included.
TEST(Draw, PolyPolylineDrawsEachFigureAsPolylineDoes)
{
  const POINT points[] = {{2, 3},   {3, 20}, {3, 8},   {5, 5},   {25, 9},
                          {10, 30}, {30, 2}, {31, 35}, {12, 12}, {14, 12}};
  // The counts split the ten points into figures of 3, 3, 2 and 2. The first figure turns back on
  // itself at 3,20, which is a hard case for a wide pen's joint.
  const DWORD counts[] = {3, 3, 2, 2};
  for (int width : {1, 3}) {
    for (int rop : {R2_COPYPEN, R2_XORPEN}) {
      Canvas one(40, 40), each(40, 40);
      HPEN pen = CreatePen(PS_SOLID, width, RGB(10, 200, 60));
      for (Canvas* c : {&one, &each}) {
        SelectObject(c->dc, pen);
        SetROP2(c->dc, rop);
      }
      ASSERT_TRUE(PolyPolyline(one.dc, points, counts, 4));
      // p moves on by each figure's count, starting figures at points 0, 3, 6 and 8.
      const POINT* p = points;
      for (DWORD n : counts) {
        Polyline(each.dc, p, int(n));
        p += n;
      }
      EXPECT_EQ(one.Pixels(), each.Pixels()) << "width " << width << " rop " << rop;
      for (Canvas* c : {&one, &each}) SelectObject(c->dc, GetStockObject(BLACK_PEN));
      DeleteObject(pen);
    }
  }
  // A figure needs at least two points, so the count of 1 must make the whole call fail.
  const DWORD bad[] = {3, 1};
  Canvas c(8, 8);
  EXPECT_FALSE(PolyPolyline(c.dc, points, bad, 2));
}
