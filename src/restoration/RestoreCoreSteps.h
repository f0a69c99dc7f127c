// Private to the CRestoreCore sources: the numeric kernels that several of
// them share (scalar and four-lane forms computing the same IEEE operations in
// the same order) and the per-sample steps that the loop, the steady loop and
// the alarm closing inline.
#pragma once

#include "restoration/RestoreCore.h"

#include "dsp/Vec4.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__) || defined(__x86_64__)
#include <emmintrin.h>
#define ORVA_RESTORE_SSE 1
#else
#define ORVA_RESTORE_SSE 0
#endif
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define ORVA_RESTORE_ISA_BUILDS 1
#else
#define ORVA_RESTORE_ISA_BUILDS 0
#endif

namespace {

// v limited to +-32767; NaN stays NaN. MAXSS and MINSS return their second
// operand unless the first one wins its comparison.
inline float Clamp32767(float v)
{
#if ORVA_RESTORE_SSE
  return _mm_cvtss_f32(_mm_min_ss(_mm_set_ss(32767.0f), _mm_max_ss(_mm_set_ss(-32767.0f), _mm_set_ss(v))));
#else
  if (v > 32767.0f) return 32767.0f;
  if (v < -32767.0f) return -32767.0f;
  return v;
#endif
}

// IEEE square root without the errno path of std::sqrt for negative input.
inline float SqrtF(float v)
{
#if ORVA_RESTORE_SSE
  return _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(v)));
#else
  return std::sqrt(v);
#endif
}

// The post filter's sum before its norm: the four state values x before xi
// and the four emitted ones H before it, weighted by powers of the gain b.
[[gnu::always_inline]] inline float PostFilterSum(const float* x, const float* H, float b, float xi)
{
  return ((((x[0] + H[0]) * b + x[1] + H[1]) * b + x[2] + H[2]) * b + x[3] + H[3]) * b + xi;
}

// The same sum from its first term s0 = x[0] + H[0].
[[gnu::always_inline]] inline float PostFilterSumFrom(float s0, const float* x, const float* H, float b,
                                                      float xi)
{
  return (((s0 * b + x[1] + H[1]) * b + x[2] + H[2]) * b + x[3] + H[3]) * b + xi;
}

// 2 v as a product: the same value as v + v, but on a multiplier instead of
// an adder, which the post filter's chain keeps busier.
[[gnu::always_inline]] inline float Twice(float v)
{
  float two = 2.0f;
#if defined(__GNUC__) && ORVA_RESTORE_SSE
  __asm__("" : "+x"(two));  // hides the constant, which the compiler would turn into v + v
#endif
  return v * two;
}

// One step of the post filter's gain: beta moves down while the measure is above the threshold,
// else up, within 0..1; returns the norm of the new beta.
[[gnu::always_inline]] inline float StepPostFilter(float measure, float threshold, float down, float up,
                                                   float& beta)
{
  if (threshold < measure) {
    beta += down;
    if (beta <= 0.0f) beta = 0.0f;
  } else {
    beta += up;
    if (beta >= 1.0f) beta = 1.0f;
  }
  const float b = beta;
  return Twice(((((b + 1.0f) * b + 1.0f) * b + 1.0f) * b)) + 1.0f;
}

// Step-down recursion of an AR(4) model on scaled polynomials: B = A * s, so
// that each stage needs no division; |k| <= 0.999 becomes |B[m]| <= 0.999 s.
[[gnu::always_inline]] inline BOOL IsStable4(const float* a)
{
  float b1 = -a[0], b2 = -a[1], b3 = -a[2];
  float k = -a[3];
  float s = 1.0f;
  if (std::fabs(k) > 0.999f) return FALSE;
  // m = 4 -> 3
  float c1 = s * b1 - k * b3, c2 = s * b2 - k * b2, c3 = s * b3 - k * b1;
  s = s * s - k * k;
  k = c3;
  if (std::fabs(k) > 0.999f * s) return FALSE;
  // m = 3 -> 2
  b1 = s * c1 - k * c2;
  b2 = s * c2 - k * c1;
  s = s * s - k * k;
  k = b2;
  if (std::fabs(k) > 0.999f * s) return FALSE;
  // m = 2 -> 1
  c1 = s * b1 - k * b1;
  s = s * s - k * k;
  return std::fabs(c1) <= 0.999f * s;
}

