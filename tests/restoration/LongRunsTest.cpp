// Disturbances and hand-marked runs longer than the maximum alarm length:
// filled whole by the least-squares interpolator, on real recordings.

#include "LongRuns.h"
#include "RestoreFixtures.h"
#include "core/LeastSquares.h"
#include "restoration/MemoryRestoreIO.h"
#include "restoration/ReTouchEngine.h"
#include "restoration/RunInterpolator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace restore_test;

namespace {

// The textbook fill in double precision: the AR(K) model fitted by least
// squares to the windows that lie wholly on one side of the gap, then the gap
// values that minimise the sum of squared prediction errors, by solving the
// dense normal equations with Gaussian elimination.
std::vector<double> TextbookFill(const std::vector<double>& x, int g0, int nGap, int K)
{
  const int n = (int)x.size(), g1 = g0 + nGap;
  auto solve = [](std::vector<std::vector<double>> A, std::vector<double> b) {
    const int m = (int)b.size();
    for (int c = 0; c < m; c++) {
      int piv = c;
      for (int r = c + 1; r < m; r++)
        if (std::fabs(A[r][c]) > std::fabs(A[piv][c])) piv = r;
      std::swap(A[c], A[piv]);
      std::swap(b[c], b[piv]);
      for (int r = c + 1; r < m; r++) {
        const double f = A[r][c] / A[c][c];
        for (int k = c; k < m; k++) A[r][k] -= f * A[c][k];
        b[r] -= f * b[c];
      }
    }
    std::vector<double> s(m);
    for (int r = m - 1; r >= 0; r--) {
      double v = b[r];
      for (int k = r + 1; k < m; k++) v -= A[r][k] * s[k];
      s[r] = v / A[r][r];
    }
    return s;
  };
  double mean = 0;
  for (int t = 0; t < n; t++)
    if (t < g0 || t >= g1) mean += x[t];
  mean /= n - nGap;
  std::vector<double> y(n);
  for (int t = 0; t < n; t++) y[t] = x[t] - mean;
  std::vector<std::vector<double>> R(K, std::vector<double>(K, 0.0));
  std::vector<double> r(K, 0.0);
  for (int t = K; t < n; t++) {
    if (!(t < g0 || t >= g1 + K)) continue;
    for (int i = 0; i < K; i++) {
      r[i] += y[t] * y[t - 1 - i];
      for (int j = 0; j < K; j++) R[i][j] += y[t - 1 - i] * y[t - 1 - j];
    }
  }
  const std::vector<double> a = solve(R, r);
  std::vector<double> b(K + 1, 1.0);
  for (int i = 0; i < K; i++) b[i + 1] = -a[i];
  // Errors e(t) = sum b_k y(t - k) over windows that hold a gap sample; unknowns u.
  std::vector<std::vector<double>> M(nGap, std::vector<double>(nGap, 0.0));
  std::vector<double> rhs(nGap, 0.0);
  for (int t = std::max(K, g0); t <= std::min(n - 1, g1 - 1 + K); t++) {
    std::vector<double> row(nGap, 0.0);
    double known = 0;
    for (int k = 0; k <= K; k++) {
      const int s = t - k;
      if (s >= g0 && s < g1)
        row[s - g0] = b[k];
      else
        known += b[k] * y[s];
    }
    for (int i = 0; i < nGap; i++) {
      if (row[i] == 0.0) continue;
      rhs[i] -= row[i] * known;
      for (int j = 0; j < nGap; j++) M[i][j] += row[i] * row[j];
    }
  }
  std::vector<double> u = solve(M, rhs);
  for (double& v : u) v += mean;
  return u;
}

// Known samples before a gap, its length and the known samples after it.
struct GapCase {
  int nBefore, nGap, nAfter;
};

// A run interpolator with a work area of its own.
struct WorkingInterpolator : CRunInterpolator {
  std::vector<double> work = std::vector<double>(WorkDoubles());
  WorkingInterpolator() { SetWork(work.data()); }
};

}  // namespace

