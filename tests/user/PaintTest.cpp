/*
 * Draws with GDI calls on a headless screen and judges the outcome by reading pixels back. The
 * UiTest fixture gives each test a 640 by 480 screen and the TestWnd class, whose windows erase to
 * white, so in the clipping tests white means untouched and red or blue means a fill got through.
 * A test opens its windows, lets OrvaRunUntilIdle deliver their pending painting and only then
 * draws, because a later erase would cover its own drawing. Snapshot and OrvaScreenPixel read the
 * screen without running the message loop.
 */
#include "UiTest.h"

#include <algorithm>
#include <cstring>
#include <vector>

using PaintTest = UiTest;

namespace {

// Goes through Row(y) for each line, so nothing here depends on rows lying next to each other in
// memory. The result is an independent copy of width * height pixels, 307200 on the 640 by 480
// screen, which later drawing cannot change.
std::vector<DWORD> Snapshot()
{
  OrvaSurface* s = OrvaGetScreenSurface();
  std::vector<DWORD> pixels;
  for (int y = 0; y < s->height; ++y) pixels.insert(pixels.end(), s->Row(y), s->Row(y) + s->width);
  return pixels;
}

// Both the extent test and the demo picture step down the window once per face. A longer list
// needs more height: the demo's 15 lines of 20 pixels run from y = 58 to 358, just inside its
// group box that ends at 370.
const char* const kFaces[] = {"MS Sans Serif", "MS Serif",        "Small Fonts", "System",
                              "Arial",         "Helvetica",       "Tahoma",      "Verdana",
                              "MS Shell Dlg",  "Times New Roman", "Times",       "Courier New",
                              "Courier",       "Fixedsys",        "Terminal"};

}  // namespace

TEST_F(PaintTest, XorOutlineDrawnTwiceLeavesTheScreenUnchanged)
{
  MakeWindow("Under", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 200);
  OrvaRunUntilIdle();
  std::vector<DWORD> before = Snapshot();
  HDC hdc = GetDC(nullptr);  // the whole screen, over every window
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  HGDIOBJ oldPen = SelectObject(hdc, pen);
  HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
  // XOR with a white pen flips all 24 colour bits, and flipping them again restores them: p ^
  // 0xFFFFFF ^ 0xFFFFFF = p. The mode applies to the brush as well, so the null brush is what
  // keeps the interior out of it.
  SetROP2(hdc, R2_XORPEN);
  Rectangle(hdc, 20, 20, 200, 150);  // across the desktop and the window's frame and client area
  std::vector<DWORD> once = Snapshot();
  Rectangle(hdc, 20, 20, 200, 150);
  std::vector<DWORD> twice = Snapshot();
  // The DC must let go of the pen before DeleteObject, as a pen still selected cannot be deleted.
  SelectObject(hdc, oldPen);
  SelectObject(hdc, oldBrush);
  ReleaseDC(nullptr, hdc);
  DeleteObject(pen);
  // Without this check a Rectangle that drew nothing would pass the next one.
  EXPECT_NE(once, before);
  EXPECT_EQ(twice, before);
}

TEST_F(PaintTest, PaintingStaysInsideTheVisibleRegion)
{
  // WS_CLIPCHILDREN is what keeps the parent's DC off the child. The popups have no frame and this
  // one sits at 0, 0, so its client coordinates are also screen coordinates.
  HWND top = MakeWindow("Top", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 300, 200);
  HWND child = MakeWindow("Child", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, top, 1);
  HWND cover = MakeWindow("Cover", WS_POPUP | WS_VISIBLE, 100, 100, 100, 100);
  OrvaRunUntilIdle();
  HDC hdc = GetDC(top);
  RECT all = {0, 0, 300, 200};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(hdc, &all, red);
  ReleaseDC(top, hdc);
  // Screen pixels read as 0xRRGGBB, while RGB() packs red into the lowest byte; RGB(255, 0, 0) is
  // 0x0000FF as a COLORREF yet 0xFF0000 here.
  EXPECT_EQ(OrvaScreenPixel(5, 5), 0xFF0000u);
  EXPECT_EQ(OrvaScreenPixel(20, 20), 0xFFFFFFu);    // the child is clipped out
  EXPECT_EQ(OrvaScreenPixel(150, 150), 0xFFFFFFu);  // so is the window above
  // In WM_PAINT only the update region is drawn.
  RECT part = {0, 0, 5, 5};
  // FALSE asks for no erase. The red from the first fill has to survive outside the 5 by 5 corner
  // for the check at (7, 7) to mean anything.
  InvalidateRect(top, &part, FALSE);
  PAINTSTRUCT ps;
  hdc = BeginPaint(top, &ps);
  EXPECT_EQ(ps.rcPaint.right, 5);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  // The fill asks for the full 300 by 200, but the DC from BeginPaint is clipped to the update
  // region, so only x and y from 0 to 4 turn blue.
  FillRect(hdc, &all, blue);
  EndPaint(top, &ps);
  EXPECT_EQ(OrvaScreenPixel(2, 2), 0x0000FFu);
  EXPECT_EQ(OrvaScreenPixel(7, 7), 0xFF0000u);
  DeleteObject(red);
  DeleteObject(blue);
  DestroyWindow(cover);
  DestroyWindow(child);
}

