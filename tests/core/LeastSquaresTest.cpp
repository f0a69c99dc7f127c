// The shared solvers against known answers and against each other: Burg's method on a known
// autoregressive process, the Levinson recursion and the banded factorisation against the dense
// Cholesky solve of the same equations; the factorisations four rows or columns at a time against
// the plain one by one, and the filter's outputs four at a time against one by one, to the bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "core/LeastSquares.h"

namespace {

// y = A x for a row-major symmetric A whose upper triangle is set.
std::vector<double> Times(const std::vector<double>& A, const std::vector<double>& x)
{
  const size_t n = x.size();
  std::vector<double> y(n, 0.0);
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j) y[i] += A[std::min(i, j) * n + std::max(i, j)] * x[j];
  return y;
}

// A symmetric positive definite band matrix of half-bandwidth K (0 outside the band).
std::vector<double> BandMatrix(int n, int K, unsigned seed)
{
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> A(size_t(n) * n, 0.0);
  for (int i = 0; i < n; ++i) {
    A[size_t(i) * n + i] = 2.0 * K + 1.0 + u(gen);  // diagonally dominant
    for (int j = i + 1; j <= std::min(n - 1, i + K); ++j)
      A[size_t(i) * n + j] = A[size_t(j) * n + i] = u(gen);
  }
  return A;
}

TEST(LeastSquaresTest, BurgFindsTheFilterOfAnAutoregressiveProcess)
{
  // x[t] = 1.6 x[t-1] - 0.8 x[t-2] + e[t]: the prediction-error filter is (1, -1.6, 0.8).
  std::mt19937 gen(7);
  std::normal_distribution<double> e(0.0, 1.0);
  std::vector<double> x(4000, 0.0);
  for (size_t t = 2; t < x.size(); ++t) x[t] = 1.6 * x[t - 1] - 0.8 * x[t - 2] + e(gen);
  const std::vector<double> a = BurgPredictor(x, 2);
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[0], 1.0);
  EXPECT_NEAR(a[1], -1.6, 0.02);
  EXPECT_NEAR(a[2], 0.8, 0.02);
  // Too short, or without energy: no prediction beyond a[0].
  EXPECT_EQ(BurgPredictor({5.0}, 4), std::vector<double>{1.0});
  EXPECT_EQ(BurgPredictor(std::vector<double>(50, 0.0), 4), std::vector<double>{1.0});
}

TEST(LeastSquaresTest, LevinsonSolvesTheNormalEquationsAsCholeskyDoes)
{
  std::mt19937 gen(3);
  std::normal_distribution<double> e(0.0, 1.0);
  std::vector<double> x(3000, 0.0);
  for (size_t t = 3; t < x.size(); ++t) x[t] = 0.9 * x[t - 1] - 0.5 * x[t - 2] + 0.2 * x[t - 3] + e(gen);
  const int p = 6;
  std::vector<double> lags(p + 1, 0.0);
  for (int L = 0; L <= p; ++L)
    for (size_t i = 0; i + L < x.size(); ++i) lags[L] += x[i] * x[i + L];
  float R[p + 2] = {};
  for (int L = 0; L <= p; ++L) R[L + 1] = float(lags[L] / lags[0]);
  float a[p], k[p], scratch[p], E = 0;
  ASSERT_TRUE(LevinsonRecursion(R, p, a, k, scratch, E));
  // The Toeplitz system sum_j R(|i - j|) a_j = -R(i), i = 1 .. p.
  std::vector<double> T(p * p), b(p);
  for (int i = 0; i < p; ++i) {
    b[i] = -double(R[i + 2]);
    for (int j = 0; j < p; ++j) T[i * p + j] = R[std::abs(i - j) + 1];
  }
  ASSERT_TRUE(CholeskySolve(T.data(), p, 0.0, b.data()));
  for (int i = 0; i < p; ++i) EXPECT_NEAR(a[i], b[i], 1e-4) << i;
  EXPECT_GT(E, 0.0f);
  const float silent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  EXPECT_FALSE(LevinsonRecursion(silent, 2, a, k, scratch, E));
}

TEST(LeastSquaresTest, CholeskySolvesWithLoadAndLeavesOutOrRefusesAThinColumn)
{
  const int n = 5;
  const std::vector<double> A = BandMatrix(n, n - 1, 11), x = {1.0, -2.0, 0.5, 3.0, -1.0};
  for (const double dLoad : {0.0, 0.75}) {
    std::vector<double> M = A, b = Times(A, x);
    for (int i = 0; i < n; ++i) b[i] += dLoad * x[i];
    ASSERT_TRUE(CholeskySolve(M.data(), n, dLoad, b.data()));
    for (int i = 0; i < n; ++i) EXPECT_NEAR(b[i], x[i], 1e-12) << "load " << dLoad << " unknown " << i;
  }
  // Column 2 vanishes: refused, or its unknown left out and the others solved without it.
  std::vector<double> Z = A;
  for (int i = 0; i < n; ++i) Z[size_t(i) * n + 2] = Z[size_t(2) * n + i] = 0.0;
  std::vector<double> without = x;
  without[2] = 0.0;
  const std::vector<double> b = Times(Z, without);
  std::vector<double> M = Z, c = b;
  EXPECT_FALSE(CholeskySolve(M.data(), n, 0.0, c.data()));
  M = Z, c = b;
  ASSERT_TRUE(CholeskySolve(M.data(), n, 0.0, c.data(), ThinPivot::leaveOut, 1e-9));
  for (int i = 0; i < n; ++i) EXPECT_NEAR(c[i], without[i], 1e-12) << i;
}