// One step of the AR(4) model's gain from the regressor p: the U D U'
// factors of its covariance, the forgetting factor, the gain b and 1/alpha.
[[gnu::always_inline]] inline void AR4Gain(float (&D)[4], float& U01, float& U02, float& U12, float& U03,
                                           float& U13, float& U23, float p0, float p1, float p2, float p3,
                                           float& lambdaOut, float& bOut0, float& bOut1, float& bOut2,
                                           float& bOut3, float& invAlpha)
{
  // 1 / lambda, rounded as the division rounds it: the divider is the
  // steady loop's busiest unit.
  constexpr float kInvSlow = 1.0f / 0.98f;
  const bool bSlow = D[0] < 0.01f;
  const float lambda = bSlow ? 0.98f : 1.0f;
  lambdaOut = lambda;
  const float mu = bSlow ? kInvSlow : 1.0f;
  const float f0 = p0;
  const float f1 = p1 + U01 * p0;
  const float f2 = p2 + U02 * p0 + U12 * p1;
  const float f3 = p3 + U03 * p0 + U13 * p1 + U23 * p2;
  const float g0 = mu * D[0] * f0, g1 = mu * D[1] * f1, g2 = mu * D[2] * f2, g3 = mu * D[3] * f3;
  float b0 = g0, b1 = g1, b2 = g2;
  const float alpha1 = lambda + g0 * f0;
  D[0] = mu * D[0] / alpha1;
  float u;
  // j = 1
  const float alpha2 = alpha1 + g1 * f1;
  D[1] = mu * D[1] * alpha1 / alpha2;
  u = U01;
  U01 = u - (f1 / alpha1) * b0;
  b0 = b0 + u * g1;
  // j = 2
  const float alpha3 = alpha2 + g2 * f2;
  D[2] = mu * D[2] * alpha2 / alpha3;
  const float r2 = f2 / alpha2;
  u = U02;
  U02 = u - r2 * b0;
  b0 = b0 + u * g2;
  u = U12;
  U12 = u - r2 * b1;
  b1 = b1 + u * g2;
  // j = 3
  const float alpha4 = alpha3 + g3 * f3;
  D[3] = mu * D[3] * alpha3 / alpha4;
  const float r3 = f3 / alpha3;
  u = U03;
  U03 = u - r3 * b0;
  b0 = b0 + u * g3;
  u = U13;
  U13 = u - r3 * b1;
  b1 = b1 + u * g3;
  u = U23;
  U23 = u - r3 * b2;
  b2 = b2 + u * g3;
  bOut0 = b0;
  bOut1 = b1;
  bOut2 = b2;
  bOut3 = g3;
  invAlpha = 1.0f / alpha4;
}

