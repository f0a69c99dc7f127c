#include "core/LeastSquares.h"

#include <algorithm>
#include <cmath>

std::vector<double> BurgPredictor(const std::vector<double>& x, int nOrder)
{
  std::vector<double> a(1, 1.0);
  if (x.size() < 2) return a;
  std::vector<double> f(x.begin() + 1, x.end()), b(x.begin(), x.end() - 1);
  for (int m = 0; m < nOrder && !f.empty(); ++m) {
    double num = 0, den = 0;
    for (size_t i = 0; i < f.size(); ++i) {
      num += f[i] * b[i];
      den += f[i] * f[i] + b[i] * b[i];
    }
    if (!(den > 0)) break;
    const double k = -2.0 * num / den;
    a.push_back(0.0);
    const std::vector<double> old = a;
    for (size_t i = 0; i < a.size(); ++i) a[i] = old[i] + k * old[a.size() - 1 - i];
    // The next order's errors: forward errors lose their first, backward errors their last.
    for (size_t i = 0; i < f.size(); ++i) {
      const double fi = f[i], bi = b[i];
      f[i] = fi + k * bi;
      b[i] = bi + k * fi;
    }
    f.erase(f.begin());
    b.pop_back();
  }
  return a;
}

bool LevinsonRecursion(const float* R, int p, float* a, float* k, float* old, float& E)
{
  E = R[1];
  if (!(E > 0.0f)) return false;
  k[0] = -R[2] / R[1];
  a[0] = k[0];
  E = E * (1.0f - k[0] * k[0]);
  for (int m = 2; m <= p; ++m) {
    float s = R[m + 1];
    for (int i = 1; i <= m - 1; ++i) s += a[i - 1] * R[m - i + 1];
    const float km = -s / E;
    for (int i = 0; i < m - 1; ++i) old[i] = a[i];
    for (int i = 1; i <= m - 1; ++i) a[i - 1] = old[i - 1] + km * old[m - i - 1];
    a[m - 1] = km;
    k[m - 1] = km;
    E = E * (1.0f - km * km);
    if (!(E > 0.0f)) return false;
  }
  return true;
}

