/*
 * Checks the progress dialog of a long run, the general dialog class with its number fields,
 * placing, help context and dragging, and a search box with an abort button. A run reports through
 * SetPercent, which returns TRUE once the run is cancelled; with TRUE as its second argument it
 * can also take waiting input. The tests therefore queue a click or key first and let the next
 * report find it. While the dialog is minimised, the main window's caption carries the percentage,
 * so several tests set up an application object that points to m_main.
 */
#include "ui/ProgressDlg.h"

#include <climits>

#include "UiTestSupport.h"
#include "platform/afxwin/WinApp.h"
#include "platform/base/CoarseClock.h"
#include "platform/base/Sync.h"
#include "resources/resource.h"
#include "ui/ProgramState.h"

namespace {

class ProgressDlgTest : public UiTest {
 protected:
  void SetUp() override
  {
    UiTest::SetUp();
    ASSERT_TRUE(m_main.CreateAt(100, 80, 600, 400));
  }
  // The dialog minimised as its minimise box does, with the program's main window m_main.
  void Minimise(CProgressDlg& dlg)
  {
    // Set before the minimise, because this is the caption that has to come back when the main
    // window is restored.
    m_main.SetWindowText("OrvaPro 98 - NoName.dgr");
    dlg.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    OrvaRunUntilIdle();
  }
  CString MainCaption()
  {
    CString caption;
    m_main.GetWindowText(caption);
    return caption;
  }
  CRecordingParent m_main;
};

TEST_F(ProgressDlgTest, AbortClickAndEscapeAreSeenByTheNextReport)
{
  CProgressDlg dlg(&m_main);
  ASSERT_TRUE(dlg.m_hWnd);
  OrvaRunUntilIdle();
  EXPECT_FALSE(dlg.SetPercent(30, TRUE));
  HWND hAbort = GetDlgItem(dlg.m_hWnd, 1);
  ASSERT_TRUE(hAbort);
  POINT pt = OrvaClientCenter(hAbort);
  // The message loop is not run after the click, so it still waits in the queue and the next
  // report has to take it in itself.
  OrvaClick(pt.x, pt.y);
  EXPECT_TRUE(dlg.SetPercent(40, TRUE));
  EXPECT_TRUE(IsWindow(dlg.m_hWnd));  // the dialog stays open
  MSG msg;

  CProgressDlg second(&m_main);
  OrvaRunUntilIdle();
  EXPECT_FALSE(second.SetPercent(10, TRUE));
  OrvaPressKey(VK_ESCAPE);
  OrvaPressKey('A');
  EXPECT_TRUE(second.SetPercent(20, TRUE));
  // The pump stopped at the Esc: the later key waits for its loop.
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
  EXPECT_EQ(msg.wParam, WPARAM('A'));
  OrvaRunUntilIdle();
  // Clearing the cancelled state lets the same dialog go on, and the next report returns FALSE
  // again.
  second.SetCancelled(FALSE);
  EXPECT_FALSE(second.SetPercent(25, TRUE));
}

// Reports come many times a percent and pump only now and then, but an Esc that waits is seen by
// the next pumping report, however soon it follows the last one.
TEST_F(ProgressDlgTest, EscWaitingAtAnUnchangedReportIsSeen)
{
  CProgressDlg dlg(&m_main);
  OrvaRunUntilIdle();
  EXPECT_FALSE(dlg.SetPercent(60, TRUE));
  OrvaPressKey(VK_ESCAPE);
  EXPECT_TRUE(dlg.SetPercent(60, TRUE));
}

TEST_F(ProgressDlgTest, PercentIsClampedAndTheBarDrawn)
{
  CProgressDlg dlg(&m_main);
  EXPECT_FALSE(dlg.SetPercent(150, FALSE));
  // Too large a value is held at 101 and not at 100, while a negative one becomes 0.
  EXPECT_EQ(dlg.GetPercent(), 101);
  dlg.SetPercent(-5, FALSE);
  EXPECT_EQ(dlg.GetPercent(), 0);
  dlg.SetPercent(40, TRUE);
  OrvaRunUntilIdle();
  HWND hBar = GetDlgItem(dlg.m_hWnd, IDC_PROGRESS_BAR);
  ASSERT_TRUE(hBar);
  RECT rc;
  GetClientRect(hBar, &rc);
  HDC hdc = GetDC(hBar);
  // The fill ends in proportion to the width less 2 pixels, shifted by 2: a bar 202 pixels wide
  // would end at 40 * 200 / 100 + 2 = 82. Looking 2 pixels to either side of the end leaves room
  // for rounding.
  int x = 40 * (rc.right - 2) / 100 + 2;
  EXPECT_EQ(GetPixel(hdc, x - 2, rc.bottom / 2), RGB(0, 0, 255));
  EXPECT_NE(GetPixel(hdc, x + 2, rc.bottom / 2), RGB(0, 0, 255));
  ReleaseDC(hBar, hdc);
  OrvaSaveScreen("progress-dialog.png");
}

TEST_F(ProgressDlgTest, QuitDuringAReportStaysQueued)
{
  CProgressDlg dlg(&m_main);
  PostQuitMessage(5);
  // The program quits: the run is cancelled.
  EXPECT_TRUE(dlg.SetPercent(50, TRUE));
  MSG msg;
  bool quit = false;
  // PeekMessage returns at once when the queue is empty, so a quit message swallowed by the report
  // fails the test and does not leave it waiting. Other messages are still dispatched on the way.
  while (!quit && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT)
      quit = true;
    else
      DispatchMessageA(&msg);
  }
  EXPECT_TRUE(quit);
}

