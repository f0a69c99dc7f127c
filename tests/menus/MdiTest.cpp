// MDI frames: arrangements, the Window menu's list, maximised children in the menu bar.
#include "MenuTestSupport.h"
#include "data/menus_ids.h"
#include "platform/afxwin/DialogBar.h"
#include "platform/afxwin/MdiFrameWnd.h"

#include <cstdio>
#include <string>

using namespace menutest;

namespace {

// Each test starts with a visible 640 by 480 frame and three children: One, Two and Three in
// children[0] to children[2]. Three was opened last, so it is active and on top. Nothing here
// deletes these objects: MFC frame windows delete themselves once their window is destroyed, so a
// pointer to a closed child must not be used again.
class MdiTest : public MenuTest {
 protected:
  void SetUp() override
  {
    MenuTest::SetUp();
    frame = new CMDIFrameWnd;
    ASSERT_TRUE(frame->LoadFrame(IDR_MAIN));
    // The inherited TearDown destroys whatever m_pMainWnd points to. This assignment is what gets
    // the frame and its children removed after each test.
    AfxGetApp()->m_pMainWnd = frame;
    frame->MoveWindow(0, 0, 640, 480);
    frame->ShowWindow(SW_SHOW);
    for (const char* name : {"One", "Two", "Three"}) {
      auto* child = new CMDIChildWnd;
      ASSERT_TRUE(child->Create(nullptr, name, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                                CFrameWnd::rectDefault, frame));
      children.push_back(child);
    }
    // Pending messages run before the MDI client is measured, so the rectangle below matches the
    // settled layout.
    Pump();
    ::GetClientRect(frame->m_hWndMDIClient, &client);
  }

  // Screen coordinates are mapped to those of the MDI client, the system in which the tests state
  // their expected rectangles. The count of 2 treats the RECT as two points, its top left and
  // bottom right corners.
  RECT InClient(CWnd* w)
  {
    RECT rc;
    w->GetWindowRect(&rc);
    ::MapWindowPoints(nullptr, frame->m_hWndMDIClient, (POINT*)&rc, 2);
    return rc;
  }

  std::string Item(HMENU m, int pos)
  {
    // Starting with an empty string makes a missing position come back as "". The buffer holds up
    // to 63 characters, and the & of a mnemonic stays in the text.
    char text[64] = "";
    GetMenuStringA(m, UINT(pos), text, sizeof text, MF_BYPOSITION);
    return text;
  }

