// The stages that decide an alarm, each against its own rule: the model's
// stability bound, the outlier boundary, the start-up estimate, the alarm control's maximum length
// the recognition of large blocks and the pairing of pulse candidates.

#include "LongRuns.h"
#include "RestoreFixtures.h"
#include "RestoreSignals.h"
#include "restoration/MemoryRestoreIO.h"
#include "restoration/ReTouchEngine.h"
#include "restoration/RestoreCoreSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace restore_test;

// Coefficient sets built from their reflection coefficients: a set whose
// largest reflection is 0.999 is stable, 0.9991 is not, at any stage.
TEST(AlarmStages, StabilityBoundIsInclusiveAtEveryStage)
{
  for (int stage = 0; stage < 4; stage++) {
    for (const double sign : {1.0, -1.0}) {
      for (const float k : {0.5f, 0.999f, 0.9991f, 1.2f}) {
        float refl[4] = {};
        refl[stage] = (float)(sign * k);
        float A[5];
        CRestoreCore::ReflectionToAR(refl, A);
        float a[4];
        for (int i = 0; i < 4; i++) a[i] = -A[i + 1];
        EXPECT_EQ(k <= 0.999f, CRestoreCore::IsStable(a, 4) != FALSE)
          << "stage " << stage + 1 << ", k " << sign * k;
      }
    }
  }
}

// The outlier test is strict: with error variance 100 and innovation factor 1
// an error of 35 passes threshold 3.5 and 35.01 does not; a pulse's threshold
// 10 needs more than 100. The sign of the error does not matter.
TEST(AlarmStages, OutlierBoundaryIsStrict)
{
  const struct {
    float var, err, factor;
    BOOL outlier;
  } cases[] = {{100, 35, 3.5f, FALSE},     {100, 35.01f, 3.5f, TRUE}, {100, -35.01f, 3.5f, TRUE},
               {100, 100, 10, FALSE},      {100, 100.01f, 10, TRUE},  {50, 35.01f, 3.5f, TRUE},
               {200, 35.01f, 3.5f, FALSE}, {0, 0.001f, 3.5f, TRUE},   {0, 0, 3.5f, FALSE}};
  for (const auto& c : cases)
    EXPECT_EQ(c.outlier, CRestoreCore::IsOutlier(c.var, c.err, c.factor))
      << c.var << " " << c.err << " " << c.factor;
}

// The model forgets (0.98) only once its estimate has settled, and the level
// follows the signal only then: unit impulses far apart never settle it, so
// the level stays 0 although the signal's mean is not; an offset under noise
// settles it at once and the level finds the offset.
TEST(AlarmStages, LevelFollowsTheSignalOnlyOnceTheModelForgets)
{
  const int nFrames = 20000;
  std::mt19937 rng(9);
  std::normal_distribution<double> gauss(0.0, 100.0);
  const struct {
    const char* name;
    float forgetting;
    double level;
  } cases[] = {{"silence", 1.0f, 0.0}, {"impulses", 1.0f, 0.0}, {"offset", 0.98f, 3000.0}};
  for (const auto& c : cases) {
    CMemoryRestoreIO io(1, 44100);
    io.m_source.assign(nFrames, 0);
    for (int t = 0; t < nFrames; t++) {
      if (c.name[0] == 'i') io.m_source[t] = (SHORT)(t % 1000 == 0 ? 1 : 0);
      if (c.name[0] == 'o') io.m_source[t] = ToSample(3000.0 + gauss(rng));
    }
    CDeClickEngine engine;
    engine.SetIO(&io);
    CDeClickParams params;
    params.m_bPostFilterOff = 1;
    ASSERT_EQ(RESTORE_DONE, engine.Run(&params, nullptr, "in.wav", "out.wav", "out.det")) << c.name;
    EXPECT_EQ(c.forgetting, engine.GetCore().GetForgetting()) << c.name;
    EXPECT_NEAR(c.level, engine.GetCore().GetLevel(), c.level * 0.02) << c.name;
  }
}

TEST(AlarmStages, StartUpEstimateOfSilenceIsZero)
{
  const float zeros[100] = {};
  float a[4] = {1, 1, 1, 1};
  CRestoreCore::EstimateAR4(zeros, a);
  for (float v : a) EXPECT_EQ(0.0f, v);
}

