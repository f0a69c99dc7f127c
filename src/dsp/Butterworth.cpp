/*
 * Designs low-pass, high-pass, band-pass, band-stop and notch filters as cascades of second-order
 * sections and runs them over 8- or 16-bit samples. Init sets channel, order and frequencies,
 * computes the coefficients and clears the state; it has to come before Filter or FilterStereo.
 * Filter handles one channel of a block, while FilterStereo runs a left and a right object
 * together in vector lanes when their section counts match. Samples are filtered in floating point
 * and clamped on the way back, and the result tells whether a sample was clamped. The state stays
 * in the object, so successive blocks continue one signal.
 */
#include "dsp/Butterworth.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "dsp/Vec4.h"

namespace {

enum Kind { LOWPASS, HIGHPASS };

// d(i) = 2 sin((2i + 1) pi / 2N), stored in reverse so the first section has the lowest Q.
void DesignDampings(int nOrder, int nSections, float* d)
{
  const long double pi = 3.141592653589793238462643383279502884L;
  // For order 4, i = 0 gives 0.765 and goes to d[1], i = 1 gives 1.848 and goes to d[0]. The Q of
  // a section is 1 / d, here 1.31 and 0.54, so the section with the strongest peak comes last.
  for (int i = 0; i < nSections; ++i)
    d[nSections - 1 - i] = float(2.0L * std::sin((2 * i + 1) * pi / (2.0L * nOrder)));
}

// Turns each damping into the alpha, beta and gamma of one section with its corner at w, in
// radians per sample. w has to lie between 0 and pi: there sin(w) is positive, which keeps beta
// below 0.5 and the section stable.
void DesignChain(Kind kind, int nSections, const float* d, float w, BUTTERWORTHCHAIN& chain)
{
  const long double sw = std::sin((long double)w), cw = std::cos((long double)w);
  for (int j = 0; j < nSections; ++j) {
    const long double h = (long double)d[j] / 2.0L * sw;
    const long double beta = 0.5L * (1.0L - h) / (1.0L + h);
    const long double gamma = (0.5L + beta) * cw;
    // Scaled for a gain of 1 at zero frequency in the low-pass and at half the sampling rate in
    // the high-pass. With w = pi / 2 and d = 1.848, h is 0.924, beta 0.0198, gamma 0 and alpha
    // 0.130.
    const long double alpha = kind == LOWPASS ? (0.5L + beta - gamma) / 4.0L : (0.5L + beta + gamma) / 4.0L;
    chain.alpha[j] = float(alpha);
    chain.beta[j] = float(beta);
    chain.gamma[j] = float(gamma);
  }
}

// One sample through the cascade; every section's output feeds the next. T is float, or a
// vector whose lanes are channels, each lane with exactly the scalar operations.
template <Kind K, typename T, typename Chain, typename State>
inline T RunChainOf(const Chain& c, State& s, int n, T x)
{
  // The sign puts both zeros of a section at half the sampling rate for the low-pass and at zero
  // frequency for the high-pass, which therefore removes a constant offset.
  const float two = K == LOWPASS ? 2.0f : -2.0f;
  // x1 and x2 are the delayed inputs of the section at hand. Only the first section needs an input
  // history of its own, because the delayed inputs of section j + 1 are the delayed outputs of
  // section j.
  T x1 = s.x1, x2 = s.x2;
  s.x2 = x1;
  s.x1 = x;
  for (int j = 0; j < n; ++j) {
    const T y = 2.0f * (c.alpha[j] * (x + two * x1 + x2) + c.gamma[j] * s.y1[j] - c.beta[j] * s.y2[j]);
    // The old outputs have to be taken before they are shifted: they are the delayed inputs of the
    // next section.
    x1 = s.y1[j];
    x2 = s.y2[j];
    s.y2[j] = s.y1[j];
    s.y1[j] = y;
    x = y;
  }
  return x;
}

template <Kind K>
inline float RunChain(const BUTTERWORTHCHAIN& c, BUTTERWORTHSTATE& s, int n, float x)
{
  return RunChainOf<K>(c, s, n, x);
}

// A cascade of N sections with its coefficients and state copied into locals for a run, so
// that they stay in registers: the operations of RunChainOf, section by section. T is float
// for one channel, or a vector whose lanes are channels.
template <Kind K, int N, typename T = float>
struct CHAINRUN {
  T alpha[N], beta[N], gamma[N];
  T x1, x2, y1[N], y2[N];

