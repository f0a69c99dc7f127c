// The Real-time DeClick processor on noise bursts longer than its longest
// alarm, on a real guitar recording: each burst loses at least 6 dB of its
// RMS error, as in the engine. Such a burst used to pass as read.
#include "ProcessorTestSupport.h"

#include "../restoration/LongRuns.h"
#include "../restoration/RestoreFixtures.h"
#include "processors/DeClickSoundProcessor.h"

#include <gtest/gtest.h>

using namespace proc_test;
using namespace restore_test;

class DeClickBurstTest : public ProcessorTest {};

TEST_F(DeClickBurstTest, BurstsLongerThanTheAlarmAreRepaired)
{
  // The recording three times over: the processor delivers whole blocks of the engine.
  const std::vector<SHORT> excerpt = ReadFixture("guitar_chords.wav");
  ASSERT_EQ(12000u, excerpt.size());
  std::vector<SHORT> clean;
  for (int k = 0; k < 3; k++) clean.insert(clean.end(), excerpt.begin(), excerpt.end());
  for (const SHORT nMax : {50, 100}) {
    for (const int nLength : {45, 60, 100, 200}) {
      const int at = 4000;
      Wave source;
      source.samples = WithBurst(clean, at, nLength, (unsigned)(nLength + at));
      WriteWave(Path("in.wav"), source);
      CDeClickProcessParams params;
      params.m_params.m_nMaxAlarmLength = nMax;
      FileRun run = RunFileToFile(StartDeClickProcessor(), &params, Path("in.wav"), Path("out.wav"));
      ASSERT_EQ(0, run.nResult);
      ASSERT_GE(run.output.Frames(), at + nLength);
      const double gain = ErrorDrop(clean, source.samples, run.output.samples, at, nLength);
      EXPECT_GE(gain, 6.0) << "maximum " << nMax << ", burst of " << nLength;
    }
  }
}
