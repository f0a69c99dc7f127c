#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "DspTestSupport.h"
#include "dsp/NotchBank.h"
#include "tests/support/ToneLevel.h"
#include "tests/support/WavFixture.h"

using namespace dsptest;

namespace {

double Response(const CNotchBank& bank, int i, double f, double rate)
{
  double c[3];
  bank.GetCoefficients(i, c);
  const std::complex<double> z1 = std::polar(1.0, -2 * kPi * f / rate), z2 = z1 * z1;
  return std::abs((c[0] + c[1] * z1 + c[0] * z2) / (1.0 + c[1] * z1 + c[2] * z2));
}

std::vector<int16_t> Notch(CNotchBank& bank, const std::vector<int16_t>& in)
{
  std::vector<int16_t> out(in.size());
  bank.Process(in.data(), int(in.size() * 2), out.data());
  return out;
}

}  // namespace

TEST(NotchBankTest, DefaultNotchHasItsZeroAt60AndHalfPowerAt57)
{
  CNotchBank bank(Format(44100, 1, 16), 1, 60, 10.0);
  ASSERT_TRUE(bank.Design());
  ASSERT_EQ(bank.GetActiveNotches(), 1);
  EXPECT_LT(Response(bank, 0, 60, 44100), 1e-6);
  EXPECT_NEAR(Response(bank, 0, 57, 44100), std::sqrt(0.5), 0.01);
  EXPECT_NEAR(Response(bank, 0, 0, 44100), 1.0, 1e-3);
  EXPECT_NEAR(Response(bank, 0, 22050, 44100), 1.0, 1e-3);

  // Measured on steady sines through the bank: the half-power edge, unit gain away from the notch.
  for (auto [f, db, tol] :
       {std::tuple{57.0, -3.01, 0.1}, std::tuple{30.0, 0.0, 0.1}, std::tuple{600.0, 0.0, 0.02}}) {
    CNotchBank fresh(Format(44100, 1, 16), 1, 60, 10.0);
    fresh.Design();
    const auto out = Notch(fresh, Sine(2 * 44100, f, 44100, 10000));
    EXPECT_NEAR(ToDb(ToneAmplitude(out, f, 44100, 44100, 44100) / 10000), db, tol) << f;
  }

  // In the time domain: a steady 60 Hz sine dies out, 1000 Hz and DC pass unchanged.
  const auto hum = Sine(88200, 60, 44100, 10000);
  EXPECT_LT(ToDb(ToneAmplitude(Notch(bank, hum), 60, 44100, 44100, 44100) / 10000), -35.0);
  CNotchBank far(Format(44100, 1, 16), 1, 60, 10.0);
  far.Design();
  const auto tone = Sine(44100, 1000, 44100, 10000);
  EXPECT_NEAR(ToneAmplitude(Notch(far, tone), 1000, 44100, 22050, 22050), 10000, 10);
  std::vector<int16_t> dc(44100, 5000);
  EXPECT_NEAR(Notch(far, dc).back(), 5000, 5);
}

TEST(NotchBankTest, EveryNotchIsDeepAtItsHarmonic)
{
  // Mains hum at both rates: each harmonic's steady sine, once the notch has settled, is at
  // least 80 dB down in the samples written.
  struct Case {
    UINT multiplicity;
    int set;
    double bandwidth;
  };
  for (UINT f0 : {50u, 60u})
    for (int rate : {44100, 48000})
      for (const Case& c :
           {Case{1, CNotchBank::HARMONICS_ODD, 10.0}, Case{7, CNotchBank::HARMONICS_ALL, 2.0}}) {
        for (UINT h = 1; h <= c.multiplicity; ++h) {
          CNotchBank bank(Format(rate, 1, 16), c.multiplicity, f0, c.bandwidth);
          bank.SetHarmonicSet(c.set);
          ASSERT_TRUE(bank.Design());
          const double f = double(h * f0);
          EXPECT_LT(ToDb(Response(bank, int(h - 1), f, rate)), -100.0) << f0 << " " << rate << " " << f;
          const auto out = Notch(bank, Sine(5 * rate, f, rate, 32000));
          const double depth = ToDb(ToneAmplitude(out, f, rate, size_t(4 * rate), size_t(rate)) / 32000);
          EXPECT_LT(depth, -80.0) << f0 << " Hz at " << rate << ", harmonic " << f << " of "
                                  << c.multiplicity;
        }
      }
}