// 200 marked samples with a maximum alarm length of 50 are filled whole from
// the samples around them in one intervention, with no alarm cut at the
// maximum length: the alternating disturbance (RMS 8000) leaves every part of
// the run, where the cut used to keep 5 samples of every 55 as read.
TEST(AlarmStages, MarkedRunLongerThanTheAlarmIsFilledWhole)
{
  const int nFrames = 20000, first = 10000, count = 200;
  std::vector<double> x = MusicLike(nFrames, 3);
  CMemoryRestoreIO io(1, 44100);
  io.m_source = ToSamples(x);
  for (int t = first; t < first + count; t++)
    io.m_source[t] = (SHORT)(io.m_source[t] + ((t & 1) ? 8000 : -8000));
  CReTouchEngine engine;
  CDeClickParams params;
  params.m_bSpeechMusic = 0;
  params.m_bPostFilterOff = 1;
  params.m_bSmoothingOff = 1;
  params.m_nMaxAlarmLength = 50;
  CDeClickResults results;
  ASSERT_EQ(RESTORE_DONE, ReTouchMarkedRun(io, engine, params, first, count, &results));
  EXPECT_EQ(1, results.m_nInterventions);
  EXPECT_EQ(0, engine.GetCore().m_nLongAlarms);
  EXPECT_EQ(1, engine.GetCore().m_nRunFills);
  for (int part = 0; part < count; part += 50) {
    double error = 0.0;
    for (int t = first + part; t < first + part + 50; t++) error += std::pow(io.m_output[t] - x[t], 2.0);
    EXPECT_LT(std::sqrt(error / 50), 2000.0) << "samples " << part << " to " << part + 49;
  }
}

// Large blocks: a run of 15 marked samples is none, 16 are one; a run that
// starts within 100 samples after a block's end is none either. Runs that
// are no block, with no marked-sample bit, pass untouched.
TEST(AlarmStages, LargeBlockRecognition)
{
  struct Run {
    int first, count;
    bool bBlock;
  };
  const Run runs[] = {{10000, 15, false}, {12000, 16, true}, {12066, 20, false}, {15000, 20, true}};
  const int nFrames = 20000;
  CMemoryRestoreIO io(1, 44100);
  io.m_source = ToSamples(MusicLike(nFrames, 8));
  io.m_detection.assign(nFrames, 0);
  io.m_bDetectionExists = TRUE;
  for (const Run& r : runs)
    for (int t = r.first; t < r.first + r.count; t++) {
      io.m_source[t] = 0;
      io.m_detection[t] = 0x04;
    }
  CReTouchEngine engine;
  engine.SetIO(&io);
  CDeClickParams params;
  params.m_bDetectAnew = 0;
  params.m_nLargeBlockMode = 0;
  params.m_bPostFilterOff = 1;
  params.m_bSmoothingOff = 1;
  ASSERT_EQ(RESTORE_DONE, engine.Run(&params, nullptr, "in.wav", "out.wav", "in.det"));
  for (const Run& r : runs) {
    int nMoved = 0, worst = 0;
    for (int t = r.first; t < r.first + r.count; t++) {
      worst = std::max(worst, std::abs(io.m_output[t] - io.m_source[t]));
      nMoved += std::abs(io.m_output[t] - io.m_source[t]) > 100;
    }
    if (r.bBlock)
      EXPECT_GT(nMoved, r.count / 2) << "run at " << r.first;
    else
      EXPECT_LE(worst, 1) << "run at " << r.first;
  }
}

