// DeClick engines: transparency, stereo against mono, run results and the
// failures that must not pass as success.

#include "RestoreSignals.h"
#include "restoration/MemoryRestoreIO.h"
#include "restoration/ReTouchEngine.h"
#include "restoration/StereoEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace restore_test;

namespace {

// Two tones and a uniform floor: prediction errors stay well inside 3.5 sigma.
std::vector<double> CleanTones(int nFrames, unsigned seed)
{
  // A fixed seed makes the floor repeatable: calling again with the same length and seed rebuilds
  // the undamaged signal, which tests use as the reference for a repair.
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-20.0, 20.0);
  std::vector<double> x(nFrames);
  // The peak stays below 4000 + 2500 + 20 = 6520, so even a burst of 6000 added on top reaches at
  // most 12520 and fits in 16 bits without clipping.
  for (int t = 0; t < nFrames; t++)
    x[t] = 4000 * std::sin(2 * M_PI * 440 * t / 44100.0) +
           2500 * std::sin(2 * M_PI * 1250 * t / 44100.0 + 1) + u(rng);
  return x;
}

// With the post filter and smoothing off, tests can look at detection and repair alone. The
// detection threshold keeps its default here; StrictParams raises it.
CDeClickParams PlainParams()
{
  CDeClickParams p;
  p.m_bPostFilterOff = 1;
  p.m_bSmoothingOff = 1;
  return p;
}

// A threshold at which Gaussian prediction errors give about one false alarm
// in 40 seconds at 44.1 kHz, for tests that count alarms exactly.
CDeClickParams StrictParams()
{
  CDeClickParams p = PlainParams();
  p.m_fThreshold = 5.0f;
  return p;
}

// Takes one channel out of interleaved stereo frames so it can be compared with a mono run. c must
// be 0 (left) or 1 (right): for c = 1, output sample 3 comes from frames[7].
std::vector<SHORT> Channel(const std::vector<SHORT>& frames, int c)
{
  std::vector<SHORT> out(frames.size() / 2);
  for (size_t k = 0; k < out.size(); k++) out[k] = frames[2 * k + c];
  return out;
}

}  // namespace

TEST(DeClickEngine, CleanInputPassesWithoutDetection)
{
  // Three seconds against about one false alarm in 40 keeps a chance alarm unlikely, and the fixed
  // seed gives the same outcome on each run.
  const int nFrames = 44100 * 3;
  CMemoryRestoreIO io(1, 44100);
  io.m_source = ToSamples(CleanTones(nFrames, 1));
  CDeClickEngine engine;
  engine.SetIO(&io);
  CDeClickParams params = StrictParams();
  CDeClickResults results;
  ASSERT_EQ(RESTORE_DONE, engine.Run(&params, &results, "in.wav", "out.wav", "out.det"));
  EXPECT_EQ(0, results.m_nInterventions);
  EXPECT_EQ(0, results.m_bInterrupted);
  // The sizes are asserted before the loops, which index output and detection by source frame.
  // Detection holds one byte per frame.
  ASSERT_EQ(io.m_source.size(), io.m_output.size());
  ASSERT_EQ((size_t)nFrames, io.m_detection.size());
  for (int t = 0; t < nFrames; t++) {
    // Bit 0x02 marks a frame inside an alarm. Only that bit is tested, so other flags in the byte
    // do not matter here.
    ASSERT_EQ(0, io.m_detection[t] & 0x02) << t;
    // Processed frames may move by one step of the 16-bit scale; the tail checked below has no
    // such allowance.
    ASSERT_NEAR(io.m_source[t], io.m_output[t], 1) << t;
  }
  // The last 2047 + p frames are never processed: copied exactly.
  for (int t = nFrames - 2051; t < nFrames; t++) ASSERT_EQ(io.m_source[t], io.m_output[t]);
  ASSERT_EQ(1u, io.m_infos.size());
  EXPECT_NE(std::string::npos, io.m_infos[0].find("Processing completed succesfully."));
  EXPECT_EQ(1, io.m_nCloses);
}

