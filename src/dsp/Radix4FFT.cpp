#include "dsp/Radix4FFT.h"

#include <cmath>
#include <cstring>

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
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace {

// Eight consecutive floats split into their even and odd ones.
inline void Deinterleave(const float* p, v4sf& even, v4sf& odd)
{
  const v4sf a = Load4(p), b = Load4(p + 4);
  even = Shuffle4<0, 2, 4, 6>(a, b);
  odd = Shuffle4<1, 3, 5, 7>(a, b);
}
// Rows become columns.
inline void Transpose(v4sf& a, v4sf& b, v4sf& c, v4sf& d)
{
  const v4sf t0 = Shuffle4<0, 4, 1, 5>(a, b);
  const v4sf t1 = Shuffle4<2, 6, 3, 7>(a, b);
  const v4sf t2 = Shuffle4<0, 4, 1, 5>(c, d);
  const v4sf t3 = Shuffle4<2, 6, 3, 7>(c, d);
  a = Shuffle4<0, 1, 4, 5>(t0, t2);
  b = Shuffle4<2, 3, 6, 7>(t0, t2);
  c = Shuffle4<0, 1, 4, 5>(t1, t3);
  d = Shuffle4<2, 3, 6, 7>(t1, t3);
}

// Four complex values in split form.
struct CPX4 {
  v4sf r, i;
};

inline CPX4 LoadCPX(const float* pr, const float* pi)
{
  return CPX4{Load4(pr), Load4(pi)};
}
inline void StoreCPX(float* pr, float* pi, CPX4 v)
{
  Store4(pr, v.r);
  Store4(pi, v.i);
}
inline CPX4 Mul(CPX4 u, v4sf wr, v4sf wi)
{
  return CPX4{u.r * wr - u.i * wi, u.r * wi + u.i * wr};
}

// Radix-4 butterfly of a decimation-in-frequency stage (before the twiddles):
// y0 = a + b + c + d, y1 = a - ib - c + id, y2 = a - b + c - d, y3 = a + ib - c - id.
inline void Butterfly4(CPX4 a, CPX4 b, CPX4 c, CPX4 d, CPX4& y0, CPX4& y1, CPX4& y2, CPX4& y3)
{
  const v4sf apcR = a.r + c.r, apcI = a.i + c.i, amcR = a.r - c.r, amcI = a.i - c.i;
  const v4sf bpdR = b.r + d.r, bpdI = b.i + d.i, bmdR = b.r - d.r, bmdI = b.i - d.i;
  y0 = CPX4{apcR + bpdR, apcI + bpdI};
  y1 = CPX4{amcR + bmdI, amcI - bmdR};
  y2 = CPX4{apcR - bpdR, apcI - bpdI};
  y3 = CPX4{amcR - bmdI, amcI + bmdR};
}

// First stage (stride 1, length N): inputs at quarter distances, four p at a time, outputs
// at 4p .. 4p + 3 (a transposition of the four results). The input is the frame's
// interleaved samples or split arrays.
template <bool kFromFrame>
void FirstStage(const float* pFrame, const float* xr, const float* xi, float* yr, float* yi, int N,
                const float* const* tw)
{
  const int m = N / 4;
  for (int p = 0; p < m; p += 4) {
    CPX4 a, b, c, d;
    if (kFromFrame) {
      Deinterleave(pFrame + 2 * p, a.r, a.i);
      Deinterleave(pFrame + 2 * (p + m), b.r, b.i);
      Deinterleave(pFrame + 2 * (p + 2 * m), c.r, c.i);
      Deinterleave(pFrame + 2 * (p + 3 * m), d.r, d.i);
    } else {
      a = LoadCPX(xr + p, xi + p);
      b = LoadCPX(xr + p + m, xi + p + m);
      c = LoadCPX(xr + p + 2 * m, xi + p + 2 * m);
      d = LoadCPX(xr + p + 3 * m, xi + p + 3 * m);
    }
    CPX4 y0, y1, y2, y3;
    Butterfly4(a, b, c, d, y0, y1, y2, y3);
    y1 = Mul(y1, Load4(tw[0] + p), Load4(tw[1] + p));
    y2 = Mul(y2, Load4(tw[2] + p), Load4(tw[3] + p));
    y3 = Mul(y3, Load4(tw[4] + p), Load4(tw[5] + p));
    Transpose(y0.r, y1.r, y2.r, y3.r);
    Transpose(y0.i, y1.i, y2.i, y3.i);
    float* pr = yr + 4 * p;
    float* pi = yi + 4 * p;
    StoreCPX(pr, pi, y0);
    StoreCPX(pr + 4, pi + 4, y1);
    StoreCPX(pr + 8, pi + 8, y2);
    StoreCPX(pr + 12, pi + 12, y3);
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
}

int CRadix4FFT::ForwardExchanged(const float* pInterleaved)
{
  for (int t = 0; t < m_nPoints; t += 4) {
    v4sf even, odd;
    Deinterleave(pInterleaved + 2 * t, even, odd);
    Store4(m_workRe[0] + t, odd);
    Store4(m_workIm[0] + t, even);
  }
  return Forward(nullptr);
}

namespace {

// The stages after the first over vectors V of 4 or 8 floats (8 where a stage's runs are long
// enough); each lane does the same operations, so the width does not change the results.
typedef float v8sf __attribute__((vector_size(32)));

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
ORVA_INLINE CPXV<V> LoadC(const float* pr, const float* pi)
{
  return CPXV<V>{LoadV<V>(pr), LoadV<V>(pi)};
}
template <typename V>
ORVA_INLINE void StoreC(float* pr, float* pi, CPXV<V> v)
{
  std::memcpy(pr, &v.r, sizeof v.r);
  std::memcpy(pi, &v.i, sizeof v.i);
}
template <typename V>
ORVA_INLINE V SplatV(float f)
{
  V v;
  for (int l = 0; l < int(sizeof(V) / sizeof(float)); ++l) v[l] = f;
  return v;
}
template <typename V>
ORVA_INLINE CPXV<V> MulC(CPXV<V> u, V wr, V wi)
{
  return CPXV<V>{u.r * wr - u.i * wi, u.r * wi + u.i * wr};
}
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

// One radix-4 stage of stride s (a multiple of the width of V) and m groups.
template <typename V>
ORVA_INLINE void Stage(const float* xr, const float* xi, float* yr, float* yi, int s, int m,
                       const float* const* tw, int offset)
{
  const int w = int(sizeof(V) / sizeof(float));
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

// A last radix-2 stage of stride s, when log2 N is odd.
template <typename V>
ORVA_INLINE void LastRadix2(const float* xr, const float* xi, float* yr, float* yi, int s)
{
  for (int q = 0; q < s; q += int(sizeof(V) / sizeof(float))) {
    const CPXV<V> a = LoadC<V>(xr + q, xi + q), b = LoadC<V>(xr + s + q, xi + s + q);
    StoreC(yr + q, yi + q, CPXV<V>{a.r + b.r, a.i + b.i});
    StoreC(yr + s + q, yi + s + q, CPXV<V>{a.r - b.r, a.i - b.i});
  }
}

}  // namespace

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
#if ORVA_FFT_ISA_BUILDS
  const int nIsa = m_nIsa < 0 || m_nIsa > SupportedIsa() ? SupportedIsa() : m_nIsa;
  if (nIsa == ISA_AVX2) return ForwardOn<ISA_AVX2>(pFrame);
#endif
  return ForwardOn<ISA_GENERIC>(pFrame);
}

template <int kIsa>
int CRadix4FFT::ForwardOn(const float* pFrame)
{
  const int N = m_nPoints;
  const float* const tw[6] = {m_stageTwiddles[0], m_stageTwiddles[1], m_stageTwiddles[2],
                              m_stageTwiddles[3], m_stageTwiddles[4], m_stageTwiddles[5]};
  if (pFrame)
    FirstStage<true>(pFrame, nullptr, nullptr, m_workRe[1], m_workIm[1], N, tw);
  else
    FirstStage<false>(nullptr, m_workRe[0], m_workIm[0], m_workRe[1], m_workIm[1], N, tw);
  int out = 1, offset = N / 4, s = 4, L = N / 4;
  for (; L >= 4; L /= 4, s *= 4) {
    const int in = out;
    out = 1 - in;
    if (s >= 8)
      Stage<v8sf>(m_workRe[in], m_workIm[in], m_workRe[out], m_workIm[out], s, L / 4, tw, offset);
    else
      Stage<v4sf>(m_workRe[in], m_workIm[in], m_workRe[out], m_workIm[out], s, L / 4, tw, offset);
    if (L >= 8) offset += L / 4;
  }
  if (L == 2) {
    const int in = out;
    out = 1 - in;
    LastRadix2<v8sf>(m_workRe[in], m_workIm[in], m_workRe[out], m_workIm[out], s);
  }
  return out;
}

// The build for processors with AVX2: the same operations in vectors of eight.
template int CRadix4FFT::ForwardOn<CRadix4FFT::ISA_GENERIC>(const float*);
#if ORVA_FFT_ISA_BUILDS
#pragma GCC push_options
#pragma GCC target("avx2")
template int CRadix4FFT::ForwardOn<CRadix4FFT::ISA_AVX2>(const float*);
#pragma GCC pop_options
#endif
