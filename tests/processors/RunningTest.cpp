// Processors while they run: a record sent mid-run, bypass, the mix and the lead-vocal
// suppressor.
#include "ProcessorTestSupport.h"

#include "core/WaveHeader.h"
#include "dsp/EqualizerEngine.h"
#include "dsp/NotchBank.h"
#include "processors/DeClickSoundProcessor.h"
#include "processors/DeHissSoundProcessor.h"
#include "processors/EqualizerSoundProcessor.h"
#include "processors/FilterSoundProcessor.h"
#include "processors/MixSoundProcessor.h"
#include "processors/NotcherSoundProcessor.h"
#include "processors/SuppressVocalSoundProcessor.h"

#include <cmath>
#include <memory>

using namespace proc_test;

namespace {

typedef std::vector<SHORT> Samples;

// Runs a started processor on the record over the samples; the action (if any) is called on
// the processor thread when the feed reaches frame nAt.
Samples RunProcessor(CSoundProcessor* pProcessor, CProcessParams* pParams, const Samples& in, int nChannels,
                     int nRate, LONG nAt = -1, std::function<void()> action = nullptr, BOOL bBypass = FALSE)
{
  CScriptFeed feed(in, nChannels, nRate);
  feed.m_nChunk = 777;
  feed.m_nActionFrame = nAt;
  feed.m_action = std::move(action);
  CCollectSink sink;
  if (pParams) pProcessor->SetParameters(pParams);
  if (bBypass) pProcessor->SetBypass(TRUE);
  EXPECT_TRUE(RunToEnd(pProcessor, &feed, &sink));
  pProcessor->Terminate();
  return sink.Samples();
}

int MaxDifference(const Samples& a, const Samples& b, size_t nFrom = 0)
{
  int worst = 0;
  for (size_t i = nFrom; i < std::min(a.size(), b.size()); ++i)
    worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

}  // namespace

// A record sent while the processor runs takes effect from the next block: what came before is
// the old record's output, what follows is the engine's output with the change at that block (the
// equalizer's gains move there; the notches fade over to the new record).
TEST(ProcessorRunning, RecordSentMidRunTakesEffectFromTheNextBlock)
{
  const int nChannels = 2, nRate = 44100, nFrames = 30000;
  const LONG nAt = 10000;
  Samples in = TestSignal(nFrames, nChannels, nRate, 3);

  // Equalizer: blocks of 4096 frames; the change lands in the block that reads past frame 10000.
  {
    CEqualizerParams oldRecord, newRecord;
    oldRecord.m_nBand[2] = 6;
    newRecord.m_nBand[2] = -8;
    newRecord.m_nGain = 3;
    CSoundProcessor* pProcessor = StartEqualizerProcessor();
    Samples out = RunProcessor(pProcessor, &oldRecord, in, nChannels, nRate, nAt,
                               [pProcessor, &newRecord] { pProcessor->SetParameters(&newRecord); });
    const int nBlock = CEqualizerEngine::BLOCK_FRAMES;
    const LONG nSwitch = nAt / nBlock * nBlock;
    CEqualizerEngine engine;
    ASSERT_TRUE(engine.Init(oldRecord.GetSettings(), PcmFormat(nChannels, nRate)));
    Samples expected(in.size());
    for (int f = 0; f < nFrames; f += nBlock) {
      if (f == nSwitch) engine.UpdateParameters(newRecord.GetSettings());
      int n = std::min(nBlock, nFrames - f);
      engine.ProcessFrames(&in[size_t(f) * nChannels], &expected[size_t(f) * nChannels], n);
    }
    ASSERT_EQ(expected.size(), out.size());
    EXPECT_TRUE(expected == out) << "equalizer";
    Samples oldRun = RunProcessor(StartEqualizerProcessor(), &oldRecord, in, nChannels, nRate);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + nSwitch * nChannels, oldRun.begin()));
    EXPECT_FALSE(
      std::equal(out.begin() + nSwitch * nChannels, out.end(), oldRun.begin() + nSwitch * nChannels));
  }

  // DeHum: one step is the block length in frames (1024 stereo frames). From the step that reads
  // past frame 10000 the sound fades over to the new record, whose notches start with the state the
  // input before left in them: after the fade the output is what the new record alone gives.
  {
    CNotcherParams oldRecord, newRecord;
    oldRecord.m_nMultiplicity = 3;
    newRecord.m_nMultiplicity = 3;
    newRecord.m_dFrequency = 1000.0;
    newRecord.m_dBandwidth = 20.0;
    CSoundProcessor* pProcessor = StartNotcherProcessor();
    Samples out = RunProcessor(pProcessor, &oldRecord, in, nChannels, nRate, nAt,
                               [pProcessor, &newRecord] { pProcessor->SetParameters(&newRecord); });
    const int nStep = 4096 / (2 * nChannels);
    const LONG nSwitch = nAt / nStep * nStep;
    const Samples oldRun = RunProcessor(StartNotcherProcessor(), &oldRecord, in, nChannels, nRate);
    const Samples newRun = RunProcessor(StartNotcherProcessor(), &newRecord, in, nChannels, nRate);
    ASSERT_EQ(out.size(), in.size());
    const size_t nFaded = size_t(nSwitch + CNotcherSoundProcessor::FADE_FRAMES) * nChannels;
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + nSwitch * nChannels, oldRun.begin())) << "DeHum";
    EXPECT_FALSE(std::equal(out.begin() + nSwitch * nChannels, out.begin() + nFaded,
                            oldRun.begin() + nSwitch * nChannels));
    EXPECT_TRUE(std::equal(out.begin() + nFaded, out.end(), newRun.begin() + nFaded)) << "DeHum";
  }
}

