// The processor thread: chain, formats, history, seeks, port, flags, Terminate, parameters and bypass.
#include "MemoryEnds.h"
#include "StreamTestSupport.h"

#include "core/SoundEngineBase.h"
#include "core/TestSP.h"
#include "core/WaveBuffer.h"
#include "core/Buffer.h"
#include "platform/afx/Exception.h"

// Three 16-bit channels make 6-byte frames, which do not divide the 65536 bytes evenly: 10922
// frames take 65532 and 4 are left over. Those 4 must count neither as free space nor as data, so
// a write of 11666 frames stops at 10922.
TEST(WaveBufferTest, PartialFramesAreNoData)
{
  CWaveBuffer buffer(65536, RUNTIME_CLASS(CCyclicBuffer));
  CWaveHeader header;
  header.m_nChannels = 3;
  header.m_nBlockAlign = 6;
  buffer.SetFormat(&header);
  std::vector<BYTE> data(70000, 1);
  EXPECT_EQ(65536 / 6, buffer.Write(data.data(), 70000 / 6));
  EXPECT_EQ(65536 / 6, buffer.GetFrameCount());
  EXPECT_EQ(0, buffer.GetFreeFrames());
  buffer.Seek(0);
  EXPECT_EQ(65536 / 6, buffer.Read(data.data(), 70000 / 6));
  EXPECT_EQ(65536 / 6, buffer.GetPosition());
}

TEST(ProcessorTest, PassThroughChainDeliversEveryFrame)
{
  // A stereo ramp in irregular chunks, ending exactly at a chunk boundary, through the base
  // pass-through and through the test processor with unit gain.
  std::vector<int16_t> ramp = Ramp(2 * 12229);
  for (bool bBase : {true, false}) {
    CVectorFeed feed(ramp, 2);
    CVectorSink sink;
    CSoundProcessor* pProcessor = bBase ? StartSoundProcessor() : StartGainProcessor();
    ASSERT_TRUE(RunToEnd(pProcessor, &feed, &sink));
    EXPECT_FALSE(pProcessor->HasError());
    EXPECT_TRUE(sink.Samples() == ramp);
    EXPECT_EQ(12229, pProcessor->GetFramesRead());
    pProcessor->Terminate();
  }
}

TEST(ProcessorTest, EightBitSourceIsWidenedAndResultStaysEightBit)
{
  // No samples are needed, as attaching the feed is enough to settle both formats and the run is
  // never started.
  CVectorFeed feed({}, 1, 22050, 8);
  CSoundProcessor* pProcessor = StartSoundProcessor();
  feed.AttachTo(pProcessor);
  WAVEFORMATEX input = {}, result = {};
  pProcessor->GetInputBufferFormat(&input);
  pProcessor->GetResultFormat(&result);
  EXPECT_EQ(16, input.wBitsPerSample);
  EXPECT_EQ(2, input.nBlockAlign);
  // 22050 frames of 2 bytes once widened, against 22050 of 1 byte in the result.
  EXPECT_EQ(44100u, input.nAvgBytesPerSec);
  EXPECT_EQ(8, result.wBitsPerSample);
  EXPECT_EQ(1, result.nBlockAlign);
  EXPECT_EQ(22050u, result.nAvgBytesPerSec);
  pProcessor->Terminate();
}

// Reads from the test's own thread: the processor's Read with a history, its seeks and its port.
class CDirectProcessor : public CSoundProcessor {
 public:
  // The test holds this object on the stack, so the thread class must not delete it itself.
  CDirectProcessor() { m_bAutoDelete = FALSE; }
};