// Checks where alarms open and close by planting clicks at chosen distances and comparing the
// marked frames one by one, not just the number of interventions.
TEST(DeClickEngine, IsolatedSpikeIsOneInterventionOnOneFrame)
{
  const int nFrames = 30000;
  std::vector<double> x = CleanTones(nFrames, 2);
  x[10000] += 3000.0;
  x[15000] -= 2500.0;
  x[15003] += 2500.0;  // two clicks 3 apart: one alarm, the 2 frames between marked too
  // An alarm closes on the 5th observed frame in a row: clicks 5 apart share
  // one alarm, clicks 6 apart open two.
  x[20000] += 2500.0;
  // Only the four frames 20001 to 20004 lie between these clicks, one short of the five that close
  // an alarm.
  x[20005] -= 2500.0;
  x[25000] += 2500.0;
  // Here 25001 to 25005 are five observed frames in a row, so the first alarm closes before this
  // click opens another.
  x[25006] -= 2500.0;
  CMemoryRestoreIO io(1, 44100);
  io.m_source = ToSamples(x);
  CDeClickEngine engine;
  engine.SetIO(&io);
  CDeClickParams params = StrictParams();
  CDeClickResults results;
  ASSERT_EQ(RESTORE_DONE, engine.Run(&params, &results, "in.wav", "out.wav", "out.det"));
  // One for 10000, one for the pair at 15000, one for the pair at 20000 and two for the pair at
  // 25000.
  EXPECT_EQ(5, results.m_nInterventions);
  // The ten frames on either side are checked too, so an alarm that starts early or closes late
  // fails here.
  for (int t = 9990; t < 10010; t++) EXPECT_EQ(t == 10000 ? 0x02 : 0, io.m_detection[t] & 0x02) << t;
  for (int t = 14990; t < 15010; t++)
    EXPECT_EQ(t >= 15000 && t <= 15003 ? 0x02 : 0, io.m_detection[t] & 0x02) << t;
  for (int t = 19990; t < 20015; t++)
    EXPECT_EQ(t >= 20000 && t <= 20005 ? 0x02 : 0, io.m_detection[t] & 0x02) << t;
  for (int t = 24990; t < 25015; t++)
    EXPECT_EQ(t == 25000 || t == 25006 ? 0x02 : 0, io.m_detection[t] & 0x02) << t;
  // The same length and seed as above give the signal as it was before the clicks were added.
  const std::vector<double> clean = CleanTones(nFrames, 2);
  // Frames 15001 and 15002 were never damaged but lie inside the alarm, so they are held to the
  // same limit. 100 is small beside clicks of 2500 and 3000.
  for (int t : {10000, 15000, 15001, 15002, 15003}) EXPECT_NEAR(clean[t], io.m_output[t], 100.0) << t;
}

TEST(DeClickEngine, StereoPairEqualsMonoOnEachChannel)
{
  const int nFrames = 44100 * 2 + 777;
  std::vector<double> left = MusicLike(nFrames, 21), right = MusicLike(nFrames, 31);
  // The channels get different signals and different clicks, so swapped or mixed channels cannot
  // compare equal. The clicks must go in before the conversion to samples below.
  PlantClicks(left, 22);
  PlantClicks(right, 32);
  const std::vector<SHORT> l = ToSamples(left), r = ToSamples(right);

  CMemoryRestoreIO stereo(2, 44100);
  for (int t = 0; t < nFrames; t++) {
    stereo.m_source.push_back(l[t]);
    stereo.m_source.push_back(r[t]);
  }
  CDeClickParams params;  // post-filter on, with the second output
  params.m_bSecondOutput = 1;
  CDeClickResults pairResults;
  CDeClickStereoEngine pair;
  pair.SetIO(&stereo);
  ASSERT_EQ(RESTORE_DONE, pair.Run(&params, &pairResults, "in.wav", "out.wav", "out.det"));
  ASSERT_EQ(stereo.m_source.size(), stereo.m_output.size());
  ASSERT_EQ(stereo.m_source.size(), stereo.m_second.size());
  ASSERT_EQ((size_t)nFrames, stereo.m_detection.size());

  // Summed over the two mono runs, to be compared with the single count the pair reports.
  LONG nMonoInterventions = 0;
  for (int c = 0; c < 2; c++) {
    CMemoryRestoreIO mono(1, 44100);
    mono.m_source = c == 0 ? l : r;
    CDeClickEngine engine;
    engine.SetIO(&mono);
    CDeClickResults results;
    ASSERT_EQ(RESTORE_DONE, engine.Run(&params, &results, "in.wav", "out.wav", "out.det"));
    nMonoInterventions += results.m_nInterventions;
    EXPECT_EQ(mono.m_output, Channel(stereo.m_output, c)) << "channel " << c;
    EXPECT_EQ(mono.m_second, Channel(stereo.m_second, c)) << "channel " << c;
    // The pair packs both channels into one detection byte per frame: alarms in 0x02 (left) and
    // 0x08 (right), pulses in 0x40 and 0x80. A mono run uses 0x02 and 0x40, so a mono byte of 0x42
    // is expected as 0x88 on the right channel.
    const BYTE alarm = c == 0 ? 0x02 : 0x08, pulse = c == 0 ? 0x40 : 0x80;
    int nDiffer = 0, nMarked = 0;
    for (int t = 0; t < nFrames; t++) {
      const BYTE expected =
        (BYTE)(((mono.m_detection[t] & 0x02) ? alarm : 0) | ((mono.m_detection[t] & 0x40) ? pulse : 0));
      // The mask drops the other channel's bits. Differences are counted instead of asserted, so a
      // mismatch gives one message with its extent, not one for each frame.
      nDiffer += (stereo.m_detection[t] & (alarm | pulse)) != expected;
      nMarked += (expected & alarm) != 0;
    }
    EXPECT_EQ(0, nDiffer) << "channel " << c;
    // Without this, the comparison would also pass if neither engine detected anything.
    EXPECT_GT(nMarked, 100) << "channel " << c;
  }
  // The pair reports the interventions of both channels.
  EXPECT_EQ(nMonoInterventions, pairResults.m_nInterventions);
  ASSERT_EQ(1u, stereo.m_infos.size());
  // The full stop belongs to the search text: without it, a count of 12 would also be found in a
  // report of 120.
  EXPECT_NE(std::string::npos,
            stereo.m_infos[0].find("Number of interventions: " + std::to_string(nMonoInterventions) + "."));
}

