#include "dsp/Resampler.h"

#include "dsp/Vec4.h"

#include <cstddef>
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
#if defined(__clang__)
// Without the AVX2 builds every function of this file has the same instruction set, so an
// eight-float vector passed between them has one calling convention on both sides.
#pragma clang diagnostic ignored "-Wpsabi"
#endif
#endif

// Both stages of the low-pass in one vector: the low half of the lanes runs the first stage
// of each chain at step t, the high half the second stage at step t - 4, whose input is the
// first stage's output of that step (four steps apart, so that the second stage does not wait
// on the first). Each lane does the scalar operations of its stage, so
// the results do not depend on the layout. H chains (lanes of a half), W = 2H lanes.
struct SKEWSTATE {
  alignas(64) float x[4][16];  // inputs, newest first
  alignas(64) float y[4][16];  // outputs, newest first
  alignas(64) float g[16], a1[16], a2[16], a3[16], a4[16];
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
  auto load = [](const float* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
  };
#if !defined(__clang__)
  const int W = 2 * H;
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
typedef void (*SKEWFUNC)(SKEWSTATE&, int, const float*, float*);

void SkewSteps2(SKEWSTATE& st, int n, const float* pIn, float* pOut)
{
  SkewSteps<v4sf, 2>(st, n, pIn, pOut);
}
void SkewSteps4(SKEWSTATE& st, int n, const float* pIn, float* pOut)
{
  SkewSteps<v8sf, 4>(st, n, pIn, pOut);
}
// SkewSteps with each stage in vectors of its own (V of H lanes): the second stage's input
// is the first stage's output four steps back, without a shuffle.
template <typename V, int H>
inline __attribute__((always_inline)) void SplitSteps(SKEWSTATE& st, int n, const float* pIn, float* pOut)
{
  auto load = [](const float* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
  };
  const V four = V{} + 4.0f, six = V{} + 6.0f;
  const V g = load(st.g), a1 = load(st.a1), a2 = load(st.a2), a3 = load(st.a3), a4 = load(st.a4);
  const V h = load(st.g + H), b1 = load(st.a1 + H), b2 = load(st.a2 + H), b3 = load(st.a3 + H),
          b4 = load(st.a4 + H);
  V x0 = load(st.x[0]), x1 = load(st.x[1]), x2 = load(st.x[2]), x3 = load(st.x[3]);
  V y0 = load(st.y[0]), y1 = load(st.y[1]), y2 = load(st.y[2]), y3 = load(st.y[3]);
  V u0 = load(st.x[0] + H), u1 = load(st.x[1] + H), u2 = load(st.x[2] + H), u3 = load(st.x[3] + H);
  V z0 = load(st.y[0] + H), z1 = load(st.y[1] + H), z2 = load(st.y[2] + H), z3 = load(st.y[3] + H);
  for (int i = 0; i < n; ++i) {
    const V in = load(pIn + i * H), mid = y3;
    const V v = g * (in + four * x0 + six * x1 + four * x2 + x3) - ((a4 * y3 + a3 * y2) + a2 * y1) - a1 * y0;
    const V w = h * (mid + four * u0 + six * u1 + four * u2 + u3) - ((b4 * z3 + b3 * z2) + b2 * z1) - b1 * z0;
    x3 = x2, x2 = x1, x1 = x0, x0 = in;
    y3 = y2, y2 = y1, y1 = y0, y0 = v;
    u3 = u2, u2 = u1, u1 = u0, u0 = mid;
    z3 = z2, z2 = z1, z1 = z0, z0 = w;
    std::memcpy(pOut + i * H, &w, sizeof w);
  }
  const V* lo[8] = {&x0, &x1, &x2, &x3, &y0, &y1, &y2, &y3};
  const V* hi[8] = {&u0, &u1, &u2, &u3, &z0, &z1, &z2, &z3};
  for (int r = 0; r < 4; ++r) {
    std::memcpy(st.x[r], lo[r], sizeof(V)), std::memcpy(st.x[r] + H, hi[r], sizeof(V));
    std::memcpy(st.y[r], lo[4 + r], sizeof(V)), std::memcpy(st.y[r] + H, hi[4 + r], sizeof(V));
  }
}

void SkewSteps8(SKEWSTATE& st, int n, const float* pIn, float* pOut)
{
  SplitSteps<v8sf, 8>(st, n, pIn, pOut);
}
#if ORVA_RESAMPLER_AVX2
__attribute__((target("avx2"))) void SkewSteps4Avx2(SKEWSTATE& st, int n, const float* pIn, float* pOut)
{
  SkewSteps<v8sf, 4>(st, n, pIn, pOut);
}
__attribute__((target("avx2"))) void SkewSteps8Avx2(SKEWSTATE& st, int n, const float* pIn, float* pOut)
{
  SplitSteps<v8sf, 8>(st, n, pIn, pOut);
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

// The low-pass over one or two kernels: its recursions (chains) run side by side in vector
// lanes, each lane with the operations of one chain.
class CResamplerKernel::CLowPass {
 public:
  // One recursion over a kernel's samples: forward from input frame nFrom, its outputs held
  // from nTo on; or backward from held sample nFrom down, its outputs below nTo stored in
  // place, or as samples to the frames of pTo (frame i for held sample i). Each step moves it
  // on by one sample.
  struct CHAIN {
    int k = 0;
    bool bBackward = false;
    int nFrom = 0, nTo = 0;
    SHORT* pTo = nullptr;
    float x[2][4] = {}, y[2][4] = {};  // per stage, the last four values, newest first
  };

  CLowPass(CResamplerKernel* const* pKernels, int nKernels, const SHORT* pIn);
  // Resets fresh kernels and clears the coefficients of unused stages.
  static void Prepare(CResamplerKernel* const* pKernels, int nKernels);
  // nSteps steps of up to eight chains side by side.
  void Run(CHAIN* const* pChains, int nChains, int nSteps);
  // A backward chain's output for held sample i.
  void Store(const CHAIN& ch, int i, float v)
  {
    if (ch.pTo)
      ch.pTo[size_t(i) * m_s + m_pKernels[ch.k]->m_nChannel] = ToSample(v);
    else
      m_fwd[ch.k][i] = v;
  }
  // The held samples from nFrom below nEnd, as samples, to the frames of pOut.
  void Deliver(int nFrom, int nEnd, SHORT* pOut) const;

 private:
  enum { CHUNK = 256, D = 4, LANES = 8 };
  template <typename V, int H>
  void OneStage(int nSteps);
  template <int H>
  void TwoStages(int nSteps, SKEWFUNC skew);
  // Chunk inputs: n steps from step g0, of which nReal are real.
  void Gather(int H, int g0, int n, int nReal);
  // Chunk outputs i0 to i1 (step g0 + i - nLag).
  void Scatter(int H, int g0, int i0, int i1, int nLag);
  // The usual layouts four steps at a time: NF (0 or 1) forward chains of NK kernels (mono,
  // or interleaved stereo), then NB backward chains of each; they return the steps done.
  int Layout() const;
  template <int NK, int NF, int NB>
  int GatherFours(int g0, int nReal);
  template <int NK, int NF, int NB>
  int ScatterFours(int g0, int i0, int i1, int nLag);
  template <int NK, int NF, int NB>
  int GatherOrScatter(int g0, int n, int i0, int i1, int nLag, bool bGather)
  {
    return bGather ? GatherFours<NK, NF, NB>(g0, n) : ScatterFours<NK, NF, NB>(g0, i0, i1, nLag);
  }
  // The steps done four at a time in the usual layouts.
  int Fours(int g0, int n, int i0, int i1, int nLag, bool bGather);

  CResamplerKernel* const* m_pKernels;
  int m_nKernels;
  const SHORT* m_pIn;
  bool m_bTwo;
  int m_nIsa;
  int m_s;
  CHAIN* m_chains[LANES] = {};
  int m_nChains = 0;
  int m_nLayout = -1;
  float* m_fwd[2] = {nullptr, nullptr};
  // Per kernel and stage b0, a1, a2, a3, a4. The stages' gain of four is folded into the
  // coefficients (exact: a power of two). The feedback sum takes the older outputs first and
  // the newest last, so that each output waits on its predecessor for one multiply and one
  // subtraction only.
  float m_g[2][2][5] = {};
  alignas(64) float m_inBuf[(CHUNK + 2) * LANES], m_outBuf[(CHUNK + 1) * LANES];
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
      K.m_nRest = 0;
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
  m_s = K0.m_nStride;
  for (int k = 0; k < nKernels; ++k) {
    const CResamplerKernel& K = *pKernels[k];
    m_fwd[k] = pKernels[k]->m_forward.data();
    for (int st = 0; st < 2; ++st) {
      const STAGE& g = K.m_stages[st];
      const float c[5] = {g.b0, g.a1, g.a2, g.a3, g.a4};
      for (int i = 0; i < 5; ++i) m_g[k][st][i] = 4.0f * c[i];
    }
  }
#if ORVA_RESAMPLER_AVX2
  m_nIsa = K0.m_nIsa < 0 || K0.m_nIsa > SupportedIsa() ? SupportedIsa() : K0.m_nIsa;
#else
  m_nIsa = ISA_GENERIC;
#endif
}

void CResamplerKernel::CLowPass::Run(CHAIN* const* pChains, int nChains, int nSteps)
{
  if (nSteps <= 0 || nChains <= 0) return;
  m_nChains = nChains;
  for (int j = 0; j < nChains; ++j) m_chains[j] = pChains[j];
#if defined(__SSE2__)
  m_nLayout = Layout();
#endif
  const int H = nChains <= 2 ? 2 : (nChains <= 4 ? 4 : 8);
  if (!m_bTwo) {
    if (H == 8)
      OneStage<v8sf, 8>(nSteps);
    else if (H == 4)
      OneStage<v4sf, 4>(nSteps);
    else
      OneStage<v4sf, 2>(nSteps);
  } else if (H == 8) {
    SKEWFUNC f = SkewSteps8;
#if ORVA_RESAMPLER_AVX2
    if (m_nIsa == ISA_AVX2) f = SkewSteps8Avx2;
#endif
    TwoStages<8>(nSteps, f);
  } else if (H == 4) {
    SKEWFUNC f = SkewSteps4;
#if ORVA_RESAMPLER_AVX2
    if (m_nIsa == ISA_AVX2) f = SkewSteps4Avx2;
#endif
    TwoStages<4>(nSteps, f);
  } else {
    TwoStages<2>(nSteps, SkewSteps2);
  }
  for (int j = 0; j < nChains; ++j) {
    CHAIN& c = *pChains[j];
    c.nFrom += c.bBackward ? -nSteps : nSteps;
    if (!c.bBackward) c.nTo += nSteps;
  }
}

// The steps run in chunks: the inputs of a chunk are gathered first and its outputs stored
// after, so that the loop of the recursion holds nothing else. The vectors hold the chains in
// the order of the chunk's rows.
template <typename V, int H>
void CResamplerKernel::CLowPass::OneStage(int nSteps)
{
  V g[5] = {}, x[4] = {}, y[4] = {};
  for (int j = 0; j < m_nChains; ++j) {
    const CHAIN& c = *m_chains[j];
    for (int i = 0; i < 5; ++i) g[i][j] = m_g[c.k][0][i];
    for (int i = 0; i < 4; ++i) x[i][j] = c.x[0][i], y[i][j] = c.y[0][i];
  }
  const V four = V{} + 4.0f, six = V{} + 6.0f;
  const V b0 = g[0], a1 = g[1], a2 = g[2], a3 = g[3], a4 = g[4];
  V x0 = x[0], x1 = x[1], x2 = x[2], x3 = x[3];
  V y0 = y[0], y1 = y[1], y2 = y[2], y3 = y[3];
  for (int g0 = 0; g0 < nSteps; g0 += CHUNK) {
    const int n = nSteps - g0 < CHUNK ? nSteps - g0 : CHUNK;
    Gather(H, g0, n, n);
    for (int i = 0; i < n; ++i) {
      V in;
      std::memcpy(&in, m_inBuf + i * H, sizeof in);  // m_inBuf has room past the last row
      const V u = b0 * (in + four * x0 + six * x1 + four * x2 + x3);
      x3 = x2, x2 = x1, x1 = x0, x0 = in;
      const V v = u - ((a4 * y3 + a3 * y2) + a2 * y1) - a1 * y0;
      y3 = y2, y2 = y1, y1 = y0, y0 = v;
      std::memcpy(m_outBuf + i * H, &v, sizeof(float) * H);
    }
    Scatter(H, g0, 0, n, 0);
  }
  const V xe[4] = {x0, x1, x2, x3}, ye[4] = {y0, y1, y2, y3};
  for (int j = 0; j < m_nChains; ++j)
    for (int i = 0; i < 4; ++i) m_chains[j]->x[0][i] = xe[i][j], m_chains[j]->y[0][i] = ye[i][j];
}

// Two stages: the second lags the first by D steps. The first D steps run one at a time with
// the second stage's state put back after each; D steps after the last run the second stage
// alone (the first stage's state is put back after them).
template <int H>
void CResamplerKernel::CLowPass::TwoStages(int nSteps, SKEWFUNC skew)
{
  SKEWSTATE st = {}, lowSaved;
  for (int half = 0; half < 2; ++half)
    for (int j = 0; j < m_nChains; ++j) {
      const CHAIN& c = *m_chains[j];
      const int o = half * H + j;
      for (int i = 0; i < 4; ++i) st.x[i][o] = c.x[half][i], st.y[i][o] = c.y[half][i];
      const float* g = m_g[c.k][half];
      st.g[o] = g[0], st.a1[o] = g[1], st.a2[o] = g[2], st.a3[o] = g[3], st.a4[o] = g[4];
    }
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
    Gather(H, g0, n, nSteps - g0 < n ? (nSteps - g0 > 0 ? nSteps - g0 : 0) : n);
    for (int i = 0; i < n;) {
      const int g = g0 + i;
      if (g == nSteps) lowSaved = st;
      if (g < D) {
        const SKEWSTATE before = st;
        skew(st, 1, m_inBuf + i * H, m_outBuf + i * H);
        keepHalf(before, 1);
        ++i;
        continue;
      }
      const int end = g < nSteps && nSteps - g0 < n ? nSteps - g0 : n;
      skew(st, end - i, m_inBuf + i * H, m_outBuf + i * H);
      i = end;
    }
    Scatter(H, g0, g0 < D ? D - g0 : 0, nSteps + D - g0 < n ? nSteps + D - g0 : n, D);
  }
  keepHalf(lowSaved, 0);
  for (int half = 0; half < 2; ++half)
    for (int j = 0; j < m_nChains; ++j) {
      CHAIN& c = *m_chains[j];
      for (int i = 0; i < 4; ++i) c.x[half][i] = st.x[i][half * H + j], c.y[half][i] = st.y[i][half * H + j];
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
// Four rows of H floats from p (row r at p + r * H) as H columns of four, or back.
template <int H>
inline void RowsToColumns(const float* p, __m128* c)
{
  if (H == 2) {
    const __m128 v0 = _mm_loadu_ps(p), v1 = _mm_loadu_ps(p + 4);
    c[0] = _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(2, 0, 2, 0));
    c[1] = _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(3, 1, 3, 1));
    return;
  }
  for (int h = 0; h < H; h += 4) {
    __m128 r0 = _mm_loadu_ps(p + h), r1 = _mm_loadu_ps(p + H + h);
    __m128 r2 = _mm_loadu_ps(p + 2 * H + h), r3 = _mm_loadu_ps(p + 3 * H + h);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    c[h] = r0, c[h + 1] = r1, c[h + 2] = r2, c[h + 3] = r3;
  }
}
template <int H>
inline void ColumnsToRows(const __m128* c, float* p)
{
  if (H == 2) {
    _mm_storeu_ps(p, _mm_unpacklo_ps(c[0], c[1]));
    _mm_storeu_ps(p + 4, _mm_unpackhi_ps(c[0], c[1]));
    return;
  }
  for (int h = 0; h < H; h += 4) {
    __m128 r0 = c[h], r1 = c[h + 1], r2 = c[h + 2], r3 = c[h + 3];
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    _mm_storeu_ps(p + h, r0), _mm_storeu_ps(p + H + h, r1);
    _mm_storeu_ps(p + 2 * H + h, r2), _mm_storeu_ps(p + 3 * H + h, r3);
  }
}
}  // namespace
#endif