TEST_F(ProgressDlgTest, MinimisedProgressShowsInTheMainCaption)
{
  CWinApp app("OrvaPro 98");
  app.m_pMainWnd = &m_main;
  m_main.SetWindowText("OrvaPro 98 - NoName.dgr");
  {
    // The inner block destroys the dialog while the application object still points to the main
    // window.
    CProgressDlg dlg(&m_main);
    dlg.ShowWindow(SW_MINIMIZE);
    OrvaRunUntilIdle();
    EXPECT_TRUE(dlg.m_bMinimised);
    EXPECT_TRUE(m_main.IsIconic());
    dlg.SetPercent(50, FALSE);
    CString caption;
    m_main.GetWindowText(caption);
    EXPECT_STREQ(caption, "50% - OrvaPro 98");
    // A report of 100 ends minimised mode by itself: the main window comes back up and its caption
    // says that the run has finished.
    dlg.SetPercent(100, FALSE);
    m_main.GetWindowText(caption);
    EXPECT_STREQ(caption, "OrvaPro 98: Finished");
    EXPECT_FALSE(m_main.IsIconic());
    EXPECT_FALSE(dlg.m_bMinimised);
  }
  app.m_pMainWnd = nullptr;
}

// A run that ends while its dialog is minimised, before a report of 100, gives the main window back
// with its own caption, not the last percentage.
TEST_F(ProgressDlgTest, MinimisedDialogDestroyedBeforeTheEndRestoresTheMainCaption)
{
  CWinApp app("OrvaPro 98");
  app.m_pMainWnd = &m_main;
  {
    CProgressDlg dlg(&m_main);
    Minimise(dlg);
    ASSERT_TRUE(m_main.IsIconic());
    dlg.SetPercent(7, TRUE);
    EXPECT_STREQ(MainCaption(), "7% - OrvaPro 98");
    // The last report was 7, so closing the dialog, and not a report of 100, has to restore window
    // and caption.
    dlg.Close();
  }
  OrvaRunUntilIdle();
  EXPECT_STREQ(MainCaption(), "OrvaPro 98 - NoName.dgr");
  EXPECT_FALSE(m_main.IsIconic());
  app.m_pMainWnd = nullptr;
}

// A progress dialog whose minimising happened the given milliseconds ago.
class CMinimisedAgoDlg : public CProgressDlg {
 public:
  using CProgressDlg::CProgressDlg;
  // The unsigned subtraction wraps, so even a tick count smaller than dwMs gives a time whose
  // unsigned distance from now is dwMs.
  void MinimisedAgo(DWORD dwMs) { m_dwMinimisedAt = ::OrvaCoarseTickCount() - dwMs; }
};

