// The DeClick processor in port mode against the recorded outputs of the engine's runs
// (tests/restoration/recorded), mono and stereo: every whole block the processor delivers is
// the recorded output, both channels from the first frame.
#include "ProcessorTestSupport.h"

#include "../restoration/RestoreSignals.h"
#include "processors/DeClickSoundProcessor.h"
#include "tests/support/RecordedRuns.h"

#include <gtest/gtest.h>

using namespace proc_test;
using namespace recorded_runs;
using namespace restore_test;

namespace {

// The recorded output: result, interventions, then the output as differences from the source
// (low bytes, then high bytes).
std::vector<SHORT> RecordedOutput(const std::string& name, const std::vector<SHORT>& source)
{
  std::string s;
  std::vector<SHORT> out;
  size_t pos = 8;
  if (!ReadGz(RecordingPath(name), s) || !GetStream(s, pos, out, source)) return {};
  return out;
}

}  // namespace

class DeClickRecordedTest : public ProcessorTest {};

TEST_F(DeClickRecordedTest, PortModeGivesTheRecordedOutput)
{
  struct Case {
    const char* name;
    int nChannels;
    int nFrames;
    SHORT nMaxAlarm;
  } cases[] = {{"declick_plain", 1, 40000, 20}, {"declick_stereo", 2, 20000, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> ch[2];
    for (int k = 0; k < c.nChannels; k++) ch[k] = Material(c.nFrames, 100 + 10 * k);
    Wave source;
    source.nChannels = c.nChannels;
    source.nRate = 44100;
    for (int t = 0; t < c.nFrames; t++)
      for (int k = 0; k < c.nChannels; k++) source.samples.push_back(ToSample(ch[k][t]));
    std::vector<SHORT> recorded = RecordedOutput(c.name, source.samples);
    ASSERT_EQ(source.samples.size(), recorded.size());
    WriteWave(Path("in.wav"), source);

    CDeClickProcessParams params;
    params.m_params = CDeClickParams();  // the recorded runs' record
    params.m_params.m_bPostFilterOff = 1;
    params.m_params.m_bSmoothingOff = 1;
    params.m_params.m_nMaxAlarmLength = c.nMaxAlarm;
    FileRun run = RunFileToFile(StartDeClickProcessor(), &params, Path("in.wav"), Path("out.wav"));
    ASSERT_EQ(0, run.nResult);
    // The whole blocks before the end of the input.
    size_t nWhole = size_t(c.nFrames / 16384 * 16384) * c.nChannels;
    ASSERT_EQ(nWhole, run.output.samples.size());
    EXPECT_TRUE(std::equal(run.output.samples.begin(), run.output.samples.end(), recorded.begin()));
  }
}
