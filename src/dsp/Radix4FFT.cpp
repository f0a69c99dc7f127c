#include "dsp/Radix4FFT.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "dsp/Vec4.h"

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define ORVA_FFT_ISA_BUILDS 1
#else
#define ORVA_FFT_ISA_BUILDS 0
#endif
// Helpers of the stages are inlined into each build, so they take its instruction set (and
// no eight-float vector crosses a call: the warning about its calling convention does not
// apply).
#define ORVA_INLINE inline __attribute__((always_inline))
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wpsabi"
#elif defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace {

// Vectors of 4 or 8 floats; each lane does the same operations whatever the width, so the
// builds give the same results.
typedef float v8sf __attribute__((vector_size(32)));
typedef int v8si __attribute__((vector_size(32)));

template <typename V>
constexpr int kWidth = int(sizeof(V) / sizeof(float));

template <int I0, int I1, int I2, int I3, int I4, int I5, int I6, int I7>
ORVA_INLINE v8sf Shuffle8(v8sf a, v8sf b)
{
#if defined(__clang__)
  return __builtin_shufflevector(a, b, I0, I1, I2, I3, I4, I5, I6, I7);
#else
  return __builtin_shuffle(a, b, v8si{I0, I1, I2, I3, I4, I5, I6, I7});
#endif
}

