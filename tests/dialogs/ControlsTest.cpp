// Controls outside a modal loop: owner drawing through control objects, list selection, tooltips.
#include "tests/dialogs/DialogTestSupport.h"

namespace {

// Stands in for a button already in a dialog template. The parent gets WM_DRAWITEM and hands it
// back to the attached object, so a rising count shows that this hand-over works.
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
  // A list with LBS_OWNERDRAWFIXED asks for one height for all its items, when it is created, so
  // the object has to be attached by then.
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
  // Create is used here and not SubclassDlgItem: an object attached to a finished list would miss
  // the height request.
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS,
                          CRect(10, 200, 110, 300), &dlg, 77));
  list.AddString("one");
  list.AddString("two");
  // The dialog was shown before the object was attached, so only a fresh paint is sure to reach
  // DrawItem.
  button.Invalidate();
  OrvaRunUntilIdle();
  EXPECT_GT(button.m_draws, 0);
  EXPECT_EQ(list.GetItemHeight(0), 20);
  // Both strings are added before messages run, and 2 x 20 pixels fit the 100-pixel list, so one
  // paint draws each item once.
  EXPECT_EQ(list.m_draws, 2);
  dlg.DestroyWindow();
}

// Items 10, 15, 20, 10, 15, 20 ... pixels high.
class CVariableList : public CListBox {
 public:
  void MeasureItem(LPMEASUREITEMSTRUCT lpMIS) override
  {
    // Item 4 gives 4 % 3 = 1, so 10 + 5 = 15 pixels.
    lpMIS->itemHeight = 10 + 5 * (lpMIS->itemID % 3);
    m_measured.push_back(int(lpMIS->itemID));
  }
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override
  {
    // The height comes from the rectangle the list passes in, so it shows the layout the list
    // built from the measured values.
    m_heights.push_back(int(lpDIS->rcItem.bottom - lpDIS->rcItem.top));
    ::FillRect(lpDIS->hDC, &lpDIS->rcItem, (HBRUSH)::GetStockObject(BLACK_BRUSH));
  }
  std::vector<int> m_measured, m_heights;
};

TEST_F(DialogTest, VariableHeightListMeasuresEachItemAndScrollsByItems)
{
  CDialog dlg;  // passes WM_MEASUREITEM and WM_DRAWITEM on to the list object
  ASSERT_TRUE(dlg.Create(IDD_EVERY, CWnd::FromHandle(m_hOwner)));
  dlg.ShowWindow(SW_SHOW);
  CWnd* owner = &dlg;
  CVariableList list;
  // LBS_NOINTEGRALHEIGHT keeps the height at exactly 50 pixels; otherwise the list could shrink to
  // whole items and the expected values below would shift.
  ASSERT_TRUE(list.Create(
    WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWVARIABLE | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY,
    CRect(10, 10, 110, 60), owner, 78));
  // Without LBS_HASSTRINGS the argument is stored as item data and not read as text, so null is a
  // valid item.
  for (int i = 0; i < 9; ++i) list.AddString(nullptr);
  OrvaRunUntilIdle();
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}), list.m_measured) << "one WM_MEASUREITEM per item";
  // Items 0 to 2 take 10 + 15 + 20 = 45 pixels. Item 3 starts at 45 and is cut off at 50, but its
  // rectangle keeps the full height of 10.
  EXPECT_EQ((std::vector<int>{10, 15, 20, 10}), list.m_heights) << "the items within 50 pixels are drawn";
  CRect rc;
  list.GetItemRect(2, &rc);
  EXPECT_EQ(CRect(0, 25, rc.right, 45), rc);
  EXPECT_EQ(15, list.GetItemHeight(4));
  // Item 1 covers rows 10 to 24, so y = 24 is its last row. The high word 0 means that the point
  // lies inside the client area.
  EXPECT_EQ(MAKELONG(1, 0), list.SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 24)));
  // Selecting the last item scrolls as little as shows it whole: items 6 to 8 take 10 + 15 + 20.
  list.SetFocus();
  OrvaPressKey(VK_END);
  OrvaRunUntilIdle();
  EXPECT_EQ(8, list.GetCurSel());
  // Items 6 to 8 need 45 of the 50 pixels; item 5 would add 20 more. Item 8 therefore starts at 10
  // + 15 = 25.
  EXPECT_EQ(6, list.GetTopIndex());
  list.GetItemRect(8, &rc);
  EXPECT_EQ(25, rc.top);
  dlg.DestroyWindow();
}

