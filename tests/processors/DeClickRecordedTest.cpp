// The DeClick processor in port mode against the recorded outputs of the engine's runs
// (tests/restoration/recorded), mono and stereo: every frame the processor delivers is the
// recorded output, both channels from the first frame.
#include "ProcessorTestSupport.h"

#include "../restoration/RestoreSignals.h"
#include "processors/DeClickSoundProcessor.h"
#include "restoration/MemoryRestoreIO.h"
#include "restoration/ReTouchEngine.h"
#include "restoration/StereoEngine.h"
#include "tests/support/RecordedRuns.h"

#include <gtest/gtest.h>

#include <memory>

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
    // As many frames as the engine writes before its port ends.
    ASSERT_EQ(DeClickPortRun(source.samples, c.nChannels, params.m_params).size(), run.output.samples.size());
    EXPECT_TRUE(std::equal(run.output.samples.begin(), run.output.samples.end(), recorded.begin()));
  }
}

// Around the engine's blocks and far past the first: the frames written are those the engine writes
// before its port ends (not always whole blocks), and they are the file run's first frames.
TEST_F(DeClickRecordedTest, PortModeWritesWhatTheEngineWritesBeforeTheEnd)
{
  for (int nChannels : {1, 2}) {
    for (int nFrames : {24576, 32769, 65537, 160000}) {
      SCOPED_TRACE(testing::Message() << nChannels << " channels, " << nFrames << " frames");
      Wave source;
      source.nChannels = nChannels;
      source.nRate = 44100;
      source.samples = TestSignal(nFrames, nChannels, 44100, 7);
      WriteWave(Path("in.wav"), source);
      CDeClickProcessParams params;
      FileRun run = RunFileToFile(StartDeClickProcessor(), &params, Path("in.wav"), Path("out.wav"));
      ASSERT_EQ(0, run.nResult);
      std::vector<SHORT> engine = DeClickPortRun(source.samples, nChannels, params.m_params);
      EXPECT_GT(engine.size(), 0u);
      EXPECT_TRUE(engine == run.output.samples)
        << run.output.samples.size() / nChannels << " frames, engine " << engine.size() / nChannels;

      CMemoryRestoreIO file(nChannels, 44100);
      file.m_source = source.samples;
      std::unique_ptr<CRestoreEngine> whole;
      if (nChannels == 1)
        whole.reset(new CDeClickEngine);
      else
        whole.reset(new CDeClickStereoEngine);
      whole->SetIO(&file);
      CDeClickParams p = params.m_params;
      ASSERT_EQ(RESTORE_DONE, whole->Run(&p, nullptr, "in.wav", "out.wav", "out.det"));
      ASSERT_LE(run.output.samples.size(), file.m_output.size());
      EXPECT_TRUE(std::equal(run.output.samples.begin(), run.output.samples.end(), file.m_output.begin()));
    }
  }
}
