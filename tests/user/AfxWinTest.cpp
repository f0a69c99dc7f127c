/*
 * Tests the window framework: message maps, command routing, the application loop, subclassing and
 * the small geometry types. The handlers of the test classes append a line to the shared list
 * g_calls, and the tests compare that list with the expected calls, so both the choice of handler
 * and the order are checked. Clicks are injected at screen coordinates and reach the handlers when
 * the queue is run. Creating a window of these classes logs a line as well, so tests clear the
 * list before the part they measure.
 */
#include "UiTest.h"
#include "platform/afxwin/CmdUI.h"
#include "platform/afxwin/FrameWnd.h"
#include "platform/afxwin/WinApp.h"
#include "platform/user/CommCtrl.h"

#include <vector>

namespace {

// Shared by all handlers and outlives a test, so SetUp empties it.
std::vector<std::string> g_calls;
// The system picks this number at run time, so the map refers to the variable and not to a
// constant.
UINT g_registered = RegisterWindowMessageA("OrvaTestRegistered");

class CBaseWnd : public CWnd {
 public:
  afx_msg int OnCreate(LPCREATESTRUCT lpcs)
  {
    g_calls.push_back(std::string("create ") + lpcs->lpszName);
    return CWnd::OnCreate(lpcs);
  }
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point)
  {
    g_calls.push_back("base down " + std::to_string(point.x) + "," + std::to_string(point.y));
  }
  afx_msg LRESULT OnApp(WPARAM wParam, LPARAM lParam) { return LRESULT(wParam + lParam); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
ON_WM_CREATE()
ON_WM_LBUTTONDOWN()
ON_MESSAGE(WM_APP + 1, OnApp)
END_MESSAGE_MAP()

class CDerivedWnd : public CBaseWnd {
 public:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point)
  {
    g_calls.push_back("derived down");
    // The derived map entry hides the one of the base class, so the base handler runs only because
    // of this call.
    CBaseWnd::OnLButtonDown(nFlags, point);
  }
  afx_msg LRESULT OnRegistered(WPARAM wParam, LPARAM) { return 1000 + LRESULT(wParam); }
  afx_msg void OnButton() { g_calls.push_back("button 5"); }
  afx_msg void OnRange(UINT nID) { g_calls.push_back("range " + std::to_string(nID)); }
  // The value stored in pResult becomes the return value of SendMessage(WM_NOTIFY).
  afx_msg void OnItemNotify(NMHDR* pNMHDR, LRESULT* pResult)
  {
    g_calls.push_back("notify " + std::to_string(pNMHDR->code));
    *pResult = 42;
  }
  // A nonzero result refuses the step. This one handler serves the ids 20..29 and answers 1 for id
  // 22 alone.
  afx_msg void OnSpin(UINT nID, NMHDR* pNMHDR, LRESULT* pResult)
  {
    g_calls.push_back("spin " + std::to_string(nID) + " " + std::to_string(((NMUPDOWN*)pNMHDR)->iDelta));
    *pResult = nID == 22;  // the second spin keeps its position
  }
  // Returning TRUE says that the background is done, so no default erasing follows.
  afx_msg BOOL OnEraseBkgnd(CDC* pDC)
  {
    CRect rc;
    GetClientRect(&rc);
    CBrush green(RGB(0, 255, 0));
    pDC->FillRect(&rc, &green);
    return TRUE;
  }
  afx_msg void OnPaint()
  {
    // CPaintDC validates the update region; without it WM_PAINT would keep coming back.
    CPaintDC dc(this);
    CPen pen(PS_SOLID, 1, RGB(0, 0, 255));
    CPen* pOld = dc.SelectObject(&pen);
    dc.MoveTo(0, 0);
    dc.LineTo(10, 0);
    // The pen is destroyed before dc, being declared after it, so it must be deselected first.
    dc.SelectObject(pOld);
  }
  DECLARE_MESSAGE_MAP()
};

// Messages without an entry here are looked up in the map of CBaseWnd and then in that of CWnd.
// ON_NOTIFY takes the code first and the id second, and both ends of a range belong to it.
BEGIN_MESSAGE_MAP(CDerivedWnd, CBaseWnd)
ON_WM_LBUTTONDOWN()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_REGISTERED_MESSAGE(g_registered, OnRegistered)
ON_BN_CLICKED(5, OnButton)
ON_CONTROL_RANGE(BN_CLICKED, 10, 12, OnRange)
ON_NOTIFY(77, 6, OnItemNotify)
ON_NOTIFY_RANGE(UDN_DELTAPOS, 20, 29, OnSpin)
END_MESSAGE_MAP()

class CTestApp : public CWinApp {
 public:
  afx_msg void OnAppCommand() { g_calls.push_back("app command"); }
  // Runs before the command itself: when it disables the item, OnAppCommand is not called.
  afx_msg void OnUpdateAppCommand(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bAppCommandEnabled); }
  BOOL m_bAppCommandEnabled = TRUE;
  // Records idle calls; the first time the queue runs dry, clicks the close box.
  BOOL OnIdle(LONG lCount) override
  {
    g_calls.push_back("idle " + std::to_string(lCount));
    BOOL bMore = CWinApp::OnIdle(lCount);
    // FALSE from the base class means that no idle work is left. Setting x to -1 after the click
    // makes sure that the close box is clicked only once.
    if (!bMore && m_ptClose.x >= 0) {
      OrvaClick(m_ptClose.x, m_ptClose.y);
      m_ptClose.x = -1;
    }
    return bMore;
  }
  POINT m_ptClose = {-1, -1};
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
ON_COMMAND(4000, OnAppCommand)
ON_UPDATE_COMMAND_UI(4000, OnUpdateAppCommand)
END_MESSAGE_MAP()

class CTestFrame : public CFrameWnd {
 public:
  int m_nDestroyed = 0;
  afx_msg void OnFrameCommand() { g_calls.push_back("frame command"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
ON_COMMAND(4001, OnFrameCommand)
END_MESSAGE_MAP()

class AfxWinTest : public UiTest {
 protected:
  void SetUp() override
  {
    UiTest::SetUp();
    g_calls.clear();
  }
};

}  // namespace

TEST_F(AfxWinTest, MessageMapsChainToTheBaseClassAndCrackArguments)
{
  CDerivedWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "derived", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100, nullptr, nullptr));
  EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd);
  EXPECT_EQ(CWnd::FromHandle(wnd.m_hWnd), &wnd);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0], "create derived");  // from the base class's map

  // The window has no border, so its client area starts at (10, 10) and the click arrives as (7,
  // 9).
  OrvaClick(10 + 7, 10 + 9);
  OrvaRunUntilIdle();
  std::vector<std::string> expected = {"create derived", "derived down", "base down 7,9"};
  EXPECT_EQ(g_calls, expected);
  EXPECT_EQ(wnd.SendMessage(WM_APP + 1, 3, 4), 7);
  EXPECT_EQ(wnd.SendMessage(g_registered, 5), 1005);
  // Unhandled messages get the default processing.
  EXPECT_EQ(wnd.SendMessage(WM_GETTEXTLENGTH), 7);
  // Painting through CPaintDC and OnEraseBkgnd.
  EXPECT_EQ(OrvaScreenPixel(10 + 50, 10 + 50), 0x00FF00u);
  // The pixel comes back as 0xRRGGBB, so blue is 0x0000FF, unlike in a COLORREF. LineTo leaves out
  // its end point: the line covers x 0..9 in the top row.
  EXPECT_EQ(OrvaScreenPixel(10 + 5, 10), 0x0000FFu);
  wnd.DestroyWindow();
  EXPECT_EQ(wnd.m_hWnd, nullptr);
}