// A detected alarm that runs to the maximum length: on a loud onset of a real
// recording (the signal stays loud after it) the samples pass as read, where
// the fill used to depart from them by more than a quarter of full scale; on a
// long burst over music (quiet again after it) the fill still replaces the
// burst. The first voice line is quiet for a few samples after its alarm and
// loud again within the next 32; the second starts after a pause, where the
// post filter's smoothing used to depart from its loud start by 10,000.
TEST(AlarmStages, LongAlarmKeepsAnOnsetAndFillsABurst)
{
  for (const char* file : {"ensemble_onset.wav", "speech_onset.wav", "speech_line_start.wav"}) {
    CMemoryRestoreIO io(1, 44100);
    io.m_source = ReadFixture(file);
    ASSERT_GE(io.m_source.size(), 8000u) << file;
    CDeClickEngine engine;
    engine.SetIO(&io);
    CDeClickParams params;
    ASSERT_EQ(RESTORE_DONE, engine.Run(&params, nullptr, "in.wav", "out.wav", "out.det"));
    ASSERT_EQ(io.m_source.size(), io.m_output.size());
    int worst = 0;
    for (size_t t = 0; t < io.m_source.size(); t++)
      worst = std::max(worst, std::abs(io.m_output[t] - io.m_source[t]));
    EXPECT_LT(worst, 8192) << file;
    EXPECT_GE(engine.GetCore().m_nKeptAlarms, 1) << file;
  }
  {
    const int nFrames = 20000, first = 10000, count = 50;
    const std::vector<SHORT> clean = ToSamples(MusicLike(nFrames, 5));
    CMemoryRestoreIO io(1, 44100);
    io.m_source = clean;
    for (int t = first; t < first + count; t++)
      io.m_source[t] = (SHORT)(clean[t] + ((t * 7919) % 3 ? 15000 : -15000));
    CDeClickEngine engine;
    engine.SetIO(&io);
    CDeClickParams params;
    params.m_bPostFilterOff = 1;
    ASSERT_EQ(RESTORE_DONE, engine.Run(&params, nullptr, "in.wav", "out.wav", "out.det"));
    EXPECT_GE(engine.GetCore().m_nLongAlarms, 1);
    EXPECT_EQ(0, engine.GetCore().m_nKeptAlarms);
    double before = 0, after = 0;
    for (int t = first; t < first + count; t++) {
      before += std::pow(io.m_source[t] - clean[t], 2.0);
      after += std::pow(io.m_output[t] - clean[t], 2.0);
    }
    EXPECT_LT(after * 10, before);
  }
  {
    // A loud one-sample click on a steady tone early in the run opens an alarm
    // that runs to the maximum length; the tone after it keeps a good part of
    // the alarm's power, but the click stands far above its peak: no onset.
    const int nFrames = 22050, click = 1000;
    std::vector<SHORT> clean(nFrames);
    for (int t = 0; t < nFrames; t++) clean[t] = (SHORT)(3000 * std::sin(t * 0.05));
    CMemoryRestoreIO io(1, 22050);
    io.m_source = clean;
    io.m_source[click] = (SHORT)(clean[click] + 20000);
    CDeClickEngine engine;
    engine.SetIO(&io);
    CDeClickParams params;
    ASSERT_EQ(RESTORE_DONE, engine.Run(&params, nullptr, "in.wav", "out.wav", "out.det"));
    EXPECT_GE(engine.GetCore().m_nLongAlarms, 1);
    EXPECT_EQ(0x02, io.m_detection[click] & 0x02);
    EXPECT_NEAR(clean[click], io.m_output[click], 2000);
  }
}

// Detected alarms on loud, smooth swings of a real recording that the model
// did not foresee: their samples pass as read, where the fill used to depart
// from them by more than a quarter of full scale. The second swing is rougher
// than the bass around it, but slow beside its own size. A click of the same
// length on the same recording is still filled, also where the bass rises
// loud right after it and the alarm runs to the maximum length.
namespace {

// A click that decays over its samples from the amplitude; with bFlips a quarter of them change sign.
std::vector<double> DecayingClick(int nCount, double dAmplitude, unsigned nSeed, bool bFlips)
{
  std::mt19937 rng(nSeed);
  std::vector<double> click(nCount);
  for (int t = 0; t < nCount; t++) {
    const double sign = bFlips && rng() % 4 == 0 ? -1.0 : 1.0;
    click[t] = sign * dAmplitude * std::exp(-t / 12.0);
  }
  return click;
}

// x through a 2nd-order Butterworth low-pass at cutoff Hz (44100 Hz).
std::vector<double> LowPass(const std::vector<double>& x, double cutoff)
{
  const double w = 2.0 * M_PI * cutoff / 44100.0, alpha = std::sin(w) / std::sqrt(2.0), a0 = 1.0 + alpha;
  const double b0 = (1.0 - std::cos(w)) / (2.0 * a0), b1 = 2.0 * b0, a1 = -2.0 * std::cos(w) / a0,
               a2 = (1.0 - alpha) / a0;
  std::vector<double> y(x.size());
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (size_t i = 0; i < x.size(); i++) {
    y[i] = b0 * x[i] + b1 * x1 + b0 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x[i], y2 = y1, y1 = y[i];
  }
  return y;
}

// A real excerpt with a click added at a frame (none where the frame is negative), through
// DeClick with the engine's defaults.
struct CPlantedRun {
  std::vector<SHORT> clean, source, output;
  std::vector<BYTE> detection;
  int nAt = -1, nCount = 0;
  LONG nKeptAlarms = 0;

