// The small solvers of linear prediction and least-squares fits, shared by the edge extension,
// the notch bank's start, the spectral estimator and the gap filling: Burg's method, the Levinson
// recursion, Cholesky factorisations (dense and banded) with a diagonal load, and a median.
#pragma once

#include <vector>

// The prediction-error filter a (a[0] = 1, up to nOrder more) of Burg's method over x: always
// stable, so a prediction from it stays bounded. Stops early at a stage without energy.
std::vector<double> BurgPredictor(const std::vector<double>& x, int nOrder);

// The Levinson recursion of order p on the lags R[1 .. p + 1] (R addressed from 1): predictor
// a[0 .. p - 1], reflections k[0 .. p - 1], error power E; scratch holds p values. FALSE at a stage
// without energy (a and k are then partly filled).
bool LevinsonRecursion(const float* R, int p, float* a, float* k, float* scratch, float& E);

// The build of the factorisations' and LaggedProducts' sums of products four at a time: the
// generic one, or AVX2's where the processor has it (the default). Every build gives the same bits.
// Set only while no solver runs; FALSE for a build the processor lacks.
enum class ProductsBuild { generic, avx2 };
ProductsBuild GetProductsBuild();
bool SetProductsBuild(ProductsBuild build);

// The sum of a[m] b[m] for m < n, in four partial sums: a loop of inner products then runs without
// waiting on each addition. The factorisations below sum theirs as it does.
double InnerProduct(const double* a, const double* b, int n);

// The products of x[0 .. n - 1] with the same samples j earlier, r[j] = InnerProduct(x, x - j, n)
// for j = 0 .. nLags (x[-nLags] must be readable); four lags at a time.
void LaggedProducts(const double* x, int n, int nLags, double* r);

// The outputs of the filter b[0 .. K] over x, e[t] = b[0] x[t] + b[1] x[t - 1] + ... + b[K] x[t - K]
// summed in that order, for t = t0 .. t1 (x[t0 - K] must be readable); four outputs at a time.
void FilterOutputs(const double* x, const double* b, int K, int t0, int t1, double* e);

// What a Cholesky factorisation does with a pivot at or below its threshold: a matrix that is not
// positive definite fails, or the unknown of that column is left out (set to 0), as for a column
// that all but vanishes.
enum class ThinPivot { fail, leaveOut };

// Solves (A + dLoad I) x = b for a symmetric A of n by n (row-major; its upper triangle is read
// and the lower one overwritten with the factor), x into b. A pivot at or below dThin is handled
// as thin says; FALSE only when it fails.
bool CholeskySolve(double* A, int n, double dLoad, double* b, ThinPivot thin = ThinPivot::fail,
                   double dThin = 0.0);

// The same for a symmetric band matrix of half-bandwidth K: entry (j + d, j), d = 0 .. K, at
// band[j * (K + 1) + d] (entries past row n - 1 unused), overwritten with the factor.
bool BandedCholeskySolve(double* band, int n, int K, double dLoad, double* b);

// The k-th smallest (from 0) of v[0 .. n - 1], 0 <= k < n, none of them NaN: the value
// std::nth_element puts at k, found without a branch on any comparison of values (v unchanged).
double NthSmallest(const double* v, int n, int k);

// The median of the values (reordered), the mean of the middle two for an even count, 0 for
// none: adding the same to every value moves it by just that, and it moves little with any one
// value.
double Median(std::vector<double>& v);
