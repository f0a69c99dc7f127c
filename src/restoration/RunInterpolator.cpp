// CRunInterpolator: least-squares autoregressive interpolation of a long gap.

#include "restoration/RunInterpolator.h"

#include "core/LeastSquares.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Offsets of the work area's parts, in doubles.
enum : size_t {
  W_X = 0,
  W_ERR = W_X + CRunInterpolator::MAX_COUNT,
  W_BAND = W_ERR + CRunInterpolator::MAX_COUNT,
  W_RHS = W_BAND + (size_t)CRunInterpolator::MAX_GAP * (CRunInterpolator::ORDER + 1),
  W_NORMAL = W_RHS + CRunInterpolator::MAX_GAP,
  W_CROSS = W_NORMAL + (size_t)CRunInterpolator::ORDER * CRunInterpolator::ORDER,
  W_B = W_CROSS + CRunInterpolator::ORDER,
  W_HOLD = W_B + CRunInterpolator::ORDER + 1,
  W_ACF = W_HOLD + CRunInterpolator::MAX_GAP,
  W_LAGS = W_ACF + CRunInterpolator::ORDER + 1,
  W_EDGES = W_LAGS + CRunInterpolator::ORDER + 1,
  W_WEIGHT = W_EDGES + 4 * (CRunInterpolator::ORDER + 1),
  W_SUM = W_WEIGHT + CRunInterpolator::MAX_GAP,
  W_BAND0 = W_SUM + CRunInterpolator::MAX_GAP,
  W_RHS0 = W_BAND0 + (size_t)CRunInterpolator::MAX_GAP * (CRunInterpolator::ORDER + 1),
  W_END = W_RHS0 + CRunInterpolator::MAX_GAP
};

// The entries of a lower band of n columns and half-bandwidth K that hold the
// matrix (column j from its diagonal to row j + K or n - 1), from one work
// area to another.
void CopyBand(const double* from, int n, int K, double* to)
{
  const int W = K + 1;
  for (int j = 0; j < n; j++)
    std::copy(from + (size_t)j * W, from + (size_t)j * W + std::min(K, n - 1 - j) + 1, to + (size_t)j * W);
}

// Equations of order K within a known stretch of nLength samples.
int Equations(int nLength, int K)
{
  return std::max(0, nLength - K);
}

// Rows 2 .. K of the normal matrix R (K by K, entry (i, j) at R[(i - 1) * K + j - 1], j >= i)
// from row 1: each entry is its upper-left neighbour plus the products of the samples that enter
// at each stretch's start less those that leave at its end (enter[s][j], leave[s][j] the samples
// j back). Four columns at a time, in the solvers' AVX2 build where they have it.
typedef double FourLanes __attribute__((vector_size(32)));

template <ProductsBuild kBuild>
void NormalRows(double* R, int K, const double* const enter[2], const double* const leave[2])
{
  for (int i = 2; i <= K; i++) {
    double* row = R + (i - 1) * K;
    const double* above = R + (i - 2) * K;
    const double e0 = enter[0][i], l0 = leave[0][i], e1 = enter[1][i], l1 = leave[1][i];
    int j = i;
    for (; j + 3 <= K; j += 4) {
      FourLanes a, E0, L0, E1, L1;
      std::memcpy(&a, above + j - 2, sizeof a);
      std::memcpy(&E0, enter[0] + j, sizeof E0);
      std::memcpy(&L0, leave[0] + j, sizeof L0);
      std::memcpy(&E1, enter[1] + j, sizeof E1);
      std::memcpy(&L1, leave[1] + j, sizeof L1);
      const FourLanes v = a + ((0.0 + (e0 * E0 - l0 * L0)) + (e1 * E1 - l1 * L1));
      std::memcpy(row + j - 1, &v, sizeof v);
    }
    for (; j <= K; j++)
      row[j - 1] = above[j - 2] +
                   ((0.0 + (e0 * enter[0][j] - l0 * leave[0][j])) + (e1 * enter[1][j] - l1 * leave[1][j]));
  }
}

template void NormalRows<ProductsBuild::generic>(double*, int, const double* const[2],
                                                 const double* const[2]);
#pragma GCC push_options
#pragma GCC target("avx2")
template void NormalRows<ProductsBuild::avx2>(double*, int, const double* const[2], const double* const[2]);
#pragma GCC pop_options

}  // namespace

size_t CRunInterpolator::WorkDoubles()
{
  return W_END;
}