// An alarm still open at the last index in one channel only: that channel
// emits fewer samples than the other, and the frames between must hold what
// the mono engine writes there, not stale contents of the shared block.
TEST(DeClickEngine, StereoPairWithAlarmOpenAtTheEndEqualsMono)
{
  // 24576 + 2047 + 500 = 27123 frames, which is no multiple of 8192, so the end of the run falls
  // inside a block.
  const int nFrames = 3 * 8192 + 2047 + 500;
  std::vector<double> ch[2] = {CleanTones(nFrames, 5), CleanTones(nFrames, 6)};
  for (int c = 0; c < 2; c++) {
    // The burst ends at the sample that the last index restores.
    const int nEnd = nFrames - 2048 - (c == 0 ? 0 : 300);
    // 31 samples with alternating signs: frames 25045 to 25075 in the first signal and 24745 to
    // 24775 in the second. The second leaves 300 frames after its burst for the alarm to close.
    for (int t = nEnd - 30; t <= nEnd; t++) ch[c][t] += 6000.0 * ((t & 1) ? 1.0 : -1.0);
  }
  // Both arrangements are run, since the left and the right channel each have to cope with being
  // the one that emits fewer samples.
  for (int nOpen = 0; nOpen < 2; nOpen++) {
    // nOpen: the channel whose alarm stays open; the other one closed its alarm.
    const std::vector<SHORT> l = ToSamples(ch[nOpen]), r = ToSamples(ch[1 - nOpen]);
    CMemoryRestoreIO stereo(2, 44100);
    for (int t = 0; t < nFrames; t++) {
      stereo.m_source.push_back(l[t]);
      stereo.m_source.push_back(r[t]);
    }
    CDeClickParams params = StrictParams();
    params.m_bSecondOutput = 1;
    // StrictParams turns the post filter off, so this has to come after the call to turn it on
    // again.
    params.m_bPostFilterOff = 0;
    CDeClickStereoEngine pair;
    pair.SetIO(&stereo);
    ASSERT_EQ(RESTORE_DONE, pair.Run(&params, nullptr, "in.wav", "out.wav", "out.det"));
    ASSERT_EQ(stereo.m_source.size(), stereo.m_output.size());
    for (int c = 0; c < 2; c++) {
      CMemoryRestoreIO mono(1, 44100);
      mono.m_source = c == 0 ? l : r;
      CDeClickEngine engine;
      engine.SetIO(&mono);
      ASSERT_EQ(RESTORE_DONE, engine.Run(&params, nullptr, "in.wav", "out.wav", "out.det"));
      EXPECT_EQ(mono.m_output, Channel(stereo.m_output, c)) << "open in " << nOpen << ", channel " << c;
      EXPECT_EQ(mono.m_second, Channel(stereo.m_second, c)) << "open in " << nOpen << ", channel " << c;
      const BYTE alarm = c == 0 ? 0x02 : 0x08;
      int nDiffer = 0;
      // The alarm sits in different bits for the right channel and for mono, so both sides are
      // reduced to true or false before they are compared.
      for (int t = 0; t < nFrames; t++)
        nDiffer += ((stereo.m_detection[t] & alarm) != 0) != ((mono.m_detection[t] & 0x02) != 0);
      EXPECT_EQ(0, nDiffer) << "open in " << nOpen << ", channel " << c;
    }
  }
}