// The banded solution equals the dense textbook one on a real recording,
// gaps next to the start of the samples included (fewer windows there).
TEST(RunInterpolator, EqualsTheTextbookFill)
{
  const std::vector<SHORT> guitar = ReadFixture("guitar_chords.wav");
  ASSERT_GE(guitar.size(), 6000u);
  WorkingInterpolator fill;
  const GapCase cases[] = {{200, 120, 200}, {512, 300, 512}, {70, 60, 300}, {400, 1, 400}};
  for (const auto& c : cases) {
    const int n = c.nBefore + c.nGap + c.nAfter;
    std::vector<float> v(n);
    std::vector<double> x(n);
    for (int t = 0; t < n; t++) x[t] = v[t] = guitar[4000 + t];
    for (int t = c.nBefore; t < c.nBefore + c.nGap; t++) v[t] = 30000.0f;
    ASSERT_TRUE(fill.Fill(v.data(), n, c.nBefore, c.nGap)) << c.nBefore << " " << c.nGap;
    const int K = CRunInterpolator::OrderFor(c.nBefore, c.nAfter);
    const std::vector<double> ref = TextbookFill(x, c.nBefore, c.nGap, K);
    for (int i = 0; i < c.nGap; i++) ASSERT_NEAR(ref[i], v[c.nBefore + i], 1.0) << c.nGap << " at " << i;
    for (int t = 0; t < n; t++) {
      if (t < c.nBefore || t >= c.nBefore + c.nGap) {
        ASSERT_EQ((float)x[t], v[t]);
      }
    }
  }
  // Too little on either side for a model, or too long a gap: nothing changes.
  std::vector<float> v(40, 5.0f);
  EXPECT_FALSE(fill.Fill(v.data(), 40, 5, 30));
  std::vector<float> w(CRunInterpolator::MAX_COUNT, 1.0f);
  EXPECT_FALSE(fill.Fill(w.data(), (int)w.size(), 100, CRunInterpolator::MAX_GAP + 1));
  for (float f : v) EXPECT_EQ(5.0f, f);
}

// A click's decay in a quiet stretch, with loud sound further off: the
// model's error next to the run (nNear windows) weighs the samples as read,
// so the click goes; weighed by the loud sound's error it stays.
TEST(RunInterpolator, ARunInAQuietStretchIsWeighedAgainstTheQuiet)
{
  const std::vector<SHORT> guitar = ReadFixture("guitar_chords.wav");
  ASSERT_GE(guitar.size(), 6000u);
  WorkingInterpolator fill;
  const int nBefore = 512, nGap = 30, nAfter = 512, n = nBefore + nGap + nAfter;
  std::vector<double> clean(n);
  // Loud guitar over the outer 300 samples on either side, a quiet stretch
  // with an offset about the run.
  for (int t = 0; t < n; t++) {
    const bool bLoud = t < nBefore - 212 || t >= nBefore + nGap + 212;
    clean[t] = bLoud ? guitar[4000 + t] * 4.0 : 2100.0 + guitar[4000 + t] * 0.02;
  }
  std::vector<float> read(clean.begin(), clean.end());
  for (int i = 0; i < nGap; i++)
    read[nBefore + i] += (float)((i % 7 == 3 ? -1.0 : 1.0) * 3000.0 * std::exp(-i / 12.0));
  auto kept = [&](int nNear) {
    std::vector<float> v = read;
    EXPECT_TRUE(fill.Repair(v.data(), n, nBefore, nGap, nNear));
    double damage = 0.0, error = 0.0;
    for (int t = nBefore; t < nBefore + nGap; t++) {
      damage += std::pow(read[t] - clean[t], 2.0);
      error += std::pow(v[t] - clean[t], 2.0);
    }
    return error / damage;
  };
  EXPECT_LT(kept(64), 0.1);
  EXPECT_GT(kept(0), 0.1);
}

