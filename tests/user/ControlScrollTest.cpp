// Scroll bars of the standard controls and controls placed over a tab control, through the mouse.
#include "UiTest.h"

#include "platform/user/CommCtrl.h"
#include "platform/user/Controls.h"

#include <string>

using ControlScrollTest = UiTest;

namespace {

bool HasVBar(HWND h)
{
  return (GetWindowLongA(h, GWL_STYLE) & WS_VSCROLL) != 0;
}

std::string Lines(int n)
{
  std::string text;
  for (int i = 0; i < n; ++i) text += "line " + std::to_string(i) + (i + 1 < n ? "\r\n" : "");
  return text;
}

}  // namespace

TEST_F(ControlScrollTest, MultiLineEditBarFollowsTheTextAndScrollsIt)
{
  HWND parent = MakeWindow("", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200);
  HWND edit = CreateWindowExA(WS_EX_CLIENTEDGE, "Edit", "",
                              WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY, 10, 10, 200,
                              80, parent, (HMENU)1, nullptr, nullptr);
  ASSERT_TRUE(edit);
  SetWindowTextA(edit, Lines(40).c_str());
  OrvaRunUntilIdle();
  SCROLLINFO si = {sizeof si, SIF_ALL};
  ASSERT_TRUE(GetScrollInfo(edit, SB_VERT, &si));
  EXPECT_EQ(si.nMax, 39);
  const int page = int(si.nPage);
  EXPECT_GT(page, 2);
  EXPECT_LT(page, 40);
  EXPECT_EQ(si.nPos, 0);

  // The lower arrow of the bar: one line down; the track below the thumb: a page down.
  RECT wr;
  GetWindowRect(edit, &wr);
  const int arrow = GetSystemMetrics(SM_CYVSCROLL), x = wr.right - 2 - arrow / 2;
  OrvaClick(x, wr.bottom - 2 - arrow / 2);
  OrvaRunUntilIdle();
  EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
  EXPECT_EQ(GetScrollPos(edit, SB_VERT), 1);
  OrvaClick(x, wr.bottom - 2 - arrow - 3);
  OrvaRunUntilIdle();
  EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 1 + page - 1);
  // The bottom stops with the last line in view; the wheel goes back up.
  SendMessageA(edit, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 40 - page);
  SetFocus(edit);
  POINT mid = OrvaClientCenter(edit);
  OrvaInjectWheel(mid.x, mid.y, WHEEL_DELTA);
  OrvaRunUntilIdle();
  EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 40 - page - 3);

  // Text that fits: the bar stays, greyed, at the top.
  SetWindowTextA(edit, "one line");
  OrvaRunUntilIdle();
  EXPECT_TRUE(HasVBar(edit));
  EXPECT_EQ(GetScrollPos(edit, SB_VERT), 0);
  OrvaClick(x, wr.bottom - 2 - arrow / 2);
  OrvaRunUntilIdle();
  EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

TEST_F(ControlScrollTest, DropDownListShowsItsBarOnlyWhenTheItemsDoNotFit)
{
  HWND parent = MakeWindow("", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
  struct Case {
    int nItems;
    bool bBar;
  } cases[] = {{1, false}, {5, false}, {30, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nItems);
    HWND combo = CreateWindowExA(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, 10,
                                 10, 150, 160, parent, (HMENU)2, nullptr, nullptr);
    ASSERT_TRUE(combo);
    for (int i = 0; i < c.nItems; ++i)
      SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)("item " + std::to_string(i)).c_str());
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    POINT p = OrvaClientCenter(combo);
    OrvaClick(p.x, p.y);
    OrvaRunUntilIdle();
    ASSERT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    HWND list = OrvaFindWindow(nullptr, "ComboLBox", nullptr);
    ASSERT_TRUE(list && IsWindowVisible(list));
    EXPECT_EQ(HasVBar(list), c.bBar);
    // The rows reach the list's right edge when there is no bar: the selected row is highlighted there.
    RECT lr;
    GetWindowRect(list, &lr);
    const DWORD highlight = 0x000080;
    EXPECT_EQ(OrvaScreenPixel(lr.right - 3, lr.top + 4) == highlight, !c.bBar);
    SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
    DestroyWindow(combo);
    OrvaRunUntilIdle();
  }
}