  template <typename Chain, typename State>
  CHAINRUN(const Chain& c, const State& s) : x1(s.x1), x2(s.x2)
  {
    for (int j = 0; j < N; ++j) {
      alpha[j] = c.alpha[j];
      beta[j] = c.beta[j];
      gamma[j] = c.gamma[j];
      y1[j] = s.y1[j];
      y2[j] = s.y2[j];
    }
  }
  // Has to follow the run, or the next block would continue from the state before this one and the
  // signal would jump at the block border.
  template <typename State>
  void Save(State& s) const
  {
    s.x1 = x1;
    s.x2 = x2;
    for (int j = 0; j < N; ++j) {
      s.y1[j] = y1[j];
      s.y2[j] = y2[j];
    }
  }
  T Step(T x) { return Steps(x, std::make_index_sequence<N>()); }

 private:
  template <size_t... J>
  T Steps(T x, std::index_sequence<J...>)
  {
    const float two = K == LOWPASS ? 2.0f : -2.0f;
    // p1 and p2 take the old input history before it moves on, and Section passes them along by
    // reference. The fold over the comma operator runs the sections from left to right, as each
    // needs the output of the one before.
    T p1 = x1, p2 = x2;
    x2 = x1;
    x1 = x;
    ((x = Section<J>(two, x, p1, p2)), ...);
    return x;
  }
  template <size_t J>
  T Section(float two, T x, T& p1, T& p2)
  {
    const T y = 2.0f * (alpha[J] * (x + two * p1 + p2) + gamma[J] * y1[J] - beta[J] * y2[J]);
    p1 = y1[J];
    p2 = y2[J];
    y2[J] = y1[J];
    y1[J] = y;
    return y;
  }
};

// Calls f with std::integral_constant<int, N> for the usual section counts N (1, 2, 4, 7),
// else with N = 0.
template <typename F>
int WithSectionCount(int n, F f)
{
  switch (n) {
    case 1:
      return f(std::integral_constant<int, 1>());
    case 2:
      return f(std::integral_constant<int, 2>());
    case 4:
      return f(std::integral_constant<int, 4>());
    case 7:
      return f(std::integral_constant<int, 7>());
    default:
      return f(std::integral_constant<int, 0>());
  }
}

// The coefficients and state of a left and a right cascade in lanes 0 and 1.
struct PAIRCHAIN {
  // Only the first n entries are filled by JoinChains and the rest stay uninitialised, so loops
  // over them must stop at the section count.
  v4sf alpha[FILTER_MAX_SECTIONS];
  v4sf beta[FILTER_MAX_SECTIONS];
  v4sf gamma[FILTER_MAX_SECTIONS];
};
struct PAIRSTATE {
  v4sf x1, x2;
  v4sf y1[FILTER_MAX_SECTIONS];
  v4sf y2[FILTER_MAX_SECTIONS];
};

// Lanes 2 and 3 are zero in coefficients, state and input, so they stay zero, and their results
// are never read.
inline v4sf Pair(float a, float b)
{
  return v4sf{a, b, 0.0f, 0.0f};
}

void JoinChains(const BUTTERWORTHCHAIN& a, const BUTTERWORTHCHAIN& b, int n, PAIRCHAIN& c)
{
  for (int j = 0; j < n; ++j) {
    c.alpha[j] = Pair(a.alpha[j], b.alpha[j]);
    c.beta[j] = Pair(a.beta[j], b.beta[j]);
    c.gamma[j] = Pair(a.gamma[j], b.gamma[j]);
  }
}

void JoinStates(const BUTTERWORTHSTATE& a, const BUTTERWORTHSTATE& b, int n, PAIRSTATE& s)
{
  s.x1 = Pair(a.x1, b.x1);
  s.x2 = Pair(a.x2, b.x2);
  for (int j = 0; j < n; ++j) {
    s.y1[j] = Pair(a.y1[j], b.y1[j]);
    s.y2[j] = Pair(a.y2[j], b.y2[j]);
  }
}

// Gives lanes 0 and 1 back to the left and right objects, so that a block filtered as a pair can
// be followed by one filtered per channel.
void SplitStates(const PAIRSTATE& s, int n, BUTTERWORTHSTATE& a, BUTTERWORTHSTATE& b)
{
  a.x1 = s.x1[0], b.x1 = s.x1[1];
  a.x2 = s.x2[0], b.x2 = s.x2[1];
  for (int j = 0; j < n; ++j) {
    a.y1[j] = s.y1[j][0], b.y1[j] = s.y1[j][1];
    a.y2[j] = s.y2[j][0], b.y2[j] = s.y2[j][1];
  }
}

// 8-bit samples are unsigned with silence at 128: bytes 0, 128 and 255 become -128, 0 and 127.
inline float ReadSample(BOOL b16Bit, const void* p, int i)
{
  return b16Bit ? float(static_cast<const int16_t*>(p)[i])
                : float(int(static_cast<const uint8_t*>(p)[i]) - 128);
}

// Clamps to the format's range (reporting it), truncates toward zero and stores.
inline int WriteSample(BOOL b16Bit, void* p, int i, float v)
{
  int clipped = 0;
  // A value exactly at a limit is not reported, only one beyond it; in BlockHasClippedSamples the
  // limit itself already counts.
  if (b16Bit) {
    if (v > 32767.0f)
      v = 32767.0f, clipped = 1;
    else if (!(v >= -32768.0f))  // also NaN
      v = -32768.0f, clipped = 1;
    static_cast<int16_t*>(p)[i] = int16_t(int(v));
  } else {
    if (v > 127.0f)
      v = 127.0f, clipped = 1;
    else if (!(v >= -128.0f))
      v = -128.0f, clipped = 1;
    // The 128 is added before the fraction is cut, so 8-bit values go down rather than toward
    // zero: -0.5 becomes 127.5 and is stored as 127.
    static_cast<uint8_t*>(p)[i] = uint8_t(int(v + 128.0f));
  }
  return clipped;
}

// Offsets, start and stride count samples, not bytes or frames; the right channel of stereo uses
// samples 1, 3, 5 after the offset. Each sample is read before the same position is written, so
// pIn and pOut may be one block with equal offsets. The clamp touches only the stored value; the
// filter state goes on with the unclamped one.
template <bool B16, typename Step>
int RunFrames(const CFilterChannel& ch, const void* pIn, int nInOffset, int nFrames, void* pOut,
              int nOutOffset, Step step)
{
  int clipped = 0;
  for (int k = 0, idx = ch.m_nStart; k < nFrames; ++k, idx += ch.m_nStride)
    clipped |= WriteSample(B16, pOut, nOutOffset + idx, step(ReadSample(B16, pIn, nInOffset + idx)));
  return clipped;
}

// The sample width is settled once out here, so that the loop itself has no test for it.
template <typename Step>
int RunFramesAny(BOOL b16Bit, const CFilterChannel& ch, const void* pIn, int nInOffset, int nFrames,
                 void* pOut, int nOutOffset, Step step)
{
  return b16Bit ? RunFrames<true>(ch, pIn, nInOffset, nFrames, pOut, nOutOffset, step)
                : RunFrames<false>(ch, pIn, nInOffset, nFrames, pOut, nOutOffset, step);
}

// Both channels of interleaved stereo frames through one step over pairs.
template <bool B16, typename Step>
int RunFramePairs(const void* pIn, int nInOffset, int nFrames, void* pOut, int nOutOffset, Step step)
{
  int clipped = 0;
  // Start and stride play no part here: samples idx and idx + 1 are left and right of one frame,
  // and both are read before either is written.
  for (int k = 0, idx = 0; k < nFrames; ++k, idx += 2) {
    const auto y = step(ReadSample(B16, pIn, nInOffset + idx), ReadSample(B16, pIn, nInOffset + idx + 1));
    clipped |= WriteSample(B16, pOut, nOutOffset + idx, float(y[0]));
    clipped |= WriteSample(B16, pOut, nOutOffset + idx + 1, float(y[1]));
  }
  return clipped;
}

template <typename Step>
int RunFramePairsAny(BOOL b16Bit, const void* pIn, int nInOffset, int nFrames, void* pOut, int nOutOffset,
                     Step step)
{
  return b16Bit ? RunFramePairs<true>(pIn, nInOffset, nFrames, pOut, nOutOffset, step)
                : RunFramePairs<false>(pIn, nInOffset, nFrames, pOut, nOutOffset, step);
}

// Runs a left and a right cascade of the same kind and section count over stereo frames.
template <Kind K>
int FilterChainPair(BOOL b16Bit, int nSections, const BUTTERWORTHCHAIN& cl, BUTTERWORTHSTATE& sl,
                    const BUTTERWORTHCHAIN& cr, BUTTERWORTHSTATE& sr, const void* pIn, int nInOffset,
                    int nFrames, void* pOut, int nOutOffset)
{
  PAIRCHAIN c;
  PAIRSTATE s;
  JoinChains(cl, cr, nSections, c);
  JoinStates(sl, sr, nSections, s);
  const int clipped = WithSectionCount(nSections, [&](auto fixed) {
    constexpr int N = decltype(fixed)::value;
    if constexpr (N == 0) {
      return RunFramePairsAny(b16Bit, pIn, nInOffset, nFrames, pOut, nOutOffset,
                              [&](float a, float b) { return RunChainOf<K>(c, s, nSections, Pair(a, b)); });
    } else {
      // run holds a copy of s, so Save has to bring the state back before SplitStates hands it to
      // the two objects. The N = 0 path works on s directly.
      CHAINRUN<K, N, v4sf> run(c, s);
      const int clipped = RunFramePairsAny(b16Bit, pIn, nInOffset, nFrames, pOut, nOutOffset,
                                           [&](float a, float b) { return run.Step(Pair(a, b)); });
      run.Save(s);
      return clipped;
    }
  });
  SplitStates(s, nSections, sl, sr);
  return clipped;
}

template <Kind K>
int FilterChain(BOOL b16Bit, const CFilterChannel& ch, const BUTTERWORTHCHAIN& c, BUTTERWORTHSTATE& s,
                const void* pIn, int nInOffset, int nFrames, void* pOut, int nOutOffset)
{
  return WithSectionCount(ch.m_nSections, [&](auto fixed) {
    constexpr int N = decltype(fixed)::value;
    if constexpr (N == 0) {
      const int n = ch.m_nSections;
      return RunFramesAny(b16Bit, ch, pIn, nInOffset, nFrames, pOut, nOutOffset,
                          [&](float x) { return RunChain<K>(c, s, n, x); });
    } else {
      CHAINRUN<K, N> run(c, s);
      const int clipped = RunFramesAny(b16Bit, ch, pIn, nInOffset, nFrames, pOut, nOutOffset,
                                       [&](float x) { return run.Step(x); });
      run.Save(s);
      return clipped;
    }
  });
}

// Left and right each on their own when their designs differ in length; otherwise the pair run.
template <typename F, typename PairRun>
int FilterStereoPair(F& left, F& right, BOOL b16Bit, const void* pIn, int nInOffset, int nFrames, void* pOut,
                     int nOutOffset, PairRun pairRun)
{
  // The lanes go through the sections together, so a pair needs equal counts. The single | makes
  // both calls run; with || a clipped left channel would leave the right one unfiltered.
  if (left.m_nSections != right.m_nSections)
    return left.Filter(b16Bit, pIn, nInOffset, nFrames, pOut, nOutOffset) |
           right.Filter(b16Bit, pIn, nInOffset, nFrames, pOut, nOutOffset);
  return pairRun();
}

enum Combine { CASCADE, PARALLEL };

// A band-pass (low-pass then high-pass) or band-stop (their sum) of a left and a right object.
template <Combine C>
int FilterBandPair(BOOL b16Bit, CButterworthBP& l, CButterworthBP& r, const void* pIn, int nInOffset,
                   int nFrames, void* pOut, int nOutOffset)
{
  const int n = l.m_nSections;
  PAIRCHAIN lowC, highC;
  PAIRSTATE lowS, highS;
  JoinChains(l.m_lowChain, r.m_lowChain, n, lowC);
  JoinChains(l.m_highChain, r.m_highChain, n, highC);
  JoinStates(l.m_lowState, r.m_lowState, n, lowS);
  JoinStates(l.m_highState, r.m_highState, n, highS);
  const int clipped = WithSectionCount(n, [&](auto fixed) {
    constexpr int N = decltype(fixed)::value;
    if constexpr (N == 0) {
      return RunFramePairsAny(b16Bit, pIn, nInOffset, nFrames, pOut, nOutOffset, [&](float a, float b) {
        const v4sf x = Pair(a, b);
        if (C == CASCADE) return RunChainOf<HIGHPASS>(highC, highS, n, RunChainOf<LOWPASS>(lowC, lowS, n, x));
        // In the parallel case both chains get the same x and keep separate states; feeding one
        // into the other would block nearly everything.
        const v4sf low = RunChainOf<LOWPASS>(lowC, lowS, n, x);
        const v4sf high = RunChainOf<HIGHPASS>(highC, highS, n, x);
        return low + high;
      });
    } else {
      CHAINRUN<LOWPASS, N, v4sf> low(lowC, lowS);
      CHAINRUN<HIGHPASS, N, v4sf> high(highC, highS);
      const int clipped =
        RunFramePairsAny(b16Bit, pIn, nInOffset, nFrames, pOut, nOutOffset, [&](float a, float b) {
          const v4sf x = Pair(a, b);
          if (C == CASCADE) return high.Step(low.Step(x));
          const v4sf l = low.Step(x);
          const v4sf h = high.Step(x);
          return l + h;
        });
      low.Save(lowS);
      high.Save(highS);
      return clipped;
    }
  });
  SplitStates(lowS, n, l.m_lowState, r.m_lowState);
  SplitStates(highS, n, l.m_highState, r.m_highState);
  return clipped;
}

typedef double v2df __attribute__((vector_size(16)));

// The notch cascade of one channel (T double) or of a left and a right one (T a pair of
// doubles), with its state in locals for the run.
template <typename T>
struct NOTCHRUN {
  T alpha[NOTCH_MAX_SECTIONS], beta[NOTCH_MAX_SECTIONS], gamma[NOTCH_MAX_SECTIONS], delta[NOTCH_MAX_SECTIONS];
  T x1, x2, y1[NOTCH_MAX_SECTIONS], y2[NOTCH_MAX_SECTIONS];

