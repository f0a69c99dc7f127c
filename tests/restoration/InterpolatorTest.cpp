// The interpolator's estimate over a gap against a least-squares AR
// interpolation of the same gap computed here in double precision.

#include "restoration/MemoryRestoreIO.h"
#include "restoration/ReTouchEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// AR(4) with poles 0.9 exp(+-0.3i) and 0.8 exp(+-1.2i); x[t] = sum a[i] x[t-1-i] + e[t].
void Coefficients(double* a)
{
  const double r1 = 0.9, t1 = 0.3, r2 = 0.8, t2 = 1.2;
  const double p[3] = {1.0, -2 * r1 * std::cos(t1), r1 * r1};
  const double q[3] = {1.0, -2 * r2 * std::cos(t2), r2 * r2};
  double c[5] = {};
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) c[i + j] += p[i] * q[j];
  for (int i = 0; i < 4; i++) a[i] = -c[i + 1];
}

// Minimises the sum of squared prediction errors over every error term that
// involves an unknown sample; the known samples stay fixed.
std::vector<double> LeastSquaresFill(const std::vector<double>& x, int first, int count, const double* a)
{
  const int p = 4;
  std::vector<std::vector<double>> M(count, std::vector<double>(count + 1, 0.0));
  for (int t = first; t < first + count + p; t++) {
    // e_t = x_t - sum a_i x_{t-1-i} = known + sum over unknown u of w_u x_u
    std::vector<double> w(count, 0.0);
    double known = 0.0;
    auto add = [&](int idx, double coef) {
      if (idx >= first && idx < first + count)
        w[idx - first] += coef;
      else
        known += coef * x[idx];
    };
    add(t, 1.0);
    for (int i = 0; i < p; i++) add(t - 1 - i, -a[i]);
    for (int r = 0; r < count; r++) {
      for (int c = 0; c < count; c++) M[r][c] += w[r] * w[c];
      M[r][count] -= w[r] * known;
    }
  }
  for (int col = 0; col < count; col++) {
    int pivot = col;
    for (int r = col + 1; r < count; r++)
      if (std::fabs(M[r][col]) > std::fabs(M[pivot][col])) pivot = r;
    std::swap(M[col], M[pivot]);
    for (int r = 0; r < count; r++) {
      if (r == col) continue;
      const double f = M[r][col] / M[col][col];
      for (int c = col; c <= count; c++) M[r][c] -= f * M[col][c];
    }
  }
  std::vector<double> fill(count);
  for (int r = 0; r < count; r++) fill[r] = M[r][count] / M[r][r];
  return fill;
}

struct Gap {
  int first;
  int count;   // frames from the first to the last marked one
  int holeAt;  // frames left observed inside the gap, from here (-1 none)
  int holeLen;
};

// ReTouch over the marks of the detection already in io, with the model frozen at a and the
// post-filter and smoothing off.
int RunWithFrozenModel(CReTouchEngine& engine, CMemoryRestoreIO& io, const double* a)
{
  engine.SetIO(&io);
  engine.GetCore().m_bFreezeModel = TRUE;
  for (int i = 0; i < 4; i++) engine.GetCore().m_a[i] = (float)a[i];
  CDeClickParams params;
  params.m_bDetectAnew = 0;
  params.m_bSpeechMusic = 0;
  params.m_bPostFilterOff = 1;
  params.m_bSmoothingOff = 1;
  return engine.Run(&params, nullptr, "in.wav", "out.wav", "in.det");
}

}  // namespace

TEST(Interpolator, GapEstimateEqualsLeastSquaresArInterpolation)
{
  double a[4];
  Coefficients(a);
  const int nFrames = 40000;
  std::mt19937 rng(5);
  std::normal_distribution<double> gauss(0.0, 150.0);
  std::vector<double> x(nFrames, 0.0);
  for (int t = 4; t < nFrames; t++)
    x[t] = a[0] * x[t - 1] + a[1] * x[t - 2] + a[2] * x[t - 3] + a[3] * x[t - 4] + gauss(rng);
  // Integer samples are the truth the engine sees.
  CMemoryRestoreIO io(1, 44100);
  io.m_source.resize(nFrames);
  for (int t = 0; t < nFrames; t++) {
    x[t] = std::round(x[t]);
    io.m_source[t] = (SHORT)x[t];
  }

  // Gaps of 1 to 40 samples; two with observed samples inside, which the
  // engine re-runs as one gap from the first to the last marked sample.
  const Gap gaps[] = {{3000, 1, -1, 0},   {5000, 2, -1, 0},   {7000, 5, -1, 0}, {9000, 12, -1, 0},
                      {11000, 20, -1, 0}, {13000, 40, -1, 0}, {15000, 8, 3, 2}, {17000, 15, 4, 4}};
  io.m_detection.assign(nFrames, 0);
  io.m_bDetectionExists = TRUE;
  for (const Gap& g : gaps)
    for (int t = g.first; t < g.first + g.count; t++)
      if (g.holeAt < 0 || t < g.first + g.holeAt || t >= g.first + g.holeAt + g.holeLen)
        io.m_detection[t] = 0x02;

  CReTouchEngine engine;
  ASSERT_EQ(RESTORE_DONE, RunWithFrozenModel(engine, io, a));
  ASSERT_EQ((size_t)nFrames, io.m_output.size());

  for (const Gap& g : gaps) {
    const std::vector<double> fill = LeastSquaresFill(x, g.first, g.count, a);
    double worst = 0.0, moved = 0.0;
    for (int k = 0; k < g.count; k++) {
      const double ref = std::trunc(fill[k]);
      worst = std::max(worst, std::fabs(io.m_output[g.first + k] - ref));
      moved = std::max(moved, std::fabs(io.m_output[g.first + k] - x[g.first + k]));
    }
    EXPECT_LE(worst, 1.0) << "gap of " << g.count << " at " << g.first;
    // The gap really was re-estimated: the fill departs from the samples it replaced.
    EXPECT_GT(moved, 5.0) << "gap of " << g.count << " at " << g.first;
    // Outside the gaps the samples pass within the float rounding and truncation.
    for (int t = g.first - 50; t < g.first + g.count + 50; t++) {
      if (t < g.first || t >= g.first + g.count) {
        EXPECT_NEAR(io.m_source[t], io.m_output[t], 1) << t;
      }
    }
  }
}

