// A frame's menu bar, its accelerators and command updates, reached by mouse, keyboard and keys.
#include "MenuTestSupport.h"
#include "data/menus_ids.h"

#include <string>
#include <vector>

using namespace menutest;

namespace {

// Loads a real frame window with its menu and accelerators and checks which commands reach it by
// mouse, keyboard and direct messages. CTestFrame does nothing but log the command numbers its
// handlers receive, in order, so a test acts, pumps the messages and compares the log.
// FrameMenuTest builds the frame afresh for each test and keeps the handles of the bar and the
// Edit menu. Where something must happen while a menu is open, a script is set before the click
// that opens it.
class CTestFrame : public CFrameWnd {
 public:
  std::vector<UINT> commands;

  afx_msg void OnNew() { commands.push_back(ID_FILE_NEW); }
  afx_msg void OnCut() { commands.push_back(ID_EDIT_CUT); }
  afx_msg void OnCopy() { commands.push_back(ID_EDIT_COPY); }
  afx_msg void OnPaste() { commands.push_back(ID_EDIT_PASTE); }
  afx_msg void OnZoomIn() { commands.push_back(ID_VIEW_ZOOM_IN); }
  afx_msg void OnAbout() { commands.push_back(ID_HELP_ABOUT); }
  afx_msg void OnAuthors() { commands.push_back(ID_HELP_AUTHORS); }
  // Stays disabled for good, though the command has a handler. That lets the tests tell a blocked
  // command from one that is merely not handled.
  afx_msg void OnUpdatePaste(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
  // Takes away the check mark that the menu template gives Copy.
  afx_msg void OnUpdateCopy(CCmdUI* pCmdUI) { pCmdUI->SetCheck(0); }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
ON_COMMAND(ID_FILE_NEW, OnNew)
ON_COMMAND(ID_EDIT_CUT, OnCut)
ON_COMMAND(ID_EDIT_COPY, OnCopy)
ON_COMMAND(ID_EDIT_PASTE, OnPaste)
ON_COMMAND(ID_VIEW_ZOOM_IN, OnZoomIn)
ON_COMMAND(ID_HELP_ABOUT, OnAbout)
ON_COMMAND(ID_HELP_AUTHORS, OnAuthors)
ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdatePaste)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateCopy)
END_MESSAGE_MAP()

class FrameMenuTest : public MenuTest {
 protected:
  // The order matters: the base fixture comes first, the window must exist before it can be shown
  // and given the focus, and the injected keys need that focus. Pumping at the end clears the
  // messages of the opening, so a test starts from a quiet window.
  void SetUp() override
  {
    MenuTest::SetUp();
    frame = new CTestFrame;
    ASSERT_TRUE(frame->LoadFrame(IDR_MAIN));
    AfxGetApp()->m_pMainWnd = frame;
    frame->MoveWindow(20, 20, 600, 400);
    frame->ShowWindow(SW_SHOW);
    frame->SetFocus();
    Pump();
    bar = ::GetMenu(frame->m_hWnd);
    // Position 1 on the bar is Edit, the same position that the tests pass to ClickBar.
    edit = ::GetSubMenu(bar, 1);
  }

  // Returns nothing because ASSERT_TRUE needs a void function. A failure leaves only this method,
  // so the calling test goes on without the click.
  void ClickBar(int nPos)
  {
    RECT rc;
    ASSERT_TRUE(GetMenuItemRect(frame->m_hWnd, bar, UINT(nPos), &rc));
    POINT p = Center(rc);
    OrvaClick(p.x, p.y);
  }

