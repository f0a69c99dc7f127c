#include "dsp/Resampler.h"

#include "dsp/Vec4.h"

#include <climits>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

inline SHORT ToSample(float v)
{
  if (v > 32767.0f)
    v = 32767.0f;
  else if (!(v >= -32768.0f))  // also NaN
    v = -32768.0f;
  return SHORT(int(v));
}

// Output frames for a span of input frames at a ratio, limited to INT_MAX and truncated.
int CountFor(double dFrames, double dFactor)
{
  const double v = dFrames * dFactor;
  return v >= double(INT_MAX) ? INT_MAX : (v <= 0.0 ? 0 : int(v));
}

// Frames of CD format for a span of source frames: span x 44100 / source rate.
int CDCount(double dFrames, int nSourceRate)
{
  if (nSourceRate <= 0) return 0;
  const double v = dFrames * 44100.0 / double(nSourceRate);
  return v >= double(INT_MAX) ? INT_MAX : (v <= 0.0 ? 0 : int(v));
}

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define ORVA_RESAMPLER_AVX2 1
#pragma GCC diagnostic ignored "-Wpsabi"
#else
#define ORVA_RESAMPLER_AVX2 0
#endif

// Both stages of the low-pass in one vector: the low half of the lanes runs the first stage
// of each stream at step t, the high half the second stage at step t - 4, whose input is the
// first stage's output of that step (four steps apart, so that the second stage does not wait
// on the first). Each lane does the scalar operations of its stage, so
// the results do not depend on the layout. H streams (lanes of a half), W = 2H lanes.
struct SKEWSTATE {
  alignas(32) float x[4][8];  // inputs, newest first
  alignas(32) float y[4][8];  // outputs, newest first
  alignas(32) float g[8], a1[8], a2[8], a3[8], a4[8];
};

#if defined(__clang__)
// Lanes 0..H-1 of a, then lanes 0..H-1 of b.
template <int H, typename V>
inline __attribute__((always_inline)) V JoinLowHalves(V a, V b)
{
  if constexpr (H == 2)
    return __builtin_shufflevector(a, b, 0, 1, 4, 5);
  else
    return __builtin_shufflevector(a, b, 0, 1, 2, 3, 8, 9, 10, 11);
}
#endif

template <typename V, int H>
inline __attribute__((always_inline)) void SkewSteps(SKEWSTATE& st, int n, const float* pIn, float* pOut)
{
  const int W = 2 * H;
  auto load = [](const float* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
  };
#if !defined(__clang__)
  typedef decltype(V{} < V{}) VI;
  VI join;  // lanes 0..H-1 of the first vector, then lanes 0..H-1 of the second
  for (int l = 0; l < W; ++l) join[l] = l < H ? l : W + l - H;
#endif
  const V four = V{} + 4.0f, six = V{} + 6.0f;
  const V g = load(st.g), a1 = load(st.a1), a2 = load(st.a2), a3 = load(st.a3), a4 = load(st.a4);
  V x0 = load(st.x[0]), x1 = load(st.x[1]), x2 = load(st.x[2]), x3 = load(st.x[3]);
  V y0 = load(st.y[0]), y1 = load(st.y[1]), y2 = load(st.y[2]), y3 = load(st.y[3]);
  for (int i = 0; i < n; ++i) {
    // pIn has room for W floats from every step.
#if defined(__clang__)
    const V in = JoinLowHalves<H>(load(pIn + i * H), y3);
#else
    const V in = __builtin_shuffle(load(pIn + i * H), y3, join);
#endif
    const V v = g * (in + four * x0 + six * x1 + four * x2 + x3) - ((a4 * y3 + a3 * y2) + a2 * y1) - a1 * y0;
    x3 = x2, x2 = x1, x1 = x0, x0 = in;
    y3 = y2, y2 = y1, y1 = y0, y0 = v;
    std::memcpy(pOut + i * H, reinterpret_cast<const float*>(&v) + H, sizeof(float) * H);
  }
  std::memcpy(st.x[0], &x0, sizeof x0), std::memcpy(st.x[1], &x1, sizeof x1);
  std::memcpy(st.x[2], &x2, sizeof x2), std::memcpy(st.x[3], &x3, sizeof x3);
  std::memcpy(st.y[0], &y0, sizeof y0), std::memcpy(st.y[1], &y1, sizeof y1);
  std::memcpy(st.y[2], &y2, sizeof y2), std::memcpy(st.y[3], &y3, sizeof y3);
}

typedef float v8sf __attribute__((vector_size(32)));

void SkewStepsMono(SKEWSTATE& st, int n, const float* pIn, float* pOut)
{
  SkewSteps<v4sf, 2>(st, n, pIn, pOut);
}
void SkewStepsStereo(SKEWSTATE& st, int n, const float* pIn, float* pOut)
{
  SkewSteps<v8sf, 4>(st, n, pIn, pOut);
}
#if ORVA_RESAMPLER_AVX2
__attribute__((target("avx2"))) void SkewStepsStereoAvx2(SKEWSTATE& st, int n, const float* pIn, float* pOut)
{
  SkewSteps<v8sf, 4>(st, n, pIn, pOut);
}
#endif

}  // namespace

// Kernel

CResamplerKernel::CResamplerKernel(int nSourceRate, int nDestinationRate, int nOrder)
    : m_nSourceRate(nSourceRate), m_nDestinationRate(nDestinationRate), m_nOrder(nOrder)
{
  m_forward.assign(HISTORY, 0.0f);
  SetRatio();
}

CResamplerStereoKernel::CResamplerStereoKernel(int nSourceRate, int nDestinationRate, int nOrder,
                                               int nChannel)
    : CResamplerKernel(nSourceRate, nDestinationRate, nOrder)
{
  m_nStride = 2;
  m_nChannel = nChannel;
}

int CResamplerKernel::SupportedIsa()
{
#if ORVA_RESAMPLER_AVX2
  static const int nIsa = __builtin_cpu_supports("avx2") ? ISA_AVX2 : ISA_GENERIC;
  return nIsa;
#else
  return ISA_GENERIC;
#endif
}

void CResamplerKernel::SetRatio()
{
  m_nInputCounter = 1;
  m_nOutputCounter = 1;
  m_dRatio = m_nSourceRate > 0 ? double(m_nDestinationRate) / double(m_nSourceRate) : 1.0;
}

void CResamplerKernel::DesignLowPass(int nOrder)
{
  m_nOrder = nOrder;
  const int lo = m_nSourceRate < m_nDestinationRate ? m_nSourceRate : m_nDestinationRate;
  const int hi = m_nSourceRate < m_nDestinationRate ? m_nDestinationRate : m_nSourceRate;
  m_fCutoff = hi > 0 ? float(lo) / float(hi) : 1.0f;
  const int N = nOrder == 8 ? 8 : 4;
  const float w = 3.1415927f * m_fCutoff;
  const double pi = 3.141592653589793;
  for (int k = 0; k < N / 2; ++k) {
    SECTION& s = m_sections[k];
    s.d = float(2.0 * std::sin((2 * k + 1) * pi / (2.0 * N)));
    const float e = float(std::sin(double(w))) * s.d / 2.0f;
    s.beta = (1.0f - e) / 2.0f / (1.0f + e);
    s.gamma = (s.beta + 0.5f) * float(std::cos(double(w)));
    s.alpha = (s.beta + 0.5f - s.gamma) / 4.0f;
  }
  m_nStages = N / 4;
  for (int st = 0; st < m_nStages; ++st) {
    const SECTION& i = m_sections[2 * st];
    const SECTION& j = m_sections[2 * st + 1];
    STAGE& g = m_stages[st];
    g.a1 = -(i.gamma + j.gamma) / 2.0f;
    g.a2 = (i.beta + j.beta) / 2.0f + i.gamma * j.gamma;
    g.a3 = -(i.gamma * j.beta + j.gamma * i.beta);
    g.a4 = i.beta * j.beta;
    g.b0 = i.alpha * j.alpha;
  }
}