  CMDIFrameWnd* frame = nullptr;
  // In order of creation, not z-order. Entries are not removed when a test destroys a child.
  std::vector<CMDIChildWnd*> children;
  // Taken once in SetUp. A client rectangle starts at 0,0, so right and bottom are also the width
  // and height; a test that resizes the frame would have to read it again.
  RECT client = {};
};

TEST_F(MdiTest, TileAndCascadeGiveTheExpectedRectangles)
{
  int W = client.right, H = client.bottom;
  // Tiled in z-order, the top one first: the last one opened (the active one), then the older.
  frame->MDITile(MDITILE_VERTICAL);
  // Edges are W * i / 3 rather than i times a rounded third, so neighbours share an edge and the
  // last one reaches W. If W were 632, the edges would be 0, 210, 421 and 632. i = 0 is the left
  // column and belongs to children[2], the newest.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(CRect(W * i / 3, 0, W * (i + 1) / 3, H), CRect(InClient(children[size_t(2 - i)]))) << i;
  frame->MDITile(MDITILE_HORIZONTAL);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(CRect(0, H * i / 3, W, H * (i + 1) / 3), CRect(InClient(children[size_t(2 - i)]))) << i;
  // Four make a grid of two by two, the newest (on top) first.
  auto* fourth = new CMDIChildWnd;
  ASSERT_TRUE(fourth->Create(nullptr, "Four", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                             CFrameWnd::rectDefault, frame));
  children.push_back(fourth);
  frame->MDITile(MDITILE_VERTICAL);
  // The fourth child was opened last and so is on top, which gives it the top left cell.
  EXPECT_EQ(CRect(0, 0, W / 2, H / 2), CRect(InClient(fourth)));
  // Cascade: from the bottom of the z-order, one caption step apart, the active one last.
  frame->MDIActivate(children[0]);
  frame->MDICascade();
  // Each cascaded window is moved right and down by one caption plus one sizing frame, so the
  // caption of the window beneath stays visible.
  int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  CRect last = InClient(children[0]);
  // Activating One changes the order from the top to One, Four, Three, Two. Cascading starts at
  // the bottom, so Two gets offset 0 and One, the fourth window, gets 3 * step. Each window is two
  // thirds of the client in both directions.
  EXPECT_EQ(CRect(3 * step, 3 * step, 3 * step + W * 2 / 3, 3 * step + H * 2 / 3), last);
  EXPECT_EQ(CRect(0, 0, W * 2 / 3, H * 2 / 3), CRect(InClient(children[1])));
}

TEST_F(MdiTest, WindowMenuListsChildrenWithTheActiveOneChecked)
{
  HMENU window = frame->GetWindowMenuPopup(::GetMenu(frame->m_hWnd));
  // Two items of the menu's own at positions 0 and 1, a separator at 2, then the three children at
  // 3 to 5.
  ASSERT_EQ(6, GetMenuItemCount(window));
  EXPECT_EQ(UINT(MF_SEPARATOR), GetMenuState(window, 2, MF_BYPOSITION) & MF_SEPARATOR);
  // The list is numbered in order of creation, so One comes first although Three is active.
  EXPECT_EQ("&1 One", Item(window, 3));
  EXPECT_EQ("&3 Three", Item(window, 5));
  EXPECT_TRUE(GetMenuState(window, 5, MF_BYPOSITION) & MF_CHECKED);
  EXPECT_EQ(children[2], frame->MDIGetActive());
  // Choosing an entry activates its child.
  frame->SendMessage(WM_COMMAND, GetMenuItemID(window, 3), 0);
  EXPECT_EQ(children[0], frame->MDIGetActive());
  EXPECT_TRUE(GetMenuState(window, 3, MF_BYPOSITION) & MF_CHECKED);
  EXPECT_FALSE(GetMenuState(window, 5, MF_BYPOSITION) & MF_CHECKED);
  // A closed child leaves the list.
  children[1]->DestroyWindow();
  Pump();
  // The list closes up: Three moves from position 5 to 4 and its number drops from 3 to 2.
  ASSERT_EQ(5, GetMenuItemCount(window));
  EXPECT_EQ("&2 Three", Item(window, 4));
}

TEST_F(MdiTest, MaximisedChildPutsItsButtonsInTheMenuBar)
{
  HMENU bar = ::GetMenu(frame->m_hWnd);
  // Counted before maximising, so that the added items can be found relative to it and their
  // removal checked at the end.
  int plain = GetMenuItemCount(bar);
  frame->MDIMaximize(children[1]);
  Pump();
  BOOL maximized = FALSE;
  EXPECT_EQ(children[1], frame->MDIGetActive(&maximized));
  EXPECT_TRUE(maximized);
  ASSERT_EQ(plain + 4, GetMenuItemCount(bar)) << "window-menu icon, minimise, restore, close";
  // With plain + 4 items, plain + 2 is the last but one: restore, just before close.
  EXPECT_EQ(UINT(SC_RESTORE), GetMenuItemID(bar, plain + 2));
  char title[64];
  frame->GetWindowText(title, sizeof title);
  EXPECT_STREQ("Menu test - [Two]", title);
  // The client area is compared, not the window rectangle, because the frame around it is not part
  // of the area that has to match. The lambda takes the rectangle from the child's coordinates to
  // the screen and from there to the MDI client.
  EXPECT_EQ(CRect(client),
            [&] {
              CRect rc;
              children[1]->GetClientRect(&rc);
              children[1]->ClientToScreen(&rc);
              ::MapWindowPoints(nullptr, frame->m_hWndMDIClient, (POINT*)&rc, 2);
              return rc;
            }())
    << "the child's client area fills the MDI client";
  // The restore button in the bar restores the child and takes the buttons out.
  RECT rc;
  ASSERT_TRUE(GetMenuItemRect(frame->m_hWnd, bar, UINT(plain + 2), &rc));
  // GetMenuItemRect gives screen coordinates, which the simulated click takes as they are.
  OrvaClick(Center(rc).x, Center(rc).y);
  Pump();
  EXPECT_FALSE(children[1]->IsZoomed());
  EXPECT_EQ(plain, GetMenuItemCount(bar));
  frame->GetWindowText(title, sizeof title);
  EXPECT_STREQ("Menu test", title);
}

TEST_F(MdiTest, MinimisedChildrenLineUpAlongTheBottom)
{
  children[0]->ShowWindow(SW_MINIMIZE);
  children[1]->ShowWindow(SW_MINIMIZE);
  frame->MDIIconArrange();
  CRect a = InClient(children[0]), b = InClient(children[1]);
  EXPECT_TRUE(children[0]->IsIconic() && children[1]->IsIconic());
  // The icons stand on the bottom edge and fill the row from the left without a gap: the first
  // starts at 0 and the second starts where the first ends.
  EXPECT_EQ(client.bottom, a.bottom);
  EXPECT_EQ(client.bottom, b.bottom);
  EXPECT_EQ(0, a.left);
  EXPECT_EQ(a.right, b.left);
  // Tiling leaves the icons' row free.
  frame->MDITile(MDITILE_HORIZONTAL);
  // Three is the only child not minimised, so tiling concerns it alone; its lower edge may touch
  // the top of the icons but not pass it.
  EXPECT_LE(InClient(children[2]).bottom, a.top);
}

TEST_F(MdiTest, ClicksAndMdiKeysActivateAndClose)
{
  // One is the oldest child and lies at the bottom of the z-order. Tiling uncovers it, so a click
  // at its centre reaches it and not a window above.
  frame->MDITile(MDITILE_VERTICAL);
  Pump();
  POINT p = OrvaClientCenter(children[0]->m_hWnd);
  OrvaClick(p.x, p.y);
  Pump();
  EXPECT_EQ(children[0], frame->MDIGetActive());
  OrvaPressKey(VK_F6, FALSE, TRUE);  // Ctrl+F6: the next child
  Pump();
  CMDIChildWnd* next = frame->MDIGetActive();
  EXPECT_NE(children[0], next);
  // The handle is kept because the CMDIChildWnd object goes away with its window; IsWindow needs
  // only the handle.
  HWND closing = next->m_hWnd;
  OrvaPressKey(VK_F4, FALSE, TRUE);  // Ctrl+F4 closes the active child
  Pump();
  EXPECT_FALSE(::IsWindow(closing));
  EXPECT_TRUE(frame->MDIGetActive() != nullptr);
}

TEST_F(MdiTest, ChildKindMenuReplacesTheBarWhileActive)
{
  // LoadFrame gives this child a menu from its resource, held in m_hMenuShared. The three children
  // from SetUp were made with Create and have none.
  auto* wave = new CMDIChildWnd;
  ASSERT_TRUE(wave->LoadFrame(IDR_CHILD, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, frame));
  Pump();
  ASSERT_TRUE(wave->m_hMenuShared);
  EXPECT_EQ(wave->m_hMenuShared, ::GetMenu(frame->m_hWnd));
  // The Window menu is the third pop-up, index 2, in both menu bars.
  HMENU waveWindow = GetSubMenu(wave->m_hMenuShared, 2);
  HMENU mainWindow = GetSubMenu(frame->m_hMenuDefault, 2);
  // Two items of its own, one separator and four children, the new one included. The other Window
  // menu is back to its own two, so the list is in one menu at a time.
  EXPECT_EQ(2 + 1 + 4, GetMenuItemCount(waveWindow)) << "the list moves to the Window menu shown";
  EXPECT_EQ(2, GetMenuItemCount(mainWindow));
  // A child without a menu of its own brings the frame's menu back.
  frame->MDIActivate(children[0]);
  EXPECT_EQ(frame->m_hMenuDefault, ::GetMenu(frame->m_hWnd));
  EXPECT_EQ(2 + 1 + 4, GetMenuItemCount(mainWindow));
  EXPECT_EQ(2, GetMenuItemCount(waveWindow));
  // The child is activated again first, so that it is destroyed while its menu is in the bar and
  // the frame has to put its default menu back.
  frame->MDIActivate(wave);
  wave->DestroyWindow();
  Pump();
  EXPECT_EQ(frame->m_hMenuDefault, ::GetMenu(frame->m_hWnd));
  EXPECT_TRUE(IsMenu(waveWindow)) << "the shared menu outlives the child";
}

TEST_F(MdiTest, ChildFramesPaintAndHitTestTheirCaptions)
{
  // With One gone, tiling gives each of the other two half the width.
  children[0]->DestroyWindow();
  frame->MDITile(MDITILE_VERTICAL);
  frame->MDIActivate(children[1]);
  // The checks below read pixels from the screen, so painting must be finished.
  Pump();
  std::string path = ::testing::TempDir() + "menus_mdi_children.png";
  EXPECT_TRUE(OrvaSaveScreen(path.c_str()));
  std::printf("screen: %s\n", path.c_str());
  // Expected caption and title colours: children[1] is active and has a white title, children[2]
  // is inactive with a grey caption and a lighter grey title.
  struct Case {
    CMDIChildWnd* child;
    DWORD caption;
    DWORD text;
  } cases[] = {{children[1], 0x000080, 0xFFFFFF}, {children[2], 0x808080, 0xC0C0C0}};
  for (const Case& c : cases) {
    RECT cap;
    ASSERT_TRUE(OrvaGetCaptionRect(c.child->m_hWnd, &cap));
    RECT win;
    c.child->GetWindowRect(&win);
    EXPECT_GT(cap.top, win.top) << "the caption lies inside the border";
    // The caption's gradient starts at its colour; the title has pixels of the caption text colour.
    RECT close;
    ASSERT_TRUE(OrvaGetCaptionButtonRect(c.child->m_hWnd, HTCLOSE, &close));
    RECT min;
    ASSERT_TRUE(OrvaGetCaptionButtonRect(c.child->m_hWnd, HTMINBUTTON, &min));
    EXPECT_EQ(c.caption, OrvaScreenPixel(cap.left, (cap.top + cap.bottom) / 2));
    // Just left of the minimise button the gradient has moved away from its starting colour.
    EXPECT_NE(c.caption, OrvaScreenPixel(min.left - 4, (cap.top + cap.bottom) / 2)) << "and runs to another";
    bool titleShown = false;
    // Looks through columns 20 to 59 from the caption's left edge and stops at the first pixel of
    // the exact text colour.
    for (int x = cap.left + 20; x < cap.left + 60 && !titleShown; ++x)
      for (int y = cap.top; y < cap.bottom && !titleShown; ++y) titleShown = OrvaScreenPixel(x, y) == c.text;
    EXPECT_TRUE(titleShown);
    EXPECT_EQ(0xC0C0C0u, OrvaScreenPixel(close.left + 2, close.top + 2)) << "button face";
    EXPECT_EQ(0xC0C0C0u, OrvaScreenPixel(win.left + 2, (win.top + win.bottom) / 2)) << "sizing border";
    POINT p = Center(cap);
    // WM_NCHITTEST takes screen coordinates packed into lParam. Half way down the left edge the
    // answer is HTLEFT; near a corner it would be a diagonal sizing code.
    EXPECT_EQ(HTCAPTION, ::SendMessageA(c.child->m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)));
    p = Center(close);
    EXPECT_EQ(HTCLOSE, ::SendMessageA(c.child->m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)));
    EXPECT_EQ(HTLEFT, ::SendMessageA(c.child->m_hWnd, WM_NCHITTEST, 0,
                                     MAKELPARAM(win.left + 1, (win.top + win.bottom) / 2)));
  }
  // A click on the inactive child's caption activates it and repaints both captions.
  RECT cap;
  ASSERT_TRUE(OrvaGetCaptionRect(children[2]->m_hWnd, &cap));
  OrvaClick(cap.left + 100, (cap.top + cap.bottom) / 2);
  Pump();
  EXPECT_EQ(children[2], frame->MDIGetActive());
  // Sampled at the left edge, where the gradient still has its starting colour. The two captions
  // have swapped colours.
  EXPECT_EQ(0x000080u, OrvaScreenPixel(cap.left, cap.top + 2));
  ASSERT_TRUE(OrvaGetCaptionRect(children[1]->m_hWnd, &cap));
  EXPECT_EQ(0x808080u, OrvaScreenPixel(cap.left, cap.top + 2));
  // The close button of a child closes it.
  RECT close;
  ASSERT_TRUE(OrvaGetCaptionButtonRect(children[1]->m_hWnd, HTCLOSE, &close));
  HWND closing = children[1]->m_hWnd;
  OrvaClick(Center(close).x, Center(close).y);
  Pump();
  EXPECT_FALSE(::IsWindow(closing));
}