#if defined(__SSE2__)
// (NK - 1) * 8 + NF * 4 + NB for the usual layouts, else -1.
int CResamplerKernel::CLowPass::Layout() const
{
  int nk = 0;
  if (m_nKernels == 1 && m_s == 1)
    nk = 1;
  else if (m_nKernels == 2 && m_s == 2 && m_pKernels[0]->m_nChannel == 0 && m_pKernels[1]->m_nChannel == 1)
    nk = 2;
  if (!nk || m_nChains % nk) return -1;
  const int nf = m_chains[0]->bBackward ? 0 : 1, nb = m_nChains / nk - nf;
  if (nb < 1 || nb > 2) return -1;
  for (int j = 0; j < m_nChains; ++j)
    if (m_chains[j]->k != j % nk || m_chains[j]->bBackward != (j >= nk * nf)) return -1;
  return (nk - 1) * 8 + nf * 4 + nb;
}

int CResamplerKernel::CLowPass::Fours(int g0, int n, int i0, int i1, int nLag, bool bGather)
{
  switch (m_nLayout) {
    case 1:
      return GatherOrScatter<1, 0, 1>(g0, n, i0, i1, nLag, bGather);
    case 2:
      return GatherOrScatter<1, 0, 2>(g0, n, i0, i1, nLag, bGather);
    case 5:
      return GatherOrScatter<1, 1, 1>(g0, n, i0, i1, nLag, bGather);
    case 6:
      return GatherOrScatter<1, 1, 2>(g0, n, i0, i1, nLag, bGather);
    case 9:
      return GatherOrScatter<2, 0, 1>(g0, n, i0, i1, nLag, bGather);
    case 10:
      return GatherOrScatter<2, 0, 2>(g0, n, i0, i1, nLag, bGather);
    case 13:
      return GatherOrScatter<2, 1, 1>(g0, n, i0, i1, nLag, bGather);
    case 14:
      return GatherOrScatter<2, 1, 2>(g0, n, i0, i1, nLag, bGather);
    default:
      return bGather ? 0 : i0;
  }
}