void CResamplerKernel::ConvertGeneral(const SHORT* pIn, int nIn, SHORT* pOut, int nCap, int& nConsumed,
                                      int& nProduced)
{
  ConvertGeneralPair(nullptr, pIn, nIn, pOut, nCap, nConsumed, nProduced);
}

namespace {
typedef double v2df __attribute__((vector_size(16)));

// The cubic's weights of the four frames for the fractions f.
inline void CubicWeights(v4sf f, v4sf& w0, v4sf& w1, v4sf& w2, v4sf& w3)
{
  const v4sf two = {2.0f, 2.0f, 2.0f, 2.0f}, three = {3.0f, 3.0f, 3.0f, 3.0f},
             four = {4.0f, 4.0f, 4.0f, 4.0f}, unit = {1.0f, 1.0f, 1.0f, 1.0f};
  const v4sf f2 = f * f, f3 = f2 * f;
  w0 = (-f3 + two * f2 - f) / two;
  w2 = (-three * f3 + four * f2 + f) / two;
  w3 = (f3 - f2) / two;
  w1 = unit - (w0 + w2 + w3);
}

#if defined(__SSE2__)
// Outputs from k on of mono (C = 1) or interleaved stereo (C = 2) frames, four at a time while
// the last of the four is made in a step below nLimit and below 2^31; returns the outputs made.
// Each lane's window of four frames is one load; a transpose makes the frame vectors, and the
// four results leave as one store.
template <int C>
int InterpolateFours(const SHORT* pIn, int n0, long long nLimit, double ratio, int k, SHORT* pOut, int nCap)
{
  const __m128d one = _mm_set1_pd(1.0), vratio = _mm_set1_pd(ratio), step = _mm_set1_pd(4.0);
  const __m128 lo = _mm_set1_ps(-32768.0f), hi = _mm_set1_ps(32767.0f);
  __m128d ka = _mm_set_pd(double(k), double(k - 1)), kb = _mm_set_pd(double(k + 2), double(k + 1));
  int produced = 0;
  for (; produced + 4 <= nCap; produced += 4, ka = ka + step, kb = kb + step) {
    const __m128d ta = one + ka / vratio, tb = one + kb / vratio;
    if (!(v2df(tb)[1] < 2147483647.0)) break;
    const __m128i ia = _mm_cvttpd_epi32(ta), ib = _mm_cvttpd_epi32(tb);
    alignas(16) int st[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(st), _mm_unpacklo_epi64(ia, ib));
    if (st[3] >= nLimit) break;
    const v4sf f =
      v4sf(_mm_movelh_ps(_mm_cvtpd_ps(ta - _mm_cvtepi32_pd(ia)), _mm_cvtpd_ps(tb - _mm_cvtepi32_pd(ib))));
    v4sf w0, w1, w2, w3;
    CubicWeights(f, w0, w1, w2, w3);
    __m128 rows[4][2];
    for (int l = 0; l < 4; ++l) {
      const SHORT* w = pIn + (st[l] - n0) * C;
      const __m128i v = C == 2 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(w))
                               : _mm_loadl_epi64(reinterpret_cast<const __m128i*>(w));
      rows[l][0] = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16));
      rows[l][1] = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16));
    }
    if (C == 2) {
      // Rows (L0 R0 L1 R1) and (L2 R2 L3 R3) of each lane.
      __m128 a0 = rows[0][0], a1 = rows[1][0], a2 = rows[2][0], a3 = rows[3][0];
      __m128 b0 = rows[0][1], b1 = rows[1][1], b2 = rows[2][1], b3 = rows[3][1];
      _MM_TRANSPOSE4_PS(a0, a1, a2, a3);
      _MM_TRANSPOSE4_PS(b0, b1, b2, b3);
      const v4sf y = w0 * v4sf(a0) + w1 * v4sf(a2) + w2 * v4sf(b0) + w3 * v4sf(b2);
      const v4sf z = w0 * v4sf(a1) + w1 * v4sf(a3) + w2 * v4sf(b1) + w3 * v4sf(b3);
      const __m128i yi = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(__m128(y), lo), hi));
      const __m128i zi = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(__m128(z), lo), hi));
      const __m128i frames = _mm_packs_epi32(_mm_unpacklo_epi32(yi, zi), _mm_unpackhi_epi32(yi, zi));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + produced * 2), frames);
    } else {
      __m128 a0 = rows[0][0], a1 = rows[1][0], a2 = rows[2][0], a3 = rows[3][0];
      _MM_TRANSPOSE4_PS(a0, a1, a2, a3);
      const v4sf y = w0 * v4sf(a0) + w1 * v4sf(a1) + w2 * v4sf(a2) + w3 * v4sf(a3);
      const __m128i yi = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(__m128(y), lo), hi));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(pOut + produced), _mm_packs_epi32(yi, yi));
    }
  }
  return produced;
}
#if ORVA_RESAMPLER_AVX2
// InterpolateFours eight outputs at a time on AVX2 (no FMA: the same operations per lane).
typedef float v8sf __attribute__((vector_size(32)));
// The low and the high samples of 32-bit lanes, as floats.
__attribute__((target("avx2"))) inline v8sf LowSamples(__m256i g)
{
  return v8sf(_mm256_cvtepi32_ps(_mm256_srai_epi32(_mm256_slli_epi32(g, 16), 16)));
}
__attribute__((target("avx2"))) inline v8sf HighSamples(__m256i g)
{
  return v8sf(_mm256_cvtepi32_ps(_mm256_srai_epi32(g, 16)));
}
// ToSample of each lane, as 32-bit integers.
__attribute__((target("avx2"))) inline __m256i ToSamples8(v8sf v)
{
  return _mm256_cvttps_epi32(
    _mm256_min_ps(_mm256_max_ps(__m256(v), _mm256_set1_ps(-32768.0f)), _mm256_set1_ps(32767.0f)));
}

