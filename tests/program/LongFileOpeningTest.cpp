// A long file opened through File > Open before its peak summary is built: the window is there and
// answers the keys at once, draws the rest of its wave as the summary comes, and ends as a plain read
// of the samples draws it.
#include "ProgramTestSupport.h"

#include "core/PeakSummary.h"
#include "tests/support/ScreenPixels.h"

using namespace program_test;

namespace {

class LongFileOpeningTest : public ProgramTest {
 protected:
  void SetUp() override
  {
    ProgramTest::SetUp();
    // The file dialogs answer from the test's script.
    OrvaSetFileDialogProc(m_pfnFileDialog);
    StartEmpty();
  }
  void TearDown() override
  {
    CPeakSummary::HoldBuilds(FALSE);
    ProgramTest::TearDown();
  }
};

}  // namespace

TEST_F(LongFileOpeningTest, OpensAndTakesKeysBeforeItsSummaryIsBuiltAndEndsAsAPlainRead)
{
  WriteWav(Path("short.wav"), 1, 16, 22050, 22050 * 5, SpikyNoise);
  WriteWav(Path("long.wav"), 2, 16, 44100, 44100 * 150, SpikyNoise);
  const uint64_t shortHash = HashOf(Path("short.wav")), longHash = HashOf(Path("long.wav"));
  CWaveWnd* pShort = Open(Path("short.wav"));
  ASSERT_NE(pShort, nullptr);

  CPeakSummary::HoldBuilds(TRUE);
  COrvaCommonDialogScript files;
  files.Answer(dir.string(), {"long.wav"});
  ChooseCommand(ID_FILE_OPEN, FALSE, FALSE);
  Pump();
  ASSERT_EQ(files.Dialogs().size(), 1u);
  auto* pLong = dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(Path("long.wav").c_str()));
  ASSERT_NE(pLong, nullptr);
  ASSERT_EQ(Active(), pLong);
  CRect client;
  pLong->GetClientRect(&client);
  const int nRight = client.right - 20;

  // The whole file in view: its start is drawn from the samples, its end is left for the summary.
  const auto items = ContextMenu(pLong, 4);
  ASSERT_GT(items.size(), 4u);
  ASSERT_EQ(items[4].first, UINT(ID_CHART_FIT_TO_SIZE));
  EXPECT_EQ(HorzInfo(pLong).nMax, 0);
  EXPECT_TRUE(DrawsWaveAt(pLong, 100));
  EXPECT_FALSE(DrawsWaveAt(pLong, nRight));
  // Page Down zooms in, Page Up out again: the bar follows while nothing is built.
  Keys({VK_NEXT});
  const SCROLLINFO in = HorzInfo(pLong);
  EXPECT_GT(in.nMax, int(in.nPage));
  Keys({VK_END});
  EXPECT_GT(HorzInfo(pLong).nPos, 0);
  Keys({VK_HOME, VK_PRIOR});
  EXPECT_EQ(HorzInfo(pLong).nMax, 0);

  CPeakSummary::HoldBuilds(FALSE);
  ASSERT_TRUE(pLong->GetWaveFile().GetPeakSummary()->WaitUntilBuilt());
  // The window draws what the summary brings by itself, at its next ticks.
  OrvaRunFor(400);
  const std::vector<DWORD> drawn = ClientPixels(pLong);
  EXPECT_TRUE(DrawsWaveAt(pLong, nRight));
  pLong->GetWaveFile().KeepPeakSummary(FALSE);
  EXPECT_TRUE(FitPixels(pLong) == drawn);
  EXPECT_EQ(HashOf(Path("short.wav")), shortHash);
  EXPECT_EQ(HashOf(Path("long.wav")), longHash);
}