TEST_F(PaintTest, ChildReachingPastTheClientAreaLeavesTheParentsScrollBarPainted)
{
  HWND top =
    MakeWindow("Top", WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 300, 200);
  RECT client;
  GetClientRect(top, &client);
  // A child whose lower part lies over the horizontal scroll bar, outside the client area.
  MakeWindow("Child", WS_CHILD | WS_VISIBLE, 100, client.bottom - 20, 80, 40, top, 1);
  OrvaRunUntilIdle();
  POINT origin = {0, 0};
  ClientToScreen(top, &origin);
  // The client rectangle leaves out the scroll bar, so the row at client.bottom is the first row
  // of the bar. The child starts 20 pixels above that row and is 40 high, so it reaches 20 pixels
  // past it.
  const int yBar = origin.y + client.bottom, cyBar = GetSystemMetrics(SM_CYHSCROLL);
  // Red over the scroll bar, then the whole window drawn again: the bar is drawn everywhere.
  HDC hdc = GetDC(nullptr);
  RECT bar = {origin.x, yBar, origin.x + 280, yBar + cyBar};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(hdc, &bar, red);
  ReleaseDC(nullptr, hdc);
  DeleteObject(red);
  // The bar belongs to the frame, so RDW_FRAME is needed to have it drawn again; invalidating the
  // client area alone would leave the red there.
  RedrawWindow(top, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  OrvaRunUntilIdle();
  // Counts every red pixel in the strip instead of sampling a few, so a gap only where the child
  // overlaps, from 100 to 179 pixels right of origin.x, is caught too.
  int nRed = 0;
  for (int y = bar.top; y < bar.bottom; ++y)
    for (int x = bar.left; x < bar.right; ++x) nRed += OrvaScreenPixel(x, y) == 0xFF0000u;
  EXPECT_EQ(nRed, 0);
}

TEST_F(PaintTest, DcHeldWhileAWindowOpensAboveItNeverDrawsOverThatWindow)
{
  HWND under = MakeWindow("Under", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200);
  OrvaRunUntilIdle();
  // Taken before the second window exists and kept throughout, so its clipping has to follow
  // changes in the window order while the DC is in use.
  HDC hdc = GetDC(under);
  HWND above = MakeWindow("Above", WS_POPUP | WS_VISIBLE, 100, 50, 100, 100);
  OrvaRunUntilIdle();
  RECT all = {0, 0, 300, 200};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(hdc, &all, red);
  EXPECT_EQ(OrvaScreenPixel(10, 10), 0xFF0000u);
  EXPECT_EQ(OrvaScreenPixel(150, 100), 0xFFFFFFu) << "drawn over the window above";
  // Gone from above, the DC reaches that part again.
  MoveWindow(above, 400, 300, 100, 100, TRUE);
  OrvaRunUntilIdle();
  FillRect(hdc, &all, blue);
  EXPECT_EQ(OrvaScreenPixel(150, 100), 0x0000FFu);
  ReleaseDC(under, hdc);
  DeleteObject(red);
  DeleteObject(blue);
  DestroyWindow(above);
  DestroyWindow(under);
}

TEST_F(PaintTest, TextExtentsMatchTheDrawnWidthInEveryFace)
{
  HWND w = MakeWindow("Text", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480);
  OrvaRunUntilIdle();
  const char* text = "Hello, Wave 0123";
  int y = 4;
  for (const char* face : kFaces) {
    HDC hdc = GetDC(w);
    // A negative height asks for a character height of 13 pixels rather than a cell height, so
    // size.cy differs between faces and the line step must come from the measured extent.
    HFONT font = CreateFontA(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
    HGDIOBJ old = SelectObject(hdc, font);
    SIZE size;
    ASSERT_TRUE(GetTextExtentPoint32A(hdc, text, int(std::strlen(text)), &size)) << face;
    SetTextColor(hdc, RGB(0, 0, 0));
    SetBkMode(hdc, TRANSPARENT);
    const int x = 20;
    TextOutA(hdc, x, y, text, int(std::strlen(text)));
    SelectObject(hdc, old);
    DeleteObject(font);
    ReleaseDC(w, hdc);
    // The ink lies within the extent, and reaches close to its end.
    int inkLeft = 10000, inkRight = -1;
    for (int yy = y; yy < y + size.cy; ++yy)
      for (int xx = 0; xx < 640; ++xx)
        if (OrvaScreenPixel(xx, yy) != 0xFFFFFFu) {
          // The starting values 10000 and -1 lie outside the scanned columns, so the first inked
          // pixel replaces both, and inkRight still at -1 means that nothing was drawn.
          inkLeft = std::min(inkLeft, xx);
          inkRight = std::max(inkRight, xx);
        }
    ASSERT_GE(inkRight, 0) << face;
    EXPECT_GE(inkLeft, x - 1) << face;
    // inkRight is the last inked column, so adding 1 gives the exclusive end. With size.cx = 100
    // the text starts at 20 and that end may lie from 116 to 121: one pixel of overhang, or up to
    // four of blank space after the last glyph.
    EXPECT_LE(inkRight + 1, x + size.cx + 1) << face;
    EXPECT_GE(inkRight + 1, x + size.cx - 4) << face;
    // The gap of 4 keeps the next face's ink out of the rows already scanned.
    y += size.cy + 4;
  }
}

// A window with controls drawn by hand and a line of text in each face; the picture is left in the
// test's working folder as user-demo.png.
TEST_F(PaintTest, DemoWindowPicture)
{
  HWND w = MakeWindow(
    "Controls drawn by hand",
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME | WS_VISIBLE,
    20, 20, 600, 440);
  HWND other = MakeWindow("Inactive window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 380, 300, 240, 160);
  SetActiveWindow(w);
  // All pending painting must be done before the hand drawing starts. Nothing runs the loop
  // between here and OrvaSaveScreen, so no erase can wipe the controls out of the picture.
  OrvaRunUntilIdle();
  HDC hdc = GetDC(w);
  RECT rc;
  GetClientRect(w, &rc);
  FillRect(hdc, &rc, GetSysColorBrush(COLOR_BTNFACE));
  HFONT dlg = CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "MS Sans Serif");
  HGDIOBJ old = SelectObject(hdc, dlg);
  SetBkMode(hdc, TRANSPARENT);
  // A push button, a sunken edit box, a check box and a group box.
  RECT button = {12, 12, 87, 35};
  FillRect(hdc, &button, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(hdc, &button, EDGE_RAISED, BF_RECT);
  DrawTextA(hdc, "OK", -1, &button, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  RECT edit = {100, 12, 260, 33};
  FillRect(hdc, &edit, GetSysColorBrush(COLOR_WINDOW));
  DrawEdge(hdc, &edit, EDGE_SUNKEN, BF_RECT);
  TextOutA(hdc, 105, 16, "RESULT.WAV", 10);
  RECT box = {275, 16, 288, 29};
  FillRect(hdc, &box, GetSysColorBrush(COLOR_WINDOW));
  DrawEdge(hdc, &box, EDGE_SUNKEN, BF_RECT);
  // The tick is two strokes with the DC's default pen. LineTo leaves out its end point, so the
  // pixel at (285, 19) stays unpainted.
  MoveToEx(hdc, 278, 21, nullptr);
  LineTo(hdc, 280, 24);
  LineTo(hdc, 285, 19);
  TextOutA(hdc, 294, 15, "Check box", 9);
  RECT group = {12, 48, 570, 370};
  DrawEdge(hdc, &group, EDGE_ETCHED, BF_RECT);
  // Covers the group box's top edge at y = 48 with the face colour, leaving a gap in the line for
  // the caption.
  RECT label = {20, 42, 90, 55};
  FillRect(hdc, &label, GetSysColorBrush(COLOR_BTNFACE));
  TextOutA(hdc, 22, 42, "Faces", 5);
  // Frees dlg from the DC, so that it can be deleted at the end, and lets old be reused for each
  // face's font.
  SelectObject(hdc, old);
  int y = 58;
  for (const char* face : kFaces) {
    HFONT font = CreateFontA(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
    old = SelectObject(hdc, font);
    std::string line = std::string(face) + ": The quick brown fox 0123456789";
    TextOutA(hdc, 24, y, line.c_str(), int(line.size()));
    SelectObject(hdc, old);
    DeleteObject(font);
    y += 20;
  }
  ReleaseDC(w, hdc);
  DeleteObject(dlg);
  EXPECT_TRUE(OrvaSaveScreen("user-demo.png"));
  EXPECT_TRUE(IsWindow(other));
}