template <typename V>
struct CPXV {
  V r, i;
};
template <typename V>
ORVA_INLINE V LoadV(const float* p)
{
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <typename V>
ORVA_INLINE void StoreV(float* p, V v)
{
  std::memcpy(p, &v, sizeof v);
}
template <typename V>
ORVA_INLINE CPXV<V> LoadC(const float* pr, const float* pi)
{
  return CPXV<V>{LoadV<V>(pr), LoadV<V>(pi)};
}
template <typename V>
ORVA_INLINE void StoreC(float* pr, float* pi, CPXV<V> v)
{
  StoreV(pr, v.r);
  StoreV(pi, v.i);
}
template <typename V>
ORVA_INLINE V SplatV(float f)
{
  V v;
  for (int l = 0; l < kWidth<V>; ++l) v[l] = f;
  return v;
}
template <typename V>
ORVA_INLINE CPXV<V> MulC(CPXV<V> u, V wr, V wi)
{
  return CPXV<V>{u.r * wr - u.i * wi, u.r * wi + u.i * wr};
}
template <typename V>
ORVA_INLINE CPXV<V> AddC(CPXV<V> a, CPXV<V> b)
{
  return CPXV<V>{a.r + b.r, a.i + b.i};
}
template <typename V>
ORVA_INLINE CPXV<V> SubC(CPXV<V> a, CPXV<V> b)
{
  return CPXV<V>{a.r - b.r, a.i - b.i};
}

// Radix-4 butterfly of a decimation-in-frequency stage (before the twiddles):
// y0 = a + b + c + d, y1 = a - ib - c + id, y2 = a - b + c - d, y3 = a + ib - c - id.
template <typename V>
ORVA_INLINE void Butterfly4C(CPXV<V> a, CPXV<V> b, CPXV<V> c, CPXV<V> d, CPXV<V>& y0, CPXV<V>& y1,
                             CPXV<V>& y2, CPXV<V>& y3)
{
  const V apcR = a.r + c.r, apcI = a.i + c.i, amcR = a.r - c.r, amcI = a.i - c.i;
  const V bpdR = b.r + d.r, bpdI = b.i + d.i, bmdR = b.r - d.r, bmdI = b.i - d.i;
  y0 = CPXV<V>{apcR + bpdR, apcI + bpdI};
  y1 = CPXV<V>{amcR + bmdI, amcI - bmdR};
  y2 = CPXV<V>{apcR - bpdR, apcI - bpdI};
  y3 = CPXV<V>{amcR - bmdI, amcI + bmdR};
}

// Interleaved values (real, imaginary) split into their real and imaginary parts.
ORVA_INLINE CPXV<v4sf> LoadInterleaved(const float* p, v4sf)
{
  const v4sf a = LoadV<v4sf>(p), b = LoadV<v4sf>(p + 4);
  return CPXV<v4sf>{Shuffle4<0, 2, 4, 6>(a, b), Shuffle4<1, 3, 5, 7>(a, b)};
}
[[maybe_unused]] ORVA_INLINE CPXV<v8sf> LoadInterleaved(const float* p, v8sf)
{
  const v8sf a = LoadV<v8sf>(p), b = LoadV<v8sf>(p + 8);
  return CPXV<v8sf>{Shuffle8<0, 2, 4, 6, 8, 10, 12, 14>(a, b), Shuffle8<1, 3, 5, 7, 9, 11, 13, 15>(a, b)};
}
ORVA_INLINE void StoreInterleaved(float* p, v4sf r, v4sf i)
{
  StoreV(p, Shuffle4<0, 4, 1, 5>(r, i));
  StoreV(p + 4, Shuffle4<2, 6, 3, 7>(r, i));
}
ORVA_INLINE void StoreInterleaved(float* p, v8sf r, v8sf i)
{
  StoreV(p, Shuffle8<0, 8, 1, 9, 2, 10, 3, 11>(r, i));
  StoreV(p + 8, Shuffle8<4, 12, 5, 13, 6, 14, 7, 15>(r, i));
}

// y[4j + k] = (a, b, c, d)[k][j]: rows become columns.
ORVA_INLINE void StoreTransposed(float* y, v4sf a, v4sf b, v4sf c, v4sf d)
{
  const v4sf t0 = Shuffle4<0, 4, 1, 5>(a, b), t1 = Shuffle4<2, 6, 3, 7>(a, b);
  const v4sf t2 = Shuffle4<0, 4, 1, 5>(c, d), t3 = Shuffle4<2, 6, 3, 7>(c, d);
  StoreV(y, Shuffle4<0, 1, 4, 5>(t0, t2));
  StoreV(y + 4, Shuffle4<2, 3, 6, 7>(t0, t2));
  StoreV(y + 8, Shuffle4<0, 1, 4, 5>(t1, t3));
  StoreV(y + 12, Shuffle4<2, 3, 6, 7>(t1, t3));
}
[[maybe_unused]] ORVA_INLINE void StoreTransposed(float* y, v8sf a, v8sf b, v8sf c, v8sf d)
{
  // Four-by-four within each half (j and j + 4 side by side), then the halves joined.
  const v8sf t0 = Shuffle8<0, 8, 1, 9, 4, 12, 5, 13>(a, b), t1 = Shuffle8<2, 10, 3, 11, 6, 14, 7, 15>(a, b);
  const v8sf t2 = Shuffle8<0, 8, 1, 9, 4, 12, 5, 13>(c, d), t3 = Shuffle8<2, 10, 3, 11, 6, 14, 7, 15>(c, d);
  const v8sf j04 = Shuffle8<0, 1, 8, 9, 4, 5, 12, 13>(t0, t2),
             j15 = Shuffle8<2, 3, 10, 11, 6, 7, 14, 15>(t0, t2);
  const v8sf j26 = Shuffle8<0, 1, 8, 9, 4, 5, 12, 13>(t1, t3),
             j37 = Shuffle8<2, 3, 10, 11, 6, 7, 14, 15>(t1, t3);
  StoreV(y, Shuffle8<0, 1, 2, 3, 8, 9, 10, 11>(j04, j15));
  StoreV(y + 8, Shuffle8<0, 1, 2, 3, 8, 9, 10, 11>(j26, j37));
  StoreV(y + 16, Shuffle8<4, 5, 6, 7, 12, 13, 14, 15>(j04, j15));
  StoreV(y + 24, Shuffle8<4, 5, 6, 7, 12, 13, 14, 15>(j26, j37));
}

// Where the last stage puts its results: split arrays, or interleaved and scaled (with the
// parts exchanged for kExchange).
struct SplitOut {
  float* r;
  float* i;
  template <typename V>
  ORVA_INLINE void Put(int k, CPXV<V> v) const
  {
    StoreC(r + k, i + k, v);
  }
};
template <bool kExchange>
struct JoinedOut {
  float* p;
  float scale;
  template <typename V>
  ORVA_INLINE void Put(int k, CPXV<V> v) const
  {
    const V s = SplatV<V>(scale);
    if (kExchange)
      StoreInterleaved(p + 2 * k, v.i * s, v.r * s);
    else
      StoreInterleaved(p + 2 * k, v.r * s, v.i * s);
  }
};

// First stage (stride 1, length N): inputs at quarter distances, W p at a time, outputs at
// 4p .. 4p + 3 (a transposition of the four results). The input is the frame's interleaved
// values (kFromFrame, with the parts exchanged for kExchange) or split arrays.
template <typename V, bool kFromFrame, bool kExchange>
ORVA_INLINE void FirstStage(const float* pFrame, const float* xr, const float* xi, float* yr, float* yi,
                            int N, const float* tw)
{
  const int m = N / 4;
  for (int p = 0; p < m; p += kWidth<V>) {
    CPXV<V> x[4];
    for (int k = 0; k < 4; ++k) {
      if (kFromFrame) {
        x[k] = LoadInterleaved(pFrame + 2 * (p + k * m), V{});
        if (kExchange) x[k] = CPXV<V>{x[k].i, x[k].r};
      } else {
        x[k] = LoadC<V>(xr + p + k * m, xi + p + k * m);
      }
    }
    CPXV<V> y0, y1, y2, y3;
    Butterfly4C(x[0], x[1], x[2], x[3], y0, y1, y2, y3);
    const float* w = tw + (p / 8) * 48 + p % 8;
    y1 = MulC(y1, LoadV<V>(w), LoadV<V>(w + 8));
    y2 = MulC(y2, LoadV<V>(w + 16), LoadV<V>(w + 24));
    y3 = MulC(y3, LoadV<V>(w + 32), LoadV<V>(w + 40));
    StoreTransposed(yr + 4 * p, y0.r, y1.r, y2.r, y3.r);
    StoreTransposed(yi + 4 * p, y0.i, y1.i, y2.i, y3.i);
  }
}

// One radix-4 stage of stride s (a multiple of the width of V) and m groups.
template <typename V>
ORVA_INLINE void Stage(const float* xr, const float* xi, float* yr, float* yi, int s, int m,
                       const float* const* tw, int offset)
{
  const int w = kWidth<V>;
  for (int p = 0; p < m; ++p) {
    const int a0 = s * p, y0 = 4 * s * p;
    const int b0 = a0 + s * m, c0 = b0 + s * m, d0 = c0 + s * m;
    if (p == 0) {
      for (int q = 0; q < s; q += w) {
        CPXV<V> v0, v1, v2, v3;
        Butterfly4C(LoadC<V>(xr + a0 + q, xi + a0 + q), LoadC<V>(xr + b0 + q, xi + b0 + q),
                    LoadC<V>(xr + c0 + q, xi + c0 + q), LoadC<V>(xr + d0 + q, xi + d0 + q), v0, v1, v2, v3);
        StoreC(yr + y0 + q, yi + y0 + q, v0);
        StoreC(yr + y0 + s + q, yi + y0 + s + q, v1);
        StoreC(yr + y0 + 2 * s + q, yi + y0 + 2 * s + q, v2);
        StoreC(yr + y0 + 3 * s + q, yi + y0 + 3 * s + q, v3);
      }
      continue;
    }
    const V w1r = SplatV<V>(tw[0][offset + p]), w1i = SplatV<V>(tw[1][offset + p]);
    const V w2r = SplatV<V>(tw[2][offset + p]), w2i = SplatV<V>(tw[3][offset + p]);
    const V w3r = SplatV<V>(tw[4][offset + p]), w3i = SplatV<V>(tw[5][offset + p]);
    for (int q = 0; q < s; q += w) {
      CPXV<V> v0, v1, v2, v3;
      Butterfly4C(LoadC<V>(xr + a0 + q, xi + a0 + q), LoadC<V>(xr + b0 + q, xi + b0 + q),
                  LoadC<V>(xr + c0 + q, xi + c0 + q), LoadC<V>(xr + d0 + q, xi + d0 + q), v0, v1, v2, v3);
      StoreC(yr + y0 + q, yi + y0 + q, v0);
      StoreC(yr + y0 + s + q, yi + y0 + s + q, MulC(v1, w1r, w1i));
      StoreC(yr + y0 + 2 * s + q, yi + y0 + 2 * s + q, MulC(v2, w2r, w2i));
      StoreC(yr + y0 + 3 * s + q, yi + y0 + 3 * s + q, MulC(v3, w3r, w3i));
    }
  }
}

// The stage of stride 4 in vectors of eight: groups p and p + 1 side by side (m even).
ORVA_INLINE v8sf SplatPair(const float* t)
{
  return v8sf{t[0], t[0], t[0], t[0], t[1], t[1], t[1], t[1]};
}
ORVA_INLINE CPXV<v8sf> LowFrom(CPXV<v8sf> lo, CPXV<v8sf> v)
{
  return CPXV<v8sf>{Shuffle8<0, 1, 2, 3, 12, 13, 14, 15>(lo.r, v.r),
                    Shuffle8<0, 1, 2, 3, 12, 13, 14, 15>(lo.i, v.i)};
}
ORVA_INLINE void StorePairs(float* y, v8sf a, v8sf b, v8sf c, v8sf d)
{
  StoreV(y, Shuffle8<0, 1, 2, 3, 8, 9, 10, 11>(a, b));
  StoreV(y + 8, Shuffle8<0, 1, 2, 3, 8, 9, 10, 11>(c, d));
  StoreV(y + 16, Shuffle8<4, 5, 6, 7, 12, 13, 14, 15>(a, b));
  StoreV(y + 24, Shuffle8<4, 5, 6, 7, 12, 13, 14, 15>(c, d));
}
[[maybe_unused]] ORVA_INLINE void PairStage(const float* xr, const float* xi, float* yr, float* yi, int m,
                                            const float* const* tw, int offset)
{
  const int sm = 4 * m;
  for (int p = 0; p < m; p += 2) {
    const int a0 = 4 * p;
    CPXV<v8sf> v0, v1, v2, v3;
    Butterfly4C(LoadC<v8sf>(xr + a0, xi + a0), LoadC<v8sf>(xr + a0 + sm, xi + a0 + sm),
                LoadC<v8sf>(xr + a0 + 2 * sm, xi + a0 + 2 * sm),
                LoadC<v8sf>(xr + a0 + 3 * sm, xi + a0 + 3 * sm), v0, v1, v2, v3);
    CPXV<v8sf> t1 = MulC(v1, SplatPair(tw[0] + offset + p), SplatPair(tw[1] + offset + p));
    CPXV<v8sf> t2 = MulC(v2, SplatPair(tw[2] + offset + p), SplatPair(tw[3] + offset + p));
    CPXV<v8sf> t3 = MulC(v3, SplatPair(tw[4] + offset + p), SplatPair(tw[5] + offset + p));
    if (p == 0) {  // group 0 takes no twiddles
      t1 = LowFrom(v1, t1);
      t2 = LowFrom(v2, t2);
      t3 = LowFrom(v3, t3);
    }
    StorePairs(yr + 16 * p, v0.r, t1.r, t2.r, t3.r);
    StorePairs(yi + 16 * p, v0.i, t1.i, t2.i, t3.i);
  }
}

// The last stage when log2 N is even: one radix-4 group of stride s, no twiddles.
template <typename V, class Out>
ORVA_INLINE void LastRadix4(const float* xr, const float* xi, const Out& out, int s)
{
  for (int q = 0; q < s; q += kWidth<V>) {
    CPXV<V> v0, v1, v2, v3;
    Butterfly4C(LoadC<V>(xr + q, xi + q), LoadC<V>(xr + s + q, xi + s + q),
                LoadC<V>(xr + 2 * s + q, xi + 2 * s + q), LoadC<V>(xr + 3 * s + q, xi + 3 * s + q), v0, v1,
                v2, v3);
    out.Put(q, v0);
    out.Put(s + q, v1);
    out.Put(2 * s + q, v2);
    out.Put(3 * s + q, v3);
  }
}

// The last two stages when log2 N is odd: the radix-4 stage of two groups and stride s, and
// the radix-2 stage of stride 4s, in registers.
template <typename V, class Out>
ORVA_INLINE void LastRadix8(const float* xr, const float* xi, const Out& out, int s, const float* const* tw,
                            int offset)
{
  const V w1r = SplatV<V>(tw[0][offset + 1]), w1i = SplatV<V>(tw[1][offset + 1]);
  const V w2r = SplatV<V>(tw[2][offset + 1]), w2i = SplatV<V>(tw[3][offset + 1]);
  const V w3r = SplatV<V>(tw[4][offset + 1]), w3i = SplatV<V>(tw[5][offset + 1]);
  for (int q = 0; q < s; q += kWidth<V>) {
    CPXV<V> u0, u1, u2, u3, v0, v1, v2, v3;
    Butterfly4C(LoadC<V>(xr + q, xi + q), LoadC<V>(xr + 2 * s + q, xi + 2 * s + q),
                LoadC<V>(xr + 4 * s + q, xi + 4 * s + q), LoadC<V>(xr + 6 * s + q, xi + 6 * s + q), u0, u1,
                u2, u3);
    Butterfly4C(LoadC<V>(xr + s + q, xi + s + q), LoadC<V>(xr + 3 * s + q, xi + 3 * s + q),
                LoadC<V>(xr + 5 * s + q, xi + 5 * s + q), LoadC<V>(xr + 7 * s + q, xi + 7 * s + q), v0, v1,
                v2, v3);
    v1 = MulC(v1, w1r, w1i);
    v2 = MulC(v2, w2r, w2i);
    v3 = MulC(v3, w3r, w3i);
    out.Put(q, AddC(u0, v0));
    out.Put(s + q, AddC(u1, v1));
    out.Put(2 * s + q, AddC(u2, v2));
    out.Put(3 * s + q, AddC(u3, v3));
    out.Put(4 * s + q, SubC(u0, v0));
    out.Put(5 * s + q, SubC(u1, v1));
    out.Put(6 * s + q, SubC(u2, v2));
    out.Put(7 * s + q, SubC(u3, v3));
  }
}

template <class Out>
ORVA_INLINE void LastStages(const float* xr, const float* xi, const Out& out, int L, int s,
                            const float* const* tw, int offset)
{
  if (L == 8) {
    if (s >= 8)
      LastRadix8<v8sf>(xr, xi, out, s, tw, offset);
    else
      LastRadix8<v4sf>(xr, xi, out, s, tw, offset);
  } else {
    if (s >= 8)
      LastRadix4<v8sf>(xr, xi, out, s);
    else
      LastRadix4<v4sf>(xr, xi, out, s);
  }
}

}  // namespace