TEST(NotchBankTest, HarmonicSetsAndTheCap)
{
  struct Case {
    int set;
    std::vector<double> freqs;
  };
  for (const Case& c :
       {Case{CNotchBank::HARMONICS_ODD, {60, 180, 300}}, Case{CNotchBank::HARMONICS_EVEN, {120, 240, 360}},
        Case{CNotchBank::HARMONICS_ALL, {60, 120, 180}}}) {
    CNotchBank bank(Format(44100, 2, 16), 3, 60, 10.0);
    bank.SetHarmonicSet(c.set);
    bank.Design();
    ASSERT_EQ(bank.GetActiveNotches(), 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(bank.GetNotchFrequency(i), c.freqs[size_t(i)]) << c.set;
      EXPECT_LT(Response(bank, i, c.freqs[size_t(i)], 44100), 1e-6) << c.set << " " << i;
    }
  }
  CNotchBank capped(Format(8000, 1, 16), 100, 60, 10.0);
  capped.SetHarmonicSet(CNotchBank::HARMONICS_ALL);
  capped.Design();
  EXPECT_EQ(capped.GetMultiplicity(), 66u);
  // A fractional base frequency is used in whole hertz.
  capped.Update(1, 59.9, 10.0);
  EXPECT_EQ(capped.GetNotchFrequency(0), 59.0);
  // A typed multiplicity far beyond the cap (as the DeHum dialog takes it) holds no more than the cap,
  // built or updated.
  CNotchBank huge(Format(44100, 2, 16), 0xFFFFFFFFu, 60, 10.0);
  huge.Design();
  EXPECT_EQ(huge.GetMultiplicity(), 367u);
  EXPECT_TRUE(huge.Update(0xFFFFFFFFu, 50.0, 10.0));
  EXPECT_EQ(huge.GetMultiplicity(), 441u);
}

TEST(NotchBankTest, NotchesAtOrAboveHalfTheRateAreSkipped)
{
  // Odd harmonics of 60 Hz at 8000 Hz: the cap allows 66 notches, but only 1, 3, ... 65
  // lie below 4000 Hz. Folded-back notches would cut a wide dip into the low band.
  CNotchBank bank(Format(8000, 1, 16), 66, 60, 10.0);
  bank.Design();
  EXPECT_EQ(bank.GetActiveNotches(), 33);
  CNotchBank valid(Format(8000, 1, 16), 33, 60, 10.0);
  valid.Design();
  const auto in = Noise(8000, 10000, 9);
  EXPECT_EQ(Notch(bank, in), Notch(valid, in));
}

TEST(NotchBankTest, BaseFrequencyBelowOneHertzIsRefused)
{
  CNotchBank zero(Format(44100, 1, 16), 3, 0, 10.0);
  EXPECT_FALSE(zero.Design());
  EXPECT_EQ(zero.GetActiveNotches(), 0);
  const auto in = Noise(1000, 10000, 5);
  EXPECT_EQ(Notch(zero, in), in);

  CNotchBank bank(Format(44100, 1, 16), 2, 50, 10.0);
  bank.Design();
  EXPECT_FALSE(bank.Update(4, 0.5, 10.0));
  EXPECT_EQ(bank.GetActiveNotches(), 2);
  EXPECT_EQ(bank.GetNotchFrequency(1), 150.0);
}

