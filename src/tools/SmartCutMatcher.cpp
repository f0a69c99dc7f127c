/*
 * Finds the offset at which 16-bit audio can follow a given history without an audible break.
 * Match fits a linear-prediction model to each channel of the history; the scan then predicts the
 * samples that should come next and compares the stretch at one offset after another with that
 * single prediction. FitModel writes to slot 0 alone, so a stereo search fits channel 1 first and
 * moves the result to slot 1. SetFormat has to come before Match, which takes the channel count
 * from it.
 */
#include "tools/SmartCutMatcher.h"

#include "core/LeastSquares.h"
#include "dsp/SpectrumTools.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Fewer compared samples and a wider bound make a match easier to find: level 0 wants 18 samples
// within 3 deviations, the last level 6 samples within 5.
void GetSmartCutPrecision(int nPrecision, int& nCompared, int& nBoundFactor)
{
  switch (nPrecision) {
    case 0:
      nCompared = 18;
      nBoundFactor = 3;
      break;
    case 1:
      nCompared = 12;
      nBoundFactor = 3;
      break;
    default:
      nCompared = 6;
      nBoundFactor = 5;
      break;
  }
}

// The clamps keep later indexing inside the fixed arrays: with the order at most 99 the highest
// lag lands in R[100], and at most 100 samples are compared.
CSmartCutMatcher::CSmartCutMatcher(int nHistory, int nOrder, int nBoundFactor, int nCompared,
                                   int nChannelCode)
    : m_nCompared(WORD(std::clamp(nCompared, 1, int(MAX_COEFFICIENTS)))),
      m_nHistory(DWORD(std::max(nHistory, 1))),
      m_nOrder(DWORD(std::clamp(nOrder, 1, int(MAX_COEFFICIENTS) - 1))),
      m_nBoundFactor(WORD(nBoundFactor)),
      m_nChannelCode(nChannelCode)
{
}

BOOL CSmartCutMatcher::FitModel(const float* x)
{
  // Cleared before anything can fail, because Match ignores the result: with zero bounds Test
  // rejects every candidate and the scan reports nothing found.
  std::memset(m_bounds[0], 0, sizeof(m_bounds[0]));
  std::memset(m_coefficients[0], 0, sizeof(m_coefficients[0]));
  const int H = int(m_nHistory), P = int(m_nOrder);
  // Lags addressed from 1, as the recursion takes them.
  float R[MAX_COEFFICIENTS + 2] = {};
  for (int k = 0; k <= P; ++k) {
    float s = 0.0f;
    for (int j = 0; j <= H - 3 - k; ++j) s += x[j] * x[j + k];
    R[k + 1] = s;
  }
  // Silence has no energy to build a model from; the negated comparison turns away NaN as well.
  if (!(R[1] > 0.0f)) return FALSE;
  float a[MAX_COEFFICIENTS] = {}, k[MAX_COEFFICIENTS] = {}, old[MAX_COEFFICIENTS] = {};
  float E = 0.0f;
  if (!LevinsonRecursion(R, P, a, k, old, E)) return FALSE;
  std::memcpy(m_coefficients[0], a, sizeof(float) * P);
  float sum = 0.0f;
  // Starts at P, the first sample with P predecessors to be predicted from.
  for (int t = P; t < H; ++t) {
    float e = x[t];
    for (int j = 1; j <= P; ++j) e += a[j - 1] * x[t - j];
    sum += e * e;
  }
  m_fResidual = sum / float(H - P);
  ComputeBounds(a);
  return TRUE;
}

void CSmartCutMatcher::ComputeBounds(const float* a)
{
  // The sum of the squared impulse response up to k - 1 is the k-step prediction error's variance
  // for a unit innovation.
  const int P = int(m_nOrder), L = m_nCompared;
  const int K = std::min(P, L);
  float h[MAX_COEFFICIENTS] = {};
  h[0] = 1.0f;
  float c = 0.0f;
  // With residual 4, factor 3 and coefficients -0.5 and 0, h is 1, 0.5 and c is 1, 1.25, so the
  // bounds are 6 and about 6.7: they widen as the prediction reaches further.
  for (int n = 0; n < K; ++n) {
    if (n > 0) {
      float s = 0.0f;
      for (int j = 1; j <= std::min(n, P); ++j) s -= a[j - 1] * h[n - j];
      h[n] = s;
    }
    c += h[n] * h[n];
    m_bounds[0][n] = float(m_nBoundFactor * std::sqrt(double(m_fResidual) * double(c)));
  }
  for (int n = K; n < L; ++n) m_bounds[0][n] = m_bounds[0][K - 1];
}

