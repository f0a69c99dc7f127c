/*
 * Exercises the two ways CSoundEngineBase moves samples: through the callbacks of m_port while
 * that port is active, and otherwise between the wave files in m_pSource and m_pDest. The tests
 * set those members directly.
 */
#include "core/SoundEngineBase.h"

#include <gtest/gtest.h>

#include "CoreTestSupport.h"

TEST(SoundEngineBase, PortWithoutCallbacksReadsNothingAndLeavesTheFormat)
{
  CSoundEngineBase engine;
  EXPECT_TRUE(engine.HasFeedAndSink());
  EXPECT_FALSE(engine.IsCallbackMode());
  engine.m_port.m_bActive = TRUE;
  EXPECT_FALSE(engine.HasFeedAndSink());
  EXPECT_TRUE(engine.IsCallbackMode());
  short buf[4];
  EXPECT_EQ(engine.Read(buf, 2), 0);
  EXPECT_EQ(engine.Write(buf, 2), 0);
  CWaveHeader h;
  h.m_nChannels = 7;
  engine.GetInputFormat(h);
  EXPECT_EQ(h.m_nChannels, 7);
}

namespace {

struct Feed {
  int delivered = 0;
  int limit = 0;
};

int ReadUntilStopped(void* pBuffer, int nFrames, void* pUser)
{
  Feed* feed = (Feed*)pUser;
  // With a limit of 30 and reads of 10 frames, three calls bring the count to 10, 20 and 30, and
  // the fourth throws before it touches the buffer or the count.
  if (feed->delivered >= feed->limit) throw 1;
  std::memset(pBuffer, 0, nFrames * 2);
  feed->delivered += nFrames;
  return nFrames;
}

}  // namespace

TEST(SoundEngineBase, AnIntegerThrownByTheReadCallbackReachesTheCaller)
{
  CSoundEngineBase engine;
  Feed feed;
  feed.limit = 30;
  engine.m_port.m_bActive = TRUE;
  engine.m_port.m_pUser = &feed;
  engine.m_port.m_pfnRead = ReadUntilStopped;
  short buf[10];
  int code = 0;
  try {
    while (engine.Read(buf, 10) > 0) {
    }
  } catch (int n) {
    code = n;
  }
  EXPECT_EQ(code, 1);
  EXPECT_EQ(feed.delivered, 30);
}

TEST(SoundEngineBase, FileModeReadsTheSourceAndWritesTheDestination)
{
  CScratchFolder dir;
  WaveLayout w;
  w.channels = 1;
  WriteAll(dir / "in.wav", BuildWave(w, Samples16({5, 6, 7})));
  CWaveFile in, out;
  ASSERT_TRUE(in.Open((dir / "in.wav").c_str(), DISKFILE_MODE_READ));
  ASSERT_TRUE(out.Open((dir / "out.wav").c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE));
  CSoundEngineBase engine;
  engine.m_pSource = &in;
  engine.m_pDest = &out;
  CWaveHeader h;
  engine.GetInputFormat(h);
  EXPECT_EQ(h.m_nSamplesPerSec, 44100u);
  short buf[8];
  // Seeking counts in frames but returns a byte position: frame 1 of 16-bit mono lies at 44 + 1 *
  // 2 = 46. Two of the three samples remain, so the request for 8 gives 2, starting with 6.
  EXPECT_EQ(engine.SeekInput(1, FILE_BEGIN), 46);
  ASSERT_EQ(engine.Read(buf, 8), 2);
  EXPECT_EQ(buf[0], 6);
  EXPECT_EQ(engine.Write(buf, 2), 2);
  EXPECT_EQ(out.GetLength(), 2);
}