template <int C>
__attribute__((target("avx2"))) int InterpolateEights(const SHORT* pIn, int n0, long long nLimit,
                                                      double ratio, int k, SHORT* pOut, int nCap)
{
  const __m256d one = _mm256_set1_pd(1.0), vratio = _mm256_set1_pd(ratio), step = _mm256_set1_pd(8.0);
  const v8sf two = v8sf{} + 2.0f, three = v8sf{} + 3.0f, four = v8sf{} + 4.0f, unit = v8sf{} + 1.0f;
  __m256d ka = _mm256_set_pd(double(k + 2), double(k + 1), double(k), double(k - 1));
  __m256d kb = _mm256_add_pd(ka, _mm256_set1_pd(4.0));
  const __m256i nFirst = _mm256_set1_epi32(n0);
  int produced = 0;
  for (; produced + 8 <= nCap; produced += 8, ka = ka + step, kb = kb + step) {
    const __m256d ta = one + ka / vratio, tb = one + kb / vratio;
    if (!(tb[3] < 2147483647.0)) break;
    const __m128i ia = _mm256_cvttpd_epi32(ta), ib = _mm256_cvttpd_epi32(tb);
    if (_mm_extract_epi32(ib, 3) >= nLimit) break;
    const v8sf f = v8sf(_mm256_set_m128(_mm256_cvtpd_ps(tb - _mm256_cvtepi32_pd(ib)),
                                        _mm256_cvtpd_ps(ta - _mm256_cvtepi32_pd(ia))));
    const v8sf f2 = f * f, f3 = f2 * f;
    const v8sf w0 = (-f3 + two * f2 - f) / two;
    const v8sf w2 = (-three * f3 + four * f2 + f) / two;
    const v8sf w3 = (f3 - f2) / two;
    const v8sf w1 = unit - (w0 + w2 + w3);
    // Each lane's frames from its step: 32-bit gathers of two samples, split in halves.
    const __m256i at =
      _mm256_mullo_epi32(_mm256_sub_epi32(_mm256_set_m128i(ib, ia), nFirst), _mm256_set1_epi32(C));
    const int* base = reinterpret_cast<const int*>(pIn);
    if (C == 2) {
      const __m256i g0 = _mm256_i32gather_epi32(base, at, 2);
      const __m256i g1 = _mm256_i32gather_epi32(base + 1, at, 2);
      const __m256i g2 = _mm256_i32gather_epi32(base + 2, at, 2);
      const __m256i g3 = _mm256_i32gather_epi32(base + 3, at, 2);
      const __m256i yi =
        ToSamples8(w0 * LowSamples(g0) + w1 * LowSamples(g1) + w2 * LowSamples(g2) + w3 * LowSamples(g3));
      const __m256i zi =
        ToSamples8(w0 * HighSamples(g0) + w1 * HighSamples(g1) + w2 * HighSamples(g2) + w3 * HighSamples(g3));
      const __m256i frames = _mm256_packs_epi32(_mm256_unpacklo_epi32(yi, zi), _mm256_unpackhi_epi32(yi, zi));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(pOut + produced * 2), frames);
    } else {
      const __m256i g0 = _mm256_i32gather_epi32(base, at, 2);
      const __m256i g1 = _mm256_i32gather_epi32(base + 1, at, 2);
      const __m256i yi =
        ToSamples8(w0 * LowSamples(g0) + w1 * HighSamples(g0) + w2 * LowSamples(g1) + w3 * HighSamples(g1));
      const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(yi, yi), 0x08);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + produced), _mm256_castsi256_si128(packed));
    }
  }
  return produced;
}
#endif
#endif
}  // namespace

void CResamplerKernel::ConvertGeneralPair(CResamplerKernel* pOther, const SHORT* pIn, int nIn, SHORT* pOut,
                                          int nCap, int& nConsumed, int& nProduced)
{
  // Output k lies at t = 1 + (k - 1) / ratio and is made in input step floor(t) from the four
  // frames from that step on; the steps of this call are those below n0 + nIn - 4. Outputs
  // are independent, so four are computed side by side, each with the scalar operations.
  // The weights depend on the counters alone and serve both channels of a stereo pair.
  const int s = m_nStride, c = m_nChannel;
  const int c2 = pOther ? pOther->m_nChannel : 0;
  const int n0 = m_nInputCounter;
  const int nSteps = nIn - 4 > 0 ? nIn - 4 : 0;
  const long long nLimit = (long long)n0 + nSteps;
  const double ratio = m_dRatio;
  int k = m_nOutputCounter, produced = 0;
#if defined(__SSE2__)
  if (pOther ? s == 2 && c == 0 && c2 == 1 : s == 1) {
#if ORVA_RESAMPLER_AVX2
    if ((m_nIsa < 0 || m_nIsa > SupportedIsa() ? SupportedIsa() : m_nIsa) == ISA_AVX2) {
      produced = pOther ? InterpolateEights<2>(pIn, n0, nLimit, ratio, k, pOut, nCap)
                        : InterpolateEights<1>(pIn, n0, nLimit, ratio, k, pOut, nCap);
      k += produced;
    }
#endif
    const int n = pOther
                    ? InterpolateFours<2>(pIn, n0, nLimit, ratio, k, pOut + produced * s, nCap - produced)
                    : InterpolateFours<1>(pIn, n0, nLimit, ratio, k, pOut + produced * s, nCap - produced);
    produced += n;
    k += n;
  }
#endif
  const v2df one = {1.0, 1.0}, vratio = {ratio, ratio};
  while (produced + 4 <= nCap) {
    const v2df ka = {double(k - 1), double(k)}, kb = {double(k + 1), double(k + 2)};
    const v2df ta = one + ka / vratio, tb = one + kb / vratio;
    const long long st[4] = {(long long)ta[0], (long long)ta[1], (long long)tb[0], (long long)tb[1]};
    if (st[3] >= nLimit) break;
    const v4sf f = {float(ta[0] - double(st[0])), float(ta[1] - double(st[1])), float(tb[0] - double(st[2])),
                    float(tb[1] - double(st[3]))};
    v4sf w0, w1, w2, w3;
    CubicWeights(f, w0, w1, w2, w3);
    v4sf p0, p1, p2, p3, q0, q1, q2, q3;
    for (int l = 0; l < 4; ++l) {
      const SHORT* w = pIn + (st[l] - n0) * s;
      p0[l] = w[c], p1[l] = w[s + c], p2[l] = w[2 * s + c], p3[l] = w[3 * s + c];
      q0[l] = w[c2], q1[l] = w[s + c2], q2[l] = w[2 * s + c2], q3[l] = w[3 * s + c2];
    }
    const v4sf y = w0 * p0 + w1 * p1 + w2 * p2 + w3 * p3;
    for (int l = 0; l < 4; ++l) pOut[(produced + l) * s + c] = ToSample(y[l]);
    if (pOther) {
      const v4sf z = w0 * q0 + w1 * q1 + w2 * q2 + w3 * q3;
      for (int l = 0; l < 4; ++l) pOut[(produced + l) * s + c2] = ToSample(z[l]);
    }
    produced += 4;
    k += 4;
  }
  for (; produced < nCap; ++produced, ++k) {
    const double t = 1.0 + double(k - 1) / ratio;
    const long long st = (long long)t;
    if (st >= nLimit) break;
    const float f = float(t - double(st));
    const float f2 = f * f, f3 = f2 * f;
    const float w0 = (-f3 + 2.0f * f2 - f) / 2.0f;
    const float w2 = (-3.0f * f3 + 4.0f * f2 + f) / 2.0f;
    const float w3 = (f3 - f2) / 2.0f;
    const float w1 = 1.0f - (w0 + w2 + w3);
    const SHORT* w = pIn + (st - n0) * s;
    pOut[produced * s + c] = ToSample(w0 * w[c] + w1 * w[s + c] + w2 * w[2 * s + c] + w3 * w[3 * s + c]);
    if (pOther)
      pOut[produced * s + c2] =
        ToSample(w0 * w[c2] + w1 * w[s + c2] + w2 * w[2 * s + c2] + w3 * w[3 * s + c2]);
  }
  // With the output full, the steps end where the next output would be made.
  int consumed = nSteps;
  if (produced >= nCap) {
    const long long st = (long long)(1.0 + double(k - 1) / ratio);
    if (st - n0 < consumed) consumed = int(st - n0);
  }
  m_nInputCounter = n0 + consumed;
  m_nOutputCounter = k;
  if (pOther) {
    pOther->m_nInputCounter = m_nInputCounter;
    pOther->m_nOutputCounter = k;
  }
  nConsumed = consumed;
  nProduced = produced;
}