TEST_F(DialogTest, MultiColumnListFillsColumnsAndScrollsSideways)
{
  HWND h =
    CreateWindowExA(0, WC_LISTBOX, "",
                    WS_CHILD | WS_VISIBLE | WS_HSCROLL | LBS_MULTICOLUMN | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                    10, 10, 200, 80, m_hOwner, (HMENU)2, nullptr, nullptr);
  SendMessageA(h, LB_SETCOLUMNWIDTH, 60, 0);
  for (int i = 0; i < 20; ++i)
    SendMessageA(h, LB_ADDSTRING, 0, (LPARAM)("item " + std::to_string(i)).c_str());
  int ih = int(SendMessageA(h, LB_GETITEMHEIGHT, 0, 0));
  RECT client;
  GetClientRect(h, &client);
  // The division drops a partly visible row. Items run down a column first, so item n is in column
  // n / rows, at row n % rows.
  int rows = int(client.bottom) / ih;
  // With a single row, item rows + 1 would fall in the third column and not be the second item of
  // the second.
  ASSERT_GT(rows, 1);
  RECT rc;
  SendMessageA(h, LB_GETITEMRECT, WPARAM(rows + 1), (LPARAM)&rc);
  EXPECT_EQ(CRect(60, ih, 120, 2 * ih), CRect(rc)) << "the second column's second item";
  // A click there selects it; the right arrow moves a row's length on.
  POINT p = {90, ih + ih / 2};
  ClientToScreen(h, &p);
  OrvaClick(p.x, p.y);
  OrvaRunUntilIdle();
  EXPECT_EQ(rows + 1, SendMessageA(h, LB_GETCURSEL, 0, 0));
  OrvaPressKey(VK_RIGHT);
  OrvaPressKey(VK_RIGHT);
  OrvaRunUntilIdle();
  // Two steps of one column each: rows + 1 + 2 * rows. The 20 items reach that far while rows is
  // at most 6.
  EXPECT_EQ(3 * rows + 1, SendMessageA(h, LB_GETCURSEL, 0, 0));
  // Three columns of 60 take 180 of the 200 pixels, so showing the fourth whole moves the first
  // one out.
  EXPECT_EQ(rows, SendMessageA(h, LB_GETTOPINDEX, 0, 0)) << "three columns fit; the fourth scrolled in";
  SCROLLINFO si = {sizeof si, SIF_ALL};
  GetScrollInfo(h, SB_HORZ, &si);
  // The scroll position counts columns, not pixels or items.
  EXPECT_EQ(1, si.nPos);
  SendMessageA(h, WM_HSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(0, SendMessageA(h, LB_GETTOPINDEX, 0, 0));
  DestroyWindow(h);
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
  // Sorting ignores case: Alpha, bravo, charlie, delta, echo, foxtrot, golf. The search ignores it
  // too, and -1 starts it at the top, so "CH" finds item 2.
  EXPECT_EQ(SendMessageA(single, LB_FINDSTRING, WPARAM(-1), (LPARAM) "CH"), 2);
  EXPECT_EQ(SendMessageA(single, LB_FINDSTRINGEXACT, WPARAM(-1), (LPARAM) "echo"), 4);
  EXPECT_EQ(SendMessageA(single, LB_FINDSTRING, WPARAM(-1), (LPARAM) "zulu"), LB_ERR);
  EXPECT_EQ(SendMessageA(single, LB_SETCURSEL, 9, 0), LB_ERR);
  SetFocus(single);
  OrvaPressKey(VK_END);
  // The search starts after golf, item 6, and so reaches delta, item 3, only by wrapping.
  OrvaInjectChar('d');  // wraps round to the next item starting with the letter
  OrvaRunUntilIdle();
  EXPECT_EQ(SendMessageA(single, LB_GETCURSEL, 0, 0), 3);
  EXPECT_GT(SendMessageA(single, LB_GETTOPINDEX, 0, 0), 0);  // the end was scrolled into view

  HWND extended = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTBOX, "", WS_CHILD | WS_VISIBLE | LBS_EXTENDEDSEL,
                                  150, 10, 120, 100, m_hOwner, (HMENU)2, nullptr, nullptr);
  for (const char* s : {"a", "b", "c", "d", "e"}) SendMessageA(extended, LB_ADDSTRING, 0, (LPARAM)s);
  SetFocus(extended);
  // Nothing is selected yet, so the first key lands on item 0; the two presses with Shift then
  // extend the range to item 2.
  OrvaPressKey(VK_DOWN);
  OrvaPressKey(VK_DOWN, TRUE);
  OrvaPressKey(VK_DOWN, TRUE);
  OrvaRunUntilIdle();
  int items[5] = {};
  ASSERT_EQ(SendMessageA(extended, LB_GETSELCOUNT, 0, 0), 3);
  SendMessageA(extended, LB_GETSELITEMS, 5, (LPARAM)items);
  EXPECT_EQ(items[0], 0);
  // The indices come back in ascending order, so three entries that start with 0 and end with 2
  // must be 0, 1 and 2.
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
  // TTF_IDISHWND makes the id field a window handle, so the tool is the whole button and the
  // rectangle can stay empty. TTF_SUBCLASS lets the tooltip watch the button's mouse messages
  // itself, with no relaying by the test.
  TOOLINFOA ti = {sizeof ti, TTF_IDISHWND | TTF_SUBCLASS, m_hOwner, (UINT_PTR)button, {},
                  nullptr,   (LPSTR) "Play the block",    0};
  ASSERT_TRUE(SendMessageA(tip, TTM_ADDTOOLA, 0, (LPARAM)&ti));
  POINT pt = OrvaClientCenter(button);
  OrvaInjectMouseMove(pt.x, pt.y);
  OrvaRunUntilIdle();
  EXPECT_EQ(OrvaActiveToolTip(), nullptr);  // not at once
  // This wait has to outlast the tooltip's initial delay.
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

TEST_F(DialogTest, OwnerDrawnComboBoxWithStringsKeepsItsTexts)
{
  CDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_EVERY, CWnd::FromHandle(m_hOwner)));
  // With strings the items are texts; without, the value added is the item's data.
  struct {
    DWORD style;
    BOOL bStrings;
  } cases[] = {{CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, TRUE}, {CBS_OWNERDRAWFIXED, FALSE}};
  for (auto& c : cases) {
    HWND hCombo = ::CreateWindowExA(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | c.style, 10,
                                    10, 80, 100, dlg.m_hWnd, (HMENU)78, nullptr, nullptr);
    ASSERT_NE(hCombo, nullptr);
    // Static, because the list without strings keeps only this address. The byte above 0x7F shows
    // that non-ASCII text comes back unchanged.
    static const char kText[] = "A\x86";
    ::SendMessageA(hCombo, CB_ADDSTRING, 0, LPARAM(kText));
    // Without strings CB_GETLBTEXT copies the item's data value, the size of a pointer, into the
    // buffer, so it needs room for that as well as for the text.
    char text[16] = "";
    ::SendMessageA(hCombo, CB_GETLBTEXT, 0, LPARAM(text));
    if (c.bStrings) {
      EXPECT_STREQ(text, kText);
      EXPECT_EQ(::SendMessageA(hCombo, CB_GETLBTEXTLEN, 0, 0), 2);
    } else {
      EXPECT_EQ(ULONG_PTR(::SendMessageA(hCombo, CB_GETITEMDATA, 0, 0)), ULONG_PTR(kText));
    }
    ::DestroyWindow(hCombo);
  }
  dlg.DestroyWindow();
}
