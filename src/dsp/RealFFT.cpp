#include "dsp/RealFFT.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "dsp/DspMessages.h"

namespace {

typedef float v4sf __attribute__((vector_size(16)));
typedef int v4si __attribute__((vector_size(16)));

inline v4sf Load(const float* p)
{
  v4sf v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void Store(float* p, v4sf v)
{
  std::memcpy(p, &v, sizeof v);
}
// Four floats from p[3], p[2], p[1], p[0].
inline v4sf LoadReversed(const float* p)
{
  return __builtin_shuffle(Load(p), v4si{3, 2, 1, 0});
}
inline void StoreReversed(float* p, v4sf v)
{
  Store(p, __builtin_shuffle(v, v4si{3, 2, 1, 0}));
}
// v, or with bPartial v's first three lanes and the fourth lane of orig.
inline v4sf Keep(bool bPartial, v4sf v, v4sf orig)
{
  if (!bPartial) return v;
  const v4si mask = {-1, -1, -1, 0};
  return v4sf((v4si(v) & mask) | (v4si(orig) & ~mask));
}

}  // namespace

CRealFFT::CRealFFT(int nPoints, float* pBuffer)
{
  SetSize(nPoints, pBuffer);
}

BOOL CRealFFT::SetSize(int nPoints, float* pBuffer)
{
  if (nPoints > MAX_POINTS) {
    DspErrorBox(IDS_DSP_TOO_MANY_FFT_POINTS);
    m_nPoints = 0;
    m_nLog2Points = 0;
    return FALSE;
  }
  m_nPoints = nPoints;
  int m = 0;
  while ((1 << (m + 1)) <= nPoints) ++m;
  m_nLog2Points = nPoints > 0 ? m : 0;
  m_pBuffer = pBuffer ? pBuffer : m_ownBuffer;
  PrepareTables();
  return TRUE;
}

void CRealFFT::PrepareTables()
{
  if (m_nTablePoints == m_nPoints) return;
  m_nTablePoints = m_nPoints;
  m_nSwaps = 0;
  const int n = m_nPoints, m = m_nLog2Points;
  if (n < 2) return;

  // Evans' seed table: 0, 1 -> 0, 2, 1, 3 -> ...
  const int nn = 1 << (m / 2);
  const int m2 = (m + 1) / 2;
  m_seed[1] = 0;
  m_seed[2] = 1;
  int len = 2;
  for (int level = 1; level < m2; ++level) {
    for (int i = 1; i <= len; ++i) {
      m_seed[i] = SHORT(m_seed[i] * 2);
      m_seed[i + len] = SHORT(m_seed[i] + 1);
    }
    len *= 2;
  }
  for (int k = 2; k <= nn; ++k) {
    const int s = m_seed[k];
    if (s < 1) continue;
    const int base = s * nn + 1;
    for (int i = 1; i <= s; ++i) {
      m_swapA[m_nSwaps] = WORD(k + nn * (i - 1));
      m_swapB[m_nSwaps] = WORD(base + m_seed[i]);
      ++m_nSwaps;
    }
  }

  // Twiddles per stage by the single-precision angle-addition recurrence.
  int nNext = 0;
  for (int k = 2; k <= m; ++k) {
    const int L = 1 << k;
    const int H = L / 8;
    m_twiddleStart[k] = nNext;
    if (H <= 1) continue;
    const double e = 6.283185307179586 / L;
    const float s = float(std::sin(e));
    const float c = float(std::cos(e));
    const float s3e = 3.0f * s - 4.0f * s * s * s;
    const float c3e = 4.0f * c * c * c - 3.0f * c;
    float cc1 = c, ss1 = s, cc3 = c3e, ss3 = s3e;
    for (int j = 2; j <= H; ++j) {
      m_cc1[nNext] = cc1;
      m_ss1[nNext] = ss1;
      m_cc3[nNext] = cc3;
      m_ss3[nNext] = ss3;
      ++nNext;
      const float t1 = c * ss1 + cc1 * s;
      cc1 = c * cc1 - s * ss1;
      ss1 = t1;
      const float t3 = c3e * ss3 + cc3 * s3e;
      cc3 = c3e * cc3 - s3e * ss3;
      ss3 = t3;
    }
  }
}

void CRealFFT::BitReverse()
{
  float* x = m_pBuffer;
  for (int i = 0; i < m_nSwaps; ++i) std::swap(x[m_swapA[i]], x[m_swapB[i]]);
}

void CRealFFT::LengthTwoButterflies()
{
  float* x = m_pBuffer;
  const int n = m_nPoints;
  int is = 1, id = 4;
  while (is < n) {
    for (int i = is; i < n; i += id) {
      const float t = x[i];
      x[i] = t + x[i + 1];
      x[i + 1] = t - x[i + 1];
    }
    is = 2 * id - 1;
    id = 4 * id;
  }
}

void CRealFFT::ForwardButterflies(int L, int nStage)
{
  float* x = m_pBuffer;
  const int n = m_nPoints;
  const int Q = L / 4, H = L / 8;
  const float c = 0.70710677f;
  for (int is = 0, id = 2 * L; is < n; is = 2 * id - L, id *= 4) {
    for (int i = is; i < n; i += id) {
      int i1 = i + 1, i2 = i1 + Q, i3 = i2 + Q, i4 = i3 + Q;
      float t1 = x[i3] + x[i4];
      x[i4] = x[i4] - x[i3];
      x[i3] = x[i1] - t1;
      x[i1] = x[i1] + t1;
      if (Q == 1) continue;
      i1 += H;
      i2 += H;
      i3 += H;
      i4 += H;
      t1 = (x[i3] + x[i4]) * c;
      const float t2 = (x[i3] - x[i4]) * c;
      x[i4] = x[i2] - t1;
      x[i3] = -x[i2] - t1;
      x[i2] = x[i1] - t2;
      x[i1] = x[i1] + t2;
    }
  }
  if (H <= 1) return;
  const int t0 = m_twiddleStart[nStage];
  for (int is = 0, id = 2 * L; is < n; is = 2 * id - L, id *= 4) {
    for (int i = is; i < n; i += id) {
      int j = 2;
      // Four consecutive j at once: their I1, I3, I5, I7 ascend and I2, I4, I6, I8 descend
      // through memory; each lane does the scalar butterfly's operations.
      // With three j left (H >= 8 always ends so; H = 4 has just three) the fourth lane is
      // j = H + 1, whose I1 and I2 are both the H-shifted butterfly's I1: that lane writes
      // back what it read, so memory there keeps its value.
      for (; j + 3 <= H || (H >= 4 && j + 2 == H); j += 4) {
        const bool bPartial = j + 3 > H;
        const int i1 = i + j, i2 = i1 + Q - 2 * j + 2 - 3;  // lowest of the four I2
        const v4sf cc1 = Load(m_cc1 + t0 + j - 2), ss1 = Load(m_ss1 + t0 + j - 2);
        const v4sf cc3 = Load(m_cc3 + t0 + j - 2), ss3 = Load(m_ss3 + t0 + j - 2);
        const v4sf x1 = Load(x + i1), x3 = Load(x + i1 + Q), x5 = Load(x + i1 + 2 * Q),
                   x7 = Load(x + i1 + 3 * Q);
        const v4sf x2 = LoadReversed(x + i2), x4 = LoadReversed(x + i2 + Q),
                   x6 = LoadReversed(x + i2 + 2 * Q), x8 = LoadReversed(x + i2 + 3 * Q);
        const v4sf t1 = x5 * cc1 + x6 * ss1;
        const v4sf t2 = x6 * cc1 - x5 * ss1;
        v4sf t3 = x7 * cc3 + x8 * ss3;
        v4sf t4 = x8 * cc3 - x7 * ss3;
        const v4sf t5 = t1 + t3;
        const v4sf t6 = t2 + t4;
        t3 = t1 - t3;
        t4 = t2 - t4;
        Store(x + i1 + 2 * Q, Keep(bPartial, t6 - x4, x5));
        StoreReversed(x + i2 + 3 * Q, Keep(bPartial, t6 + x4, x8));
        StoreReversed(x + i2 + 2 * Q, Keep(bPartial, -x3 - t3, x6));
        Store(x + i1 + 3 * Q, Keep(bPartial, x3 - t3, x7));
        StoreReversed(x + i2 + Q, Keep(bPartial, x1 - t5, x4));
        Store(x + i1, Keep(bPartial, x1 + t5, x1));
        Store(x + i1 + Q, Keep(bPartial, x2 + t4, x3));
        StoreReversed(x + i2, Keep(bPartial, x2 - t4, x2));
      }
      for (; j <= H; ++j) {
        const float cc1 = m_cc1[t0 + j - 2], ss1 = m_ss1[t0 + j - 2];
        const float cc3 = m_cc3[t0 + j - 2], ss3 = m_ss3[t0 + j - 2];
        const int i1 = i + j, i2 = i1 + Q - 2 * j + 2, i3 = i1 + Q, i4 = i2 + Q, i5 = i3 + Q, i6 = i4 + Q,
                  i7 = i5 + Q, i8 = i6 + Q;
        float t1 = x[i5] * cc1 + x[i6] * ss1;
        float t2 = x[i6] * cc1 - x[i5] * ss1;
        float t3 = x[i7] * cc3 + x[i8] * ss3;
        float t4 = x[i8] * cc3 - x[i7] * ss3;
        const float t5 = t1 + t3;
        const float t6 = t2 + t4;
        t3 = t1 - t3;
        t4 = t2 - t4;
        const float x1 = x[i1], x2 = x[i2], x3 = x[i3], x4 = x[i4];
        x[i5] = t6 - x4;
        x[i8] = t6 + x4;
        x[i6] = -x3 - t3;
        x[i7] = x3 - t3;
        x[i4] = x1 - t5;
        x[i1] = x1 + t5;
        x[i3] = x2 + t4;
        x[i2] = x2 - t4;
      }
    }
  }
}

void CRealFFT::InverseButterflies(int L, int nStage)
{
  float* x = m_pBuffer;
  const int n = m_nPoints;
  const int Q = L / 4, H = L / 8;
  const float r = 1.4142135f;
  for (int is = 0, id = 2 * L; is < n; is = 2 * id - L, id *= 4) {
    for (int i = is; i < n; i += id) {
      int i1 = i + 1, i2 = i1 + Q, i3 = i2 + Q, i4 = i3 + Q;
      float t1 = x[i1] - x[i3];
      x[i1] = x[i1] + x[i3];
      x[i2] = 2.0f * x[i2];
      x[i3] = t1 - 2.0f * x[i4];
      x[i4] = t1 + 2.0f * x[i4];
      if (Q == 1) continue;
      i1 += H;
      i2 += H;
      i3 += H;
      i4 += H;
      t1 = (x[i2] - x[i1]) * r;
      const float t2 = (x[i4] + x[i3]) * r;
      x[i1] = x[i1] + x[i2];
      x[i2] = x[i4] - x[i3];
      x[i3] = -t2 - t1;
      x[i4] = t1 - t2;
    }
  }
  if (H <= 1) return;
  const int t0 = m_twiddleStart[nStage];
  for (int is = 0, id = 2 * L; is < n; is = 2 * id - L, id *= 4) {
    for (int i = is; i < n; i += id) {
      int j = 2;
      for (; j + 3 <= H || (H >= 4 && j + 2 == H); j += 4) {
        const bool bPartial = j + 3 > H;
        const int i1 = i + j, i2 = i1 + Q - 2 * j + 2 - 3;
        const v4sf cc1 = Load(m_cc1 + t0 + j - 2), ss1 = Load(m_ss1 + t0 + j - 2);
        const v4sf cc3 = Load(m_cc3 + t0 + j - 2), ss3 = Load(m_ss3 + t0 + j - 2);
        const v4sf x1 = Load(x + i1), x3 = Load(x + i1 + Q), x5 = Load(x + i1 + 2 * Q),
                   x7 = Load(x + i1 + 3 * Q);
        const v4sf x2 = LoadReversed(x + i2), x4 = LoadReversed(x + i2 + Q),
                   x6 = LoadReversed(x + i2 + 2 * Q), x8 = LoadReversed(x + i2 + 3 * Q);
        const v4sf a = x1 - x4;
        const v4sf b = x2 - x3;
        const v4sf c = x5 + x8;
        const v4sf d = x6 + x7;
        Store(x + i1, Keep(bPartial, x1 + x4, x1));
        StoreReversed(x + i2, Keep(bPartial, x2 + x3, x2));
        StoreReversed(x + i2 + Q, Keep(bPartial, x8 - x5, x4));
        Store(x + i1 + Q, Keep(bPartial, x7 - x6, x3));
        const v4sf p = a - d, q = a + d, rr = b - c, s = b + c;
        Store(x + i1 + 2 * Q, Keep(bPartial, p * cc1 + rr * ss1, x5));
        StoreReversed(x + i2 + 2 * Q, Keep(bPartial, p * ss1 - rr * cc1, x6));
        Store(x + i1 + 3 * Q, Keep(bPartial, q * cc3 - s * ss3, x7));
        StoreReversed(x + i2 + 3 * Q, Keep(bPartial, q * ss3 + s * cc3, x8));
      }
      for (; j <= H; ++j) {
        const float cc1 = m_cc1[t0 + j - 2], ss1 = m_ss1[t0 + j - 2];
        const float cc3 = m_cc3[t0 + j - 2], ss3 = m_ss3[t0 + j - 2];
        const int i1 = i + j, i2 = i1 + Q - 2 * j + 2, i3 = i1 + Q, i4 = i2 + Q, i5 = i3 + Q, i6 = i4 + Q,
                  i7 = i5 + Q, i8 = i6 + Q;
        const float a = x[i1] - x[i4];
        const float b = x[i2] - x[i3];
        const float c = x[i5] + x[i8];
        const float d = x[i6] + x[i7];
        const float x5 = x[i5], x6 = x[i6], x7 = x[i7], x8 = x[i8];
        x[i1] = x[i1] + x[i4];
        x[i2] = x[i2] + x[i3];
        x[i4] = x8 - x5;
        x[i3] = x7 - x6;
        const float p = a - d, q = a + d, rr = b - c, s = b + c;
        x[i5] = p * cc1 + rr * ss1;
        x[i6] = p * ss1 - rr * cc1;
        x[i7] = q * cc3 - s * ss3;
        x[i8] = q * ss3 + s * cc3;
      }
    }
  }
}

void CRealFFT::Forward(float* pData)
{
  if (pData) m_pBuffer = pData;
  if (m_nPoints < 2 || !m_pBuffer) return;
  BitReverse();
  LengthTwoButterflies();
  for (int k = 2; k <= m_nLog2Points; ++k) ForwardButterflies(1 << k, k);
}

void CRealFFT::Inverse(float* pData)
{
  if (pData) m_pBuffer = pData;
  if (m_nPoints < 2 || !m_pBuffer) return;
  for (int k = m_nLog2Points; k >= 2; --k) InverseButterflies(1 << k, k);
  LengthTwoButterflies();
  BitReverse();
  const float fn = float(m_nPoints);
  for (int i = 1; i <= m_nPoints; ++i) m_pBuffer[i] /= fn;
}