void CResamplerKernel::ConvertBy2(const SHORT* pIn, int nIn, SHORT* pOut, int nCap, int& nConsumed,
                                  int& nProduced)
{
  const int s = m_nStride, c = m_nChannel;
  int consumed = 0, produced = 0;
  for (; consumed < nIn - 4 && produced + 2 <= nCap; ++consumed) {
    const float p0 = pIn[(consumed + 0) * s + c], p1 = pIn[(consumed + 1) * s + c];
    const float p2 = pIn[(consumed + 2) * s + c], p3 = pIn[(consumed + 3) * s + c];
    pOut[produced * s + c] = ToSample(p1);
    pOut[(produced + 1) * s + c] = ToSample(0.5625f * (p1 + p2) - 0.0625f * (p0 + p3));
    produced += 2;
  }
  m_nInputCounter += consumed;
  m_nOutputCounter += produced;
  nConsumed = consumed;
  nProduced = produced;
}

void CResamplerKernel::ConvertBy4(const SHORT* pIn, int nIn, SHORT* pOut, int nCap, int& nConsumed,
                                  int& nProduced)
{
  const int s = m_nStride, c = m_nChannel;
  int consumed = 0, produced = 0;
  for (; consumed < nIn - 4 && produced + 4 <= nCap; ++consumed) {
    const float p0 = pIn[(consumed + 0) * s + c], p1 = pIn[(consumed + 1) * s + c];
    const float p2 = pIn[(consumed + 2) * s + c], p3 = pIn[(consumed + 3) * s + c];
    pOut[produced * s + c] = ToSample(p1);
    pOut[(produced + 1) * s + c] = ToSample((111.0f * p1 + 29.0f * p2 - 9.0f * p0 - 3.0f * p3) / 128.0f);
    pOut[(produced + 2) * s + c] = ToSample(0.5625f * (p1 + p2) - 0.0625f * (p0 + p3));
    pOut[(produced + 3) * s + c] = ToSample((29.0f * p1 + 111.0f * p2 - 3.0f * p0 - 9.0f * p3) / 128.0f);
    produced += 4;
  }
  m_nInputCounter += consumed;
  m_nOutputCounter += produced;
  nConsumed = consumed;
  nProduced = produced;
}

void CResamplerKernel::ConvertInteger(const SHORT* pIn, int nIn, SHORT* pOut, int nCap, int& nConsumed,
                                      int& nProduced)
{
  const int s = m_nStride, c = m_nChannel;
  int b = m_nDestinationRate > 0 ? m_nSourceRate / m_nDestinationRate : 1;
  if (b < 1) b = 1;
  int consumed = 0, produced = 0;
  while (consumed < nIn - b - 4 && produced < nCap) {
    const int idx = consumed + (m_nInputCounter % b) + 1;
    pOut[produced * s + c] = pIn[idx * s + c];
    ++produced;
    ++m_nOutputCounter;
    m_nInputCounter += b;
    consumed += b;
  }
  nConsumed = consumed;
  nProduced = produced;
}

void CResamplerKernel::Process(const SHORT* pIn, int nCount, SHORT* pOut, int& nDelivered, BOOL bLast)
{
  CResamplerKernel* kernels[1] = {this};
  ProcessKernels(kernels, 1, pIn, nCount, pOut, nDelivered, bLast);
}

// One call of the zero-phase low-pass over one or two kernels: the channels run side by side
// in vector lanes, each lane with the operations of one kernel's filter. Lanes 0 and 1 carry
// the forward pass of each kernel, lanes 2 and 3 the backward pass.
class CResamplerKernel::CLowPass {
 public:
  // Gathers and stores of the two-stage passes: forward input frames from fIn in pIn, stored
  // in fwd from fOut; backward input fwd from bTop down, delivered below bDeliver to pTo.
  struct PASSIO {
    int fIn = -1, fOut = 0, bTop = -1, bDeliver = 0;
    SHORT* pTo = nullptr;
  };
  typedef v4sf STATE[2][4];  // per stage, the last four values, newest first

  CLowPass(CResamplerKernel* const* pKernels, int nKernels, const SHORT* pIn);
  // Resets fresh kernels and clears the coefficients of unused stages.
  static void Prepare(CResamplerKernel* const* pKernels, int nKernels);
  // Forward pass over nSteps input frames from fIn, continuing from the kernels' state.
  void Forward(int nSteps, int nFrom, int nStoreAt);
  // Backward pass of nTotal held samples from rest, its steps nFrom to nFrom + nSteps; those
  // below nDeliver go to pTo.
  void Backward(int nTotal, int nFrom, int nSteps, int nDeliver, SHORT* pTo, STATE& X, STATE& Y);
  // The previous call's backward pass beside this call's forward pass, for nSteps steps.
  void Both(int nSteps, int nPending, int nDeliver, SHORT* pTo);
  void SaveForwardState();
  float* Held(int k) const { return m_fwd[k]; }
  STATE m_xs = {}, m_ys = {};  // the forward pass's state

 private:
  enum { CHUNK = 256, D = 4 };
  void Pass(int nSteps, STATE& X, STATE& Y, const PASSIO& io);
  template <int H>
  void OneStage(int nSteps, STATE& X, STATE& Y, const PASSIO& io);
  void TwoStages(int nSteps, STATE& X, STATE& Y, const PASSIO& io);
  void LoadSkew(SKEWSTATE& st, const STATE& X, const STATE& Y) const;
  // Chunk inputs: n steps from step g0, of which nReal are real.
  void Gather(const PASSIO& io, int g0, int n, int nReal);
  // Chunk outputs i0 to i1 (step g0 + i - nLag).
  void Scatter(const PASSIO& io, int g0, int i0, int i1, int nLag);

  CResamplerKernel* const* m_pKernels;
  int m_nKernels;
  const SHORT* m_pIn;
  bool m_bTwo, m_bPair;
  int m_s, m_H, m_chan[2] = {0, 0}, m_laneOf[4];
  float* m_fwd[2];
  // The stages' gain of four is folded into the coefficients (exact: a power of two). The
  // feedback sum takes the older outputs first and the newest last, so that each output waits
  // on its predecessor for one multiply and one subtraction only.
  v4sf m_g[2][5] = {};  // per stage b0, a1, a2, a3, a4
  void (*m_skew)(SKEWSTATE&, int, const float*, float*);
  alignas(32) float m_inBuf[(CHUNK + 2) * 4], m_outBuf[(CHUNK + 1) * 4];
};

void CResamplerKernel::CLowPass::Prepare(CResamplerKernel* const* pKernels, int nKernels)
{
  for (int k = 0; k < nKernels; ++k) {
    CResamplerKernel& K = *pKernels[k];
    if (K.m_bFresh) {
      K.DesignLowPass(K.m_nOrder);
      std::memset(K.m_fx, 0, sizeof K.m_fx);
      std::memset(K.m_fy, 0, sizeof K.m_fy);
      K.m_nHeld = 0;
      K.m_bFresh = FALSE;
    }
    for (int st = K.m_nStages; st < MAX_STAGES; ++st) std::memset(K.m_stages + st, 0, sizeof(STAGE));
  }
}

