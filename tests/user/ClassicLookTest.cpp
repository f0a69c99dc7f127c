// Details of the classic look, read off the headless screen: caption gradients, the scroll track,
// the raised edges of frame controls, and the editable combo box.
#include "UiTest.h"

#include "platform/base/Resource.h"
#include "platform/user/CommCtrl.h"
#include "platform/user/Controls.h"

#include <algorithm>
#include <string>
#include <vector>

using ClassicLookTest = UiTest;

namespace {

// Builds windows, controls and menus on a headless screen, lets the message queue run dry, and
// then compares single screen pixels with the system colours that the classic look should put
// there. Colours pass through Sys, so expected values have the same byte order as the pixels read
// back. A pop-up menu is read differently: TrackPopupMenu holds the test until the menu closes, so
// an idle procedure installed beforehand reads the open menu, leaves its findings in globals and
// presses Escape. Those globals, the menu handle and the red brush are shared between tests, so a
// test sets the ones it uses before they are read.
DWORD Pixel(COLORREF c)
{
  // A COLORREF keeps red in its lowest byte, while screen pixels keep blue there, so the outer
  // channels change places: RGB(255, 0, 0), stored as 0x0000FF, becomes 0xFF0000.
  return DWORD(GetRValue(c)) << 16 | DWORD(GetGValue(c)) << 8 | GetBValue(c);
}

DWORD Sys(int color)
{
  return Pixel(GetSysColor(color));
}

// Created by the test that needs it and handed out by both window procedures below. It must
// outlive the windows that paint with it.
HBRUSH g_red = nullptr;

LRESULT CALLBACK RedEditsProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (msg == WM_CTLCOLOREDIT) {
    // The returned brush fills the field, but the cells behind the letters take the device
    // context's background colour, so both have to be red.
    SetBkColor((HDC)wParam, RGB(255, 0, 0));
    return (LRESULT)g_red;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

LRESULT CALLBACK RedStaticsProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
  // Same answer as RedEditsProc, but for the message by which the trackbar asks its parent for a
  // background.
  if (msg == WM_CTLCOLORSTATIC) {
    SetBkColor((HDC)wParam, RGB(255, 0, 0));
    return (LRESULT)g_red;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

// Checks the raised edge of a frame control whose rectangle (screen) is r.
void ExpectRaisedFrameControl(const RECT& r, const char* what)
{
  SCOPED_TRACE(what);
  // Sampling half-way along each side keeps clear of the corners, where two edges of different
  // colours meet.
  int midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
  EXPECT_EQ(OrvaScreenPixel(r.left, midY), Sys(COLOR_3DLIGHT)) << "light outside";
  EXPECT_EQ(OrvaScreenPixel(r.left + 1, midY), Sys(COLOR_BTNHIGHLIGHT)) << "highlight inside";
  EXPECT_EQ(OrvaScreenPixel(midX, r.top), Sys(COLOR_3DLIGHT));
  EXPECT_EQ(OrvaScreenPixel(midX, r.top + 1), Sys(COLOR_BTNHIGHLIGHT));
  // Right and bottom are exclusive in a RECT, so right - 1 is the outermost column and right - 2
  // the one inside it.
  EXPECT_EQ(OrvaScreenPixel(r.right - 1, midY), Sys(COLOR_3DDKSHADOW));
  EXPECT_EQ(OrvaScreenPixel(r.right - 2, midY), Sys(COLOR_BTNSHADOW));
}

}  // namespace

TEST_F(ClassicLookTest, CaptionsRunFromTheCaptionColourToItsGradientColour)
{
  // No text and no buttons: the whole bar shows the gradient.
  HWND active = MakeWindow("", WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 300, 60);
  // Starts at row 100, below the first window's end at row 70, so neither caption covers the
  // other.
  HWND inactive = MakeWindow("", WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 100, 300, 60);
  // Activation is set explicitly because the window created last could otherwise hold it, which
  // would swap the two expected gradients.
  SetActiveWindow(active);
  OrvaRunUntilIdle();
  struct Case {
    HWND hwnd;
    int from, to;
  } cases[] = {{active, COLOR_ACTIVECAPTION, COLOR_GRADIENTACTIVECAPTION},
               {inactive, COLOR_INACTIVECAPTION, COLOR_GRADIENTINACTIVECAPTION}};
  for (const Case& c : cases) {
    RECT cap;
    ASSERT_TRUE(OrvaGetCaptionRect(c.hwnd, &cap));
    int y = (cap.top + cap.bottom) / 2;
    EXPECT_EQ(OrvaScreenPixel(cap.left, y), Sys(c.from));
    EXPECT_EQ(OrvaScreenPixel(cap.right - 1, y), Sys(c.to));
    // Half-way the blue (and every channel) lies between the two.
    DWORD mid = OrvaScreenPixel((cap.left + cap.right) / 2, y);
    // The low byte of a screen pixel is blue. Comparing whole pixel values would let a carry from
    // one channel spill into the next.
    int a = Sys(c.from) & 0xFF, b = Sys(c.to) & 0xFF, m = mid & 0xFF;
    // The tolerance of 2 absorbs rounding in the gradient steps and in the choice of the middle
    // column.
    EXPECT_NEAR(m, (a + b) / 2, 2);
    // The top and bottom pixels of one column must agree, which shows that the gradient runs only
    // from left to right.
    EXPECT_EQ(OrvaScreenPixel(cap.left + 3, cap.top), OrvaScreenPixel(cap.left + 3, cap.bottom - 1))
      << "columns are of one colour";
  }
}

TEST_F(ClassicLookTest, CaptionGradientEndsAtTheButtonsAndTheirStripHasItsEndColour)
{
  HWND frame = MakeWindow("", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 200);
  SetActiveWindow(frame);
  OrvaRunUntilIdle();
  RECT cap, min, close;
  ASSERT_TRUE(OrvaGetCaptionRect(frame, &cap));
  ASSERT_TRUE(OrvaGetCaptionButtonRect(frame, HTMINBUTTON, &min));
  ASSERT_TRUE(OrvaGetCaptionButtonRect(frame, HTCLOSE, &close));
  const DWORD from = Sys(COLOR_ACTIVECAPTION), to = Sys(COLOR_GRADIENTACTIVECAPTION);
  int y = (cap.top + cap.bottom) / 2;
  EXPECT_EQ(OrvaScreenPixel(cap.left, y), from);
  // The minimize button is the leftmost of the three, so the column just before it is where the
  // gradient must have reached its end colour.
  EXPECT_EQ(OrvaScreenPixel(min.left - 1, y), to);
  // Half-way to the buttons the blue lies half-way.
  int m = OrvaScreenPixel((cap.left + min.left - 1) / 2, y) & 0xFF;
  EXPECT_NEAR(m, ((from & 0xFF) + (to & 0xFF)) / 2, 2);
  // Above and below the buttons, and in the gap before the close button.
  for (POINT p :
       {POINT{min.left, cap.top}, POINT{close.right - 1, cap.bottom - 1}, POINT{close.left - 1, y}}) {
    // Reports the failing point relative to the caption, which is easier to place than a screen
    // position.
    SCOPED_TRACE(testing::Message() << p.x - cap.left << "," << p.y - cap.top);
    EXPECT_EQ(OrvaScreenPixel(p.x, p.y), to);
  }
}

TEST_F(ClassicLookTest, ScrollTrackIsACheckerAndAPressedPageIsInverted)
{
  HWND parent = MakeWindow("", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100);
  // The parent is a borderless pop-up at the screen's origin, so the child's coordinates are
  // screen coordinates as well.
  HWND bar = CreateWindowExA(0, "ScrollBar", "", WS_CHILD | WS_VISIBLE | SBS_HORZ, 10, 10, 200, 16, parent,
                             (HMENU)1, nullptr, nullptr);
  // Range 0 to 99, page 10, position 0: the thumb lies against the left arrow and leaves most of
  // the track free for sampling.
  SCROLLINFO si = {sizeof si, SIF_ALL, 0, 99, 10, 0, 0};
  SetScrollInfo(bar, SB_CTL, &si, TRUE);
  OrvaRunUntilIdle();
  // The track right of the thumb, away from its edges.
  int x = 10 + 150, y = 10 + 8;
  DWORD p0 = OrvaScreenPixel(x, y), p1 = OrvaScreenPixel(x + 1, y), below = OrvaScreenPixel(x, y + 1);
  // Either phase of the checker is accepted, since only the alternation matters and not which
  // colour falls on this column.
  EXPECT_TRUE((p0 == Sys(COLOR_BTNHIGHLIGHT) && p1 == Sys(COLOR_BTNFACE)) ||
              (p0 == Sys(COLOR_BTNFACE) && p1 == Sys(COLOR_BTNHIGHLIGHT)))
    << std::hex << p0 << " " << p1;
  EXPECT_EQ(below, p1) << "the checker alternates along both axes";
  // Held down on the page part, that part shows inverted: neither black nor the plain checker.
  OrvaInjectMouseButton(x, y, VK_LBUTTON, TRUE);
  OrvaRunUntilIdle();
  // Inverting a DWORD also sets its unused top byte, so the result is cut back to 24 bits:
  // 0xC0C0C0 becomes 0x3F3F3F.
  EXPECT_EQ(OrvaScreenPixel(x, y), ~p0 & 0xFFFFFF);
  EXPECT_EQ(OrvaScreenPixel(x + 1, y), ~p1 & 0xFFFFFF);
  OrvaInjectMouseButton(x, y, VK_LBUTTON, FALSE);
  OrvaRunUntilIdle();
  // Letting go must bring back the same phase of the checker as before the press, not just some
  // checker.
  EXPECT_EQ(OrvaScreenPixel(x, y), p0);
}

TEST_F(ClassicLookTest, FrameControlsHaveTheLightOutsideAndTheHighlightInside)
{
  HWND parent = MakeWindow("", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200);
  HWND bar = CreateWindowExA(0, "ScrollBar", "", WS_CHILD | WS_VISIBLE | SBS_HORZ, 10, 10, 200, 16, parent,
                             (HMENU)1, nullptr, nullptr);
  SCROLLINFO si = {sizeof si, SIF_ALL, 0, 99, 10, 0, 0};
  SetScrollInfo(bar, SB_CTL, &si, TRUE);
  HWND combo = CreateWindowExA(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 40, 120, 100,
                               parent, (HMENU)2, nullptr, nullptr);
  ASSERT_TRUE(combo);
  OrvaRunUntilIdle();
  // With arrows 16 pixels wide the bar divides into 10 to 26 for the left arrow, 26 to 194 for the
  // track and 194 to 210 for the right arrow.
  int arrow = GetSystemMetrics(SM_CXHSCROLL);
  ExpectRaisedFrameControl(RECT{10, 10, 10 + arrow, 26}, "scroll arrow");
  ExpectRaisedFrameControl(RECT{10 + 200 - arrow, 10, 210, 26}, "other scroll arrow");
  // The thumb: a tenth of the 168-pixel track, 16.8 rounded to 17.
  ExpectRaisedFrameControl(RECT{10 + arrow, 10, 10 + arrow + 17, 26}, "thumb at the start");
  // The combo's button: 16 pixels wide inside the field's sunken edge.
  RECT cr;
  // The height given at creation includes the dropped list, so the height of the closed field has
  // to be asked for.
  GetWindowRect(combo, &cr);
  // The combo spans columns 10 to 130, which puts the button at 112 to 128 and the last column of
  // the field at 111.
  RECT button = {cr.right - 2 - 16, cr.top + 2, cr.right - 2, cr.bottom - 2};
  ExpectRaisedFrameControl(button, "combo button");
  EXPECT_EQ(OrvaScreenPixel(button.left - 1, (cr.top + cr.bottom) / 2), Sys(COLOR_WINDOW))
    << "the field reaches the button";
}

TEST_F(ClassicLookTest, DropDownComboIsEditableAndTakesItsParentsEditColours)
{
  g_red = CreateSolidBrush(RGB(255, 0, 0));
  WNDCLASSA wc = {};
  wc.lpfnWndProc = RedEditsProc;
  // A class background may be a system colour index plus one instead of a brush; the added one
  // keeps index 0 distinct from a null brush.
  wc.hbrBackground = (HBRUSH)(UINT_PTR)(COLOR_BTNFACE + 1);
  wc.lpszClassName = "RedEdits";
  RegisterClassA(&wc);
  HWND parent = CreateWindowExA(0, "RedEdits", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                nullptr, nullptr);
  HWND combo = CreateWindowExA(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_AUTOHSCROLL, 10,
                               10, 150, 100, parent, (HMENU)3, nullptr, nullptr);
  ASSERT_TRUE(combo);
  SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM) "Hiss");
  // A text that is not in the list, so it can only be held by an edit field and not by a list
  // selection.
  SetWindowTextA(combo, "Hum");
  char text[32] = {};
  GetWindowTextA(combo, text, sizeof text);
  EXPECT_STREQ(text, "Hum");
  SetFocus(combo);
  // Start 0 and end -1 select the whole text, so the typing replaces "Hum" instead of being
  // inserted into it.
  SendMessageA(combo, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
  OrvaType("Rumble");
  OrvaRunUntilIdle();
  GetWindowTextA(combo, text, sizeof text);
  EXPECT_STREQ(text, "Rumble");
  // The edit field's background comes from the parent's WM_CTLCOLOREDIT.
  RECT cr;
  GetWindowRect(combo, &cr);
  // Three columns left of the button, 160 - 2 - 16 - 3 = 139, is well past the end of the short
  // text, so only background can show there.
  EXPECT_EQ(OrvaScreenPixel(cr.right - 2 - 16 - 3, cr.top + 4), 0xFF0000u);
  // The window goes first, because its procedure hands out the brush for as long as it can be
  // asked to paint.
  DestroyWindow(parent);
  DeleteObject(g_red);
}

namespace {

// A 16 x 16 icon group of one 32-bit image of one colour, its top-left pixel transparent.
void RegisterIcon(const char* name, WORD imageId, DWORD rgb, std::vector<BYTE>& image,
                  std::vector<BYTE>& group)
{
  // Resource data is little-endian, so the low byte goes first: 0x1234 is stored as 34 12.
  auto word = [](std::vector<BYTE>& v, DWORD x) {
    v.push_back(BYTE(x));
    v.push_back(BYTE(x >> 8));
  };
  auto dword = [&](std::vector<BYTE>& v, DWORD x) {
    word(v, x & 0xFFFF);
    word(v, x >> 16);
  };
  image.clear();
  // A 40-byte BITMAPINFOHEADER begins here. Its height is 32 for a 16-row icon because it counts
  // the colour rows and the mask rows together.
  dword(image, 40);
  dword(image, 16);
  dword(image, 32);
  word(image, 1);
  word(image, 32);
  // The remaining six header fields, from compression to important colours, are zero, which means
  // uncompressed and no palette. They bring the header to 16 + 24 = 40 bytes.
  for (int i = 0; i < 6; ++i) dword(image, 0);
  // Row 0 is written last, so the transparent pixel at x = 0, y = 0 ends up at the top left. The
  // other pixels carry alpha 255 in their top byte.
  for (int y = 15; y >= 0; --y)  // bottom up
    for (int x = 0; x < 16; ++x) dword(image, (x == 0 && y == 0) ? 0 : (0xFF000000u | rgb));
  // The one-bit mask needs two bytes for 16 pixels, padded to four per row. Its 64 bytes bring the
  // image to 40 + 1024 + 64 = 1128.
  for (int i = 0; i < 16 * 4; ++i) image.push_back(0);
  group.clear();
  // The group directory: a reserved zero, type 1 for icons and one entry, followed by that entry's
  // size, depth, byte count and image id.
  word(group, 0);
  word(group, 1);
  word(group, 1);
  group.insert(group.end(), {16, 16, 0, 0});
  word(group, 1);
  word(group, 32);
  dword(group, DWORD(image.size()));
  // The id is the link between the two resources: it must equal the name under which the RT_ICON
  // data is registered below.
  word(group, imageId);
  OrvaRegisterResource(RT_ICON, MAKEINTRESOURCE(imageId), image.data(), DWORD(image.size()));
  OrvaRegisterResource(RT_GROUP_ICON, name, group.data(), DWORD(group.size()));
}

}  // namespace

TEST_F(ClassicLookTest, CaptionIconComesFromTheClassAndFromWmSetIcon)
{
  // Static, so the bytes whose addresses are given to OrvaRegisterResource still exist after the
  // test has returned.
  static std::vector<BYTE> redImage, redGroup, greenImage, greenGroup;
  RegisterIcon("RED16", 61001, 0xFF0000, redImage, redGroup);
  RegisterIcon("GREEN16", 61002, 0x00FF00, greenImage, greenGroup);
  HINSTANCE inst = OrvaGetInstanceHandle();
  WNDCLASSEXA wc = {sizeof wc};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hbrBackground = (HBRUSH)(UINT_PTR)(COLOR_WINDOW + 1);
  wc.hIconSm = LoadIconA(inst, "RED16");
  ASSERT_TRUE(wc.hIconSm);
  wc.lpszClassName = "IconFrame";
  ASSERT_TRUE(RegisterClassExA(&wc));
  HWND w = CreateWindowExA(0, "IconFrame", "Icon", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 200, 100,
                           nullptr, nullptr, nullptr, nullptr);
  OrvaRunUntilIdle();
  RECT cap;
  ASSERT_TRUE(OrvaGetCaptionRect(w, &cap));
  int x = cap.left + 1, y = cap.top + 1;
  EXPECT_EQ(OrvaScreenPixel(x + 8, y + 8), 0xFF0000u);
  // The comparison works because a caption column has one colour from top to bottom, and the
  // lowest caption row lies below the icon's 16 rows.
  EXPECT_EQ(OrvaScreenPixel(x, y), OrvaScreenPixel(x, cap.bottom - 1))
    << "a transparent pixel shows the caption";
  HICON green = LoadIconA(inst, "GREEN16");
  // WM_SETICON returns the icon set before. The class icon does not count as one, so the first
  // call returns 0.
  EXPECT_EQ(SendMessageA(w, WM_SETICON, ICON_SMALL, (LPARAM)green), 0);
  OrvaRunUntilIdle();
  EXPECT_EQ(OrvaScreenPixel(x + 8, y + 8), 0x00FF00u);
  EXPECT_EQ((HICON)SendMessageA(w, WM_GETICON, ICON_SMALL, 0), green);
  // The window still refers to the green icon, so it is destroyed before the icon is.
  DestroyWindow(w);
  DestroyIcon(green);
}

namespace {

// The set pixels (colour c) of a screen rectangle as rows of '#' and '.'.
std::vector<std::string> Mask(const RECT& r, DWORD c)
{
  std::vector<std::string> rows;
  for (int y = r.top; y < r.bottom; ++y) {
    std::string row;
    for (int x = r.left; x < r.right; ++x) row += OrvaScreenPixel(x, y) == c ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

// The smallest block of rows and columns holding every '#'.
std::vector<std::string> Trim(std::vector<std::string> rows)
{
  // The bounds start inside out. If there is no '#', bottom stays -1, the copying loop never runs
  // and the result is empty.
  int top = int(rows.size()), bottom = -1, left = 1 << 20, right = -1;
  for (int y = 0; y < int(rows.size()); ++y)
    for (int x = 0; x < int(rows[y].size()); ++x)
      if (rows[y][x] == '#') {
        top = std::min(top, y), bottom = std::max(bottom, y);
        left = std::min(left, x), right = std::max(right, x);
      }
  std::vector<std::string> out;
  for (int y = top; y <= bottom; ++y) out.push_back(rows[y].substr(left, right - left + 1));
  return out;
}

// Embossed text: every grey pixel has its white copy (or more grey) one pixel down-right, and every
// white pixel lies one pixel down-right of a grey one.
void ExpectEmbossed(const RECT& r, const char* what)
{
  SCOPED_TRACE(what);
  DWORD grey = Sys(COLOR_GRAYTEXT), white = Sys(COLOR_BTNHIGHLIGHT);
  int greys = 0, whites = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      DWORD p = OrvaScreenPixel(x, y);
      if (p == grey) {
        ++greys;
        // Where strokes are thick the copy is hidden under another grey pixel, so grey is accepted
        // here as well as white.
        DWORD q = OrvaScreenPixel(x + 1, y + 1);
        EXPECT_TRUE(q == grey || q == white) << x << "," << y;
      } else if (p == white) {
        ++whites;
        // This makes any other white in the rectangle a failure, so callers must pass areas that
        // leave out highlighted edges.
        EXPECT_EQ(OrvaScreenPixel(x - 1, y - 1), grey) << x << "," << y;
      }
    }
  // Without a minimum count, an area with no text at all would pass both pixel checks.
  EXPECT_GT(greys, 10);
  EXPECT_GT(whites, 10);
}

// Set by the test before TrackPopupMenu, because the idle procedures receive no menu handle of
// their own.
HMENU g_menu = nullptr;
std::vector<std::string> g_check, g_arrow;

void IdleReadsThePopup(int, HWND)
{
  // Uninstalled first, so the menu is read and Escape is pressed only once.
  OrvaSetModalIdleProc(nullptr);
  RECT checked, grayed, sub;
  if (GetMenuItemRect(nullptr, g_menu, 0, &checked) && GetMenuItemRect(nullptr, g_menu, 1, &grayed) &&
      GetMenuItemRect(nullptr, g_menu, 2, &sub)) {
    DWORD ink = Sys(COLOR_MENUTEXT);
    // Only the left 17 columns are searched for the tick and the right 16 for the arrow, because
    // the label is drawn in the same ink.
    g_check = Trim(Mask(RECT{checked.left, checked.top, checked.left + 17, checked.bottom}, ink));
    g_arrow = Trim(Mask(RECT{sub.right - 16, sub.top, sub.right, sub.bottom}, ink));
    ExpectEmbossed(RECT{grayed.left + 18, grayed.top, grayed.right - 16, grayed.bottom}, "grayed item");
  } else {
    ADD_FAILURE() << "no pop-up";
  }
  // Sent on the failing path too, since TrackPopupMenu returns only once the menu has closed.
  OrvaPressKey(VK_ESCAPE);
}

}  // namespace

TEST_F(ClassicLookTest, DisabledTextIsEmbossedAndMenuGlyphsAreTheClassicOnes)
{
  HWND parent = MakeWindow("", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200);
  HWND text = CreateWindowExA(0, "Static", "Save all", WS_CHILD | WS_VISIBLE | WS_DISABLED | SS_LEFT, 10, 10,
                              100, 16, parent, (HMENU)1, nullptr, nullptr);
  HWND button = CreateWindowExA(0, "Button", "Save all", WS_CHILD | WS_VISIBLE | WS_DISABLED | BS_PUSHBUTTON,
                                10, 40, 100, 24, parent, (HMENU)2, nullptr, nullptr);
  HWND check = CreateWindowExA(0, "Button", "Save all", WS_CHILD | WS_VISIBLE | WS_DISABLED | BS_AUTOCHECKBOX,
                               10, 80, 100, 16, parent, (HMENU)3, nullptr, nullptr);
  ASSERT_TRUE(text && button && check);
  OrvaRunUntilIdle();
  ExpectEmbossed(RECT{10, 10, 110, 26}, "static");
  // Four pixels in from the button's edge, whose white highlight has no grey pixel up and to the
  // left and would fail the check.
  ExpectEmbossed(RECT{14, 44, 106, 60}, "push button");
  // Skips the first 20 columns, which hold the check box itself.
  ExpectEmbossed(RECT{10 + 20, 80, 110, 96}, "check box label");

  g_menu = CreatePopupMenu();
  AppendMenuA(g_menu, MF_STRING | MF_CHECKED, 1, "&Auto group");
  AppendMenuA(g_menu, MF_STRING | MF_GRAYED, 2, "&Save all");
  // An empty submenu is enough to get the arrow, and DestroyMenu on the parent destroys it as
  // well.
  AppendMenuA(g_menu, MF_POPUP, (UINT_PTR)CreatePopupMenu(), "&Recent");
  OrvaSetModalIdleProc(IdleReadsThePopup);
  TrackPopupMenu(g_menu, TPM_LEFTALIGN | TPM_TOPALIGN, 150, 20, 0, parent, nullptr);
  OrvaRunUntilIdle();
  // A tick three pixels thick, down for three columns and up for four; a solid triangle four wide.
  std::vector<std::string> tick = {"......#", ".....##", "#...###", "##.###.",
                                   "#####..", ".###...", "..#...."};
  std::vector<std::string> arrow = {"#...", "##..", "###.", "####", "###.", "##..", "#..."};
  EXPECT_EQ(g_check, tick);
  EXPECT_EQ(g_arrow, arrow);
  DestroyMenu(g_menu);
  DestroyWindow(parent);
}

namespace {

// The columns of a pop-up's row that hold anything but the menu's background, as runs [from, to).
std::vector<std::pair<int, int>> g_inkRuns;

void IdleReadsTheInkOfTheLastRow(int, HWND)
{
  OrvaSetModalIdleProc(nullptr);
  RECT row;
  const int n = GetMenuItemCount(g_menu);
  // The last row is the one with the widest label, where the arrow has least room.
  if (GetMenuItemRect(nullptr, g_menu, UINT(n - 1), &row)) {
    const DWORD back = Sys(COLOR_MENU);
    int from = -1;
    // Goes one column past the row on purpose: no pixel is read there, so ink stays false and a
    // run that touches the right end is closed.
    for (int x = row.left; x <= row.right; ++x) {
      bool ink = false;
      for (int y = row.top; x < row.right && y < row.bottom && !ink; ++y) ink = OrvaScreenPixel(x, y) != back;
      if (ink && from < 0) from = x;
      if (!ink && from >= 0) {
        g_inkRuns.push_back({from - row.left, x - row.left});
        from = -1;
      }
    }
    // An empty run marks the row's width, so the test can measure the gap right of the arrow from
    // the list alone.
    g_inkRuns.push_back({row.right - row.left, row.right - row.left});
  } else {
    ADD_FAILURE() << "no pop-up";
  }
  OrvaPressKey(VK_ESCAPE);
}

}  // namespace

TEST_F(ClassicLookTest, SubmenuArrowStandsClearOfTheWidestLabel)
{
  HWND parent = MakeWindow("", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300);
  g_menu = CreatePopupMenu();
  AppendMenuA(g_menu, MF_STRING, 1, "Direc&t X");
  AppendMenuA(g_menu, MF_POPUP, (UINT_PTR)CreatePopupMenu(), "Sample &rate");
  AppendMenuA(g_menu, MF_POPUP, (UINT_PTR)CreatePopupMenu(), "Spectral anal&ysis");
  // The idle procedure only appends, so runs left from an earlier reading would mix with the new
  // ones.
  g_inkRuns.clear();
  OrvaSetModalIdleProc(IdleReadsTheInkOfTheLastRow);
  TrackPopupMenu(g_menu, TPM_LEFTALIGN | TPM_TOPALIGN, 20, 20, 0, parent, nullptr);
  OrvaRunUntilIdle();
  // The runs: the letters of the label, the arrow (four columns), then the row's right end.
  ASSERT_GE(g_inkRuns.size(), 3u);
  // Counted from the back, because the number of letter runs depends on the font. The one called
  // label is therefore just the last run of letters, whose end is the label's right edge.
  const auto end = g_inkRuns.back(), arrow = g_inkRuns[g_inkRuns.size() - 2],
             label = g_inkRuns[g_inkRuns.size() - 3];
  EXPECT_EQ(arrow.second - arrow.first, 4);
  EXPECT_GE(label.first, 18);
  EXPECT_GE(arrow.first - label.second, 6) << "between the label and the arrow";
  EXPECT_GE(end.first - arrow.second, 4) << "right of the arrow";
  DestroyMenu(g_menu);
  DestroyWindow(parent);
}

TEST_F(ClassicLookTest, TrackbarThumbPointsDownWithInnerLightAndShadowLines)
{
  // Red matches none of the thumb's greys, so the background around its point can be told from its
  // face.
  g_red = CreateSolidBrush(RGB(255, 0, 0));
  WNDCLASSA wc = {};
  wc.lpfnWndProc = RedStaticsProc;
  wc.lpszClassName = "RedStatics";
  RegisterClassA(&wc);
  HWND parent = CreateWindowExA(0, "RedStatics", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, nullptr, nullptr,
                                nullptr, nullptr);
  HWND track = CreateWindowExA(0, TRACKBAR_CLASS, "", WS_CHILD | WS_VISIBLE | TBS_AUTOTICKS, 10, 10, 200, 30,
                               parent, (HMENU)1, nullptr, nullptr);
  ASSERT_TRUE(track);
  SendMessageA(track, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
  SendMessageA(track, TBM_SETPOS, TRUE, 4);
  OrvaRunUntilIdle();
  RECT thumb;
  SendMessageA(track, TBM_GETTHUMBRECT, 0, (LPARAM)&thumb);
  // The trackbar reports the thumb in its own client coordinates; adding its position of 10, 10
  // turns them into screen coordinates.
  OffsetRect(&thumb, 10, 10);
  ASSERT_EQ(thumb.right - thumb.left, 11);
  ASSERT_EQ(thumb.bottom - thumb.top, 21);
  // W highlight, L light, K dark shadow, S shadow, o face, . the background.
  std::vector<std::string> rows;
  for (int y = thumb.top; y < thumb.bottom; ++y) {
    std::string row;
    for (int x = thumb.left; x < thumb.right; ++x) {
      DWORD p = OrvaScreenPixel(x, y);
      // The first match wins, and a colour outside the set becomes '?', so a stray pixel shows up
      // in the printed rows.
      row += p == Sys(COLOR_BTNHIGHLIGHT) ? 'W'
             : p == Sys(COLOR_3DDKSHADOW) ? 'K'
             : p == Sys(COLOR_BTNSHADOW)  ? 'S'
             : p == Sys(COLOR_3DLIGHT)    ? 'L'
             : p == Sys(COLOR_BTNFACE)    ? 'o'
             : p == 0xFF0000u             ? '.'
                                          : '?';
    }
    rows.push_back(row);
  }
  std::vector<std::string> expected = {"WWWWWWWWWWK", "WLLLLLLLLSK"};
  // Two top rows, 14 straight ones and five tapering ones make the 21 rows asserted above. Each
  // tapering row loses a column on both sides until column 5 alone is left.
  for (int i = 0; i < 14; ++i) expected.push_back("WLoooooooSK");
  for (const char* s : {".WLoooooSK.", "..WLoooSK..", "...WLoSK...", "....WSK....", ".....K....."})
    expected.push_back(s);
  EXPECT_EQ(rows, expected);
  DestroyWindow(parent);
  DeleteObject(g_red);
}