namespace {

// InnerProduct's four partial sums, lane l for the terms m = l (mod 4). Lane-wise products and
// sums give the same bits in every build: the generic one runs each as two of its own.
typedef double Quad __attribute__((vector_size(32)));
// The helpers taking or giving a Quad are always inlined: no call passes one, whatever the build's
// ABI. (The compiler may warn of it at the end of the file, so the warning is off to its end.)
#pragma GCC diagnostic ignored "-Wpsabi"

[[gnu::always_inline]] inline Quad LoadQuad(const double* p)
{
  Quad v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}

// InnerProduct's sums s carried on from term m to its end, and its total.
[[gnu::always_inline]] inline double FinishProduct(Quad s, const double* a, const double* b, int m, int n)
{
  for (; m + 4 <= n; m += 4) s += LoadQuad(a + m) * LoadQuad(b + m);
  double s0 = s[0];
  for (; m < n; ++m) s0 += a[m] * b[m];
  return (s0 + s[1]) + (s[2] + s[3]);
}

[[gnu::always_inline]] inline double Sum(const double* a, const double* b, int n)
{
  return FinishProduct(Quad{}, a, b, 0, n);
}

// Adds the products of rows a0 .. a3 with b, terms m0 to n - 1 (both multiples of four), to their
// four-lane partial sums s0 .. s3: InnerProduct's sums for four rows side by side.
[[gnu::always_inline]] inline void AddFourProducts(const double* a0, const double* a1, const double* a2,
                                                   const double* a3, const double* b, int m0, int n, Quad& s0,
                                                   Quad& s1, Quad& s2, Quad& s3)
{
  for (int m = m0; m < n; m += 4) {
    const Quad bm = LoadQuad(b + m);
    s0 += LoadQuad(a0 + m) * bm;
    s1 += LoadQuad(a1 + m) * bm;
    s2 += LoadQuad(a2 + m) * bm;
    s3 += LoadQuad(a3 + m) * bm;
  }
}

// The four rows' totals from their partial sums, lane 0 of each already carried on in first, added
// in InnerProduct's order.
[[gnu::always_inline]] inline Quad FourTotals(Quad first, Quad s0, Quad s1, Quad s2, Quad s3)
{
  return (first + Quad{s0[1], s1[1], s2[1], s3[1]}) +
         (Quad{s0[2], s1[2], s2[2], s3[2]} + Quad{s0[3], s1[3], s2[3], s3[3]});
}

// The inner products of a[r] with b over n[r] terms, r < 4, each summed exactly as InnerProduct
// sums it; side by side, the four wait on no addition of another.
[[gnu::always_inline]] inline void FourInnerProducts(const double* const a[4], const double* b,
                                                     const int n[4], double out[4])
{
  const int nCommon = std::min(std::min(n[0], n[1]), std::min(n[2], n[3])) & ~3;
  const double *a0 = a[0], *a1 = a[1], *a2 = a[2], *a3 = a[3];
  Quad s0 = {}, s1 = {}, s2 = {}, s3 = {};
  AddFourProducts(a0, a1, a2, a3, b, 0, nCommon, s0, s1, s2, s3);
  out[0] = FinishProduct(s0, a0, b, nCommon, n[0]);
  out[1] = FinishProduct(s1, a1, b, nCommon, n[1]);
  out[2] = FinishProduct(s2, a2, b, nCommon, n[2]);
  out[3] = FinishProduct(s3, a3, b, nCommon, n[3]);
}

bool HasAvx2()
{
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

ProductsBuild g_build = HasAvx2() ? ProductsBuild::avx2 : ProductsBuild::generic;

}  // namespace

ProductsBuild GetProductsBuild()
{
  return g_build;
}

bool SetProductsBuild(ProductsBuild build)
{
  if (build == ProductsBuild::avx2 && !HasAvx2()) return false;
  g_build = build;
  return true;
}

double InnerProduct(const double* a, const double* b, int n)
{
  return Sum(a, b, n);
}

// The solvers' bodies, compiled once per build (the AVX2 one below, with the products inlined).
namespace {

template <ProductsBuild kBuild>
void LaggedProductsIn(const double* x, int n, int nLags, double* r)
{
  int j = 0;
  for (; j + 4 <= nLags + 1; j += 4) {
    const double* lagged[4] = {x - j, x - j - 1, x - j - 2, x - j - 3};
    const int counts[4] = {n, n, n, n};
    FourInnerProducts(lagged, x, counts, r + j);
  }
  for (; j <= nLags; ++j) r[j] = Sum(x, x - j, n);
}

template <ProductsBuild kBuild>
void FilterOutputsIn(const double* x, const double* b, int K, int t0, int t1, double* e)
{
  int t = t0;
  // Eight at a time share each coefficient.
  for (; t + 7 <= t1; t += 8) {
    Quad s0 = {}, s1 = {};
    for (int k = 0; k <= K; ++k) {
      s0 += b[k] * LoadQuad(x + t - k);
      s1 += b[k] * LoadQuad(x + t + 4 - k);
    }
    __builtin_memcpy(e + t, &s0, sizeof s0);
    __builtin_memcpy(e + t + 4, &s1, sizeof s1);
  }
  for (; t + 3 <= t1; t += 4) {
    Quad s = {};
    for (int k = 0; k <= K; ++k) s += b[k] * LoadQuad(x + t - k);
    __builtin_memcpy(e + t, &s, sizeof s);
  }
  for (; t <= t1; ++t) {
    double s = 0.0;
    for (int k = 0; k <= K; ++k) s += b[k] * x[t - k];
    e[t] = s;
  }
}

template <ProductsBuild kBuild>
bool CholeskySolveIn(double* A, int n, double dLoad, double* b, ThinPivot thin, double dThin)
{
  // Row by row: the factor's entries (i, j), j <= i, into A[i * n + j]; a left-out column's are 0.
  // Entry (i, j) from the sum of the row's entries before j with row j's.
  auto entry = [&](int i, int j, double dSum) {
    const double s = (j == i ? dLoad : 0.0) + A[j * n + i] - dSum;
    if (j == i) {
      if (s <= dThin) {
        if (thin == ThinPivot::fail) return false;
        A[i * n + i] = 0.0;
      } else {
        A[i * n + i] = std::sqrt(s);
      }
    } else {
      A[i * n + j] = A[j * n + j] == 0.0 ? 0.0 : s / A[j * n + j];
    }
    return true;
  };
  // Lane r for row i0 + r: each column's four sums, and then its four entries, side by side.
  // Column j's sums run four at a time up to j's multiple of four, c = j % 4 terms past it: the
  // entries of the columns before j from that multiple on, kept in done[0 .. c - 1].
  auto column = [&](int i0, int j, Quad* done) __attribute__((always_inline))
  {
    const double *a0 = A + i0 * n, *a1 = a0 + n, *a2 = a1 + n, *a3 = a2 + n;
    const double* aj = A + j * n;
    const int c = j & 3, j0 = j - c;
    Quad s0 = {}, s1 = {}, s2 = {}, s3 = {};
    AddFourProducts(a0, a1, a2, a3, aj, 0, j0, s0, s1, s2, s3);
    Quad first = {s0[0], s1[0], s2[0], s3[0]};
    for (int m = 0; m < c; ++m) first += done[m] * aj[j0 + m];
    const Quad sums = FourTotals(first, s0, s1, s2, s3);
    // As entry() makes them, for a column before the row.
    const Quad sub = (Quad{} + LoadQuad(aj + i0)) - sums;
    const Quad e = aj[j] == 0.0 ? Quad{} : sub / aj[j];
    if (c < 3) done[c] = e;
    for (int r = 0; r < 4; ++r) A[(i0 + r) * n + j] = e[r];
  };
  // The entries of rows i0 .. i0 + nRows - 1 from column jFirst on.
  auto rest = [&](int i0, int nRows, int jFirst) {
    for (int i = i0; i < i0 + nRows; ++i)
      for (int j = jFirst; j <= i; ++j)
        if (!entry(i, j, Sum(A + i * n, A + j * n, j))) return false;
    return true;
  };
  // Four rows at a time take the columns before the first of them together; two blocks of rows
  // side by side where they can: the columns before the first block wait on none of its entries,
  // and each block's chain of columns then overlaps the other's.
  for (int i0 = 0; i0 < n; i0 += 4) {
    const int nRows = std::min(4, n - i0);
    if (nRows < 4) {
      if (!rest(i0, nRows, 0)) return false;
      continue;
    }
    const bool bPair = i0 + 8 <= n;
    Quad done[3], doneNext[3];
    for (int j = 0; j < i0; ++j) {
      column(i0, j, done);
      if (bPair) column(i0 + 4, j, doneNext);
    }
    if (!rest(i0, 4, i0)) return false;
    if (bPair) {
      for (int j = i0; j < i0 + 4; ++j) column(i0 + 4, j, doneNext);
      if (!rest(i0 + 4, 4, i0 + 4)) return false;
      i0 += 4;
    }
  }
  // L L' x = b; forwards four rows at a time up to the first of them.
  for (int i0 = 0; i0 < n; i0 += 4) {
    const int nRows = std::min(4, n - i0);
    double s[4] = {};
    for (int r = 0; r < nRows; ++r) s[r] = b[i0 + r];
    if (nRows == 4) {
      // In registers of their own: the four sums wait on none of the others.
      const double *a0 = A + i0 * n, *a1 = a0 + n, *a2 = a1 + n, *a3 = a2 + n;
      double s0 = s[0], s1 = s[1], s2 = s[2], s3 = s[3];
      for (int k = 0; k < i0; ++k) {
        s0 -= a0[k] * b[k];
        s1 -= a1[k] * b[k];
        s2 -= a2[k] * b[k];
        s3 -= a3[k] * b[k];
      }
      s[0] = s0, s[1] = s1, s[2] = s2, s[3] = s3;
    }
    for (int r = 0; r < nRows; ++r) {
      const int i = i0 + r;
      for (int k = nRows == 4 ? i0 : 0; k < i; ++k) s[r] -= A[i * n + k] * b[k];
      b[i] = A[i * n + i] == 0.0 ? 0.0 : s[r] / A[i * n + i];
    }
  }
  for (int i = n - 1; i >= 0; --i) {
    double s = b[i];
    for (int k = i + 1; k < n; ++k) s -= A[k * n + i] * b[k];
    b[i] = A[i * n + i] == 0.0 ? 0.0 : s / A[i * n + i];
  }
  return true;
}

// Subtracts the products of kSrc sources from rows d0 .. d1 - 1 of a column, col[d] less src[c][d]
// times e[c] for c = 0, 1, ... in turn: eight or four rows at a time, each row's operations as a row
// alone has them.
template <int kSrc>
[[gnu::always_inline]] inline void SubtractProductsOf(double* col, const double* const* src, const double* e,
                                                      int d0, int d1)
{
  // In locals: the stores into the column may alias any memory.
  const double* p[kSrc];
  double f[kSrc];
  for (int c = 0; c < kSrc; ++c) p[c] = src[c], f[c] = e[c];
  int d = d0;
  for (; d + 8 <= d1; d += 8) {
    Quad v = LoadQuad(col + d), w = LoadQuad(col + d + 4);
    for (int c = 0; c < kSrc; ++c) {
      v -= LoadQuad(p[c] + d) * f[c];
      w -= LoadQuad(p[c] + d + 4) * f[c];
    }
    __builtin_memcpy(col + d, &v, sizeof v);
    __builtin_memcpy(col + d + 4, &w, sizeof w);
  }
  for (; d + 4 <= d1; d += 4) {
    Quad v = LoadQuad(col + d);
    for (int c = 0; c < kSrc; ++c) v -= LoadQuad(p[c] + d) * f[c];
    __builtin_memcpy(col + d, &v, sizeof v);
  }
  for (; d < d1; ++d) {
    double v = col[d];
    for (int c = 0; c < kSrc; ++c) v -= p[c][d] * f[c];
    col[d] = v;
  }
}

[[gnu::always_inline]] inline void SubtractProducts(double* col, const double* const* src, const double* e,
                                                    int nSrc, int d0, int d1)
{
  switch (nSrc) {
    case 4:
      return SubtractProductsOf<4>(col, src, e, d0, d1);
    case 3:
      return SubtractProductsOf<3>(col, src, e, d0, d1);
    case 2:
      return SubtractProductsOf<2>(col, src, e, d0, d1);
    default:
      return SubtractProductsOf<1>(col, src, e, d0, d1);
  }
}

template <ProductsBuild kBuild>
bool BandedCholeskySolveIn(double* band, int n, int K, double dLoad, double* b)
{
  const int W = K + 1;
  // Column j's entries (j + d, j) at band[j * W + d], d = 0 .. last(j).
  auto last = [&](int j) { return std::min(K, n - 1 - j); };
  for (int j = 0; j < n; ++j) band[j * W] += dLoad;
  // Four columns at a time: each column is scaled by its pivot and at once subtracted from the
  // block's later columns; then the block's columns together from every later column they reach.
  // Entry (i, j) so loses the products of columns 0, 1, ... in turn.
  for (int j0 = 0; j0 < n; j0 += 4) {
    const int nb = std::min(4, n - j0);
    for (int c = 0; c < nb; ++c) {
      const int j = j0 + c;
      double* const col = band + j * W;
      if (!(col[0] > 0.0)) return false;
      col[0] = std::sqrt(col[0]);
      const double r = 1.0 / col[0];
      const int m = last(j);
      int d = 1;
      for (; d + 4 <= m + 1; d += 4) {
        const Quad v = LoadQuad(col + d) * r;
        __builtin_memcpy(col + d, &v, sizeof v);
      }
      for (; d <= m; ++d) col[d] *= r;
      for (int t = j + 1; t < j0 + nb && t - j <= m; ++t) {
        const double* const src = col + (t - j);
        const double e = src[0];
        SubtractProducts(band + t * W, &src, &e, 1, 0, m - (t - j) + 1);
      }
    }
    // The later columns. Where all four reach a column t, their entries at its rows come at
    // s[c][0 ..], one row on for each column on, and source c reaches reach0 + c rows (but no
    // further than the matrix).
    int t = j0 + nb;
    if (nb == 4) {
      const double* s0 = band + j0 * W + 4;
      const double* s1 = band + (j0 + 1) * W + 3;
      const double* s2 = band + (j0 + 2) * W + 2;
      const double* s3 = band + (j0 + 3) * W + 1;
      for (; t < n && t - j0 <= K; ++t, ++s0, ++s1, ++s2, ++s3) {
        double* const col = band + t * W;
        const double e0 = s0[0], e1 = s1[0], e2 = s2[0], e3 = s3[0];
        const int nRows = n - t, reach0 = std::min(nRows, K - (t - j0) + 1);
        int d = 0;
        for (; d + 4 <= reach0; d += 4) {
          const Quad v =
            (((LoadQuad(col + d) - LoadQuad(s0 + d) * e0) - LoadQuad(s1 + d) * e1) - LoadQuad(s2 + d) * e2) -
            LoadQuad(s3 + d) * e3;
          __builtin_memcpy(col + d, &v, sizeof v);
        }
        for (; d < reach0; ++d) col[d] = (((col[d] - s0[d] * e0) - s1[d] * e1) - s2[d] * e2) - s3[d] * e3;
        // Past source 0's reach, the others' in turn.
        for (; d < nRows && d < reach0 + 3; ++d) {
          double v = col[d];
          if (d < reach0 + 1) v -= s1[d] * e1;
          if (d < reach0 + 2) v -= s2[d] * e2;
          v -= s3[d] * e3;
          col[d] = v;
        }
      }
    }
    // Elsewhere column t takes sources j0 + c from cFirst on; source c reaches its rows below
    // reach[c], which rises with c.
    for (; t < n && t <= j0 + nb - 1 + K; ++t) {
      const int cFirst = std::max(0, t - K - j0);
      const double* src[4];
      double e[4];
      int reach[4];
      for (int c = cFirst; c < nb; ++c) {
        const int s = j0 + c;
        src[c - cFirst] = band + s * W + (t - s);
        e[c - cFirst] = src[c - cFirst][0];
        reach[c - cFirst] = last(s) - (t - s) + 1;
      }
      double* const col = band + t * W;
      const int nSrc = nb - cFirst;
      for (int k = 0, d0 = 0; k < nSrc; d0 = reach[k], ++k)
        SubtractProducts(col, src + k, e + k, nSrc - k, d0, reach[k]);
    }
  }
  // L y = b, then L' x = y. Each unknown waits only on its last product: the pivots' reciprocals
  // hang on no unknown, and row i's sum takes the term of unknown i + 1 after the others.
  for (int j = 0; j < n; ++j) {
    const double* const col = band + j * W;
    b[j] *= 1.0 / col[0];
    const double* const src = col + 1;
    SubtractProducts(b + j + 1, &src, &b[j], 1, 0, last(j));
  }
  for (int i = n - 1; i >= 0; --i) {
    const double* const col = band + i * W;
    const int m = last(i);
    const double s = m > 1 ? b[i] - Sum(col + 2, b + i + 2, m - 1) : b[i];
    b[i] = (m > 0 ? s - col[1] * b[i + 1] : s) * (1.0 / col[0]);
  }
  return true;
}

}  // namespace

// Each body in either build; the AVX2 one runs the same operations in the same order, four lanes to
// a register.
namespace {
template void LaggedProductsIn<ProductsBuild::generic>(const double*, int, int, double*);
template void FilterOutputsIn<ProductsBuild::generic>(const double*, const double*, int, int, int, double*);
template bool CholeskySolveIn<ProductsBuild::generic>(double*, int, double, double*, ThinPivot, double);
template bool BandedCholeskySolveIn<ProductsBuild::generic>(double*, int, int, double, double*);
#pragma GCC push_options
#pragma GCC target("avx2")
template void LaggedProductsIn<ProductsBuild::avx2>(const double*, int, int, double*);
template void FilterOutputsIn<ProductsBuild::avx2>(const double*, const double*, int, int, int, double*);
template bool CholeskySolveIn<ProductsBuild::avx2>(double*, int, double, double*, ThinPivot, double);
template bool BandedCholeskySolveIn<ProductsBuild::avx2>(double*, int, int, double, double*);
#pragma GCC pop_options
}  // namespace

void LaggedProducts(const double* x, int n, int nLags, double* r)
{
  if (g_build == ProductsBuild::avx2) return LaggedProductsIn<ProductsBuild::avx2>(x, n, nLags, r);
  LaggedProductsIn<ProductsBuild::generic>(x, n, nLags, r);
}

void FilterOutputs(const double* x, const double* b, int K, int t0, int t1, double* e)
{
  if (g_build == ProductsBuild::avx2) return FilterOutputsIn<ProductsBuild::avx2>(x, b, K, t0, t1, e);
  FilterOutputsIn<ProductsBuild::generic>(x, b, K, t0, t1, e);
}

bool CholeskySolve(double* A, int n, double dLoad, double* b, ThinPivot thin, double dThin)
{
  if (g_build == ProductsBuild::avx2)
    return CholeskySolveIn<ProductsBuild::avx2>(A, n, dLoad, b, thin, dThin);
  return CholeskySolveIn<ProductsBuild::generic>(A, n, dLoad, b, thin, dThin);
}

bool BandedCholeskySolve(double* band, int n, int K, double dLoad, double* b)
{
  if (g_build == ProductsBuild::avx2) return BandedCholeskySolveIn<ProductsBuild::avx2>(band, n, K, dLoad, b);
  return BandedCholeskySolveIn<ProductsBuild::generic>(band, n, K, dLoad, b);
}

double NthSmallest(const double* v, int n, int k)
{
  // Each pass splits the values about a pivot, the median of three of them, into those below it
  // (from the front of the other buffer) and those above (from its back), every value stored at
  // both ends and only the counts telling which store stands; it goes on with the side that holds
  // k, or ends on the pivot when k falls among the values equal to it.
  enum { CAP = 1024 };
  if (n > CAP) {
    std::vector<double> w(v, v + n);
    std::nth_element(w.begin(), w.begin() + k, w.end());
    return w[size_t(k)];
  }
  double buffers[2][CAP];
  const double* cur = v;
  int m = n, side = 0;
  while (m > 8) {
    const double a = cur[0], b = cur[m / 2], c = cur[m - 1];
    const double p = std::max(std::min(a, b), std::min(std::max(a, b), c));
    double* const out = buffers[side];
    int nBelow = 0, nAbove = 0;
    for (int i = 0; i < m; ++i) {
      const double x = cur[i];
      out[nBelow] = x;
      out[m - 1 - nAbove] = x;
      nBelow += x < p;
      nAbove += x > p;
    }
    if (k < nBelow) {
      cur = out;
      m = nBelow;
    } else if (k < m - nAbove) {
      return p;
    } else {
      cur = out + (m - nAbove);
      k -= m - nAbove;
      m = nAbove;
    }
    side = 1 - side;
  }
  // The last few in order, by insertion.
  double rest[8];
  for (int i = 0; i < m; ++i) {
    int j = i;
    for (; j > 0 && rest[j - 1] > cur[i]; --j) rest[j] = rest[j - 1];
    rest[j] = cur[i];
  }
  return rest[k];
}

double Median(std::vector<double>& v)
{
  const size_t n = v.size(), h = n / 2;
  if (n == 0) return 0.0;
  std::nth_element(v.begin(), v.begin() + long(h), v.end());
  if (n % 2) return v[h];
  const double upper = v[h];
  return (upper + *std::max_element(v.begin(), v.begin() + long(h))) / 2.0;
}
