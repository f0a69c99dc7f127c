#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "DspTestSupport.h"
#include "dsp/EqualizerEngine.h"
#include "dsp/OctaveFilterBank.h"

using namespace dsptest;

namespace {

std::vector<int16_t> Equalize(const EQUALIZERSETTINGS& s, const std::vector<int16_t>& in, int nRate,
                              int nChannels)
{
  CEqualizerEngine eq;
  EXPECT_TRUE(eq.Init(s, Format(nRate, nChannels, 16)));
  std::vector<int16_t> out(in.size());
  const int nFrames = int(in.size()) / nChannels;
  for (int done = 0; done < nFrames; done += CEqualizerEngine::BLOCK_FRAMES) {
    const int n = std::min(int(CEqualizerEngine::BLOCK_FRAMES), nFrames - done);
    eq.ProcessFrames(in.data() + size_t(done) * nChannels, out.data() + size_t(done) * nChannels, n);
  }
  return out;
}

}  // namespace

TEST(EqualizerTest, BandsSumBackToTheInputAtZeroDecibels)
{
  for (int rate : {8000, 22050, 44100, 96000}) {
    const auto in = Noise(2 * 20000, 12000, uint32_t(rate));
    const auto out = Equalize(EQUALIZERSETTINGS{}, in, rate, 2);
    int worst = 0;
    for (size_t i = 0; i < in.size(); ++i) worst = std::max(worst, std::abs(out[i] - in[i]));
    // Each difference of 0 becomes 0.00001, so the low-passes add a trace of the input.
    EXPECT_LE(worst, 1) << rate;
  }
}

TEST(EqualizerTest, ABandStepCutsItsOctave)
{
  // The top band (above the 8000 Hz splitter) is where the telescoping sum is clean: the
  // low-passes' phase shifts make neighbouring bands interact in the lower octaves.
  EQUALIZERSETTINGS s;
  s.nBand[9] = 6;  // 6 dB cut, factor 0.891250938^6 = 0.501
  const int rate = 44100;
  for (auto [f, expectedDb, tol] :
       {std::tuple{16000.0, -6.0, 0.1}, std::tuple{100.0, 0.0, 0.3}, std::tuple{1000.0, 0.0, 0.3}}) {
    const auto in = Sine(44100, f, rate, 10000);
    const auto out = Equalize(s, in, rate, 1);
    const double db =
      ToDb(ToneAmplitude(out, f, rate, 22050, 22050) / ToneAmplitude(in, f, rate, 22050, 22050));
    EXPECT_NEAR(db, expectedDb, tol) << f;
  }
  // Overall gain in decibels.
  EQUALIZERSETTINGS g;
  g.nGain = -6;
  const auto in = Sine(44100, 440, rate, 10000);
  const auto out = Equalize(g, in, rate, 1);
  EXPECT_NEAR(ToDb(ToneAmplitude(out, 440, rate, 22050, 22050) / 10000), -6.0, 0.05);
}

TEST(EqualizerTest, SplittersFollowTheSamplingRate)
{
  struct Case {
    float rate;
    int splitters;
  };
  for (const Case c : {Case{8000, 7}, Case{11025, 7}, Case{22050, 8}, Case{32000, 9}, Case{48000, 9}}) {
    COctaveFilterBank bank(c.rate, ChannelMode::Mono);
    EXPECT_EQ(bank.GetSplitterCount(), c.splitters) << c.rate;
  }
  // At 8000 Hz the 1000 Hz splitter sits at 1.3 x 1000 x 8000 / 11025 Hz.
  COctaveFilterBank bank(8000, ChannelMode::Mono);
  EXPECT_NEAR(bank.GetSplitter(5)->m_w * 8000 / (2 * kPi), 943.3, 0.5);
  // At 11025 Hz the gains of bands 8 and 9 are never used.
  EQUALIZERSETTINGS s;
  s.nBand[8] = 20;
  s.nBand[9] = -20;
  const auto in = Noise(8000, 10000, 3);
  EXPECT_EQ(Equalize(s, in, 11025, 1), Equalize(EQUALIZERSETTINGS{}, in, 11025, 1));
}

TEST(EqualizerTest, BandCountAboveTenIsRefused)
{
  CEqualizerEngine eq;
  EQUALIZERSETTINGS bad;
  bad.nBandCount = 11;
  EXPECT_FALSE(eq.Init(bad, Format(44100, 1, 16)));
  bad.nBandCount = -1;
  EXPECT_FALSE(eq.Init(bad, Format(44100, 1, 16)));

  EQUALIZERSETTINGS good;
  good.nBand[0] = 3;
  ASSERT_TRUE(eq.Init(good, Format(44100, 1, 16)));
  bad.nBandCount = 32767;
  bad.nBand[0] = -10;
  EXPECT_FALSE(eq.UpdateParameters(bad));
  EXPECT_NEAR(eq.GetGainFactors()[0], std::pow(0.891250938, 3), 1e-6);  // unchanged
}