void CSmartCutMatcher::Predict(int nSlot, const float* pLast)
{
  const int P = int(m_nOrder), L = m_nCompared;
  std::vector<float> y(P + L);
  std::copy(pLast, pLast + P, y.begin());
  const float* a = m_coefficients[nSlot];
  // Past the first step the prediction is fed its own earlier output, since the real continuation
  // is what is being searched for.
  for (int n = 0; n < L; ++n) {
    float s = 0.0f;
    for (int j = 1; j <= P; ++j) s -= a[j - 1] * y[P + n - j];
    y[P + n] = s;
  }
  std::copy(y.begin() + P, y.end(), m_prediction[nSlot]);
}

BOOL CSmartCutMatcher::Test(int nSlot, const float* y)
{
  const int P = int(m_nOrder), L = m_nCompared;
  const float* b = m_bounds[nSlot];
  const float* p = m_prediction[nSlot];
  float score = 0.0f;
  for (int n = 0; n < L; ++n) {
    float d = std::fabs(y[P + n] - p[n]);
    // Also rejects NaN and a zero bound, so the division below has a positive divisor.
    if (!(d < b[n])) return FALSE;
    float r = d / b[n];
    score += r * r;
  }
  m_score[nSlot] = score;
  return TRUE;
}

int CSmartCutMatcher::Scan(const float* const* pLast, int C, const SHORT* pCandidates, int M, BOOL bBackward)
{
  const int P = int(m_nOrder), L = m_nCompared;
  for (int c = 0; c < C; ++c) Predict(c, pLast[c]);
  std::vector<float> y(P + L);
  BOOL bRun = FALSE;
  int nBest = M;
  float fBest = 0.0f;
  const int nFirst = bBackward ? M : 0;
  const int nStep = bBackward ? -1 : 1;
  const int nEnd = bBackward ? 0 : M - L;  // excluded
  // Going backward the first offset is M itself, which reads L frames beyond it; this is why the
  // caller supplies count + L frames.
  for (int i = nFirst; bBackward ? i > nEnd : i < nEnd; i += nStep) {
    BOOL bAccepted = TRUE;
    float fScore = 0.0f;
    for (int c = 0; c < C && bAccepted; ++c) {
      for (int n = 0; n < L; ++n) y[P + n] = float(pCandidates[(i + n) * C + c]);
      bAccepted = Test(c, y.data());
      fScore += m_score[c];
    }
    if (bAccepted) {
      if (!bRun) {
        bRun = TRUE;
        nBest = i;
        fBest = fScore;
      } else if (fScore < fBest) {
        nBest = i;
        fBest = fScore;
      }
    } else if (bRun) {
      // Accepted offsets 3, 4, 5 with scores 2.0, 1.1, 1.6 and a rejection at 6 give 4. A run
      // whose best is the starting offset would not move the edge, so it is dropped and the search
      // goes on.
      if (nBest != nFirst) return nBest;
      bRun = FALSE;
    }
  }
  if (!bBackward && bRun && nBest != nFirst) return nBest;
  return M;
}

int CSmartCutMatcher::ScanMono(const float* pLast, const SHORT* pCandidates, int nCount, BOOL bBackward)
{
  const float* last[1] = {pLast};
  return Scan(last, 1, pCandidates, nCount, bBackward);
}

int CSmartCutMatcher::ScanStereo(const float* pLast0, const float* pLast1, const SHORT* pCandidates,
                                 int nCount, BOOL bBackward)
{
  const float* last[2] = {pLast0, pLast1};
  return Scan(last, 2, pCandidates, nCount, bBackward);
}

int CSmartCutMatcher::Match(const SHORT* pHistory, const SHORT* pCandidates, int nCount, BOOL bBackward)
{
  const int H = int(m_nHistory), P = int(m_nOrder);
  const int C = m_format.nChannels;
  if (C != 1 && C != 2) return nCount;
  // The channels lie one after the other, H samples each, so x + 2 * H - P is the tail of channel
  // 1. H must not be below P.
  std::vector<float> x(size_t(H) * C);
  SamplesToFloatChannels(H, C, 16, pHistory, x.data());
  if (C == 1) {
    FitModel(x.data());
    return ScanMono(x.data() + H - P, pCandidates, nCount, bBackward);
  }
  FitModel(x.data() + H);
  std::memcpy(m_coefficients[1], m_coefficients[0], sizeof(m_coefficients[0]));
  std::memcpy(m_bounds[1], m_bounds[0], sizeof(m_bounds[0]));
  FitModel(x.data());
  return ScanStereo(x.data() + H - P, x.data() + 2 * H - P, pCandidates, nCount, bBackward);
}