CResamplerKernel::CLowPass::CLowPass(CResamplerKernel* const* pKernels, int nKernels, const SHORT* pIn)
    : m_pKernels(pKernels), m_nKernels(nKernels), m_pIn(pIn)
{
  const CResamplerKernel& K0 = *pKernels[0];
  m_bTwo = K0.m_nStages == 2;
  m_bPair = nKernels == 2;
  m_s = K0.m_nStride;
  m_H = m_bPair ? 4 : 2;  // streams: forward and backward of each kernel
  const int laneOf[4] = {0, m_bPair ? 1 : 2, 2, 3};
  std::memcpy(m_laneOf, laneOf, sizeof laneOf);
  m_fwd[0] = pKernels[0]->m_forward.data();
  m_fwd[1] = m_bPair ? pKernels[1]->m_forward.data() : nullptr;
  v4sf c[2][5] = {};
  for (int k = 0; k < nKernels; ++k) {
    const CResamplerKernel& K = *pKernels[k];
    m_chan[k] = K.m_nChannel;
    for (int st = 0; st < 2; ++st) {
      const STAGE& g = K.m_stages[st];
      for (int lane : {k, 2 + k}) {
        c[st][0][lane] = g.b0, c[st][1][lane] = g.a1, c[st][2][lane] = g.a2;
        c[st][3][lane] = g.a3, c[st][4][lane] = g.a4;
      }
      for (int j = 0; j < 4; ++j) m_xs[st][j][k] = K.m_fx[st][j], m_ys[st][j][k] = K.m_fy[st][j];
    }
  }
  const v4sf four = {4.0f, 4.0f, 4.0f, 4.0f};
  for (int st = 0; st < 2; ++st)
    for (int i = 0; i < 5; ++i) m_g[st][i] = four * c[st][i];
#if ORVA_RESAMPLER_AVX2
  const int nIsa = K0.m_nIsa < 0 || K0.m_nIsa > SupportedIsa() ? SupportedIsa() : K0.m_nIsa;
#else
  const int nIsa = ISA_GENERIC;
#endif
  m_skew = m_bPair ? SkewStepsStereo : SkewStepsMono;
#if ORVA_RESAMPLER_AVX2
  if (m_bPair && nIsa == ISA_AVX2) m_skew = SkewStepsStereoAvx2;
#endif
  (void)nIsa;
}

void CResamplerKernel::CLowPass::SaveForwardState()
{
  for (int k = 0; k < m_nKernels; ++k) {
    CResamplerKernel& K = *m_pKernels[k];
    for (int st = 0; st < 2; ++st)
      for (int j = 0; j < 4; ++j) K.m_fx[st][j] = m_xs[st][j][k], K.m_fy[st][j] = m_ys[st][j][k];
  }
}

void CResamplerKernel::CLowPass::Forward(int nSteps, int nFrom, int nStoreAt)
{
  Pass(nSteps, m_xs, m_ys, PASSIO{nFrom, nStoreAt});
}

void CResamplerKernel::CLowPass::Backward(int nTotal, int nFrom, int nSteps, int nDeliver, SHORT* pTo,
                                          STATE& X, STATE& Y)
{
  Pass(nSteps, X, Y, PASSIO{-1, 0, nTotal - 1 - nFrom, nDeliver, pTo});
}

void CResamplerKernel::CLowPass::Both(int nSteps, int nPending, int nDeliver, SHORT* pTo)
{
  Pass(nSteps, m_xs, m_ys, PASSIO{0, nPending, nPending - 1, nDeliver, pTo});
}

// nSteps steps of every stage over the sources and destinations of io.
void CResamplerKernel::CLowPass::Pass(int nSteps, STATE& X, STATE& Y, const PASSIO& io)
{
  if (nSteps <= 0) return;
  if (m_bTwo)
    TwoStages(nSteps, X, Y, io);
  else if (m_H == 4)
    OneStage<4>(nSteps, X, Y, io);
  else
    OneStage<2>(nSteps, X, Y, io);
}

// The steps run in chunks: the inputs of a chunk are gathered first and its outputs stored
// after, so that the loop of the recursion holds nothing else. The vectors hold the streams in
// the order of the chunk's rows.
template <int H>
void CResamplerKernel::CLowPass::OneStage(int nSteps, STATE& X, STATE& Y, const PASSIO& io)
{
  const v4sf four = {4.0f, 4.0f, 4.0f, 4.0f}, six = {6.0f, 6.0f, 6.0f, 6.0f};
  v4sf g[5] = {}, x[4] = {}, y[4] = {};
  for (int j = 0; j < H; ++j) {
    const int l = m_laneOf[j];
    for (int i = 0; i < 5; ++i) g[i][j] = m_g[0][i][l];
    for (int i = 0; i < 4; ++i) x[i][j] = X[0][i][l], y[i][j] = Y[0][i][l];
  }
  const v4sf b0 = g[0], a1 = g[1], a2 = g[2], a3 = g[3], a4 = g[4];
  v4sf x0 = x[0], x1 = x[1], x2 = x[2], x3 = x[3];
  v4sf y0 = y[0], y1 = y[1], y2 = y[2], y3 = y[3];
  for (int g0 = 0; g0 < nSteps; g0 += CHUNK) {
    const int n = nSteps - g0 < CHUNK ? nSteps - g0 : CHUNK;
    Gather(io, g0, n, n);
    for (int i = 0; i < n; ++i) {
      const float* r = m_inBuf + i * H;
      const v4sf in = H == 4 ? v4sf{r[0], r[1], r[2], r[3]} : v4sf{r[0], r[1], 0.0f, 0.0f};
      const v4sf u = b0 * (in + four * x0 + six * x1 + four * x2 + x3);
      x3 = x2, x2 = x1, x1 = x0, x0 = in;
      const v4sf v = u - ((a4 * y3 + a3 * y2) + a2 * y1) - a1 * y0;
      y3 = y2, y2 = y1, y1 = y0, y0 = v;
      std::memcpy(m_outBuf + i * H, &v, sizeof(float) * H);
    }
    Scatter(io, g0, 0, n, 0);
  }
  const v4sf xe[4] = {x0, x1, x2, x3}, ye[4] = {y0, y1, y2, y3};
  for (int j = 0; j < H; ++j)
    for (int i = 0; i < 4; ++i) X[0][i][m_laneOf[j]] = xe[i][j], Y[0][i][m_laneOf[j]] = ye[i][j];
}

void CResamplerKernel::CLowPass::LoadSkew(SKEWSTATE& st, const STATE& X, const STATE& Y) const
{
  for (int half = 0; half < 2; ++half)
    for (int j = 0; j < m_H; ++j) {
      const int l = m_laneOf[j], o = half * m_H + j;
      for (int i = 0; i < 4; ++i) st.x[i][o] = X[half][i][l], st.y[i][o] = Y[half][i][l];
      st.g[o] = m_g[half][0][l], st.a1[o] = m_g[half][1][l], st.a2[o] = m_g[half][2][l];
      st.a3[o] = m_g[half][3][l], st.a4[o] = m_g[half][4][l];
    }
}

// Two stages: the second lags the first by D steps. The first D steps run one at a time with
// the second stage's state put back after each; D steps after the last run the second stage
// alone (the first stage's state is put back after them).
void CResamplerKernel::CLowPass::TwoStages(int nSteps, STATE& X, STATE& Y, const PASSIO& io)
{
  const int H = m_H;
  SKEWSTATE st, lowSaved;
  LoadSkew(st, X, Y);
  auto keepHalf = [&](const SKEWSTATE& from, int half) {
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < H; ++j) {
        st.x[i][half * H + j] = from.x[i][half * H + j];
        st.y[i][half * H + j] = from.y[i][half * H + j];
      }
  };
  const int nTotal = nSteps + D;
  for (int g0 = 0; g0 < nTotal; g0 += CHUNK) {
    const int n = nTotal - g0 < CHUNK ? nTotal - g0 : CHUNK;
    Gather(io, g0, n, nSteps - g0 < n ? (nSteps - g0 > 0 ? nSteps - g0 : 0) : n);
    for (int i = 0; i < n;) {
      const int g = g0 + i;
      if (g == nSteps) lowSaved = st;
      if (g < D) {
        const SKEWSTATE before = st;
        m_skew(st, 1, m_inBuf + i * H, m_outBuf + i * H);
        keepHalf(before, 1);
        ++i;
        continue;
      }
      const int end = g < nSteps && nSteps - g0 < n ? nSteps - g0 : n;
      m_skew(st, end - i, m_inBuf + i * H, m_outBuf + i * H);
      i = end;
    }
    Scatter(io, g0, g0 < D ? D - g0 : 0, nSteps + D - g0 < n ? nSteps + D - g0 : n, D);
  }
  keepHalf(lowSaved, 0);
  for (int half = 0; half < 2; ++half)
    for (int j = 0; j < H; ++j) {
      const int l = m_laneOf[j], o = half * H + j;
      for (int i = 0; i < 4; ++i) X[half][i][l] = st.x[i][o], Y[half][i][l] = st.y[i][o];
    }
}