template <int NK, int NF, int NB>
int CResamplerKernel::CLowPass::GatherFours(int g0, int nReal)
{
  enum { F = NK * NF, N = F + NK * NB, H = N <= 2 ? 2 : (N <= 4 ? 4 : 8) };
  const SHORT* p = NF ? m_pIn + size_t(m_chains[0]->nFrom + g0) * NK : nullptr;
  const float* b[NK * NB];
  for (int j = 0; j < NK * NB; ++j) b[j] = m_fwd[j % NK] + m_chains[F + j]->nFrom - g0 - 3;
  __m128 c[H];
  for (int j = N; j < H; ++j) c[j] = _mm_setzero_ps();
  int i = 0;
  if constexpr (NK == 2 && NF == 1 && NB == 1) {
    // Rows (L R, then the backward L R) from the frames' halves without a transpose.
    for (; i + 4 <= nReal; i += 4) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2 * i));
      const __m128 lo = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16));  // L0 R0 L1 R1
      const __m128 hi = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16));  // L2 R2 L3 R3
      const __m128 l = Reversed(_mm_loadu_ps(b[0] - i)), r = Reversed(_mm_loadu_ps(b[1] - i));
      const __m128 u0 = _mm_unpacklo_ps(l, r), u1 = _mm_unpackhi_ps(l, r);
      float* d = m_inBuf + 4 * i;
      _mm_storeu_ps(d, _mm_movelh_ps(lo, u0));
      _mm_storeu_ps(d + 4, _mm_movehl_ps(u0, lo));
      _mm_storeu_ps(d + 8, _mm_movelh_ps(hi, u1));
      _mm_storeu_ps(d + 12, _mm_movehl_ps(u1, hi));
    }
    return i;
  }
  for (; i + 4 <= nReal; i += 4) {
    if (NF == 0) {
    } else if (NK == 1) {
      c[0] = LoadSamples(p + i);
    } else {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2 * i));
      const __m128 lo = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16));  // L0 R0 L1 R1
      const __m128 hi = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16));  // L2 R2 L3 R3
      c[0] = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));
      c[1] = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
    }
    for (int j = 0; j < NK * NB; ++j) c[F + j] = Reversed(_mm_loadu_ps(b[j] - i));
    ColumnsToRows<H>(c, m_inBuf + i * H);
  }
  return i;
}

