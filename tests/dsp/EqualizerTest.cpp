#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "DspTestSupport.h"
#include "core/StoredSample.h"
#include "core/WaveFile.h"
#include "dsp/EqualizerEngine.h"
#include "dsp/OctaveFilterBank.h"

using namespace dsptest;

namespace {

const double kLabels[10] = {31.5, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};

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

int BandsAt(int nRate)
{
  return nRate <= 11025 ? 8 : nRate <= 22050 ? 9 : 10;
}

// The bank's magnitude from the textbook: each crossover splits at its prewarped cut-off into
// squared order-6 Butterworth low and high parts, whose magnitudes 1 / (1 + v^12) and
// v^12 / (1 + v^12) sum to 1 in phase (v = tan(w / 2) / tan(wc / 2)). Band j is the high part
// of crossover j - 1 times the low parts of crossovers j and above, so the output is the sum
// of G[j] times those weights, times the overall factor.
double BankMagnitude(const double* G, const std::vector<double>& cutoffs, double w)
{
  const size_t S = cutoffs.size();
  std::vector<double> low(S);
  for (size_t k = 0; k < S; ++k)
    low[k] = 1.0 / (1.0 + std::pow(std::tan(w / 2) / std::tan(cutoffs[k] / 2), 12));
  double sum = 0;
  for (size_t j = 0; j <= S; ++j) {
    double weight = j == 0 ? 1.0 : 1.0 - low[j - 1];
    for (size_t k = j; k < S; ++k) weight *= low[k];
    sum += G[j] * weight;
  }
  return sum;
}

// The bank written plainly, frame by frame in double: each crossover from the top down splits
// the part still to split (s) into its low part (its order-6 Butterworth low-pass twice, by the
// bilinear transform at the prewarped cut-off) and passes the bands above it (acc) and its own
// band through its all-pass; the output is acc + G[0] s, stored as the bank stores it.
std::vector<int16_t> PlainBank(const COctaveFilterBank& bank, const float* G, float fOverall,
                               const std::vector<int16_t>& in, int nChannels, int nChannel)
{
  struct BIQUAD {
    double b0, b1, b2, a1, a2, z1 = 0, z2 = 0;
    double operator()(double x)
    {
      const double y = b0 * x + z1;
      z1 = b1 * x - a1 * y + z2;
      z2 = b2 * x - a2 * y;
      return y;
    }
  };
  const int S = bank.GetSplitterCount();
  std::vector<std::vector<BIQUAD>> low(S), all(S);
  std::vector<double> scale(S, 1.0);
  for (int k = 0; k < S; ++k) {
    const double K = std::tan(bank.GetSplitterW(k) / 2);
    for (int i = 0; i < 3; ++i) {
      const double d = 2 * std::sin((2 * i + 1) * 3.141592653589793 / 12), a0 = 1 + d * K + K * K;
      const double a1 = 2 * (K * K - 1) / a0, a2 = (1 - d * K + K * K) / a0;
      low[k].insert(low[k].end(), 2, BIQUAD{1, 2, 1, a1, a2});
      all[k].push_back(BIQUAD{a2, a1, 1, a1, a2});
      scale[k] *= (K * K / a0) * (K * K / a0);
    }
  }
  std::vector<int16_t> out(in.size() / nChannels);
  for (size_t t = 0; t < out.size(); ++t) {
    double s = in[t * nChannels + nChannel], acc = 0;
    for (int k = S - 1; k >= 0; --k) {
      double u = acc + G[k + 1] * s, lo = s;
      for (BIQUAD& q : low[k]) lo = q(lo);
      for (BIQUAD& q : all[k]) u = q(u);
      lo *= scale[k];
      acc = u - G[k + 1] * lo;
      s = lo;
    }
    WriteSample<SampleRounding::codeTruncated>(out.data(), t, 16, (acc + G[0] * s) * fOverall);
  }
  return out;
}

}  // namespace