#if defined(__SSE2__)
namespace {
// Four samples as floats.
inline __m128 LoadSamples(const SHORT* p)
{
  const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16));
}
inline __m128 Reversed(__m128 v)
{
  return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3));
}
// ToSample of each lane.
inline __m128i ToSamples(__m128 v)
{
  return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(v, _mm_set1_ps(-32768.0f)), _mm_set1_ps(32767.0f)));
}
}  // namespace
#endif

void CResamplerKernel::CLowPass::Gather(const PASSIO& io, int g0, int n, int nReal)
{
  const int H = m_H;
  const SHORT* p = io.fIn >= 0 ? m_pIn + size_t(io.fIn + g0) * m_s : nullptr;
  int i = 0;
#if defined(__SSE2__)
  // Mono and interleaved stereo four steps at a time; a pass that is not running reads zeros.
  const float* b0 = io.bTop >= 0 ? m_fwd[0] + io.bTop - g0 : nullptr;
  const float* b1 = io.bTop >= 0 && m_bPair ? m_fwd[1] + io.bTop - g0 : nullptr;
  const __m128 zero = _mm_setzero_ps();
  if (!m_bPair && m_s == 1 && m_chan[0] == 0) {
    for (; i + 4 <= nReal; i += 4) {
      const __m128 a = p ? LoadSamples(p + i) : zero;
      const __m128 b = b0 ? Reversed(_mm_loadu_ps(b0 - i - 3)) : zero;
      _mm_storeu_ps(m_inBuf + 2 * i, _mm_unpacklo_ps(a, b));
      _mm_storeu_ps(m_inBuf + 2 * i + 4, _mm_unpackhi_ps(a, b));
    }
  } else if (m_bPair && m_s == 2 && m_chan[0] == 0 && m_chan[1] == 1) {
    for (; i + 4 <= nReal; i += 4) {
      __m128 lo = zero, hi = zero, u0 = zero, u1 = zero;
      if (p) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2 * i));
        lo = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16));  // L0 R0 L1 R1
        hi = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16));  // L2 R2 L3 R3
      }
      if (b0) {
        const __m128 l = Reversed(_mm_loadu_ps(b0 - i - 3)), r = Reversed(_mm_loadu_ps(b1 - i - 3));
        u0 = _mm_unpacklo_ps(l, r), u1 = _mm_unpackhi_ps(l, r);
      }
      float* d = m_inBuf + 4 * i;
      _mm_storeu_ps(d, _mm_movelh_ps(lo, u0));
      _mm_storeu_ps(d + 4, _mm_movehl_ps(u0, lo));
      _mm_storeu_ps(d + 8, _mm_movelh_ps(hi, u1));
      _mm_storeu_ps(d + 12, _mm_movehl_ps(u1, hi));
    }
  }
#endif
  const int iVector = i;
  for (int j = 0; j < H; ++j) {
    const int k = m_laneOf[j] & 1;
    float* d = m_inBuf + j;
    i = iVector;
    if (m_laneOf[j] < 2 && p) {
      const SHORT* q = p + m_chan[k];
      for (; i < nReal; ++i) d[i * H] = float(q[i * m_s]);
    } else if (m_laneOf[j] >= 2 && io.bTop >= 0) {
      const float* q = m_fwd[k] + io.bTop - g0;
      for (; i < nReal; ++i) d[i * H] = q[-i];
    }
    for (; i < n; ++i) d[i * H] = 0.0f;
  }
  for (int j = 0; j < 2 * H; ++j) m_inBuf[n * H + j] = 0.0f;
}

void CResamplerKernel::CLowPass::Scatter(const PASSIO& io, int g0, int i0, int i1, int nLag)
{
  const int H = m_H;
  // Backward outputs are delivered from chunk output iB on, to the frames top - i.
  const int top = io.bTop - g0 + nLag;
  const int iB = top - io.bDeliver + 1 > i0 ? top - io.bDeliver + 1 : i0;
  int iF = i0, iD = iB;
#if defined(__SSE2__)
  const float* q = m_outBuf;
  if (!m_bPair && m_s == 1 && m_chan[0] == 0) {
    if (io.fIn >= 0) {
      float* d = m_fwd[0] + io.fOut + g0 - nLag;
      for (; iF + 4 <= i1; iF += 4) {
        const __m128 v0 = _mm_loadu_ps(q + 2 * iF), v1 = _mm_loadu_ps(q + 2 * iF + 4);
        _mm_storeu_ps(d + iF, _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(2, 0, 2, 0)));
      }
    }
    if (io.bTop >= 0) {
      for (; iD + 4 <= i1; iD += 4) {
        const __m128 v0 = _mm_loadu_ps(q + 2 * iD), v1 = _mm_loadu_ps(q + 2 * iD + 4);
        const __m128i s = ToSamples(Reversed(_mm_shuffle_ps(v0, v1, _MM_SHUFFLE(3, 1, 3, 1))));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(io.pTo + top - iD - 3), _mm_packs_epi32(s, s));
      }
    }
  } else if (m_bPair && m_s == 2 && m_chan[0] == 0 && m_chan[1] == 1) {
    if (io.fIn >= 0) {
      float* dl = m_fwd[0] + io.fOut + g0 - nLag;
      float* dr = m_fwd[1] + io.fOut + g0 - nLag;
      for (; iF + 4 <= i1; iF += 4) {
        const float* r = q + 4 * iF;
        const __m128 t0 = _mm_unpacklo_ps(_mm_loadu_ps(r), _mm_loadu_ps(r + 4));       // L0 L1 R0 R1
        const __m128 t1 = _mm_unpacklo_ps(_mm_loadu_ps(r + 8), _mm_loadu_ps(r + 12));  // L2 L3 R2 R3
        _mm_storeu_ps(dl + iF, _mm_movelh_ps(t0, t1));
        _mm_storeu_ps(dr + iF, _mm_movehl_ps(t1, t0));
      }
    }
    if (io.bTop >= 0) {
      for (; iD + 4 <= i1; iD += 4) {
        const float* r = q + 4 * iD;
        // Frames top - iD - 3 up to top - iD: the rows' backward halves, last row first.
        const __m128 late = _mm_movehl_ps(_mm_loadu_ps(r + 8), _mm_loadu_ps(r + 12));
        const __m128 early = _mm_movehl_ps(_mm_loadu_ps(r), _mm_loadu_ps(r + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(io.pTo + size_t(top - iD - 3) * 2),
                         _mm_packs_epi32(ToSamples(late), ToSamples(early)));
      }
    }
  }
#endif
  for (int j = 0; j < H; ++j) {
    const int k = m_laneOf[j] & 1;
    const float* r = m_outBuf + j;
    if (m_laneOf[j] < 2 && io.fIn >= 0) {
      float* d = m_fwd[k] + io.fOut + g0 - nLag;
      for (int i = iF; i < i1; ++i) d[i] = r[i * H];
    } else if (m_laneOf[j] >= 2 && io.bTop >= 0) {
      for (int i = iD; i < i1; ++i) io.pTo[size_t(top - i) * m_s + m_chan[k]] = ToSample(r[i * H]);
    }
  }
}