  // With T double only the first argument is used, since both then come from the same object.
  static T Join(double a, double b)
  {
    if constexpr (std::is_same_v<T, double>)
      return a;
    else
      return T{a, b};
  }
  static double Lane(T v, int l)
  {
    if constexpr (std::is_same_v<T, double>)
      return v;
    else
      return v[l];
  }
  NOTCHRUN(const CNotchSection& a, const CNotchSection& b)
  {
    x1 = Join(a.m_x1, b.m_x1);
    x2 = Join(a.m_x2, b.m_x2);
    for (int j = 0; j < a.m_nSections; ++j) {
      // Twice the coefficients: 2 (a u + g y1 - b y2) with the doubling taken out of the
      // feedback loop; doubling is exact, so the sums round alike.
      alpha[j] = Join(2.0 * a.m_alpha[j], 2.0 * b.m_alpha[j]);
      beta[j] = Join(2.0 * a.m_beta[j], 2.0 * b.m_beta[j]);
      gamma[j] = Join(2.0 * a.m_gamma[j], 2.0 * b.m_gamma[j]);
      delta[j] = Join(a.m_delta[j], b.m_delta[j]);
      y1[j] = Join(a.m_y1[j], b.m_y1[j]);
      y2[j] = Join(a.m_y2[j], b.m_y2[j]);
    }
  }
  void Save(CNotchSection& a, CNotchSection& b) const
  {
    CNotchSection* objects[2] = {&a, &b};
    // With T double, a and b are one object, which is simply written twice with the same values.
    for (int l = 1; l >= 0; --l) {
      CNotchSection& o = *objects[l];
      o.m_x1 = Lane(x1, l);
      o.m_x2 = Lane(x2, l);
      for (int j = 0; j < o.m_nSections; ++j) {
        o.m_y1[j] = Lane(y1[j], l);
        o.m_y2[j] = Lane(y2[j], l);
      }
    }
  }
  template <int N>
  T Step(int n, T x)
  {
    if (N) n = N;
    T p1 = x1, p2 = x2;
    x2 = p1;
    x1 = x;
    for (int j = 0; j < n; ++j) {
      const T y = alpha[j] * (x + delta[j] * p1 + p2) + gamma[j] * y1[j] - beta[j] * y2[j];
      p1 = y1[j];
      p2 = y2[j];
      y2[j] = y1[j];
      y1[j] = y;
      x = y;
    }
    return x;
  }
  // Calls frames(step) with the step of n sections; one section (the notch of the filter
  // engine) with its state in registers.
  template <typename Frames>
  int Run(int n, Frames frames)
  {
    if (n == 1) {
      // The step works on a local copy, so the state has to be assigned back to *this before the
      // caller's Save.
      NOTCHRUN local = *this;
      const int clipped = frames([&](T x) { return local.template Step<1>(1, x); });
      *this = local;
      return clipped;
    }
    return frames([&](T x) { return Step<0>(n, x); });
  }
};

// One notch section over the frames two at a time: the first of a pair by the recurrence, the
// second from the same two outputs before it, y(n + 1) = u(n + 1) + g u(n) + (g g - b) y(n - 1)
// - g b y(n - 2) with u the feed-forward part, so that a pair waits on the pair before only
// once. The second frame's sum rounds differently from the recurrence's, in double precision:
// far below a step of the samples.
template <bool B16>
int RunNotchPairs(NOTCHRUN<double>& r, const CFilterChannel& ch, const void* pIn, int nInOffset, int nFrames,
                  void* pOut, int nOutOffset)
{
  const double a = r.alpha[0], b = r.beta[0], g = r.gamma[0], d = r.delta[0];
  // These come from putting y0 into the recurrence for y1: g y0 - b q1 = g u0 + (g g - b) q1 - g b
  // q2.
  const double gg = g * g - b, gb = g * b;
  double p1 = r.x1, p2 = r.x2, q1 = r.y1[0], q2 = r.y2[0];
  const int s = ch.m_nStride;
  int clipped = 0, k = 0, idx = ch.m_nStart;
  for (; k + 2 <= nFrames; k += 2, idx += 2 * s) {
    const double x0 = ReadSample(B16, pIn, nInOffset + idx), x1 = ReadSample(B16, pIn, nInOffset + idx + s);
    const double u0 = a * (x0 + d * p1 + p2);
    const double u1 = a * (x1 + d * x0 + p1);
    const double y0 = u0 + g * q1 - b * q2;
    const double y1 = u1 + g * u0 + gg * q1 - gb * q2;
    clipped |= WriteSample(B16, pOut, nOutOffset + idx, float(y0));
    clipped |= WriteSample(B16, pOut, nOutOffset + idx + s, float(y1));
    // Both frames enter the history at once: p1 and q1 hold the second frame, p2 and q2 the first.
    p2 = x0, p1 = x1, q2 = y0, q1 = y1;
  }
  // An odd count leaves one frame: 5 frames are two pairs and a last one by the plain recurrence.
  // The shift has to move p1 to p2 before p1 is replaced, and likewise for q1.
  if (k < nFrames) {
    const double x0 = ReadSample(B16, pIn, nInOffset + idx);
    const double y0 = a * (x0 + d * p1 + p2) + g * q1 - b * q2;
    clipped |= WriteSample(B16, pOut, nOutOffset + idx, float(y0));
    p2 = p1, p1 = x0, q2 = q1, q1 = y0;
  }
  r.x1 = p1, r.x2 = p2, r.y1[0] = q1, r.y2[0] = q2;
  return clipped;
}

}  // namespace

