// A long file drawn from its peak summary looks exactly as when drawn from the samples, before and
// after an edit.
#include "WindowsTestSupport.h"

#include "platform/base/MemoryFaults.h"
#include "tests/support/ScreenPixels.h"
#include "ui/ProgramState.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

TEST_F(WindowsTest, FitOnALongFileDrawsTheSameWithAndWithoutTheSummary)
{
  std::string path = Path("long.wav");
  WriteWav(path, 2, 16, 44100, 44100 * 60, SpikyNoise);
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
      int v = SpikyNoise(f, ch);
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

namespace {

// Keeps every peak summary from being built while it lives.
struct HeldBuilds {
  HeldBuilds() { CPeakSummary::HoldBuilds(TRUE); }
  ~HeldBuilds() { CPeakSummary::HoldBuilds(FALSE); }
};

// Keeps a long file's window open until its summary is built, and closes it, which stores the summary.
void StoreSummaryOf(CWaveWnd* pWnd)
{
  ASSERT_NE(pWnd, nullptr);
  ASSERT_TRUE(pWnd->GetWaveFile().GetPeakSummary()->WaitUntilBuilt());
  pWnd->DestroyWindow();
  OrvaRunUntilIdle();
}

// Once the summary is built and the window's timer has drawn what was left (the wave shows at
// nColumn), the window draws as when read whole without the summary.
void ExpectEndsAsAWholeRead(CWaveWnd* pWnd, int nColumn)
{
  ASSERT_TRUE(pWnd->GetWaveFile().GetPeakSummary()->WaitUntilBuilt());
  OrvaRunFor(400);
  const std::vector<DWORD> drawn = ClientPixels(pWnd);
  EXPECT_TRUE(DrawsWaveAt(pWnd, nColumn));
  pWnd->GetWaveFile().KeepPeakSummary(FALSE);
  pWnd->Reload();
  OrvaRunUntilIdle();
  EXPECT_TRUE(ClientPixels(pWnd) == drawn);
}

}  // namespace

// A long file is drawn at once as far as its samples can be read quickly, and the rest as the peak
// summary is built; then it looks as when drawn whole.
TEST_F(WindowsTest, ALongFileIsDrawnAsItsSummaryIsBuiltAndEndsAsAWholeRead)
{
  std::string path = Path("long.wav"), copy = Path("copy.wav");
  WriteWav(path, 2, 16, 44100, 44100 * 120, SpikyNoise);
  std::filesystem::copy_file(path, copy);
  CWaveWnd* pWnd = nullptr;
  {
    HeldBuilds held;
    pWnd = Open(path, 800, 400);
    ASSERT_NE(pWnd, nullptr);
    pWnd->OnFitToSize();
    OrvaRunUntilIdle();
    // The start is drawn, the end is left empty.
    EXPECT_TRUE(DrawsWaveAt(pWnd, 100));
    EXPECT_FALSE(DrawsWaveAt(pWnd, 700));
    EXPECT_FALSE(DrawsWaveAt(pWnd, 790));
  }
  ASSERT_TRUE(pWnd->GetWaveFile().GetPeakSummary()->WaitUntilBuilt());
  // The next tick of the window's timer draws the rest.
  OrvaRunFor(400);
  const std::vector<DWORD> progressive = ClientPixels(pWnd);
  EXPECT_TRUE(DrawsWaveAt(pWnd, 790));
  EXPECT_TRUE(FitPixels(pWnd) == progressive);
  pWnd->GetWaveFile().KeepPeakSummary(FALSE);
  EXPECT_TRUE(FitPixels(pWnd) == progressive);

  // Zooming in and scrolling while the columns wait keep them in their places.
  {
    HeldBuilds held;
    pWnd = Open(copy, 800, 400);
    ASSERT_NE(pWnd, nullptr);
    pWnd->OnFitToSize();
    OrvaRunUntilIdle();
    pWnd->SendMessage(WM_KEYDOWN, VK_NEXT, 0);
    pWnd->SendMessage(WM_KEYUP, VK_NEXT, 0);
    OrvaRunUntilIdle();
    EXPECT_FALSE(DrawsWaveAt(pWnd, 790));
    pWnd->SendMessage(WM_HSCROLL, SB_PAGERIGHT, 0);
    OrvaRunUntilIdle();
    pWnd->SendMessage(WM_HSCROLL, SB_PAGELEFT, 0);
    pWnd->SendMessage(WM_HSCROLL, SB_LINELEFT, 0);
    OrvaRunUntilIdle();
  }
  ASSERT_TRUE(pWnd->GetWaveFile().GetPeakSummary()->WaitUntilBuilt());
  OrvaRunFor(400);
  const std::vector<DWORD> zoomed = ClientPixels(pWnd);
  pWnd->GetWaveFile().KeepPeakSummary(FALSE);
  pWnd->Reload();
  OrvaRunUntilIdle();
  EXPECT_TRUE(ClientPixels(pWnd) == zoomed);
}

// A long file whose samples are out of the system's cache is not read for a view step: a Fit and
// the zooms after it draw nothing until the summary's builder brings the columns, the ones in view
// first, and the window ends as when drawn whole.
TEST_F(WindowsTest, ALongFileOutOfTheCacheIsDrawnOnlyAsItsSummaryComes)
{
  std::string path = Path("uncached.wav");
  WriteWav(path, 2, 16, 44100, 44100 * 120, SpikyNoise);
  struct Cached {
    ~Cached() { OrvaSetFileFaults(OrvaFileFaults()); }
  } cached;
  OrvaFileFaults faults;
  faults.strPathPart = "uncached.wav";
  faults.bUncached = true;
  OrvaSetFileFaults(faults);
  CWaveWnd* pWnd = nullptr;
  {
    HeldBuilds held;
    pWnd = Open(path, 800, 400);
    ASSERT_NE(pWnd, nullptr);
    pWnd->OnFitToSize();
    OrvaRunUntilIdle();
    EXPECT_FALSE(DrawsWaveAt(pWnd, 100));
    EXPECT_FALSE(DrawsWaveAt(pWnd, 790));
    // Zoomed in at the end of the file.
    pWnd->SendMessage(WM_KEYDOWN, VK_NEXT, 0);
    pWnd->SendMessage(WM_KEYUP, VK_NEXT, 0);
    pWnd->SendMessage(WM_KEYDOWN, VK_END, 0);
    pWnd->SendMessage(WM_KEYUP, VK_END, 0);
    OrvaRunUntilIdle();
    EXPECT_GT(pWnd->GetFirstVisible(), 0);
    EXPECT_FALSE(DrawsWaveAt(pWnd, 400));
  }
  ASSERT_NE(pWnd->GetWaveFile().GetPeakSummary(), nullptr);
  ExpectEndsAsAWholeRead(pWnd, 400);
}

// A long file out of the system's cache whose summary was stored: once the summary is read, the columns
// whose edge samples are not in the cache wait for them to be read ahead (the window's thread does not
// wait for the disk), and every one of them is drawn in the end, as when drawn whole without the summary.
TEST_F(WindowsTest, AStoredSummaryOfAFileOutOfTheCacheDrawsColumnsAsTheirEdgesCome)
{
  // The edges come by the read-ahead, or, where it does not keep them in the cache, are read at last.
  const struct {
    const char* name;
    bool bPrefetchLost;
    DWORD dwWait;
  } cases[] = {{"coldstored.wav", false, 400}, {"lostahead.wav", true, 2000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Path(c.name);
    WriteWav(path, 2, 16, 44100, 44100 * 120, SpikyNoise);
    StoreSummaryOf(Open(path, 800, 400));
    CWaveWnd* pWnd = nullptr;
    struct Cached {
      ~Cached() { OrvaSetFileFaults(OrvaFileFaults()); }
    } cached;
    OrvaFileFaults faults;
    faults.strPathPart = c.name;
    faults.bUncached = true;
    faults.bPrefetchLost = c.bPrefetchLost;
    OrvaSetFileFaults(faults);
    {
      HeldBuilds held;
      pWnd = Open(path, 800, 400);
      ASSERT_NE(pWnd, nullptr);
      ASSERT_TRUE(pWnd->GetWaveFile().IsPeakSummaryLoading());
      pWnd->OnFitToSize();
      // Zoomed in at the end of the file: columns of a few blocks, most with samples at their edges.
      pWnd->SendMessage(WM_KEYDOWN, VK_NEXT, 0);
      pWnd->SendMessage(WM_KEYUP, VK_NEXT, 0);
      pWnd->SendMessage(WM_KEYDOWN, VK_END, 0);
      pWnd->SendMessage(WM_KEYUP, VK_END, 0);
      OrvaRunUntilIdle();
      EXPECT_FALSE(DrawsWaveAt(pWnd, 400));
    }
    ASSERT_TRUE(pWnd->GetWaveFile().GetPeakSummary()->WaitUntilBuilt());
    // One tick of the window's timer with the summary read: the columns it gives whole are drawn, the
    // others wait.
    pWnd->SendMessage(WM_TIMER, 99, 0);
    pWnd->UpdateWindow();
    const std::vector<DWORD> first = ClientPixels(pWnd);
    OrvaRunFor(c.dwWait);
    const std::vector<DWORD> drawn = ClientPixels(pWnd);
    EXPECT_TRUE(DrawsWaveAt(pWnd, 400));
    EXPECT_FALSE(first == drawn) << "edge samples out of the cache were read at once";
    pWnd->GetWaveFile().KeepPeakSummary(FALSE);
    pWnd->Reload();
    OrvaRunUntilIdle();
    EXPECT_TRUE(ClientPixels(pWnd) == drawn);
    pWnd->DestroyWindow();
    OrvaRunUntilIdle();
  }
}

// With the system slow to give the summary's values their pages (first touches of the values' blocks
// held, as of a long file's large pages), the builder waits for them before it takes the lock the
// window asks through: a Fit draws at once what it can read, and the window ends as when drawn whole.
TEST_F(WindowsTest, ALongFileIsDrawnWhileTheSummarysMemoryIsSlowToCome)
{
  std::string path = Path("slowmemory.wav");
  WriteWav(path, 2, 16, 44100, 44100 * 120, SpikyNoise);
  OrvaMemoryFaults faults;
  faults.nHoldBlocksFrom = 64 << 10;  // the values' (80 KB), not the flags'
  if (!OrvaSetMemoryFaults(faults)) GTEST_SKIP() << "no way to hold pages here";
  std::mutex lock;
  std::condition_variable wake;
  bool bFitDone = false;
  // Lets the pages go after the Fit, or after 5 s if the Fit waits for them.
  std::thread release([&] {
    std::unique_lock<std::mutex> guard(lock);
    wake.wait_for(guard, std::chrono::seconds(5), [&] { return bFitDone; });
    OrvaSetMemoryFaults(OrvaMemoryFaults());
  });
  CWaveWnd* pWnd = Open(path, 800, 400);
  // The builder has reached its first touch of the values.
  for (int i = 0; i < 5000 && OrvaHeldFirstTouches() == 0; ++i) Sleep(1);
  const bool bBuilderHeld = OrvaHeldFirstTouches() > 0;
  if (pWnd) {
    pWnd->OnFitToSize();
    OrvaRunUntilIdle();
  }
  const bool bStillHeld = OrvaHeldFirstTouches() > 0;
  {
    std::lock_guard<std::mutex> guard(lock);
    bFitDone = true;
  }
  wake.notify_all();
  release.join();
  ASSERT_NE(pWnd, nullptr);
  EXPECT_TRUE(bBuilderHeld);
  EXPECT_TRUE(bStillHeld) << "the Fit waited for the builder's memory";
  EXPECT_TRUE(DrawsWaveAt(pWnd, 100));
  ExpectEndsAsAWholeRead(pWnd, 790);
}

// A file short enough is drawn whole at once, whether or not its summary is built.
TEST_F(WindowsTest, AShortFileIsDrawnWholeBeforeItsSummaryIsBuilt)
{
  std::string path = Path("short.wav");
  WriteWav(path, 2, 16, 44100, 44100 * 20, SpikyNoise);
  HeldBuilds held;
  CWaveWnd* pWnd = Open(path, 800, 400);
  ASSERT_NE(pWnd, nullptr);
  const std::vector<DWORD> first = FitPixels(pWnd);
  EXPECT_TRUE(DrawsWaveAt(pWnd, 790));
  pWnd->GetWaveFile().KeepPeakSummary(FALSE);
  EXPECT_TRUE(FitPixels(pWnd) == first);
}

// A long file whose summary was stored opens without waiting for the summary to be read: the window
// is there with its wave left empty, and the wave is drawn once the summary is read, as when drawn whole.
TEST_F(WindowsTest, ALongFileOpensBeforeItsStoredSummaryIsRead)
{
  std::string path = Path("stored.wav");
  WriteWav(path, 2, 16, 44100, 44100 * 60, SpikyNoise);
  CWaveWnd* pWnd = Open(path, 800, 400);
  ASSERT_NE(pWnd, nullptr);
  ASSERT_TRUE(pWnd->GetWaveFile().GetPeakSummary()->WaitUntilBuilt());
  const std::vector<DWORD> whole = FitPixels(pWnd);
  pWnd->DestroyWindow();  // the built summary is stored
  OrvaRunUntilIdle();
  {
    HeldBuilds held;
    // Should the opening wait for the summary after all, the hold ends in a while: it finds the
    // summary read.
    std::mutex lock;
    std::condition_variable ended;
    bool bEnded = false;
    std::thread watchdog([&] {
      std::unique_lock<std::mutex> guard(lock);
      if (!ended.wait_for(guard, std::chrono::seconds(10), [&] { return bEnded; }))
        CPeakSummary::HoldBuilds(FALSE);
    });
    pWnd = Open(path, 800, 400);
    const bool bLoading = pWnd && pWnd->GetWaveFile().IsPeakSummaryLoading();
    if (pWnd) {
      pWnd->OnFitToSize();
      OrvaRunUntilIdle();
    }
    const bool bDrawn = pWnd && DrawsWaveAt(pWnd, 400);
    {
      std::lock_guard<std::mutex> guard(lock);
      bEnded = true;
    }
    ended.notify_all();
    watchdog.join();
    ASSERT_NE(pWnd, nullptr);
    EXPECT_TRUE(bLoading) << "the opening waited for the stored summary";
    EXPECT_FALSE(bDrawn);
  }
  ASSERT_TRUE(pWnd->GetWaveFile().GetPeakSummary()->WaitUntilBuilt());
  OrvaRunFor(100);
  EXPECT_TRUE(ClientPixels(pWnd) == whole);
}