TEST(NotchBankTest, OutputIsClampedToTheSampleRange)
{
  // A full-scale step makes the notch ring past the final value. The filter is linear, so the
  // output of the full step is twice that of the half step, pinned to the range where that
  // would leave it.
  std::vector<int16_t> full(8820), half(8820);
  for (size_t i = 0; i < full.size(); ++i) {
    full[i] = i < 4410 ? -32768 : 32766;
    half[i] = int16_t(full[i] / 2);
  }
  CNotchBank a(Format(44100, 1, 16), 1, 60, 50.0), b(Format(44100, 1, 16), 1, 60, 50.0);
  a.Design();
  b.Design();
  const auto outFull = Notch(a, full), outHalf = Notch(b, half);
  int pinned = 0;
  for (size_t i = 0; i < full.size(); ++i) {
    const int twice = 2 * outHalf[i];
    const int expected = std::clamp(twice, -32768, 32767);
    pinned += twice > 32767 || twice < -32768;
    ASSERT_NEAR(outFull[i], expected, 3) << i;
  }
  EXPECT_GT(pinned, 0);

  std::vector<uint8_t> in8(4000);
  for (size_t i = 0; i < in8.size(); ++i) in8[i] = i < 2000 ? 0 : 255;
  std::vector<uint8_t> out8(in8.size());
  CNotchBank bank8(Format(8000, 1, 8), 1, 60, 50.0);
  bank8.Design();
  bank8.Process(in8.data(), int(in8.size()), out8.data());
  for (size_t i = 2000; i < 2200; ++i) ASSERT_GT(out8[i], 100) << i;  // no wrap to the bottom
}

TEST(NotchBankTest, RaisingTheMultiplicityKeepsTheRunningNotch)
{
  const auto in = Noise(8000, 8000, 6);
  const WAVEFORMATEX fmt = Format(44100, 1, 16);
  CNotchBank grown(fmt, 1, 60, 10.0);
  grown.Design();
  std::vector<int16_t> out(in.size());
  grown.Process(in.data(), 2 * 4000, out.data());
  ASSERT_TRUE(grown.Update(2, 60.0, 10.0));
  grown.Process(in.data() + 4000, 2 * 4000, out.data() + 4000);

  // Reference: the 60 Hz notch over the whole input, then a fresh 180 Hz notch over the
  // second half.
  CNotchBank first(fmt, 1, 60, 10.0), second(fmt, 1, 180, 10.0);
  first.Design();
  second.SetHarmonicSet(CNotchBank::HARMONICS_ALL);
  second.Design();
  std::vector<int16_t> mid(in.size()), ref(4000);
  first.Process(in.data(), 2 * 8000, mid.data());
  second.Process(mid.data() + 4000, 2 * 4000, ref.data());
  for (size_t i = 0; i < 4000; ++i) ASSERT_NEAR(out[4000 + i], ref[i], 2) << i;
}

TEST(NotchBankTest, AnyPiecesGiveTheSameOutput)
{
  const auto in = Noise(2 * 9000, 12000, 7);
  std::vector<std::vector<int16_t>> results;
  for (const std::vector<int>& pattern : {std::vector<int>{9000}, {1}, {5, 1, 2047, 3}}) {
    CNotchBank bank(Format(48000, 2, 16), 5, 50, 8.0, 4096);
    bank.SetHarmonicSet(CNotchBank::HARMONICS_ALL);
    bank.Design();
    std::vector<int16_t> out(in.size());
    for (int done = 0, k = 0; done < 9000; ++k) {
      const int n = std::min(pattern[size_t(k) % pattern.size()], 9000 - done);
      EXPECT_EQ(bank.Process(in.data() + 2 * done, 4 * n, out.data() + 2 * done), 4 * n);
      done += n;
    }
    results.push_back(out);
  }
  EXPECT_EQ(results[0], results[1]);
  EXPECT_EQ(results[0], results[2]);
}

