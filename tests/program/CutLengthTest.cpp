// A Cut through the menu: the window's view follows the shorter file.
#include "ProgramTestSupport.h"

#include "shell/SynchronizationDlg.h"
#include "tests/support/ScreenPixels.h"

using namespace program_test;

namespace {

class CutLengthTest : public ProgramTest {};

// A window showing its whole file (fitted, beside a second window) shows the whole shorter file after
// a Ctrl+drag block is cut by the menu: the picture is that of Fit to size, the axis ending at the new
// length rather than the old one.
TEST_F(CutLengthTest, WholeFileViewShowsTheShorterFile)
{
  StartEmpty();
  Frame()->m_nDefaultResolution = 0;  // windows open fitted to their file
  WriteWav(Path("LONG.WAV"), 2, 400000);
  WriteWav(Path("OTHER.WAV"), 2, 50000);
  CWaveWnd* pWave = Open(Path("LONG.WAV"));
  ASSERT_NE(pWave, nullptr);
  ASSERT_NE(Open(Path("OTHER.WAV")), nullptr);
  ClickCaption(pWave);
  DragBlock(pWave);
  const int nCut = pWave->GetBlockEnd() - pWave->GetBlockStart() + 1;
  ASSERT_GT(nCut, 100000);
  ChooseCommand(ID_CHART_CUT);
  ASSERT_EQ(pWave->GetLength(), 400000 - nCut);
  const std::vector<DWORD> shown = ClientPixels(pWave);
  EXPECT_TRUE(shown == FitPixels(pWave));
}

// Edit > Undo of that Cut brings the cut frames back into view: a window that showed its whole file
// shows the whole restored file, and one zoomed in gets back the scroll range it had before the Cut.
TEST_F(CutLengthTest, UndoOfACutShowsTheRestoredLength)
{
  StartEmpty();
  Frame()->m_nDefaultResolution = 0;
  WriteWav(Path("FITTED.WAV"), 2, 400000);
  WriteWav(Path("ZOOMED.WAV"), 2, 400000);
  WriteWav(Path("OTHER.WAV"), 2, 50000);
  Frame()->RestoreSync(SYNC_NONE);
  CWaveWnd* pFitted = Open(Path("FITTED.WAV"));
  Frame()->m_nDefaultResolution = 100;
  CWaveWnd* pZoomed = Open(Path("ZOOMED.WAV"));
  ASSERT_TRUE(pFitted && pZoomed);
  ASSERT_NE(Open(Path("OTHER.WAV")), nullptr);
  for (CWaveWnd* pWave : {pFitted, pZoomed}) {
    SCOPED_TRACE(pWave == pFitted ? "fitted" : "zoomed in");
    ClickCaption(pWave);
    int nMin = 0, nRangeBefore = 0, nRangeAfter = 0;
    ::GetScrollRange(pWave->m_hWnd, SB_HORZ, &nMin, &nRangeBefore);
    DragBlock(pWave);
    ChooseCommand(ID_CHART_CUT);
    ASSERT_LT(pWave->GetLength(), 400000);
    ChooseCommand(ID_CHART_UNDO);
    ASSERT_EQ(pWave->GetLength(), 400000);
    ::GetScrollRange(pWave->m_hWnd, SB_HORZ, &nMin, &nRangeAfter);
    if (pWave == pFitted) {
      const std::vector<DWORD> shown = ClientPixels(pWave);
      EXPECT_TRUE(shown == FitPixels(pWave));
    } else {
      EXPECT_GT(nRangeBefore, 0);
      EXPECT_EQ(nRangeAfter, nRangeBefore);
    }
  }
}

}  // namespace