// Guards against working blocks shared between engine objects: the result of a pair must not
// depend on another pair that exists or has run.
TEST(DeClickEngine, StereoPairsOwnTheirBlocks)
{
  const int nFrames = 30000;
  std::vector<double> left = MusicLike(nFrames, 41), right = MusicLike(nFrames, 42);
  PlantClicks(left, 43);
  PlantClicks(right, 44);
  const std::vector<SHORT> l = ToSamples(left), r = ToSamples(right);
  // Appends to the source, so it must be given an IO object whose source is still empty.
  auto makeIO = [&](CMemoryRestoreIO& io) {
    for (int t = 0; t < nFrames; t++) {
      io.m_source.push_back(l[t]);
      io.m_source.push_back(r[t]);
    }
  };
  CDeClickParams params = PlainParams();
  CMemoryRestoreIO alone(2, 44100), first(2, 44100), second(2, 44100);
  makeIO(alone);
  makeIO(first);
  makeIO(second);
  {
    // The inner scope destroys this pair before the next two are created, so the reference run has
    // no other pair beside it.
    CDeClickStereoEngine pair;
    pair.SetIO(&alone);
    ASSERT_EQ(RESTORE_DONE, pair.Run(&params, nullptr, "a", "b", "c"));
  }
  // Two pairs alive at once, one run after the other, give what a pair alone gives.
  CDeClickStereoEngine a, b;
  // Both pairs are attached before either one runs, so each exists during the other's run.
  a.SetIO(&first);
  b.SetIO(&second);
  ASSERT_EQ(RESTORE_DONE, a.Run(&params, nullptr, "a", "b", "c"));
  ASSERT_EQ(RESTORE_DONE, b.Run(&params, nullptr, "a", "b", "c"));
  EXPECT_EQ(alone.m_output, first.m_output);
  EXPECT_EQ(alone.m_output, second.m_output);
  EXPECT_EQ(alone.m_detection, second.m_detection);

  // A block that cannot be allocated stops the run with one message, before any file is opened.
  for (int budget : {0, 1, 2, 4}) {
    CMemoryRestoreIO io(2, 44100);
    makeIO(io);
    CDeClickStereoEngine pair;
    pair.SetIO(&io);
    // The budget has to be set before Run. Whichever of these values is given, the outcome must be
    // the same, with no partly started run.
    pair.m_nAllocBudget = budget;
    EXPECT_EQ(RESTORE_OUT_OF_MEMORY, pair.Run(&params, nullptr, "a", "b", "c")) << budget;
    EXPECT_EQ(1u, io.m_errors.size()) << budget;
    // With nothing opened, no output file can have been created or cut short by a run that could
    // not start.
    EXPECT_EQ(0, io.m_nOpens) << budget;
  }
}