void CRadix4FFT::SetSize(int nPoints)
{
  if (nPoints == m_nPoints) return;
  m_nPoints = nPoints;
  const double twoPi = 6.283185307179586;
  int offset = 0;
  for (int L = nPoints; L >= 8; L /= 4) {
    for (int p = 0; p < L / 4; ++p) {
      const double a = twoPi * p / L;
      for (int k = 1; k <= 3; ++k) {
        m_stageTwiddles[2 * k - 2][offset + p] = float(std::cos(k * a));
        m_stageTwiddles[2 * k - 1][offset + p] = float(-std::sin(k * a));
      }
    }
    offset += L / 4;
  }
  for (int p = 0; p < nPoints / 4; ++p)
    for (int c = 0; c < 6; ++c) m_firstTwiddles[(p / 8) * 48 + c * 8 + p % 8] = m_stageTwiddles[c][p];
}

int CRadix4FFT::SupportedIsa()
{
#if ORVA_FFT_ISA_BUILDS
  static const int nIsa = __builtin_cpu_supports("avx2") ? ISA_AVX2 : ISA_GENERIC;
  return nIsa;
#else
  return ISA_GENERIC;
#endif
}

int CRadix4FFT::Forward(const float* pFrame)
{
  return Run(pFrame, false, nullptr, 1.0f);
}