  CTestFrame* frame = nullptr;
  HMENU bar = nullptr;
  HMENU edit = nullptr;
};

TEST_F(FrameMenuTest, LoadFrameGivesTitleMenuBarAndClientBelowIt)
{
  char title[64];
  frame->GetWindowText(title, sizeof title);
  EXPECT_STREQ("Menu test", title);
  ASSERT_EQ(4, GetMenuItemCount(bar));
  char text[64];
  GetMenuStringA(bar, 1, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ("&Edit", text);
  // The search by command starts at the bar and goes down into the drop-downs, so Cut is found
  // without the Edit handle. The tab in its text separates the label from the shortcut.
  GetMenuStringA(bar, ID_EDIT_CUT, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ("Cu&t\tCtrl+X", text);
  // The bar lies between the caption and the client area.
  RECT caption, item;
  CRect client;
  OrvaGetCaptionRect(frame->m_hWnd, &caption);
  GetMenuItemRect(frame->m_hWnd, bar, 0, &item);
  frame->GetClientRect(&client);
  // Brings the client rectangle into screen coordinates, in which the caption and the menu item
  // are already given.
  frame->ClientToScreen(&client);
  EXPECT_GE(item.top, caption.bottom);
  EXPECT_LE(item.bottom, client.top);
  EXPECT_EQ(GetSystemMetrics(SM_CYMENU), item.bottom - item.top);
}

TEST_F(FrameMenuTest, MouseChoosesItemOfDropDown)
{
  SetMenuScript([&](int step) {
    if (step == 0) ClickPopupItem(edit, 0);  // Cut
  });
  // Only injects the click; the drop-down opens, runs the script and closes by the time Pump has
  // returned.
  ClickBar(1);
  Pump();
  EXPECT_EQ(std::vector<UINT>{ID_EDIT_CUT}, frame->commands);
  EXPECT_EQ(nullptr, OrvaFindMenuWindow(edit)) << "the drop-down closes";
}

// Item 5 of Edit is the Zoom sub-menu. Clicking it opens the sub-menu and sends no command, so the
// menu stays up for step 1, which chooses the first item in it.
TEST_F(FrameMenuTest, MouseOpensSubMenuAndChoosesInIt)
{
  HMENU zoom = GetSubMenu(edit, 5);
  std::string path = ::testing::TempDir() + "menus_frame_menu.png";
  SetMenuScript([&](int step) {
    if (step == 0) {
      ClickPopupItem(edit, 5);
    } else if (step == 1) {
      OrvaSaveScreen(path.c_str());  // a picture for people, not checked here
      ClickPopupItem(zoom, 0);
    }
  });
  ClickBar(1);
  Pump();
  EXPECT_EQ(std::vector<UINT>{ID_VIEW_ZOOM_IN}, frame->commands);
}

TEST_F(FrameMenuTest, KeyboardReachesCommands)
{
  struct Case {
    const char* name;
    std::function<void()> keys;
    UINT expected;
  } cases[] = {
    {"Alt+E then mnemonic T",
     [] {
       OrvaInjectKey(VK_MENU, TRUE);
       OrvaPressKey('E');
       OrvaInjectKey(VK_MENU, FALSE);
       OrvaPressKey('T');
     },
     ID_EDIT_CUT},
    {"F10, Right, Down, Down, Enter",
     [] {
       // F10 highlights File, Right moves to Edit, the first Down opens it at Cut and the second
       // moves on to Copy.
       for (UINT vk : {VK_F10, VK_RIGHT, VK_DOWN, VK_DOWN, VK_RETURN}) OrvaPressKey(vk);
     },
     ID_EDIT_COPY},
    {"Alt alone, Enter on File, Enter on New",
     [] {
       // Alt on its own highlights File; the first Enter opens it with New selected and the second
       // runs that.
       OrvaPressKey(VK_MENU);
       OrvaPressKey(VK_RETURN);
       OrvaPressKey(VK_RETURN);
     },
     ID_FILE_NEW},
    {"Alt+E, Up wraps to the sub-menu, Right opens it, Enter",
     [] {
       OrvaInjectKey(VK_MENU, TRUE);
       OrvaPressKey('E');
       OrvaInjectKey(VK_MENU, FALSE);
       // The drop-down opens with its first item selected, so Up wraps to the last one, the Zoom
       // sub-menu.
       for (UINT vk : {VK_UP, VK_RIGHT, VK_RETURN}) OrvaPressKey(vk);
     },
     ID_VIEW_ZOOM_IN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One frame serves all the cases, so the commands of the case before must go first.
    frame->commands.clear();
    c.keys();
    Pump();
    EXPECT_EQ(std::vector<UINT>{c.expected}, frame->commands);
    EXPECT_EQ(nullptr, OrvaFindMenuWindow(edit));
  }
}

TEST_F(FrameMenuTest, EscapeAndClickOutsideSendNothing)
{
  OrvaInjectKey(VK_MENU, TRUE);
  OrvaPressKey('E');
  OrvaInjectKey(VK_MENU, FALSE);
  // Two are needed: the first closes the drop-down, the second leaves the menu bar.
  OrvaPressKey(VK_ESCAPE);
  OrvaPressKey(VK_ESCAPE);
  // After the menu has ended, keys go to the window again: Ctrl+N is an accelerator.
  OrvaPressKey('N', FALSE, TRUE);
  Pump();
  EXPECT_EQ(std::vector<UINT>{ID_FILE_NEW}, frame->commands);
  frame->commands.clear();
  SetMenuScript([&](int step) {
    // The frame covers 20 to 620 across and 20 to 420 down, so this point lies outside both the
    // frame and its menu.
    if (step == 0) OrvaClick(790, 590);  // the desktop
  });
  ClickBar(1);
  Pump();
  EXPECT_TRUE(frame->commands.empty());
  EXPECT_EQ(nullptr, OrvaFindMenuWindow(edit));
}

// The states are read in step 0, when the drop-down is open and the update handlers have run. They
// are kept in locals and checked after the menu has ended.
TEST_F(FrameMenuTest, UpdateCommandUiGreysAndChecksWhenPopupOpens)
{
  UINT paste = 0, orphan = 0, cut = 0, copy = 0;
  SetMenuScript([&](int step) {
    if (step == 0) {
      paste = GetMenuState(edit, ID_EDIT_PASTE, MF_BYCOMMAND);
      orphan = GetMenuState(edit, ID_EDIT_NOHANDLER, MF_BYCOMMAND);
      cut = GetMenuState(edit, ID_EDIT_CUT, MF_BYCOMMAND);
      copy = GetMenuState(edit, ID_EDIT_COPY, MF_BYCOMMAND);
      // A greyed item does not close the menu either, which is why a further step follows and has
      // to end it.
      ClickPopupItem(edit, 2);  // the greyed Paste: nothing happens
    } else {
      EndMenu();
    }
  });
  ClickBar(1);
  Pump();
  EXPECT_TRUE(paste & MF_GRAYED) << "its update handler disables it";
  EXPECT_TRUE(orphan & MF_GRAYED) << "no handler at all";
  EXPECT_FALSE(cut & MF_GRAYED);
  EXPECT_FALSE(copy & MF_CHECKED) << "the update handler unchecks what the template checked";
  EXPECT_TRUE(frame->commands.empty());
}

// Four keys but two commands: the log must hold just Cut and Zoom In, in the order pressed. No
// menu is opened here, so Paste must be found disabled without a drop-down having been updated
// first.
TEST_F(FrameMenuTest, AcceleratorsSendCommandsUnlessTheItemIsGreyed)
{
  OrvaPressKey('X', FALSE, TRUE);
  OrvaPressKey(VK_F2, TRUE, FALSE);  // in the Zoom sub-menu
  OrvaPressKey('V', FALSE, TRUE);    // Paste is greyed by its update handler
  OrvaPressKey('X');                 // no modifier: no entry
  Pump();
  EXPECT_EQ((std::vector<UINT>{ID_EDIT_CUT, ID_VIEW_ZOOM_IN}), frame->commands);
}

TEST_F(FrameMenuTest, ALetterOfSeveralItemsMovesBetweenThemAndEnterRuns)
{
  // Help: "&About" and "&Authors" share A.
  auto run = [this](std::vector<UINT> keys) {
    frame->commands.clear();
    OrvaInjectKey(VK_MENU, TRUE);
    OrvaPressKey('H');
    OrvaInjectKey(VK_MENU, FALSE);
    for (UINT vk : keys) OrvaPressKey(vk);
    Pump();
    return frame->commands;
  };
  EXPECT_TRUE(run({'A', VK_ESCAPE, VK_ESCAPE}).empty()) << "the letter alone runs nothing";
  std::vector<UINT> once = run({'A', VK_RETURN}), twice = run({'A', 'A', VK_RETURN}),
                    thrice = run({'A', 'A', 'A', VK_RETURN});
  ASSERT_EQ(once.size(), 1u);
  ASSERT_EQ(twice.size(), 1u);
  // Which of the two items comes first is left open: one press and two must differ, and a third
  // must come back to the first.
  EXPECT_NE(once, twice);
  EXPECT_EQ(once, thrice) << "the letter wraps around";
}

TEST_F(FrameMenuTest, ACommandItsUpdateHandlerDisablesIsDroppedHowEverItComes)
{
  // As a menu or an accelerator sends it (no control): dropped; Cut has no update handler: routed.
  frame->SendMessage(WM_COMMAND, ID_EDIT_PASTE, 0);
  // The high word tells the sources apart, 0 for a menu and 1 for an accelerator; the zero lParam
  // says that no control sent it.
  frame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_EDIT_PASTE, 1), 0);
  frame->SendMessage(WM_COMMAND, ID_EDIT_CUT, 0);
  EXPECT_EQ(std::vector<UINT>{ID_EDIT_CUT}, frame->commands);
}

}  // namespace
