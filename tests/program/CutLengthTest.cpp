// A Cut through the menu: the window's view follows the shorter file.
#include "ProgramTestSupport.h"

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

}  // namespace