TEST(EqualizerTest, ClippingFlagAndBypassInTheEngineRun)
{
  // A block holding 32767 sets the flag, also when the input already held it.
  std::vector<int16_t> in = Sine(10000, 500, 44100, 5000);
  std::fill(in.begin() + 5000, in.begin() + 6000, int16_t(32767));
  CMemoryIO io(Format(44100, 1, 16), in);
  CEqualizerEngine eq;
  ASSERT_TRUE(eq.Init(EQUALIZERSETTINGS{}, io));
  eq.ProcessBlock(io);
  EXPECT_TRUE(eq.GetClipped());
  // The last block, shorter than 4096 frames, is written with its length and ends the run.
  EXPECT_EQ(io.Output<int16_t>().size(), in.size());
  EXPECT_EQ(io.m_nReads, 3);
  EXPECT_EQ(io.m_nLocks, 0);

  std::vector<uint8_t> in8(2 * 5000);
  for (size_t i = 0; i < in8.size(); ++i) in8[i] = uint8_t(i * 7);
  CMemoryIO io8(Format(22050, 2, 8), in8);
  CEqualizerEngine bypassed;
  EQUALIZERSETTINGS loud;
  loud.nGain = 12;
  ASSERT_TRUE(bypassed.Init(loud, io8));
  bypassed.SetBypass(TRUE);
  bypassed.ProcessBlock(io8);
  EXPECT_EQ(io8.Output<uint8_t>(), in8);
}

TEST(EqualizerTest, GainChangesBetweenBlocksWithoutAReset)
{
  const auto in = Sine(3 * 4096, 16000, 44100, 8000);
  EQUALIZERSETTINGS flat, cut;
  cut.nBand[9] = 10;
  CEqualizerEngine a, b;
  ASSERT_TRUE(a.Init(flat, Format(44100, 1, 16)));
  ASSERT_TRUE(b.Init(flat, Format(44100, 1, 16)));
  std::vector<int16_t> outA(in.size()), outB(in.size());
  a.ProcessFrames(in.data(), outA.data(), 4096);
  b.ProcessFrames(in.data(), outB.data(), 4096);
  b.UpdateParameters(cut);
  a.ProcessFrames(in.data() + 4096, outA.data() + 4096, 4096);
  b.ProcessFrames(in.data() + 4096, outB.data() + 4096, 4096);
  // Same filter state at the boundary: the first samples after it differ only by the new
  // gains acting on a continuing signal (no restart from silence).
  EXPECT_EQ(outB[4095], outA[4095]);
  EXPECT_NEAR(outB[4096], 0.316 * outA[4096], 300);
  EXPECT_NEAR(ToneAmplitude(outB, 16000, 44100, 4096 + 2048, 2048) /
                ToneAmplitude(outA, 16000, 44100, 4096 + 2048, 2048),
              std::pow(0.891250938, 10), 0.01);
}

TEST(EqualizerTest, BankGivesTheSameOutputInAnyPieces)
{
  const auto in = Noise(2 * 6000, 15000, 12);
  float gains[10];
  for (int k = 0; k < 10; ++k) gains[k] = float(std::pow(0.891250938, (k * 7) % 13 - 6));
  std::vector<std::vector<int16_t>> results;
  for (const std::vector<int>& pattern : {std::vector<int>{6000}, {1}, {3, 1, 511, 17, 4096}}) {
    COctaveFilterBank left(44100, ChannelMode::Left), right(44100, ChannelMode::Right);
    std::vector<int16_t> out(in.size());
    std::vector<float> acc(in.size());
    for (int done = 0, k = 0; done < 6000; ++k) {
      const int n = std::min(pattern[size_t(k) % pattern.size()], 6000 - done);
      left.Process(gains, TRUE, in.data(), 2 * done, n, out.data(), acc.data(), 2 * done, 1.5f);
      right.Process(gains, TRUE, in.data(), 2 * done, n, out.data(), acc.data(), 2 * done, 1.5f);
      done += n;
    }
    results.push_back(out);
  }
  EXPECT_EQ(results[0], results[1]);
  EXPECT_EQ(results[0], results[2]);
}

