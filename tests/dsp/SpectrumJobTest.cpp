/*
 * Runs spectrum jobs over waves held in memory and checks both the return value and what lands in
 * the caller's buffers. Request() fills in the parameters, CMemoryWaveView serves the sample bytes
 * and logs the frame ranges asked for, and Run() writes the FFT and AR curves into vectors owned
 * by the test. The request carries raw pointers, so those vectors must stay alive and keep their
 * size until Run() returns. The closing test uses no job and calls the windowing and
 * channel-splitting helpers directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "DspTestSupport.h"
#include "dsp/SpectrumJob.h"
#include "dsp/SpectrumTools.h"

using namespace dsptest;

namespace {

// A wave view over frames in memory; records the reads.
class CMemoryWaveView : public CWaveView {
 public:
  CMemoryWaveView(int nRate, int nChannels, int nBits, std::vector<BYTE> data)
      : m_nRate(nRate), m_nChannels(nChannels), m_nBits(nBits), m_data(std::move(data))
  {
  }
  WORD GetChannels() const override { return WORD(m_nChannels); }
  WORD GetBitsPerSample() const override { return WORD(m_nBits); }
  DWORD GetSampleRate() const override { return DWORD(m_nRate); }
  LONG GetLength() const override { return LONG(m_data.size() / FrameBytes()); }
  int ReadFrames(LONG nFirst, int nFrames, void* pBuffer) override
  {
    // Logged before the count is cut, so the tests see what the job asked for rather than what it
    // got.
    m_reads.push_back({nFirst, nFrames});
    // Cuts the count to the frames left in the data, and to 0 for a start at or past the end. A
    // negative nFirst is not cut here, so callers must pass 0 or more.
    const LONG n = std::max<LONG>(0, std::min<LONG>(nFrames, GetLength() - nFirst));
    std::memcpy(pBuffer, m_data.data() + size_t(nFirst) * FrameBytes(), size_t(n) * FrameBytes());
    return int(n);
  }
  void GetBlock(LONG& s, LONG& e) const override { s = e = -1; }
  LONG GetCursor() const override { return 0; }

  // Three channels of 16 bits give 6 bytes. GetLength() divides by this, so channels times bits
  // must be at least 8.
  size_t FrameBytes() const { return size_t(m_nChannels * m_nBits / 8); }
  int m_nRate, m_nChannels, m_nBits;
  std::vector<BYTE> m_data;
  std::vector<std::pair<LONG, int>> m_reads;
};

std::vector<BYTE> SampleBytes(const std::vector<int16_t>& v)
{
  std::vector<BYTE> b(v.size() * 2);
  std::memcpy(b.data(), v.data(), b.size());
  return b;
}

// Both frame lengths get the same value, and a left AR buffer is what switches the AR curves on.
// Fields not set here, such as the range, keep the request's defaults.
CSpectrumRequest Request(int centre, int len, int points, double* fl, double* fr = nullptr,
                         double* al = nullptr, double* ar = nullptr)
{
  CSpectrumRequest r;
  r.m_nCentre = centre;
  r.m_nFFTFrameLength = len;
  r.m_nARFrameLength = len;
  r.m_nPoints = points;
  r.m_pFFTLeft = fl;
  r.m_pFFTRight = fr;
  r.m_pARLeft = al;
  r.m_pARRight = ar;
  r.m_bAR = al != nullptr;
  return r;
}

std::vector<int16_t> Interleave2(const std::vector<int16_t>& l, const std::vector<int16_t>& r)
{
  // The length comes from l, so r must hold at least as many samples.
  std::vector<int16_t> v(2 * l.size());
  for (size_t i = 0; i < l.size(); ++i) v[2 * i] = l[i], v[2 * i + 1] = r[i];
  return v;
}

}  // namespace

TEST(SpectrumJobTest, AViewOfMoreThanTwoChannelsIsRefused)
{
  CMemoryWaveView view(44100, 3, 16, SampleBytes(Sine(3 * 8192, 1000, 44100, 8000)));
  std::vector<double> left(512, -1.0), right(512, -1.0);
  CSpectrumJob job(view, Request(4000, 1024, 512, left.data(), right.data()));
  EXPECT_EQ(job.Run(), 0);
  // A power cannot be negative, so the -1 still standing at each point shows that the refused job
  // wrote nothing here.
  EXPECT_EQ(left, std::vector<double>(512, -1.0));
}

TEST(SpectrumJobTest, SinePeakSitsAtItsPointWithItsPower)
{
  // A bin-centred sine: |X|^2 = (A n / 2)^2, so point k holds (A n/2)^2 / n.
  const int n = 1024, k = 100;
  // The tone is 100 * 44100 / 1024 = 4306.64 Hz, exactly 100 cycles in a frame, and the expected
  // power is (8000 * 512)^2 / 1024 = 1.6384e10.
  const double A = 8000;
  CMemoryWaveView view(44100, 1, 16, SampleBytes(Sine(8192, k * 44100.0 / n, 44100, A)));
  for (BOOL windowing : {FALSE, TRUE}) {
    std::vector<double> fft(512, -1.0);
    CSpectrumRequest r = Request(4000, n, 512, fft.data());
    r.m_bWindowing = windowing;
    CSpectrumJob job(view, r);
    ASSERT_EQ(job.Run(), 1);
    const size_t peak = size_t(std::max_element(fft.begin(), fft.end()) - fft.begin());
    // 512 points over a 1024-frame transform put one bin on each point, so the peak's index is k
    // itself.
    EXPECT_EQ(peak, size_t(k));
    const double expected = (A * n / 2) * (A * n / 2) / n;
    // The frequency-domain window spreads a bin over its neighbours; its power gain 0.856
    // keeps the total.
    if (!windowing) {
      EXPECT_NEAR(fft[k] / expected, 1.0, 0.01);
    } else {
      double sum = 0;
      for (int i = k - 4; i <= k + 4; ++i) sum += fft[size_t(i)];
      EXPECT_NEAR(sum / expected, 1.0, 0.1);
    }
  }
}

TEST(SpectrumJobTest, FramesAreCutToTheFileAndRangesAveraged)
{
  CMemoryWaveView view(44100, 1, 16, SampleBytes(Noise(20000, 5000, 3)));
  std::vector<double> fft(512);
  {
    CSpectrumJob job(view, Request(100, 1024, 512, fft.data()));
    ASSERT_EQ(job.Run(), 1);
    ASSERT_EQ(view.m_reads.size(), 1u);
    // A 1024 frame centred on 100 would start at 100 - 511 = -411 and end before 613. Cut to the
    // file, that leaves 613 frames from 0.
    EXPECT_EQ(view.m_reads[0], (std::pair<LONG, int>{0, 613}));
  }
  {
    view.m_reads.clear();
    CSpectrumRequest r = Request(0, 1024, 512, fft.data());
    r.m_nRangeStart = 1000;
    r.m_nRangeEnd = 1000 + 2560 - 1;  // 2.5 frames
    CSpectrumJob job(view, r);
    ASSERT_EQ(job.Run(), 1);
    // The range end is inclusive: 1000 to 3559 holds two whole frames, and the 512 frames left
    // over are not read.
    EXPECT_EQ(view.m_reads, (std::vector<std::pair<LONG, int>>{{1000, 1024}, {2024, 1024}}));
  }
  {
    // Shorter than the FFT frame, longer than the AR frame: one centred FFT frame and an
    // averaged AR curve.
    view.m_reads.clear();
    std::vector<double> ar(128);
    CSpectrumRequest r = Request(0, 2048, 128, fft.data(), nullptr, ar.data());
    r.m_nARFrameLength = 256;
    r.m_nRangeStart = 5000;
    r.m_nRangeEnd = 5999;
    CSpectrumJob job(view, r);
    ASSERT_EQ(job.Run(), 1);
    // The range's middle, (5000 + 5999) / 2 = 5499, replaces the request's centre of 0. For AR,
    // 1000 frames hold three frames of 256, and the last 232 are dropped.
    EXPECT_EQ(view.m_reads, (std::vector<std::pair<LONG, int>>{
                              {5499 - 1023, 2048}, {5000, 256}, {5256, 256}, {5512, 256}}));
  }
  {
    // A single frame of 50 frames or fewer after cutting fails.
    CMemoryWaveView tiny(44100, 1, 16, SampleBytes(Noise(50, 5000, 3)));
    // Centred on 25, the 1024 frame covers the whole file and is cut to exactly 50 frames, the
    // largest count that still fails.
    CSpectrumJob job(tiny, Request(25, 1024, 512, fft.data()));
    EXPECT_EQ(job.Run(), 0);
  }
}

TEST(SpectrumJobTest, SilenceGivesTheFloorAndMonoLeavesTheRightCurves)
{
  std::vector<int16_t> quiet(8192, 0);
  // The pulses of 1000 matter: the floor expected below must come from the share of zeros, not
  // from a signal that is zero throughout.
  for (size_t i = 0; i < quiet.size(); i += 20) quiet[i] = 1000;  // 95 % zeros
  CMemoryWaveView view(44100, 1, 16, SampleBytes(quiet));
  std::vector<double> fl(256), ar(256), fr(256, 42.0), arr(256, 42.0);
  CSpectrumRequest r = Request(4096, 512, 256, fl.data(), fr.data(), ar.data(), arr.data());
  r.m_nRangeStart = 0;
  r.m_nRangeEnd = 8191;
  CSpectrumJob job(view, r);
  ASSERT_EQ(job.Run(), 1);
  for (size_t i = 0; i < 256; ++i) {
    ASSERT_FLOAT_EQ(float(fl[i]), 1e-11f);
    ASSERT_FLOAT_EQ(float(ar[i]), 1e-11f);
    // Right buffers were passed, yet a mono file must leave their 42 in place.
    ASSERT_EQ(fr[i], 42.0);
    ASSERT_EQ(arr[i], 42.0);
  }
  // An 8-bit file at its mid value is silent.
  CMemoryWaveView mid(22050, 2, 8, std::vector<BYTE>(2 * 4000, 128));
  std::vector<double> left8(512), right8(512);
  CSpectrumRequest r8 = Request(2000, 1024, 512, left8.data(), right8.data());
  CSpectrumJob job8(mid, r8);
  ASSERT_EQ(job8.Run(), 1);
  EXPECT_FLOAT_EQ(float(left8[7]), 1e-11f);
  EXPECT_FLOAT_EQ(float(right8[7]), 1e-11f);
}

TEST(SpectrumJobTest, ConstantOffsetGivesFiniteARCurves)
{
  // An 8-bit file resting at 129: every sample is 1 after removing the offset.
  CMemoryWaveView view(11025, 1, 8, std::vector<BYTE>(6000, 129));
  std::vector<double> fl(256), ar(256);
  // A constant can be predicted from its past with almost no error, the case in which an AR curve
  // could turn infinite or NaN. Two order settings are tried.
  for (int index : {0, 3}) {
    CSpectrumRequest r = Request(3000, 1024, 256, fl.data(), nullptr, ar.data());
    r.m_nAROrderIndex = index;
    r.m_bNormalise = TRUE;
    CSpectrumJob job(view, r);
    ASSERT_EQ(job.Run(), 1);
    for (size_t i = 0; i < 256; ++i) {
      ASSERT_TRUE(std::isfinite(ar[i]) && ar[i] > 0) << i;
      ASSERT_TRUE(std::isfinite(fl[i])) << i;
    }
  }
}

TEST(SpectrumJobTest, NormaliseMakesTheLargerMaximumOne)
{
  CMemoryWaveView view(44100, 2, 16,
                       SampleBytes(Interleave2(Sine(8192, 2000, 44100, 9000), Noise(8192, 3000, 5))));
  std::vector<double> fl(256), fr(256), al(256), ar(256);
  CSpectrumRequest r = Request(4000, 1024, 256, fl.data(), fr.data(), al.data(), ar.data());
  r.m_nAROrderIndex = 0;
  r.m_bNormalise = TRUE;
  CSpectrumJob job(view, r);
  ASSERT_EQ(job.Run(), 1);
  // The channels are checked apart: in each, the higher of the FFT and AR maxima becomes 1 and the
  // other stays at or below it.
  for (const auto* pair : {&fl, &fr}) {
    const auto& f = *pair;
    const auto& a = pair == &fl ? al : ar;
    const double mf = *std::max_element(f.begin(), f.end()), ma = *std::max_element(a.begin(), a.end());
    EXPECT_NEAR(std::max(mf, ma), 1.0, 1e-6);
    EXPECT_LE(std::min(mf, ma), 1.0);
  }
}

TEST(SpectrumToolsTest, FrequencyWindowAndChannelSplit)
{
  // Bins are (k, 10k); stride 2 over 16 bins writes bins 0, 2, 4, 6 only.
  std::vector<float> in(2 * 16), out(2 * 16, -1.0f);
  for (int k = 0; k < 16; ++k) in[size_t(2 * k)] = float(k), in[size_t(2 * k + 1)] = float(10 * k);
  ApplyFrequencyWindow(in.data(), out.data(), 2, 16);
  auto expected = [&](int b, int part) {
    // Bins below 0 are mirrored by abs() with the sign of both parts kept. For b = 0 the real part
    // is 0 - 0.1817 * 4 - 0.1707 * 8 - 0.1476 * 12 = -3.8636.
    auto v = [&](int bin) { return in[size_t(2 * std::abs(bin) + part)]; };
    return v(b) - 0.1817f * (v(b - 2) + v(b + 2)) - 0.1707f * (v(b - 4) + v(b + 4)) -
           0.1476f * (v(b - 6) + v(b + 6));
  };
  for (int k = 0; k < 16; ++k) {
    // Bin 6 is the last one written and reads up to bin 12, still inside the 16. Other output bins
    // must keep their -1.
    const bool written = k % 2 == 0 && k < 8;
    EXPECT_FLOAT_EQ(out[size_t(2 * k)], written ? expected(k, 0) : -1.0f) << k;
    EXPECT_FLOAT_EQ(out[size_t(2 * k + 1)], written ? expected(k, 1) : -1.0f) << k;
  }

  const uint8_t stereo8[6] = {0, 255, 128, 129, 127, 1};
  float f[6];
  SamplesToFloatChannels(3, 2, 8, stereo8, f);
  // The bytes are interleaved, but the result holds the whole left channel first: 0, 128, 127
  // become -128, 0, -1 once the offset of 128 is removed.
  EXPECT_EQ(std::vector<float>(f, f + 6), (std::vector<float>{-128, 0, -1, 127, 1, -127}));
  const int16_t mono16[3] = {-32768, 0, 32767};
  SamplesToFloatChannels(3, 1, 16, mono16, f);
  // 16-bit samples keep their integer scale; they are not divided down to the range -1 to 1.
  EXPECT_EQ(std::vector<float>(f, f + 3), (std::vector<float>{-32768, 0, 32767}));
}