TEST_F(ControlScrollTest, MultiColumnListShowsItsBarOnlyWhileTheColumnsDoNotFit)
{
  HWND parent = MakeWindow("", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200);
  HWND list = CreateWindowExA(0, "ListBox", "",
                              WS_CHILD | WS_VISIBLE | WS_HSCROLL | LBS_MULTICOLUMN | LBS_NOINTEGRALHEIGHT, 10,
                              10, 200, 100, parent, (HMENU)3, nullptr, nullptr);
  ASSERT_TRUE(list);
  SendMessageA(list, LB_SETCOLUMNWIDTH, 100, 0);
  const int rows = 100 / int(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
  struct Case {
    int nItems;
    bool bBar;
  } cases[] = {{0, false}, {3, false}, {2 * rows, false}, {2 * rows + 1, true}, {40, true}, {1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nItems);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < c.nItems; ++i)
      SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)("item " + std::to_string(i)).c_str());
    OrvaRunUntilIdle();
    RECT client, wr;
    GetClientRect(list, &client);
    GetWindowRect(list, &wr);
    EXPECT_EQ(client.bottom == 100, !c.bBar);
    // The bar's face, or the list's own white, along the bottom row.
    EXPECT_EQ(OrvaScreenPixel(wr.left + 100, wr.bottom - 1) != 0xFFFFFF, c.bBar);
  }
}

TEST_F(ControlScrollTest, ControlsPlacedOverATabControlAreSeenAndClicked)
{
  // As in a dialog template: the tab control first, the controls of its page after it.
  HWND parent = MakeWindow("", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200);
  HWND tab = CreateWindowExA(0, WC_TABCONTROL, "", WS_CHILD | WS_VISIBLE, 5, 5, 280, 180, parent, (HMENU)3,
                             nullptr, nullptr);
  ASSERT_TRUE(tab);
  TCITEMA item = {TCIF_TEXT};
  item.pszText = const_cast<char*>("General");
  SendMessageA(tab, TCM_INSERTITEMA, 0, (LPARAM)&item);
  HWND check = CreateWindowExA(0, "Button", "Autosave", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 20, 50, 120,
                               16, parent, (HMENU)4, nullptr, nullptr);
  HWND edit = CreateWindowExA(WS_EX_CLIENTEDGE, "Edit", "", WS_CHILD | WS_VISIBLE, 20, 80, 120, 20, parent,
                              (HMENU)5, nullptr, nullptr);
  ASSERT_TRUE(check && edit);
  InvalidateRect(parent, nullptr, TRUE);
  OrvaRunUntilIdle();
  // The check square and the edit's field are white, over the grey page.
  RECT cr, er;
  GetWindowRect(check, &cr);
  GetWindowRect(edit, &er);
  const int midY = (cr.top + cr.bottom) / 2;
  EXPECT_EQ(OrvaScreenPixel(cr.left + 6, midY), 0xFFFFFFu);
  EXPECT_EQ(OrvaScreenPixel((er.left + er.right) / 2, (er.top + er.bottom) / 2), 0xFFFFFFu);
  // A repaint of the tab control alone leaves them in view.
  InvalidateRect(tab, nullptr, TRUE);
  OrvaRunUntilIdle();
  EXPECT_EQ(OrvaScreenPixel(cr.left + 6, midY), 0xFFFFFFu);
  // The mouse reaches them.
  OrvaClick(cr.left + 6, midY);
  OrvaRunUntilIdle();
  EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_CHECKED);
}
