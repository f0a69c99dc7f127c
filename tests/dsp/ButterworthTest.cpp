/*
 * Runs the filter classes on tones, noise and constant input and checks them in two ways. Gains
 * come from sines sent through a filter and projected on their own frequency, and are compared in
 * dB with a closed Butterworth formula. The other tests ask for exact equality between two ways to
 * the same output: one call or many pieces, a stereo pair or two single objects, the notch or its
 * recurrence. Filter objects carry their history from call to call, so the runs compared start
 * from objects of their own with equal settings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DspTestSupport.h"
#include "dsp/Butterworth.h"
#include "tests/support/WavFixture.h"

using namespace dsptest;

namespace {

const double kRate = 44100;

// Turns Hz into radians per sample at kRate, the unit the Init calls take: W(1000) is 2 * pi *
// 1000 / 44100, about 0.1425.
float W(double f)
{
  return float(2 * kPi * f / kRate);
}

// Bilinear-transformed analog Butterworth prototypes.
double AnalogLP(double f, double fc, int N)
{
  // The tangents apply the frequency warping of the bilinear transform. At f = fc the ratio is 1
  // whatever N is, so the gain there is 1 / sqrt(2); as f nears half the rate the tangent grows
  // without bound and the gain falls to 0.
  const double r = std::tan(kPi * f / kRate) / std::tan(kPi * fc / kRate);
  return 1 / std::sqrt(1 + std::pow(r, 2 * N));
}
double AnalogHP(double f, double fc, int N)
{
  // The low-pass ratio turned over: the gain now falls as f goes towards 0, and is still 1 /
  // sqrt(2) at fc.
  const double r = std::tan(kPi * fc / kRate) / std::tan(kPi * f / kRate);
  return 1 / std::sqrt(1 + std::pow(r, 2 * N));
}

// Takes the whole input and returns what Filter returns. The output must already have the size of
// the input, since nothing here resizes it.
typedef std::function<int(const std::vector<int16_t>&, std::vector<int16_t>&)> FilterRun;

// Steady-state gain of a mono filter at a frequency, from a 20000-amplitude sine.
double MeasureGain(const FilterRun& run, double f)
{
  // One second of signal, of which only the second half is measured. By then the filter's start
  // has died away, and so has what an object used for several tones still holds of the previous
  // one. Input and output are projected over the same 22050 samples, so errors of the window
  // largely cancel in the quotient.
  const int n = 44100;
  const auto in = Sine(n, f, kRate, 20000);
  std::vector<int16_t> out(in.size());
  run(in, out);
  return ToneAmplitude(out, f, kRate, n / 2, n / 2) / ToneAmplitude(in, f, kRate, n / 2, n / 2);
}

// Builds a mono filter F and hands the arguments on to its Init. The filter sits in a shared_ptr
// because std::function needs a copyable callable; copies of the result share one filter and its
// history.
template <typename F, typename... A>
FilterRun Make(A... args)
{
  auto p = std::make_shared<F>();
  p->Init(ChannelMode::Mono, args...);
  return [p](const std::vector<int16_t>& in, std::vector<int16_t>& out) {
    return p->Filter(TRUE, in.data(), 0, int(in.size()), out.data(), 0);
  };
}

}  // namespace

TEST(ButterworthTest, LowAndHighPassFollowTheAnalogPrototype)
{
  struct Case {
    bool bLow;
    int nOrder;
  };
  const double fc = 1000;
  // Sharp orders are included because they need several sections in a row, where errors of single
  // sections would add up.
  for (const Case c : {Case{true, 2}, Case{true, 4}, Case{true, 8}, Case{true, 14}, Case{false, 4},
                       Case{false, 8}, Case{false, 14}}) {
    const FilterRun run =
      c.bLow ? Make<CButterworthLP>(c.nOrder, W(fc)) : Make<CButterworthHP>(c.nOrder, W(fc));
    // Cut-off: -3 dB.
    const double atCutoff = ToDb(MeasureGain(run, fc));
    // 20 * log10(1 / sqrt(2)) is -3.01 dB, the same for each order, so no formula is needed here.
    EXPECT_NEAR(atCutoff, -3.01, 0.1) << (c.bLow ? "LP " : "HP ") << c.nOrder;
    // Stop band near -40 dB, and the pass band.
    const double fStop = c.bLow ? fc * std::pow(10.0, 2.0 / c.nOrder) : fc / std::pow(10.0, 2.0 / c.nOrder);
    const double fPass = c.bLow ? fc / 3 : fc * 3;
    for (double f : {fStop, fPass}) {
      // fStop aims at -40 dB without warping; the warped formula gives the real target. Order 2
      // low-pass: fStop is 10000 Hz, the ratio of the tangents is 12.1 instead of 10, and the
      // expected gain is about -43.3 dB.
      const double expected = c.bLow ? AnalogLP(f, fc, c.nOrder) : AnalogHP(f, fc, c.nOrder);
      EXPECT_NEAR(ToDb(MeasureGain(run, f)), ToDb(expected), 0.5)
        << (c.bLow ? "LP " : "HP ") << c.nOrder << " at " << f;
    }
  }
}

TEST(ButterworthTest, BandPassAndBandStopShapes)
{
  const auto bp = Make<CButterworthBP>(8, W(500), W(2000));
  // A band-pass of order 8 is expected to behave as an order 8 low-pass at the upper edge times an
  // order 8 high-pass at the lower edge.
  EXPECT_NEAR(ToDb(MeasureGain(bp, 1000)), ToDb(AnalogLP(1000, 2000, 8) * AnalogHP(1000, 500, 8)), 0.2);
  EXPECT_NEAR(ToDb(MeasureGain(bp, 2000)), ToDb(AnalogLP(2000, 2000, 8) * AnalogHP(2000, 500, 8)), 0.2);
  // One octave below the lower edge the gain is about 1/256, or -48 dB. The output is then only
  // some 78 units high, so rounding to whole samples weighs more and the tolerance is wider. The
  // low-pass factor is practically 1 here and is left out.
  EXPECT_NEAR(ToDb(MeasureGain(bp, 250)), ToDb(AnalogHP(250, 500, 8)), 1.0);

  const auto bs = Make<CButterworthBS>(8, W(500), W(4000));
  // 1414 Hz is the geometric middle of the stop band, sqrt(500 * 4000); the two tones after it lie
  // far outside on either side.
  EXPECT_LT(ToDb(MeasureGain(bs, 1414)), -30.0);
  EXPECT_NEAR(ToDb(MeasureGain(bs, 100)), 0.0, 0.2);
  EXPECT_NEAR(ToDb(MeasureGain(bs, 15000)), 0.0, 0.2);
}

TEST(ButterworthTest, NotchRemovesItsFrequencyAndPassesDC)
{
  // The section's pole radius follows tan(pi B / fs) sin w, so its settling time grows
  // toward low frequencies; 1000 Hz with B = 100 Hz settles within the measured second.
  const auto notch = Make<CNotchSection>(2, double(W(1000)), 1000.0 / 100.0);
  EXPECT_LT(ToDb(MeasureGain(notch, 1000)), -40.0);
  EXPECT_NEAR(ToDb(MeasureGain(notch, 3000)), 0.0, 0.1);
  EXPECT_NEAR(ToDb(MeasureGain(notch, 200)), 0.0, 0.1);
  // Only the last sample is judged, after a second of constant input, when the step at the start
  // and the remains of the 200 Hz tone are gone.
  std::vector<int16_t> dc(44100, 10000), out(dc.size());
  notch(dc, out);
  EXPECT_NEAR(out.back(), 10000, 1);
}

TEST(ButterworthTest, StereoChannelModesTouchOnlyTheirChannel)
{
  const auto in = Noise(2000, 10000, 2);
  for (ChannelMode mode : {ChannelMode::Left, ChannelMode::Right}) {
    // The 7 marks samples that were not written. Filter counts frames, so the 2000 interleaved
    // samples are 1000 frames, with left at even and right at odd indexes.
    std::vector<int16_t> out(in.size(), 7);
    CButterworthLP lp;
    lp.Init(mode, 4, W(1000));
    lp.Filter(TRUE, in.data(), 0, 1000, out.data(), 0);
    int changed[2] = {};
    for (size_t i = 0; i < out.size(); ++i) changed[i % 2] += out[i] != 7;
    EXPECT_EQ(changed[mode == ChannelMode::Left ? 1 : 0], 0) << int(mode);
    // Not all 1000 need to differ: a filtered sample may come out as 7 by chance.
    EXPECT_GT(changed[mode == ChannelMode::Left ? 0 : 1], 900) << int(mode);
  }
}

TEST(ButterworthTest, EightBitMidValueStaysAndClippingIsReported)
{
  // 128 is the zero line of unsigned 8-bit samples. Filters that remove DC must still give 128 and
  // not 0, because the offset is no part of the signal.
  std::vector<uint8_t> mid(4000, 128), out8(4000, 0);
  CButterworthLP lp;
  CButterworthHP hp;
  CButterworthBP bp;
  CButterworthBS bs;
  CNotchSection ns;
  lp.Init(ChannelMode::Mono, 8, W(1000));
  hp.Init(ChannelMode::Mono, 8, W(1000));
  bp.Init(ChannelMode::Mono, 8, W(500), W(2000));
  bs.Init(ChannelMode::Mono, 8, W(500), W(2000));
  ns.Init(ChannelMode::Mono, 2, W(1000), 10.0);
  const std::function<int()> runs[] = {
    [&] { return lp.Filter(FALSE, mid.data(), 0, 4000, out8.data(), 0); },
    [&] { return hp.Filter(FALSE, mid.data(), 0, 4000, out8.data(), 0); },
    [&] { return bp.Filter(FALSE, mid.data(), 0, 4000, out8.data(), 0); },
    [&] { return bs.Filter(FALSE, mid.data(), 0, 4000, out8.data(), 0); },
    [&] { return ns.Filter(FALSE, mid.data(), 0, 4000, out8.data(), 0); },
  };
  for (const auto& run : runs) {
    EXPECT_EQ(run(), 0);
    for (uint8_t v : out8) ASSERT_EQ(v, 128);
  }

  // A full-scale square wave overshoots through a low-pass: clamped and reported.
  std::vector<int16_t> square(4000), out(4000);
  // Half periods of 100 samples: indexes 0 to 99 hold -32768, 100 to 199 hold 32767, and so on.
  for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 100) % 2 ? 32767 : -32768;
  CButterworthLP sharp;
  sharp.Init(ChannelMode::Mono, 8, W(5000));
  EXPECT_EQ(sharp.Filter(TRUE, square.data(), 0, 4000, out.data(), 0), 1);
  EXPECT_EQ(*std::max_element(out.begin(), out.end()), 32767);
  std::vector<int16_t> quiet = Sine(4000, 300, kRate, 1000);
  // Without the reset the history of the square wave would run into the quiet sine. The result of
  // 0 also shows that clipping is reported for the call at hand and not remembered.
  sharp.Reset();
  EXPECT_EQ(sharp.Filter(TRUE, quiet.data(), 0, 4000, out.data(), 0), 0);
}

TEST(ButterworthTest, ChunkedFilteringEqualsOneCall)
{
  // Every class, stereo, as one call, one frame at a time and in odd-sized pieces.
  const auto in = Noise(2 * 5000, 20000, 8);
  // Sizes in frames, repeated until 5000 are done. The last pattern sums to 4439; its second round
  // takes 7, 1, 333 and 2, and the final 4096 is cut to 218.
  const std::vector<std::vector<int>> pieces = {{5000}, {1}, {7, 1, 333, 2, 4096}};
  // Each factory gives a fresh filter, so no history passes from one pattern to the next. The
  // returned function takes input, offset, output and frames, and uses the offset for both
  // buffers.
  const std::function<std::function<int(const int16_t*, int, int16_t*, int)>(ChannelMode)> factories[] = {
    [](ChannelMode mode) {
      auto p = std::make_shared<CButterworthLP>();
      p->Init(mode, 14, W(3000));
      return [p](const int16_t* i, int o, int16_t* d, int n) { return p->Filter(TRUE, i, o, n, d, o); };
    },
    [](ChannelMode mode) {
      auto p = std::make_shared<CButterworthHP>();
      p->Init(mode, 8, W(300));
      return [p](const int16_t* i, int o, int16_t* d, int n) { return p->Filter(TRUE, i, o, n, d, o); };
    },
    [](ChannelMode mode) {
      auto p = std::make_shared<CButterworthBP>();
      p->Init(mode, 4, W(300), W(3000));
      return [p](const int16_t* i, int o, int16_t* d, int n) { return p->Filter(TRUE, i, o, n, d, o); };
    },
    [](ChannelMode mode) {
      auto p = std::make_shared<CButterworthBS>();
      p->Init(mode, 8, W(300), W(3000));
      return [p](const int16_t* i, int o, int16_t* d, int n) { return p->Filter(TRUE, i, o, n, d, o); };
    },
    [](ChannelMode mode) {
      auto p = std::make_shared<CNotchSection>();
      p->Init(mode, 2, W(1000), 20.0);
      return [p](const int16_t* i, int o, int16_t* d, int n) { return p->Filter(TRUE, i, o, n, d, o); };
    },
  };
  int kind = 0;
  for (const auto& make : factories) {
    std::vector<std::vector<int16_t>> results;
    for (const auto& pattern : pieces) {
      auto left = make(ChannelMode::Left), right = make(ChannelMode::Right);
      std::vector<int16_t> out(in.size());
      for (int done = 0, k = 0; done < 5000; ++k) {
        const int n = std::min(pattern[size_t(k) % pattern.size()], 5000 - done);
        // The offset counts samples, two to a frame, while n counts frames. Both objects write
        // into the same buffer, each into its own channel.
        left(in.data(), 2 * done, out.data(), n);
        right(in.data(), 2 * done, out.data(), n);
        done += n;
      }
      results.push_back(out);
    }
    EXPECT_EQ(results[0], results[1]) << "kind " << kind;
    EXPECT_EQ(results[0], results[2]) << "kind " << kind;
    ++kind;
  }
}

TEST(ButterworthTest, StereoPairEqualsTheTwoChannelObjects)
{
  // FilterStereo against Filter on a left and a right object, 16- and 8-bit, in pieces, with
  // samples driven into clipping.
  struct Case {
    std::function<int(int mode, const void* in, int off, int n, void* out)> mono;
    std::function<int(const void* in, int off, int n, void* out)> pair;
  };
  // proto only supplies the type F. Four objects are made because the single run and the pair run
  // each need their own left and right history.
  auto make = [](auto proto, auto init) {
    using F = decltype(proto);
    auto l = std::make_shared<F>(), r = std::make_shared<F>(), a = std::make_shared<F>(),
         b = std::make_shared<F>();
    init(*l, ChannelMode::Left), init(*r, ChannelMode::Right), init(*a, ChannelMode::Left),
      init(*b, ChannelMode::Right);
    auto mono = [l, r](int mode, const void* in, int off, int n, void* out) {
      return (mode == 1 ? l : r)->Filter(TRUE, in, off, n, out, off);
    };
    auto pair = [a, b](const void* in, int off, int n, void* out) {
      return F::FilterStereo(*a, *b, TRUE, in, off, n, out, off);
    };
    return Case{mono, pair};
  };
  const std::vector<Case> cases = {
    make(CButterworthLP(), [](CButterworthLP& f, ChannelMode m) { f.Init(m, 14, W(3000)); }),
    make(CButterworthLP(), [](CButterworthLP& f, ChannelMode m) { f.Init(m, 6, W(3000)); }),
    make(CButterworthHP(), [](CButterworthHP& f, ChannelMode m) { f.Init(m, 8, W(300)); }),
    make(CButterworthBP(), [](CButterworthBP& f, ChannelMode m) { f.Init(m, 4, W(300), W(3000)); }),
    make(CButterworthBS(), [](CButterworthBS& f, ChannelMode m) { f.Init(m, 8, W(300), W(3000)); }),
    make(CNotchSection(), [](CNotchSection& f, ChannelMode m) { f.Init(m, 2, W(1000), 20.0); }),
    make(CNotchSection(), [](CNotchSection& f, ChannelMode m) { f.Init(m, 6, W(1000), 5.0); }),
  };
  const auto in = Noise(2 * 5000, 32000, 9);
  const std::vector<int> pattern = {7, 1, 333, 2, 4096};
  int kind = 0;
  for (const auto& [mono, pair] : cases) {
    std::vector<int16_t> a(in.size()), b(in.size());
    int clippedA = 0, clippedB = 0;
    for (int done = 0, k = 0; done < 5000; ++k) {
      const int n = std::min(pattern[size_t(k) % pattern.size()], 5000 - done);
      // The operator is | and not ||, so that the right channel is filtered even when the left one
      // has clipped; a skipped call would leave a gap in its output and history.
      clippedA |= mono(1, in.data(), 2 * done, n, a.data()) | mono(2, in.data(), 2 * done, n, a.data());
      clippedB |= pair(in.data(), 2 * done, n, b.data());
      done += n;
    }
    EXPECT_EQ(a, b) << "case " << kind;
    EXPECT_EQ(clippedA, clippedB) << "case " << kind;
    ++kind;
  }
  // 8-bit samples through the pair and the two objects.
  std::vector<uint8_t> in8(2 * 3000), a8(in8.size()), b8(in8.size());
  // Bytes from 8 to 248, which stay clear of the ends of the range.
  for (size_t i = 0; i < in8.size(); ++i) in8[i] = uint8_t(128 + 120 * std::sin(double(i) * 0.031));
  CButterworthHP l, r, pl, pr;
  l.Init(ChannelMode::Left, 4, W(500)), r.Init(ChannelMode::Right, 4, W(500));
  pl.Init(ChannelMode::Left, 4, W(500)), pr.Init(ChannelMode::Right, 4, W(500));
  l.Filter(FALSE, in8.data(), 0, 3000, a8.data(), 0);
  r.Filter(FALSE, in8.data(), 0, 3000, a8.data(), 0);
  CButterworthHP::FilterStereo(pl, pr, FALSE, in8.data(), 0, 3000, b8.data(), 0);
  EXPECT_EQ(a8, b8);
}

// A mono notch runs its frames two at a time (the second of a pair from the outputs before the
// pair); on real music, narrow and wide, in any pieces, it gives what the recurrence gives frame
// by frame.
TEST(ButterworthTest, MonoNotchEqualsItsRecurrenceOnMusic)
{
  const std::vector<uint8_t> data = DataOf(std::string(ORVA_SOURCE_DIR) + "/tests/dsp/data/journey_mono.wav");
  std::vector<int16_t> in(data.size() / 2);
  std::memcpy(in.data(), data.data(), in.size() * 2);
  const int n = int(in.size());
  for (const double q : {100.0, 2.0}) {
    CNotchSection notch;
    // The recording is taken at 11025 Hz, so the angle is worked out here and not by W, which
    // assumes kRate.
    notch.Init(ChannelMode::Mono, 2, 2 * kPi * 1000 / 11025, q);
    std::vector<int16_t> expected(in.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (int i = 0; i < n; ++i) {
      const double x = in[size_t(i)];
      // The coefficients are read from the notch itself, so this checks how the recurrence is run
      // and not how Init designs it. Order 2 needs only the section at index 0.
      const double y = 2 * notch.m_alpha[0] * (x + notch.m_delta[0] * x1 + x2) + 2 * notch.m_gamma[0] * y1 -
                       2 * notch.m_beta[0] * y2;
      x2 = x1, x1 = x, y2 = y1, y1 = y;
      // Only the output is clamped and cut towards zero (123.9 gives 123, -123.9 gives -123). The
      // history y1 and y2 keeps the full double, as feeding back clamped values would change later
      // samples.
      const float v = std::max(-32768.0f, std::min(32767.0f, float(y)));
      expected[size_t(i)] = int16_t(int(v));
    }
    // Odd sizes leave a single frame over and shift where the pairs begin, so both paths and the
    // change between them are used.
    const std::vector<int> pattern = {1, 2, 7, 4096, 3};
    std::vector<int16_t> out(in.size());
    for (int done = 0, k = 0; done < n; ++k) {
      const int m = std::min(pattern[size_t(k) % pattern.size()], n - done);
      notch.Filter(TRUE, in.data(), done, m, out.data(), done);
      done += m;
    }
    EXPECT_EQ(out, expected) << "q " << q;
  }
}