template <int NK, int NF, int NB>
int CResamplerKernel::CLowPass::ScatterFours(int g0, int i0, int i1, int nLag)
{
  enum { F = NK * NF, N = F + NK * NB, H = N <= 2 ? 2 : (N <= 4 ? 4 : 8) };
  float* f[NK];
  for (int k = 0; k < F; ++k) f[k] = m_fwd[k] + m_chains[k]->nTo + g0 - nLag;
  // A backward chain's row i is sample top - i, stored from row iB on.
  float* b[NK * NB];
  SHORT* t[NK * NB];  // or as samples from there
  int iB[NK * NB];
  for (int j = 0; j < NK * NB; ++j) {
    const CHAIN& ch = *m_chains[F + j];
    const int top = ch.nFrom - g0 + nLag;
    b[j] = m_fwd[j % NK] + top - 3;
    iB[j] = top - ch.nTo + 1;
    t[j] = ch.pTo ? ch.pTo + std::ptrdiff_t(top - 3) * NK : nullptr;
  }
  int i = i0;
  if constexpr (NK == 2 && NF == 1 && NB == 1) {
    // Rows (L R, then the backward L R) to frames from their halves without a transpose.
    if (t[0]) {
      for (; i + 4 <= i1; i += 4) {
        const float* r = m_outBuf + 4 * i;
        const __m128 r0 = _mm_loadu_ps(r), r1 = _mm_loadu_ps(r + 4);
        const __m128 r2 = _mm_loadu_ps(r + 8), r3 = _mm_loadu_ps(r + 12);
        const __m128 t0 = _mm_unpacklo_ps(r0, r1), t1 = _mm_unpacklo_ps(r2, r3);  // L0 L1 R0 R1, L2 L3 R2 R3
        _mm_storeu_ps(f[0] + i, _mm_movelh_ps(t0, t1));
        _mm_storeu_ps(f[1] + i, _mm_movehl_ps(t1, t0));
        if (i + 3 < iB[0]) continue;
        if (i < iB[0]) {
          for (int l = iB[0] - i; l < 4; ++l)
            for (int c = 0; c < 2; ++c) t[0][(3 - i - l) * 2 + c] = ToSample(r[4 * l + 2 + c]);
          continue;
        }
        // Frames top - i - 3 up to top - i: the rows' backward halves, last row first.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(t[0] - i * 2),
                         _mm_packs_epi32(ToSamples(_mm_movehl_ps(r2, r3)), ToSamples(_mm_movehl_ps(r0, r1))));
      }
    }
  }
  for (; i + 4 <= i1; i += 4) {
    __m128 c[H];
    RowsToColumns<H>(m_outBuf + i * H, c);
    for (int k = 0; k < F; ++k) _mm_storeu_ps(f[k] + i, c[k]);
    for (int j = 0; j < NK * NB; j += NK) {
      if (i + 3 < iB[j]) continue;
      if (t[j] && i >= iB[j]) {
        // The kernels' chains of one pass hold the same samples: their frames in one store.
        const __m128 l = Reversed(c[F + j]);
        if (NK == 1) {
          const __m128i v = ToSamples(l);
          _mm_storel_epi64(reinterpret_cast<__m128i*>(t[j] - i), _mm_packs_epi32(v, v));
        } else {
          const __m128 r = Reversed(c[F + j + NK - 1]);
          _mm_storeu_si128(
            reinterpret_cast<__m128i*>(t[j] - i * NK),
            _mm_packs_epi32(ToSamples(_mm_unpacklo_ps(l, r)), ToSamples(_mm_unpackhi_ps(l, r))));
        }
        continue;
      }
      for (int u = j; u < j + NK; ++u) {
        alignas(16) float v[4];
        _mm_store_ps(v, c[F + u]);
        if (!t[u] && i >= iB[u]) {
          _mm_storeu_ps(b[u] - i, Reversed(c[F + u]));
        } else {
          for (int l = iB[u] - i > 0 ? iB[u] - i : 0; l < 4; ++l) {
            if (t[u])
              t[u][(3 - i - l) * NK + m_pKernels[u % NK]->m_nChannel] = ToSample(v[l]);
            else
              b[u][3 - i - l] = v[l];
          }
        }
      }
    }
  }
  return i;
}
#endif

