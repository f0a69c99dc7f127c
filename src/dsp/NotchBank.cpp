#include "dsp/NotchBank.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <utility>

#include "core/EdgeExtension.h"
#include "core/LeastSquares.h"
#include "core/StoredSample.h"
#include "dsp/Skewed.h"
#include "dsp/SpectrumTools.h"
#include "dsp/WideVectors.h"

CNotchBank::CNotchBank(const WAVEFORMATEX& format, UINT nMultiplicity, UINT nBaseFrequency, double dBandwidth,
                       int nBlockLength)
    : m_format(format),
      m_nBlockLength(nBlockLength > 0 ? nBlockLength : 4096),
      m_nBaseFrequency(nBaseFrequency),
      m_dBandwidth(dBandwidth),
      m_nMultiplicity(nMultiplicity)
{
  m_nChannels = format.nChannels == 2 ? 2 : 1;
  m_nBytesPerSample = format.wBitsPerSample == 8 ? 1 : 2;
  m_nWorkFrames = m_nBlockLength;
  const size_t nSlots = Slots(nMultiplicity, nBaseFrequency);
  m_c0.assign(nSlots, 0.0);
  m_c1.assign(nSlots, 0.0);
  m_c2.assign(nSlots, 0.0);
  m_inHistory.assign(nSlots * 4, 0.0);
  m_outHistory.assign(nSlots * 4, 0.0);
  m_work.assign(size_t(2) * m_nChannels * m_nWorkFrames, 0.0f);
}

CNotchBank::~CNotchBank() = default;

size_t CNotchBank::Slots(UINT nMultiplicity, UINT nBaseFrequency) const
{
  // Design keeps no more notches than fit below half the rate: a larger multiplicity (any typed
  // number) gets no room beyond them.
  const double cap = std::floor(double(m_format.nSamplesPerSec) / 2.0 / std::max(nBaseFrequency, 1u));
  return size_t(std::min(double(nMultiplicity), cap));
}

UINT CNotchBank::HarmonicNumber(int i) const
{
  switch (m_nHarmonicSet) {
    case HARMONICS_EVEN:
      return UINT(2 * (i + 1));
    case HARMONICS_ALL:
      return UINT(1 + i);
    default:
      return i == 0 ? 1u : UINT(2 * i + 1);
  }
}

double CNotchBank::GetNotchFrequency(int i) const
{
  return double(HarmonicNumber(i)) * m_nBaseFrequency;
}

const double* CNotchBank::GetCoefficients(int i, double c[3]) const
{
  c[0] = m_c0[i];
  c[1] = m_c1[i];
  c[2] = m_c2[i];
  return c;
}

BOOL CNotchBank::Design()
{
  m_nActive = 0;
  if (m_nBaseFrequency < 1) return FALSE;
  const double rate = double(m_format.nSamplesPerSec);
  const double cap = std::floor(rate / 2.0 / m_nBaseFrequency);
  if (double(m_nMultiplicity) > cap) m_nMultiplicity = UINT(cap);
  const double pi = 3.141592653589793;
  for (UINT i = 0; i < m_nMultiplicity; ++i) {
    const double h = HarmonicNumber(int(i));
    // A notch at or above half the rate would fold back as a wide dip in the low band.
    if (h * m_nBaseFrequency >= rate / 2.0) break;
    const double t = 2.0 * pi * h * m_nBaseFrequency / rate;
    const double u = t - t * (m_dBandwidth / 100.0) / 2.0;
    const double p = std::tan((2.0 * u - pi / 2.0) / 2.0);
    const double q = std::tan((2.0 * t - pi) / 2.0);
    const double A = std::sin(u) - p * std::cos(u);
    const double B = std::sin(2.0 * u) - p * std::cos(2.0 * u);
    const double C = std::sin(t) - q * std::cos(t);
    const double D = std::sin(2.0 * t) - q * std::cos(2.0 * t);
    const double det = D * A - C * B;
    const double k = (A * q - C * p) / det;
    m_c0[i] = (k + 1.0) / 2.0;
    m_c1[i] = (D * p - B * q) / det;
    m_c2[i] = k;
    m_nActive = int(i) + 1;
  }
  return TRUE;
}

