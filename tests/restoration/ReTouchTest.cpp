// ReTouch: repair of hand-marked samples and large blocks, and the check of
// a detection file before a run.

#include "RestoreSignals.h"
#include "restoration/MemoryRestoreIO.h"
#include "restoration/ReTouchEngine.h"
#include "restoration/StereoEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace restore_test;

namespace {

// Damages synthetic signals whose clean form is known, runs the ReTouch engines on them in memory
// and measures how close the output comes to the clean signal. Each run needs samples, one
// detection byte per frame and m_bDetectionExists in the I/O object, and SetIO before Run. Mono
// results then serve as the reference for the stereo pair. The last test scans detection bytes
// without any run and compares the sum of warning bits.
CDeClickParams ReTouchParams(SHORT nLargeBlockMode)
{
  CDeClickParams p;
  p.m_bDetectAnew = 0;
  p.m_nLargeBlockMode = nLargeBlockMode;
  p.m_bPostFilterOff = 1;
  p.m_bSmoothingOff = 1;
  return p;
}

// Harmonics of a 120-sample period with a white floor of 4 LSB.
std::vector<double> Periodic(int nFrames, unsigned seed)
{
  std::mt19937 rng(seed);
  std::normal_distribution<double> gauss(0.0, 4.0);
  const double amp[6] = {3000, 1800, 1200, 700, 400, 250};
  std::vector<double> x(nFrames);
  for (int t = 0; t < nFrames; t++) {
    double s = 0.0;
    // Partial k repeats every 120 / (k + 1) samples, from 120 down to 20, so the sum repeats after
    // 120 and not sooner. The block test relies on this when it asks for a period divisible by
    // 120.
    for (int k = 0; k < 6; k++) s += amp[k] * std::sin(2 * M_PI * (k + 1) * t / 120.0 + 0.7 * k);
    x[t] = s + gauss(rng);
  }
  return x;
}

double Rms(const std::vector<SHORT>& out, const std::vector<double>& ref, int first, int count)
{
  double sum = 0;
  for (int t = first; t < first + count; t++) sum += std::pow(out[t] - ref[t], 2);
  return std::sqrt(sum / count);
}

double Rms(const std::vector<double>& ref, int first, int count)
{
  double sum = 0;
  for (int t = first; t < first + count; t++) sum += ref[t] * ref[t];
  return std::sqrt(sum / count);
}

}  // namespace

TEST(ReTouch, RepairsTheSamplesMarkedByHand)
{
  const int nFrames = 44100 * 2;
  const std::vector<double> clean[2] = {MusicLike(nFrames, 51), MusicLike(nFrames, 52)};
  std::vector<double> dirty[2] = {clean[0], clean[1]};
  // PlantClicks adds the clicks to dirty in place and returns where they lie; clean stays as the
  // truth to measure against.
  const std::vector<Click> clicks[2] = {PlantClicks(dirty[0], 53, 4), PlantClicks(dirty[1], 54, 4)};
  std::vector<BYTE> marks[2];
  for (int c = 0; c < 2; c++) {
    marks[c].assign(nFrames, 0);
    for (const Click& k : clicks[c])
      for (int t = k.pos; t < k.pos + k.len; t++) marks[c][t] = 0x02;
    // A large-block mark without the marked-sample bit is left alone when large blocks are off.
    for (int t = 30000; t < 30005; t++) marks[c][t] |= 0x04;
  }

  // Mono, each channel.
  std::vector<SHORT> monoOut[2];
  for (int c = 0; c < 2; c++) {
    CMemoryRestoreIO io(1, 44100);
    io.m_source = ToSamples(dirty[c]);
    io.m_detection = marks[c];
    io.m_bDetectionExists = TRUE;
    CReTouchEngine engine;
    engine.SetIO(&io);
    CDeClickParams params = ReTouchParams(-1);
    ASSERT_EQ(RESTORE_DONE, engine.Run(&params, nullptr, "in.wav", "out.wav", "in.det"));
    EXPECT_EQ(marks[c], io.m_detection) << "the detection file is not written";
    ASSERT_EQ(io.m_source.size(), io.m_output.size());
    double err = 0, click = 0;
    long count = 0;
    for (int t = 0; t < nFrames; t++) {
      if (marks[c][t] & 0x02) {
        err += std::pow(io.m_output[t] - clean[c][t], 2);
        click += std::pow(io.m_source[t] - clean[c][t], 2);
        count++;
      } else {
        // Unmarked frames may move by 1 LSB at most. Frames 30000 to 30004 come here too unless a
        // click covers them, because 0x04 alone does not pass the 0x02 test above.
        ASSERT_NEAR(io.m_source[t], io.m_output[t], 1) << t;
      }
    }
    std::printf("channel %d: %ld marked frames, residual rms %.1f, clicks rms %.1f\n", c, count,
                std::sqrt(err / count), std::sqrt(click / count));
    // A ratio of 0.05 asks for the clicks to drop by at least 26 dB.
    EXPECT_LE(std::sqrt(err / count), 0.05 * std::sqrt(click / count));
    monoOut[c] = io.m_output;
  }

  // The stereo pair repairs each channel by its own bits, as the mono engine does.
  CMemoryRestoreIO io(2, 44100);
  const std::vector<SHORT> l = ToSamples(dirty[0]), r = ToSamples(dirty[1]);
  io.m_detection.assign(nFrames, 0);
  for (int t = 0; t < nFrames; t++) {
    io.m_source.push_back(l[t]);
    io.m_source.push_back(r[t]);
    // One byte holds both channels: left keeps 0x02 and 0x04, right moves up two bits to 0x08 and
    // 0x10. A frame with a left click and a right large-block mark gives 0x02 | 0x10 = 0x12.
    io.m_detection[t] = (BYTE)(marks[0][t] | (marks[1][t] << 2));
  }
  io.m_bDetectionExists = TRUE;
  CReTouchStereoEngine pair;
  pair.SetIO(&io);
  CDeClickParams params = ReTouchParams(-1);
  ASSERT_EQ(RESTORE_DONE, pair.Run(&params, nullptr, "in.wav", "out.wav", "in.det"));
  ASSERT_EQ(io.m_source.size(), io.m_output.size());
  for (int c = 0; c < 2; c++)
    for (int t = 0; t < nFrames; t++)
      ASSERT_EQ(monoOut[c][t], io.m_output[2 * t + c]) << "channel " << c << " frame " << t;
}