TEST(EqualizerTest, EveryBandAtOneGainPassesTheInputExactly)
{
  for (int rate : {8000, 11025, 22050, 44100, 96000}) {
    for (int channels : {1, 2}) {
      const auto in = Noise(channels * 20000, 32000, uint32_t(rate + channels));
      EXPECT_EQ(Equalize(EQUALIZERSETTINGS{}, in, rate, channels), in) << rate << " Hz, " << channels;
    }
  }
  // 8-bit samples, and every band 6 dB down: the input times 0.501, truncated toward zero.
  std::vector<uint8_t> in8(2 * 3000), out8(in8.size());
  for (size_t i = 0; i < in8.size(); ++i) in8[i] = uint8_t(i * 37 + i / 5);
  CEqualizerEngine eq8;
  ASSERT_TRUE(eq8.Init(EQUALIZERSETTINGS{}, Format(22050, 2, 8)));
  eq8.ProcessFrames(in8.data(), out8.data(), 3000);
  EXPECT_EQ(out8, in8);
  EQUALIZERSETTINGS down;
  std::fill(down.nBand, down.nBand + 10, SHORT(6));
  const auto in = Noise(5000, 30000, 5);
  const auto out = Equalize(down, in, 44100, 1);
  CEqualizerEngine factors;
  ASSERT_TRUE(factors.Init(down, Format(44100, 1, 16)));
  const float g = factors.GetGainFactors()[0];
  EXPECT_NEAR(g, 0.501, 0.001);
  for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(out[i], int16_t(int(double(in[i]) * double(g)))) << i;
}

// One band cut by 14 steps or raised by 10, at each rate class: the band's label moves by at
// least 8 dB and every other label stays within 1.5 dB. Tones at all labels at once.
TEST(EqualizerTest, ABandActsAtItsOwnLabel)
{
  for (int rate : {11025, 22050, 44100}) {
    const int bands = BandsAt(rate);
    std::vector<int16_t> in(static_cast<size_t>(rate));
    for (size_t i = 0; i < in.size(); ++i) {
      double v = 0;
      for (int j = 0; j < bands; ++j) v += 1000.0 * std::sin(2 * kPi * kLabels[j] * double(i) / rate + j);
      in[i] = int16_t(std::lround(v));
    }
    const size_t first = size_t(rate) / 4, count = size_t(rate) / 2;
    for (int band = 0; band < bands; ++band) {
      for (SHORT step : {SHORT(14), SHORT(-10)}) {
        EQUALIZERSETTINGS s;
        s.nBand[band] = step;
        const auto out = Equalize(s, in, rate, 1);
        for (int j = 0; j < bands; ++j) {
          const double db = ToDb(ToneAmplitude(out, kLabels[j], rate, first, count) /
                                 ToneAmplitude(in, kLabels[j], rate, first, count));
          if (j == band)
            EXPECT_TRUE(step > 0 ? db <= -8.0 : db >= 8.0)
              << rate << " Hz, band " << band << " step " << step << ": " << db << " dB";
          else
            EXPECT_LE(std::fabs(db), 1.5) << rate << " Hz, band " << band << " step " << step << ", label "
                                          << kLabels[j] << ": " << db << " dB";
        }
      }
    }
  }
}

