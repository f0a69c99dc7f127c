// Playback, the play sink, recording and the real-time preview on the file and null audio devices.
#include "StreamTestSupport.h"

#include "core/RealTimePreview.h"
#include "core/WaveFileFeed.h"
#include "core/WaveFileSink.h"
#include "core/WaveOut.h"
#include "core/WavePlaySink.h"
#include "core/WaveRecordFeed.h"
#include "platform/backends/FileAudio.h"
#include "platform/backends/NullAudio.h"

namespace {

// Puts the process-wide audio backend and the g_bShowFileErrors switch back after each test, so
// that no test leaves its device or setting to the next.
class SoundCardTest : public StreamTest {
 protected:
  void SetUp() override
  {
    StreamTest::SetUp();
    m_bOldShow = g_bShowFileErrors;
  }
  void TearDown() override
  {
    // The device is taken away before the base class removes the folder that holds its files.
    OrvaSetAudioBackend(nullptr);
    g_bShowFileErrors = m_bOldShow;
    StreamTest::TearDown();
  }
  // Installs a new file device that writes what it plays to played.wav in the test's folder; in is
  // the path of the WAV file it records from. The returned pointer lets a test go on steering the
  // device, for instance to stall it.
  std::shared_ptr<CFileAudio> UseFileDevice(const std::string& in = "")
  {
    auto pBackend = std::make_shared<CFileAudio>(Path("played.wav"), in, AudioPace::fast);
    OrvaSetAudioBackend(pBackend);
    return pBackend;
  }
  BOOL m_bOldShow = TRUE;
};

// The stored bytes of frames nFirst up to, but not including, nEnd. For 16-bit stereo a frame is 4
// bytes, so frames 1000 to 19000 are bytes 4000 to 76000. Nothing is range-checked: the caller
// makes sure that wav holds nEnd frames.
std::vector<uint8_t> Frames(const WavData& wav, int nFirst, int nEnd)
{
  int a = wav.BlockAlign();
  return std::vector<uint8_t>(wav.bytes.begin() + size_t(nFirst) * a, wav.bytes.begin() + size_t(nEnd) * a);
}

}  // namespace

TEST_F(SoundCardTest, PlayWaveFileRangePlaysItsLastBlocks)
{
  struct Case {
    int nChannels, nBits, nFirst, nEnd;
  };
  // A bound of -1 stands for that end of the file, so the first case expects all 30000 frames. The
  // second expects the 23766 frames from 1234 up to 25000, the end being exclusive.
  for (Case c : {Case{2, 16, -1, -1}, Case{1, 8, 1234, 25000}}) {
    SCOPED_TRACE(c.nBits);
    UseFileDevice();
    WavData source = WavData::FromSamples(c.nChannels, 22050, c.nBits, Ramp(30000 * c.nChannels));
    WriteWav(Path("src.wav"), source);
    std::vector<double> progress;
    // The callback captures nothing and so cannot name the local vector; it reaches it through
    // this static pointer, which is set again on each pass because each pass has a new vector.
    static std::vector<double>* s_pProgress;
    s_pProgress = &progress;
    EXPECT_TRUE(PlayWaveFileRange(
      Path("src.wav").c_str(), nullptr, c.nFirst, c.nEnd,
      [](double d, DWORD_PTR) {
        s_pProgress->push_back(d);
        return 0;
      },
      0, FALSE));
    WavData played = ReadWav(Path("played.wav"));
    EXPECT_EQ(c.nBits, played.nBits);
    EXPECT_TRUE(played.bytes == Frames(source, c.nFirst < 0 ? 0 : c.nFirst, c.nEnd < 0 ? 30000 : c.nEnd));
    ASSERT_FALSE(progress.empty());
    EXPECT_DOUBLE_EQ(1.0, progress.back());
  }
  EXPECT_FALSE(PlayWaveFileRange(Path("missing.wav").c_str(), nullptr, -1, -1, nullptr, 0, FALSE));
  EXPECT_FALSE(std::filesystem::exists(Path("missing.wav")));
}