int CRunInterpolator::OrderFor(int nBefore, int nAfter)
{
  // At least three equations per coefficient.
  for (int K = std::min<int>({ORDER, nBefore, nAfter}); K >= 4; K--)
    if (Equations(nBefore, K) + Equations(nAfter, K) >= 3 * K) return K;
  return 0;
}

BOOL CRunInterpolator::Repair(float* v, int nCount, int nGapStart, int nGap, int nNear) const
{
  int K = 0;
  double mean = 0.0;
  if (!Interpolate(v, nCount, nGapStart, nGap, K, mean)) return FALSE;
  const double* x = m_pWork + W_X;
  const double* b = m_pWork + W_B;
  double* u = m_pWork + W_RHS;
  double* y = m_pWork + W_HOLD;
  double* w = m_pWork + W_WEIGHT;
  for (int i = 0; i < nGap; i++) y[i] = v[nGapStart + i] - mean;
  // The model's mean square prediction error over the known windows (the
  // nNear next to the gap on either side), and the power of the known
  // samples (the gap's are 0).
  const int g1 = nGapStart + nGap;
  const int nReach = nNear > 0 ? nNear : nCount;
  const int stretch[2][2] = {{std::max(K, nGapStart - nReach), nGapStart - 1},
                             {g1 + K, std::min(nCount - 1, g1 + K + nReach)}};
  double* e = m_pWork + W_ERR;
  double err = 0.0;
  int nErr = 0;
  for (const auto& s : stretch) {
    FilterOutputs(x, b, K, s[0], s[1], e);
    for (int t = s[0]; t <= s[1]; t++, nErr++) err += e[t] * e[t];
  }
  err = std::max(nErr > 0 ? err / nErr : 0.0, 1e-6);
  const double sound = InnerProduct(x, x, nCount) / (nCount - nGap);
  // Each pass takes the disturbance's power about each sample from the run
  // as read less the last solution (at first the fill), and solves again. A
  // sample under a disturbance of more than REPAIR_DROP times the power of
  // the sound carries nothing of it, and its offset would only pull the
  // solution: it counts for nothing.
  double* sum = m_pWork + W_SUM;
  for (int pass = 0; pass < REPAIR_PASSES; pass++) {
    // The running sum of the squared distances.
    for (int i = 0; i < nGap; i++) sum[i] = (y[i] - u[i]) * (y[i] - u[i]) + (i > 0 ? sum[i - 1] : 0.0);
    bool bAny = false;
    for (int i = 0; i < nGap; i++) {
      const int i0 = std::max(0, i - REPAIR_REACH), i1 = std::min(nGap - 1, i + REPAIR_REACH);
      const double power = (sum[i1] - (i0 > 0 ? sum[i0 - 1] : 0.0)) / (i1 - i0 + 1);
      w[i] = power > REPAIR_DROP * sound ? 0.0 : err / std::max(power, 1e-3 * err);
      bAny = bAny || w[i] > 0.0;
    }
    // Nothing as read counts about the fill: the fill stands.
    if (!bAny && pass == 0) break;
    // The last solution, for the weights' next pass or to see the solution settle.
    std::copy(u, u + nGap, sum);
    std::copy(y, y + nGap, u);
    if (!SolveWeighted(nGap, K, u, w)) return FALSE;
    double move = 0.0;
    for (int i = 0; i < nGap; i++) move = std::max(move, std::fabs(u[i] - sum[i]));
    if (move < REPAIR_SETTLED) break;
  }
  // No sample leaves both the range of the known samples (and RANGE_MARGIN
  // of it) and its own value as read.
  double lo = 0.0, hi = 0.0;
  for (int t = 0; t < nCount; t++) {
    lo = std::min(lo, x[t]);
    hi = std::max(hi, x[t]);
  }
  const double margin = RANGE_MARGIN * (hi - lo);
  for (int i = 0; i < nGap; i++)
    v[nGapStart + i] =
      (float)(std::clamp(u[i], std::min(lo - margin, y[i]), std::max(hi + margin, y[i])) + mean);
  return TRUE;
}

BOOL CRunInterpolator::Fill(float* v, int nCount, int nGapStart, int nGap) const
{
  int K = 0;
  double mean = 0.0;
  if (!Interpolate(v, nCount, nGapStart, nGap, K, mean)) return FALSE;
  const double* u = m_pWork + W_RHS;
  for (int i = 0; i < nGap; i++) v[nGapStart + i] = (float)(u[i] + mean);
  return TRUE;
}

