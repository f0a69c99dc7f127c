// Controls outside a modal loop: owner drawing through control objects, list selection, tooltips.
#include "tests/dialogs/DialogTestSupport.h"

namespace {

class CCountingButton : public CButton {
 public:
  int m_draws = 0;
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override
  {
    ++m_draws;
    ::FillRect(lpDIS->hDC, &lpDIS->rcItem, (HBRUSH)::GetStockObject(WHITE_BRUSH));
  }
};

class CTallList : public CListBox {
 public:
  void MeasureItem(LPMEASUREITEMSTRUCT lpMIS) override { lpMIS->itemHeight = 20; }
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override { ++m_draws; }
  int m_draws = 0;
};

TEST_F(DialogTest, OwnerDrawnControlsWithObjectsDrawThemselves)
{
  CDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_EVERY, CWnd::FromHandle(m_hOwner)));
  dlg.ShowWindow(SW_SHOW);
  CCountingButton button;
  ASSERT_TRUE(button.SubclassDlgItem(IDC_OWNER, &dlg));
  CTallList list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS,
                          CRect(10, 200, 110, 300), &dlg, 77));
  list.AddString("one");
  list.AddString("two");
  button.Invalidate();
  OrvaRunUntilIdle();
  EXPECT_GT(button.m_draws, 0);
  EXPECT_EQ(list.GetItemHeight(0), 20);
  EXPECT_EQ(list.m_draws, 2);
  dlg.DestroyWindow();
}

TEST_F(DialogTest, ListBoxesSortFindAndSelectByKeys)
{
  HWND single =
    CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTBOX, "", WS_CHILD | WS_VISIBLE | LBS_SORT | WS_VSCROLL, 10, 10,
                    120, 60, m_hOwner, (HMENU)1, nullptr, nullptr);
  for (const char* s : {"delta", "Alpha", "charlie", "bravo", "echo", "foxtrot", "golf"})
    SendMessageA(single, LB_ADDSTRING, 0, (LPARAM)s);
  char text[32];
  SendMessageA(single, LB_GETTEXT, 0, (LPARAM)text);
  EXPECT_STREQ(text, "Alpha");
  EXPECT_EQ(SendMessageA(single, LB_FINDSTRING, WPARAM(-1), (LPARAM) "CH"), 2);
  EXPECT_EQ(SendMessageA(single, LB_FINDSTRINGEXACT, WPARAM(-1), (LPARAM) "echo"), 4);
  EXPECT_EQ(SendMessageA(single, LB_FINDSTRING, WPARAM(-1), (LPARAM) "zulu"), LB_ERR);
  EXPECT_EQ(SendMessageA(single, LB_SETCURSEL, 9, 0), LB_ERR);
  SetFocus(single);
  OrvaPressKey(VK_END);
  OrvaInjectChar('d');  // wraps round to the next item starting with the letter
  OrvaRunUntilIdle();
  EXPECT_EQ(SendMessageA(single, LB_GETCURSEL, 0, 0), 3);
  EXPECT_GT(SendMessageA(single, LB_GETTOPINDEX, 0, 0), 0);  // the end was scrolled into view

  HWND extended = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTBOX, "", WS_CHILD | WS_VISIBLE | LBS_EXTENDEDSEL,
                                  150, 10, 120, 100, m_hOwner, (HMENU)2, nullptr, nullptr);
  for (const char* s : {"a", "b", "c", "d", "e"}) SendMessageA(extended, LB_ADDSTRING, 0, (LPARAM)s);
  SetFocus(extended);
  OrvaPressKey(VK_DOWN);
  OrvaPressKey(VK_DOWN, TRUE);
  OrvaPressKey(VK_DOWN, TRUE);
  OrvaRunUntilIdle();
  int items[5] = {};
  ASSERT_EQ(SendMessageA(extended, LB_GETSELCOUNT, 0, 0), 3);
  SendMessageA(extended, LB_GETSELITEMS, 5, (LPARAM)items);
  EXPECT_EQ(items[0], 0);
  EXPECT_EQ(items[2], 2);
  // A click without Shift starts again from the item clicked.
  RECT rc;
  SendMessageA(extended, LB_GETITEMRECT, 4, (LPARAM)&rc);
  POINT pt = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  ClientToScreen(extended, &pt);
  OrvaClick(pt.x, pt.y);
  OrvaRunUntilIdle();
  EXPECT_EQ(SendMessageA(extended, LB_GETSELCOUNT, 0, 0), 1);
  EXPECT_EQ(SendMessageA(extended, LB_GETSEL, 4, 0), 1);
}

TEST_F(DialogTest, ToolTipShowsAfterHoverAndHidesWhenTheMouseLeaves)
{
  HWND button = CreateWindowExA(0, WC_BUTTON, "Play", WS_CHILD | WS_VISIBLE, 100, 100, 75, 23, m_hOwner,
                                (HMENU)5, nullptr, nullptr);
  HWND tip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                             m_hOwner, nullptr, nullptr, nullptr);
  TOOLINFOA ti = {sizeof ti, TTF_IDISHWND | TTF_SUBCLASS, m_hOwner, (UINT_PTR)button, {},
                  nullptr,   (LPSTR) "Play the block",    0};
  ASSERT_TRUE(SendMessageA(tip, TTM_ADDTOOLA, 0, (LPARAM)&ti));
  POINT pt = OrvaClientCenter(button);
  OrvaInjectMouseMove(pt.x, pt.y);
  OrvaRunUntilIdle();
  EXPECT_EQ(OrvaActiveToolTip(), nullptr);  // not at once
  OrvaRunFor(700);
  ASSERT_EQ(OrvaActiveToolTip(), tip);
  EXPECT_TRUE(IsWindowVisible(tip));
  RECT rc;
  GetWindowRect(tip, &rc);
  EXPECT_GT(rc.top, pt.y);  // below the pointer
  OrvaInjectMouseMove(400, 400);
  OrvaRunFor(300);
  EXPECT_EQ(OrvaActiveToolTip(), nullptr);
  EXPECT_FALSE(IsWindowVisible(tip));
  DestroyWindow(tip);
}

}  // namespace