TEST(EqualizerTest, MeasuredResponseFollowsTheCrossovers)
{
  struct Case {
    int rate;
    double rateClass;
  };
  EQUALIZERSETTINGS s;
  const SHORT steps[10] = {3, -4, 6, 1, -6, 2, 5, -3, 4, -2};
  std::copy(steps, steps + 10, s.nBand);
  s.nGain = -2;
  double G[10];
  for (int k = 0; k < 10; ++k) G[k] = std::pow(10.0, -steps[k] / 20.0);
  for (const Case c : {Case{44100, 44100}, Case{22050, 22050}, Case{8000, 11025}, Case{96000, 96000}}) {
    std::vector<double> cutoffs;
    for (int k = 0; k < BandsAt(c.rate) - 1; ++k) cutoffs.push_back(1.3 * 2 * kPi * kLabels[k] / c.rateClass);
    for (int f : {40, 90, 170, 440, 700, 1300, 2600, 3500, 5000, 9000, 15000}) {
      if (f > 0.45 * c.rate) continue;
      const auto in = Sine(c.rate, f, c.rate, 8000);
      const auto out = Equalize(s, in, c.rate, 1);
      const double measured =
        ToneAmplitude(out, f, c.rate, size_t(c.rate / 2), size_t(c.rate / 2)) / 8000 / std::pow(10.0, -0.1);
      const double expected = BankMagnitude(G, cutoffs, 2 * kPi * f / c.rate);
      EXPECT_NEAR(ToDb(measured), ToDb(expected), 0.05) << c.rate << " Hz rate, " << f << " Hz";
    }
  }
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
  // At 8000 Hz the 1000 Hz crossover sits at 1.3 x 1000 x 8000 / 11025 Hz.
  COctaveFilterBank bank(8000, ChannelMode::Mono);
  EXPECT_NEAR(bank.GetSplitterW(5) * 8000 / (2 * kPi), 943.3, 0.5);
  // At 11025 Hz the gains of bands 8 and 9 are never used.
  EQUALIZERSETTINGS s;
  s.nBand[0] = 2;
  s.nBand[8] = 20;
  s.nBand[9] = -20;
  EQUALIZERSETTINGS t;
  t.nBand[0] = 2;
  const auto in = Noise(8000, 10000, 3);
  EXPECT_EQ(Equalize(s, in, 11025, 1), Equalize(t, in, 11025, 1));
}

