// A long file opened through File > Open before its peak summary is built: the window is there and
// answers the keys at once, draws the rest of its wave as the summary comes, and ends as a plain read
// of the samples draws it.
#include "ProgramTestSupport.h"

#include "core/PeakSummary.h"
#include "tests/support/ScreenPixels.h"
#include "ui/ProgramState.h"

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

// Quiet noise with spikes at scattered frames, so that a column made from the wrong frames shows.
int Spikes(int frame, int channel)
{
  uint32_t h = uint32_t(frame) * 2654435761u ^ uint32_t(channel) * 40503u;
  h ^= h >> 15;
  h *= 2246822519u;
  h ^= h >> 13;
  if ((h & 0xFFF) == 0) return int(h >> 16) - 32768;
  return int(h >> 27) - 16;
}

// How many pixels of the wave's colour the client column x shows.
int WavePixelsAt(CWnd* pWnd, int x)
{
  const COLORREF c = ChartColors[CHART_FOREGROUND];
  const DWORD fg = DWORD(GetRValue(c)) << 16 | DWORD(GetGValue(c)) << 8 | GetBValue(c);
  CRect client;
  pWnd->GetClientRect(&client);
  int n = 0;
  for (int y = 2; y < client.Height() - 30; ++y) {
    POINT p{x, y};
    pWnd->ClientToScreen(&p);
    n += OrvaScreenPixel(p.x, p.y) == fg;
  }
  return n;
}

SCROLLINFO HorizontalBar(CWnd* pWnd)
{
  SCROLLINFO si = {sizeof si, SIF_ALL};
  ::GetScrollInfo(pWnd->m_hWnd, SB_HORZ, &si);
  return si;
}

}  // namespace

TEST_F(LongFileOpeningTest, OpensAndTakesKeysBeforeItsSummaryIsBuiltAndEndsAsAPlainRead)
{
  WriteWav(Path("short.wav"), 1, 16, 22050, 22050 * 5, Spikes);
  WriteWav(Path("long.wav"), 2, 16, 44100, 44100 * 150, Spikes);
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
  EXPECT_EQ(HorizontalBar(pLong).nMax, 0);
  EXPECT_GT(WavePixelsAt(pLong, 100), 4);
  EXPECT_LE(WavePixelsAt(pLong, nRight), 4);
  // Page Down zooms in, Page Up out again: the bar follows while nothing is built.
  Keys({VK_NEXT});
  const SCROLLINFO in = HorizontalBar(pLong);
  EXPECT_GT(in.nMax, int(in.nPage));
  Keys({VK_END});
  EXPECT_GT(HorizontalBar(pLong).nPos, 0);
  Keys({VK_HOME, VK_PRIOR});
  EXPECT_EQ(HorizontalBar(pLong).nMax, 0);

  CPeakSummary::HoldBuilds(FALSE);
  ASSERT_TRUE(pLong->GetWaveFile().GetPeakSummary()->WaitUntilBuilt());
  // The window draws what the summary brings by itself, at its next ticks.
  OrvaRunFor(400);
  const std::vector<DWORD> drawn = ClientPixels(pLong);
  EXPECT_GT(WavePixelsAt(pLong, nRight), 4);
  pLong->GetWaveFile().KeepPeakSummary(FALSE);
  EXPECT_TRUE(FitPixels(pLong) == drawn);
  EXPECT_EQ(HashOf(Path("short.wav")), shortHash);
  EXPECT_EQ(HashOf(Path("long.wav")), longHash);
}