TEST_F(SoundCardTest, PlaySinkPlaysEveryBlockFromTheFirst)
{
  // 16-bit stereo as it is; 8-bit stereo processed in 16 bits and narrowed back for the device.
  for (int nBits : {16, 8}) {
    SCOPED_TRACE(nBits);
    UseFileDevice();
    WavData source = WavData::FromSamples(2, 22050, nBits, Ramp(2 * 20000));
    WriteWav(Path("src.wav"), source);
    CWaveFileFeed feed(Path("src.wav").c_str());
    // The range holds 18000 frames, the count expected below. In blocks of 2048 frames that is
    // eight full ones and one of 1616, so a sink that dropped a partly filled last block would
    // fail.
    feed.SetRange(1000, 19000);
    CWavePlaySink sink;
    CSoundProcessor* pProcessor = StartGainProcessor();
    pProcessor->SetBufferSizes(0x20000, 8192);  // blocks of 2048 frames of 16-bit stereo
    feed.AttachTo(pProcessor);
    sink.AttachTo(pProcessor);
    WAVEFORMATEX device = {};
    sink.GetFormat(&device);
    EXPECT_EQ(nBits, device.wBitsPerSample);
    PostThreadMessage(pProcessor->m_nThreadID, WM_PROCESSOR_START, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return pProcessor->IsFinished() != FALSE; }));
    // The processor finishes once it has handed over its last block, while the device may still
    // have blocks to play; the count is final only when the sink has drained too.
    ASSERT_TRUE(WaitFor([&] { return sink.IsDrained() != FALSE; }));
    EXPECT_EQ(18000, sink.GetFramesPlayed());
    // The processor is attached to the feed and sink on this stack frame, so it has to end before
    // they go out of scope.
    pProcessor->Terminate();
    // After Stop nothing more is heard and the count stays.
    sink.Stop();
    EXPECT_FALSE(sink.IsDeviceOpen());
    EXPECT_EQ(18000, sink.GetFramesPlayed());
    // The device's file is read once the device is closed: its last step may still be writing what
    // the sink already counts as played.
    WavData played = ReadWav(Path("played.wav"));
    EXPECT_TRUE(played.bytes == Frames(source, 1000, 19000));
  }
}

TEST_F(SoundCardTest, StalledDeviceDoesNotHangTerminate)
{
  auto pBackend = std::make_shared<CNullAudio>(AudioPace::fast);
  OrvaSetAudioBackend(pBackend);
  WriteWav(Path("src.wav"), WavData::FromSamples(1, 22050, 16, Ramp(400000)));
  // Stalled before anything is queued, so the device gives no block back and the sink's queue can
  // only grow.
  pBackend->SetStalled(TRUE);
  auto* pFeed = new CWaveFileFeed(Path("src.wav").c_str());
  auto* pSink = new CWavePlaySink;
  // The counter is static and runs on across tests, so the test compares with its value from
  // before the start.
  int nDestroyed = CGainProcessor::s_nDestroyed;
  CSoundProcessor* pProcessor = StartGainProcessor();
  pProcessor->SetBufferSizes(0x20000, 8192);
  pFeed->AttachTo(pProcessor);
  pSink->AttachTo(pProcessor);
  PostThreadMessage(pProcessor->m_nThreadID, WM_PROCESSOR_START, 0, 0);
  // Several blocks are now held by the device, so Terminate meets a run that cannot drain.
  ASSERT_TRUE(WaitFor([&] { return pSink->GetQueued() > 4; }));
  auto start = std::chrono::steady_clock::now();
  pProcessor->Terminate();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // The processor object goes away by itself, possibly after Terminate has returned. Only then are
  // the sink and feed deleted, as the processor may use them until its end.
  EXPECT_TRUE(WaitFor([&] { return CGainProcessor::s_nDestroyed == nDestroyed + 1; }));
  delete pSink;  // the reset returns every queued block
  delete pFeed;
  pBackend->SetStalled(FALSE);
}

