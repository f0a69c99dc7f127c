// The wave-file feed and sink and the memory feed, driven by hand through transfer requests.
#include "MemoryEnds.h"
#include "StreamTestSupport.h"

#include "core/Buffer.h"
#include "core/LockScope.h"
#include "core/WaveBufferFeed.h"
#include "core/WaveFileFeed.h"
#include "core/WaveFileSink.h"
#include "platform/afx/Exception.h"

#include <fcntl.h>

#include <fstream>

namespace {

class CIdleProcessor : public CSoundProcessor {
 public:
  // The tests keep this processor on the stack and call the feed from their own thread, so it must
  // not delete itself as an MFC thread object does by default.
  CIdleProcessor() { m_bAutoDelete = FALSE; }
};

// Transfers until the feed reports the end (or nMaxCalls), collecting the frames delivered and the
// call that reported the end.
struct FeedRun {
  std::vector<int16_t> samples;
  // Zero-based index of the transfer that reported the end, or -1 if none did. When the last
  // transfer reports it, this equals nCalls - 1.
  int nEndCall = -1;
  int nCalls = 0;
};

// Plays the processor's part by hand. The end flag is tested only in the loop condition, so frames
// delivered together with the end are still collected, and the feed is not called again
// afterwards.
FeedRun Drain(CFeed& feed, CSoundProcessor& processor, int nMaxCalls)
{
  FeedRun run;
  CWaveBuffer& input = processor.m_input;
  for (int i = 0; i < nMaxCalls && run.nEndCall < 0; i++) {
    // Emptied before each transfer, so the frame count read below covers this call alone.
    input.Reset();
    CTransferRequest request = {&processor, &input, &processor.m_output, FALSE, FALSE, 0, 0};
    feed.Transfer(&request);
    int n = input.GetFrameCount();
    // Sized in 16-bit samples, not frames: 3 stereo frames with a block align of 4 give 3 * 4 / 2
    // = 6 samples.
    std::vector<int16_t> block(size_t(n) * input.GetBlockAlign() / 2);
    input.Seek(0);
    input.Read(block.data(), n);
    run.samples.insert(run.samples.end(), block.begin(), block.end());
    run.nCalls++;
    if (request.m_bEnd) run.nEndCall = i;
  }
  return run;
}

// The access mode of this process's open descriptor of a file; -1 when none is open.
int AccessModeOf(const std::string& path)
{
  // Each entry here is a link to the file behind a descriptor. The kernel stores resolved absolute
  // paths, so the argument must be one too. A link that cannot be read yields an empty path and is
  // skipped.
  for (auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (std::filesystem::read_symlink(entry.path(), ec) != std::filesystem::path(path)) continue;
    std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
    std::string key;
    while (info >> key) {
      if (key == "flags:") {
        std::string flags;
        info >> flags;
        // The flags are printed in octal and also hold bits unrelated to access. The mask leaves
        // the mode: 0100002 becomes 2, which is O_RDWR.
        return int(std::stoul(flags, nullptr, 8) & O_ACCMODE);
      }
    }
  }
  return -1;
}

}  // namespace

class FeedSinkTest : public StreamTest {};

