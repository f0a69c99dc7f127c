// Noise reduction on synthetic material with known noise: the reduction on a noise-only stretch
// and the change of the signal's level, for DeHiss and for DeNoise against a print taken from a
// noise-only selection. Margins lie below what the engine measures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "DeHissTestSupport.h"
#include "restoration/DeHissEngine.h"
#include "restoration/MemoryDeHissIO.h"
#include "restoration/MemoryWaveView.h"
#include "restoration/NoisePrint.h"
#include "restoration/NoisePrintEstimate.h"

using namespace dehisstest;

namespace {

const int kRate = 44100;
const int kFrames = kRate * 6;
const int kLead = kRate * 2;  // noise only

struct CQuiet : CDeHissProgress {
  std::vector<UINT> errors;
  void ErrorMessage(UINT nId) override { errors.push_back(nId); }
};

// A tone, or five partials with slowly moving levels, after a noise-only lead-in.
std::vector<double> Signal(bool bMusic)
{
  std::vector<double> s(static_cast<size_t>(kFrames), 0.0);
  const double partials[5] = {220, 330, 495, 880, 1320};
  for (int i = kLead; i < kFrames; ++i) {
    const double t = double(i) / kRate;
    if (!bMusic) {
      s[size_t(i)] = 8000 * std::sin(2 * kPi * 1000.0 * t);
      continue;
    }
    for (int k = 0; k < 5; ++k)
      s[size_t(i)] +=
        1800 * (1.0 + 0.4 * std::sin(2 * kPi * (0.5 + 0.6 * k) * t)) * std::sin(2 * kPi * partials[k] * t);
  }
  return s;
}

struct Figures {
  double noiseOnlyReduction;  // dB on the noise-only stretch
  double signalChange;        // dB of the signal's level in the output against the input
};

Figures Measure(const std::vector<double>& signal, const std::vector<double>& noise,
                const CDeHissParams& params)
{
  std::vector<double> x(signal.size());
  for (size_t i = 0; i < x.size(); ++i) x[i] = signal[i] + noise[i];
  const std::vector<SHORT> src = ToShort(x);
  CMemoryDeHissIO io(1, kRate, 16);
  io.SetSource16(src);
  CDeHissParams p = params;
  p.m_nStart = 0;
  p.m_nEnd = kFrames;
  CDeHissEngine engine(io, &p);
  EXPECT_TRUE(engine.IsInitialised());
  EXPECT_TRUE(engine.Process(nullptr));
  const std::vector<SHORT> out = io.Result16();
  EXPECT_EQ(out.size(), src.size());
  Figures f;
  const size_t a = kRate / 2, n = kRate;  // after the level match has settled
  f.noiseOnlyReduction = Db(Rms(src, a, n) / Rms(out, a, n));
  // The signal's level: projection of the output on the clean signal over the signal stretch.
  const size_t b = kLead + kRate / 2, m = size_t(kFrames) - b;
  double so = 0, ss = 0;
  for (size_t i = b; i < b + m; ++i) {
    so += double(out[i]) * signal[i];
    ss += signal[i] * signal[i];
  }
  f.signalChange = Db(so / ss);
  return f;
}

void TakePrintFromLeadIn(const std::vector<double>& signal, const std::vector<double>& noise)
{
  std::vector<double> x(signal.size());
  for (size_t i = 0; i < x.size(); ++i) x[i] = signal[i] + noise[i];
  CMemoryWaveView view(1, kRate, 16);
  view.SetFrames16(ToShort(x));
  view.m_nBlockStart = 0;
  view.m_nBlockEnd = kLead - 1;
  CQuiet quiet;
  ASSERT_TRUE(TakeNoisePrint(view, quiet));
  ASSERT_EQ(GetCurrentNoisePrint().m_nSets, 1);
}

}  // namespace

TEST(DeHissQuality, DeHissReducesWhiteNoiseAndKeepsTheSignalLevel)
{
  const std::vector<double> noise = WhiteNoise(kFrames, 100.0, 7);  // -50 dBFS
  struct Case {
    bool music;
    float strength;
    double minReduction;
  };
  // Measured: tone and music 23.5 dB at 5.5, music 23.2 dB at 5.0.
  const Case cases[] = {{false, 5.5f, 14.0}, {true, 5.5f, 14.0}, {true, 5.0f, 10.0}};
  for (const Case& c : cases) {
    CDeHissParams p;
    p.m_nHissColour = 0;
    p.m_fStrength = c.strength;
    const Figures f = Measure(Signal(c.music), noise, p);
    std::printf("DeHiss %s gain %.1f: noise-only %.2f dB, signal %+.3f dB\n", c.music ? "music" : "tone",
                c.strength, f.noiseOnlyReduction, f.signalChange);
    EXPECT_GT(f.noiseOnlyReduction, c.minReduction);
    EXPECT_NEAR(f.signalChange, 0.0, 0.1);
  }
}

TEST(DeNoiseQuality, DeNoiseAgainstAPrintOfTheNoiseReducesIt)
{
  struct Case {
    bool coloured;
    bool music;
    float weight;
    double minReduction;
  };
  // At the default weight the print's reference is the noise it measured: noise-only stretches
  // go down by 10 dB or more and the signal keeps its level.
  const Case cases[] = {{false, false, 1.0f, 10.0}, {true, false, 1.0f, 10.0}, {true, true, 1.0f, 10.0}};
  for (const Case& c : cases) {
    const std::vector<double> noise =
      c.coloured ? ColouredNoise(kFrames, 100.0, 3000, kRate, 9) : WhiteNoise(kFrames, 100.0, 9);
    const std::vector<double> signal = Signal(c.music);
    TakePrintFromLeadIn(signal, noise);
    CDeHissParams p;
    p.m_bDeNoise = TRUE;
    p.m_nCarving = 0;
    p.m_fStrength = c.weight;
    const Figures f = Measure(signal, noise, p);
    std::printf("DeNoise %s noise, %s, weight %.0f: noise-only %.2f dB, signal %+.3f dB\n",
                c.coloured ? "coloured" : "white", c.music ? "music" : "tone", c.weight, f.noiseOnlyReduction,
                f.signalChange);
    EXPECT_GT(f.noiseOnlyReduction, c.minReduction);
    EXPECT_NEAR(f.signalChange, 0.0, 0.5);
  }
}

// The level match scales the output to the least-squares fit against the input, which on noise
// alone would undo the uniform attenuation of the run: it may lower the output, never raise it,
// so the passage keeps the attenuation that the gain rule gives it. Reference: for bin powers
// P exponentially distributed with mean m, power subtraction at T keeps m exp(-T / m) of the
// power on average; the smoothing over frames only spreads the gains around that.
TEST(DeHissQuality, LevelMatchKeepsAnAttenuatedNoiseOnlyPassageAttenuated)
{
  const std::vector<double> noise = WhiteNoise(kFrames, 100.0, 11);
  const std::vector<double> silence(noise.size(), 0.0);
  for (const float strength : {4.0f, 4.4f}) {
    CDeHissParams p;
    p.m_nHissColour = 0;
    p.m_fStrength = strength;
    const Figures f = Measure(silence, noise, p);
    const double ratio = std::pow(10.0, strength - 0.4) / (100.0 * 100.0);  // T over the mean bin power
    const double expected = 10.0 * ratio / std::log(10.0);                  // dB of exp(-T / m)
    std::printf("DeHiss noise alone, gain %.1f: %.2f dB (power subtraction %.2f dB)\n", strength,
                f.noiseOnlyReduction, expected);
    EXPECT_GT(f.noiseOnlyReduction, expected - 1.0);
  }
}
