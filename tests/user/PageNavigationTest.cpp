// The dialog manager in a dialog built from pages (DS_CONTROL child dialogs), with each page checking
// its own keys first as a framework's pre-translation does.
#include "UiTest.h"

#include "platform/user/CommCtrl.h"
#include "platform/user/Dialog.h"

#include <vector>

using PageNavigationTest = UiTest;

namespace {

enum { ID_TABS = 10, ID_ONE = 101, ID_TWO = 102, ID_THREE = 201 };

std::vector<int> g_topCommands, g_pageCommands;
HWND g_pages[2];

INT_PTR CALLBACK TopProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    g_topCommands.push_back(LOWORD(wParam));
    return TRUE;
  }
  if (msg == WM_NOTIFY && ((NMHDR*)lParam)->code == TCN_SELCHANGE) {
    int cur = int(SendDlgItemMessageA(hDlg, ID_TABS, TCM_GETCURSEL, 0, 0));
    for (int i = 0; i < 2; ++i) ShowWindow(g_pages[i], i == cur ? SW_SHOW : SW_HIDE);
    return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK PageProc(HWND, UINT msg, WPARAM wParam, LPARAM)
{
  if (msg != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return FALSE;
  g_pageCommands.push_back(LOWORD(wParam));
  return TRUE;
}

HWND MakePage(HWND hTop, HWND hAfter, std::initializer_list<int> ids)
{
  OrvaDialogTemplate t;
  t.style = WS_CHILD | DS_CONTROL | DS_SETFONT;
  t.cx = 120;
  t.cy = 40;
  t.hasFont = true;
  t.pointSize = 8;
  t.faceName = "MS Sans Serif";
  int y = 4;
  for (int id : ids) {
    t.items.push_back(TemplateItem("Edit", "", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, id, 4, y, 100, 12));
    y += 16;
  }
  HWND hPage = OrvaCreateDialogFromTemplate(nullptr, t, hTop, PageProc, 0, FALSE);
  SetWindowPos(hPage, hAfter, 10, 30, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  return hPage;
}

// A dialog with a tab strip over two pages ("One", "Two" on the first, "Three" on the second), then OK
// and Cancel: the tab order is the strip, the page's controls, OK, Cancel.
HWND MakeTwoLevelDialog()
{
  OrvaDialogTemplate t = TemplateDialog(160, 110, "Two levels");
  t.items.push_back(TemplateItem(WC_TABCONTROL, "", WS_TABSTOP, ID_TABS, 4, 4, 150, 70));
  t.items.push_back(TemplateItem("Button", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, 50, 86, 50, 14));
  t.items.push_back(TemplateItem("Button", "Cancel", WS_TABSTOP, IDCANCEL, 104, 86, 50, 14));
  HWND hTop = OrvaCreateDialogFromTemplate(nullptr, t, nullptr, TopProc, 0, FALSE);
  HWND hTabs = GetDlgItem(hTop, ID_TABS);
  for (const char* title : {"First", "Second"}) {
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(title);
    SendMessageA(hTabs, TCM_INSERTITEMA, 2, (LPARAM)&item);
  }
  g_pages[0] = MakePage(hTop, hTabs, {ID_ONE, ID_TWO});
  g_pages[1] = MakePage(hTop, hTabs, {ID_THREE});
  ShowWindow(g_pages[0], SW_SHOW);
  return hTop;
}

// Pumps as a framework does: the page that holds the message takes it first, then the dialog.
void Pump(HWND hTop)
{
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(int(msg.wParam));
      break;
    }
    bool done = false;
    for (HWND page : g_pages)
      if (!done && IsChild(page, msg.hwnd)) done = IsDialogMessageA(page, &msg);
    if (!done && !IsDialogMessageA(hTop, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
}

int FocusId()
{
  return GetDlgCtrlID(GetFocus());
}

}  // namespace

TEST_F(PageNavigationTest, KeysOnAPageNavigateTheWholeDialog)
{
  struct Case {
    int from;
    UINT vk;
    bool shift, control;
    int focus;        // the control with the focus after the key
    int topCommand;   // the command the outer dialog gets (0: none)
    int visiblePage;  // the page shown after the key
  };
  const Case cases[] = {
    {ID_ONE, VK_TAB, false, false, ID_TWO, 0, 0},
    {ID_TWO, VK_TAB, false, false, IDOK, 0, 0},
    {IDCANCEL, VK_TAB, false, false, ID_TABS, 0, 0},
    {ID_TABS, VK_TAB, false, false, ID_ONE, 0, 0},
    {ID_ONE, VK_TAB, true, false, ID_TABS, 0, 0},
    {IDOK, VK_TAB, true, false, ID_TWO, 0, 0},
    {ID_ONE, VK_ESCAPE, false, false, ID_ONE, IDCANCEL, 0},
    {ID_TWO, VK_RETURN, false, false, ID_TWO, IDOK, 0},
    {ID_ONE, VK_TAB, false, true, ID_THREE, 0, 1},
    {ID_TWO, VK_TAB, true, true, ID_THREE, 0, 1},
    {ID_TABS, VK_TAB, false, true, ID_TABS, 0, 1},
    {IDOK, VK_TAB, false, true, IDOK, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << " key " << c.vk << (c.shift ? " shift" : "")
                                    << (c.control ? " ctrl" : ""));
    HWND hTop = MakeTwoLevelDialog();
    ShowWindow(hTop, SW_SHOW);
    SetActiveWindow(hTop);
    Pump(hTop);
    HWND from = FindWindowExA(hTop, nullptr, nullptr, nullptr);
    for (HWND parent : {hTop, g_pages[0]})
      if (GetDlgItem(parent, c.from)) from = GetDlgItem(parent, c.from);
    SetFocus(from);
    g_topCommands.clear();
    g_pageCommands.clear();
    OrvaPressKey(c.vk, c.shift, c.control);
    Pump(hTop);
    EXPECT_EQ(FocusId(), c.focus);
    EXPECT_EQ(g_topCommands, c.topCommand ? std::vector<int>{c.topCommand} : std::vector<int>{});
    EXPECT_TRUE(g_pageCommands.empty());
    EXPECT_TRUE(IsWindowVisible(g_pages[c.visiblePage]));
    EXPECT_FALSE(IsWindowVisible(g_pages[1 - c.visiblePage]));
    EXPECT_EQ(SendDlgItemMessageA(hTop, ID_TABS, TCM_GETCURSEL, 0, 0), c.visiblePage);
    DestroyWindow(hTop);
  }
}