void CResamplerKernel::CLowPass::Gather(int H, int g0, int n, int nReal)
{
  int i = 0;
#if defined(__SSE2__)
  i = Fours(g0, nReal, 0, 0, 0, true);
  // Four steps at a time: each chain's four inputs as a column, the columns turned into rows.
  if (i == 0 && m_s <= 2) {
    __m128 c[LANES];
    for (int j = m_nChains; j < H; ++j) c[j] = _mm_setzero_ps();
    for (; i + 4 <= nReal; i += 4) {
      for (int j = 0; j < m_nChains; ++j) {
        const CHAIN& ch = *m_chains[j];
        if (ch.bBackward) {
          c[j] = Reversed(_mm_loadu_ps(m_fwd[ch.k] + ch.nFrom - g0 - i - 3));
        } else if (m_s == 1) {
          c[j] = LoadSamples(m_pIn + ch.nFrom + g0 + i);
        } else {
          const __m128i v =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_pIn + size_t(ch.nFrom + g0 + i) * 2));
          const __m128 lo = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16));  // L0 R0 L1 R1
          const __m128 hi = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16));  // L2 R2 L3 R3
          c[j] = m_pKernels[ch.k]->m_nChannel == 0 ? _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0))
                                                   : _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
        }
      }
      if (H == 2)
        ColumnsToRows<2>(c, m_inBuf + i * H);
      else if (H == 4)
        ColumnsToRows<4>(c, m_inBuf + i * H);
      else
        ColumnsToRows<8>(c, m_inBuf + i * H);
    }
  }
#endif
  for (int j = 0; j < H; ++j) {
    float* d = m_inBuf + j;
    int r = i;
    if (j < m_nChains) {
      const CHAIN& ch = *m_chains[j];
      if (ch.bBackward) {
        const float* q = m_fwd[ch.k] + ch.nFrom - g0;
        for (; r < nReal; ++r) d[r * H] = q[-r];
      } else {
        const SHORT* q = m_pIn + size_t(ch.nFrom + g0) * m_s + m_pKernels[ch.k]->m_nChannel;
        for (; r < nReal; ++r) d[r * H] = float(q[r * m_s]);
      }
    }
    for (; r < n; ++r) d[r * H] = 0.0f;
  }
  for (int j = 0; j < 2 * H; ++j) m_inBuf[n * H + j] = 0.0f;
}

