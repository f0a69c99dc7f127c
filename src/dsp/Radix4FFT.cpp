#include "dsp/Radix4FFT.h"

#include <cmath>

#include "dsp/Vec4.h"

namespace {

// Eight consecutive floats split into their even and odd ones.
inline void Deinterleave(const float* p, v4sf& even, v4sf& odd)
{
  const v4sf a = Load4(p), b = Load4(p + 4);
  even = __builtin_shuffle(a, b, v4si{0, 2, 4, 6});
  odd = __builtin_shuffle(a, b, v4si{1, 3, 5, 7});
}
// Rows become columns.
inline void Transpose(v4sf& a, v4sf& b, v4sf& c, v4sf& d)
{
  const v4sf t0 = __builtin_shuffle(a, b, v4si{0, 4, 1, 5});
  const v4sf t1 = __builtin_shuffle(a, b, v4si{2, 6, 3, 7});
  const v4sf t2 = __builtin_shuffle(c, d, v4si{0, 4, 1, 5});
  const v4sf t3 = __builtin_shuffle(c, d, v4si{2, 6, 3, 7});
  a = __builtin_shuffle(t0, t2, v4si{0, 1, 4, 5});
  b = __builtin_shuffle(t0, t2, v4si{2, 3, 6, 7});
  c = __builtin_shuffle(t1, t3, v4si{0, 1, 4, 5});
  d = __builtin_shuffle(t1, t3, v4si{2, 3, 6, 7});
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

int CRadix4FFT::Forward(const float* pFrame)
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
    const int m = L / 4, in = out;
    out = 1 - in;
    const float* xr = m_workRe[in];
    const float* xi = m_workIm[in];
    float* yr = m_workRe[out];
    float* yi = m_workIm[out];
    for (int p = 0; p < m; ++p) {
      const int a0 = s * p, y0 = 4 * s * p;
      const int b0 = a0 + s * m, c0 = b0 + s * m, d0 = c0 + s * m;
      if (p == 0) {
        for (int q = 0; q < s; q += 4) {
          CPX4 v0, v1, v2, v3;
          Butterfly4(LoadCPX(xr + a0 + q, xi + a0 + q), LoadCPX(xr + b0 + q, xi + b0 + q),
                     LoadCPX(xr + c0 + q, xi + c0 + q), LoadCPX(xr + d0 + q, xi + d0 + q), v0, v1, v2, v3);
          StoreCPX(yr + y0 + q, yi + y0 + q, v0);
          StoreCPX(yr + y0 + s + q, yi + y0 + s + q, v1);
          StoreCPX(yr + y0 + 2 * s + q, yi + y0 + 2 * s + q, v2);
          StoreCPX(yr + y0 + 3 * s + q, yi + y0 + 3 * s + q, v3);
        }
        continue;
      }
      const v4sf w1r = Splat4(m_stageTwiddles[0][offset + p]), w1i = Splat4(m_stageTwiddles[1][offset + p]);
      const v4sf w2r = Splat4(m_stageTwiddles[2][offset + p]), w2i = Splat4(m_stageTwiddles[3][offset + p]);
      const v4sf w3r = Splat4(m_stageTwiddles[4][offset + p]), w3i = Splat4(m_stageTwiddles[5][offset + p]);
      for (int q = 0; q < s; q += 4) {
        CPX4 v0, v1, v2, v3;
        Butterfly4(LoadCPX(xr + a0 + q, xi + a0 + q), LoadCPX(xr + b0 + q, xi + b0 + q),
                   LoadCPX(xr + c0 + q, xi + c0 + q), LoadCPX(xr + d0 + q, xi + d0 + q), v0, v1, v2, v3);
        StoreCPX(yr + y0 + q, yi + y0 + q, v0);
        StoreCPX(yr + y0 + s + q, yi + y0 + s + q, Mul(v1, w1r, w1i));
        StoreCPX(yr + y0 + 2 * s + q, yi + y0 + 2 * s + q, Mul(v2, w2r, w2i));
        StoreCPX(yr + y0 + 3 * s + q, yi + y0 + 3 * s + q, Mul(v3, w3r, w3i));
      }
    }
    if (L >= 8) offset += m;
  }
  if (L == 2) {
    // A last radix-2 stage when log2 N is odd.
    const int in = out;
    out = 1 - in;
    const float* xr = m_workRe[in];
    const float* xi = m_workIm[in];
    float* yr = m_workRe[out];
    float* yi = m_workIm[out];
    for (int q = 0; q < s; q += 4) {
      const CPX4 a = LoadCPX(xr + q, xi + q), b = LoadCPX(xr + s + q, xi + s + q);
      StoreCPX(yr + q, yi + q, CPX4{a.r + b.r, a.i + b.i});
      StoreCPX(yr + s + q, yi + s + q, CPX4{a.r - b.r, a.i - b.i});
    }
  }
  return out;
}

