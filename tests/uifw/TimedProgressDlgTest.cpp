/*
 * Tests the progress dialog that turns into a screen-saver-like animation when reports come far
 * apart. A hand-driven clock replaces the real one, so the minute's wait costs no time. SetPercent
 * is the centre of the tests: it starts the animation, takes in the user's keys, and returns TRUE
 * when the run should stop. The tests then look at GetAnimation, which is null while no animation
 * runs.
 */
#include "ui/TimedProgressDlg.h"

#include "UiTestSupport.h"
#include "resources/resource.h"
#include "ui/ProgramState.h"

namespace {

// The time in seconds that the dialog sees; it moves only when a test changes it.
time_t s_now = 1000;
time_t TestClock()
{
  return s_now;
}

class TimedProgressDlgTest : public UiTest {
 protected:
  void SetUp() override
  {
    UiTest::SetUp();
    ASSERT_TRUE(m_main.CreateAt(100, 80, 600, 400));
    // The clock pointer and g_bScreenSaver are shared by all tests, so TearDown puts them back.
    m_oldClock = CTimedProgressDlg::s_pfnClock;
    CTimedProgressDlg::s_pfnClock = TestClock;
    s_now = 1000;
    g_bScreenSaver = TRUE;
  }
  void TearDown() override
  {
    CTimedProgressDlg::s_pfnClock = m_oldClock;
    g_bScreenSaver = TRUE;
    UiTest::TearDown();
  }
  CRecordingParent m_main;
  CTimedProgressDlg::CLOCKPROC m_oldClock = nullptr;
};

TEST_F(TimedProgressDlgTest, AnimationStartsOnlyAfterAMinuteBetweenReports)
{
  CTimedProgressDlg dlg(&m_main);
  ASSERT_TRUE(dlg.m_hWnd);
  ASSERT_TRUE(GetDlgItem(dlg.m_hWnd, IDC_SCREEN_SAVER));
  // The five reports span 150 seconds, but no gap exceeds 30: the gap between two reports counts,
  // not the total time.
  for (int i = 0; i < 5; ++i) {
    s_now += 30;
    EXPECT_FALSE(dlg.SetPercent(i * 10, TRUE));
    EXPECT_EQ(dlg.GetAnimation(), nullptr);
  }
  // With the switch off, even a gap of 61 seconds starts nothing.
  g_bScreenSaver = FALSE;
  s_now += 61;
  dlg.SetPercent(50, TRUE);
  EXPECT_EQ(dlg.GetAnimation(), nullptr);
  g_bScreenSaver = TRUE;
  s_now += 61;
  EXPECT_FALSE(dlg.SetPercent(55, TRUE));
  ASSERT_NE(dlg.GetAnimation(), nullptr);
  EXPECT_EQ(dlg.m_lastReport, 0);
}

TEST_F(TimedProgressDlgTest, EscCancelsAndOtherKeysEndTheAnimation)
{
  CTimedProgressDlg dlg(&m_main);
  dlg.StartAnimation();
  ASSERT_NE(dlg.GetAnimation(), nullptr);
  OrvaRunUntilIdle();
  EXPECT_FALSE(dlg.SetPercent(20, TRUE));
  // The queue is not run after the key, so the next SetPercent has to pick it up itself.
  OrvaPressKey('A');
  EXPECT_FALSE(dlg.SetPercent(21, TRUE));
  EXPECT_EQ(dlg.GetAnimation(), nullptr);  // ended, the run goes on

  dlg.StartAnimation();
  OrvaRunUntilIdle();
  OrvaPressKey(VK_ESCAPE);
  EXPECT_TRUE(dlg.SetPercent(22, TRUE));
  EXPECT_EQ(dlg.GetAnimation(), nullptr);
}

// The desktop's screen saver waits while the animation runs and may start again after it; one the
// user had switched off stays off.
TEST_F(TimedProgressDlgTest, DesktopScreenSaverIsOffDuringTheAnimation)
{
  auto active = [] {
    // Starting at -1 keeps a failed query from looking like TRUE or FALSE.
    BOOL b = -1;
    EXPECT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &b, 0));
    return b;
  };
  ASSERT_EQ(active(), TRUE);
  for (BOOL bUserSetting : {TRUE, FALSE}) {
    SCOPED_TRACE(bUserSetting ? "on" : "off");
    SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, bUserSetting, nullptr, 0);
    CTimedProgressDlg dlg(&m_main);
    dlg.StartAnimation();
    ASSERT_NE(dlg.GetAnimation(), nullptr);
    EXPECT_EQ(active(), FALSE);
    OrvaRunUntilIdle();
    OrvaPressKey('A');
    EXPECT_FALSE(dlg.SetPercent(30, TRUE));
    EXPECT_EQ(dlg.GetAnimation(), nullptr);
    // The setting found before the animation comes back, not simply TRUE.
    EXPECT_EQ(active(), bUserSetting);
  }
  SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, 0);
}

TEST_F(TimedProgressDlgTest, QuitDuringTheAnimationStaysQueued)
{
  CTimedProgressDlg dlg(&m_main);
  dlg.StartAnimation();
  ASSERT_NE(dlg.GetAnimation(), nullptr);
  OrvaRunUntilIdle();
  PostQuitMessage(4);
  // The program quits: the run is cancelled.
  EXPECT_TRUE(dlg.SetPercent(30, TRUE));
  MSG msg;
  // The filter takes only WM_QUIT, which must still be queued with its exit code.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, WPARAM(4));
}

TEST_F(TimedProgressDlgTest, PieBoxFollowsTheScreenSize)
{
  CTimedProgressDlg dlg(&m_main);
  dlg.StartAnimation();
  RECT box = dlg.GetAnimation()->PieBox();
  HDC hdc = GetDC(nullptr);
  int w = GetDeviceCaps(hdc, HORZRES), h = GetDeviceCaps(hdc, VERTRES);
  ReleaseDC(nullptr, hdc);
  // Clearing the lowest bit makes the left edge even. On an 800 x 600 screen the left edge is 380,
  // the top 282 and the bottom 282 + 36 = 318.
  EXPECT_EQ(box.left, int(w * 0.475) & ~1);
  EXPECT_EQ(box.left % 2, 0);
  EXPECT_EQ(box.right % 2, 1);
  EXPECT_EQ(box.top, int(h * 0.47));
  EXPECT_EQ(box.bottom, box.top + int(h * 0.06));
}

TEST_F(TimedProgressDlgTest, FinishedRunShowsTheLogoUntilTheUserAnswers)
{
  CTimedProgressDlg dlg(&m_main);
  dlg.StartAnimation();
  OrvaRunUntilIdle();
  CProgressAnimationWnd* pAnim = dlg.GetAnimation();
  // A value above 100 marks the end of the work. The animation stays, now with the logo, until a
  // key arrives, and the next report then returns TRUE and removes it.
  EXPECT_EQ(pAnim->SetPercent(101), 0);
  ASSERT_NE(pAnim->Logo(), nullptr);
  EXPECT_TRUE(IsWindowVisible(pAnim->Logo()->m_hWnd));
  EXPECT_GT(pAnim->Logo()->Size().cx, 0);

  OrvaPressKey('B');
  EXPECT_TRUE(dlg.SetPercent(101, TRUE));
  EXPECT_EQ(dlg.GetAnimation(), nullptr);
  EXPECT_FALSE(IsWindowVisible(dlg.m_hWnd));  // stays hidden after the run
}

}  // namespace
