#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

#include "DeHissTestSupport.h"
#include "restoration/DeHissEngine.h"
#include "restoration/MemoryDeHissIO.h"
#include "restoration/NoisePrint.h"

using namespace dehisstest;

namespace {

std::vector<SHORT> TestSignal(int frames, int channels, uint64_t seed)
{
  std::vector<double> n = WhiteNoise(frames * channels, 800.0, seed);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      n[size_t(i * channels + c)] += 6000.0 * std::sin(2 * kPi * (440.0 + 300 * c) * i / 22050.0);
  return ToShort(n);
}

// A record that leaves the signal as it is: a threshold of nearly nothing and no carving.
CDeHissParams Transparent(int frameSize, int overlay)
{
  CDeHissParams p;
  p.m_fStrength = -20.0f;
  p.m_nCarving = 0;
  p.m_nHissColour = 0;
  p.m_nFrameSize = frameSize;
  p.m_nOverlay = overlay;
  return p;
}

}  // namespace

TEST(DeHissEngine, DefaultRecordGivesDocumentedSettings)
{
  CMemoryDeHissIO io(1, 22050, 16);
  io.SetSource16(TestSignal(22050, 1, 1));
  CDeHissParams p;
  p.m_nStart = 0;
  p.m_nEnd = 22050;
  CDeHissEngine engine(io, &p);
  ASSERT_TRUE(engine.IsInitialised());
  EXPECT_EQ(engine.GetFrameSize(), 512);
  EXPECT_EQ(engine.GetOverlap(), 128);
  EXPECT_EQ(engine.GetSmoothing(), 15);

  struct Case {
    int size, overlay, n, o, s;
  };
  const Case cases[] = {
    {0, 1, 128, 24, 104}, {1, 0, 256, 32, 224}, {4, 4, 2048, 1024, 1024}, {7, 9, 256, 64, 192}};
  for (const Case& c : cases) {
    CDeHissParams q;
    q.m_nStart = 0;
    q.m_nEnd = 22050;
    q.m_nFrameSize = c.size;
    q.m_nOverlay = c.overlay;
    CDeHissEngine e(io, &q);
    ASSERT_TRUE(e.IsInitialised());
    EXPECT_EQ(e.GetFrameSize(), c.n);
    EXPECT_EQ(e.GetOverlap(), c.o);
    EXPECT_EQ(e.GetStep(), c.s);
  }
}

// The last frame of a run can convert up to O/2 positions past the usual join; they are joined
// like the rest, not left with their low part only.
// Only mono and stereo are processed: a third channel is never written on as silence.
TEST(DeHissEngine, MoreThanTwoChannelsAreRefusedAtTheStart)
{
  CMemoryDeHissIO io(3, 22050, 16);
  io.m_source.assign(size_t(22050) * 3 * 2, 0);
  CDeHissParams p;
  p.m_nStart = 0;
  p.m_nEnd = 22050;
  CDeHissEngine engine(io, &p);
  EXPECT_FALSE(engine.IsInitialised());
  EXPECT_EQ(io.m_errors, std::vector<UINT>{IDS_DEHISS_BAD_FORMAT});
  EXPECT_TRUE(io.m_result.empty());
}

TEST(DeHissEngine, TransparentUpToTheLastSample)
{
  for (int frames : {12000, 69990, 70000, 70010}) {
    SCOPED_TRACE(frames);
    const std::vector<SHORT> src = TestSignal(frames, 1, 3);
    CMemoryDeHissIO io(1, 22050, 16);
    io.SetSource16(src);
    CDeHissParams p = Transparent(2, 2);
    p.m_nStart = 0;
    p.m_nEnd = frames;
    CDeHissEngine engine(io, &p);
    ASSERT_TRUE(engine.IsInitialised());
    ASSERT_TRUE(engine.Process(nullptr));
    const std::vector<SHORT> out = io.Result16();
    ASSERT_EQ(out.size(), src.size());
    int worst = 0;
    for (int i = frames - 600; i < frames; ++i)
      worst = std::max(worst, std::abs(out[size_t(i)] - src[size_t(i)]));
    EXPECT_LE(worst, 2);
  }
}

// With nothing to remove the engine gives back its input: checks the transform layout, the
// ring and centre rows, the joins and which frames are written.
TEST(DeHissEngine, TransparentWhenThereIsNothingToRemove)
{
  struct Case {
    int channels, bits, size, overlay;
  };
  const Case cases[] = {{1, 16, 0, 1}, {1, 16, 2, 2}, {1, 16, 4, 4},
                        {2, 16, 1, 0}, {2, 16, 3, 3}, {1, 8, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " ch " << c.bits << " bits size " << c.size
                                    << " overlay " << c.overlay);
    const int frames = 30000;
    CMemoryDeHissIO io(c.channels, 22050, c.bits);
    std::vector<SHORT> src = TestSignal(frames, c.channels, 2);
    if (c.bits == 16) {
      io.SetSource16(src);
    } else {
      io.m_source.resize(src.size());
      for (size_t i = 0; i < src.size(); ++i) io.m_source[i] = BYTE(src[i] / 256 + 128);
    }
    CDeHissParams p = Transparent(c.size, c.overlay);
    p.m_nStart = 0;
    p.m_nEnd = frames;
    CDeHissEngine engine(io, &p);
    ASSERT_TRUE(engine.IsInitialised());
    float ratio = -1;
    ASSERT_TRUE(engine.Process(&ratio));
    EXPECT_FALSE(engine.IsInterrupted());
    ASSERT_EQ(io.m_result.size(), io.m_source.size());
    int worst = 0;
    // The level match starts from 1.0 and settles within a few thousand samples.
    const size_t from = size_t(6000 * c.channels);
    for (size_t i = from; i < io.m_source.size() / (c.bits / 8); ++i) {
      int a, b;
      if (c.bits == 16) {
        a = io.Result16()[i];
        b = src[i];
      } else {
        a = io.m_result[i];
        b = io.m_source[i];
      }
      worst = std::max(worst, std::abs(a - b));
      if (worst > 2) break;
    }
    EXPECT_LE(worst, 2);
    EXPECT_GE(ratio, 0.0f);
  }
}

TEST(DeHissEngine, DigitalSilenceStaysSilent)
{
  CMemoryDeHissIO io(2, 44100, 16);
  io.SetSource16(std::vector<SHORT>(2 * 40000, 0));
  CDeHissParams p;
  p.m_nStart = 0;
  p.m_nEnd = 40000;
  CDeHissEngine engine(io, &p);
  ASSERT_TRUE(engine.Process(nullptr));
  ASSERT_EQ(io.m_result.size(), io.m_source.size());
  EXPECT_TRUE(std::all_of(io.m_result.begin(), io.m_result.end(), [](BYTE b) { return b == 0; }));
  EXPECT_FLOAT_EQ(engine.GetLevelRatio(0), 1.0f);
}