// Left and right both step over the other channel's sample; only the start differs.
void CFilterChannel::SetChannelMode(ChannelMode mode)
{
  m_nStride = mode == ChannelMode::Mono ? 1 : 2;
  m_nStart = mode == ChannelMode::Right ? 1 : 0;
}

int CFilterChannel::SectionCount(int nOrder, int nMax)
{
  // Odd orders are rounded down and the result is kept in 1..nMax: order 5 gives 2 sections,
  // orders 0 and 1 give 1.
  const int n = nOrder / 2;
  return n < 1 ? 1 : (n > nMax ? nMax : n);
}

// Low-pass

CButterworthLP* CButterworthLP::Init(ChannelMode mode, int nOrder, float w)
{
  SetChannelMode(mode);
  m_nOrder = nOrder;
  m_w = w;
  // Coefficients first, then a cleared state, so Init begins a new signal. ComputeSections on its
  // own changes the design but leaves the state as it was.
  ComputeSections();
  Reset();
  return this;
}

void CButterworthLP::ComputeSections()
{
  m_nSections = SectionCount(m_nOrder, FILTER_MAX_SECTIONS);
  // Designed for the order the sections really have, not for m_nOrder: a request for 5 gives two
  // sections with the dampings of order 4.
  DesignDampings(2 * m_nSections, m_nSections, m_d);
  DesignChain(LOWPASS, m_nSections, m_d, m_w, m_chain);
}