// The stereo pass runs notch after notch; mono runs groups of notches side by side in one pass,
// each some frames behind the one before: every channel must come out the same, in any pieces
// and in every build of the mono pass.
TEST(NotchBankTest, StereoChannelsMatchTwoMonoBanks)
{
  const auto left = Noise(5000, 20000, 31), right = Noise(5000, 20000, 32);
  std::vector<int16_t> stereo(10000);
  for (size_t i = 0; i < 5000; ++i) stereo[2 * i] = left[i], stereo[2 * i + 1] = right[i];
  for (int isa = CNotchBank::ISA_GENERIC; isa <= CNotchBank::SupportedIsa(); ++isa) {
    for (UINT nNotches : {1u, 4u, 8u, 11u}) {
      for (const std::vector<int>& pattern : {std::vector<int>{5000}, {1, 2, 6}, {5, 2047, 3}, {13, 40}}) {
        CNotchBank both(Format(44100, 2, 16), nNotches, 60, 10.0),
          l(Format(44100, 1, 16), nNotches, 60, 10.0), r(Format(44100, 1, 16), nNotches, 60, 10.0);
        both.Design();
        l.Design();
        r.Design();
        l.m_nIsa = r.m_nIsa = isa;
        std::vector<int16_t> out(10000), outL(5000), outR(5000);
        both.Process(stereo.data(), 20000, out.data());
        for (int done = 0, k = 0; done < 5000; ++k) {
          const int n = std::min(pattern[size_t(k) % pattern.size()], 5000 - done);
          l.Process(left.data() + done, 2 * n, outL.data() + done);
          r.Process(right.data() + done, 2 * n, outR.data() + done);
          done += n;
        }
        for (size_t i = 0; i < 5000; ++i) {
          ASSERT_EQ(out[2 * i], outL[i]) << isa << ": " << nNotches << " notches, frame " << i;
          ASSERT_EQ(out[2 * i + 1], outR[i]) << isa << ": " << nNotches << " notches, frame " << i;
        }
      }
    }
  }
}

TEST(NotchBankTest, NotchesSwitchedOffAndOnAgainStartFromSilence)
{
  const auto in = Noise(12000, 8000, 8);
  const WAVEFORMATEX fmt = Format(44100, 1, 16);
  CNotchBank bank(fmt, 3, 60, 10.0);
  bank.Design();
  std::vector<int16_t> out(in.size());
  bank.Process(in.data(), 2 * 4000, out.data());
  ASSERT_TRUE(bank.Update(1, 60.0, 10.0));
  bank.Process(in.data() + 4000, 2 * 4000, out.data() + 4000);
  ASSERT_TRUE(bank.Update(3, 60.0, 10.0));
  bank.Process(in.data() + 8000, 2 * 4000, out.data() + 8000);

  // Reference: one notch throughout, the other two added fresh at the same point.
  CNotchBank ref(fmt, 1, 60, 10.0);
  ref.Design();
  std::vector<int16_t> expected(in.size());
  ref.Process(in.data(), 2 * 8000, expected.data());
  ASSERT_TRUE(ref.Update(3, 60.0, 10.0));
  ref.Process(in.data() + 8000, 2 * 4000, expected.data() + 8000);
  for (size_t i = 8000; i < in.size(); ++i) ASSERT_EQ(out[i], expected[i]) << i;
}

