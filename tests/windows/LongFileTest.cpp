// A long file drawn from its peak summary looks exactly as when drawn from the samples, before and
// after an edit.
#include "WindowsTestSupport.h"

#include "tests/support/ScreenPixels.h"

#include <cstdint>
#include <vector>

namespace {

// Quiet noise with spikes of varied height at scattered frames: any column whose extremes came
// from the wrong frames would be drawn at another height.
int Spiky(int frame, int channel)
{
  uint32_t h = uint32_t(frame) * 2654435761u ^ uint32_t(channel) * 40503u;
  h ^= h >> 15;
  h *= 2246822519u;
  h ^= h >> 13;
  if ((h & 0xFFF) == 0) return int(h >> 16) - 32768;
  return int(h >> 27) - 16;
}

}  // namespace

TEST_F(WindowsTest, FitOnALongFileDrawsTheSameWithAndWithoutTheSummary)
{
  std::string path = Path("long.wav");
  WriteWav(path, 2, 16, 44100, 44100 * 60, Spiky);
  CWaveWnd* pWnd = Open(path, 800, 400);
  ASSERT_NE(pWnd, nullptr);
  CPeakSummary* pSummary = pWnd->GetWaveFile().GetPeakSummary();
  ASSERT_NE(pSummary, nullptr);
  ASSERT_TRUE(pSummary->WaitUntilBuilt());
  const std::vector<DWORD> summary = FitPixels(pWnd);
  ASSERT_GT(pWnd->GetResolution(), 10 * CPeakSummary::kBlockFrames);
  OrvaSaveScreen((dir / "fit.png").c_str());
  pWnd->GetWaveFile().KeepPeakSummary(FALSE);
  EXPECT_TRUE(FitPixels(pWnd) == summary);

  // Muting a block redraws from a summary that is being redone, then from the whole one again.
  pWnd->GetWaveFile().KeepPeakSummary(TRUE);
  pSummary = pWnd->GetWaveFile().GetPeakSummary();
  ASSERT_TRUE(pSummary->WaitUntilBuilt());
  POINT a = Screen(pWnd, 200, 100), b = Screen(pWnd, 333, 100);
  OrvaDrag(a.x, a.y, b.x, b.y);
  OrvaRunUntilIdle();
  ASSERT_TRUE(pWnd->HasBlock());
  pWnd->SendMessage(WM_COMMAND, ID_WAVE_MUTE);
  OrvaRunUntilIdle();
  const std::vector<DWORD> justAfter = FitPixels(pWnd);
  ASSERT_TRUE(pSummary->WaitUntilBuilt());
  const std::vector<DWORD> rebuilt = FitPixels(pWnd);

  pWnd->GetWaveFile().KeepPeakSummary(FALSE);
  const std::vector<DWORD> samples = FitPixels(pWnd);
  EXPECT_TRUE(justAfter == samples);
  EXPECT_TRUE(rebuilt == samples);
  EXPECT_FALSE(summary == samples);  // the mute shows
}

// A zoom out by a whole factor merges the columns it has instead of reading the samples again, and
// draws what a fresh read draws.
TEST_F(WindowsTest, ZoomOutByAWholeFactorDrawsAsAFreshRead)
{
  struct Case {
    int channels, bits, from, factor;
  } cases[] = {{2, 16, 2, 2}, {2, 16, 37, 10}, {1, 8, 5, 3}, {2, 8, 700, 2}, {1, 16, 300, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << "x" << c.bits << " " << c.from << "*" << c.factor);
    std::string path = Path(("zoom" + std::to_string(c.from) + ".wav").c_str());
    WriteWav(path, c.channels, c.bits, 44100, 44100 * 30, [&](int f, int ch) {
      int v = Spiky(f, ch);
      return c.bits == 8 ? 128 + v / 256 : v;
    });
    CWaveWnd* pWnd = Open(path, 800, 400);
    ASSERT_NE(pWnd, nullptr);
    pWnd->GetWaveFile().KeepPeakSummary(FALSE);
    pWnd->SetResolution(c.from);
    pWnd->ScrollToSample(0, 0);
    OrvaRunUntilIdle();
    const int before = pWnd->GetColumnsRead();
    pWnd->SetResolution(c.from * c.factor);
    OrvaRunUntilIdle();
    ASSERT_EQ(pWnd->GetResolution(), c.from * c.factor);
    const int read = pWnd->GetColumnsRead() - before;
    const std::vector<DWORD> merged = ClientPixels(pWnd);
    pWnd->Reload();
    OrvaRunUntilIdle();
    EXPECT_TRUE(ClientPixels(pWnd) == merged);
    // Only the columns past the old view's end are read.
    EXPECT_LE(read, pWnd->GetColumnsRead() - before - read - 800 / c.factor + 2);
  }
}