void CButterworthLP::Reset()
{
  std::memset(&m_state, 0, sizeof m_state);
}

// The state is picked up from the last call and left for the next, so the blocks of one channel
// have to come in order and go to the same object.
int CButterworthLP::Filter(BOOL b16Bit, const void* pIn, int nInOffset, int nFrames, void* pOut,
                           int nOutOffset)
{
  m_b16Bit = b16Bit;
  return FilterChain<LOWPASS>(b16Bit, *this, m_chain, m_state, pIn, nInOffset, nFrames, pOut, nOutOffset);
}

int CButterworthLP::FilterStereo(CButterworthLP& left, CButterworthLP& right, BOOL b16Bit, const void* pIn,
                                 int nInOffset, int nFrames, void* pOut, int nOutOffset)
{
  return FilterStereoPair(left, right, b16Bit, pIn, nInOffset, nFrames, pOut, nOutOffset, [&] {
    left.m_b16Bit = right.m_b16Bit = b16Bit;
    return FilterChainPair<LOWPASS>(b16Bit, left.m_nSections, left.m_chain, left.m_state, right.m_chain,
                                    right.m_state, pIn, nInOffset, nFrames, pOut, nOutOffset);
  });
}

// High-pass

CButterworthHP* CButterworthHP::Init(ChannelMode mode, int nOrder, float w)
{
  SetChannelMode(mode);
  m_nOrder = nOrder;
  m_w = w;
  ComputeSections();
  Reset();
  return this;
}