TEST(LeastSquaresTest, BandedCholeskyEqualsTheDenseSolve)
{
  for (const int K : {1, 3, 8}) {
    const int n = 40;
    const std::vector<double> A = BandMatrix(n, K, unsigned(K));
    std::vector<double> band(size_t(n) * (K + 1), 0.0), rhs(n);
    for (int i = 0; i < n; ++i) {
      rhs[i] = std::sin(0.3 * i);
      for (int d = 0; d <= std::min(K, n - 1 - i); ++d)
        band[size_t(i) * (K + 1) + d] = A[size_t(i + d) * n + i];
    }
    std::vector<double> M = A, dense = rhs, banded = rhs;
    ASSERT_TRUE(CholeskySolve(M.data(), n, 1e-3, dense.data()));
    ASSERT_TRUE(BandedCholeskySolve(band.data(), n, K, 1e-3, banded.data()));
    for (int i = 0; i < n; ++i) EXPECT_NEAR(banded[i], dense[i], 1e-12) << "K " << K << " unknown " << i;
  }
  std::vector<double> notPositive = {1.0, 0.0, -1.0, 0.0}, b = {1.0, 1.0};
  EXPECT_FALSE(BandedCholeskySolve(notPositive.data(), 2, 1, 0.0, b.data()));
}

// The plain dense solve, row by row, each sum of products as InnerProduct forms it.
void PlainDenseSolve(std::vector<double>& A, int n, double dLoad, std::vector<double>& b)
{
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) {
      const double s =
        (j == i ? dLoad : 0.0) + A[size_t(j) * n + i] - InnerProduct(&A[size_t(i) * n], &A[size_t(j) * n], j);
      A[size_t(i) * n + j] = j == i ? std::sqrt(s) : s / A[size_t(j) * n + j];
    }
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < i; ++k) b[i] -= A[size_t(i) * n + k] * b[k];
    b[i] /= A[size_t(i) * n + i];
  }
  for (int i = n - 1; i >= 0; --i) {
    for (int k = i + 1; k < n; ++k) b[i] -= A[size_t(k) * n + i] * b[k];
    b[i] /= A[size_t(i) * n + i];
  }
}

// Column by column: each column scaled by its pivot, then subtracted from every later column it
// reaches.
void PlainBandedSolve(std::vector<double>& band, int n, int K, double dLoad, std::vector<double>& b)
{
  const int W = K + 1;
  auto last = [&](int j) { return std::min(K, n - 1 - j); };
  for (int j = 0; j < n; ++j) band[size_t(j) * W] += dLoad;
  for (int j = 0; j < n; ++j) {
    double* col = &band[size_t(j) * W];
    col[0] = std::sqrt(col[0]);
    const double r = 1.0 / col[0];
    for (int d = 1; d <= last(j); ++d) col[d] *= r;
    for (int t = j + 1; t <= j + last(j); ++t)
      for (int d = 0; d <= last(j) - (t - j); ++d) band[size_t(t) * W + d] -= col[t - j + d] * col[t - j];
  }
  for (int j = 0; j < n; ++j) {
    b[j] *= 1.0 / band[size_t(j) * W];
    for (int d = 1; d <= last(j); ++d) b[j + d] -= band[size_t(j) * W + d] * b[j];
  }
  for (int i = n - 1; i >= 0; --i) {
    const int m = last(i);
    double s = b[i];
    if (m > 1) s -= InnerProduct(&band[size_t(i) * W + 2], &b[i + 2], m - 1);
    if (m > 0) s -= band[size_t(i) * W + 1] * b[i + 1];
    b[i] = s * (1.0 / band[size_t(i) * W]);
  }
}