TEST(ProcessorTest, HistorySeeksAndPort)
{
  CDirectProcessor processor;
  processor.m_nHistory = 100;
  std::vector<int16_t> ramp = Ramp(1000);
  CVectorFeed feed(ramp, 1);
  feed.m_chunks = {1000};
  feed.AttachTo(&processor);
  std::vector<int16_t> got(1000);
  EXPECT_EQ(600, processor.Read(got.data(), 600));
  EXPECT_EQ(400, processor.Read(got.data() + 600, 400));
  EXPECT_TRUE(got == ramp);
  // Read dry: the last 100 frames stay, the position stands 100 frames in.
  EXPECT_EQ(100, processor.m_input.GetFrameCount());
  // The buffer now holds frames 900 to 999, and position 100 in it is stream frame 1000.
  EXPECT_EQ(100, processor.m_input.GetPosition());
  EXPECT_EQ(1000, processor.GetInputPos());

  struct Case {
    int nFrame, nOrigin, nExpectedPos;
  };
  // The cases build on each other. Origin 1 counts from the current position: 100 - 5 = 95, then
  // 95 - 500 is held at 0. Origin 0 names a stream frame, and the buffer starts at 900: 950 gives
  // 50, while 10 is no longer held and gives 0.
  for (Case c : {Case{-5, 1, 95}, Case{-500, 1, 0}, Case{950, 0, 50}, Case{10, 0, 0}}) {
    processor.SeekInput(c.nFrame, c.nOrigin);
    EXPECT_EQ(c.nExpectedPos, processor.m_input.GetPosition()) << c.nFrame << "," << c.nOrigin;
  }
  EXPECT_EQ(1, processor.SeekInput(5, 2));
  EXPECT_EQ(1, processor.SeekOutput(5, 2));
  // Framework exceptions are thrown as pointers that the catcher must delete, so the block frees
  // this one and throws an int for the macro to match.
  EXPECT_THROW(
    {
      try {
        processor.SeekOutput(-3, 0);
      } catch (CException* e) {
        e->Delete();
        throw 1;
      }
    },
    int);

  // The port reads through PortRead; at the end it reads 0 and sets the stop flag.
  CStreamPort port = {};
  processor.GetPort(&port);
  EXPECT_TRUE(port.m_bActive);
  processor.SeekInput(0, 1);
  // With the source used up and the position behind the last buffered frame, the port has nothing
  // to give.
  processor.m_input.Seek(processor.m_input.GetFrameCount());
  EXPECT_EQ(0, port.m_pfnRead(got.data(), 10, port.m_pUser));
  EXPECT_TRUE(processor.IsStopped());
  CString name;
  EXPECT_TRUE(processor.GetName(&name)->IsEmpty());
  EXPECT_FALSE(processor.HasParametersPage());
}

TEST(ProcessorTest, SinkAbortOrExceptionEndsTheRunAsFinished)
{
  struct Case {
    CVectorSink::Mode mode;
    BOOL bError;
  };
  for (Case c : {Case{CVectorSink::abortFirst, FALSE}, Case{CVectorSink::throwFirst, TRUE}}) {
    CVectorFeed feed(Ramp(200000), 1);
    CVectorSink sink(c.mode);
    CSoundProcessor* pProcessor = StartSoundProcessor();
    ASSERT_TRUE(RunToEnd(pProcessor, &feed, &sink));
    EXPECT_TRUE(pProcessor->IsStopped());
    EXPECT_EQ(c.bError, pProcessor->HasError());
    // The source is far longer than one transfer, so a count of 1 shows that the sink is not
    // called again after it fails.
    EXPECT_EQ(1, sink.m_nTransfers);
    pProcessor->Terminate();
  }
}

TEST(ProcessorTest, TerminateReturnsPromptlyAndFreesTheThread)
{
  // Idle, waiting for input at a gate, and waiting with its feed on hold.
  for (int nCase = 0; nCase < 3; nCase++) {
    SCOPED_TRACE(nCase);
    auto* pFeed = new CVectorFeed(Ramp(100000), 1);
    auto* pSink = new CVectorSink;
    int nDestroyed = CGainProcessor::s_nDestroyed;
    CSoundProcessor* pProcessor = StartGainProcessor();
    if (nCase > 0) {
      if (nCase == 1)
        pFeed->m_nGate = 20000;  // stays shut
      else
        pFeed->SetHold(TRUE);
      pFeed->AttachTo(pProcessor);
      pSink->AttachTo(pProcessor);
      PostThreadMessage(pProcessor->m_nThreadID, WM_PROCESSOR_START, 0, 0);
      // Terminate must meet the processor in the state under test: at the gate the feed says so
      // itself, on hold the busy flag is the sign.
      EXPECT_TRUE(
        WaitFor([&] { return nCase == 1 ? pFeed->m_bAtGate.load() : pProcessor->IsBusy() != FALSE; }));
    }
    auto start = std::chrono::steady_clock::now();
    pProcessor->Terminate();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // The processor's end is awaited before the feed and sink are deleted, since its thread may
    // still be using them.
    EXPECT_TRUE(WaitFor([&] { return CGainProcessor::s_nDestroyed == nDestroyed + 1; }));
    delete pSink;
    delete pFeed;
  }
}