// Handles ID_FILE_NEW and counts the calls. It has no handler for ID_WAVE_PLAY, and the test needs
// that difference to see one button enabled and the other disabled.
class CBarFrame : public CMDIFrameWnd {
 public:
  int m_news = 0;
  afx_msg void OnFileNew() { ++m_news; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBarFrame, CMDIFrameWnd)
ON_COMMAND(ID_FILE_NEW, OnFileNew)
END_MESSAGE_MAP()

TEST_F(MenuTest, DialogBarDocksAtTheTopAndItsButtonsAreTheFramesCommands)
{
  // The test uses MenuTest rather than MdiTest because the frame must be a CBarFrame, so it
  // repeats the set-up and creates one child.
  auto* frame = new CBarFrame;
  ASSERT_TRUE(frame->LoadFrame(IDR_MAIN));
  AfxGetApp()->m_pMainWnd = frame;
  frame->MoveWindow(0, 0, 640, 480);
  frame->ShowWindow(SW_SHOW);
  // A local object, so it is gone before TearDown destroys the frame.
  CDialogBar bar;
  ASSERT_TRUE(bar.Create(frame, IDD_BUTTON_BAR, WS_VISIBLE | CBRS_TOP, AFX_IDW_DIALOGBAR));
  auto* child = new CMDIChildWnd;
  ASSERT_TRUE(child->Create(nullptr, "One", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                            CFrameWnd::rectDefault, frame));
  frame->MoveWindow(0, 0, 600, 400);  // a new size lays the bar out again
  Pump();
  CRect client, barRect, mdi;
  frame->GetClientRect(&client);
  bar.GetWindowRect(&barRect);
  frame->ScreenToClient(&barRect);
  ::GetWindowRect(frame->m_hWndMDIClient, &mdi);
  frame->ScreenToClient(&mdi);
  // The expected bottom comes from the bar itself, so this checks position and width only; the
  // next check makes sure that the bar has a height.
  EXPECT_EQ(CRect(0, 0, client.right, barRect.bottom), barRect) << "across the top";
  EXPECT_GT(barRect.Height(), 20);
  EXPECT_EQ(CRect(0, barRect.bottom, client.right, client.bottom), mdi) << "the MDI client takes the rest";
  // Idle time: a button without a handler is disabled; a click on the other reaches the frame.
  AfxGetApp()->OnIdle(0);
  // MFC's idle update enables a button when the command route has a handler for its ID and
  // disables it when there is none.
  EXPECT_TRUE(bar.GetDlgItem(ID_FILE_NEW)->IsWindowEnabled());
  EXPECT_FALSE(bar.GetDlgItem(ID_WAVE_PLAY)->IsWindowEnabled());
  POINT p = OrvaClientCenter(bar.GetDlgItem(ID_FILE_NEW)->m_hWnd);
  OrvaClick(p.x, p.y);
  Pump();
  EXPECT_EQ(1, frame->m_news);
  std::string path = ::testing::TempDir() + "menus_dialog_bar.png";
  EXPECT_TRUE(OrvaSaveScreen(path.c_str()));
  std::printf("screen: %s\n", path.c_str());
}

TEST_F(MdiTest, ScreenWithOpenMenu)
{
  frame->MDITile(MDITILE_VERTICAL);
  HMENU bar = ::GetMenu(frame->m_hWnd);
  HMENU edit = GetSubMenu(bar, 1);
  std::string path = ::testing::TempDir() + "menus_open_menu.png";
  // Must be set before the click that opens the menu, because the menu then runs its own loop
  // until it closes. Step 0 moves the mouse over an item; the next wait takes the picture with the
  // menu still open, and EndMenu lets the loop return.
  SetMenuScript([&](int step) {
    if (step == 0) {
      RECT rc;
      GetMenuItemRect(nullptr, edit, 5, &rc);
      OrvaInjectMouseMove(Center(rc).x, Center(rc).y);
    } else {
      EXPECT_TRUE(OrvaSaveScreen(path.c_str()));
      EndMenu();
    }
  });
  RECT rc;
  GetMenuItemRect(frame->m_hWnd, bar, 1, &rc);
  OrvaClick(Center(rc).x, Center(rc).y);
  Pump();
  std::printf("screen: %s\n", path.c_str());
}

}  // namespace