void CButterworthHP::ComputeSections()
{
  m_nSections = SectionCount(m_nOrder, FILTER_MAX_SECTIONS);
  DesignDampings(2 * m_nSections, m_nSections, m_d);
  DesignChain(HIGHPASS, m_nSections, m_d, m_w, m_chain);
}

void CButterworthHP::Reset()
{
  std::memset(&m_state, 0, sizeof m_state);
}

int CButterworthHP::Filter(BOOL b16Bit, const void* pIn, int nInOffset, int nFrames, void* pOut,
                           int nOutOffset)
{
  return FilterChain<HIGHPASS>(b16Bit, *this, m_chain, m_state, pIn, nInOffset, nFrames, pOut, nOutOffset);
}

int CButterworthHP::FilterStereo(CButterworthHP& left, CButterworthHP& right, BOOL b16Bit, const void* pIn,
                                 int nInOffset, int nFrames, void* pOut, int nOutOffset)
{
  return FilterStereoPair(left, right, b16Bit, pIn, nInOffset, nFrames, pOut, nOutOffset, [&] {
    return FilterChainPair<HIGHPASS>(b16Bit, left.m_nSections, left.m_chain, left.m_state, right.m_chain,
                                     right.m_state, pIn, nInOffset, nFrames, pOut, nOutOffset);
  });
}

