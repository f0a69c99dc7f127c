// Quality of the DeClick engine on material with known truth.

#include "RestoreSignals.h"
#include "restoration/MemoryRestoreIO.h"
#include "restoration/ReTouchEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using namespace restore_test;

namespace {

// Plants clicks at known places in synthetic music, restores it in memory and scores the output
// against the clean signal. The test copies the clean signal before planting, runs the mono engine
// with the parameters built here, and passes signals, click list and marks to Measure, which
// condenses them into Figures. The limits at the end apply to those figures, most strictly to
// clicks of one to four samples.
CDeClickParams QuietParams()
{
  CDeClickParams p;
  p.m_bPostFilterOff = 1;
  p.m_bSmoothingOff = 1;
  return p;
}

struct Figures {
  double detectionRate = 0;  // clicks with at least one marked frame
  double falseAlarmsPerSecond = 0;
  double residualRms = 0;       // over the click frames, against the clean signal
  double clickRms = 0;          // of the clicks themselves
  double maxUnmarkedError = 0;  // over frames far from any click and unmarked
  int interventions = 0;
};

// The vectors are indexed by the same frame number without bounds checks, so they must be as long
// as clean and the clicks must lie inside it. The test asserts the sizes before it calls.
Figures Measure(const std::vector<double>& clean, const std::vector<Click>& clicks,
                const std::vector<SHORT>& input, const std::vector<SHORT>& output,
                const std::vector<BYTE>& det, int nInterventions)
{
  Figures f;
  const int n = (int)clean.size();
  std::vector<int> near(n, 0);
  int detected = 0;
  double errSum = 0, clickSum = 0;
  long errCount = 0;
  for (const Click& c : clicks) {
    BOOL bHit = FALSE;
    for (int t = c.pos; t < c.pos + c.len; t++) {
      // Bit 0x02 is read as the click mark. One marked frame inside the click is enough for a hit,
      // however long the click is.
      bHit |= (det[t] & 0x02) != 0;
      const double e = output[t] - clean[t];
      const double k = input[t] - clean[t];
      errSum += e * e;
      clickSum += k * k;
      errCount++;
    }
    detected += bHit;
    // Clicks get a margin of five frames on both sides: a click at 100 of length 3 covers 95 to
    // 107. A run of marks touching the margin is no false alarm.
    for (int t = std::max(0, c.pos - 5); t < std::min(n, c.pos + c.len + 5); t++) near[t] = 1;
  }
  // False alarms: marked runs that touch no click.
  int falseRuns = 0;
  for (int t = 0; t < n; t++) {
    // A run is counted where it begins, at a marked frame whose predecessor is unmarked or at
    // frame 0, so a long run counts once.
    if ((det[t] & 0x02) && (t == 0 || !(det[t - 1] & 0x02))) {
      BOOL bNear = FALSE;
      for (int u = t; u < n && (det[u] & 0x02); u++) bNear |= near[u];
      falseRuns += !bNear;
    }
    // Compares with the input, not the clean signal, since an unmarked frame should pass
    // unchanged. The frames near both ends are left out.
    if (!near[t] && !(det[t] & 0x02) && t > 2048 && t < n - 2100)
      f.maxUnmarkedError = std::max(f.maxUnmarkedError, std::fabs((double)output[t] - input[t]));
  }
  f.detectionRate = clicks.empty() ? 1.0 : (double)detected / clicks.size();
  f.falseAlarmsPerSecond = falseRuns / (n / 44100.0);
  f.residualRms = std::sqrt(errSum / std::max(1L, errCount));
  f.clickRms = std::sqrt(clickSum / std::max(1L, errCount));
  f.interventions = nInterventions;
  return f;
}

}  // namespace

TEST(DeClickQuality, MusicWithClicksOfOneToThirtySamples)
{
  const int nFrames = 44100 * 6;
  std::vector<double> clean = MusicLike(nFrames, 11);
  std::vector<double> dirty = clean;
  std::vector<Click> clicks = PlantClicks(dirty, 12);
  CMemoryRestoreIO io(1, 44100);
  io.m_source = ToSamples(dirty);

  CDeClickEngine engine;
  engine.SetIO(&io);
  CDeClickParams params = QuietParams();
  CDeClickResults results;
  ASSERT_EQ(RESTORE_DONE, engine.Run(&params, &results, "in.wav", "out.wav", "out.det"));
  ASSERT_EQ(io.m_output.size(), io.m_source.size());
  ASSERT_EQ(io.m_detection.size(), io.m_source.size());

  const Figures f =
    Measure(clean, clicks, io.m_source, io.m_output, io.m_detection, results.m_nInterventions);
  // Short clicks alone: 1 to 4 samples.
  double shortErr = 0, shortClick = 0;
  long shortCount = 0;
  for (const Click& c : clicks) {
    if (c.len > 4) continue;
    for (int t = c.pos; t < c.pos + c.len; t++) {
      shortErr += std::pow(io.m_output[t] - clean[t], 2);
      shortClick += std::pow(io.m_source[t] - clean[t], 2);
      shortCount++;
    }
  }
  const double shortResidual = std::sqrt(shortErr / shortCount),
               shortClicks = std::sqrt(shortClick / shortCount);
  std::printf(
    "clicks %zu: detection %.3f, false alarms %.2f/s, residual rms %.1f (clicks %.1f), "
    "short clicks residual %.1f (clicks %.1f), max unmarked error %.0f, interventions %d\n",
    clicks.size(), f.detectionRate, f.falseAlarmsPerSecond, f.residualRms, f.clickRms, shortResidual,
    shortClicks, f.maxUnmarkedError, f.interventions);

  // With 151 clicks the detection limit below tolerates six misses: 145/151 is 0.960, while
  // 144/151 is 0.954.
  ASSERT_GT(clicks.size(), 150u);
  // A click on an attack whose alarm runs to the maximum length passes with the attack.
  EXPECT_GE(f.detectionRate, 0.955);
  EXPECT_LE(f.falseAlarmsPerSecond, 35.0);
  EXPECT_LE(f.residualRms, 0.35 * f.clickRms);
  EXPECT_LE(shortResidual, 0.05 * shortClicks);
  EXPECT_LE(f.maxUnmarkedError, 1.0);
  EXPECT_GE(f.interventions, (int)(f.detectionRate * clicks.size()));
}
