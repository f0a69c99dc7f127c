// Waits that wake: the wake signal itself, and a processor between two memory ends that must be
// woken by its producer and its reader every round, not by a timeout.
#include "StreamTestSupport.h"

#include "core/LockScope.h"
#include "core/WakeSignal.h"
#include "core/WaveBufferFeed.h"

#include <chrono>
#include <thread>

namespace {

TEST(WakeSignalTest, WaitEndsOnANotifyOfAnyOfItsSignalsSinceItWasMade)
{
  CWakeSignal a, b;
  a.Notify();  // nobody waits: nothing is kept for later waits
  {
    CWakeWait wait({&a, nullptr, &b});
    EXPECT_FALSE(wait.Wait(1));
    b.Notify();  // between the caller's test and its sleep: not lost
    EXPECT_TRUE(wait.Wait(60000));
    EXPECT_FALSE(wait.Wait(1)) << "a notify wakes one Wait";
    std::thread producer([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      a.Notify();
    });
    EXPECT_TRUE(wait.Wait(60000));
    producer.join();
  }
  a.Notify();  // the wait is gone: nothing refers to it any more
}

// Each round the owner writes one feed block and drains the sink; the processor sleeps on the
// empty feed and on the full sink in between. A wait that only its timeout ends would cost a
// tenth of a second per round.
TEST(ProcessorWakeTest, MemoryEndsWakeTheProcessorEveryRound)
{
  const int kRounds = 30;
  const int kBlock = 8192;
  WAVEFORMATEX format = {WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
  CWaveHeader header(format);
  CWaveBufferFeed feed;
  feed.m_buffer.SetFormat(&header);
  CWaveBufferSink sink;
  CSoundProcessor* pProcessor = StartSoundProcessor();
  feed.AttachTo(pProcessor);
  sink.AttachTo(pProcessor);
  PostThreadMessage(pProcessor->m_nThreadID, WM_PROCESSOR_START, 0, 0);

  std::vector<int16_t> input = Ramp(kRounds * kBlock, 3), output;
  auto drain = [&] {
    CCountedLockScope scope(sink.m_buffer.m_lock);
    int n = sink.m_buffer.GetFrameCount();
    size_t nOld = output.size();
    output.resize(nOld + size_t(n));
    sink.m_buffer.Seek(0);
    sink.m_buffer.Read(output.data() + nOld, n);
    sink.m_buffer.Discard(n);
    sink.m_buffer.Seek(0);
  };
  auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < kRounds; ++r) {
    {
      CCountedLockScope scope(feed.m_buffer.m_lock);
      feed.m_buffer.Seek(feed.m_buffer.GetFrameCount());
      feed.m_buffer.Write(&input[size_t(r) * kBlock], kBlock);
      feed.m_buffer.Seek(0);
    }
    ASSERT_TRUE(WaitFor([&] { return pProcessor->GetFramesRead() == (r + 1) * kBlock; })) << r;
    drain();
  }
  auto elapsed = std::chrono::steady_clock::now() - start;
  feed.SetClosed(TRUE);
  ASSERT_TRUE(WaitFor([&] {
    drain();
    return pProcessor->IsFinished() != FALSE;
  }));
  drain();
  pProcessor->Terminate();
  EXPECT_TRUE(output == input);
  EXPECT_LT(elapsed, std::chrono::milliseconds(kRounds * 100 / 2));
}

}  // namespace