  // The largest error farther than 8 samples from the click.
  int WorstAway() const
  {
    int worst = 0;
    for (int t = 0; t < (int)clean.size(); t++)
      if (nAt < 0 || t < nAt - 8 || t >= nAt + nCount + 8)
        worst = std::max(worst, std::abs(output[t] - clean[t]));
    return worst;
  }
  // The click's squared error after the run over its squared error before.
  double ErrorLeft() const
  {
    double before = 0, after = 0;
    for (int t = nAt; t < nAt + nCount; t++) {
      before += std::pow(source[t] - clean[t], 2.0);
      after += std::pow(output[t] - clean[t], 2.0);
    }
    return after / before;
  }
};

CPlantedRun RunWithClick(const char* pszFile, int nAt, const std::vector<double>& click,
                         const CDeClickParams& params = CDeClickParams())
{
  CPlantedRun run;
  run.clean = ReadFixture(pszFile);
  run.source = run.clean;
  run.nAt = nAt;
  run.nCount = nAt >= 0 ? (int)click.size() : 0;
  for (int t = 0; t < run.nCount; t++)
    run.source[nAt + t] = (SHORT)std::clamp(run.clean[nAt + t] + click[t], -32768.0, 32767.0);
  CMemoryRestoreIO io(1, 44100);
  io.m_source = run.source;
  CDeClickEngine engine;
  engine.SetIO(&io);
  CDeClickParams p = params;
  EXPECT_EQ(RESTORE_DONE, engine.Run(&p, nullptr, "in.wav", "out.wav", "out.det")) << pszFile;
  run.output = io.m_output;
  run.output.resize(run.clean.size());
  run.detection = io.m_detection;
  run.detection.resize(run.clean.size());
  run.nKeptAlarms = engine.GetCore().m_nKeptAlarms;
  EXPECT_EQ(run.clean.size(), io.m_output.size()) << pszFile;
  return run;
}

// The excerpt of 8000 frames run clean and with the click at each place: nothing
// farther than 8 samples from the click is moved a quarter of full scale, and
// the click is filled.
void ExpectKeptAndClicksFilled(const char* pszFile, std::initializer_list<int> clicks,
                               const std::vector<double>& click)
{
  for (int at : clicks) {
    const CPlantedRun run = RunWithClick(pszFile, at, click);
    ASSERT_EQ(8000u, run.clean.size());
    EXPECT_LT(run.WorstAway(), 8192) << "click " << at;
    if (at >= 0) {
      EXPECT_LT(run.ErrorLeft(), 0.1) << "click " << at;
    }
  }
}

}  // namespace

TEST(AlarmStages, SmoothSwingIsKeptAndAClickOnItFilled)
{
  struct Case {
    const char* file;
    int click;  // first frame of a planted click, or -1
  };
  for (const Case& c :
       {Case{"ensemble_swing.wav", -1}, Case{"ensemble_swing.wav", 4200}, Case{"ensemble_slow_swing.wav", -1},
        Case{"ensemble_slow_swing.wav", 3000}, Case{"ensemble_slow_swing.wav", 4200}}) {
    const CPlantedRun run = RunWithClick(c.file, c.click, DecayingClick(20, 8000.0, 3, true));
    ASSERT_EQ(8000u, run.clean.size()) << c.file;
    EXPECT_GE(run.nKeptAlarms, 1) << c.file;
    EXPECT_LT(run.WorstAway(), 8192) << c.file << " click " << c.click;
    if (c.click < 0) continue;
    EXPECT_LT(run.ErrorLeft(), 0.1) << c.file;
    for (int t = c.click; t < c.click + run.nCount; t++)
      EXPECT_EQ(0x02, run.detection[t] & 0x02) << c.file << " " << t;
  }
}

