// Where the classic look puts texts and marks inside the controls, the captions and the menus: the first
// ink row and column of each, relative to its window, read off the headless screen.
#include "UiTest.h"

#include "platform/base/ResourceFormats.h"
#include "platform/user/CommCtrl.h"
#include "platform/user/Dialog.h"
#include "platform/user/Menu.h"

#include <algorithm>
#include <string>

#include <unistd.h>

using ClassicOffsetsTest = UiTest;

namespace {

// The positions below are those of the bitmap face that fonts-wine installs.
bool HaveBitmapSansSerif()
{
  return access("/usr/share/wine/fonts/sserife.fon", R_OK) == 0;
}

const DWORD kInk = 0x000000, kShadowInk = 0x808080, kCaptionInk = 0xFFFFFF;

// The first column (x) and row (y) of the pixels of one colour in a screen rectangle; -1 when none.
POINT FirstInk(const RECT& area, DWORD color)
{
  POINT first = {-1, -1};
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      if (OrvaScreenPixel(x, y) == color) {
        if (first.x < 0 || x < first.x) first.x = x;
        if (first.y < 0) first.y = y;
      }
  return first;
}

RECT ScreenRectOf(HWND h)
{
  RECT r;
  GetWindowRect(h, &r);
  return r;
}

RECT ClientOnScreen(HWND h)
{
  RECT r;
  GetClientRect(h, &r);
  MapWindowPoints(h, nullptr, (POINT*)&r, 2);
  return r;
}

OrvaDialogTemplate OffsetsDialog()
{
  OrvaDialogTemplate t = TemplateDialog(200, 110, "Controls");
  t.items = {
    TemplateItem("Edit", "RESULT.WAV", ES_AUTOHSCROLL, 101, 7, 7, 95, 14, WS_EX_CLIENTEDGE),
    TemplateItem("ComboBox", "", CBS_DROPDOWN | WS_VSCROLL, 102, 7, 26, 60, 60),
    TemplateItem("ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL, 103, 75, 26, 60, 60),
    TemplateItem("ListBox", "", WS_VSCROLL, 104, 7, 44, 60, 40, WS_EX_CLIENTEDGE),
    TemplateItem("Button", "Check", BS_AUTOCHECKBOX, 105, 75, 44, 60, 10),
    TemplateItem(TRACKBAR_CLASS, "", TBS_AUTOTICKS, 106, 7, 88, 128, 20),
    TemplateItem("Button", "Range", BS_GROUPBOX, 107, 140, 7, 55, 40),
  };
  return t;
}

// The face of a combo box: inside its sunken edge, left of its button.
RECT ComboFace(HWND combo)
{
  RECT r = ScreenRectOf(combo);
  InflateRect(&r, -2, -2);
  r.right -= GetSystemMetrics(SM_CXVSCROLL);
  return r;
}

HMENU g_readMenu = nullptr;
RECT g_popupItem = {}, g_separator = {};
POINT g_labelInk = {}, g_accelInk = {};

void IdleReadsTheMenu(int, HWND)
{
  OrvaSetModalIdleProc(nullptr);
  HMENU menu = g_readMenu;
  RECT open;
  if (GetMenuItemRect(nullptr, menu, 0, &open) && GetMenuItemRect(nullptr, menu, 2, &g_separator)) {
    g_popupItem = open;
    int middle = (open.left + open.right) / 2;
    g_labelInk = FirstInk(RECT{open.left, open.top, middle, open.bottom}, kInk);
    g_accelInk = FirstInk(RECT{middle, open.top, open.right, open.bottom}, kInk);
  }
  OrvaPressKey(VK_ESCAPE);
}

}  // namespace

TEST_F(ClassicOffsetsTest, ControlTextsAndMarksSitWhereTheClassicLookPutsThem)
{
  if (!HaveBitmapSansSerif()) GTEST_SKIP() << "fonts-wine is not installed";
  OrvaStartHeadless(800, 500);
  HWND dlg = OrvaCreateDialogFromTemplate(nullptr, OffsetsDialog(), nullptr, nullptr, 0, FALSE);
  ASSERT_TRUE(dlg);
  SendDlgItemMessageA(dlg, 104, LB_ADDSTRING, 0, (LPARAM) "Hiss");
  for (int id : {102, 103}) {
    SendDlgItemMessageA(dlg, id, CB_ADDSTRING, 0, (LPARAM) "Hiss");
    SendDlgItemMessageA(dlg, id, CB_SETCURSEL, 0, 0);
  }
  CheckDlgButton(dlg, 105, BST_CHECKED);
  SendDlgItemMessageA(dlg, 106, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
  SendDlgItemMessageA(dlg, 106, TBM_SETPOS, TRUE, 10);
  SetFocus(nullptr);
  OrvaRunUntilIdle();
  HWND edit = GetDlgItem(dlg, 101), list = GetDlgItem(dlg, 104), check = GetDlgItem(dlg, 105),
       track = GetDlgItem(dlg, 106), group = GetDlgItem(dlg, 107);
  RECT trackRect = ScreenRectOf(track), groupRect = ScreenRectOf(group);
  struct Case {
    const char* what;
    HWND window;
    RECT area;  // where the ink is looked for
    DWORD color;
    POINT first;  // relative to the window's top-left corner
  } cases[] = {
    {"edit text", edit, ClientOnScreen(edit), kInk, {4, 5}},
    {"drop-down combo text", GetDlgItem(dlg, 102), ComboFace(GetDlgItem(dlg, 102)), kInk, {4, 5}},
    {"drop-down list text", GetDlgItem(dlg, 103), ComboFace(GetDlgItem(dlg, 103)), kInk, {5, 6}},
    {"list box text", list, ClientOnScreen(list), kInk, {4, 4}},
    {"check box square", check, ScreenRectOf(check), kShadowInk, {0, 0}},
    {"trackbar channel",
     track,
     RECT{trackRect.left, trackRect.top, trackRect.left + 16, trackRect.bottom},
     kShadowInk,
     {8, 9}},
    // The etched line five rows down, a pixel above the middle of the title's row; the title eight
    // pixels in, its "R" inked from its second column.
    {"group box line",
     group,
     RECT{groupRect.left, groupRect.top, groupRect.left + 4, groupRect.bottom},
     kShadowInk,
     {0, 5}},
    {"group box title", group, groupRect, kInk, {9, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RECT w = ScreenRectOf(c.window);
    POINT ink = FirstInk(c.area, c.color);
    EXPECT_EQ(ink.x - w.left, c.first.x);
    EXPECT_EQ(ink.y - w.top, c.first.y);
  }
  DestroyWindow(dlg);
}

TEST_F(ClassicOffsetsTest, CaptionAndMenuTextsSitWhereTheClassicLookPutsThem)
{
  if (!HaveBitmapSansSerif()) GTEST_SKIP() << "fonts-wine is not installed";
  OrvaStartHeadless(800, 500);
  HMENU bar = CreateMenu(), file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, 1, "&Open...\tCtrl+O");
  AppendMenuA(file, MF_STRING, 2, "&Auto group");
  AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(file, MF_STRING, 3, "E&xit");
  AppendMenuA(bar, MF_POPUP, (UINT_PTR)file, "&File");
  AppendMenuA(bar, MF_POPUP, (UINT_PTR)CreatePopupMenu(), "&Edit");
  AppendMenuA(bar, MF_POPUP, (UINT_PTR)CreatePopupMenu(), "&Window");
  HWND frame = CreateWindowExA(0, "Static", "OrvaPro 98", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 10, 400, 300,
                               nullptr, bar, nullptr, nullptr);
  HWND box = CreateWindowExA(WS_EX_DLGMODALFRAME, "Static", "Controls", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                             10, 10, 200, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(frame && box);
  SetActiveWindow(box);
  OrvaRunUntilIdle();

  // A caption without an icon: its text two pixels in, its top a pixel below the middle of the bar.
  RECT w = ScreenRectOf(box);
  POINT ink = FirstInk(RECT{w.left + 3, w.top + 3, w.right - 24, w.top + 21}, kCaptionInk);
  EXPECT_EQ(ink.x - w.left, 6);
  EXPECT_EQ(ink.y - w.top, 8);

  // The menu bar: items six pixels either side of their texts.
  RECT items[3];
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(GetMenuItemRect(frame, bar, UINT(i), &items[i]));
  const int lefts[3] = {6, 28 + 6, 28 + 30 + 6};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    POINT text = FirstInk(items[i], kInk);
    EXPECT_EQ(text.x - items[0].left, lefts[i]);
    EXPECT_EQ(text.y - items[i].top, 6);
  }

  // The pop-up: labels 17 pixels in, accelerators three pixels after the widest label, and the
  // separator's lines in the middle of its nine rows.
  g_readMenu = file;
  OrvaSetModalIdleProc(IdleReadsTheMenu);
  TrackPopupMenu(file, TPM_LEFTALIGN | TPM_TOPALIGN, 100, 200, 0, frame, nullptr);
  OrvaRunUntilIdle();
  HDC hdc = GetDC(nullptr);
  HFONT menuFont = ClassicFont();
  HGDIOBJ old = SelectObject(hdc, menuFont);
  RECT label = {0, 0, 0, 0};
  DrawTextA(hdc, "&Auto group", -1, &label, DT_SINGLELINE | DT_CALCRECT);
  RECT accel = {0, 0, 0, 0};
  DrawTextA(hdc, "Ctrl+O", -1, &accel, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
  SelectObject(hdc, old);
  DeleteObject(menuFont);
  ReleaseDC(nullptr, hdc);
  EXPECT_EQ(g_labelInk.x - g_popupItem.left, 17);
  EXPECT_EQ(g_accelInk.x - g_popupItem.left, 17 + label.right + 3 + 1);  // the C's first column is blank
  EXPECT_EQ(g_popupItem.right - g_popupItem.left, 17 + label.right + 3 + accel.right + 3 + 15);
  EXPECT_EQ(g_separator.bottom - g_separator.top, 9);
  DestroyWindow(box);
  DestroyWindow(frame);
}

TEST_F(ClassicOffsetsTest, TabStripIsTheFontsHeightAndFiveAndItsTextsSitTwoPixelsBelowTheTabs)
{
  if (!HaveBitmapSansSerif()) GTEST_SKIP() << "fonts-wine is not installed";
  OrvaStartHeadless(800, 500);
  HWND parent = MakeWindow("", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200);
  HWND tab = CreateWindowExA(0, WC_TABCONTROL, "", WS_CHILD | WS_VISIBLE, 10, 10, 280, 180, parent, (HMENU)3,
                             nullptr, nullptr);
  ASSERT_TRUE(tab);
  SendMessageA(tab, WM_SETFONT, (WPARAM)OrvaDialogFont(), FALSE);
  TCITEMA item = {TCIF_TEXT};
  item.pszText = const_cast<char*>("General");
  SendMessageA(tab, TCM_INSERTITEMA, 0, (LPARAM)&item);
  item.pszText = const_cast<char*>("Output");
  SendMessageA(tab, TCM_INSERTITEMA, 1, (LPARAM)&item);
  OrvaRunUntilIdle();
  RECT second;
  ASSERT_TRUE(SendMessageA(tab, TCM_GETITEMRECT, 1, (LPARAM)&second));
  EXPECT_EQ(second.bottom - second.top, 13 + 5);
  RECT w = ScreenRectOf(tab);
  // The selected tab is raised two pixels, its text one.
  RECT first;
  ASSERT_TRUE(SendMessageA(tab, TCM_GETITEMRECT, 0, (LPARAM)&first));
  EXPECT_EQ(FirstInk(RECT{w.left + first.left, w.top, w.left + first.right, w.top + 30}, kInk).y - w.top,
            first.top + 1 + 2);
  EXPECT_EQ(
    FirstInk(RECT{w.left + second.left + 2, w.top, w.left + second.right - 2, w.top + 30}, kInk).y - w.top,
    second.top + 2 + 2);
  // The page's top edge under the tabs.
  EXPECT_EQ(
    FirstInk(RECT{w.left + second.left + 4, w.top + second.bottom - 1, w.left + second.left + 5, w.top + 40},
             0xFFFFFF)
        .y -
      w.top,
    second.bottom);
  DestroyWindow(parent);
}

namespace {

// Rows of the screen with ink in a rectangle, counted as bands separated by blank rows.
int InkBands(const RECT& area)
{
  int bands = 0;
  bool inBand = false;
  for (int y = area.top; y < area.bottom; ++y) {
    bool ink = false;
    for (int x = area.left; x < area.right && !ink; ++x) ink = OrvaScreenPixel(x, y) == kInk;
    if (ink && !inBand) ++bands;
    inBand = ink;
  }
  return bands;
}

// The box's height on the screen: from its top to the last row of its white outer edge.
int ShownHeight(HWND box)
{
  RECT w = ScreenRectOf(box);
  int x = w.left + 3, last = -1;
  for (int y = w.top; y < w.top + 200; ++y)
    if (OrvaScreenPixel(x, y) == 0xFFFFFF) last = y;
  return last + 1 - w.top;
}

}  // namespace

TEST_F(ClassicOffsetsTest, ListBoxShowsWholeRowsUnlessToldNotTo)
{
  if (!HaveBitmapSansSerif()) GTEST_SKIP() << "fonts-wine is not installed";
  OrvaStartHeadless(800, 500);
  OrvaDialogTemplate t = OffsetsDialog();
  t.items = {
    TemplateItem("ListBox", "", WS_VSCROLL, 104, 7, 7, 60, 40, WS_EX_CLIENTEDGE),
    TemplateItem("ListBox", "", WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 105, 75, 7, 60, 40, WS_EX_CLIENTEDGE)};
  HWND dlg = OrvaCreateDialogFromTemplate(nullptr, t, nullptr, nullptr, 0, FALSE);
  ASSERT_TRUE(dlg);
  for (int id : {104, 105})
    for (const char* text : {"Hiss", "Crackle", "Clicks", "Hum", "Rumble", "Wow", "Flutter"})
      SendDlgItemMessageA(dlg, id, LB_ADDSTRING, 0, (LPARAM)text);
  SetFocus(nullptr);
  OrvaRunUntilIdle();
  HWND fitted = GetDlgItem(dlg, 104), exact = GetDlgItem(dlg, 105);
  // 40 dialog units are 65 pixels. Fitted first to rows of the system font (16) and then to the
  // dialog font's (13): 61 - 13 = 48, then 48 - 9 = 39, three rows inside the two-pixel edges.
  EXPECT_EQ(ShownHeight(fitted), 39 + 4);
  EXPECT_EQ(InkBands(ClientOnScreen(fitted)), 3);
  EXPECT_EQ(ShownHeight(exact), 65);
  EXPECT_EQ(InkBands(ClientOnScreen(exact)), 5);  // the fifth cut

  // Sized again, it keeps whole rows: 76 pixels inside the edges hold five.
  SetWindowPos(fitted, nullptr, 0, 0, 60, 80, SWP_NOMOVE | SWP_NOZORDER);
  SetWindowPos(exact, nullptr, 0, 0, 60, 80, SWP_NOMOVE | SWP_NOZORDER);
  OrvaRunUntilIdle();
  EXPECT_EQ(ShownHeight(fitted), 65 + 4);
  EXPECT_EQ(InkBands(ClientOnScreen(fitted)), 5);
  EXPECT_EQ(ShownHeight(exact), 80);
  DestroyWindow(dlg);
}

namespace {

struct RightAlignedRead {
  RECT items[3] = {};
  int lastInk[3] = {};  // the last column of the accelerator's ink, relative to the item
};
RightAlignedRead g_rightRead;

int LastInkColumn(const RECT& area)
{
  for (int x = area.right - 1; x >= area.left; --x)
    for (int y = area.top; y < area.bottom; ++y)
      if (OrvaScreenPixel(x, y) == kInk) return x;
  return -1;
}

void IdleReadsTheRightAlignedMenu(int, HWND)
{
  OrvaSetModalIdleProc(nullptr);
  for (int i = 0; i < 3; ++i) {
    RECT& r = g_rightRead.items[i];
    if (!GetMenuItemRect(nullptr, g_readMenu, UINT(i), &r)) continue;
    g_rightRead.lastInk[i] = LastInkColumn(r) - r.left;
  }
  OrvaPressKey(VK_ESCAPE);
}

}  // namespace

TEST_F(ClassicOffsetsTest, AcceleratorsAfterABackspaceSitAtTheRightOfTheirOwnItem)
{
  if (!HaveBitmapSansSerif()) GTEST_SKIP() << "fonts-wine is not installed";
  OrvaStartHeadless(800, 500);
  // "\a" in a resource script.
  const char* texts[3] = {"&Longer label text\bX", "&A\bCtrl+Shift+F12", "&Mid\bF4"};
  HMENU menu = CreatePopupMenu();
  for (int i = 0; i < 3; ++i) AppendMenuA(menu, MF_STRING, UINT_PTR(i + 1), texts[i]);
  HWND owner = MakeWindow("", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  g_readMenu = menu;
  g_rightRead = RightAlignedRead();
  OrvaSetModalIdleProc(IdleReadsTheRightAlignedMenu);
  TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN, 100, 100, 0, owner, nullptr);
  OrvaRunUntilIdle();
  // The item that needs most room sets the width: its label, six pixels, its accelerator and twelve
  // (the widest label and the widest accelerator are not added, as a column would be).
  HDC hdc = GetDC(nullptr);
  HFONT menuFont = ClassicFont();
  HGDIOBJ old = SelectObject(hdc, menuFont);
  int widest = 0;
  for (const char* t : texts) {
    std::string s = t;
    size_t cut = s.find('\b');
    RECT label = {0, 0, 0, 0}, accel = {0, 0, 0, 0};
    DrawTextA(hdc, s.c_str(), int(cut), &label, DT_SINGLELINE | DT_CALCRECT);
    DrawTextA(hdc, s.c_str() + cut + 1, -1, &accel, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    widest = std::max<int>(widest, 17 + label.right + 6 + accel.right + 12);
  }
  SelectObject(hdc, old);
  DeleteObject(menuFont);
  ReleaseDC(nullptr, hdc);
  const int width = g_rightRead.items[0].right - g_rightRead.items[0].left;
  EXPECT_EQ(width, widest);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(texts[i]);
    EXPECT_EQ(g_rightRead.lastInk[i], width - 12 - 1);
  }
  DestroyWindow(owner);
}

namespace {

// The first row of one colour in a column of the screen, from top to bottom; -1 when none.
int FirstRowOf(int x, int top, int bottom, DWORD color)
{
  for (int y = top; y < bottom; ++y)
    if (OrvaScreenPixel(x, y) == color) return y;
  return -1;
}

}  // namespace

TEST_F(ClassicOffsetsTest, MultiLineEditShowsWholeLinesAndARoundedThumb)
{
  if (!HaveBitmapSansSerif()) GTEST_SKIP() << "fonts-wine is not installed";
  OrvaStartHeadless(800, 500);
  OrvaDialogTemplate t = OffsetsDialog();
  t.items = {TemplateItem("Edit", "", ES_MULTILINE | WS_VSCROLL, 101, 7, 7, 60, 40, WS_EX_CLIENTEDGE)};
  HWND dlg = OrvaCreateDialogFromTemplate(nullptr, t, nullptr, nullptr, 0, FALSE);
  ASSERT_TRUE(dlg);
  HWND edit = GetDlgItem(dlg, 101);
  SetWindowTextA(edit,
                 "Hiss\r\nCrackle\r\nClicks\r\nHum\r\nRumble\r\nWow\r\nFlutter\r\nNoise\r\nDrop\r\nTick");
  SetFocus(nullptr);
  OrvaRunUntilIdle();
  // 65 pixels: 61 inside the edges, the lines from the second row: four whole lines of 13, then a
  // blank strip of eight rows where the fifth line would be cut.
  RECT client = ClientOnScreen(edit);
  ASSERT_EQ(client.bottom - client.top, 61);
  EXPECT_EQ(InkBands(client), 4);
  EXPECT_EQ(InkBands(RECT{client.left, client.top + 1 + 4 * 13, client.right, client.bottom}), 0);

  // The bar beside the lines: 61 - 2 x 16 = 29 pixels of track, four lines of ten shown: a thumb of
  // 29 x 4 / 10 = 11.6, rounded to 12, whose dark bottom row is the first black one below the arrow.
  const int x = client.right + 8, trackTop = client.top + 16;
  EXPECT_EQ(FirstRowOf(x, trackTop, client.bottom - 16, kInk) + 1 - trackTop, 12);
  DestroyWindow(dlg);
}

TEST_F(ClassicOffsetsTest, DroppedListShowsWholeRows)
{
  if (!HaveBitmapSansSerif()) GTEST_SKIP() << "fonts-wine is not installed";
  OrvaStartHeadless(800, 500);
  OrvaDialogTemplate t = OffsetsDialog();
  // 70 dialog units are 114 pixels: 93 below the 21-pixel field, seven rows of 13 and two over.
  t.items = {TemplateItem("ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL, 103, 7, 7, 60, 70)};
  HWND dlg = OrvaCreateDialogFromTemplate(nullptr, t, nullptr, nullptr, 0, FALSE);
  ASSERT_TRUE(dlg);
  HWND combo = GetDlgItem(dlg, 103);
  for (int i = 1; i <= 12; ++i)
    SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)("Preset " + std::to_string(i)).c_str());
  SendMessageA(combo, CB_SETCURSEL, 11, 0);
  OrvaRunUntilIdle();
  ASSERT_EQ(ScreenRectOf(combo).bottom - ScreenRectOf(combo).top, 21);
  POINT p = OrvaClientCenter(combo);
  OrvaClick(p.x, p.y);
  OrvaRunUntilIdle();
  HWND list = OrvaFindWindow(nullptr, "ComboLBox", nullptr);
  ASSERT_TRUE(list && IsWindowVisible(list));
  RECT lr = ScreenRectOf(list);
  EXPECT_EQ(lr.bottom - lr.top, 7 * 13 + 2);  // the rows and the black border
  RECT rows = ClientOnScreen(list);
  EXPECT_EQ(rows.bottom - rows.top, 7 * 13);
  EXPECT_EQ(OrvaScreenPixel(lr.left + 3, lr.bottom - 1), 0x000000u) << "the border right below the last row";
  SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
  DestroyWindow(dlg);
}

namespace {

RECT g_barItem = {};
POINT g_barInk = {};
HMENU g_bar = nullptr;
HWND g_barFrame = nullptr;

void IdleReadsTheOpenBarItem(int, HWND)
{
  OrvaSetModalIdleProc(nullptr);
  if (GetMenuItemRect(g_barFrame, g_bar, 0, &g_barItem)) g_barInk = FirstInk(g_barItem, kInk);
  OrvaPressKey(VK_ESCAPE);
  OrvaPressKey(VK_ESCAPE);
}

}  // namespace

TEST_F(ClassicOffsetsTest, OpenMenuBarItemKeepsItsTextInPlace)
{
  if (!HaveBitmapSansSerif()) GTEST_SKIP() << "fonts-wine is not installed";
  OrvaStartHeadless(800, 500);
  g_bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, 1, "&Open...");
  AppendMenuA(g_bar, MF_POPUP, (UINT_PTR)file, "&File");
  HWND frame = MakeWindow("OrvaPro 98", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 10, 400, 300);
  ASSERT_TRUE(frame);
  SetMenu(frame, g_bar);
  g_barFrame = frame;
  SetActiveWindow(frame);
  OrvaRunUntilIdle();
  RECT item;
  ASSERT_TRUE(GetMenuItemRect(frame, g_bar, 0, &item));
  POINT closed = FirstInk(item, kInk);
  g_barInk = {-1, -1};
  OrvaSetModalIdleProc(IdleReadsTheOpenBarItem);
  OrvaClick((item.left + item.right) / 2, (item.top + item.bottom) / 2);
  OrvaRunUntilIdle();
  ASSERT_EQ(g_barItem.left, item.left);
  EXPECT_EQ(g_barInk.x - item.left, closed.x - item.left);
  EXPECT_EQ(g_barInk.y - item.top, closed.y - item.top);
  DestroyWindow(frame);
}
