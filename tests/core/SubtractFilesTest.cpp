// The difference of two wave files: wrapping per sample size, as long as the shorter input, in A's format.
#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include "core/SubtractFiles.h"
#include "core/WaveFile.h"
#include "tests/support/WavFixture.h"

TEST(SubtractFiles, WrapsPerSampleSizeOverTheShorterFile)
{
  // 8-bit samples are stored around 128, so the result is a - b + 128 modulo 256: 200 - 100 gives
  // 228, and 0 - 255 gives -127, stored as 129. In 16 bits -32768 - 1 wraps to 32767 instead of
  // being clamped.
  struct {
    int bits, a, b, expected;  // signed 16-bit values or 8-bit stored bytes
  } cases[] = {{16, 1000, 300, 700}, {16, -32768, 1, 32767}, {16, 32767, -1, -32768},
               {8, 200, 100, 228},   {8, 0, 255, 129},       {8, 128, 128, 128}};
  CScratchFolder folder;
  for (auto& c : cases) {
    std::string pa = folder / "a.wav", pb = folder / "b.wav", po = folder / "d.wav";
    WriteWav(pa, 2, c.bits, 8000, 5, [&](int, int) { return c.a; });
    WriteWav(pb, 2, c.bits, 8000, 3, [&](int, int) { return c.b; });
    CWaveFile a, b, out;
    ASSERT_TRUE(a.Open(pa.c_str(), DISKFILE_MODE_READ));
    ASSERT_TRUE(b.Open(pb.c_str(), DISKFILE_MODE_READ));
    ASSERT_TRUE(out.Open(po.c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE));
    EXPECT_EQ(SubtractFiles(a, b, out, nullptr, nullptr), SubtractResult::Done);
    out.Close();
    std::vector<uint8_t> bytes = ReadBytes(po);
    const int nSampleBytes = c.bits / 8;
    // A has 5 frames and B has 3, so 3 stereo frames come out: 44 + 12 = 56 bytes in 16 bits, 44 +
    // 6 = 50 in 8 bits.
    ASSERT_EQ(bytes.size(), 44u + 3u * 2 * nSampleBytes) << c.bits << " " << c.a << " - " << c.b;
    for (int i = 0; i < 6; ++i) {
      const uint8_t* p = &bytes[44 + size_t(i * nSampleBytes)];
      // The cast to int16_t restores the sign of the sample, which is stored low byte first.
      int v = c.bits == 8 ? p[0] : int(int16_t(p[0] | p[1] << 8));
      EXPECT_EQ(v, c.expected) << c.bits << " " << c.a << " - " << c.b;
    }
  }
}
