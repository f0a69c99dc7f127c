// The progress window of a long run as a user meets it: Esc stops the run from any window, clicks
// on other windows are lost, and a minimised progress window gives the program back as it was.
#include "ProgramTestSupport.h"
#include "ProgressWatch.h"

#include "platform/user/MessageBox.h"
#include "resources/resource.h"

using namespace program_test;

namespace {

class ProgressWindowTest : public ProgramTest {
 protected:
  // LONG.WAV (fifteen minutes, mono: the run shows its progress several times) and OTHER.WAV open, LONG.WAV
  // active and the source.
  void OpenLongAndOther()
  {
    StartEmpty();
    WriteWav(Path("LONG.WAV"), 1, 16, 44100, 44100 * 900, [](int f, int) { return (f * 37) % 16000 - 8000; });
    WriteWav(Path("OTHER.WAV"), 1, 3000);
    pOther = Open(Path("OTHER.WAV"));
    pLong = Open(Path("LONG.WAV"));
    ASSERT_TRUE(pOther && pLong);
    Frame()->SetSourceWnd(pLong);
    ClickCaption(pLong);
    otherHash = HashOf(Path("OTHER.WAV"));
    longHash = HashOf(Path("LONG.WAV"));
  }
  // Toolbox > Lowpass from LONG.WAV to RESULT.WAV, OK at once, while the step acts on its progress
  // window until it says it is done.
  void RunLowpass(const CProgressWatch::Step& step)
  {
    CDialogScript script;
    script.Then(154, [](HWND hDlg) {
      ::CheckDlgButton(hDlg, 1113, BST_CHECKED);
      CDialogScript::Press(hDlg, IDOK);
    });
    CProgressWatch user(step);
    ChooseCommand(ID_TOOLBOX_LOWPASS, FALSE, FALSE);
    EXPECT_TRUE(user.Done());
    EXPECT_TRUE(script.Finished());
  }
  CWaveWnd* pLong = nullptr;
  CWaveWnd* pOther = nullptr;
  uint64_t otherHash = 0, longHash = 0;
};

// A click into the other window during the run is lost (its cursor stays); Esc stops the run.
TEST_F(ProgressWindowTest, EscStopsTheRunAndClicksElsewhereAreLost)
{
  OpenLongAndOther();
  RECT rc;
  ::GetClientRect(pOther->m_hWnd, &rc);
  POINT inside{rc.right / 3, rc.bottom / 2};
  ::ClientToScreen(pOther->m_hWnd, &inside);
  ASSERT_EQ(::WindowFromPoint(inside), pOther->m_hWnd);
  const int nOtherCursor = pOther->GetCursor();
  COrvaMessageBoxScript boxes;
  bool bClicked = false;
  RunLowpass([&](HWND, int) {
    if (!bClicked) {
      OrvaInjectMouseButton(inside.x, inside.y, VK_LBUTTON, TRUE);
      OrvaInjectMouseButton(inside.x, inside.y, VK_LBUTTON, FALSE);
      bClicked = true;
      return false;
    }
    OrvaInjectKey(VK_ESCAPE, TRUE);
    OrvaInjectKey(VK_ESCAPE, FALSE);
    return true;
  });
  Pump();
  ASSERT_FALSE(boxes.Boxes().empty());
  EXPECT_EQ(boxes.LastText(),
            "The processing was interrupted. Its result is incomplete and was not entered in the processing "
            "history.");
  EXPECT_EQ(pOther->GetCursor(), nOtherCursor);
  EXPECT_EQ(HashOf(Path("OTHER.WAV")), otherHash);
  EXPECT_EQ(HashOf(Path("LONG.WAV")), longHash);
}

// The progress window minimised (as its minimise box does) takes the main window down with it; when
// the run ends the main window is back and the result whole. Its caption says that the run is
// finished when a report of 100 came while minimised (the two passes of a linear-phase run are
// polled, so that depends on timing), otherwise it is the caption from before; never a percentage.
TEST_F(ProgressWindowTest, MinimisedRunBringsTheMainWindowBackWhenFinished)
{
  OpenLongAndOther();
  bool bIconic = false, bMinimised = false;
  const HWND hFrame = Frame()->m_hWnd;
  char before[256] = "";
  ::GetWindowTextA(hFrame, before, sizeof before);
  COrvaMessageBoxScript boxes;
  RunLowpass([&](HWND hProgress, int) {
    if (!bMinimised) {
      ::PostMessageA(hProgress, WM_SYSCOMMAND, SC_MINIMIZE, 0);
      bMinimised = true;
      return false;
    }
    // Questions asked before the minimise was dispatched come first.
    bIconic = ::IsIconic(hFrame) != FALSE;
    return bIconic;
  });
  Pump();
  EXPECT_TRUE(bIconic);
  EXPECT_FALSE(::IsIconic(Frame()->m_hWnd));
  char caption[256] = "";
  ::GetWindowTextA(Frame()->m_hWnd, caption, sizeof caption);
  EXPECT_TRUE(std::string(caption) == "OrvaPro 98: Finished" || std::string(caption) == before) << caption;
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
  EXPECT_EQ(DataOf(Path("RESULT.WAV")).size(), DataOf(Path("LONG.WAV")).size());
  EXPECT_EQ(HashOf(Path("LONG.WAV")), longHash);
}

}  // namespace