void CResamplerKernel::ProcessKernels(CResamplerKernel* const* pKernels, int nKernels, const SHORT* pIn,
                                      int nCount, SHORT* pOut, int& nDelivered, BOOL bLast)
{
  CLowPass::Prepare(pKernels, nKernels);
  // m_nHeld counts the forward-filtered samples whose backward pass is still to come: the
  // previous call's, run here beside this call's forward pass (one call of latency).
  const int nPending = pKernels[0]->m_nHeld;
  if (nCount > HISTORY - nPending) nCount = HISTORY - nPending;
  CLowPass lp(pKernels, nKernels, pIn);

  // The previous call's backward pass, from rest at the end of what it held, beside this
  // call's forward pass, which continues from the previous call; then the longer of the two
  // alone (the backward lanes start again from rest only for a new run of backward steps).
  const int nDeliverPending = nPending > OVERLAP ? nPending - OVERLAP : 0;
  const int nBoth = nCount < nPending ? nCount : nPending;
  lp.Both(nBoth, nPending, nDeliverPending, pOut);
  if (nCount > nBoth) lp.Forward(nCount - nBoth, nBoth, nPending + nBoth);
  lp.SaveForwardState();
  if (nPending > nBoth)
    lp.Backward(nPending, nBoth, nPending - nBoth, nDeliverPending, pOut, lp.m_xs, lp.m_ys);
  int total = nPending + nCount - nDeliverPending;
  for (int k = 0; k < nKernels; ++k)
    std::memmove(lp.Held(k), lp.Held(k) + nDeliverPending, sizeof(float) * size_t(total));
  nDelivered = nDeliverPending;

  // At the end this call's own backward pass follows, delivering everything.
  if (bLast && total > 0) {
    CLowPass::STATE bx = {}, by = {};
    lp.Backward(total, 0, total, total, pOut + size_t(nDeliverPending) * size_t(pKernels[0]->m_nStride), bx,
                by);
    nDelivered += total;
    total = 0;
  }
  for (int k = 0; k < nKernels; ++k) pKernels[k]->m_nHeld = total;
}

// Engine

CResampler::CResampler(CWnd* pProgressParent, CWaveFile* pSource, CWaveFile* pDest, int nDestinationRate,
                       int nOrder, BOOL bStereo)
    : CResampler(pSource && pSource->IsHeaderValid() ? int(pSource->Header().m_nSamplesPerSec) : 0,
                 nDestinationRate, nOrder, bStereo)
{
  m_pProgressParent = pProgressParent;
  m_pSource = pSource;
  m_pDest = pDest;
}

CResampler::CResampler(int nSourceRate, int nDestinationRate, int nOrder, BOOL bStereo)
    : m_nSourceRate(nSourceRate),
      m_nDestinationRate(nDestinationRate),
      m_nOrder(nOrder),
      m_nChannels(bStereo ? 2 : 1)
{
  if (bStereo) {
    m_pKernels[0].reset(new CResamplerStereoKernel(nSourceRate, nDestinationRate, nOrder, 0));
    m_pKernels[1].reset(new CResamplerStereoKernel(nSourceRate, nDestinationRate, nOrder, 1));
  } else {
    m_pKernels[0].reset(new CResamplerKernel(nSourceRate, nDestinationRate, nOrder));
  }
  const size_t n = size_t(BUFFER_FRAMES) * m_nChannels;
  m_input.assign(n, 0);
  m_output.assign(n, 0);
  m_filter.assign(n, 0);
}

CResampler::~CResampler() = default;

int CResampler::ConversionKind(int nSource, int nDestination)
{
  if (nSource <= 0 || nDestination <= 0) return CONVERT_GENERAL;
  if (nDestination == 2 * nSource) return CONVERT_BY2;
  if (nDestination == 4 * nSource) return CONVERT_BY4;
  if (nSource == nDestination * (nSource / nDestination)) return CONVERT_INTEGER;
  return CONVERT_GENERAL;
}

void CResampler::SetRates(int nDestinationRate, int nOrder)
{
  if (nDestinationRate <= 0) return;
  m_nDestinationRate = nDestinationRate;
  m_nOrder = nOrder;
  for (auto& k : m_pKernels) {
    if (!k) continue;
    k->m_nDestinationRate = nDestinationRate;
    k->SetRatio();
    k->DesignLowPass(nOrder);
  }
}

void CResampler::FilterKernels(const SHORT* pIn, int nCount, SHORT* pOut, int& nDelivered, BOOL bLast)
{
  CResamplerKernel* kernels[2] = {m_pKernels[0].get(), m_pKernels[1].get()};
  CResamplerKernel::ProcessKernels(kernels, kernels[1] ? 2 : 1, pIn, nCount, pOut, nDelivered, bLast);
}

int CResampler::WriteFrames(CEngineIO& io, const SHORT* pFrames, int nFrames)
{
  return io.Write(pFrames, nFrames);
}

int CResampler::Run(CEngineIO& io, RESAMPLECALLBACK pCallback, int nOutputCount)
{
  return RunBlocks(io, pCallback, nullptr, nOutputCount, FALSE);
}

int CResampler::Run(int, RESAMPLECALLBACK pCallback, int nOutputCount)
{
  return RunOwn(pCallback, nOutputCount, FALSE);
}

int CResampler::RunOwn(RESAMPLECALLBACK pCallback, int nOutputCount, BOOL bCDFormat)
{
  std::unique_ptr<CDspProgress> pProgress;
  if (!pCallback) pProgress = OpenDspProgress(m_pProgressParent);
  CEngineFileSetup setup(*this, m_nFirstFrame);
  return RunBlocks(m_io, pCallback, pProgress.get(), nOutputCount, bCDFormat);
}

int ResampleFile(CWaveFile* pSource, CWaveFile* pDest, int nDestinationRate, int nOrder,
                 RESAMPLECALLBACK pCallback, int nOutputCount)
{
  CWaveHeader header;
  if (!pSource || !pSource->GetHeader(header)) return RESAMPLE_SHORT_READ;
  if (!pDest) return RESAMPLE_SHORT_WRITE;
  if (nDestinationRate <= 0 || !IsEngineFormat(header.m_nChannels, header.m_wBitsPerSample))
    return RESAMPLE_BAD_FORMAT;
  header.m_nSamplesPerSec = DWORD(nDestinationRate);
  header.m_nAvgBytesPerSec = DWORD(header.m_nBlockAlign) * DWORD(nDestinationRate);
  if (!pDest->Recreate() || !pDest->SetHeader(header) || pDest->FlushHeader() <= 0)
    return RESAMPLE_SHORT_WRITE;
  CResampler resampler(nullptr, pSource, pDest, nDestinationRate, nOrder, header.m_nChannels == 2);
  // The whole file: the end frame is not converted.
  resampler.m_nFirstFrame = 0;
  resampler.m_nEndFrame = pSource->GetLength();
  return resampler.Run(0, pCallback, nOutputCount);
}

namespace {
// Reads until the count is filled or the input ends; -1 when the source failed.
int ReadFull(CEngineIO& io, SHORT* pBuffer, int nFrames, int nChannels)
{
  int got = 0;
  while (got < nFrames) {
    const int n = io.Read(pBuffer + size_t(got) * nChannels, nFrames - got);
    if (n < 0) return -1;
    if (n == 0) break;
    got += n;
  }
  return got;
}
}  // namespace

