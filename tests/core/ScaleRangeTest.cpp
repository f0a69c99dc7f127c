// Scaling in place: truncation toward zero, clipping in floating point, refused factors, peaks.
#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include "core/ScaleRange.h"
#include "core/WaveFile.h"
#include "tests/support/WavFixture.h"

#include <cmath>
#include <limits>

namespace {

struct Case {
  int bits;
  int sample;  // signed 16-bit value or 8-bit byte
  float factor;
  // In the same form as the sample: for 8 bits the unsigned byte, where 128 is silence.
  int expected;
};

TEST(ScaleRange, TruncatesAndClipsWithoutWrapping)
{
  // 3 x 0.5 = 1.5 gives 1 and -1.5 gives -1, so neither is rounded down or to nearest. 8-bit bytes
  // scale about 128: 160 is 32 above it, halved to 16, giving 144; 200 doubled would be 272 and
  // stops at 255.
  const Case cases[] = {{16, 20000, 2.0f, 32767}, {16, -20000, 2.0f, -32768}, {16, 3, 0.5f, 1},
                        {16, -3, 0.5f, -1},       {16, 1000, 1e30f, 32767},   {16, -1000, 1e30f, -32768},
                        {8, 200, 2.0f, 255},      {8, 10, 2.0f, 0},           {8, 160, 0.5f, 144},
                        {8, 1, 1e30f, 0}};
  CScratchFolder folder;
  for (const Case& c : cases) {
    std::string path = folder / "s.wav";
    WriteWav(path, 1, c.bits, 8000, 3,
             [&](int f, int) { return f == 1 ? c.sample : (c.bits == 8 ? 128 : 0); });
    CWaveFile file;
    ASSERT_TRUE(file.Open(path.c_str(), DISKFILE_MODE_READWRITE));
    // The end frame is exclusive: 1 to 2 covers just the middle frame, and the result counts the
    // frames scaled.
    EXPECT_EQ(ScaleRangeInPlace(1, 2, &file, c.factor, nullptr, nullptr), 1);
    file.Close();
    std::vector<uint8_t> bytes = ReadBytes(path);
    // Samples follow a 44-byte header, so mono frame 1 is byte 45, or bytes 46 and 47, low byte
    // first. The int16_t cast restores the sign.
    int v = c.bits == 8 ? bytes[45] : int(int16_t(bytes[46] | (bytes[47] << 8)));
    EXPECT_EQ(v, c.expected) << c.bits << " " << c.sample << " x " << c.factor;
  }
}

TEST(ScaleRange, FactorsThatAreNotFiniteChangeNothing)
{
  CScratchFolder folder;
  std::string path = folder / "s.wav";
  WriteWav(path, 2, 16, 8000, 100, [](int f, int c) { return f * 10 - c; });
  std::vector<uint8_t> before = ReadBytes(path);
  CWaveFile file;
  ASSERT_TRUE(file.Open(path.c_str(), DISKFILE_MODE_READWRITE));
  // Unlike the huge but finite 1e30 above, which clips, these give a count of 0.
  for (float f : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                  -std::numeric_limits<float>::infinity()})
    EXPECT_EQ(ScaleRangeInPlace(0, 100, &file, f, nullptr, nullptr), 0);
  file.Close();
  EXPECT_EQ(ReadBytes(path), before);
}

TEST(ScaleRange, PeakIsTheLargestMagnitudeAsASigned16BitValue)
{
  CScratchFolder folder;
  struct {
    int bits, a, b;
    // -32768 keeps its sign because 32768 does not fit a short. 8-bit peaks are distances from
    // 128, not widened: byte 0 gives 128.
    short peak;
  } cases[] = {{16, 16384, -100, 16384}, {16, 5, -32768, -32768}, {8, 192, 128, 64}, {8, 130, 0, 128}};
  for (auto& c : cases) {
    std::string path = folder / "p.wav";
    WriteWav(path, 2, c.bits, 8000, 50,
             [&](int f, int ch) { return f == 20 ? (ch ? c.b : c.a) : (c.bits == 8 ? 128 : 0); });
    CWaveFile file;
    ASSERT_TRUE(file.Open(path.c_str(), DISKFILE_MODE_READ));
    short nPeak = 0;
    ASSERT_TRUE(FindPeakInRange(0, 50, &file, nPeak));
    EXPECT_EQ(nPeak, c.peak) << c.bits << " " << c.a << " " << c.b;
    // Starts just past the loud frame 20; nPeak still holds the earlier peak, so silence must
    // overwrite it with 0.
    ASSERT_TRUE(FindPeakInRange(21, 50, &file, nPeak));
    EXPECT_EQ(nPeak, 0);
    file.Close();
  }
}

}  // namespace