namespace {

// 10 s of real music (tests/dsp/data/README.md), 16-bit mono 11025 Hz.
std::vector<int16_t> ReadMusic()
{
  const std::vector<uint8_t> data = DataOf(std::string(ORVA_SOURCE_DIR) + "/tests/dsp/data/journey_mono.wav");
  std::vector<int16_t> v(data.size() / 2);
  std::memcpy(v.data(), data.data(), v.size() * 2);
  return v;
}

// A mains hum of 50 Hz (or another base frequency) and its third and fifth harmonics.
double Hum(int t, double dBase = 50.0)
{
  const double w = 2 * kPi * dBase / 11025.0;
  return 3000 * std::sin(w * t + 0.7) + 900 * std::sin(3 * w * t + 2.1) + 400 * std::sin(5 * w * t + 4.0);
}

std::vector<int16_t> WithHum(const std::vector<int16_t>& music, int nFirst)
{
  std::vector<int16_t> v(music.size());
  for (size_t i = 0; i < v.size(); ++i)
    v[i] = int16_t(std::clamp(std::lround(music[i] + Hum(nFirst + int(i))), -32768L, 32767L));
  return v;
}

CNotchBank MakeHumBank(UINT nBase)
{
  // 2 % with linear phase: two passes of 1 %.
  CNotchBank bank(Format(11025, 1, 16), 3, nBase, 1.0);
  bank.Design();
  return bank;
}

// The bank over the signal, its notches started from the first two seconds or from silence.
std::vector<int16_t> Dehum(const std::vector<int16_t>& in, bool bStartFromSignal, UINT nBase = 50)
{
  CNotchBank bank = MakeHumBank(nBase);
  if (bStartFromSignal) bank.StartFromSignal(in.data(), int(std::min<size_t>(in.size(), 2 * 11025)) * 2);
  return Notch(bank, in);
}

// The largest of the three harmonics' amplitudes in frames [a, b) of x - y.
double HumLeft(const std::vector<int16_t>& x, const std::vector<int16_t>& y, size_t a, size_t b)
{
  std::vector<double> d(b);
  for (size_t i = a; i < b; ++i) d[i] = double(x[i]) - double(y[i]);
  double m = 0;
  for (double f : {50.0, 150.0, 250.0}) m = std::max(m, ToneLevel(d, f, 11025, a, b));
  return m;
}

}  // namespace

// Music with a steady hum: the notches started from the first seconds take the hum out from the
// first frame on, where from silence it fades out over seconds; the music comes out as before
// once the start has died away.
TEST(NotchBankTest, NotchesStartedFromTheSignalTakeOutTheHumFromTheFirstFrame)
{
  const std::vector<int16_t> music = ReadMusic();
  ASSERT_GT(music.size(), size_t(9 * 11025));
  const std::vector<int16_t> in = WithHum(music, 0);
  // The hum left: the output less that of the music alone.
  const std::vector<int16_t> started = Dehum(in, true), startedMusic = Dehum(music, true);
  const std::vector<int16_t> silent = Dehum(in, false), silentMusic = Dehum(music, false);
  const size_t n100ms = 1103, nSecond = 11025;
  for (size_t a : {size_t(0), n100ms, nSecond / 2, nSecond}) {
    const double dStarted =
      20 * std::log10(std::max(HumLeft(started, startedMusic, a, a + n100ms), 1e-3) / 3000);
    const double dSilent = 20 * std::log10(HumLeft(silent, silentMusic, a, a + n100ms) / 3000);
    EXPECT_LT(dStarted, -60.0) << "100 ms from frame " << a << "; from silence " << dSilent << " dB";
    if (a == 0) EXPECT_GT(dSilent, -20.0);
  }
  // The start is gone well before the end: the same samples but for rounding.
  for (size_t i = 7 * nSecond; i < in.size(); ++i) ASSERT_LE(std::abs(started[i] - silent[i]), 1) << i;
}

// A hum that starts after a silent lead-in is not steady at the start: the lead-in stays silent,
// also where four periods of a low base frequency last longer than the lead-in.
TEST(NotchBankTest, HumThatStartsAfterASilentLeadInIsNotTakenAsSteady)
{
  const struct {
    UINT nBase;
    size_t nLeadIn;
  } rows[] = {{50, 11025 / 4}, {12, 11025 * 3 / 10}};
  for (const auto& row : rows) {
    std::vector<int16_t> in(4 * 11025);
    for (size_t i = row.nLeadIn; i < in.size(); ++i) in[i] = int16_t(std::lround(Hum(int(i), row.nBase)));
    const std::vector<int16_t> out = Dehum(in, true, row.nBase);
    EXPECT_TRUE(std::all_of(out.begin(), out.begin() + long(row.nLeadIn), [](int16_t v) { return v == 0; }))
      << row.nBase << " Hz";
  }
}