// Bypass gives the input back: at once for the processors that pass sound through in place,
// within the clean-input tolerance for DeClick (which keeps its timing).
TEST(ProcessorRunning, BypassGivesTheInputBack)
{
  const int nChannels = 2, nRate = 44100, nFrames = 40000;
  Samples in = TestSignal(nFrames, nChannels, nRate, 5);
  {
    CEqualizerParams record;
    record.m_nBand[4] = 12;
    EXPECT_TRUE(in ==
                RunProcessor(StartEqualizerProcessor(), &record, in, nChannels, nRate, -1, nullptr, TRUE));
  }
  {
    CFilterParams record;
    record.m_block.single.fCutoff = 300.0f;
    EXPECT_TRUE(in == RunProcessor(StartFilterProcessor(), &record, in, nChannels, nRate, -1, nullptr, TRUE));
  }
  {
    CNotcherParams record;
    EXPECT_TRUE(in ==
                RunProcessor(StartNotcherProcessor(), &record, in, nChannels, nRate, -1, nullptr, TRUE));
  }
  {
    CSuppressVocalParams record;
    EXPECT_TRUE(
      in == RunProcessor(StartSuppressVocalProcessor(), &record, in, nChannels, nRate, -1, nullptr, TRUE));
  }
  {
    // A filter record of a kind outside 1..5 passes the sound through as well.
    CFilterParams record;
    record.m_nKind = 9;
    EXPECT_TRUE(in == RunProcessor(StartFilterProcessor(), &record, in, nChannels, nRate));
  }
  {
    CDeClickProcessParams record;
    record.m_params = CDeClickProcessParams::ProcessorDefaults();
    record.m_params.m_bSmoothingOff = 0;
    record.m_params.m_fSmoothing = 0.2f;
    record.m_params.m_bPostFilterOff = 0;
    record.m_params.m_fPostFilterThreshold = 0.3f;
    Samples out = RunProcessor(StartDeClickProcessor(), &record, in, nChannels, nRate, -1, nullptr, TRUE);
    ASSERT_EQ(size_t(32768 * nChannels), out.size());
    EXPECT_LE(MaxDifference(in, out), 1);
  }
}

TEST(ProcessorRunning, DeClickBypassRestoresTheRecordItReplaced)
{
  CDeClickSoundProcessor* pProcessor = static_cast<CDeClickSoundProcessor*>(StartDeClickProcessor());
  CDeClickProcessParams before, during, after;
  before.m_params = CDeClickProcessParams::ProcessorDefaults();
  before.m_params.m_fThreshold = 4.0f;
  before.m_params.m_bSmoothingOff = 0;
  pProcessor->SetParameters(&before);
  pProcessor->SetBypass(TRUE);
  pProcessor->GetParameters(&during);
  EXPECT_EQ(1, during.m_params.m_bDetectionOff);
  EXPECT_EQ(1, during.m_params.m_bSmoothingOff);
  EXPECT_EQ(1, during.m_params.m_bPostFilterOff);
  CDeClickProcessParams whileBypassed = before;
  whileBypassed.m_params.m_fThreshold = 9.0f;
  pProcessor->SetParameters(&whileBypassed);
  pProcessor->SetBypass(TRUE);  // the same state again changes nothing
  pProcessor->SetBypass(FALSE);
  pProcessor->GetParameters(&after);
  EXPECT_TRUE(after.IsEqual(&before));
  pProcessor->Terminate();
}