TEST_F(AfxWinTest, ControlNotificationsAndCommandRouting)
{
  CDerivedWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "w", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  HWND child =
    CreateWindowExA(0, "TestWnd", "", WS_CHILD, 0, 0, 10, 10, wnd.m_hWnd, (HMENU)5, nullptr, nullptr);
  // Drops the "create w" line that CreateEx has just logged.
  g_calls.clear();
  wnd.SendMessage(WM_COMMAND, MAKEWPARAM(5, BN_CLICKED), (LPARAM)child);
  wnd.SendMessage(WM_COMMAND, MAKEWPARAM(11, BN_CLICKED), (LPARAM)child);
  wnd.SendMessage(WM_COMMAND, MAKEWPARAM(13, BN_CLICKED), (LPARAM)child);  // outside the range
  // The fields are the sender's window, its id 6 and the code 77. With id 7 no entry matches, and
  // the default result is 0.
  NMHDR hdr = {child, 6, 77};
  EXPECT_EQ(wnd.SendMessage(WM_NOTIFY, 6, (LPARAM)&hdr), 42);
  hdr.idFrom = 7;
  EXPECT_EQ(wnd.SendMessage(WM_NOTIFY, 7, (LPARAM)&hdr), 0);
  std::vector<std::string> expected = {"button 5", "range 11", "notify 77"};
  EXPECT_EQ(g_calls, expected);
  wnd.DestroyWindow();
}