int CRadix4FFT::ForwardExchanged(const float* pInterleaved)
{
  return Run(pInterleaved, true, nullptr, 1.0f);
}

void CRadix4FFT::ForwardInterleaved(const float* pInterleaved, float* pOut, float fScale, bool bExchange)
{
  Run(pInterleaved, bExchange, pOut, fScale);
}

int CRadix4FFT::Run(const float* pFrame, bool bExchange, float* pOut, float fScale)
{
#if ORVA_FFT_ISA_BUILDS
  const int nIsa = m_nIsa < 0 || m_nIsa > SupportedIsa() ? SupportedIsa() : m_nIsa;
  if (nIsa == ISA_AVX2) return RunOn<ISA_AVX2>(pFrame, bExchange, pOut, fScale);
#endif
  return RunOn<ISA_GENERIC>(pFrame, bExchange, pOut, fScale);
}

// Stages of length L = N, N/4, ..., the last one of length 4, or 8 followed by one of 2. The
// first and middle stages alternate between the work buffers; the last ones write the result
// to the other work buffer (whose number is returned) or interleaved to pOut.
template <int kIsa>
int CRadix4FFT::RunOn(const float* pFrame, bool bExchange, float* pOut, float fScale)
{
  typedef typename std::conditional<kIsa == ISA_AVX2, v8sf, v4sf>::type VFirst;
  const int N = m_nPoints;
  const float* const tw[6] = {m_stageTwiddles[0], m_stageTwiddles[1], m_stageTwiddles[2],
                              m_stageTwiddles[3], m_stageTwiddles[4], m_stageTwiddles[5]};
  float* const yr = m_workRe[1];
  float* const yi = m_workIm[1];
  if (N >= 4 * kWidth<VFirst>) {
    if (!pFrame)
      FirstStage<VFirst, false, false>(nullptr, m_workRe[0], m_workIm[0], yr, yi, N, m_firstTwiddles);
    else if (bExchange)
      FirstStage<VFirst, true, true>(pFrame, nullptr, nullptr, yr, yi, N, m_firstTwiddles);
    else
      FirstStage<VFirst, true, false>(pFrame, nullptr, nullptr, yr, yi, N, m_firstTwiddles);
  } else {
    if (!pFrame)
      FirstStage<v4sf, false, false>(nullptr, m_workRe[0], m_workIm[0], yr, yi, N, m_firstTwiddles);
    else if (bExchange)
      FirstStage<v4sf, true, true>(pFrame, nullptr, nullptr, yr, yi, N, m_firstTwiddles);
    else
      FirstStage<v4sf, true, false>(pFrame, nullptr, nullptr, yr, yi, N, m_firstTwiddles);
  }
  int in = 1, offset = N / 4, s = 4, L = N / 4;
  for (; L > 8; L /= 4, s *= 4) {
    const int out = 1 - in;
    if (s >= 8)
      Stage<v8sf>(m_workRe[in], m_workIm[in], m_workRe[out], m_workIm[out], s, L / 4, tw, offset);
    else if (kIsa == ISA_AVX2)
      PairStage(m_workRe[in], m_workIm[in], m_workRe[out], m_workIm[out], L / 4, tw, offset);
    else
      Stage<v4sf>(m_workRe[in], m_workIm[in], m_workRe[out], m_workIm[out], s, L / 4, tw, offset);
    offset += L / 4;
    in = out;
  }
  const int out = 1 - in;
  if (!pOut)
    LastStages(m_workRe[in], m_workIm[in], SplitOut{m_workRe[out], m_workIm[out]}, L, s, tw, offset);
  else if (bExchange)
    LastStages(m_workRe[in], m_workIm[in], JoinedOut<true>{pOut, fScale}, L, s, tw, offset);
  else
    LastStages(m_workRe[in], m_workIm[in], JoinedOut<false>{pOut, fScale}, L, s, tw, offset);
  return out;
}

// The build for processors with AVX2: the same operations in vectors of eight.
template int CRadix4FFT::RunOn<CRadix4FFT::ISA_GENERIC>(const float*, bool, float*, float);
#if ORVA_FFT_ISA_BUILDS
#pragma GCC push_options
#pragma GCC target("avx2")
template int CRadix4FFT::RunOn<CRadix4FFT::ISA_AVX2>(const float*, bool, float*, float);
#pragma GCC pop_options
#endif