// The fill and the repair give the same samples, to the bit, in every build
// of the solvers' sums of products: both the order 64 of the recorded runs
// and orders that leave the fourth column of the band partly filled.
TEST(RunInterpolator, EveryBuildFillsAndRepairsToTheBit)
{
  const std::vector<SHORT> guitar = ReadFixture("guitar_chords.wav");
  ASSERT_GE(guitar.size(), 6000u);
  WorkingInterpolator fill;
  const GapCase cases[] = {{512, 45, 512}, {512, 150, 512}, {70, 23, 300}, {40, 66, 41}};
  const ProductsBuild best = GetProductsBuild();
  for (const auto& c : cases) {
    const int n = c.nBefore + c.nGap + c.nAfter;
    std::vector<float> read(n);
    for (int t = 0; t < n; t++) read[t] = guitar[4000 + t];
    for (int i = 0; i < c.nGap; i++) read[c.nBefore + i] += (float)(i % 5 == 2 ? -2500.0 : 900.0);
    std::vector<std::vector<float>> results;
    for (const ProductsBuild build : {ProductsBuild::generic, ProductsBuild::avx2}) {
      if (!SetProductsBuild(build)) continue;
      std::vector<float> filled = read, repaired = read;
      ASSERT_TRUE(fill.Fill(filled.data(), n, c.nBefore, c.nGap)) << c.nGap;
      ASSERT_TRUE(fill.Repair(repaired.data(), n, c.nBefore, c.nGap)) << c.nGap;
      results.push_back(filled);
      results.push_back(repaired);
    }
    SetProductsBuild(best);
    for (size_t k = 2; k < results.size(); k++)
      EXPECT_EQ(results[k % 2], results[k]) << (k % 2 ? "repair" : "fill") << " of " << c.nGap;
  }
}

// Noise bursts of 45 to 200 samples on a real guitar recording, DeClick at
// maximum alarm lengths 50 and 100: each burst loses at least 6 dB of its
// RMS error. A burst longer than the alarm used to pass as read.
TEST(LongRuns, BurstsLongerThanTheAlarmAreRepaired)
{
  const std::vector<SHORT> clean = ReadFixture("guitar_chords.wav");
  ASSERT_EQ(12000u, clean.size());
  for (const SHORT nMax : {50, 100}) {
    for (const int nLength : {45, 60, 100, 200}) {
      for (const int at : {4000, 6500}) {
        const std::vector<SHORT> source = WithBurst(clean, at, nLength, (unsigned)(nLength + at));
        CMemoryRestoreIO io(1, 44100);
        io.m_source = source;
        CDeClickEngine engine;
        engine.SetIO(&io);
        CDeClickParams params;
        params.m_nMaxAlarmLength = nMax;
        ASSERT_EQ(RESTORE_DONE, engine.Run(&params, nullptr, "in.wav", "out.wav", "out.det"));
        const double gain = ErrorDrop(clean, source, io.m_output, at, nLength);
        EXPECT_GE(gain, 6.0) << "maximum " << nMax << ", burst of " << nLength << " at " << at;
      }
    }
  }
}

namespace {

// clean with a scratch over nLength samples from at: a spike that decays over
// the run with signs that flip at random, of dSize to twice dSize times the
// recording's peak there.
std::vector<SHORT> WithScratch(const std::vector<SHORT>& clean, int at, int nLength, double dSize,
                               unsigned nSeed)
{
  std::mt19937 rng(nSeed);
  double peak = 500.0;
  for (int t = at - 200; t < at + nLength + 200; t++) peak = std::max(peak, std::fabs((double)clean[t]));
  const double amp = peak * dSize * (1.0 + (rng() % 100) / 100.0);
  std::vector<SHORT> x = clean;
  for (int t = 0; t < nLength; t++) {
    const double sign = (t == 0 || rng() % 4) ? 1.0 : -1.0;
    const double v = clean[at + t] + sign * amp * std::exp(-3.0 * t / nLength);
    x[at + t] = (SHORT)std::clamp(v, -32768.0, 32767.0);
  }
  return x;
}

}  // namespace