// A voiced passage of a real recording whose new pitch pulses the model does
// not foresee: the alarms stand no higher than the voice around them, and
// their samples pass as read, where the fills used to move them by more than
// a quarter of full scale. A loud click planted in the same voice stands
// above it and is still filled.
TEST(AlarmStages, AlarmAsLoudAsTheVoiceAroundItIsKept)
{
  ExpectKeptAndClicksFilled("speech_voiced.wav", {-1, 5300, 5600}, DecayingClick(20, 30000.0, 5, true));
}

// A glottal pulse of a real voice that the model does not foresee stands
// well above the quiet side of its alarm, where its fill used to flatten a
// smooth wave by almost full scale: its samples pass as read. So do those of
// a loud voice whose pulse is a little rougher but no louder than the voice
// after it. Clicks planted in the same voices start abruptly, whether their
// samples change sign or keep one, and are still filled.
TEST(AlarmStages, SmoothPulseIsKeptAndAnAbruptClickFilled)
{
  struct Case {
    const char* file;
    int click;  // first frame of a planted click, or -1
    double amplitude;
    bool bFlips;  // a quarter of its samples change sign
  };
  for (const Case& c :
       {Case{"speech_glottal_pulse.wav", -1, 0.0, false},
        Case{"speech_glottal_pulse.wav", 5300, 20000.0, true},
        Case{"speech_glottal_pulse.wav", 5600, 12000.0, false}, Case{"speech_loud_voice.wav", -1, 0.0, false},
        Case{"speech_loud_voice.wav", 4700, 12000.0, false},
        Case{"speech_loud_voice.wav", 5450, 20000.0, true}}) {
    const CPlantedRun run = RunWithClick(c.file, c.click, DecayingClick(20, c.amplitude, 7, c.bFlips));
    ASSERT_EQ(8000u, run.clean.size()) << c.file;
    EXPECT_LT(run.WorstAway(), 8192) << c.file << " click " << c.click;
    if (c.click >= 0) {
      EXPECT_LT(run.ErrorLeft(), 0.1) << c.file << " click " << c.click;
    }
  }
}

// A voice line of a real recording whose first loud pulse rises out of the
// quiet before it and goes on in the pulses after it: its fill, guessed from
// the quiet, used to miss it by more than a quarter of full scale; now it
// passes as read. A click in the silence before falls back to silence after
// it, and one on the voice is far rougher than the voice: both are filled.
TEST(AlarmStages, VoicesFirstPulseIsKeptAndClicksAroundItFilled)
{
  ExpectKeptAndClicksFilled("speech_first_pulse.wav", {-1, 4000, 5600}, DecayingClick(20, 12000.0, 9, true));
}

// A click that passed a low-pass on its way (a pickup, a converter) is smooth
// like a voice's pulse, but rougher than the low piano notes it lands on and
// taller than the voice around it: it is filled, where its samples used to
// pass as read.
TEST(AlarmStages, BandLimitedClickIsFilled)
{
  struct Case {
    const char* file;
    int click;  // first frame of the planted click
    double cutoff;
  };
  for (const Case& c :
       {Case{"piano_notes.wav", 5000, 16000.0}, Case{"piano_notes.wav", 5000, 11000.0},
        Case{"piano_notes.wav", 5000, 8000.0}, Case{"speech_glottal_pulse.wav", 5300, 11000.0},
        Case{"speech_glottal_pulse.wav", 5600, 8000.0}}) {
    // 20 samples of the click and its ringing after them.
    std::vector<double> click = DecayingClick(20, 12000.0, 0, false);
    click.resize(40, 0.0);
    const CPlantedRun run = RunWithClick(c.file, c.click, LowPass(click, c.cutoff));
    ASSERT_EQ(8000u, run.clean.size()) << c.file;
    EXPECT_LT(run.ErrorLeft(), 0.1) << c.file << " at " << c.cutoff << " Hz";
    EXPECT_LT(run.WorstAway(), 8192) << c.file << " at " << c.cutoff << " Hz";
  }
}