// Four floats as one vector, lane k for element k. Lane-wise operations and
// sums in the scalar order give exactly the scalar results.
#if ORVA_RESTORE_SSE
struct Quad {
  __m128 v;
};
inline Quad QLoad(const float* p)
{
  return {_mm_loadu_ps(p)};
}
inline Quad QSet(float a0, float a1, float a2, float a3)
{
  return {_mm_setr_ps(a0, a1, a2, a3)};
}
inline void QStore(float* p, Quad q)
{
  _mm_storeu_ps(p, q.v);
}
inline float QLane0(Quad q)
{
  return _mm_cvtss_f32(q.v);
}
inline float QLane3(Quad q)
{
  return _mm_cvtss_f32(_mm_shuffle_ps(q.v, q.v, _MM_SHUFFLE(3, 3, 3, 3)));
}
// ((a0 * b0 + a1 * b1) + a2 * b2) + a3 * b3
inline float QDot(Quad a, Quad b)
{
  const __m128 p = _mm_mul_ps(a.v, b.v);
  __m128 d = _mm_add_ss(p, _mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 1, 1, 1)));
  d = _mm_add_ss(d, _mm_movehl_ps(p, p));
  d = _mm_add_ss(d, _mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 3, 3, 3)));
  return _mm_cvtss_f32(d);
}
// {f, q0, q1, q2}
inline Quad QShiftIn(Quad q, float f)
{
  return {_mm_move_ss(_mm_shuffle_ps(q.v, q.v, _MM_SHUFFLE(2, 1, 0, 0)), _mm_set_ss(f))};
}
// q + k * f
inline Quad QAddScaled(Quad q, Quad k, float f)
{
  return {_mm_add_ps(q.v, _mm_mul_ps(k.v, _mm_set1_ps(f)))};
}
// {q0 + f, q1, q2, q3}
inline Quad QAddLane0(Quad q, float f)
{
  return {_mm_add_ss(q.v, _mm_set_ss(f))};
}
// q + k * f * g
inline Quad QAddScaled2(Quad q, Quad k, float f, float g)
{
  return {_mm_add_ps(q.v, _mm_mul_ps(_mm_mul_ps(k.v, _mm_set1_ps(f)), _mm_set1_ps(g)))};
}
#else
struct Quad {
  float v[4];
};
inline Quad QLoad(const float* p)
{
  return {{p[0], p[1], p[2], p[3]}};
}
inline Quad QSet(float a0, float a1, float a2, float a3)
{
  return {{a0, a1, a2, a3}};
}
inline void QStore(float* p, Quad q)
{
  for (int k = 0; k < 4; k++) p[k] = q.v[k];
}
inline float QLane0(Quad q)
{
  return q.v[0];
}
inline float QLane3(Quad q)
{
  return q.v[3];
}
inline float QDot(Quad a, Quad b)
{
  return a.v[0] * b.v[0] + a.v[1] * b.v[1] + a.v[2] * b.v[2] + a.v[3] * b.v[3];
}
inline Quad QShiftIn(Quad q, float f)
{
  return {{f, q.v[0], q.v[1], q.v[2]}};
}
inline Quad QAddScaled(Quad q, Quad k, float f)
{
  for (int i = 0; i < 4; i++) q.v[i] += k.v[i] * f;
  return q;
}
inline Quad QAddLane0(Quad q, float f)
{
  q.v[0] += f;
  return q;
}
inline Quad QAddScaled2(Quad q, Quad k, float f, float g)
{
  for (int i = 0; i < 4; i++) q.v[i] += k.v[i] * f * g;
  return q;
}
#endif

// v becomes the last stable model, or, where it is unstable and bRestore,
// falls back to it.
[[gnu::always_inline]] inline void KeepStableQuad(Quad& v, Quad& stable, bool bRestore)
{
  float c[4];
  QStore(c, v);
  if (IsStable4(c))
    stable = v;
  else if (bRestore)
    v = stable;
}

// pDst[i] |= pSrc[i] for i < nCount, eight at a time.
inline void OrWords(WORD* pDst, const WORD* pSrc, int nCount)
{
  typedef WORD Words8 __attribute__((vector_size(16)));
  int i = 0;
  for (; i + 8 <= nCount; i += 8) {
    Words8 d, s;
    std::memcpy(&d, pDst + i, sizeof(d));
    std::memcpy(&s, pSrc + i, sizeof(s));
    d |= s;
    std::memcpy(pDst + i, &d, sizeof(d));
  }
  for (; i < nCount; i++) pDst[i] |= pSrc[i];
}

}  // namespace

// ---------------------------------------------------------------------------
// AR model: prediction and gain

[[gnu::always_inline]] inline void CRestoreCore::PredictionError(float v)
{
  m_fPred = m_a[0] * m_x[0] + m_a[1] * m_x[1] + m_a[2] * m_x[2] + m_a[3] * m_x[3];
  m_fErr = v - m_fPred;
}

[[gnu::always_inline]] inline void CRestoreCore::UpdateAR4Gain(float p0, float p1, float p2, float p3)
{
  AR4Gain(m_D, m_U01, m_U02, m_U12, m_U03, m_U13, m_U23, p0, p1, p2, p3, m_fLambda, m_b[0], m_b[1], m_b[2],
          m_b[3], m_fInvAlpha);
}

// ---------------------------------------------------------------------------
// Outlier test and schedule

[[gnu::always_inline]] inline BOOL CRestoreCore::IsOutlier(float fVar, float fErr, float fFactor)
{
  const float T = SqrtF(fVar) * fFactor;
  return T * T < fErr * fErr;
}