// Scratches of 40 to 300 samples at several places of real piano, guitar
// and speech, some below the recording's peak (what a first pass of DeClick
// may leave), some above it, marked by hand with some clean sound on either
// side, as marked samples or as a large block, and repaired by ReTouch with
// the record's defaults: the block's SNR never falls, and rises by at least
// 8 dB on average. Each run takes 3000 frames on either side of the place.
// The repair used to choose between the whole-run fill and keeping the
// sound, and gained 5 dB on piano and guitar; a large block was rebuilt
// whatever it held, and lost up to 7 dB.
TEST(LongRuns, ReTouchOfAMarkedRunNeverLowersTheBlockSnr)
{
  const struct {
    const char* file;
    std::vector<int> at;
  } recordings[] = {{"piano_notes.wav", {3000, 4700}},   {"piano_bursts.wav", {8200, 17700, 27200, 34800}},
                    {"guitar_chords.wav", {3000, 4700}}, {"guitar_bursts.wav", {8200, 17700, 27200, 34800}},
                    {"speech_voiced.wav", {4800, 5300}}, {"speech_bursts.wav", {8200, 12000, 32900, 36700}}};
  const int nSide = 3000;
  for (const BYTE mark : {BYTE(0x02), BYTE(0x04)}) {
    // The mean gain per kind of recording (its first word).
    std::map<std::string, std::pair<double, int>> gains;
    for (const auto& r : recordings) {
      const char* file = r.file;
      const std::vector<SHORT> recording = ReadFixture(file);
      ASSERT_GE(recording.size(), 8000u) << file;
      for (const int place : r.at) {
        const int from = std::max(0, place - nSide);
        const std::vector<SHORT> clean(recording.begin() + from,
                                       recording.begin() + std::min<int>(recording.size(), place + nSide));
        const int at = place - from;
        for (const int nLength : {40, 80, 150, 300}) {
          for (const double dSize : {0.3, 1.5}) {
            const std::vector<SHORT> source =
              WithScratch(clean, at, nLength, dSize, (unsigned)(place + nLength));
            CMemoryRestoreIO io(1, 44100);
            io.m_source = source;
            // Marked by hand: the scratch and a quarter of its length on either side.
            const int first = at - nLength / 4, count = nLength + nLength / 2;
            CReTouchEngine engine;
            CDeClickParams params;
            params.m_bSpeechMusic = 1;
            params.m_nLargeBlockMode = mark == 0x04 ? 0 : -1;
            ASSERT_EQ(RESTORE_DONE, ReTouchMarkedRun(io, engine, params, first, count, nullptr, mark));
            const double before = BlockSnr(clean, source, first, count),
                         after = BlockSnr(clean, io.m_output, first, count);
            EXPECT_GE(after, before) << file << ", mark " << (int)mark << ", scratch of " << nLength << " at "
                                     << place << ", size " << dSize;
            // Nor is the repair of music louder than the damage anywhere.
            // (In speech a long run that holds the start of a voice is not
            // foreseen from either side, and may lose its peaks.)
            int nPeakBefore = 0, nPeakAfter = 0;
            for (int t = first; t < first + count; t++) {
              nPeakBefore = std::max(nPeakBefore, std::abs(source[t] - clean[t]));
              nPeakAfter = std::max(nPeakAfter, std::abs(io.m_output[t] - clean[t]));
            }
            if (std::string(file).rfind("speech", 0) != 0) {
              EXPECT_LE(nPeakAfter, nPeakBefore) << file << ", scratch of " << nLength << " at " << place;
            }
            auto& g = gains[std::string(file).substr(0, std::string(file).find('_'))];
            g.first += after - before;
            g.second++;
          }
        }
      }
    }
    for (const auto& [kind, g] : gains) {
      std::printf("%s, mark 0x%02x: mean gain %.1f dB over %d blocks\n", kind.c_str(), mark,
                  g.first / g.second, g.second);
      EXPECT_GE(g.first / g.second, 8.0) << kind << ", mark " << (int)mark;
    }
  }
}