// Each case provokes one failure through the IO object, the parameters or the engine, then all go
// through the same checks on return code, messages, results and clean-up.
TEST(DeClickEngine, FailuresAreNotReportedAsSuccess)
{
  const int nFrames = 40000;
  const std::vector<SHORT> source = ToSamples(CleanTones(nFrames, 3));
  struct Case {
    const char* name;
    // Called after SetIO and just before Run, on objects made for that case alone, so a case can
    // change them freely without affecting the next.
    std::function<void(CMemoryRestoreIO&, CDeClickParams&, CReTouchEngine&)> setUp;
    // Null leaves the messages unchecked, both their text and their number.
    const char* message;
  };
  // The write limits cut the output at 10000, 20000 and 39900 of 40000 samples. The last of these
  // falls among the final 2047 frames, which are copied and not processed.
  const Case cases[] = {
    {"source too short",
     [](CMemoryRestoreIO& io, CDeClickParams&, CReTouchEngine&) { io.m_source.resize(2000); },
     "The input file is too short for a correct initialization of the algorithm"},
    {"files do not open",
     [](CMemoryRestoreIO& io, CDeClickParams&, CReTouchEngine&) { io.m_bFailOpen = TRUE; }, nullptr},
    {"numerical error",
     [](CMemoryRestoreIO&, CDeClickParams& p, CReTouchEngine&) {
       // PlainParams switches smoothing off, so it is switched on again here for the smoothing
       // value below to count.
       p.m_bSmoothingOff = 0;
       p.m_fSmoothing = -1.0001f;
     },
     "Numerical error. Please contact the technical support."},
    {"short write in the loop",
     [](CMemoryRestoreIO& io, CDeClickParams&, CReTouchEngine&) { io.m_nWriteLimit = 10000; }, "Disk full."},
    {"short final write",
     [](CMemoryRestoreIO& io, CDeClickParams&, CReTouchEngine&) { io.m_nWriteLimit = 20000; }, "Disk full."},
    {"short tail copy",
     [](CMemoryRestoreIO& io, CDeClickParams&, CReTouchEngine&) { io.m_nWriteLimit = nFrames - 100; },
     "Disk full."},
    {"close fails", [](CMemoryRestoreIO& io, CDeClickParams&, CReTouchEngine&) { io.m_bFailClose = TRUE; },
     "Error while closing files."},
    {"out of memory", [](CMemoryRestoreIO&, CDeClickParams&, CReTouchEngine& e) { e.m_nAllocBudget = 2; },
     "Out of memory. Please restart ORVA and try again."},
  };
  for (const Case& c : cases) {
    CMemoryRestoreIO io(1, 44100);
    io.m_source = source;
    CDeClickParams params = PlainParams();
    CDeClickEngine engine;
    engine.SetIO(&io);
    c.setUp(io, params, engine);
    CDeClickResults results;
    // A marker that no count of interventions can equal: if it is still there after Run, the
    // results were not written.
    results.m_nInterventions = -7;
    // Only a memory failure leaves its message to the caller.
    EXPECT_EQ(std::string(c.name) == "out of memory" ? RESTORE_OUT_OF_MEMORY : RESTORE_FAILED,
              engine.Run(&params, &results, "in.wav", "out.wav", "out.det"))
      << c.name;
    EXPECT_TRUE(io.m_infos.empty()) << c.name << ": no report box";
    EXPECT_EQ(-7, results.m_nInterventions) << c.name << ": no results";
    if (c.message) {
      ASSERT_EQ(1u, io.m_errors.size()) << c.name;
      EXPECT_EQ(c.message, io.m_errors[0]) << c.name;
    }
    // Opens and closes are compared with each other and not with a fixed number, because some
    // cases fail before a file is opened and then both are 0.
    EXPECT_EQ(io.m_nOpens, io.m_nCloses) << c.name << ": every opened file is closed";
    // The count of open progress windows must be back at zero on the failure paths as well.
    EXPECT_EQ(0, io.m_nProgressOpen) << c.name;
  }
}