// In every build of the vector run.
TEST(EqualizerTest, VectorBankEqualsSplitterBySplitterPasses)
{
  float gains[10];
  for (int k = 0; k < 10; ++k) gains[k] = float(std::pow(0.891250938, (k * 5) % 11 - 5));
  gains[3] = gains[4];  // a difference of 0 becomes 0.00001
  for (int isa = COctaveFilterBank::ISA_GENERIC; isa <= COctaveFilterBank::SupportedIsa(); ++isa) {
    for (float rate : {8000.0f, 22050.0f, 48000.0f}) {
      const auto in = Noise(2 * 5000, 30000, uint32_t(rate));
      std::vector<int16_t> fast(in.size()), slow(in.size()), pair(in.size());
      std::vector<float> accFast(in.size()), accSlow(in.size()), accPair(in.size());
      COctaveFilterBank a(rate, ChannelMode::Left), b(rate, ChannelMode::Left), c(rate, ChannelMode::Right);
      COctaveFilterBank d(rate, ChannelMode::Right), e(rate, ChannelMode::Left), f(rate, ChannelMode::Right);
      a.m_nIsa = c.m_nIsa = e.m_nIsa = isa;
      for (int block = 0; block < 2; ++block) {
        const int off = 2 * 2500 * block;
        a.Process(gains, TRUE, in.data(), off, 2500, fast.data(), accFast.data(), off, 2.0f);
        c.Process(gains, TRUE, in.data(), off, 2500, fast.data(), accFast.data(), off, 2.0f);
        b.ProcessBySplitter(gains, TRUE, in.data(), off, 2500, slow.data(), accSlow.data(), off, 2.0f);
        d.ProcessBySplitter(gains, TRUE, in.data(), off, 2500, slow.data(), accSlow.data(), off, 2.0f);
        COctaveFilterBank::ProcessStereo(e, f, gains, TRUE, in.data(), off, 2500, pair.data(), accPair.data(),
                                         off, 2.0f);
      }
      EXPECT_EQ(fast, slow) << isa << ": " << rate;
      EXPECT_EQ(pair, slow) << isa << ": " << rate;
      EXPECT_EQ(accFast, accSlow) << isa << ": " << rate;
      EXPECT_EQ(accPair, accSlow) << isa << ": " << rate;
    }
    std::vector<uint8_t> in8(3000), fast8(3000), slow8(3000);
    for (size_t i = 0; i < in8.size(); ++i) in8[i] = uint8_t(128 + 100 * std::sin(double(i) * 0.05));
    std::vector<float> acc(3000);
    COctaveFilterBank a(11025, ChannelMode::Mono), b(11025, ChannelMode::Mono);
    a.m_nIsa = isa;
    a.Process(gains, FALSE, in8.data(), 0, 3000, fast8.data(), acc.data(), 0, 0.5f);
    b.ProcessBySplitter(gains, FALSE, in8.data(), 0, 3000, slow8.data(), acc.data(), 0, 0.5f);
    EXPECT_EQ(fast8, slow8) << isa;
  }
}

namespace {

// The bank's response from the textbook: each splitter is the bilinear transform of the analog
// order-8 Butterworth low-pass prewarped to its cut-off, and the bands telescope to
// T + sum of (G[k] - G[k+1]) H_k, times the overall factor.
std::complex<double> BankResponse(const double* G, double dOverall, const std::vector<double>& cutoffs,
                                  double w)
{
  const size_t S = cutoffs.size();
  const std::complex<double> z1 = std::polar(1.0, -w);
  std::complex<double> sum = G[S];
  for (size_t k = 0; k < S; ++k) {
    const std::complex<double> s = (1.0 - z1) / ((1.0 + z1) * std::tan(cutoffs[k] / 2));
    std::complex<double> h = 1.0;
    for (int i = 0; i < 4; ++i) h /= s * s + 2.0 * std::sin((2 * i + 1) * kPi / 16) * s + 1.0;
    sum += (G[k] - G[k + 1]) * h;
  }
  return sum * dOverall;
}

}  // namespace

TEST(EqualizerTest, MeasuredResponseFollowsTheButterworthBank)
{
  struct Case {
    int rate;
    double rateClass;
    int splitters;
  };
  const double nominal[9] = {31.5, 63, 125, 250, 500, 1000, 2000, 4000, 8000};
  EQUALIZERSETTINGS s;
  const SHORT steps[10] = {3, -4, 6, 1, -6, 2, 5, -3, 4, -2};
  std::copy(steps, steps + 10, s.nBand);
  s.nGain = -2;
  for (const Case c : {Case{44100, 44100, 9}, Case{22050, 22050, 8}, Case{8000, 11025, 7}}) {
    std::vector<double> cutoffs;
    for (int k = 0; k < c.splitters; ++k) cutoffs.push_back(1.3 * 2 * kPi * nominal[k] / c.rateClass);
    double G[10];
    for (int k = 0; k < 10; ++k) G[k] = std::pow(10.0, -steps[k] / 20.0);
    for (int f : {90, 170, 440, 700, 1300, 2600, 3500, 5000, 9000, 15000}) {
      if (f > 0.45 * c.rate) continue;
      const auto in = Sine(2 * c.rate, f, c.rate, 8000);
      const auto out = Equalize(s, in, c.rate, 1);
      const double measured = ToneAmplitude(out, f, c.rate, size_t(c.rate), size_t(c.rate)) / 8000;
      const double expected =
        std::abs(BankResponse(G, std::pow(10.0, s.nGain / 20.0), cutoffs, 2 * kPi * f / c.rate));
      EXPECT_NEAR(ToDb(measured), ToDb(expected), 0.05) << c.rate << " Hz rate, " << f << " Hz";
    }
  }
}

TEST(EqualizerTest, LinearPhaseFlagDoesNotChangeTheGains)
{
  // The record halves its own steps before a two-pass run; the engine must not halve again.
  EQUALIZERSETTINGS plain, linear;
  plain.nBand[9] = 6;
  plain.nGain = -4;
  linear = plain;
  linear.nLinearPhase = 1;
  const auto in = Noise(6000, 10000, 44);
  EXPECT_EQ(Equalize(linear, in, 44100, 1), Equalize(plain, in, 44100, 1));
}