// Every spin of the range reaches one handler with its id; the handler's result decides whether the
// spin moves; a spin outside the range moves unasked.
TEST_F(AfxWinTest, NotifyRangeTakesTheSpinsOfItsIds)
{
  CDerivedWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "w", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
  HWND spins[3];
  // 21 and 22 lie in the handler's range 20..29, 30 just outside it.
  const int ids[3] = {21, 22, 30};
  for (int i = 0; i < 3; ++i)
    spins[i] = CreateWindowExA(0, UPDOWN_CLASS, "", WS_CHILD | WS_VISIBLE, 10 + 40 * i, 10, 16, 30,
                               wnd.m_hWnd, (HMENU)(INT_PTR)ids[i], nullptr, nullptr);
  for (HWND h : spins) SendMessageA(h, UDM_SETRANGE32, 0, 100);
  for (HWND h : spins) SendMessageA(h, UDM_SETPOS32, 0, 50);
  g_calls.clear();
  for (int i = 0; i < 3; ++i) {
    OrvaClick(10 + 40 * i + 8, 10 + 4);  // the upper arrow
    OrvaRunUntilIdle();
  }
  std::vector<std::string> expected = {"spin 21 1", "spin 22 1"};
  // The third spin logs nothing and steps from 50 to 51 on its own. Spin 22 is logged but stays at
  // 50 because its handler returned 1.
  EXPECT_EQ(g_calls, expected);
  EXPECT_EQ(SendMessageA(spins[0], UDM_GETPOS32, 0, 0), 51);
  EXPECT_EQ(SendMessageA(spins[1], UDM_GETPOS32, 0, 0), 50);
  EXPECT_EQ(SendMessageA(spins[2], UDM_GETPOS32, 0, 0), 51);
  wnd.DestroyWindow();
}

TEST_F(AfxWinTest, FrameRoutesCommandsToTheAppAndClosingItEndsTheLoop)
{
  CTestApp app;
  // The frame deletes itself when its window is destroyed, so it has to come from the heap and the
  // test must not delete it.
  CTestFrame* pFrame = new CTestFrame;
  ASSERT_TRUE(pFrame->Create(nullptr, "OrvaPro 98"));
  app.m_pMainWnd = pFrame;
  pFrame->ActivateFrame(SW_SHOW);
  HWND hFrame = pFrame->m_hWnd;
  EXPECT_TRUE(IsWindowVisible(hFrame));
  EXPECT_EQ(AfxGetMainWnd(), pFrame);
  EXPECT_EQ(AfxGetApp(), &app);

  pFrame->SendMessage(WM_COMMAND, 4001);
  // The frame has no entry for 4000, so the command goes on to the application.
  pFrame->SendMessage(WM_COMMAND, 4000);
  std::vector<std::string> expected = {"frame command", "app command"};
  EXPECT_EQ(g_calls, expected);
  // Disabled by its update handler, the command is dropped.
  app.m_bAppCommandEnabled = FALSE;
  pFrame->SendMessage(WM_COMMAND, 4000);
  EXPECT_EQ(g_calls, expected);
  CCmdUI ui;
  ui.m_nID = 4000;
  EXPECT_TRUE(ui.DoUpdate(pFrame, TRUE));
  // Tells that an update handler has set the enabled state, whichever value it chose.
  EXPECT_TRUE(ui.m_bEnableChanged);

  // The close box: the frame is destroyed, deletes itself and the application's loop ends.
  RECT rc;
  ASSERT_TRUE(OrvaGetCaptionButtonRect(hFrame, HTCLOSE, &rc));
  app.m_ptClose = POINT{rc.left + 4, rc.top + 4};
  g_calls.clear();
  // Run ends through the click that OnIdle makes on the close box: the main window goes away and
  // the loop returns 0.
  int code = app.Run();
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(IsWindow(hFrame));
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  // Idle processing ran once the queue was empty, counting from 0 until it had nothing more to do.
  std::vector<std::string> idle = {"idle 0", "idle 1"};
  ASSERT_GE(g_calls.size(), 2u);
  // Only the first two entries are compared, since the messages that follow the click can start
  // the idle count again.
  EXPECT_EQ(std::vector<std::string>(g_calls.begin(), g_calls.begin() + 2), idle);
}