// Band-pass

CButterworthBP* CButterworthBP::Init(ChannelMode mode, int nOrder, float w1, float w2)
{
  SetChannelMode(mode);
  m_nOrder = nOrder;
  m_w1 = w1;
  m_w2 = w2;
  ComputeSections();
  Reset();
  return this;
}

void CButterworthBP::ComputeSections()
{
  m_nSections = SectionCount(m_nOrder, FILTER_MAX_SECTIONS);
  // One set of dampings serves both chains. Each chain gets all m_nSections sections, so a sample
  // passes through twice that many in the band-pass.
  DesignDampings(2 * m_nSections, m_nSections, m_d);
  // The low-pass sits at the upper edge w2 and the high-pass at the lower edge w1, so the band
  // between them passes; w1 has to be below w2.
  DesignChain(LOWPASS, m_nSections, m_d, m_w2, m_lowChain);
  DesignChain(HIGHPASS, m_nSections, m_d, m_w1, m_highChain);
}

void CButterworthBP::Reset()
{
  std::memset(&m_lowState, 0, sizeof m_lowState);
  std::memset(&m_highState, 0, sizeof m_highState);
}

int CButterworthBP::Filter(BOOL b16Bit, const void* pIn, int nInOffset, int nFrames, void* pOut,
                           int nOutOffset)
{
  return WithSectionCount(m_nSections, [&](auto fixed) {
    constexpr int N = decltype(fixed)::value;
    if constexpr (N == 0) {
      const int n = m_nSections;
      return RunFramesAny(b16Bit, *this, pIn, nInOffset, nFrames, pOut, nOutOffset, [&](float x) {
        return RunChain<HIGHPASS>(m_highChain, m_highState, n,
                                  RunChain<LOWPASS>(m_lowChain, m_lowState, n, x));
      });
    } else {
      CHAINRUN<LOWPASS, N> low(m_lowChain, m_lowState);
      CHAINRUN<HIGHPASS, N> high(m_highChain, m_highState);
      const int clipped = RunFramesAny(b16Bit, *this, pIn, nInOffset, nFrames, pOut, nOutOffset,
                                       [&](float x) { return high.Step(low.Step(x)); });
      low.Save(m_lowState);
      high.Save(m_highState);
      return clipped;
    }
  });
}

int CButterworthBP::FilterStereo(CButterworthBP& left, CButterworthBP& right, BOOL b16Bit, const void* pIn,
                                 int nInOffset, int nFrames, void* pOut, int nOutOffset)
{
  return FilterStereoPair(left, right, b16Bit, pIn, nInOffset, nFrames, pOut, nOutOffset, [&] {
    return FilterBandPair<CASCADE>(b16Bit, left, right, pIn, nInOffset, nFrames, pOut, nOutOffset);
  });
}

// Band-stop

CButterworthBS* CButterworthBS::Init(ChannelMode mode, int nOrder, float w1, float w2)
{
  SetChannelMode(mode);
  m_nOrder = nOrder;
  m_w1 = w1;
  m_w2 = w2;
  ComputeSections();
  Reset();
  return this;
}

void CButterworthBS::ComputeSections()
{
  m_nSections = SectionCount(m_nOrder, FILTER_MAX_SECTIONS);
  DesignDampings(2 * m_nSections, m_nSections, m_d);
  // The edges are the other way round from the band-pass: the low-pass ends at w1 and the
  // high-pass begins at w2, so their sum lacks what lies between.
  DesignChain(LOWPASS, m_nSections, m_d, m_w1, m_lowChain);
  DesignChain(HIGHPASS, m_nSections, m_d, m_w2, m_highChain);
}