// A cancelled run must still close its files, leave output and detection of equal length and say
// that it was interrupted. The second half runs the same source to the end under a callback.
TEST(DeClickEngine, CancelKeepsACompleteOutputAndReportsInterruption)
{
  const int nFrames = 100000;
  CMemoryRestoreIO io(1, 44100);
  io.m_source = ToSamples(CleanTones(nFrames, 4));
  io.m_nCancelAtPercent = 50;
  CDeClickEngine engine;
  engine.SetIO(&io);
  CDeClickParams params = PlainParams();
  CDeClickResults results;
  EXPECT_EQ(RESTORE_INTERRUPTED, engine.Run(&params, &results, "in.wav", "out.wav", "out.det"));
  EXPECT_EQ(1, results.m_bInterrupted);
  EXPECT_EQ(1, io.m_nCloses);
  // The bounds are loose on purpose: more than 33333 frames and fewer than 100000 shows that the
  // run stopped midway without fixing the exact frame.
  EXPECT_GT(io.m_output.size(), (size_t)nFrames / 3);
  EXPECT_LT(io.m_output.size(), (size_t)nFrames);
  // In mono, one sample matches one detection byte, so equal sizes mean that both outputs stop at
  // the same frame.
  EXPECT_EQ(io.m_output.size(), io.m_detection.size());
  ASSERT_EQ(1u, io.m_infos.size());
  // Position 0 means that the report begins with this sentence; merely containing it would not be
  // enough.
  EXPECT_EQ(0u, io.m_infos[0].find("Processing interrupted by user."));

  // With a callback: no window, no report box, and the last fraction is 0.99.
  CMemoryRestoreIO quiet(1, 44100);
  quiet.m_source = io.m_source;
  CDeClickEngine withCallback;
  withCallback.SetIO(&quiet);
  // A starting value outside the range of fractions, so a callback that is never called fails the
  // check on 0.99.
  double last = -1.0;
  // Returning 0 lets the run continue, as the RESTORE_DONE below confirms.
  withCallback.SetProgressCallback([&](double f) {
    last = f;
    return 0;
  });
  EXPECT_EQ(RESTORE_DONE, withCallback.Run(&params, nullptr, "in.wav", "out.wav", "out.det"));
  EXPECT_DOUBLE_EQ(0.99, last);
  EXPECT_TRUE(quiet.m_infos.empty());
  EXPECT_TRUE(quiet.m_progressKinds.empty());
}