TEST(ReTouch, RebuildsALargeBlockFromEitherSide)
{
  const int nFrames = 60000;
  const std::vector<double> clean = Periodic(nFrames, 61);
  // The rebuilt block against the zeros it replaced (0 dB); measured 10.3, 4.7, 7.3 and 3.5 dB.
  // The model level follows the signal's low partials, which bounds what the synthesis reaches.
  const struct {
    // 0 rebuilds from the audio before the block and 1 from the audio after it, hence the sign of
    // the expected shift below.
    SHORT mode;
    int first;
    int length;
    double minDb;
  } cases[] = {{0, 20000, 300, 7.0}, {1, 20000, 300, 3.0}, {0, 30000, 1000, 5.0}, {1, 30000, 1400, 2.0}};
  for (const auto& c : cases) {
    std::vector<double> dirty = clean;
    CMemoryRestoreIO io(1, 44100);
    io.m_detection.assign(nFrames, 0);
    for (int t = c.first; t < c.first + c.length; t++) {
      dirty[t] = 0.0;
      io.m_detection[t] = 0x04;
    }
    io.m_source = ToSamples(dirty);
    io.m_bDetectionExists = TRUE;
    CReTouchEngine engine;
    engine.SetIO(&io);
    CDeClickParams params = ReTouchParams(c.mode);
    ASSERT_EQ(RESTORE_DONE, engine.Run(&params, nullptr, "in.wav", "out.wav", "in.det"));
    // The period search finds a whole number of 120-sample periods and shifts by
    // the smallest multiple of it longer than the block.
    const int T = engine.GetCore().m_nLastPeriod;
    // Stops here on 0, since the shift below divides by T.
    ASSERT_GT(T, 0) << c.mode << " " << c.length;
    EXPECT_EQ(0, T % 120) << T;
    // Rounds the block length up to a multiple of T. With T = 120, 300 frames give (299 / 120 + 1)
    // * 120 = 360; the - 1 keeps a block of exactly 240 at 240 instead of 360.
    const LONG expectedShift = ((c.length - 1) / T + 1) * T;
    EXPECT_EQ(c.mode == 0 ? -expectedShift : expectedShift, engine.GetCore().m_nLastShift);
    // For the block of 1400 this leaves T at most 2047 - 199 - 1400 = 448, so 360 is the longest
    // multiple of 120 that fits.
    if (c.mode == 1) {
      // The windows of the search after the block stay inside the look-ahead.
      EXPECT_LE(c.length + T + 199, 2047) << T;
    }
    const double err = Rms(io.m_output, clean, c.first, c.length);
    const double signal = Rms(clean, c.first, c.length);
    std::printf("mode %d, block %d: error %.1f dB below the signal\n", c.mode, c.length,
                20 * std::log10(signal / err));
    EXPECT_GE(20 * std::log10(signal / err), c.minDb) << c.mode << " " << c.length;
    for (int t = c.first - 500; t < c.first; t++) ASSERT_NEAR(io.m_source[t], io.m_output[t], 1) << t;
  }
}

