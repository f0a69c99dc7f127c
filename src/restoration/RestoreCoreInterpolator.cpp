// CRestoreCore: the state-space interpolator's covariance: reset, prediction,
// update and the snapshot of an alarm's first index.

#include "restoration/RestoreCore.h"
#include "restoration/RestoreCoreSteps.h"

void CRestoreCore::ResetModel()
{
  std::memset(m_x, 0, sizeof(float) * N);
  std::memset(m_P, 0, sizeof(float) * P * PSLOT);
  for (int i = 0; i < 6; i++) m_ext[i] = 0;
  m_nExtSum = 0;
  m_nExtPos = 0;
  m_o = 1;
  m_g = 1.0f;
}

namespace {

// Rows r0 .. r0 + n - 1 of the columns c[0 .. 3] of the covariance: the
// predicted column, sum over j of a[j] * c[j][r], replaces c[3][r].
[[gnu::always_inline]] inline int PredictRowsV(float* const* c, const float* a, int r, int nEnd)
{
  // A scalar operand stands for all lanes.
  const float a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
  for (; r + 4 <= nEnd; r += 4) {
    v4sf sum = v4sf{} + a0 * Load4(c[0] + r);
    sum = sum + a1 * Load4(c[1] + r);
    sum = sum + a2 * Load4(c[2] + r);
    sum = sum + a3 * Load4(c[3] + r);
    Store4(c[3] + r, sum);
  }
  return r;
}

[[gnu::always_inline]] inline void PredictRows(float* const* c, const float* a, int r0, int n)
{
  int r = PredictRowsV(c, a, r0, r0 + n);
  for (; r < r0 + n; r++) {
    float sum = 0.0f;
    for (int j = 0; j < 4; j++) sum += a[j] * c[j][r];
    c[3][r] = sum;
  }
}

// Rows r0 .. r0 + n - 1 of the update by the predicted column h = c[0]: the
// gain pK[r - r0] = h * invG, and c[j] -= k[j] * h.
[[gnu::always_inline]] inline int UpdateRowsV(float* const* c, float* pK, const float* k, float invG, int r0,
                                              int nEnd)
{
  int r = r0;
  const float k0 = k[0], k1 = k[1], k2 = k[2], k3 = k[3];
  for (; r + 4 <= nEnd; r += 4) {
    const v4sf h = Load4(c[0] + r);
    Store4(pK + (r - r0), h * invG);
    Store4(c[0] + r, h - k0 * h);
    Store4(c[1] + r, Load4(c[1] + r) - k1 * h);
    Store4(c[2] + r, Load4(c[2] + r) - k2 * h);
    Store4(c[3] + r, Load4(c[3] + r) - k3 * h);
  }
  return r;
}

[[gnu::always_inline]] inline void UpdateRows(float* const* c, float* pK, const float* k, float invG, int r0,
                                              int n)
{
  int r = UpdateRowsV(c, pK, k, invG, r0, r0 + n);
  for (; r < r0 + n; r++) {
    const float h = c[0][r];
    pK[r - r0] = h * invG;
    c[0][r] = h - k[0] * h;
    for (int j = 1; j < 4; j++) c[j][r] -= k[j] * h;
  }
}

}  // namespace

void CRestoreCore::PredictState(int L)
{
  m_o = (m_o - 1) & SMASK;
  const int base = m_o + 1;  // ring index of old entry 0
  // Row i of the new column 0 is the sum over j of a[j] * P(i, j) in the
  // old indexing, in place: the new column takes the slot of old column 3,
  // read in the same lane before it is replaced. The first P rows hold the
  // upper triangle too, so that they need no other road. The ring of rows
  // may wrap once.
  float* const c[P] = {&Pr(0, base), &Pr(0, base + 1), &Pr(0, base + 2), &Pr(0, base + 3)};
  const int r0 = base & SMASK;
  const int n1 = std::min(L, N - r0);
  if (L <= N - 4) {
    // Whole vectors: the rows past the state's end, or past the ring's
    // end into the columns' spill, are never read. The ring's start is
    // far enough from its rows.
    PredictRowsV(c, m_a, r0, r0 + ((n1 + 3) & ~3));
    PredictRowsV(c, m_a, 0, (L - n1 + 3) & ~3);
  } else {
    PredictRows(c, m_a, r0, n1);
    PredictRows(c, m_a, 0, L - n1);
  }
  // The new row 0: column 0 is c[3], column j the old column j - 1.
  float t[P];
  for (int k = 0; k < P; k++) t[k] = c[3][(r0 + k) & SMASK];
  float v = 0.0f;
  for (int j = 0; j < P; j++) v += m_a[j] * t[j];
  c[3][m_o] = v + 1.0f;
  for (int j = 1; j < P; j++) c[j - 1][m_o] = t[j - 1];
  m_g = v + 1.0f + m_fR;
}