// The solves of every build against the plain ones.
void FactoriseAsThePlainSolves()
{
  for (const int n : {1, 2, 3, 4, 5, 7, 8, 9, 13, 64, 67}) {
    std::vector<double> A = BandMatrix(n, n - 1, unsigned(n)), b(n), M = A, c;
    for (int i = 0; i < n; ++i) b[i] = std::cos(0.7 * i);
    c = b;
    ASSERT_TRUE(CholeskySolve(M.data(), n, 1e-6, c.data()));
    PlainDenseSolve(A, n, 1e-6, b);
    EXPECT_EQ(b, c) << "dense, " << n << " unknowns";
  }
  for (const int K : {1, 2, 3, 4, 5, 8, 64})
    for (const int n : {1, 3, 4, 6, 9, 12, 70, 150}) {
      const std::vector<double> A = BandMatrix(n, K, unsigned(n * K));
      std::vector<double> band(size_t(n) * (K + 1), 0.0), b(n);
      for (int i = 0; i < n; ++i) {
        b[i] = std::sin(0.3 * i);
        for (int d = 0; d <= std::min(K, n - 1 - i); ++d)
          band[size_t(i) * (K + 1) + d] = A[size_t(i + d) * n + i];
      }
      std::vector<double> factored = band, c = b;
      ASSERT_TRUE(BandedCholeskySolve(factored.data(), n, K, 1e-6, c.data()));
      PlainBandedSolve(band, n, K, 1e-6, b);
      EXPECT_EQ(b, c) << "band " << K << ", " << n << " unknowns";
    }
}

// Runs check in every build of the sums of products this processor has, and puts the best back.
void InEveryBuild(const std::function<void()>& check)
{
  const ProductsBuild best = GetProductsBuild();
  for (const ProductsBuild build : {ProductsBuild::generic, ProductsBuild::avx2}) {
    if (!SetProductsBuild(build)) continue;
    SCOPED_TRACE(build == ProductsBuild::avx2 ? "AVX2 build" : "generic build");
    check();
  }
  SetProductsBuild(best);
}

TEST(LeastSquaresTest, InnerProductsSumInFourPartialSums)
{
  std::mt19937 gen(5);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> x(80);
  for (double& v : x) v = u(gen);
  for (int n = 0; n <= 13; ++n) {
    double s[4] = {};
    for (int m = 0; m < n; ++m) s[m < (n & ~3) ? m % 4 : 0] += x[m + 20] * x[m + 40];
    EXPECT_EQ((s[0] + s[1]) + (s[2] + s[3]), InnerProduct(&x[20], &x[40], n)) << n << " terms";
  }
  InEveryBuild([&] {
    for (const int nLags : {0, 3, 4, 6, 17}) {
      std::vector<double> r(nLags + 1);
      LaggedProducts(&x[20], 37, nLags, r.data());
      for (int j = 0; j <= nLags; ++j) EXPECT_EQ(InnerProduct(&x[20], &x[20 - j], 37), r[j]) << "lag " << j;
    }
  });
}

TEST(LeastSquaresTest, FilterOutputsSumInTheFiltersOrder)
{
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> x(90), b(18);
  for (double& v : x) v = u(gen);
  for (double& v : b) v = u(gen);
  InEveryBuild([&] {
    for (const int K : {0, 5, 17})
      for (const int nOut : {0, 1, 3, 4, 7, 9}) {
        std::vector<double> e(x.size(), 0.0);
        FilterOutputs(x.data(), b.data(), K, 30, 30 + nOut - 1, e.data());
        for (int t = 30; t < 30 + nOut; ++t) {
          double s = 0.0;
          for (int k = 0; k <= K; ++k) s += b[k] * x[t - k];
          EXPECT_EQ(s, e[t]) << "order " << K << ", output " << t - 30 << " of " << nOut;
        }
        EXPECT_EQ(0.0, e[30 + nOut]) << "order " << K << ": written past the last output";
      }
  });
}

TEST(LeastSquaresTest, BlocksOfFourFactoriseToTheBitAsThePlainSolves)
{
  InEveryBuild(FactoriseAsThePlainSolves);
}

TEST(LeastSquaresTest, MedianOfOddEvenAndNoValues)
{
  const struct {
    std::vector<double> values;
    double median;
  } rows[] = {
    {{}, 0.0}, {{3.0}, 3.0}, {{1.0, 5.0, 2.0}, 2.0}, {{4.0, 1.0, 3.0, 2.0}, 2.5}, {{-1.0, 100.0}, 49.5}};
  for (const auto& row : rows) {
    std::vector<double> v = row.values;
    EXPECT_EQ(Median(v), row.median) << v.size() << " values";
  }
}

}  // namespace

// Every rank of sets with runs of equal values, zeros, one value repeated throughout, and sizes
// about the small-set end and the buffers' capacity, against the standard selection.
TEST(LeastSquaresTest, NthSmallestIsTheStandardSelectionsValue)
{
  std::mt19937 rng(7);
  for (const int n : {1, 2, 7, 8, 9, 17, 100, 256, 1024, 1100})
    for (const int levels : {1, 3, 1000000}) {
      std::uniform_int_distribution<int> level(0, levels - 1);
      std::vector<double> v(size_t(n), 0.0);
      for (double& x : v) x = levels == 1 ? 4.0 : double(level(rng)) * double(level(rng)) * 0.25;
      const int step = n > 300 ? 37 : 1;
      for (int k = 0; k < n; k += step) {
        std::vector<double> w = v;
        std::nth_element(w.begin(), w.begin() + k, w.end());
        ASSERT_EQ(NthSmallest(v.data(), n, k), w[size_t(k)])
          << n << " values, " << levels << " levels, rank " << k;
      }
    }
}