// A loud click on piano notes that rise under it, with another click 117
// samples later (two low-passed clicks of the quality bench at 50 clicks a
// second): the first alarm runs to the maximum length, and the second click
// in the samples after it lifted the peak and the roughness that the onset
// test reads there, so the first one passed as read. Its second differences
// stand far above the median ones after it: it is filled, with the engine's
// defaults and with the record of the first start.
TEST(AlarmStages, LoudClickBeforeAnotherIsNoOnset)
{
  const double first[] = {-4118, -14120, -21468, -21815, -19275, -16880, -15269, -9505, 2701,  8025, -71,
                          -8955, -11138, -9787,  -5574,  -714,   -1312,  -4862,  -6189, -4081, 820,  2991,
                          1348,  29,     -1388,  -1920,  -678,   -791,   -1994,  -2442, -1604, -286, -366,
                          -1007, -718,   -146,   82,     73,     19,     -6,     -7,    -2};
  const double second[] = {-5267, -18060, -18541, -5531,  -6297, -10177, -3830, -5589, -13787, -11657, -2945,
                           -3157, -9404,  -11861, -11130, -9652, -8534,  -7803, -7230, -6688,  -6161,  -5664,
                           -3523, -565,   -940,   -1900,  440,   1945,   -124,  -2533, -2280,  184,    2184,
                           2200,  1010,   34,     -202,   -110,  -12,    17,    11,    2,      -1,     -1};
  std::vector<double> clicks(std::begin(first), std::end(first));
  clicks.resize(117, 0.0);
  clicks.insert(clicks.end(), std::begin(second), std::end(second));
  for (const CDeClickParams& params : {CDeClickParams(), FirstStartDeClickParams()}) {
    CPlantedRun run = RunWithClick("piano_rise.wav", 5000, clicks, params);
    ASSERT_EQ(8000u, run.clean.size());
    run.nCount = 42;  // the first click
    EXPECT_LT(run.ErrorLeft(), 0.1) << "pulse mode " << params.m_bSpeechMusic;
    EXPECT_LT(run.WorstAway(), 8192) << "pulse mode " << params.m_bSpeechMusic;
  }
}

// A voice of a real recording that clips at both ends of the range: its
// samples pass as read, where fills of the loud burst used to land up to the
// opposite end. With the post filter on, the filter starts again from no
// smoothing there instead of smoothing the burst by up to half of full scale.
// A click planted in a quiet stretch of the same recording that clips at one
// end is still filled.
TEST(AlarmStages, OverloadIsKeptAndAClippedClickFilled)
{
  const std::vector<SHORT> clean = ReadFixture("speech_overload.wav");
  ASSERT_EQ(8000u, clean.size());
  const int burst = 4990, burstEnd = 5050;  // the clipped burst
  struct Case {
    BOOL bPostFilter;
    int click;  // first frame of a planted click, or -1
    int worst;  // the largest error allowed over the burst
  };
  for (const Case& c : {Case{FALSE, -1, 1}, Case{FALSE, 3000, 1}, Case{TRUE, -1, 512}}) {
    CMemoryRestoreIO io(1, 44100);
    io.m_source = clean;
    const int count = 12;
    if (c.click >= 0)
      for (int t = 0; t < count; t++)
        io.m_source[c.click + t] =
          (SHORT)std::clamp(clean[c.click + t] + 40000.0 * std::exp(-t / 6.0), -32768.0, 32767.0);
    CDeClickEngine engine;
    engine.SetIO(&io);
    CDeClickParams params;
    params.m_bPostFilterOff = !c.bPostFilter;
    ASSERT_EQ(RESTORE_DONE, engine.Run(&params, nullptr, "in.wav", "out.wav", "out.det"));
    ASSERT_EQ(clean.size(), io.m_output.size());
    int worst = 0;
    for (int t = burst; t < burstEnd; t++) worst = std::max(worst, std::abs(io.m_output[t] - clean[t]));
    EXPECT_LE(worst, c.worst) << "post filter " << c.bPostFilter << " click " << c.click;
    if (c.click < 0) continue;
    double before = 0, after = 0;
    for (int t = c.click; t < c.click + count; t++) {
      before += std::pow(io.m_source[t] - clean[t], 2.0);
      after += std::pow(io.m_output[t] - clean[t], 2.0);
    }
    EXPECT_EQ(32767, io.m_source[c.click]);
    EXPECT_LT(after * 10, before);
  }
}