TEST_F(FeedSinkTest, FileFeedRangesLoopsAndPadding)
{
  std::vector<int16_t> data = Ramp(5000);
  WriteWav(Path("src.wav"), WavData::FromSamples(1, 22050, 16, data));
  WriteWav(Path("empty.wav"), WavData::FromSamples(1, 22050, 16, {}));
  auto span = [&](int a, int b) { return std::vector<int16_t>(data.begin() + a, data.begin() + b); };

  {  // Range 100 .. 200: exactly those frames, the end reported with the last of them.
    CIdleProcessor processor;
    CWaveFileFeed feed(Path("src.wav").c_str());
    feed.AttachTo(&processor);
    feed.SetRange(100, 200);
    FeedRun run = Drain(feed, processor, 5);
    EXPECT_TRUE(run.samples == span(100, 200));
    EXPECT_EQ(0, run.nEndCall);
  }
  {  // Looping over the range: 100 .. 199 again and again (a transfer stops at the range's end), no end.
    CIdleProcessor processor;
    CWaveFileFeed feed(Path("src.wav").c_str());
    feed.AttachTo(&processor);
    feed.m_bLoop = TRUE;
    // The block is larger than the range, so each of the ten transfers brings 100 frames rather
    // than 250, 1000 in all. Sample 250 must then equal data[100 + 50].
    feed.m_nBlock = 250;
    feed.SetRange(100, 200);
    FeedRun run = Drain(feed, processor, 10);
    EXPECT_EQ(-1, run.nEndCall);
    ASSERT_EQ(1000u, run.samples.size());
    for (size_t i = 0; i < run.samples.size(); i++) ASSERT_EQ(data[100 + i % 100], run.samples[i]) << i;
  }
  {  // A looping feed over an empty file ends at once.
    CIdleProcessor processor;
    CWaveFileFeed feed(Path("empty.wav").c_str());
    feed.AttachTo(&processor);
    feed.m_bLoop = TRUE;
    FeedRun run = Drain(feed, processor, 3);
    EXPECT_EQ(0, run.nEndCall);
    EXPECT_TRUE(run.samples.empty());
  }
  {  // 1000 frames of padding after 5000: 6000 frames, the end with the last silent ones.
    CIdleProcessor processor;
    CWaveFileFeed feed(Path("src.wav").c_str());
    feed.AttachTo(&processor);
    feed.SetPadding(1000);
    FeedRun run = Drain(feed, processor, 5);
    ASSERT_EQ(6000u, run.samples.size());
    EXPECT_TRUE(std::vector<int16_t>(run.samples.begin(), run.samples.begin() + 5000) == data);
    EXPECT_TRUE(std::all_of(run.samples.begin() + 5000, run.samples.end(), [](int16_t s) { return s == 0; }));
    // Drain stops at the first end, so this holds only if an end was reported within the five
    // calls; otherwise nEndCall would still be -1.
    EXPECT_EQ(run.nCalls - 1, run.nEndCall);
  }
}

TEST_F(FeedSinkTest, FileFeedWidensEightBitAndOpensReadOnly)
{
  WavData wav;
  wav.nChannels = 2;
  wav.nBits = 8;
  wav.bytes = {0, 128, 255, 1, 127, 129};
  WriteWav(Path("eight.wav"), wav);
  CIdleProcessor processor;
  CWaveFileFeed feed(Path("eight.wav").c_str());
  feed.AttachTo(&processor);
  // The source is opened for reading only (so read-only files can be processed).
  EXPECT_EQ(O_RDONLY, AccessModeOf(Path("eight.wav")));
  WAVEFORMATEX format = {};
  EXPECT_EQ(18, feed.GetFormat(&format));
  // The feed reports the file's own 8 bits here, although the transfers below deliver 16-bit
  // samples.
  EXPECT_EQ(8, format.wBitsPerSample);
  FeedRun run = Drain(feed, processor, 2);
  // Eight-bit WAV samples are unsigned around 128, so each becomes (value - 128) * 256: 0 gives
  // -32768, 255 gives 127 * 256 = 32512, and 127 gives -256.
  std::vector<int16_t> expected = {-32768, 0, 32512, -32512, -256, 256};
  EXPECT_TRUE(run.samples == expected);
  feed.Close();

  // The flag is global, so its value is saved and put back for the tests that follow.
  BOOL bShow = g_bShowFileErrors;
  g_bShowFileErrors = FALSE;
  EXPECT_THROW(
    {
      try {
        CWaveFileFeed missing(Path("missing.wav").c_str());
      } catch (CFileException* e) {
        // MFC throws exceptions by pointer and the catcher must free them. An int is thrown on
        // afterwards, giving EXPECT_THROW a type to match without leaking the object.
        e->Delete();
        throw 1;
      }
    },
    int);
  g_bShowFileErrors = bShow;
  // A failed open must not leave a new, empty file behind.
  EXPECT_FALSE(std::filesystem::exists(Path("missing.wav")));
}