// The automatic DeHiss processor swaps its child: a pass-through child while bypassed (no name,
// no latency), a new DeHiss child with the saved record after; a record of another frame size
// starts a new child, one that differs only in strength goes to the running one.
TEST(ProcessorRunning, AutomaticDeHissSwapsItsChild)
{
  auto* pForker = static_cast<CAutoDeHissSoundProcessor*>(StartAutoDeHissProcessor());
  CDeHissProcessParams record;
  record.m_params = CDeHissProcessParams::ProcessorDefaults();
  record.m_params.m_fStrength = 7.0f;
  pForker->SetParameters(&record);
  CSoundProcessor* pFirst = pForker->GetChild();
  ASSERT_TRUE(pFirst && pFirst->IsKindOf(RUNTIME_CLASS(CDeHissSoundProcessor)));

  CDeHissProcessParams gain = record;
  gain.m_params.m_fStrength = 3.0f;
  pForker->SetParameters(&gain);
  EXPECT_EQ(pFirst, pForker->GetChild()) << "a new strength goes to the running child";
  CDeHissProcessParams frame = gain;
  frame.m_params.m_nFrameSize = 3;
  pForker->SetParameters(&frame);
  EXPECT_NE(pFirst, pForker->GetChild()) << "a new frame size starts a new child";

  pForker->SetBypass(TRUE);
  CString strName;
  pForker->GetName(&strName);
  EXPECT_STREQ("", LPCSTR(strName));
  EXPECT_EQ(0, pForker->GetLatency());
  EXPECT_FALSE(pForker->GetChild()->IsKindOf(RUNTIME_CLASS(CDeHissSoundProcessor)));
  pForker->SetBypass(FALSE);
  ASSERT_TRUE(pForker->GetChild()->IsKindOf(RUNTIME_CLASS(CDeHissSoundProcessor)));
  CDeHissProcessParams now;
  pForker->GetParameters(&now);
  EXPECT_TRUE(now.IsEqual(&frame));
  pForker->Terminate();

  // A bypassed run gives the input back.
  const int nFrames = 30000;
  Samples in = TestSignal(nFrames, 2, 44100, 9);
  auto* pBypassed = StartAutoDeHissProcessor();
  EXPECT_TRUE(in == RunProcessor(pBypassed, &record, in, 2, 44100, -1, nullptr, TRUE));
}

// The mix against the formula out = ((1 - r) s1 a + r s2 b) g, truncated toward zero and limited,
// with its clipping flag; the output ends with the shorter input.
TEST(ProcessorRunning, MixFollowsTheFormula)
{
  struct Case {
    double dRatio;
    int bInvert1, bInvert2;
    double dGain;
    BOOL bBypass;
    bool bClips;
  } cases[] = {
    {0.5, 0, 0, 1.0, FALSE, false},                                  // the average
    {0.5, 0, 1, 1.0, FALSE, false},                                  // the difference
    {1.0, 0, 0, 1.0, FALSE, false},                                  // the second input alone
    {0.0, 0, 0, 0.5, FALSE, false},                                  // the first input alone, halved
    {0.25, 1, 0, 1.3, FALSE, false}, {0.5, 0, 0, 2.0, FALSE, true},  // full scale: clips
    {0.7, 0, 0, 1.0, TRUE, false},                                   // bypass passes the second input
    {0.5, 0, 0, 1.0, TRUE, false},                                   // and the first at 0.5
  };
  const int nChannels = 2, nFrames = 5000, nSecond = 4321;
  Samples a = TestSignal(nFrames, nChannels, 22050, 11);
  Samples b = TestSignal(nSecond, nChannels, 22050, 12);
  for (size_t i = 0; i < 200; ++i) a[i] = b[i] = (i % 2) ? 32767 : -32768;  // full scale, same sign
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dRatio);
    CMixParams record;
    record.m_dRatio = c.dRatio;
    record.m_bInvertFirst = c.bInvert1;
    record.m_bInvertSecond = c.bInvert2;
    record.m_dGain = c.dGain;
    auto* pMix = static_cast<CMixSoundProcessor*>(StartMixProcessor());
    CScriptFeed first(a, nChannels, 22050), second(b, nChannels, 22050);
    first.m_nChunk = 333;
    second.m_nChunk = 1234;
    CCollectSink sink;
    pMix->SetParameters(&record);
    pMix->SetBypass(c.bBypass);
    pMix->SetSecondInputSwitch(FALSE);
    ASSERT_TRUE(first.AttachTo(pMix));
    pMix->SetSecondInputSwitch(TRUE);
    ASSERT_TRUE(second.AttachTo(pMix));
    sink.AttachTo(pMix);
    PostThreadMessage(pMix->m_nThreadID, WM_PROCESSOR_START, 0, 0);
    while (!pMix->IsFinished()) Sleep(1);
    Samples out = sink.Samples();
    ASSERT_EQ(size_t(nSecond * nChannels), out.size()) << "ends with the shorter input";
    bool bClipped = false;
    for (size_t i = 0; i < out.size(); ++i) {
      double expected;
      if (c.bBypass) {
        expected = c.dRatio > 0.5 ? b[i] : a[i];
      } else {
        double v =
          ((1.0 - c.dRatio) * (c.bInvert1 ? -1 : 1) * a[i] + c.dRatio * (c.bInvert2 ? -1 : 1) * b[i]) *
          c.dGain;
        if (v > 32767.0 || v < -32768.0) bClipped = true;
        expected = std::trunc(std::clamp(v, -32768.0, 32767.0));
      }
      if (out[i] != SHORT(expected)) {
        ADD_FAILURE() << "sample " << i << ": " << out[i] << " instead of " << expected;
        break;
      }
    }
    EXPECT_EQ(c.bClips, bClipped);
    EXPECT_EQ(c.bClips, pMix->GetClipped() != FALSE);
    pMix->Terminate();
  }
}