void CResamplerKernel::CLowPass::Scatter(int H, int g0, int i0, int i1, int nLag)
{
  // Row i holds step g0 + i - nLag: a forward chain's output goes to nTo + step, a backward
  // chain's to nFrom - step when that is below its nTo.
  int i = i0;
#if defined(__SSE2__)
  i = Fours(g0, 0, i0, i1, nLag, false);
  for (; i + 4 <= i1; i += 4) {
    __m128 c[LANES];
    if (H == 2)
      RowsToColumns<2>(m_outBuf + i * H, c);
    else if (H == 4)
      RowsToColumns<4>(m_outBuf + i * H, c);
    else
      RowsToColumns<8>(m_outBuf + i * H, c);
    const int g = g0 + i - nLag;
    for (int j = 0; j < m_nChains; ++j) {
      const CHAIN& ch = *m_chains[j];
      float* f = m_fwd[ch.k];
      if (!ch.bBackward) {
        _mm_storeu_ps(f + ch.nTo + g, c[j]);
      } else if (ch.nFrom - g < ch.nTo && !ch.pTo) {
        _mm_storeu_ps(f + ch.nFrom - g - 3, Reversed(c[j]));
      } else if (ch.nFrom - g - 3 < ch.nTo) {
        alignas(16) float v[4];
        _mm_store_ps(v, c[j]);
        for (int l = 0; l < 4; ++l)
          if (ch.nFrom - g - l < ch.nTo) Store(ch, ch.nFrom - g - l, v[l]);
      }
    }
  }
#endif
  for (; i < i1; ++i) {
    const int g = g0 + i - nLag;
    for (int j = 0; j < m_nChains; ++j) {
      const CHAIN& ch = *m_chains[j];
      const float v = m_outBuf[i * H + j];
      if (!ch.bBackward)
        m_fwd[ch.k][ch.nTo + g] = v;
      else if (ch.nFrom - g < ch.nTo)
        Store(ch, ch.nFrom - g, v);
    }
  }
}

void CResamplerKernel::CLowPass::Deliver(int nFrom, int nCount, SHORT* pOut) const
{
  int i = nFrom;
#if defined(__SSE2__)
  if (m_s == 1) {
    for (; i + 4 <= nCount; i += 4) {
      const __m128i s = ToSamples(_mm_loadu_ps(m_fwd[0] + i));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(pOut + i), _mm_packs_epi32(s, s));
    }
  } else if (m_nKernels == 2 && m_pKernels[0]->m_nChannel == 0 && m_pKernels[1]->m_nChannel == 1) {
    for (; i + 4 <= nCount; i += 4) {
      const __m128 l = _mm_loadu_ps(m_fwd[0] + i), r = _mm_loadu_ps(m_fwd[1] + i);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + size_t(i) * 2),
                       _mm_packs_epi32(ToSamples(_mm_unpacklo_ps(l, r)), ToSamples(_mm_unpackhi_ps(l, r))));
    }
  }
#endif
  for (int k = 0; k < m_nKernels; ++k) {
    const int c = m_pKernels[k]->m_nChannel;
    for (int r = i; r < nCount; ++r) pOut[size_t(r) * m_s + c] = ToSample(m_fwd[k][r]);
  }
}

// Each sample is filtered forward, then backward by a recursion that starts from rest at the
// top of what the forward pass had held at the start of a call; its first 1000 steps only
// settle it. A call runs side by side: its forward pass, the backward pass of the samples held
// before it, and what the previous call left of its backward pass. The backward passes store
// their results in place, and a call delivers the samples below the lowest one still to come.
void CResamplerKernel::ProcessKernels(CResamplerKernel* const* pKernels, int nKernels, const SHORT* pIn,
                                      int nCount, SHORT* pOut, int& nDelivered, BOOL bLast, BOOL bWhole)
{
  typedef CLowPass::CHAIN CHAIN;
  CLowPass::Prepare(pKernels, nKernels);
  const CResamplerKernel& K0 = *pKernels[0];
  const int nHeld = K0.m_nHeld, nRest = K0.m_nRest;
  if (nCount > HISTORY - nHeld) nCount = HISTORY - nHeld;
  CLowPass lp(pKernels, nKernels, pIn);

  // The backward pass of the held samples reaches down to what the unfinished one delivers;
  // one that would deliver nothing is not run.
  const int nBottom = nRest > 0 ? K0.m_nRestDeliver : 0;
  const int nDeliver = nHeld - OVERLAP > nBottom ? nHeld - OVERLAP : nBottom;
  const int nLength = nDeliver > nBottom ? nHeld - nBottom : 0;
  const int nSpan = nCount > nRest ? nCount : nRest;
  // Two kernels fill a vector with two chains each: a third chain would take a second vector
  // and cost more than it saves, so their backward passes end in the call that starts them.
  if (nKernels == 2) bWhole = TRUE;
  const int nSteps[3] = {nCount, nRest, bLast || bWhole || nLength < nSpan ? nLength : nSpan};
  CHAIN chains[3][2];
  for (int k = 0; k < nKernels; ++k) {
    const CResamplerKernel& K = *pKernels[k];
    CHAIN& f = chains[0][k];
    CHAIN& r = chains[1][k];
    CHAIN& b = chains[2][k];
    f.k = r.k = b.k = k;
    f.nFrom = 0, f.nTo = nHeld;
    std::memcpy(f.x, K.m_fx, sizeof f.x), std::memcpy(f.y, K.m_fy, sizeof f.y);
    r.bBackward = true, r.nFrom = nRest - 1, r.nTo = K.m_nRestDeliver, r.pTo = pOut;
    std::memcpy(r.x, K.m_rx, sizeof r.x), std::memcpy(r.y, K.m_ry, sizeof r.y);
    b.bBackward = true, b.nFrom = nHeld - 1, b.nTo = nDeliver;
    b.pTo = nSteps[2] == nLength ? pOut : nullptr;  // delivered in this call
  }
  // Runs of the chains that are still going, until every one has made its steps.
  for (int t = 0;;) {
    CHAIN* active[6];
    int n = 0, next = INT_MAX;
    for (int c = 0; c < 3; ++c)
      if (nSteps[c] > t) {
        next = nSteps[c] < next ? nSteps[c] : next;
        for (int k = 0; k < nKernels; ++k) active[n++] = &chains[c][k];
      }
    if (!n) break;
    lp.Run(active, n, next - t);
    t = next;
  }
  int total = nHeld + nCount, ready = nBottom;
  const bool bUnfinished = nSteps[2] < nLength;
  if (nLength > 0 && !bUnfinished) ready = nDeliver;
  if (bLast) {
    // The last backward pass, from rest at the top, delivers everything.
    CHAIN last[2];
    CHAIN* active[2];
    for (int k = 0; k < nKernels; ++k) {
      last[k].k = k, last[k].bBackward = true, last[k].nFrom = total - 1, last[k].nTo = INT_MAX;
      last[k].pTo = pOut;
      active[k] = &last[k];
    }
    lp.Run(active, nKernels, total - nDeliver);
    ready = total;
  }
  // What the unfinished backward pass stored in place in the previous call.
  if (nRest > 0) lp.Deliver(nRest, nBottom, pOut);
  total -= ready;
  for (int k = 0; k < nKernels; ++k) {
    CResamplerKernel& K = *pKernels[k];
    std::memmove(K.m_forward.data(), K.m_forward.data() + ready, sizeof(float) * size_t(total));
    std::memcpy(K.m_fx, chains[0][k].x, sizeof K.m_fx), std::memcpy(K.m_fy, chains[0][k].y, sizeof K.m_fy);
    K.m_nHeld = total;
    K.m_nRest = bUnfinished && !bLast ? nLength - nSteps[2] : 0;
    K.m_nRestDeliver = nDeliver - ready;
    std::memcpy(K.m_rx, chains[2][k].x, sizeof K.m_rx), std::memcpy(K.m_ry, chains[2][k].y, sizeof K.m_ry);
  }
  nDelivered = ready;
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
  // The same rates again (a page that reports its unchanged values) leave the stream in step;
  // new ones restart the ratio's counters.
  if (nDestinationRate <= 0 || (nDestinationRate == m_nDestinationRate && nOrder == m_nOrder)) return;
  m_nDestinationRate = nDestinationRate;
  m_nOrder = nOrder;
  for (auto& k : m_pKernels) {
    if (!k) continue;
    k->m_nDestinationRate = nDestinationRate;
    k->SetRatio();
    k->DesignLowPass(nOrder);
  }
}