// An activation of the program within two seconds of the minimise is the minimise's own and leaves
// the main window down, showing the percentage; a later one is the user's and gives the main window
// back with its own caption, which later reports leave alone.
TEST_F(ProgressDlgTest, ActivationEndsMinimisedModeOnlyTwoSecondsAfterTheMinimise)
{
  CWinApp app("OrvaPro 98");
  app.m_pMainWnd = &m_main;
  // 1900 and 2100 lie on either side of the two-second limit. 60500 is half a second past a full
  // minute, so a comparison of the seconds within the minute alone would wrongly take it for an
  // early activation.
  const struct {
    DWORD dwAgo;
    bool bStaysDown;
  } cases[] = {{0, true}, {1900, true}, {2100, false}, {60500, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dwAgo);
    CMinimisedAgoDlg dlg(&m_main);
    Minimise(dlg);
    ASSERT_TRUE(m_main.IsIconic());
    dlg.SetPercent(30, FALSE);
    // Has to follow Minimise, so that the time set here is the one that counts when the activation
    // arrives.
    dlg.MinimisedAgo(c.dwAgo);
    dlg.SendMessage(WM_ACTIVATEAPP, TRUE, 0);
    // A report after the activation tells the two modes apart: it reaches the caption only while
    // the main window is still down.
    dlg.SetPercent(60, FALSE);
    EXPECT_STREQ(MainCaption(), c.bStaysDown ? "60% - OrvaPro 98" : "OrvaPro 98 - NoName.dgr");
    EXPECT_EQ(m_main.IsIconic() != FALSE, c.bStaysDown);
    dlg.Close();
    // In the early cases the main window was still minimised, so it is shown again to give the
    // next case the same start.
    m_main.ShowWindow(SW_SHOWNORMAL);
    OrvaRunUntilIdle();
  }
  app.m_pMainWnd = nullptr;
}

TEST_F(ProgressDlgTest, ItemNumbersByTable)
{
  COwnerDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_MESSAGE, &m_main, TRUE, FALSE, nullptr));
  HWND hEdit = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE, 5, 5, 80, 14, dlg.m_hWnd, (HMENU)500,
                               nullptr, nullptr);
  ASSERT_TRUE(hEdit);
  // follows is TRUE when the text is more than a number that fits: other characters come after the
  // digits, there are no digits in it, or the value is out of range. An empty field gives 0 and
  // FALSE. Values out of range are held at the nearest limit: 4294967306 is 2 to the 32nd plus 10
  // and would come out as 10 if it were allowed to wrap.
  struct IntCase {
    const char* text;
    int value;
    BOOL follows;
  } ints[] = {{"12abc", 12, TRUE},
              {"abc", 0, TRUE},
              {"", 0, FALSE},
              {" 12", 12, FALSE},
              {"-7", -7, FALSE},
              {"2147483647", 2147483647, FALSE},
              {"-2147483648", INT_MIN, FALSE},
              {"4294967306", 2147483647, TRUE},
              {"-2147483649", INT_MIN, TRUE},
              {"123456789012345678901234567", 2147483647, TRUE}};
  for (const IntCase& c : ints) {
    SetWindowTextA(hEdit, c.text);
    // Neither TRUE nor FALSE, so a call that left the flag unwritten would show up in the
    // comparison.
    BOOL follows = 2;
    int v = dlg.GetItemInt(500, &follows);
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_EQ(follows, c.follows) << c.text;
  }
  // Numbers are written in plain decimals without an exponent or trailing zeros. The float nearest
  // to 1e20 is 100000002004087734272, which is written out in full, while 0.1f comes out as 0.1
  // without its rounding error.
  struct FloatCase {
    float value;
    const char* text;
  } floats[] = {{3.0f, "3"},       {0.1f, "0.1"}, {2.75f, "2.75"}, {2.5f, "2.5"},
                {0.125f, "0.125"}, {-4.0f, "-4"}, {100.0f, "100"}, {1e20f, "100000002004087734272"}};
  for (const FloatCase& c : floats) {
    dlg.SetItemFloat(500, c.value);
    char buf[64];
    GetWindowTextA(hEdit, buf, sizeof(buf));
    EXPECT_STREQ(buf, c.text) << c.value;
  }
  dlg.SetItemInt(500, -42);
  EXPECT_EQ(dlg.GetItemInt(500), -42);
  dlg.SetItemFloat(500, 2.75f);
  EXPECT_FLOAT_EQ(dlg.GetItemFloat(500), 2.75f);
}