BOOL CRunInterpolator::Interpolate(const float* v, int nCount, int nGapStart, int nGap, int& K,
                                   double& mean) const
{
  if (!m_pWork || nGap < 1 || nGap > MAX_GAP || nCount > MAX_COUNT || nGapStart < 0 ||
      nGapStart + nGap > nCount)
    return FALSE;
  const int g1 = nGapStart + nGap;
  K = OrderFor(nGapStart, nCount - g1);
  if (K == 0) return FALSE;
  double* x = m_pWork + W_X;
  // The known samples about their mean; the gap at 0. The sums and bounds stay in locals, which
  // no store to x can change.
  double sum = 0.0;
  for (int t = 0; t < nGapStart; t++) sum += v[t];
  for (int t = g1; t < nCount; t++) sum += v[t];
  const double mu = sum / (nCount - nGap);
  mean = mu;
  double lo = 0.0, hi = 0.0;
  for (int t = 0; t < nCount; t++) {
    const double xt = t < nGapStart || t >= g1 ? v[t] - mu : 0.0;
    x[t] = xt;
    lo = std::min(lo, xt);
    hi = std::max(hi, xt);
  }
  const double margin = RANGE_MARGIN * (hi - lo), lower = lo - margin, upper = hi + margin;
  double* b = m_pWork + W_B;
  double* u = m_pWork + W_RHS;
  // A model near its stability bound can swing between the sides far past
  // the sound around the gap: a fill that leaves the range of the known
  // samples is tried again at half the order, and dropped below MIN_ORDER.
  for (;; K /= 2) {
    if (K < MIN_ORDER) return FALSE;
    if (!EstimateModel(x, nCount, nGapStart, g1, K, b) || !SolveGap(x, nCount, nGapStart, nGap, K, b, u))
      return FALSE;
    BOOL bInside = TRUE;
    for (int i = 0; i < nGap && bInside; i++) bInside = u[i] >= lower && u[i] <= upper;
    if (bInside) break;
  }
  return TRUE;
}

// The prediction-error filter b[0 .. K] (b[0] = 1) fitted by least squares
// to the windows that lie wholly before the gap or wholly after it.
BOOL CRunInterpolator::EstimateModel(const double* x, int nCount, int g0, int g1, int K, double* b) const
{
  double* R = m_pWork + W_NORMAL;
  double* r = m_pWork + W_CROSS;
  // The stretches of whole windows on either side of the gap: t from s[0] to s[1].
  const int stretch[2][2] = {{K, g0 - 1}, {g1 + K, nCount - 1}};
  // The first row, c0 = sum of x[t] x[t - j] for j = 0 .. K, costs K per
  // sample; every other entry follows from its upper-left neighbour, the
  // same sums one sample earlier: R(i, j) = R(i - 1, j - 1) plus the
  // products that enter at each stretch's start, less those that leave at
  // its end.
  double c0 = 0.0;
  std::fill(r, r + K, 0.0);
  double* lags = m_pWork + W_LAGS;
  for (const auto& s : stretch) {
    const int n = s[1] - s[0] + 1;
    if (n <= 0) continue;
    LaggedProducts(x + s[0], n, K, lags);
    c0 += lags[0];
    for (int j = 1; j <= K; j++) r[j - 1] += lags[j];
  }
  // The samples j back from each stretch's start (enter[j]) and from the
  // sample past its end (leave[j]); a missing stretch's are 0 and add
  // nothing.
  double* enter[2] = {m_pWork + W_EDGES, m_pWork + W_EDGES + 2 * (K + 1)};
  double* leave[2] = {enter[0] + K + 1, enter[1] + K + 1};
  std::fill(enter[0], enter[0] + 4 * (K + 1), 0.0);
  int nStretches = 0;
  for (const auto& s : stretch) {
    if (s[1] < s[0]) continue;
    for (int j = 0; j <= K; j++) {
      enter[nStretches][j] = x[s[0] - j];
      leave[nStretches][j] = x[s[1] + 1 - j];
    }
    nStretches++;
  }
  // Entry (i, j) less its upper-left neighbour.
  auto edges = [&](int i, int j) {
    return (0.0 + (enter[0][i] * enter[0][j] - leave[0][i] * leave[0][j])) +
           (enter[1][i] * enter[1][j] - leave[1][i] * leave[1][j]);
  };
  for (int j = 1; j <= K; j++) R[j - 1] = (j == 1 ? c0 : r[j - 2]) + edges(1, j);
  if (GetProductsBuild() == ProductsBuild::avx2)
    NormalRows<ProductsBuild::avx2>(R, K, enter, leave);
  else
    NormalRows<ProductsBuild::generic>(R, K, enter, leave);
  // A light diagonal load keeps the system solvable over silence or a pure tone.
  double trace = 0.0;
  for (int i = 0; i < K; i++) trace += R[i * K + i];
  const double load = 1e-12 * trace / K + 1e-12;
  // The normal equations R a = r, a into b[1 ..], solved as a band as wide as R: row i's entries
  // from its diagonal on, moved to the row's start, are column i's from the diagonal down.
  for (int i = 1; i < K; i++) std::copy(R + i * K + i, R + (i + 1) * K, R + i * K);
  std::copy(r, r + K, b + 1);
  if (!BandedCholeskySolve(R, K, K - 1, load, b + 1)) return FALSE;
  b[0] = 1.0;
  for (int i = 1; i <= K; i++) b[i] = -b[i];
  return TRUE;
}