TEST_F(AfxWinTest, SubclassAndTemporaryObjects)
{
  HWND raw = MakeWindow("raw", WS_POPUP, 0, 0, 50, 50);
  // A handle without a C++ object of its own gets a temporary one. It is not in the permanent map,
  // but a second lookup returns the same object.
  CWnd* pTemp = CWnd::FromHandle(raw);
  ASSERT_NE(pTemp, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(raw), nullptr);
  EXPECT_EQ(CWnd::FromHandle(raw), pTemp);
  CString text;
  pTemp->GetWindowText(text);
  EXPECT_EQ(text, "raw");

  CDerivedWnd wnd;
  ASSERT_TRUE(wnd.SubclassWindow(raw));
  // The subclassing object now takes the place of the temporary one in lookups.
  EXPECT_EQ(CWnd::FromHandle(raw), &wnd);
  EXPECT_EQ(wnd.SendMessage(WM_APP + 1, 1, 1), 2);  // the map
  Log().clear();
  wnd.SendMessage(WM_APP + 9, 0, 0);
  EXPECT_EQ(LogOf(raw, WM_APP + 9).size(), 1u);  // the old procedure for the rest
  EXPECT_EQ(wnd.UnsubclassWindow(), raw);
  // wnd has no window any more, so its map is not reached and the result is 0, where it was 2
  // before.
  EXPECT_EQ(wnd.SendMessage(WM_APP + 1, 1, 1), 0);
  EXPECT_EQ((WNDPROC)GetWindowLongPtrA(raw, GWL_WNDPROC), TestWndProc);
  DestroyWindow(raw);
}

TEST(AfxTypes, RectPointSizeArithmetic)
{
  CRect rc(10, 20, 110, 70);
  EXPECT_EQ(rc.Width(), 100);
  EXPECT_EQ(rc.Height(), 50);
  EXPECT_EQ(rc.CenterPoint(), CPoint(60, 45));
  rc.OffsetRect(CPoint(5, -5));
  EXPECT_EQ(rc, CRect(15, 15, 115, 65));
  // Each side moves in by 5, giving (20, 20, 110, 60).
  rc.DeflateRect(5, 5);
  EXPECT_EQ(rc.TopLeft(), CPoint(20, 20));
  EXPECT_EQ(rc & CRect(0, 0, 30, 30), CRect(20, 20, 30, 30));
  EXPECT_TRUE((CRect(0, 0, 10, 10) & CRect(20, 20, 30, 30)).IsRectEmpty());
  EXPECT_EQ(CPoint(5, 5) - CPoint(2, 3), CSize(3, 2));
  EXPECT_TRUE(rc.PtInRect(CPoint(20, 20)));
  EXPECT_FALSE(rc.PtInRect(CPoint(110, 20)));  // right edge excluded
  CRect reversed(10, 10, 0, 0);
  reversed.NormalizeRect();
  EXPECT_EQ(reversed, CRect(0, 0, 10, 10));
  // MAKELPARAM packs each coordinate into 16 bits; CPoint must extend the sign, or -3 would read
  // as 65533.
  EXPECT_EQ(CPoint(MAKELPARAM(-3, 7)), CPoint(-3, 7));
}
