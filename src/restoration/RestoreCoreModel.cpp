// CRestoreCore: the adaptive AR(4) model: coefficient update, stability test
// with fall-back, and the start-up lattice estimate.

#include "restoration/RestoreCore.h"
#include "restoration/RestoreCoreSteps.h"

void CRestoreCore::UpdateAR4Coefficients()
{
  for (int i = 0; i < P; i++) m_a[i] += m_b[i] * m_fInvAlpha * m_fEps;
}

BOOL CRestoreCore::IsStable(const float* a, int p)
{
  if (p == 4) return IsStable4(a);
  float A[11];
  for (int i = 1; i <= p; i++) A[i] = -a[i - 1];
  for (int m = p; m >= 1; m--) {
    const float k = A[m];
    if (std::fabs(k) > 0.999f) return FALSE;
    float B[11];
    const float inv = 1.0f / (1.0f - k * k);
    for (int i = 1; i < m; i++) B[i] = (A[i] - k * A[m - i]) * inv;
    for (int i = 1; i < m; i++) A[i] = B[i];
  }
  return TRUE;
}

// A stable model becomes the last stable one; an unstable one goes back to
// it once bRestore (past the start-up).
void CRestoreCore::KeepStable(float* a, float* aStable, BOOL bRestore)
{
  if (IsStable(a, P)) {
    for (int i = 0; i < P; i++) aStable[i] = a[i];
  } else if (bRestore) {
    for (int i = 0; i < P; i++) a[i] = aStable[i];
  }
}

void CRestoreCore::ReflectionToAR(const float* k, float* A)
{
  // A[1..4]; A[0] unused.
  A[1] = k[0];
  for (int m = 2; m <= 4; m++) {
    float prev[5];
    for (int i = 1; i < m; i++) prev[i] = A[i];
    A[m] = k[m - 1];
    for (int i = 1; i < m; i++) A[i] = prev[i] + k[m - 1] * prev[m - i];
  }
}

void CRestoreCore::EstimateAR4(const float* r, float* pCoefficients)
{
  float f[100], b[100], k[4];
  for (int i = 0; i < 100; i++) f[i] = b[i] = r[i];
  for (int m = 1; m <= 4; m++) {
    float sfb = 0.0f, sff = 0.0f, sbb = 0.0f;
    for (int i = m; i < 100; i++) {
      sfb += f[i] * b[i - 1];
      sff += f[i] * f[i];
      sbb += b[i - 1] * b[i - 1];
    }
    const float q = std::sqrt(sbb * sff);
    const float km = q <= 1e-6f ? 0.0f : -sfb / q;
    k[m - 1] = km;
    if (m < 4) {
      for (int i = 99; i >= m; i--) {
        const float fi = f[i], bi = b[i - 1];
        f[i] = fi + km * bi;
        b[i] = km * fi + bi;
      }
    }
  }
  float A[5];
  ReflectionToAR(k, A);
  for (int i = 0; i < 4; i++) pCoefficients[i] = -A[i + 1];
}