TEST(ReTouch, DetectionFileCheck)
{
  // Builds a detection file from runs of {first, count, bits}. Bits are ORed in, so overlapping
  // runs add up; a run must end within nLength because nothing checks it.
  auto file = [](std::initializer_list<std::tuple<int, int, BYTE>> runs, int nLength) {
    std::vector<BYTE> det(nLength, 0);
    for (const auto& [first, count, bits] : runs)
      for (int t = first; t < first + count; t++) det[t] |= bits;
    return det;
  };
  const struct {
    const char* name;
    std::vector<BYTE> det;
    LONG first, last;
    int channels;
    // Sum of warning bits: 1 for a marked run longer than the limit of 50, 2 for a large block
    // over 1500, 4 for large blocks too close together (1000 unmarked bytes between them warn,
    // 1600 do not), 8 for no large block in the scanned part. Runs open at the scan end stop at
    // byte 19998, the last one scanned of 20000.
    int expected;
  } cases[] = {
    {"marked run over the maximum", file({{1000, 60, 0x02}}, 20000), -1, -1, 1, 1 + 8},
    {"marked run at the maximum", file({{1000, 50, 0x02}}, 20000), -1, -1, 1, 8},
    {"large block over 1500", file({{5000, 1600, 0x04}}, 20000), -1, -1, 1, 2},
    {"close large blocks", file({{5000, 100, 0x04}, {6100, 100, 0x04}}, 20000), -1, -1, 1, 4},
    {"distant large blocks", file({{5000, 100, 0x04}, {6700, 100, 0x04}}, 20000), -1, -1, 1, 0},
    {"large block open at the scan end", file({{18000, 1999, 0x04}}, 20000), -1, -1, 1, 2},
    {"marked run open at the scan end", file({{19900, 99, 0x02}}, 20000), -1, -1, 1, 1 + 8},
    {"large block before the range start", file({{1000, 1600, 0x04}}, 20000), 5000, 10000, 1, 8},
    {"right-channel large block", file({{5000, 1600, 0x10}}, 20000), -1, -1, 2, 2},
    {"left marks in a stereo file", file({{5000, 60, 0x02}}, 20000), -1, -1, 2, 1 + 8},
  };
  for (const auto& c : cases) {
    CMemoryRestoreIO io(c.channels, 44100);
    io.m_detection = c.det;
    io.m_bDetectionExists = TRUE;
    CReTouchEngine mono;
    CReTouchStereoEngine pair;
    CRestoreEngine& engine = c.channels == 1 ? (CRestoreEngine&)mono : (CRestoreEngine&)pair;
    engine.SetIO(&io);
    EXPECT_EQ(c.expected, engine.CheckDetectionFile(c.first, c.last, 50, "in.det")) << c.name;
    EXPECT_TRUE(io.m_progressKinds.empty()) << c.name;
  }

  // No detection file: nothing to warn about. A long scan shows "Scanning file".
  CMemoryRestoreIO none(1, 44100);
  CReTouchEngine engine;
  engine.SetIO(&none);
  // A missing file gives 0, whereas an existing one without marks gives 8 in the loop below.
  EXPECT_EQ(0, engine.CheckDetectionFile(-1, -1, 50, "none.det"));
  // These lengths scan 29999 and 30000 bytes, one on each side of the length from which progress
  // is shown.
  for (int nLength : {30001, 30002}) {
    CMemoryRestoreIO io(1, 44100);
    io.m_detection.assign(nLength, 0);
    io.m_bDetectionExists = TRUE;
    engine.SetIO(&io);
    EXPECT_EQ(8, engine.CheckDetectionFile(-1, -1, 50, "in.det"));
    // The scan covers bytes 0 to length - 2: n = length - 2 bytes.
    EXPECT_EQ(nLength > 30001 ? 1u : 0u, io.m_progressKinds.size()) << nLength;
    if (!io.m_progressKinds.empty()) {
      EXPECT_EQ(RESTORE_PROGRESS_SCAN, io.m_progressKinds[0]);
    }
  }
}