TEST_F(ProgressDlgTest, CentredDialogStaysOnTheScreen)
{
  // A 200 x 50 dialog on an 800 x 600 screen.
  struct Case {
    RECT parent;
    int x, y;
  } cases[] = {{{700, 100, 1000, 300}, 800 - 200, 175},
               {{-200, 0, 100, 100}, 0, 25},
               {{100, 100, 500, 400}, 200, 225},
               {{0, 550, 100, 650}, 0, 600 - 50},
               {{300, -300, 500, -100}, 300, 0}};
  for (const Case& c : cases) {
    // The dialog's centre is put on the parent's and then held on the screen. For the first
    // parent, x is 850 - 100 = 750, held at 800 - 200 = 600, and y is 200 - 25 = 175. For the
    // second, x would be -50 - 100 = -150 and becomes 0.
    POINT p = COwnerDialog::CentredPosition(c.parent, 200, 50, 800, 600);
    EXPECT_EQ(p.x, c.x) << c.parent.left << "," << c.parent.top;
    EXPECT_EQ(p.y, c.y) << c.parent.left << "," << c.parent.top;
  }
  EXPECT_EQ(COwnerDialog::CentredPosition(RECT{100, 100, 500, 400}, 200, 100, 800, 600).y, 200);
}

TEST_F(ProgressDlgTest, HelpContextFollowsActivationAndBitmapNames)
{
  g_nHelpKind = 2;
  g_nHelpId = 7;
  COwnerDialog plain;
  ASSERT_TRUE(plain.Create(IDD_MESSAGE, &m_main, TRUE, FALSE, nullptr));
  // A dialog without a help context of its own leaves the global kind alone, so the 2 set above
  // survives.
  plain.SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_EQ(g_nHelpKind, 2);
  plain.SetHelpContext(20010);
  // Setting a context takes effect at once, without waiting for an activation. From then on,
  // deactivating sets the kind to 0, and activating sets it to 1 again and puts the dialog's
  // number in g_nHelpId.
  EXPECT_EQ(g_nHelpKind, 1);
  plain.SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_EQ(g_nHelpKind, 0);
  plain.SendMessage(WM_ACTIVATE, WA_CLICKACTIVE, 0);
  EXPECT_EQ(g_nHelpKind, 1);
  EXPECT_EQ(g_nHelpId, 20010);

  BOOL plainLoad = FALSE;
  // The leading # or * is a mark and not part of the name: it is cut off, and only * sets the
  // flag. A trailing + stays in the name.
  EXPECT_STREQ(COwnerButtonMap::BitmapName("#BMP_A", &plainLoad), "BMP_A");
  EXPECT_FALSE(plainLoad);
  EXPECT_STREQ(COwnerButtonMap::BitmapName("*BMP_B+", &plainLoad), "BMP_B+");
  EXPECT_TRUE(plainLoad);
  // The alternate map also drops a leading % and adds an A to the name, with or without such a
  // mark.
  EXPECT_STREQ(COwnerButtonAltMap::BitmapName("%BMP_TAPE2RECORD"), "BMP_TAPE2RECORDA");
  EXPECT_STREQ(COwnerButtonAltMap::BitmapName("BMP_X"), "BMP_XA");
  plain.SetButtonFlat(1, TRUE);
  // Marking the same button twice keeps a single entry, and clearing a button that was never
  // marked changes nothing.
  plain.SetButtonFlat(1, TRUE);
  EXPECT_EQ(plain.m_alternate.size(), 1u);
  plain.SetButtonFlat(9, FALSE);
  EXPECT_EQ(plain.m_alternate.size(), 1u);
}

}  // namespace