TEST_F(SoundCardTest, RecordingWritesTheFramesItWasGiven)
{
  WavData input = WavData::FromSamples(2, 22050, 16, Ramp(2 * 30000));
  WriteWav(Path("in.wav"), input);
  std::shared_ptr<CFileAudio> pBackend = UseFileDevice(Path("in.wav"));
  // 16-bit stereo PCM: 4 bytes a frame, and 22050 * 4 = 88200 bytes a second.
  WAVEFORMATEX format = {1, 2, 22050, 88200, 4, 16, 0};
  auto* pFeed = new CWaveRecordFeed;
  pFeed->SetFormat(&format);
  // Each of the feed's eight buffers is either with the device or filled and waiting. The sum is
  // tested because the fast device may already have filled some.
  EXPECT_EQ(8, pFeed->GetOutstanding() + pFeed->GetFilledCount());
  auto* pSink = new CWaveFileSink(Path("rec.wav").c_str(), nullptr);
  CSoundProcessor* pProcessor = StartGainProcessor();
  pFeed->AttachTo(pProcessor);
  pSink->AttachTo(pProcessor);
  PostThreadMessage(pProcessor->m_nThreadID, WM_PROCESSOR_START, 0, 0);
  // 40000 frames are more than the 30000 of the input, so the whole input has passed through
  // before Stop. What was recorded after it is not compared.
  ASSERT_TRUE(WaitFor([&] { return pProcessor->GetFramesWritten() >= 40000; }));
  pProcessor->Stop();
  ASSERT_TRUE(WaitFor([&] { return pProcessor->IsFinished() != FALSE; }));
  pProcessor->Terminate();
  delete pSink;
  delete pFeed;
  WavData recorded = ReadWav(Path("rec.wav"));
  // Fatal on failure, since Frames below would read past the end of a shorter recording.
  ASSERT_GE(recorded.Frames(), 30000);
  EXPECT_TRUE(Frames(recorded, 0, 30000) == input.bytes);

  // A device that delivers nothing: Terminate still returns.
  pBackend->SetStalled(TRUE);
  pFeed = new CWaveRecordFeed;
  pFeed->SetFormat(&format);
  pSink = new CWaveFileSink(Path("rec2.wav").c_str(), nullptr);
  pProcessor = StartGainProcessor();
  pFeed->AttachTo(pProcessor);
  pSink->AttachTo(pProcessor);
  PostThreadMessage(pProcessor->m_nThreadID, WM_PROCESSOR_START, 0, 0);
  // Terminate is to be timed against a run that has begun and waits for input, not against one
  // still to start.
  ASSERT_TRUE(WaitFor([&] { return pProcessor->IsBusy() != FALSE; }));
  auto start = std::chrono::steady_clock::now();
  pProcessor->Terminate();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  pBackend->SetStalled(FALSE);
  delete pSink;
  delete pFeed;
}

// Plays a range of 4000 frames in a loop, changes the gain while it plays, and checks when the
// preview reports the change as heard.
TEST_F(SoundCardTest, PreviewLoopsInsideItsRangeAndReportsChanges)
{
  UseFileDevice();
  WriteWav(Path("src.wav"), WavData::FromSamples(1, 22050, 16, Ramp(20000)));
  CRealTimePreview preview;
  preview.m_strSource = Path("src.wav").c_str();
  preview.m_pfnFactory = StartGainProcessor;
  EXPECT_FALSE(preview.Start()) << "no processor yet";
  preview.CreateProcessor();
  preview.SetRange(5000, 9000);
  ASSERT_TRUE(preview.Start());
  // Samples the position until 32000 frames, eight rounds of the range, have been played, or for
  // 200 steps of 2 ms at least, whichever comes first. The range end 9000 is never a valid
  // position.
  for (int i = 0; i < 200 && preview.m_sink.GetFramesPlayed() < 3 * 4000 + 20000; i++) {
    int nPos = preview.GetPosition();
    EXPECT_GE(nPos, 5000);
    EXPECT_LT(nPos, 9000);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The range has only 4000 frames, so a count above 12000 proves that it was repeated.
  ASSERT_TRUE(WaitFor([&] { return preview.m_sink.GetFramesPlayed() > 3 * 4000; }));
  CGainParams params;
  params.m_fGain = 0.5f;
  preview.SetParameters(&params);
  // The mark is a count of played frames. After a change, IsFinished turns TRUE once the sink has
  // played beyond it, so here it tells that the new setting is reached, not that playback ended.
  LONG nMark = preview.m_nChangeMark;
  EXPECT_EQ(preview.m_sink.GetFramesPlayed() > nMark, preview.IsFinished());
  ASSERT_TRUE(WaitFor([&] { return preview.IsFinished() != FALSE; }));
  EXPECT_GT(preview.m_sink.GetFramesPlayed(), nMark);
  preview.Stop();
  EXPECT_EQ(nullptr, preview.GetProcessor());
  EXPECT_FALSE(preview.Start()) << "Stop forgets the processor";
}