TEST_F(FeedSinkTest, FileSinkRewritesTheHeaderOnlyForAnotherFormat)
{
  WriteWav(Path("dst.wav"), WavData::FromSamples(1, 22050, 16, Ramp(1000)));
  auto modified = [&] { return std::filesystem::last_write_time(Path("dst.wav")); };
  CWaveFileSink sink(Path("dst.wav").c_str(), nullptr);
  sink.SetWriteWindow(TRUE, 10, 20);
  WAVEFORMATEX same = {1, 1, 22050, 44100, 2, 16, 0};
  auto before = modified();
  // Without the pause, a rewrite could fall within the same file-time tick and go unnoticed.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  sink.SetFormat(&same);
  EXPECT_EQ(before, modified());
  WAVEFORMATEX stereo = {1, 2, 44100, 176400, 4, 16, 0};
  sink.SetFormat(&stereo);
  EXPECT_TRUE(sink.m_bWindow);
  // Writes outside the window only move the position.
  std::vector<int16_t> frames(2 * 30, 7);
  sink.GetFile().Seek(0, 0);
  sink.GetFile().Write(frames.data(), 30);
  // The result is read back through the file on disk, so pending writes must reach it first.
  sink.Flush();
  WavData result = ReadWav(Path("dst.wav"));
  EXPECT_EQ(2, result.nChannels);
  EXPECT_EQ(44100, result.nRate);
  std::vector<int16_t> s = result.Samples();
  // Only frames 10 to 19 may hold 7; the window's end is exclusive. The left sample stands for the
  // frame, and the size test ends the loop early if the file is shorter than 30 frames.
  for (int f = 0; f < 30 && size_t(2 * f + 1) < s.size(); f++)
    EXPECT_EQ(f >= 10 && f < 20, s[size_t(2 * f)] == 7) << f;
}

TEST_F(FeedSinkTest, MemoryFeedWaitsForTheFramesAndEndsWhenClosed)
{
  CIdleProcessor processor;
  CWaveBufferFeed feed;
  CWaveHeader header;
  feed.m_buffer.SetFormat(&header);
  feed.AttachTo(&processor);
  // Together 100 + 8092 = 8192 frames, exactly the block the transfer waits to fill.
  std::vector<int16_t> first = Ramp(100), rest = Ramp(8092, 3);
  feed.m_buffer.Write(first.data(), 100);
  feed.m_buffer.Seek(0);
  std::atomic<bool> bDone{false};
  // Transfer blocks until its block is full, so it needs its own thread while the test supplies
  // the remaining frames.
  std::thread reader([&] {
    CTransferRequest request = {&processor, &processor.m_input, &processor.m_output, FALSE, FALSE, 0, 0};
    feed.Transfer(&request);
    bDone = true;
  });
  EXPECT_TRUE(WaitFor([&] {
    // The reader thread is filling this buffer at the same time, so the count is read under its
    // lock.
    CCountedLockScope scope(processor.m_input.m_lock);
    return processor.m_input.GetFrameCount() == 100;
  }));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(bDone) << "the rest of the block is awaited";
  {
    // Held across seek, write and rewind, so the reader cannot meet the buffer with its position
    // at the end.
    CCountedLockScope scope(feed.m_buffer.m_lock);
    feed.m_buffer.Seek(feed.m_buffer.GetFrameCount());
    feed.m_buffer.Write(rest.data(), 8092);
    feed.m_buffer.Seek(0);
  }
  reader.join();
  EXPECT_EQ(8192, processor.m_input.GetFrameCount());

  // Closed and empty: the end of the input, at once.
  feed.SetClosed(TRUE);
  processor.m_input.Reset();
  CTransferRequest request = {&processor, &processor.m_input, &processor.m_output, FALSE, FALSE, 0, 0};
  // This call runs on the test's own thread with nobody left to write, so it returns only because
  // the feed is closed.
  feed.Transfer(&request);
  EXPECT_TRUE(request.m_bEnd);
}