namespace {

// Counts the timer messages that reach this window and still passes them on, so a test can tell
// whether a loop serves windows other than its own.
class DragTimerParent : public CRecordingParent {
 public:
  int m_nTimers = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
  {
    if (message == WM_TIMER) m_nTimers++;
    return CRecordingParent::WindowProc(message, wParam, lParam);
  }
};

TEST_F(ProgressDlgTest, ClientAreaDragMovesTheDialogAndLetsOtherMessagesThrough)
{
  DragTimerParent other;
  ASSERT_TRUE(other.CreateAt(0, 0, 50, 50));
  COwnerDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_MESSAGE, &m_main, TRUE, TRUE, nullptr));
  dlg.ShowWindow(SW_SHOW);
  OrvaRunUntilIdle();
  RECT before;
  dlg.GetWindowRect(&before);
  POINT start = ToScreen(dlg.m_hWnd, 4, 4);
  OrvaInjectMouseButton(start.x, start.y, VK_LBUTTON, TRUE);
  OrvaRunUntilIdle();
  // Started only once the button is down, so that the ticks fall into the drag.
  other.SetTimer(1, 1);
  OrvaInjectMouseMove(start.x + 30, start.y + 20);
  // Gives the 1 ms timer time to fire while the button is still held.
  OrvaRunFor(20);
  OrvaInjectMouseButton(start.x + 30, start.y + 20, VK_LBUTTON, FALSE);
  OrvaRunUntilIdle();
  other.KillTimer(1);
  RECT after;
  dlg.GetWindowRect(&after);
  EXPECT_EQ(after.left, before.left + 30);
  EXPECT_EQ(after.top, before.top + 20);
  EXPECT_GT(other.m_nTimers, 0);
  EXPECT_FALSE(GetCapture());

  // A drag whose capture is taken away leaves the dialog where it was.
  POINT again = ToScreen(dlg.m_hWnd, 4, 4);
  OrvaInjectMouseButton(again.x, again.y, VK_LBUTTON, TRUE);
  OrvaRunUntilIdle();
  OrvaInjectMouseMove(again.x + 50, again.y);
  OrvaRunUntilIdle();
  // The pointer is 50 pixels further on at this moment, but losing the capture cancels the drag,
  // so the later button release must not move the dialog either.
  ReleaseCapture();
  OrvaInjectMouseButton(again.x + 50, again.y, VK_LBUTTON, FALSE);
  OrvaRunUntilIdle();
  RECT last;
  dlg.GetWindowRect(&last);
  EXPECT_EQ(last.left, after.left);
}

TEST_F(ProgressDlgTest, OtherWindowsTimersWaitUntilTheRunEnds)
{
  DragTimerParent other;
  ASSERT_TRUE(other.CreateAt(0, 0, 50, 50));
  CProgressDlg dlg(&m_main);
  OrvaRunUntilIdle();
  other.SetTimer(1, 1);
  // The reports stay below 100, from 0 to 95, and pause 3 ms each. The 1 ms timer is therefore due
  // many times, and a count of 0 means that the reports held its messages back.
  for (int i = 0; i < 20; ++i) {
    Sleep(3);
    EXPECT_FALSE(dlg.SetPercent(i * 5, TRUE));
  }
  EXPECT_EQ(other.m_nTimers, 0);
  dlg.Close();
  // With the dialog closed, an ordinary loop serves the timer again.
  OrvaRunFor(30);
  other.KillTimer(1);
  EXPECT_GT(other.m_nTimers, 0);
}

}  // namespace

#include "ui/MessageDlg.h"
#include "ui/MessagePump.h"

namespace {

TEST_F(ProgressDlgTest, SearchBoxAbortSetsItsFlag)
{
  CMessageDlg box(&m_main);
  ASSERT_TRUE(box.m_hWnd);
  OrvaRunUntilIdle();
  EXPECT_FALSE(box.m_bAborted);
  HWND hAbort = GetDlgItem(box.m_hWnd, 1);
  POINT pt = OrvaClientCenter(hAbort);
  OrvaInjectMouseButton(pt.x, pt.y, VK_LBUTTON, TRUE);
  OrvaInjectMouseButton(pt.x, pt.y, VK_LBUTTON, FALSE);
  // The number of rounds is limited, so an abort that never sets the flag fails the test and does
  // not hang it.
  for (int i = 0; i < 5 && !box.m_bAborted; i++) PumpDialogMessages(box.m_hWnd);
  EXPECT_TRUE(box.m_bAborted);
}

}  // namespace