[[gnu::always_inline]] inline BOOL CRestoreCore::DetectOutlier()
{
  const float v = m_fErrVar * m_g;
  if (v < 0.0f) return FALSE;
  if (IsOutlier(v, m_fErr, (m_bPulseMode && m_wPulse) ? m_fPulseThreshold : m_fThreshold)) m_bOutlier = TRUE;
  return TRUE;
}

[[gnu::always_inline]] inline void CRestoreCore::UpdateErrorVariance()
{
  const float f = m_fErr * m_fErr / m_g;
  m_fErrVar = (m_fErrVar - f) * m_fVarForget + f;
  m_fErrVarSlow = (m_fErrVarSlow - f) * 0.866f + f;
}

[[gnu::always_inline]] inline void CRestoreCore::UpdateAlarmCounters()
{
  m_bModelUpdate = FALSE;
  if (m_L > P + 1) m_nHold = 10;
  if (m_nCycle == 0) m_nCycle = 5;
  if (m_nCycle > 0) m_nCycle--;
  if (m_nHold > 0) m_nHold--;
  m_bModelUpdate = m_nCycle == 0 || m_nHold > 0;
}

// ---------------------------------------------------------------------------
// State-space interpolator: regressor shift and state update

[[gnu::always_inline]] inline void CRestoreCore::ShiftRegressor(int L)
{
  float* __restrict xp = m_xp;
  const float* __restrict x = m_x;
  xp[0] = m_fPred;
  if (L == P + 1) {
    xp[1] = x[0];
    xp[2] = x[1];
    xp[3] = x[2];
    xp[4] = x[3];
    xp[5] = x[4];
  } else {
    // Four at a time, up to N entries of x: the copies past L are never read.
    for (int i = 0; i < L; i += 4) std::memcpy(xp + 1 + i, x + i, 4 * sizeof(float));
  }
}

[[gnu::always_inline]] inline void CRestoreCore::UpdateState(int L)
{
  float* __restrict x = m_x;
  const float* __restrict xp = m_xp;
  if (!m_bUnknown) {
    const float* __restrict K = m_K;
    const float e = m_fErr;
    if (L == P + 1) {
      x[0] = xp[0] + K[0] * e;
      x[1] = xp[1] + K[1] * e;
      x[2] = xp[2] + K[2] * e;
      x[3] = xp[3] + K[3] * e;
      x[4] = xp[4] + K[4] * e;
    } else {
      int i = 0;
#if ORVA_RESTORE_SSE
      const __m128 ev = _mm_set1_ps(e);
      for (; i + 4 <= L; i += 4)
        _mm_storeu_ps(x + i, _mm_add_ps(_mm_loadu_ps(xp + i), _mm_mul_ps(_mm_loadu_ps(K + i), ev)));
#endif
      for (; i < L; i++) x[i] = xp[i] + K[i] * e;
    }
    m_fEps = x[0] - xp[0];
  } else {
    // Four at a time, up to N entries: the copies past L are never read.
    for (int i = 0; i < L; i += 4) std::memcpy(x + i, xp + i, 4 * sizeof(float));
    m_fEps = 0.0f;
  }
}

// ---------------------------------------------------------------------------
// Emission of a restored sample