TEST(DeClickEngine, MaximumAlarmLengthOfZeroOrLessIsClamped)
{
  const int nFrames = 30000;
  // Click k starts at 12000 + 25k with a size of 3000. With alternating signs it falls to about
  // 1820, 1104 and 670 on the next samples and to about 20, the level of the floor, after ten.
  std::vector<double> x = CleanTones(nFrames, 5);
  // A train of eight sharp clicks over 200 samples, each decaying within a few samples.
  for (int t = 12000; t < 12200; t++)
    x[t] += (t % 2 ? 3000.0 : -3000.0) * std::exp(-((t - 12000) % 25) / 2.0);
  for (SHORT nMax : {0, -5, 50}) {
    CMemoryRestoreIO io(1, 44100);
    io.m_source = ToSamples(x);
    CDeClickParams params = PlainParams();
    params.m_nMaxAlarmLength = nMax;
    CDeClickEngine engine;
    engine.SetIO(&io);
    CDeClickResults results;
    ASSERT_EQ(RESTORE_DONE, engine.Run(&params, &results, "in.wav", "out.wav", "out.det")) << nMax;
    // Read after Run, the getter gives the length in use: 0 and -5 have become 1, while 50 is
    // unchanged.
    EXPECT_EQ(nMax < 1 ? 1 : nMax, engine.GetMaxAlarmLength());
    ASSERT_EQ(io.m_source.size(), io.m_output.size());
    // Every alarm is cut at the maximum: no marked run is longer.
    int run = 0, longest = 0;
    // Finds the longest unbroken stretch of marked frames: marks of 1, 1, 0, 1 take run through 1,
    // 2, 0, 1 and leave longest at 2. With a maximum of 1, no two neighbouring frames may be
    // marked.
    for (BYTE b : io.m_detection) {
      run = (b & 0x02) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    // The upper limit alone would also hold if nothing had been detected.
    EXPECT_GE(longest, 1) << nMax;
    EXPECT_LE(longest, nMax < 1 ? 1 : nMax) << nMax;
  }
}

TEST(DeClickEngine, SecondOutputNameStaysBesideTheOutput)
{
  // The cases fix these rules: an extension is replaced by .raw, a name without one gets raw
  // appended with no dot, and a dot in a folder name does not count as an extension. An output
  // that is itself .raw, in either case of letters, gets _f so that the two names differ.
  const struct {
    const char* output;
    const char* second;
  } cases[] = {
    {"/music/song.wav", "/music/song.raw"},
    {"/music/song", "/music/songraw"},
    {"/music/take.v2/song", "/music/take.v2/songraw"},
    {"/music/song.raw", "/music/song_f.raw"},
    {"/music/song.RAW", "/music/song_f.raw"},
    {"song.wav", "song.raw"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.second, MakeSecondOutputName(c.output)) << c.output;

  CDeClickEngine engine;
  // With no output name to derive from, the engine falls back to a fixed name.
  engine.SetParameters(nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ("renov_f.wav", engine.GetSecondOutputName());
}

TEST(DeClickEngine, RangeRunRewritesOnlyTheRangeInPlace)
{
  const int nFrames = 60000;
  std::vector<double> clean = CleanTones(nFrames, 6), x = clean;
  // Only the click at 25000 lies in the range. Those at 15000 and 35000 would show up as changed
  // frames if the run worked outside it.
  for (int t : {15000, 25000, 35000}) x[t] += 3000.0;
  CMemoryRestoreIO io(1, 44100);
  io.m_source = ToSamples(x);
  // 7 stands out from what a run would write, and the 0x01 below is not the alarm bit, so any
  // frame rewritten outside the range is noticed.
  io.m_output.assign(nFrames, 7);  // an earlier result
  io.m_detection.assign(nFrames, 0x01);
  io.m_bDetectionExists = TRUE;
  CDeClickParams params = StrictParams();
  params.m_bRangeGiven = 1;
  // The sign is dropped, so the range is 20000 to 30000, and the checks below count both end
  // frames as part of it.
  params.m_nRangeStart = -20000;  // a marked block stores negated frames
  params.m_nRangeEnd = -30000;
  CDeClickEngine engine;
  engine.SetIO(&io);
  ASSERT_EQ(RESTORE_DONE, engine.Run(&params, nullptr, "in.wav", "out.wav", "out.det"));
  ASSERT_EQ(RESTORE_PROGRESS_PLAIN, io.m_progressKinds.at(0));
  // The earlier result keeps its full length; the range is written into it, not saved as a shorter
  // file.
  ASSERT_EQ((size_t)nFrames, io.m_output.size());
  for (int t = 0; t < nFrames; t++) {
    const BOOL bInRange = t >= 20000 && t <= 30000;
    if (!bInRange) {
      ASSERT_EQ(7, io.m_output[t]) << t;
      ASSERT_EQ(0x01, io.m_detection[t]) << t;
    } else if (t != 25000) {
      ASSERT_NEAR(io.m_source[t], io.m_output[t], 1) << t;
      ASSERT_EQ(0, io.m_detection[t] & 0x02) << t;
    }
  }
  // The whole byte is compared here, so the earlier 0x01 must be gone as well as the alarm set.
  EXPECT_EQ(0x02, io.m_detection[25000]);
  EXPECT_NEAR(clean[25000], io.m_output[25000], 40.0);
}

// In port mode the stop code reaches the caller as a thrown int instead of a return value. The
// test checks the code, that no files or windows were used, and that the samples sent match those
// of a file run.
TEST(DeClickEngine, PortModeStopsOnTheProcessorsCode)
{
  const int nFrames = 50000;
  std::vector<double> x = CleanTones(nFrames, 7);
  // A click gives the engine something to repair, so the comparison at the end covers more than
  // samples passed through.
  x[20000] += 3000.0;
  CDeClickParams params = StrictParams();
  CMemoryRestoreIO file(1, 44100), port(1, 44100);
  file.m_source = port.m_source = ToSamples(x);
  port.m_bPortMode = TRUE;
  port.m_nStopCode = 77;
  CDeClickEngine fileEngine;
  fileEngine.SetIO(&file);
  ASSERT_EQ(RESTORE_DONE, fileEngine.Run(&params, nullptr, "in.wav", "out.wav", "out.det"));

  // Stays 0 if Run returns normally, which then fails the check for 77.
  int nCaught = 0;
  {
    CDeClickEngine engine;
    engine.SetIO(&port);
    try {
      engine.Run(&params, nullptr, nullptr, nullptr, nullptr);
    } catch (int nCode) {
      nCaught = nCode;
    }
  }  // the destructor frees what the interrupted run held
  EXPECT_EQ(77, nCaught);
  EXPECT_EQ(0, port.m_nOpens);
  EXPECT_EQ(0, port.m_nCloses);
  EXPECT_TRUE(port.m_detection.empty());
  EXPECT_TRUE(port.m_progressKinds.empty());
  // The blocks written through the port are what the file run wrote.
  ASSERT_GE(port.m_output.size(), 16384u);
  // The port run was stopped early, so its output is compared as the beginning of the complete
  // file output.
  for (size_t t = 0; t < port.m_output.size(); t++) ASSERT_EQ(file.m_output[t], port.m_output[t]) << t;
}
