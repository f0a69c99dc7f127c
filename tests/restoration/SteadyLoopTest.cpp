// The steady loop against the per-sample road: the same inputs through both
// give the same output, second output, detection bytes and interventions,
// sample for sample, on every instruction-set build.

#include "RestoreFixtures.h"
#include "RestoreSignals.h"
#include "restoration/MemoryRestoreIO.h"
#include "restoration/ReTouchEngine.h"
#include "restoration/StereoEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace restore_test;

namespace {

struct Result {
  std::vector<SHORT> output, second;
  std::vector<BYTE> detection;
  LONG nInterventions = 0;
  int nResult = 0;
};

// Music with clicks, a long disturbance that runs into the alarm limit,
// same-sign pulses every 150 samples and a burst left open at the last index.
std::vector<SHORT> Material(int nFrames, unsigned seed, BOOL bOpenAtEnd)
{
  std::vector<double> x = MusicLike(nFrames, seed);
  PlantClicks(x, seed + 1);
  const int d = nFrames / 3;
  for (int t = 0; t < 300; t++) x[d + t] += 1800.0 * std::sin(t * 0.7) * ((t / 9) % 2 ? 1.0 : -0.5);
  double y1 = 0.0, y2 = 0.0;
  for (int t = nFrames / 2; t < nFrames / 2 + 6000; t++) {
    const double y = (t % 150 == 0 ? 2500.0 : 0.0) + 1.6 * y1 - 0.8 * y2;
    y2 = y1;
    y1 = y;
    x[t] += y;
  }
  if (bOpenAtEnd)
    for (int t = nFrames - 2048 - 20; t <= nFrames - 2048; t++) x[t] += 3000.0 * ((t & 1) ? 1.0 : -1.0);
  return ToSamples(x);
}

// Two channels of Material, interleaved, or one.
std::vector<SHORT> Source(int nChannels, int nFrames)
{
  std::vector<SHORT> ch[2], source;
  for (int c = 0; c < nChannels; c++) ch[c] = Material(nFrames, 40 + 10 * c, c == 0);
  for (int t = 0; t < nFrames; t++)
    for (int c = 0; c < nChannels; c++) source.push_back(ch[c][t]);
  return source;
}

Result Play(int nChannels, BOOL bReTouch, BOOL bSteady, int nIsa, const CDeClickParams& params,
            const std::vector<SHORT>& source)
{
  CMemoryRestoreIO io(nChannels, 44100);
  io.m_source = source;
  std::unique_ptr<CRestoreEngine> engine;
  if (nChannels == 1) {
    CReTouchEngine* pMono = bReTouch ? new CReTouchEngine : new CDeClickEngine;
    pMono->GetCore().m_bSteadyLoop = bSteady;
    pMono->GetCore().m_nIsa = nIsa;
    engine.reset(pMono);
  } else {
    CReTouchStereoEngine* pPair = bReTouch ? new CReTouchStereoEngine : new CDeClickStereoEngine;
    for (int c = 0; c < 2; c++) {
      pPair->GetChannel(c)->GetCore().m_bSteadyLoop = bSteady;
      pPair->GetChannel(c)->GetCore().m_nIsa = nIsa;
    }
    engine.reset(pPair);
  }
  engine->SetIO(&io);
  CDeClickParams p = params;
  CDeClickResults results;
  Result r;
  r.nResult = engine->Run(&p, &results, "in.wav", "out.wav", "out.det");
  r.nInterventions = results.m_nInterventions;
  r.output = io.m_output;
  r.second = io.m_second;
  r.detection = io.m_detection;
  return r;
}

size_t FirstDifference(const std::vector<SHORT>& a, const std::vector<SHORT>& b)
{
  for (size_t i = 0; i < std::min(a.size(), b.size()); i++)
    if (a[i] != b[i]) return i;
  return a.size() == b.size() ? (size_t)-1 : std::min(a.size(), b.size());
}

// Runs the per-sample road and then the steady loop of every instruction-set
// build, and expects the same results.
void ExpectSameOnBothRoads(const char* name, int nChannels, BOOL bReTouch, const CDeClickParams& params,
                           const std::vector<SHORT>& source, int nMinInterventions)
{
  const Result ref = Play(nChannels, bReTouch, FALSE, CRestoreCore::ISA_GENERIC, params, source);
  ASSERT_EQ(RESTORE_DONE, ref.nResult) << name;
  ASSERT_GE(ref.nInterventions, nMinInterventions) << name;
  for (int nIsa = 0; nIsa <= CRestoreCore::SupportedIsa(); nIsa++) {
    const Result fast = Play(nChannels, bReTouch, TRUE, nIsa, params, source);
    EXPECT_EQ(ref.nResult, fast.nResult) << name;
    EXPECT_EQ(ref.nInterventions, fast.nInterventions) << name << " isa " << nIsa;
    EXPECT_EQ((size_t)-1, FirstDifference(ref.output, fast.output)) << name << " isa " << nIsa;
    EXPECT_EQ((size_t)-1, FirstDifference(ref.second, fast.second)) << name << " isa " << nIsa;
    EXPECT_TRUE(ref.detection == fast.detection) << name << " isa " << nIsa;
  }
}

}  // namespace