// The suppressor: mono is refused; the frame follows the rate; with both retrievals off and full
// attenuation, identical channels cancel; counts beyond half a frame stay inside the frame; the
// end of the input is handled from the third step on.
TEST(ProcessorRunning, SuppressVocal)
{
  {
    CSuppressVocalSoundProcessor processor;  // made without its thread, as a dialog does for its page
    processor.m_bAutoDelete = FALSE;
    WAVEFORMATEX mono = PcmFormat(1, 44100);
    EXPECT_FALSE(processor.SetInputFormat(&mono, FALSE));
    for (auto rate :
         {std::pair<int, int>{8000, 512}, {11025, 512}, {22050, 1024}, {44100, 2048}, {48000, 2048}}) {
      WAVEFORMATEX stereo = PcmFormat(2, rate.first);
      EXPECT_TRUE(processor.SetInputFormat(&stereo, FALSE));
      EXPECT_EQ(rate.second, processor.GetFrameSize());
    }
  }
  const int nFrames = 20000;
  {
    Samples in = TestSignal(nFrames, 2, 44100, 21);
    for (size_t i = 0; i < in.size(); i += 2) in[i + 1] = in[i];
    CSuppressVocalParams record;
    record.m_nBass = record.m_nTreble = 0;
    Samples out = RunProcessor(StartSuppressVocalProcessor(), &record, in, 2, 44100);
    ASSERT_EQ(in.size(), out.size());
    // The centre is gone, up to the window's overlap error (3.14 in place of pi), but for the
    // frames the last step writes from unwindowed halves.
    Samples body(out.begin() + 2 * 1024, out.end() - 2 * 2 * 1024);
    EXPECT_LT(MaxDifference(body, Samples(body.size(), 0)), 40);
  }
  for (int nRate : {8000, 11025, 44100}) {
    SCOPED_TRACE(nRate);
    Samples in = TestSignal(nFrames, 2, nRate, 22);
    for (int nTreble : {183, 464, 640, 5000}) {
      CSuppressVocalParams record;
      record.m_nTreble = nTreble;
      record.m_nBass = nTreble / 2;
      Samples out = RunProcessor(StartSuppressVocalProcessor(), &record, in, 2, nRate);
      EXPECT_EQ(in.size(), out.size());
    }
  }
  {
    CSuppressVocalParams record;
    Samples in = TestSignal(1500, 2, 44100, 23);
    EXPECT_TRUE(RunProcessor(StartSuppressVocalProcessor(), &record,
                             Samples(in.begin(), in.begin() + 2 * 1000), 2, 44100)
                  .empty());
    EXPECT_EQ(size_t(2 * 1024), RunProcessor(StartSuppressVocalProcessor(), &record, in, 2, 44100).size());
  }
}