// Speech, piano and an ensemble: one band cut by 14 dB, against the bands at one gain, which
// pass the same all-passes. The transfer between the two, estimated over the recording around
// each label, follows the bands as on tones.
TEST(EqualizerTest, RecordingsKeepEveryLabelButTheChangedOne)
{
  auto run = [](const std::vector<int16_t>& in, const float* gains) {
    COctaveFilterBank bank(44100, ChannelMode::Mono);
    bank.Reset();
    std::vector<int16_t> out(in.size());
    bank.Process(gains, TRUE, in.data(), 0, int(in.size()), out.data(), 1.0f);
    return out;
  };
  // Just off one gain for all bands, so that the bands come out rather than the input itself.
  float one[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  one[0] = 1.000001f;
  for (const char* name : {"speech_voiced.wav", "piano_notes.wav", "ensemble_swing.wav"}) {
    CWaveFile file;
    const std::string path = std::string(ORVA_SOURCE_DIR) + "/tests/restoration/data/" + name;
    ASSERT_TRUE(file.Open(path.c_str(), DISKFILE_MODE_READ)) << path;
    std::vector<int16_t> in(size_t(file.GetLength()));
    ASSERT_EQ(file.Read(in.data(), file.GetLength()), int(in.size()));
    const auto ref = run(in, one);
    // Spectra with a Hann window past the first frames, at the bins within a fifth of an
    // octave of each label.
    const size_t first = 2000, n = in.size() - first;
    std::vector<double> window(n);
    for (size_t i = 0; i < n; ++i) window[i] = 0.5 - 0.5 * std::cos(2 * kPi * double(i) / double(n));
    auto spectrum = [&](const std::vector<int16_t>& x, double label) {
      std::vector<std::complex<double>> bins;
      const double step = 44100.0 / double(n);
      for (double f = std::ceil(label * 0.87 / step) * step; f <= label * 1.15; f += step) {
        const std::complex<double> turn = std::polar(1.0, -2 * kPi * f / 44100.0);
        std::complex<double> sum = 0, e = 1;
        for (size_t i = 0; i < n; ++i, e *= turn) sum += window[i] * double(x[first + i]) * e;
        bins.push_back(sum);
      }
      return bins;
    };
    std::vector<std::vector<std::complex<double>>> refBins;
    for (int j = 0; j < 10; ++j) refBins.push_back(spectrum(ref, kLabels[j]));
    // Each bin's own transfer (the all-passes turn the phase across the bins); labels where
    // the recording is weak are left out.
    auto transfer = [&](const std::vector<int16_t>& out, int j, double& power) {
      const auto bins = spectrum(out, kLabels[j]);
      double cross = 0;
      power = 0;
      for (size_t k = 0; k < bins.size(); ++k) {
        cross += std::abs(bins[k] * std::conj(refBins[size_t(j)][k]));
        power += std::norm(refBins[size_t(j)][k]);
      }
      return ToDb(cross / power);
    };
    for (int band : {2, 4, 6, 8}) {
      float gains[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
      gains[band] = std::pow(0.891250938f, 14);
      const auto out = run(in, gains);
      for (int j = 2; j < 10; ++j) {
        double power = 0;
        const double db = transfer(out, j, power);
        if (power < 1e9) continue;
        if (j == band)
          EXPECT_LE(db, -8.0) << name << ", band " << band;
        else
          EXPECT_LE(std::fabs(db), 1.5)
            << name << ", band " << band << ", label " << kLabels[j] << ": " << db;
      }
    }
  }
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
  EQUALIZERSETTINGS lifted, cut;
  lifted.nBand[0] = -1;
  cut = lifted;
  cut.nBand[9] = 10;
  CEqualizerEngine a, b;
  ASSERT_TRUE(a.Init(lifted, Format(44100, 1, 16)));
  ASSERT_TRUE(b.Init(lifted, Format(44100, 1, 16)));
  std::vector<int16_t> outA(in.size()), outB(in.size());
  a.ProcessFrames(in.data(), outA.data(), 4096);
  b.ProcessFrames(in.data(), outB.data(), 4096);
  b.UpdateParameters(cut);
  a.ProcessFrames(in.data() + 4096, outA.data() + 4096, 4096);
  b.ProcessFrames(in.data() + 4096, outB.data() + 4096, 4096);
  // The same state at the boundary; the new gain takes over within the move that follows.
  EXPECT_EQ(outB[4095], outA[4095]);
  EXPECT_NEAR(outB[4096], outA[4096], 300);
  const int moved = 4096 + COctaveFilterBank::FADE_FRAMES + 64;
  EXPECT_NEAR(ToneAmplitude(outB, 16000, 44100, moved, 2048) / ToneAmplitude(outA, 16000, 44100, moved, 2048),
              std::pow(0.891250938, 10), 0.01);
}

// New gains move in, and between every band at one gain (the input itself) and filtered bands,
// whose all-passes shift the phase of the low notes, the output fades: a low sine goes on
// without a step whatever the changes.
TEST(EqualizerTest, GainChangesMoveInWithoutAStep)
{
  const auto in = Sine(7 * 4096, 60, 44100, 20000);
  EQUALIZERSETTINGS flat, cut, other, raised;
  cut.nBand[9] = 6;
  other.nBand[9] = 2;
  other.nBand[0] = 3;
  std::fill(raised.nBand, raised.nBand + 10, SHORT(-2));
  const EQUALIZERSETTINGS* settings[7] = {&flat, &flat, &cut, &other, &flat, &raised, &cut};
  CEqualizerEngine eq;
  ASSERT_TRUE(eq.Init(flat, Format(44100, 1, 16)));
  std::vector<int16_t> out(in.size());
  for (int block = 0; block < 7; ++block) {
    eq.UpdateParameters(*settings[block]);
    eq.ProcessFrames(in.data() + block * 4096, out.data() + block * 4096, 4096);
  }
  // The largest step of the input sine is 2 pi 60 / 44100 x 20000 = 171; raised by 2 dB, 215.
  int worst = 0;
  for (size_t i = 4096; i < out.size(); ++i) worst = std::max(worst, std::abs(out[i] - out[i - 1]));
  EXPECT_LE(worst, 240);
}

// Whole input, one frame at a time and odd pieces give the same output, in every vector build,
// through one bank per channel and through a left and right pair.
TEST(EqualizerTest, SameOutputInAnyPiecesAndEveryVectorBuild)
{
  float gains[10];
  for (int k = 0; k < 10; ++k) gains[k] = float(std::pow(0.891250938, (k * 7) % 13 - 6));
  for (float rate : {8000.0f, 22050.0f, 48000.0f}) {
    const auto in = Noise(2 * 6000, 15000, uint32_t(rate));
    std::vector<int16_t> reference;
    for (int isa = COctaveFilterBank::ISA_GENERIC; isa <= COctaveFilterBank::SupportedIsa(); ++isa) {
      for (const std::vector<int>& pattern : {std::vector<int>{6000}, {1}, {3, 1, 511, 17, 4096}}) {
        COctaveFilterBank left(rate, ChannelMode::Left), right(rate, ChannelMode::Right);
        COctaveFilterBank pairLeft(rate, ChannelMode::Left), pairRight(rate, ChannelMode::Right);
        left.m_nIsa = right.m_nIsa = pairLeft.m_nIsa = pairRight.m_nIsa = isa;
        std::vector<int16_t> out(in.size()), pair(in.size());
        for (int done = 0, k = 0; done < 6000; ++k) {
          // Flat gains from frame 2000 to 2500, so that the pieces also cross the moves.
          const int next = done < 2000 ? 2000 : done < 2500 ? 2500 : 6000;
          const int n = std::min(pattern[size_t(k) % pattern.size()], next - done);
          const float flat[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
          const float* g = done >= 2000 && done < 2500 ? flat : gains;
          left.Process(g, TRUE, in.data(), 2 * done, n, out.data(), 1.5f);
          right.Process(g, TRUE, in.data(), 2 * done, n, out.data(), 1.5f);
          COctaveFilterBank::ProcessStereo(pairLeft, pairRight, g, TRUE, in.data(), 2 * done, n, pair.data(),
                                           1.5f);
          done += n;
        }
        if (reference.empty()) reference = out;
        EXPECT_EQ(out, reference) << rate << " Hz, build " << isa << ", pieces of " << pattern[0];
        EXPECT_EQ(pair, reference) << rate << " Hz, build " << isa << ", pieces of " << pattern[0];
      }
    }
  }
}

// Every vector build, one bank and a left and right pair, at every class of rate, within a step
// of the plain bank.
TEST(EqualizerTest, EveryBuildFollowsThePlainBank)
{
  float gains[10];
  for (int k = 0; k < 10; ++k) gains[k] = float(std::pow(0.891250938, (k * 5) % 11 - 5));
  const int nFrames = 5000;
  for (float rate : {8000.0f, 11025.0f, 16000.0f, 22050.0f, 32000.0f, 44100.0f, 48000.0f, 96000.0f}) {
    const auto in = Noise(2 * nFrames, 12000, uint32_t(rate) + 1);
    COctaveFilterBank plainLeft(rate, ChannelMode::Left), plainRight(rate, ChannelMode::Right);
    const std::vector<int16_t> expected[2] = {PlainBank(plainLeft, gains, 0.75f, in, 2, 0),
                                              PlainBank(plainRight, gains, 0.75f, in, 2, 1)};
    for (int isa = COctaveFilterBank::ISA_GENERIC; isa <= COctaveFilterBank::SupportedIsa(); ++isa) {
      for (const bool bPair : {false, true}) {
        COctaveFilterBank left(rate, ChannelMode::Left), right(rate, ChannelMode::Right);
        left.m_nIsa = right.m_nIsa = isa;
        std::vector<int16_t> out(in.size());
        for (int done = 0; done < nFrames; done += 1000) {
          if (bPair) {
            COctaveFilterBank::ProcessStereo(left, right, gains, TRUE, in.data(), 2 * done, 1000, out.data(),
                                             0.75f);
          } else {
            left.Process(gains, TRUE, in.data(), 2 * done, 1000, out.data(), 0.75f);
            right.Process(gains, TRUE, in.data(), 2 * done, 1000, out.data(), 0.75f);
          }
        }
        int worst = 0;
        for (size_t t = 0; t < size_t(nFrames); ++t)
          for (int c = 0; c < 2; ++c) worst = std::max(worst, std::abs(out[2 * t + c] - expected[c][t]));
        EXPECT_LE(worst, 1) << rate << " Hz, build " << isa << (bPair ? ", pair" : ", one bank per channel");
      }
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