int CResampler::RunBlocks(CEngineIO& io, RESAMPLECALLBACK pCallback, CDspProgress* pProgress,
                          int nOutputCount, BOOL bCDFormat)
{
  WAVEFORMATEX format = {
    WAVE_FORMAT_PCM, WORD(m_nChannels), DWORD(m_nSourceRate), 0, WORD(2 * m_nChannels), 16, 0};
  io.GetInputFormat(format);
  if (int(format.nSamplesPerSec) <= 0 || m_nDestinationRate <= 0 || format.nChannels != m_nChannels)
    return RESAMPLE_BAD_FORMAT;
  m_nSourceRate = int(format.nSamplesPerSec);
  for (auto& k : m_pKernels) {
    if (!k) continue;
    k->m_nSourceRate = m_nSourceRate;
    k->m_nDestinationRate = m_nDestinationRate;
    k->SetRatio();
    k->DesignLowPass(m_nOrder);
    k->m_bFresh = TRUE;
  }
  CResamplerKernel& k0 = *m_pKernels[0];
  const double dSpan = double(m_nEndFrame) - double(m_nFirstFrame);
  if (bCDFormat)
    nOutputCount = CDCount(dSpan, m_nSourceRate);
  else if (nOutputCount < 0)
    nOutputCount = CountFor(dSpan, k0.m_dRatio);
  const BOOL bSmallOutput = nOutputCount <= 100;

  const int ch = m_nChannels;
  std::memset(m_input.data(), 0, sizeof(SHORT) * ch);
  std::memset(m_filter.data(), 0, sizeof(SHORT) * ch);
  const SHORT zeros[3 * 2] = {};

  BOOL bFirst = TRUE, bEnded = FALSE;
  LONGLONG nRead = 0;
  int nKept = 0, nWritten = 0, nIdle = 0;
  while (nWritten < nOutputCount) {
    CEngineBlockLock lock(io);
    const double ratio = k0.m_dRatio;
    const int kind = ConversionKind(m_nSourceRate, k0.m_nDestinationRate);
    const BOOL bFilterOn = m_nOrder != 0 && !bSmallOutput && !(ratio > 0.95 && ratio < 1.0526315789473684);
    const BOOL bPre = bFilterOn && ratio < 1.0;
    const BOOL bPost = bFilterOn && ratio > 1.0;
    const BOOL bPassThrough = bCDFormat && m_nSourceRate == 44100;
    m_nLastKind = kind;
    m_nLastFilter = bPre ? -1 : (bPost ? 1 : 0);

    const int nLead = bFirst ? 1 : 0;
    const int nRoom = bFirst ? BLOCK_FRAMES - 1 : BLOCK_FRAMES - nKept;
    LONGLONG nLeft = bEnded ? 0 : LONGLONG(m_nEndFrame) - m_nFirstFrame - nRead;
    const int nToRead = int(nLeft < nRoom ? (nLeft > 0 ? nLeft : 0) : nRoom);
    int nGot = 0;
    if (nToRead > 0) {
      SHORT* pDst = bPre ? m_filter.data() + size_t(nLead) * ch : m_input.data() + size_t(nKept + nLead) * ch;
      nGot = ReadFull(io, pDst, nToRead, ch);
      if (nGot < 0) return RESAMPLE_SHORT_READ;
      nRead += nGot;
      if (nGot < nToRead) {
        // The input ended before the range did: that is the end of the stream.
        bEnded = TRUE;
        const int nCount = bCDFormat ? CDCount(double(nRead), m_nSourceRate) : CountFor(double(nRead), ratio);
        if (nCount < nOutputCount) nOutputCount = nCount;
      }
    }
    const BOOL bNothingRead = nGot == 0;
    int nConv = nKept;
    if (bNothingRead) {
      bEnded = TRUE;
      if (!bPre) {
        std::memset(m_input.data() + size_t(nKept) * ch, 0, sizeof(SHORT) * 3 * ch);
        nConv = nKept + 3;
      } else {
        int nDelivered = 0;
        FilterKernels(zeros, 3, m_input.data() + size_t(nKept) * ch, nDelivered, TRUE);
        nConv = nKept + nDelivered;
      }
    } else if (bPre) {
      int nDelivered = 0;
      FilterKernels(m_filter.data(), nLead + nGot, m_input.data() + size_t(nKept) * ch, nDelivered, FALSE);
      nConv = nKept + nDelivered;
    } else {
      nConv = nKept + nLead + nGot;
    }
    const BOOL bHadLead = bFirst && !bPre;
    bFirst = FALSE;

    // Conversion.
    const SHORT* pResult = m_output.data();
    int nConsumed = 0, nProduced = 0;
    if (bPassThrough) {
      const int nSkip = bHadLead ? 1 : 0;
      pResult = m_input.data() + size_t(nSkip) * ch;
      nProduced = nConv - nSkip;
      nConsumed = nConv;
    } else {
      for (auto& k : m_pKernels) {
        if (!k) continue;
        switch (kind) {
          case CONVERT_BY2:
            k->ConvertBy2(m_input.data(), nConv, m_output.data(), BLOCK_FRAMES, nConsumed, nProduced);
            break;
          case CONVERT_BY4:
            k->ConvertBy4(m_input.data(), nConv, m_output.data(), BLOCK_FRAMES, nConsumed, nProduced);
            break;
          case CONVERT_INTEGER:
            k->ConvertInteger(m_input.data(), nConv, m_output.data(), BLOCK_FRAMES, nConsumed, nProduced);
            break;
          default:
            if (m_pKernels[1]) {
              m_pKernels[0]->ConvertGeneralPair(m_pKernels[1].get(), m_input.data(), nConv, m_output.data(),
                                                BLOCK_FRAMES, nConsumed, nProduced);
              goto converted;
            }
            k->ConvertGeneral(m_input.data(), nConv, m_output.data(), BLOCK_FRAMES, nConsumed, nProduced);
            break;
        }
      }
    converted:;
    }
    int nResult = nProduced;
    if (bPost && !bPassThrough) {
      int nDelivered = 0;
      FilterKernels(m_output.data(), nProduced, m_filter.data(), nDelivered, bNothingRead);
      pResult = m_filter.data();
      nResult = nDelivered;
    }
    if (!bCDFormat && nResult > nOutputCount - nWritten) nResult = nOutputCount - nWritten;
    if (nResult > 0 && WriteFrames(io, pResult, nResult) < nResult) return RESAMPLE_SHORT_WRITE;
    // Unconsumed frames move to the front for the next conversion.
    nKept = nConv - nConsumed;
    if (bPassThrough) nKept = 0;
    std::memmove(m_input.data(), m_input.data() + size_t(nConsumed) * ch, sizeof(SHORT) * size_t(nKept) * ch);
    nWritten += nResult;

    // After the end of the input every block adds three zero frames; stop if that stalls.
    nIdle = (bEnded && nResult == 0) ? nIdle + 1 : 0;
    if (nIdle > 64) break;

    if (pCallback || pProgress) {
      const double done = bPassThrough ? double(nWritten) : double(k0.m_nOutputCounter);
      const double fraction = nOutputCount > 0 ? done / double(nOutputCount) : 1.0;
      if (pCallback ? pCallback(fraction) != 0 : pProgress->SetPercent(int(fraction * 100.0)) != 0)
        return RESAMPLE_STOPPED;
    }
  }
  return RESAMPLE_COMPLETE;
}