TEST(SteadyLoop, EqualsThePerSampleRoad)
{
  struct Case {
    const char* name;
    int nChannels;
    BOOL bReTouch;
    std::function<void(CDeClickParams&)> set;
  };
  const Case cases[] = {
    {"defaults", 1, FALSE, [](CDeClickParams&) {}},
    {"second output", 1, FALSE, [](CDeClickParams& p) { p.m_bSecondOutput = 1; }},
    {"no pulses, no post filter", 1, FALSE,
     [](CDeClickParams& p) {
       p.m_bSpeechMusic = 0;
       p.m_bPostFilterOff = 1;
     }},
    {"pre-emphasis, long alarms", 1, FALSE,
     [](CDeClickParams& p) {
       p.m_fPreEmphasis = 0.5f;
       p.m_nMaxAlarmLength = 100;
     }},
    {"retouch analysis", 1, TRUE, [](CDeClickParams&) {}},
    {"stereo", 2, FALSE, [](CDeClickParams& p) { p.m_bSecondOutput = 1; }},
    {"stereo, no pulses", 2, FALSE, [](CDeClickParams& p) { p.m_bSpeechMusic = 0; }},
    {"first start", 1, FALSE, [](CDeClickParams& p) { p = FirstStartDeClickParams(); }},
    {"smoothing, pulses, second output", 2, FALSE,
     [](CDeClickParams& p) {
       p.m_fSmoothing = 0.3f;
       p.m_bSecondOutput = 1;
     }},
    {"smoothing, retouch analysis", 1, TRUE, [](CDeClickParams& p) { p.m_fSmoothing = 0.05f; }},
  };
  const int nFrames = 44100 + 16384 + 333;
  for (const Case& c : cases) {
    CDeClickParams params;
    c.set(params);
    ExpectSameOnBothRoads(c.name, c.nChannels, c.bReTouch, params, Source(c.nChannels, nFrames), 21);
  }
}

// With smoothing the steady loop carries the covariance's steps at the
// model's updates, and a smoothed sample beside a clipped one goes out as
// read where the smoothing would carry it to full scale: recordings of a
// voice that clips, a swing and a click on piano notes, with the record of
// the first start and with more smoothing.
TEST(SteadyLoop, EqualsThePerSampleRoadWithSmoothingOnRecordings)
{
  for (const char* file :
       {"speech_overload.wav", "speech_clipped_edge.wav", "ensemble_swing.wav", "piano_notes.wav"}) {
    const std::vector<SHORT> source = ReadFixture(file);
    ASSERT_GE(source.size(), 8000u) << file;
    for (float fSmoothing : {0.05f, 0.5f}) {
      CDeClickParams params = FirstStartDeClickParams();
      params.m_fSmoothing = fSmoothing;
      params.m_bSecondOutput = 1;
      ExpectSameOnBothRoads(file, 1, FALSE, params, source, 0);
    }
  }
}
