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

double InnerProduct(const double* a, const double* b, int n)
{
  double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
  int m = 0;
  for (; m + 4 <= n; m += 4) {
    s0 += a[m] * b[m];
    s1 += a[m + 1] * b[m + 1];
    s2 += a[m + 2] * b[m + 2];
    s3 += a[m + 3] * b[m + 3];
  }
  for (; m < n; ++m) s0 += a[m] * b[m];
  return (s0 + s1) + (s2 + s3);
}

bool CholeskySolve(double* A, int n, double dLoad, double* b, ThinPivot thin, double dThin)
{
  // Row by row: the factor's entries (i, j), j <= i, into A[i * n + j]; a left-out column's are 0.
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j <= i; ++j) {
      const double s = (j == i ? dLoad : 0.0) + A[j * n + i] - InnerProduct(A + i * n, A + j * n, j);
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
    }
  }
  // L L' x = b.
  for (int i = 0; i < n; ++i) {
    double s = b[i];
    for (int k = 0; k < i; ++k) s -= A[i * n + k] * b[k];
    b[i] = A[i * n + i] == 0.0 ? 0.0 : s / A[i * n + i];
  }
  for (int i = n - 1; i >= 0; --i) {
    double s = b[i];
    for (int k = i + 1; k < n; ++k) s -= A[k * n + i] * b[k];
    b[i] = A[i * n + i] == 0.0 ? 0.0 : s / A[i * n + i];
  }
  return true;
}

bool BandedCholeskySolve(double* band, int n, int K, double dLoad, double* b)
{
  const int W = K + 1;
  for (int i = 0; i < n; ++i) {
    for (int d = std::min(i, K); d >= 0; --d) {
      const int j = i - d;
      // Less the sum over k < j of L(i, k) L(j, k), both within the band, k from j - 1 down:
      // L(i, k) at band[i * W + i - k], L(j, k) at band[j * W + j - k].
      const double s = band[i * W + d] + (d == 0 ? dLoad : 0.0) -
                       InnerProduct(band + i * W + d + 1, band + j * W + 1, j - std::max(0, i - K));
      if (d == 0) {
        if (!(s > 0.0)) return false;
        band[i * W] = std::sqrt(s);
      } else {
        band[i * W + d] = s / band[j * W];
      }
    }
  }
  for (int i = 0; i < n; ++i) {
    double s = b[i];
    for (int k = std::max(0, i - K); k < i; ++k) s -= band[i * W + (i - k)] * b[k];
    b[i] = s / band[i * W];
  }
  for (int i = n - 1; i >= 0; --i) {
    double s = b[i];
    for (int k = i + 1; k <= std::min(n - 1, i + K); ++k) s -= band[k * W + (k - i)] * b[k];
    b[i] = s / band[i * W];
  }
  return true;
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