#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace {

// The recurrence of one notch with its two inputs and outputs before.
struct NOTCHSTATE {
  double c0, c1, c2, x2, x1, y2, y1;

  [[gnu::always_inline]] double Step(double x)
  {
    const double y = c0 * (x + x2) + c1 * (x1 - y1) - c2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

}  // namespace

// K notches in series over one channel in one skewed pass: each notch sees the same float
// input as in a pass of its own.
template <int K>
void CNotchBank::FilterCascade(const float* pSrc, float* pDst, int nFrames, int nFirst)
{
  NOTCHSTATE s[K];
  float passed[K] = {};  // what notch k made at the last step
  for (int k = 0; k < K; ++k) {
    const size_t i = size_t(nFirst + k);
    const double* xh = &m_inHistory[2 * i * 2];
    const double* yh = &m_outHistory[2 * i * 2];
    s[k] = NOTCHSTATE{m_c0[i], m_c1[i], m_c2[i], xh[0], xh[1], yh[0], yh[1]};
  }
  RunSkewed<K>(
    nFrames, [&](int t, auto lo, auto hi) __attribute__((always_inline)) {
#pragma GCC unroll 16
      for (int k = K - 1; k >= 0; --k) {
        if (k < lo || k > hi) continue;
        const float x = k == 0 ? pSrc[t] : passed[k - 1];
        passed[k] = float(s[k].Step(double(x)));
        if (k == K - 1) pDst[t - k] = passed[k];
      }
    });
  for (int k = 0; k < K; ++k) {
    const size_t i = size_t(nFirst + k);
    double* xh = &m_inHistory[2 * i * 2];
    double* yh = &m_outHistory[2 * i * 2];
    xh[0] = s[k].x2;
    xh[1] = s[k].x1;
    yh[0] = s[k].y2;
    yh[1] = s[k].y1;
  }
}

#if ORVA_WIDE_VECTOR_BUILDS
namespace {

// The notches of a mono group side by side, one a lane. Notch k runs DELAY frames behind notch
// k - 1, on what that one made DELAY steps before, so that a step's lanes hang on each other
// only through steps long done; each lane does exactly the operations of a notch run on its
// own, with the same float between notches.
typedef double v8df __attribute__((vector_size(64)));
typedef float v8sf __attribute__((vector_size(32)));
typedef long long v8di __attribute__((vector_size(64)));

struct NOTCHLANES {
  enum { LANES = 8, DELAY = 4 };
  v8df c0, c1, c2, x2, x1, y2, y1;
};

// One step of every lane on its input; with Partial, only the lanes whose frame lies in the
// block take it. Returns what the lanes made, rounded to float.
template <bool Partial>
[[gnu::always_inline]] inline v8df NotchLanesStep(NOTCHLANES& s, v8df x, v8di active)
{
  const v8df y = s.c0 * (x + s.x2) + s.c1 * (s.x1 - s.y1) - s.c2 * s.y2;
  if constexpr (Partial) {
    s.x2 = active ? s.x1 : s.x2;
    s.x1 = active ? x : s.x1;
    s.y2 = active ? s.y1 : s.y2;
    s.y1 = active ? y : s.y1;
  } else {
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = y;
  }
  return __builtin_convertvector(__builtin_convertvector(y, v8sf), v8df);
}

// nCount notches (1 .. 8) over a block of mono frames.
[[gnu::always_inline]] inline void RunNotchLanes(NOTCHLANES& s, int nCount, const float* pSrc, float* pDst,
                                                 int nFrames)
{
  enum { D = NOTCHLANES::DELAY };
  const v8di lane = {0, 1, 2, 3, 4, 5, 6, 7};
  const int nLag = D * (nCount - 1), nSteps = nFrames + nLag;
  // made[d]: what the lanes made at the last step t with t % D == d.
  v8df made[D] = {};
  for (int t = 0; t < nSteps; t += D) {
    if (t >= nLag && t + D <= nFrames) {
#pragma GCC unroll 4
      for (int d = 0; d < D; ++d) {
        const v8df x = __builtin_shuffle(made[d], v8df{} + pSrc[t + d], v8di{8, 0, 1, 2, 3, 4, 5, 6});
        made[d] = NotchLanesStep<false>(s, x, v8di{});
        pDst[t + d - nLag] = float(made[d][nCount - 1]);
      }
      continue;
    }
#pragma GCC unroll 4
    for (int d = 0; d < D; ++d) {
      const int u = t + d;
      const v8df x =
        __builtin_shuffle(made[d], v8df{} + (u < nFrames ? pSrc[u] : 0.0f), v8di{8, 0, 1, 2, 3, 4, 5, 6});
      const v8di frame = (long long)u - (long long)D * lane;
      made[d] = NotchLanesStep<true>(s, x, (frame >= 0) & (frame < nFrames));
      if (u - nLag >= 0 && u - nLag < nFrames) pDst[u - nLag] = float(made[d][nCount - 1]);
    }
  }
}

// The build for processors with AVX-512, the only one whose eight-double vectors pay.
__attribute__((target("avx512f"))) void RunNotchLanesAvx512(NOTCHLANES& s, int nCount, const float* pSrc,
                                                            float* pDst, int nFrames)
{
  RunNotchLanes(s, nCount, pSrc, pDst, nFrames);
}

}  // namespace
#endif

int CNotchBank::SupportedIsa()
{
  return WideVectorIsa();
}

// Mono: the notches in groups of up to eight, each group one pass: side by side in the lanes
// of one vector with AVX-512, else one after the other a frame apart.
void CNotchBank::FilterMono(const float* pSrc, float* pDst, int nFrames, int nFirst, int nCount)
{
#if ORVA_WIDE_VECTOR_BUILDS
  if (ChosenVectorIsa(m_nIsa) == ISA_AVX512) {
    NOTCHLANES s = {};
    for (int k = 0; k < nCount; ++k) {
      const size_t i = size_t(nFirst + k);
      const double* xh = &m_inHistory[2 * i * 2];
      const double* yh = &m_outHistory[2 * i * 2];
      s.c0[k] = m_c0[i], s.c1[k] = m_c1[i], s.c2[k] = m_c2[i];
      s.x2[k] = xh[0], s.x1[k] = xh[1], s.y2[k] = yh[0], s.y1[k] = yh[1];
    }
    RunNotchLanesAvx512(s, nCount, pSrc, pDst, nFrames);
    for (int k = 0; k < nCount; ++k) {
      const size_t i = size_t(nFirst + k);
      double* xh = &m_inHistory[2 * i * 2];
      double* yh = &m_outHistory[2 * i * 2];
      xh[0] = s.x2[k], xh[1] = s.x1[k], yh[0] = s.y2[k], yh[1] = s.y1[k];
    }
    return;
  }
#endif
  switch (nCount) {
    case 1:
      return FilterCascade<1>(pSrc, pDst, nFrames, nFirst);
    case 2:
      return FilterCascade<2>(pSrc, pDst, nFrames, nFirst);
    case 3:
      return FilterCascade<3>(pSrc, pDst, nFrames, nFirst);
    case 4:
      return FilterCascade<4>(pSrc, pDst, nFrames, nFirst);
    case 5:
      return FilterCascade<5>(pSrc, pDst, nFrames, nFirst);
    case 6:
      return FilterCascade<6>(pSrc, pDst, nFrames, nFirst);
    case 7:
      return FilterCascade<7>(pSrc, pDst, nFrames, nFirst);
    default:
      return FilterCascade<8>(pSrc, pDst, nFrames, nFirst);
  }
}

void CNotchBank::FilterChannelPair(const float* pSrc, float* pDst, int nFrames, int nNotch)
{
  // Both channels' recurrences in one loop: two independent chains, the same operations.
  const double c0 = m_c0[nNotch], c1 = m_c1[nNotch], c2 = m_c2[nNotch];
  double* xa = &m_inHistory[size_t(2 * nNotch) * 2];
  double* ya = &m_outHistory[size_t(2 * nNotch) * 2];
  double* xb = &m_inHistory[size_t(2 * nNotch + 1) * 2];
  double* yb = &m_outHistory[size_t(2 * nNotch + 1) * 2];
  double ax2 = xa[0], ax1 = xa[1], ay2 = ya[0], ay1 = ya[1];
  double bx2 = xb[0], bx1 = xb[1], by2 = yb[0], by1 = yb[1];
  const float* sa = pSrc;
  const float* sb = pSrc + nFrames;
  float* da = pDst;
  float* db = pDst + nFrames;
  for (int n = 0; n < nFrames; ++n) {
    const double xa0 = sa[n], xb0 = sb[n];
    const double ya0 = c0 * (xa0 + ax2) + c1 * (ax1 - ay1) - c2 * ay2;
    const double yb0 = c0 * (xb0 + bx2) + c1 * (bx1 - by1) - c2 * by2;
    da[n] = float(ya0);
    db[n] = float(yb0);
    ax2 = ax1, ax1 = xa0, ay2 = ay1, ay1 = ya0;
    bx2 = bx1, bx1 = xb0, by2 = by1, by1 = yb0;
  }
  xa[0] = ax2, xa[1] = ax1, ya[0] = ay2, ya[1] = ay1;
  xb[0] = bx2, xb[1] = bx1, yb[0] = by2, yb[1] = by1;
}

void CNotchBank::FloatChannelsToSamples(const float* pSrc, int nFrames, void* pOut)
{
  // Clamped to the format's range: a notch's output can exceed the input's peak.
  const int nCh = m_nChannels, nBits = m_nBytesPerSample * 8;
  for (int c = 0; c < nCh; ++c) {
    const float* s = pSrc + size_t(c) * nFrames;
    for (int i = 0; i < nFrames; ++i)
      WriteSample<SampleRounding::towardZero>(pOut, size_t(i) * nCh + c, nBits, s[i]);
  }
}

int CNotchBank::Process(const void* pIn, int nBytes, void* pOut)
{
  const int nFrameBytes = m_nChannels * m_nBytesPerSample;
  const int nFrames = nBytes / nFrameBytes;
  const uint8_t* in = static_cast<const uint8_t*>(pIn);
  uint8_t* out = static_cast<uint8_t*>(pOut);
  for (int done = 0; done < nFrames;) {
    const int n = nFrames - done < m_nWorkFrames ? nFrames - done : m_nWorkFrames;
    float* A = m_work.data();
    float* B = A + size_t(m_nChannels) * m_nWorkFrames;
    SamplesToFloatChannels(n, m_nChannels, m_nBytesPerSample * 8, in + size_t(done) * nFrameBytes, A);
    const int nGroup = m_nChannels == 2 ? 1 : MONO_GROUP;
    for (int i = 0; i < m_nActive; i += nGroup) {
      if (m_nChannels == 2)
        FilterChannelPair(A, B, n, i);
      else
        FilterMono(A, B, n, i, std::min(nGroup, m_nActive - i));
      std::swap(A, B);
    }
    FloatChannelsToSamples(A, n, out + size_t(done) * nFrameBytes);
    done += n;
  }
  return nFrames * nFrameBytes;
}

namespace {

// The steady component at w radians a sample (0: the level) that fits x[0 .. n - 1] best with
// Hann weights, as C with the component Re(C e^(iwt)). The window keeps the other harmonics and
// the music around out of the fit.
std::complex<double> FitComponent(const float* x, const double* weights, int n, double w)
{
  const double tc = std::cos(w), ts = std::sin(w);
  double c = 1, s = 0;  // cos and sin of wt
  double cc = 0, ss = 0, cs = 0, xc = 0, xs = 0;
  for (int t = 0; t < n; ++t) {
    const double v = weights[t] * x[t];
    cc += weights[t] * c * c;
    ss += weights[t] * s * s;
    cs += weights[t] * c * s;
    xc += v * c;
    xs += v * s;
    const double cn = c * tc - s * ts;
    s = s * tc + c * ts;
    c = cn;
  }
  // a cos + b sin: near 0 and half the rate the sine all but vanishes and is left out.
  const double det = cc * ss - cs * cs;
  if (!(det > 1e-9 * cc * ss) || ss < 1e-9 * cc) return {xc / cc, 0.0};
  const double a = (xc * ss - xs * cs) / det;
  const double b = (xs * cc - xc * cs) / det;
  return {a, -b};
}

std::vector<double> HannWeights(int n)
{
  std::vector<double> w(static_cast<size_t>(n));
  for (int t = 0; t < n; ++t) w[size_t(t)] = 0.5 - 0.5 * std::cos(2.0 * 3.141592653589793 * (t + 0.5) / n);
  return w;
}

// Re of the sum of the components at the frame where component m has turned by back[m].
double SumAt(const std::vector<std::complex<double>>& amp, const std::vector<std::complex<double>>& back)
{
  double v = 0;
  for (size_t m = 0; m < amp.size(); ++m) v += (amp[m] * back[m]).real();
  return v;
}

// The level and the sinusoids at the angles (radians a sample; angles[0] = 0, the level) that
// fit x[0 .. n - 1] best together, as amp[m] with the component Re(amp[m] e^(i angles[m] t)).
// Returns the RMS of what they leave.
double FitTogether(const float* x, int n, const std::vector<double>& angles,
                   std::vector<std::complex<double>>& amp)
{
  const size_t nParts = angles.size(), nCols = 2 * nParts - 1;
  std::vector<double> g(nCols * nCols, 0.0), r(nCols, 0.0), c, col(nCols);
  std::vector<std::complex<double>> turn(nParts), at(nParts);
  auto columns = [&](int t) {
    if (t == 0) std::fill(at.begin(), at.end(), std::complex<double>(1.0));
    col[0] = 1.0;
    for (size_t m = 1; m < nParts; ++m) {
      col[2 * m - 1] = at[m].real();
      col[2 * m] = at[m].imag();
      at[m] *= turn[m];
    }
  };
  for (size_t m = 0; m < nParts; ++m) turn[m] = std::polar(1.0, angles[m]);
  for (int t = 0; t < n; ++t) {
    columns(t);
    for (size_t i = 0; i < nCols; ++i) {
      r[i] += col[i] * x[t];
      for (size_t j = i; j < nCols; ++j) g[i * nCols + j] += col[i] * col[j];
    }
  }
  // A column that all but vanishes (a sine next to 0 or half the rate) is left out.
  c = r;
  CholeskySolve(g.data(), int(nCols), 0.0, c.data(), ThinPivot::leaveOut, 1e-12 * std::max(1.0, double(n)));
  amp.assign(nParts, 0.0);
  amp[0] = c[0];
  for (size_t m = 1; m < nParts; ++m) amp[m] = {c[2 * m - 1], -c[2 * m]};
  double left = 0;
  for (int t = 0; t < n; ++t) {
    columns(t);
    double v = x[t];
    for (size_t i = 0; i < nCols; ++i) v -= col[i] * c[i];
    left += v * v;
  }
  return std::sqrt(left / std::max(n, 1));
}

}  // namespace

// What the phases of a start share. Component 0 is the level, component k + 1 the harmonic of
// notch k; turn is how far each turns in a frame, back1 and back2 back one and two frames.
struct CNotchBank::STARTPLAN {
  int nHead, nWindow, nHop, nWindows;
  std::vector<double> weights, angles;
  std::vector<std::complex<double>> turn, back1, back2;
};

namespace {

// The head's fit: the components fitted together over the head; how far the windows' estimate
// takes over from it (0 while the head holds nothing but them, 1 from twice QUIET_STEPS of
// anything else on); and the head's RMS.
struct HEADFIT {
  std::vector<std::complex<double>> amp;
  double dShare, dRms;
};

HEADFIT FitHead(const float* s, const std::vector<double>& angles, int nHead, double dQuietSteps)
{
  HEADFIT head;
  const double dLeft = FitTogether(s, nHead, angles, head.amp);
  head.dShare = std::clamp((dLeft - dQuietSteps) / dQuietSteps, 0.0, 1.0);
  double dPower = 0;
  for (int t = 0; t < nHead; ++t) dPower += double(s[t]) * s[t];
  head.dRms = std::sqrt(dPower / std::max(nHead, 1));
  return head;
}

}  // namespace

// The windows' median of component m: the component in each window, as at frame 0, and what the
// windows share taken as their median, which music that comes and goes moves little; no larger
// than the head could hold, so that a component that is not there from the first frame (a hum
// after a lead-in, or fading in) is left to the notches as they settle.
std::complex<double> CNotchBank::WindowsMedian(const float* s, const STARTPLAN& plan, size_t m,
                                               double dHeadRms)
{
  std::vector<double> re(static_cast<size_t>(plan.nWindows)), im(static_cast<size_t>(plan.nWindows));
  for (int j = 0; j < plan.nWindows; ++j) {
    const std::complex<double> v =
      FitComponent(s + size_t(j) * plan.nHop, plan.weights.data(), plan.nWindow, plan.angles[m]) *
      std::polar(1.0, -plan.angles[m] * double(j) * plan.nHop);
    re[size_t(j)] = v.real();
    im[size_t(j)] = v.imag();
  }
  std::complex<double> steady(Median(re), Median(im));
  const double dMost = (m == 0 ? 2.0 : 2.0 * std::sqrt(2.0)) * dHeadRms;
  if (std::abs(steady) > dMost) steady *= dMost / std::abs(steady);
  return steady;
}

// The start of channel c from its steady components amp: the rest of the sound, without them,
// continued before the first frame and run through the notches from silence, so that their
// histories hold it as they would had it gone on before (the notches are linear, so the steady
// part adds to that below), and a sound that starts at full level at the first frame does not
// ring in them; then the steady components through the notches in turn, what enters notch k and
// what leaves it at frames -1 and -2.
void CNotchBank::StartChannel(int c, const float* s, int nFrames, const STARTPLAN& plan,
                              std::vector<std::complex<double>> amp)
{
  const size_t nParts = amp.size();
  const int nRest = std::min(nFrames, int(REST_FRAMES));
  std::vector<double> rest(s, s + nRest);
  std::vector<double> lead(static_cast<size_t>(double(m_format.nSamplesPerSec) * LEAD_IN_SECONDS));
  for (size_t m = 0; m < nParts; ++m) {
    std::complex<double> at = amp[m];
    for (int t = 0; t < nRest; ++t, at *= plan.turn[m]) rest[size_t(t)] -= at.real();
  }
  ExtendSamples(rest.data(), nRest, EdgeSide::before, int(lead.size()), lead.data());
  for (int k = 0; k < m_nActive; ++k) {
    NOTCHSTATE n = {m_c0[size_t(k)], m_c1[size_t(k)], m_c2[size_t(k)], 0, 0, 0, 0};
    for (double& v : lead) v = double(float(n.Step(v)));
    double* xh = &m_inHistory[size_t(2 * k + c) * 2];
    double* yh = &m_outHistory[size_t(2 * k + c) * 2];
    xh[0] = n.x2, xh[1] = n.x1, yh[0] = n.y2, yh[1] = n.y1;
  }
  for (int k = 0; k < m_nActive; ++k) {
    double* xh = &m_inHistory[size_t(2 * k + c) * 2];
    double* yh = &m_outHistory[size_t(2 * k + c) * 2];
    xh[0] += SumAt(amp, plan.back2);
    xh[1] += SumAt(amp, plan.back1);
    const double c0 = m_c0[size_t(k)], c1 = m_c1[size_t(k)], c2 = m_c2[size_t(k)];
    for (size_t m = 0; m < nParts; ++m)
      amp[m] *=
        (c0 + c1 * plan.back1[m] + c0 * plan.back2[m]) / (1.0 + c1 * plan.back1[m] + c2 * plan.back2[m]);
    yh[0] += SumAt(amp, plan.back2);
    yh[1] += SumAt(amp, plan.back1);
  }
}

void CNotchBank::StartFromSignal(const void* pIn, int nBytes)
{
  const int nFrames = nBytes / (m_nChannels * m_nBytesPerSample);
  const double rate = double(m_format.nSamplesPerSec);
  if (m_nActive == 0 || double(nFrames) * m_nBaseFrequency < 2.0 * rate) return;
  std::vector<float> x(size_t(nFrames) * m_nChannels);
  SamplesToFloatChannels(nFrames, m_nChannels, m_nBytesPerSample * 8, pIn, x.data());
  // Windows of a quarter second (at least eight periods of the base frequency), half overlapping;
  // the head, four periods long (at most a quarter second), bounds what can be steady from the
  // first frame on.
  STARTPLAN plan;
  plan.nWindow = std::min(nFrames, std::max(int(rate / 4.0), int(8.0 * rate / m_nBaseFrequency)));
  plan.nHop = std::max(1, plan.nWindow / 2);
  plan.nWindows = 1 + (nFrames - plan.nWindow) / plan.nHop;
  plan.nHead = std::min({nFrames, int(4.0 * rate / m_nBaseFrequency), int(rate / 4.0)});
  plan.weights = HannWeights(plan.nWindow);
  const size_t nParts = size_t(m_nActive) + 1;
  plan.turn.assign(nParts, 1.0);
  const double pi = 3.141592653589793;
  for (int k = 0; k < m_nActive; ++k)
    plan.turn[size_t(k) + 1] = std::polar(1.0, 2.0 * pi * GetNotchFrequency(k) / rate);
  for (size_t m = 0; m < nParts; ++m) {
    plan.back1.push_back(std::conj(plan.turn[m]));
    plan.back2.push_back(plan.back1[m] * plan.back1[m]);
    plan.angles.push_back(std::arg(plan.turn[m]));
  }
  for (int c = 0; c < m_nChannels; ++c) {
    const float* s = x.data() + size_t(c) * nFrames;
    // A head that holds nothing but the steady components (a hum through silence) gives them
    // exactly; one that holds more, the windows' estimate; in between a blend of the two, so
    // that the start does not jump between them as the head changes a little.
    const HEADFIT head = FitHead(s, plan.angles, plan.nHead, QUIET_STEPS);
    std::vector<std::complex<double>> amp = head.amp;
    if (head.dShare != 0.0)
      for (size_t m = 0; m < nParts; ++m)
        amp[m] = (1.0 - head.dShare) * head.amp[m] + head.dShare * WindowsMedian(s, plan, m, head.dRms);
    StartChannel(c, s, nFrames, plan, std::move(amp));
  }
}

void CNotchBank::Reset()
{
  std::fill(m_inHistory.begin(), m_inHistory.end(), 0.0);
  std::fill(m_outHistory.begin(), m_outHistory.end(), 0.0);
}

BOOL CNotchBank::Update(UINT nMultiplicity, double dFrequency, double dBandwidth)
{
  if (!(dFrequency >= 1.0)) return FALSE;
  // (A frequency beyond any whole count of hertz is the largest.)
  const UINT nFrequency = UINT(std::min(dFrequency, 4294967295.0));
  const size_t nSlots = Slots(nMultiplicity, nFrequency);
  if (nSlots > m_c0.size()) {
    m_c0.resize(nSlots, 0.0);
    m_c1.resize(nSlots, 0.0);
    m_c2.resize(nSlots, 0.0);
    m_inHistory.resize(nSlots * 4, 0.0);
    m_outHistory.resize(nSlots * 4, 0.0);
  }
  // Notches that were not running start from silence, not from the state they had when an
  // earlier update switched them off.
  const size_t nRunning = size_t(m_nActive) * 4;
  std::fill(m_inHistory.begin() + long(std::min(nRunning, m_inHistory.size())), m_inHistory.end(), 0.0);
  std::fill(m_outHistory.begin() + long(std::min(nRunning, m_outHistory.size())), m_outHistory.end(), 0.0);
  m_nBaseFrequency = nFrequency;
  m_dBandwidth = dBandwidth;
  m_nMultiplicity = nMultiplicity;
  return Design();
}