[[gnu::always_inline]] inline void CRestoreCore::Emit(int i, float level, WORD flags, BOOL bRegular)
{
  const float xi = m_x[i];
  float out = m_fPreEmphasis * m_fPrevOut + level + xi;
  // A sample observed below full scale does not go out at full scale: the
  // smoothing of a sample next to a clipped one can carry it there.
  const BOOL bObserved = !(flags & ALARM_UNKNOWN);
  const float read = m_rings->proc[(m_pi - i) & SMASK];
  auto clipsUnread = [&](float v, float prev) {
    const float r = m_fPreEmphasis * prev + read;
    return bObserved && (v >= 32767.0f || v <= -32768.0f) && r < 32767.0f && r > -32768.0f;
  };
  if (clipsUnread(out, m_fPrevOut)) out = m_fPreEmphasis * m_fPrevOut + read;
  m_fPrevOut = out;
  const float o1 = Clamp32767(out);
  const BOOL bInWindow = m_nOutCounter >= m_nWinLo && m_nOutCounter <= m_nWinHi;
  const int pos = m_ob * m_nStride + m_nOffset;
  if (!m_bPostFilter) {
    if (bInWindow) {
      m_pOut[pos] = (SHORT)o1;
      m_ob++;
    }
  } else {
    const float b = m_fBeta;
    float f = PostFilterSum(m_x + i - 4, m_H, b, xi);
    m_H[0] = m_H[1];
    m_H[1] = m_H[2];
    m_H[2] = m_H[3];
    m_H[3] = xi;
    float pf = f / m_fNorm;
    if (bRegular) {
      float d = std::fabs(pf - xi) / SqrtF(m_fErrVarSlow + 500.0f);
      m_fMeasure = (m_fMeasure - d) * 0.95f + d;
    }
    float out2 = m_fPreEmphasis * m_fPrevOut2 + level + pf;
    if (clipsUnread(out2, m_fPrevOut2)) out2 = m_fPreEmphasis * m_fPrevOut2 + read;
    m_fPrevOut2 = out2;
    const float o2 = Clamp32767(out2);
    if (bInWindow) {
      m_pOut[pos] = (SHORT)o2;
      if (m_bSecondOutput) m_pOut2[pos] = (SHORT)o1;
      m_ob++;
    }
  }
  m_nOutCounter++;
  if (m_bWriteFlags) {
    if (m_nDetCounter >= m_nWinLo && m_nDetCounter <= m_nWinHi) {
      BYTE bits = (BYTE)(((flags & (ALARM_UNKNOWN | ALARM_RUN)) ? m_bitAlarm : 0) |
                         ((flags & ALARM_PULSE) ? m_bitPulse : 0));
      BYTE& byte = m_pFlags[m_fb];
      byte = (BYTE)((byte & ~(m_bitAlarm | m_bitBlock | m_bitPulse)) | bits);
      m_fb++;
    }
    m_nDetCounter++;
  }
}

// ---------------------------------------------------------------------------
// Pulse analysis of the newest input

[[gnu::always_inline]] inline void CRestoreCore::AnalyzeSample(float y, LONG n)
{
  m_j = (m_j + 1) & (FRAME - 1);
  m_pl = (m_pl - y) * 0.95f + y;
  const float r = (y - m_pl) - (m_c[0] * m_u[0] + m_c[1] * m_u[1] + m_c[2] * m_u[2] + m_c[3] * m_u[3]);
  if (m_bLargeBlocks && m_nLargeBlockMode == 1) {
    m_r1 = (m_r1 + 1) & RMASK;
    if (m_bNewestInBlock) {
      m_res1[m_r1] = 0.0f;
      m_sig1[m_r1] = 0.0f;
      m_u[0] = 0.0f;
    } else {
      m_res1[m_r1] = r;
      m_sig1[m_r1] = y - m_pl;
    }
    for (int k = 0; k < 4; k++) m_coef1[k * RING + m_r1] = m_c[k];
  }
  if (!m_bNewestInBlock) {
    m_fPower = 0.95f * m_fPower + 0.05f * r * r;
    m_fEnergy = m_u[0] * m_u[0] + m_fLambda * m_fEnergy;
    if (m_fEnergy > 1000.0f) {
      const float step = r / m_fEnergy;
      for (int i = 0; i < 4; i++) m_c[i] += step * m_u[i];
    }
    if (m_bReTouch) KeepStable(m_c, m_cStable, n > m_nReadStart + 100);
    if (m_fPower * m_fPulseAnalysisThreshold < r * r) {
      const int h = m_j < HALF ? 0 : 1;
      if (m_nCand[h] < HALF) {
        m_candSign[h][m_nCand[h]] = (SHORT)(r > 0.0f ? 1 : -1);
        m_candPos[h][m_nCand[h]] = (SHORT)m_j;
        m_nCand[h]++;
      }
    }
  }
  m_u[3] = m_u[2];
  m_u[2] = m_u[1];
  m_u[1] = m_u[0];
  m_u[0] = y - m_pl;

  if (m_j == HALF - 1 || m_j == FRAME - 1) EndHalfFrame();
}