// The gap's values u[0 .. nGap - 1] that minimise the squared prediction
// errors of every window t - K .. t within the samples that holds a gap
// sample: a banded system of bandwidth K, solved by Cholesky.
BOOL CRunInterpolator::SolveGap(const double* x, int nCount, int g0, int nGap, int K, const double* b,
                                double* u) const
{
  const int tFirst = std::max(K, g0), tLast = std::min(nCount - 1, g0 + nGap - 1 + K);
  // The errors of those windows with the gap at 0.
  double* e = m_pWork + W_ERR;
  FilterOutputs(x, b, K, tFirst, tLast, e);
  // The system's lower band: entry (i, i - d) at band[(i - d) * (K + 1) + d]; where
  // every window of the pair lies within tFirst .. tLast it is the filter's
  // autocorrelation at lag d.
  double* band = m_pWork + W_BAND;
  const int W = K + 1;
  double* acf = m_pWork + W_ACF;
  for (int d = 0; d <= K; d++) {
    double m = 0.0;
    for (int k = 0; k + d <= K; k++) m += b[k] * b[k + d];
    acf[d] = m;
  }
  // The right-hand side: u[i] less the errors of the windows over gap sample
  // i, each weighed by its coefficient there; four samples side by side where
  // all their windows lie within tFirst .. tLast.
  int iNext = 0;
  for (int i = 0; i + 3 < nGap && g0 + i >= tFirst && g0 + i + 3 + K <= tLast; i += 4, iNext = i) {
    const double* ei = e + g0 + i;
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    for (int k = 0; k <= K; k++) {
      s0 -= b[k] * ei[k];
      s1 -= b[k] * ei[k + 1];
      s2 -= b[k] * ei[k + 2];
      s3 -= b[k] * ei[k + 3];
    }
    u[i] = s0;
    u[i + 1] = s1;
    u[i + 2] = s2;
    u[i + 3] = s3;
  }
  for (int i = iNext; i < nGap; i++) {
    const int pi = g0 + i;
    double s = 0.0;
    for (int t = std::max(pi, tFirst); t <= std::min(pi + K, tLast); t++) s -= b[t - pi] * e[t];
    u[i] = s;
  }
  for (int i = 0; i < nGap; i++) {
    const int pi = g0 + i;
    for (int d = 0; d <= std::min(i, K); d++) {
      const int pj = pi - d;  // pj <= pi: windows t from pi to pj + K
      if (pi >= tFirst && pj + K <= tLast) {
        band[(i - d) * W + d] = acf[d];
        continue;
      }
      double m = 0.0;
      for (int t = std::max(pi, tFirst); t <= std::min(pj + K, tLast); t++) m += b[t - pi] * b[t - pj];
      band[(i - d) * W + d] = m;
    }
  }
  // The system before its factorisation, for the weighted solutions.
  CopyBand(band, nGap, K, m_pWork + W_BAND0);
  std::copy(u, u + nGap, m_pWork + W_RHS0);
  return BandedCholeskySolve(band, nGap, K, 1e-12 * band[0] + 1e-12, u);
}

BOOL CRunInterpolator::SolveWeighted(int nGap, int K, double* u, const double* w) const
{
  const int W = K + 1;
  double* band = m_pWork + W_BAND;
  const double* band0 = m_pWork + W_BAND0;
  const double* rhs0 = m_pWork + W_RHS0;
  CopyBand(band0, nGap, K, band);
  for (int i = 0; i < nGap; i++) {
    u[i] = rhs0[i] + w[i] * u[i];
    band[i * W] += w[i];
  }
  return BandedCholeskySolve(band, nGap, K, 1e-12 * band0[0] + 1e-12, u);
}