void CResampler::FilterKernels(const SHORT* pIn, int nCount, SHORT* pOut, int& nDelivered, BOOL bLast,
                               BOOL bWhole)
{
  CResamplerKernel* kernels[2] = {m_pKernels[0].get(), m_pKernels[1].get()};
  CResamplerKernel::ProcessKernels(kernels, kernels[1] ? 2 : 1, pIn, nCount, pOut, nDelivered, bLast, bWhole);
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

bool CResampler::StartRun(CEngineIO& io, int& nOutputCount, BOOL bCDFormat)
{
  WAVEFORMATEX format = {
    WAVE_FORMAT_PCM, WORD(m_nChannels), DWORD(m_nSourceRate), 0, WORD(2 * m_nChannels), 16, 0};
  io.GetInputFormat(format);
  if (int(format.nSamplesPerSec) <= 0 || m_nDestinationRate <= 0 || format.nChannels != m_nChannels)
    return false;
  m_nSourceRate = int(format.nSamplesPerSec);
  for (auto& k : m_pKernels) {
    if (!k) continue;
    k->m_nSourceRate = m_nSourceRate;
    k->m_nDestinationRate = m_nDestinationRate;
    k->SetRatio();
    k->DesignLowPass(m_nOrder);
    k->m_bFresh = TRUE;
  }
  const double dSpan = double(m_nEndFrame) - double(m_nFirstFrame);
  if (bCDFormat)
    nOutputCount = CDCount(dSpan, m_nSourceRate);
  else if (nOutputCount < 0)
    nOutputCount = CountFor(dSpan, m_pKernels[0]->m_dRatio);
  std::memset(m_input.data(), 0, sizeof(SHORT) * m_nChannels);
  std::memset(m_filter.data(), 0, sizeof(SHORT) * m_nChannels);
  return true;
}

CResampler::BLOCKPLAN CResampler::PlanBlock(const RUN& run)
{
  const CResamplerKernel& k0 = *m_pKernels[0];
  BLOCKPLAN plan;
  plan.ratio = k0.m_dRatio;
  plan.kind = ConversionKind(m_nSourceRate, k0.m_nDestinationRate);
  const BOOL bFilterOn =
    m_nOrder != 0 && !run.bSmallOutput && !(plan.ratio > 0.95 && plan.ratio < 1.0526315789473684);
  plan.bPre = bFilterOn && plan.ratio < 1.0;
  plan.bPost = bFilterOn && plan.ratio > 1.0;
  plan.bPassThrough = run.bCDFormat && m_nSourceRate == 44100;
  m_nLastKind = plan.kind;
  m_nLastFilter = plan.bPre ? -1 : (plan.bPost ? 1 : 0);
  return plan;
}

bool CResampler::ReadBlock(CEngineIO& io, RUN& run, const BLOCKPLAN& plan, int& nGot)
{
  const int ch = m_nChannels;
  const int nLead = run.bFirst ? 1 : 0;
  const int nRoom = run.bFirst ? BLOCK_FRAMES - 1 : BLOCK_FRAMES - run.nKept;
  const LONGLONG nLeft = run.bEnded ? 0 : LONGLONG(m_nEndFrame) - m_nFirstFrame - run.nRead;
  const int nToRead = int(nLeft < nRoom ? (nLeft > 0 ? nLeft : 0) : nRoom);
  nGot = 0;
  // A filter call that delivered several blocks can leave more kept frames than a block.
  run.bNoRoom = nToRead <= 0 && nLeft > 0;
  if (nToRead <= 0) return true;
  SHORT* pDst =
    plan.bPre ? m_filter.data() + size_t(nLead) * ch : m_input.data() + size_t(run.nKept + nLead) * ch;
  nGot = ReadFull(io, pDst, nToRead, ch);
  if (nGot < 0) return false;
  run.nRead += nGot;
  if (nGot < nToRead) {
    // The input ended before the range did: that is the end of the stream.
    run.bEnded = TRUE;
    const int nCount =
      run.bCDFormat ? CDCount(double(run.nRead), m_nSourceRate) : CountFor(double(run.nRead), plan.ratio);
    if (nCount < run.nOutputCount) run.nOutputCount = nCount;
  }
  return true;
}

int CResampler::StageBlock(RUN& run, const BLOCKPLAN& plan, int nGot)
{
  const int ch = m_nChannels;
  const int nLead = run.bFirst ? 1 : 0;
  SHORT* pTo = m_input.data() + size_t(run.nKept) * ch;
  int nDelivered = 0;
  if (run.bNoRoom) return run.nKept;
  if (nGot == 0) {
    // Nothing more: three zero frames, through the low-pass's last call when it comes first.
    run.bEnded = TRUE;
    if (!plan.bPre) {
      std::memset(pTo, 0, sizeof(SHORT) * 3 * ch);
      return run.nKept + 3;
    }
    const SHORT zeros[3 * 2] = {};
    FilterKernels(zeros, 3, pTo, nDelivered, TRUE);
    return run.nKept + nDelivered;
  }
  if (!plan.bPre) return run.nKept + nLead + nGot;
  // The CD format writes every block it converts, so its blocks keep their sizes.
  FilterKernels(m_filter.data(), nLead + nGot, pTo, nDelivered, FALSE, run.bCDFormat);
  return run.nKept + nDelivered;
}

const SHORT* CResampler::ConvertBlock(const BLOCKPLAN& plan, int nConv, BOOL bHadLead, BOOL bLast,
                                      int& nConsumed, int& nResult)
{
  const int ch = m_nChannels;
  int nProduced = 0;
  nConsumed = 0;
  if (plan.bPassThrough) {
    const int nSkip = bHadLead ? 1 : 0;
    nResult = nConv - nSkip;
    nConsumed = nConv;
    return m_input.data() + size_t(nSkip) * ch;
  }
  if (plan.kind == CONVERT_GENERAL && m_pKernels[1]) {
    m_pKernels[0]->ConvertGeneralPair(m_pKernels[1].get(), m_input.data(), nConv, m_output.data(),
                                      BLOCK_FRAMES, nConsumed, nProduced);
  } else {
    for (auto& k : m_pKernels) {
      if (!k) continue;
      switch (plan.kind) {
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
          k->ConvertGeneral(m_input.data(), nConv, m_output.data(), BLOCK_FRAMES, nConsumed, nProduced);
          break;
      }
    }
  }
  nResult = nProduced;
  if (!plan.bPost) return m_output.data();
  FilterKernels(m_output.data(), nProduced, m_filter.data(), nResult, bLast);
  return m_filter.data();
}

void CResampler::KeepUnconsumed(RUN& run, const BLOCKPLAN& plan, int nConv, int nConsumed)
{
  run.nKept = plan.bPassThrough ? 0 : nConv - nConsumed;
  std::memmove(m_input.data(), m_input.data() + size_t(nConsumed) * m_nChannels,
               sizeof(SHORT) * size_t(run.nKept) * m_nChannels);
}

int CResampler::RunBlocks(CEngineIO& io, RESAMPLECALLBACK pCallback, CDspProgress* pProgress,
                          int nOutputCount, BOOL bCDFormat)
{
  {
    // The kernels' design is what a rate change rewrites between blocks.
    CEngineBlockLock lock(io);
    if (!StartRun(io, nOutputCount, bCDFormat)) return RESAMPLE_BAD_FORMAT;
  }
  RUN run;
  run.bCDFormat = bCDFormat;
  run.nOutputCount = nOutputCount;
  run.bSmallOutput = nOutputCount <= 100;
  while (run.nWritten < run.nOutputCount) {
    CEngineBlockLock lock(io);
    const BLOCKPLAN plan = PlanBlock(run);
    int nGot = 0;
    if (!ReadBlock(io, run, plan, nGot)) return RESAMPLE_SHORT_READ;
    const int nConv = StageBlock(run, plan, nGot);
    const BOOL bHadLead = run.bFirst && !plan.bPre;
    run.bFirst = FALSE;

    int nConsumed = 0, nResult = 0;
    const SHORT* pResult = ConvertBlock(plan, nConv, bHadLead, nGot == 0 && !run.bNoRoom, nConsumed, nResult);
    if (!bCDFormat && nResult > run.nOutputCount - run.nWritten) nResult = run.nOutputCount - run.nWritten;
    if (nResult > 0 && WriteFrames(io, pResult, nResult) < nResult) return RESAMPLE_SHORT_WRITE;
    // Unconsumed frames move to the front for the next conversion.
    KeepUnconsumed(run, plan, nConv, nConsumed);
    run.nWritten += nResult;

    // After the end of the input every block adds three zero frames; stop if that stalls.
    run.nIdle = (run.bEnded && nResult == 0) ? run.nIdle + 1 : 0;
    if (run.nIdle > 64) break;

    if (pCallback || pProgress) {
      const double done = plan.bPassThrough ? double(run.nWritten) : double(m_pKernels[0]->m_nOutputCounter);
      const double fraction = run.nOutputCount > 0 ? done / double(run.nOutputCount) : 1.0;
      if (pCallback ? pCallback(fraction) != 0 : pProgress->SetPercent(int(fraction * 100.0)) != 0)
        return RESAMPLE_STOPPED;
    }
  }
  return RESAMPLE_COMPLETE;
}