// A model that rings near its stability bound at another frequency than the
// signal: the exact fill of a 50-sample gap swings to four times the signal
// around it. The engine falls back to a bounded fill and counts it.
TEST(Interpolator, FillThatRunsAwayFallsBackToABoundedFill)
{
  const double r = 0.999, theta = 0.05;
  const double a[4] = {2 * r * std::cos(theta), -r * r, 0.0, 0.0};
  const int nFrames = 30000, first = 20000, count = 50;
  std::vector<double> x(nFrames);
  CMemoryRestoreIO io(1, 44100);
  for (int t = 0; t < nFrames; t++) {
    x[t] = std::round(3000.0 * std::sin(0.5 * t));
    io.m_source.push_back((SHORT)x[t]);
  }
  io.m_detection.assign(nFrames, 0);
  io.m_bDetectionExists = TRUE;
  for (int t = first; t < first + count; t++) io.m_detection[t] = 0x02;

  // The reference: the least-squares fill leaves the signal's range far behind.
  const std::vector<double> fill = LeastSquaresFill(x, first, count, a);
  double exact = 0.0;
  for (double v : fill) exact = std::max(exact, std::fabs(v));
  ASSERT_GT(exact, 2.0 * 3000.0);

  CReTouchEngine engine;
  ASSERT_EQ(RESTORE_DONE, RunWithFrozenModel(engine, io, a));
  EXPECT_EQ(1, engine.GetCore().m_nBoundedFills);
  // A straight line between the samples on either side of the gap.
  for (int k = 0; k < count; k++) {
    const double line = x[first - 1] + (x[first + count] - x[first - 1]) * (k + 1) / (count + 1);
    EXPECT_NEAR(line, io.m_output[first + k], 1.0) << k;
  }
  for (int t = first - 50; t < first + count + 50; t++)
    if (t < first || t >= first + count) {
      EXPECT_NEAR(io.m_source[t], io.m_output[t], 1) << t;
    }
}

TEST(Interpolator, FillThatBendsFurtherThanTheSignalFallsBackToAStraightLine)
{
  // A loud ramp (slope 50, period 1200) through a model that forgets fast: the
  // least-squares fill of a 40-sample gap sinks towards zero and back, inside
  // the range of the samples around the gap but bent far from the straight
  // signal on either side.
  const double a[4] = {0.95, 0.0, 0.0, 0.0};
  const int nFrames = 30000, first = 20800, count = 40;
  std::vector<double> x(nFrames);
  CMemoryRestoreIO io(1, 44100);
  for (int t = 0; t < nFrames; t++) {
    const int phase = t % 1200;
    x[t] = phase < 600 ? -15000.0 + 50.0 * phase : 45000.0 - 50.0 * phase;
    io.m_source.push_back((SHORT)x[t]);
  }
  io.m_detection.assign(nFrames, 0);
  io.m_bDetectionExists = TRUE;
  for (int t = first; t < first + count; t++) io.m_detection[t] = 0x02;

  auto line = [&](int k) { return x[first - 1] + (x[first + count] - x[first - 1]) * (k + 1) / (count + 1); };
  const std::vector<double> fill = LeastSquaresFill(x, first, count, a);
  double bend = 0.0, lowest = 1e9;
  for (int k = 0; k < count; k++) {
    bend = std::max(bend, std::fabs(fill[k] - line(k)));
    lowest = std::min(lowest, fill[k]);
  }
  ASSERT_GT(bend, 1500.0);
  // Still inside the range of the 37 samples before and 5 after the gap, widened by half.
  const double lo = x[first - 37], hi = x[first + count + 4];
  ASSERT_GT(lowest, lo - 0.5 * (hi - lo));

  CReTouchEngine engine;
  ASSERT_EQ(RESTORE_DONE, RunWithFrozenModel(engine, io, a));
  EXPECT_EQ(1, engine.GetCore().m_nBoundedFills);
  for (int k = 0; k < count; k++) EXPECT_NEAR(line(k), io.m_output[first + k], 1.0) << k;
}