// A voice of a real recording that clips at one end, with samples just below
// full scale beside the clipped ones: with smoothing (the record of the
// program's first start), with and without the post filter, none of them goes
// out at full scale, where the smoothing used to carry three there.
TEST(AlarmStages, SmoothingDoesNotClipASampleReadBelowFullScale)
{
  const std::vector<SHORT> clean = ReadFixture("speech_clipped_edge.wav");
  ASSERT_EQ(8000u, clean.size());
  for (BOOL bPostFilter : {TRUE, FALSE}) {
    CMemoryRestoreIO io(1, 44100);
    io.m_source = clean;
    CDeClickEngine engine;
    engine.SetIO(&io);
    CDeClickParams params = FirstStartDeClickParams();
    params.m_bPostFilterOff = !bPostFilter;
    ASSERT_EQ(RESTORE_DONE, engine.Run(&params, nullptr, "in.wav", "out.wav", "out.det"));
    ASSERT_EQ(clean.size(), io.m_output.size());
    int nClipped = 0, nNew = 0;
    for (size_t t = 0; t < clean.size(); t++) {
      nClipped += clean[t] == 32767;
      nNew += io.m_output[t] >= 32767 && clean[t] < 32767;
    }
    EXPECT_GE(nClipped, 3);
    EXPECT_EQ(0, nNew) << "post filter " << bPostFilter;
  }
}

// A voice line of a real recording that starts after a pause with an offset
// of about 2,300 and turns loud 177 frames later, with a click planted in
// between: the level the engine tracks, held back by the click's alarm, is
// still on its way to the offset, which used to make the quiet start look
// loud, so the post filter kept smoothing the loud voice (the record of the
// program's first start) and halved it, by up to 12,800.
namespace {

// The voice line with a decaying click of 36 samples planted at kLineClick.
constexpr int kLineClick = 19545, kLineClickLength = 36;

std::vector<SHORT> LineWithClick(const std::vector<SHORT>& clean)
{
  const char* signs = "-+--------------+---+--+----+-+-----";
  std::vector<SHORT> source = clean;
  for (int t = 0; t < kLineClickLength; t++)
    source[kLineClick + t] = (SHORT)std::clamp(
      clean[kLineClick + t] + (int)((signs[t] == '+' ? 1 : -1) * 24027.0 * std::exp(-t / 12.0)), -32768,
      32767);
  return source;
}

}  // namespace

TEST(AlarmStages, OnsetAfterAFilledClickStartsThePostFilterAgain)
{
  const std::vector<SHORT> clean = ReadFixture("speech_onset_after_click.wav");
  ASSERT_EQ(22679u, clean.size());
  const std::vector<SHORT> source = LineWithClick(clean);
  const int onset = 19679;
  CMemoryRestoreIO io(1, 44100);
  io.m_source = source;
  CDeClickEngine engine;
  engine.SetIO(&io);
  CDeClickParams params = FirstStartDeClickParams();
  ASSERT_EQ(RESTORE_DONE, engine.Run(&params, nullptr, "in.wav", "out.wav", "out.det"));
  ASSERT_EQ(clean.size(), io.m_output.size());
  int worst = 0;
  for (int t = onset; t < onset + 100; t++) worst = std::max(worst, std::abs(io.m_output[t] - clean[t]));
  EXPECT_LT(worst, 8192);
}

// The same voice line: the offset step out of the pause opens an alarm that
// runs to the maximum length and ends in the click 43 frames later. Filled
// whole, it bridged the silence and the click's tail and missed the offset
// before the click by up to 9,500; now only the step and the click are
// filled and the offset between them passes as read.
TEST(AlarmStages, LongAlarmFillsOnlyItsRoughStretches)
{
  const std::vector<SHORT> clean = ReadFixture("speech_onset_after_click.wav");
  ASSERT_EQ(22679u, clean.size());
  const std::vector<SHORT> source = LineWithClick(clean);
  const int step = 19502, click = kLineClick, nClick = kLineClickLength;
  for (const bool bFirstStart : {false, true}) {
    CMemoryRestoreIO io(1, 44100);
    io.m_source = source;
    CDeClickEngine engine;
    engine.SetIO(&io);
    CDeClickParams params = bFirstStart ? FirstStartDeClickParams() : CDeClickParams();
    ASSERT_EQ(RESTORE_DONE, engine.Run(&params, nullptr, "in.wav", "out.wav", "out.det"));
    ASSERT_EQ(clean.size(), io.m_output.size());
    EXPECT_GE(engine.GetCore().m_nLongAlarms, 1);
    int worst = 0;
    for (int t = step - 100; t < click - 8; t++) worst = std::max(worst, std::abs(io.m_output[t] - clean[t]));
    for (int t = click + nClick + 8; t < click + 200; t++)
      worst = std::max(worst, std::abs(io.m_output[t] - clean[t]));
    EXPECT_LT(worst, 4096) << "first start " << bFirstStart;
  }
}