int CButterworthBS::Filter(BOOL b16Bit, const void* pIn, int nInOffset, int nFrames, void* pOut,
                           int nOutOffset)
{
  return WithSectionCount(m_nSections, [&](auto fixed) {
    constexpr int N = decltype(fixed)::value;
    if constexpr (N == 0) {
      const int n = m_nSections;
      return RunFramesAny(b16Bit, *this, pIn, nInOffset, nFrames, pOut, nOutOffset, [&](float x) {
        const float low = RunChain<LOWPASS>(m_lowChain, m_lowState, n, x);
        const float high = RunChain<HIGHPASS>(m_highChain, m_highState, n, x);
        return low + high;
      });
    } else {
      CHAINRUN<LOWPASS, N> low(m_lowChain, m_lowState);
      CHAINRUN<HIGHPASS, N> high(m_highChain, m_highState);
      const int clipped =
        RunFramesAny(b16Bit, *this, pIn, nInOffset, nFrames, pOut, nOutOffset, [&](float x) {
          const float l = low.Step(x);
          const float h = high.Step(x);
          return l + h;
        });
      low.Save(m_lowState);
      high.Save(m_highState);
      return clipped;
    }
  });
}

int CButterworthBS::FilterStereo(CButterworthBS& left, CButterworthBS& right, BOOL b16Bit, const void* pIn,
                                 int nInOffset, int nFrames, void* pOut, int nOutOffset)
{
  return FilterStereoPair(left, right, b16Bit, pIn, nInOffset, nFrames, pOut, nOutOffset, [&] {
    return FilterBandPair<PARALLEL>(b16Bit, left, right, pIn, nInOffset, nFrames, pOut, nOutOffset);
  });
}

// Notch

CNotchSection* CNotchSection::Init(ChannelMode mode, int nOrder, double w, double q)
{
  SetChannelMode(mode);
  m_nOrder = nOrder;
  m_w = float(w);
  m_q = float(q);
  ComputeSections();
  Reset();
  return this;
}

void CNotchSection::ComputeSections()
{
  m_nSections = SectionCount(m_nOrder, NOTCH_MAX_SECTIONS);
  const double w = m_w, q = m_q;
  // q divides here and must not be 0; a larger q gives a smaller d and a narrower notch.
  const double d = 2.0 * std::tan(w / (2.0 * q));
  const double beta = 0.5 * (1.0 - d / 2.0 * std::sin(w)) / (1.0 + d / 2.0 * std::sin(w));
  const double gamma = (0.5 + beta) * std::cos(w);
  // The sections are all alike. With w = pi / 2 and q = 1, d is 2, beta, gamma and delta are 0 and
  // alpha is 0.25, so y = 0.5 (x + x2): a tone at w has x2 = -x and vanishes, while a constant
  // passes unchanged.
  for (int j = 0; j < m_nSections; ++j) {
    m_d[j] = d;
    m_beta[j] = beta;
    m_gamma[j] = gamma;
    m_alpha[j] = (0.5 + beta) / 2.0;
    m_delta[j] = -2.0 * std::cos(w);
  }
}

void CNotchSection::Reset()
{
  m_x1 = m_x2 = 0;
  std::memset(m_y1, 0, sizeof m_y1);
  std::memset(m_y2, 0, sizeof m_y2);
}

int CNotchSection::Filter(BOOL b16Bit, const void* pIn, int nInOffset, int nFrames, void* pOut,
                          int nOutOffset)
{
  NOTCHRUN<double> r(*this, *this);
  int clipped;
  // A single section takes the two-frame loop, which leaves its state in r just as Run does, so
  // the one Save below serves both.
  if (m_nSections == 1)
    clipped = b16Bit ? RunNotchPairs<true>(r, *this, pIn, nInOffset, nFrames, pOut, nOutOffset)
                     : RunNotchPairs<false>(r, *this, pIn, nInOffset, nFrames, pOut, nOutOffset);
  else
    clipped = r.Run(m_nSections, [&](auto step) {
      return RunFramesAny(b16Bit, *this, pIn, nInOffset, nFrames, pOut, nOutOffset,
                          [&](float x) { return float(step(double(x))); });
    });
  r.Save(*this, *this);
  return clipped;
}

int CNotchSection::FilterStereo(CNotchSection& left, CNotchSection& right, BOOL b16Bit, const void* pIn,
                                int nInOffset, int nFrames, void* pOut, int nOutOffset)
{
  return FilterStereoPair(left, right, b16Bit, pIn, nInOffset, nFrames, pOut, nOutOffset, [&] {
    // Left sits in lane 0 and right in lane 1, each with its own coefficients; only the section
    // count has to agree. A single section runs by the plain recurrence here, not in the two-frame
    // form.
    NOTCHRUN<v2df> r(left, right);
    const int clipped = r.Run(left.m_nSections, [&](auto step) {
      return RunFramePairsAny(b16Bit, pIn, nInOffset, nFrames, pOut, nOutOffset, [&](float a, float b) {
        return step(v2df{a, b});
      });
    });
    r.Save(left, right);
    return clipped;
  });
}