// P -= K h' over the first P columns, where h is column 0 and K = h / g; the
// other columns are never read. The first P rows' upper triangle mirrors
// the lower one: entry (i, j) takes K[min(i, j)] * h[max(i, j)].
void CRestoreCore::UpdateCovariance(int L)
{
  const float invG = 1.0f / m_g;
  const int o = m_o;
  float* const c[P] = {&Pr(0, o), &Pr(0, o + 1), &Pr(0, o + 2), &Pr(0, o + 3)};
  if (o <= N - P) {
    // The first P rows side by side: column j takes the products of lanes
    // k[min(i, j)] and h[max(i, j)].
    const v4sf h = Load4(c[0] + o), k = h * invG;
    Store4(m_K, k);
    Store4(c[0] + o, Load4(c[0] + o) - Shuffle4<0, 0, 0, 0>(k, k) * h);
    Store4(c[1] + o, Load4(c[1] + o) - Shuffle4<0, 1, 1, 1>(k, k) * Shuffle4<1, 1, 2, 3>(h, h));
    Store4(c[2] + o, Load4(c[2] + o) - Shuffle4<0, 1, 2, 2>(k, k) * Shuffle4<2, 2, 2, 3>(h, h));
    Store4(c[3] + o, Load4(c[3] + o) - k * Shuffle4<3, 3, 3, 3>(h, h));
  } else {
    int rows[P];
    float h[P], k[P];
    for (int i = 0; i < P; i++) {
      rows[i] = (o + i) & SMASK;
      h[i] = c[0][rows[i]];
      k[i] = h[i] * invG;
      m_K[i] = k[i];
    }
#pragma GCC unroll 4
    for (int i = 0; i < P; i++) {
#pragma GCC unroll 4
      for (int j = 0; j < P; j++) c[j][rows[i]] -= k[std::min(i, j)] * h[std::max(i, j)];
    }
  }
  const int r0 = (o + P) & SMASK, n = L - P;
  const int n1 = std::min(n, N - r0);
  if (L <= N - 4) {
    // Whole vectors, as in PredictState: the rows past the state's end, or
    // past the ring's end into the columns' spill, are never read, and the
    // gains past a stretch's end are written again or never read.
    UpdateRowsV(c, m_K + P, m_K, invG, r0, r0 + ((n1 + 3) & ~3));
    UpdateRowsV(c, m_K + P + n1, m_K, invG, 0, (n - n1 + 3) & ~3);
  } else {
    UpdateRows(c, m_K + P, m_K, invG, r0, n1);
    UpdateRows(c, m_K + P + n1, m_K, invG, 0, n - n1);
  }
}

// The state and the covariance at the first index of an alarm (P + 2 rows).
void CRestoreCore::SaveSnapshot()
{
  for (int i = 0; i < P + 2; i++) {
    m_xpSave[i] = m_xp[i];
    for (int j = 0; j < P; j++) m_Psave[i * P + j] = Pr(m_o + i, m_o + j);
  }
}

void CRestoreCore::RestoreSnapshot()
{
  m_L = P + 2;
  m_o = 0;
  for (int i = 0; i < m_L; i++) {
    m_xp[i] = m_xpSave[i];
    for (int j = 0; j < P; j++) Pr(i, j) = m_Psave[i * P + j];
  }
  m_bUnknown = TRUE;
  UpdateState(m_L);
}