namespace {

// Pulse pairing as a frame's candidates (positions in time order) are paired:
// every pair 50 to 300 apart counts +1 for equal signs and -1 for opposite
// ones; the first 40 equal-sign pairs of a distance are stored; a distance
// that counts 5 or more flags both positions of its stored pairs.
std::vector<WORD> PairFlags(const std::vector<SHORT>& pos, const std::vector<SHORT>& sign)
{
  std::vector<int> count(1024, 0);
  std::vector<std::vector<std::pair<int, int>>> stored(1024);
  std::vector<int> lags;
  for (size_t i = 0; i < pos.size(); i++) {
    for (size_t k = i; k < pos.size(); k++) {
      int d = pos[k] - pos[i];
      if (d < 0) d += 1024;
      if (d < 50 || d > 300) continue;
      if (sign[i] != sign[k]) {
        count[d]--;
        continue;
      }
      count[d]++;
      if (stored[d].size() < 40) {
        if (stored[d].empty()) lags.push_back(d);
        stored[d].push_back({pos[i], pos[k]});
      }
    }
  }
  std::vector<WORD> flags(1024, 0);
  for (int d : lags)
    if (count[d] >= 5)
      for (const auto& pr : stored[d]) flags[pr.first] = flags[pr.second] = 1;
  return flags;
}

}  // namespace

TEST(AlarmStages, PulsePairingStoresFortyPairsADistance)
{
  struct Case {
    const char* name;
    std::vector<SHORT> pos, sign;
  };
  std::vector<Case> cases;
  // Equal signs every 10 samples: each distance collects far more than 40
  // pairs; the 41st pair of every distance starts at 400, so nothing after
  // 400 + 300 is flagged although every candidate there has partners.
  Case even{"every 10 samples", {}, {}};
  for (int t = 0; t < 1024; t += 10) {
    even.pos.push_back((SHORT)t);
    even.sign.push_back(1);
  }
  cases.push_back(even);
  // Dense candidates of random sign, and a pulse train among random ones.
  std::mt19937 rng(11);
  for (const int step : {3, 7}) {
    Case c{step == 3 ? "random signs every 3" : "pulses every 140 among random candidates every 7", {}, {}};
    for (int t = 0; t < 1024; t += step) {
      c.pos.push_back((SHORT)t);
      c.sign.push_back((SHORT)(step == 7 && t % 140 == 0 ? 1 : (rng() & 1) ? 1 : -1));
    }
    cases.push_back(c);
  }
  // Forty or thirty-nine pairs 200 apart among 0 .. 473, then the pair 800,
  // 1000, which has no other partner: the 41st pair is not stored, the 40th
  // is.
  for (const int nEarly : {40, 39}) {
    Case c{nEarly == 40 ? "41 pairs at 200" : "40 pairs at 200", {}, {}};
    for (int t : {0, 200, 800, 1000})
      for (int k = 0; k < (t < 800 ? nEarly : 1); k++) c.pos.push_back((SHORT)(t + 7 * k));
    std::sort(c.pos.begin(), c.pos.end());
    c.sign.assign(c.pos.size(), 1);
    const std::vector<WORD> ref = PairFlags(c.pos, c.sign);
    ASSERT_EQ(nEarly == 40 ? 0 : 1, ref[1000]) << c.name;
    cases.push_back(c);
  }

  const std::vector<WORD> evenRef = PairFlags(even.pos, even.sign);
  ASSERT_EQ(1, evenRef[690]);
  ASSERT_EQ(0, evenRef[700]);
  for (const Case& c : cases) {
    const std::vector<WORD> ref = PairFlags(c.pos, c.sign);
    for (int nIsa = CRestoreCore::ISA_GENERIC; nIsa <= CRestoreCore::SupportedIsa(); nIsa++) {
      CRestoreCore core;
      ASSERT_TRUE(core.Allocate());
      core.m_nIsa = nIsa;
      std::vector<WORD> flags(1024, 7);
      core.PairCandidates(c.pos.data(), c.sign.data(), (int)c.pos.size(), flags.data());
      for (int t = 0; t < 1024; t++)
        EXPECT_EQ(ref[t], flags[t]) << c.name << ", build " << nIsa << ", position " << t;
    }
  }
}