TEST(ProcessorTest, ParametersChangeBetweenBlocksAndBypassPassesInput)
{
  std::vector<int16_t> input(40000, 1000);
  CVectorFeed feed(input, 1);
  feed.m_chunks = {8192};
  // Chunk and gate are both 8192, so delivery pauses exactly at the frame where the gain is to
  // change.
  feed.m_nGate = 8192;
  CVectorSink sink;
  CSoundProcessor* pProcessor = StartGainProcessor();
  CGainParams half;
  half.m_fGain = 0.5f;
  pProcessor->SetParameters(&half);
  feed.AttachTo(pProcessor);
  sink.AttachTo(pProcessor);
  PostThreadMessage(pProcessor->m_nThreadID, WM_PROCESSOR_START, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return feed.m_bAtGate.load(); }));
  CGainParams twice;
  twice.m_fGain = 2.0f;
  // The processor thread is parked inside the feed here, so no block is being worked on. The gate
  // opens only after this call; the other way round, later frames could still get the half gain.
  pProcessor->SetParameters(&twice);
  feed.m_bGateOpen = true;
  ASSERT_TRUE(WaitFor([&] { return pProcessor->IsFinished() != FALSE; }));
  std::vector<int16_t> out = sink.Samples();
  ASSERT_EQ(input.size(), out.size());
  // 1000 at gain 0.5 gives 500 up to frame 8191, and 1000 at gain 2 gives 2000 from frame 8192 on.
  for (size_t i = 0; i < out.size(); i++) ASSERT_EQ(i < 8192 ? 500 : 2000, out[i]) << i;
  pProcessor->Terminate();

  // Bypass: the input unchanged, whatever the parameters.
  std::vector<int16_t> ramp = Ramp(30001);
  CVectorFeed feed2(ramp, 1);
  CVectorSink sink2;
  pProcessor = StartGainProcessor(&half);
  pProcessor->SetBypass(TRUE);
  ASSERT_TRUE(RunToEnd(pProcessor, &feed2, &sink2));
  EXPECT_TRUE(sink2.Samples() == ramp);
  pProcessor->Terminate();
}

// The owner's wait ends with the run: not while the feed holds the processor, at once after.
TEST(ProcessorTest, WaitFinishedEndsWithTheRun)
{
  std::vector<int16_t> input(20000, 1000);
  CVectorFeed feed(input, 1);
  feed.m_chunks = {4096};
  feed.m_nGate = 4096;
  CVectorSink sink;
  CSoundProcessor* pProcessor = StartGainProcessor();
  // An idle processor is not a finished one, so the wait runs out and gives FALSE.
  EXPECT_FALSE(pProcessor->WaitFinished(10)) << "not started";
  feed.AttachTo(pProcessor);
  sink.AttachTo(pProcessor);
  PostThreadMessage(pProcessor->m_nThreadID, WM_PROCESSOR_START, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return feed.m_bAtGate.load(); }));
  EXPECT_FALSE(pProcessor->WaitFinished(20)) << "held at the gate";
  feed.m_bGateOpen = true;
  ASSERT_TRUE(pProcessor->WaitFinished(60000));
  EXPECT_TRUE(pProcessor->IsFinished());
  EXPECT_EQ(input.size(), sink.Samples().size());
  pProcessor->Terminate();
}

TEST(ProcessorTest, TestProcessorRepeatsEverySample)
{
  std::vector<int16_t> ramp = Ramp(5000);
  CVectorFeed feed(ramp, 1);
  CVectorSink sink;
  CSoundProcessor* pProcessor =
    static_cast<CSoundProcessor*>(AfxBeginThread(RUNTIME_CLASS(CTestSP), THREAD_PRIORITY_NORMAL));
  ASSERT_TRUE(RunToEnd(pProcessor, &feed, &sink));
  std::vector<int16_t> out = sink.Samples();
  ASSERT_EQ(10000u, out.size());
  // Each input sample comes out twice in a row: outputs 6 and 7 are both ramp[3].
  for (size_t i = 0; i < out.size(); i++) ASSERT_EQ(ramp[i / 2], out[i]);
  pProcessor->Terminate();
}

TEST(ProcessorTest, ParameterRecordsAreDeletedThroughTheBase)
{
  static int s_nFreed = 0;
  struct COwningParams : CProcessParams {
    std::vector<int> m_table = std::vector<int>(100);
    ~COwningParams() override { s_nFreed++; }
  };
  CProcessParams* pParams = new COwningParams;
  // Deleting through the base pointer reaches the derived destructor, and so frees the table, only
  // because the base destructor is virtual.
  delete pParams;
  EXPECT_EQ(1, s_nFreed);
}
