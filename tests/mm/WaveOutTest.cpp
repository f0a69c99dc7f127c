/*
 * Tests playing through the waveOut functions, and with them the ways of telling a player that a
 * block is done, the choice of the backend and the error texts. A usual test installs a backend,
 * opens a device, prepares and writes blocks, waits for WOM_DONE and closes. The file backend
 * shows which bytes were played; the null backend serves where only states, messages or timing
 * matter. Tests that must find blocks still queued run in real time, the others mostly at the fast
 * pace. The last two timing tests also open backends directly, with a client of their own in place
 * of the wave functions.
 */
#include "MmTestSupport.h"

#include "platform/backends/FileAudio.h"
#include "platform/base/MessageQueue.h"
#include "platform/base/Sync.h"

#include <atomic>
#include <set>
#include <vector>

namespace {

struct OutFormatCase {
  DWORD nRate;
  WORD nChannels;
  WORD nBits;
};

class WaveOutFormats : public ::testing::TestWithParam<OutFormatCase> {};

TEST_P(WaveOutFormats, FileDeviceRecordsEveryBlockGaplessAndInOrder)
{
  const OutFormatCase c = GetParam();
  const WAVEFORMATEX fmt = PcmFormat(c.nRate, c.nChannels, c.nBits);
  TempDir dir;
  // The empty second path means no input file, so this backend only plays.
  BackendScope scope(std::make_shared<CFileAudio>(dir.File("out.wav"), "", AudioPace::fast));

  CallbackLog log;
  HWAVEOUT hwo = nullptr;
  ASSERT_EQ(MMSYSERR_NOERROR, waveOutOpen(&hwo, WAVE_MAPPER, &fmt, DWORD_PTR(&CallbackLog::OutProc),
                                          DWORD_PTR(&log), CALLBACK_FUNCTION));
  // Odd sizes, an empty block and one larger than a device step.
  const size_t frames[] = {1, 257, 0, 1000, 3 * 4096 + 5};
  std::vector<std::unique_ptr<Block>> blocks;
  std::vector<BYTE> expected;
  for (size_t i = 0; i < std::size(frames); i++) {
    // The index is the seed, so each block has its own bytes and the file shows any change of
    // order.
    blocks.push_back(std::make_unique<Block>(PatternBytes(frames[i] * fmt.nBlockAlign, unsigned(i))));
    expected.insert(expected.end(), blocks.back()->data.begin(), blocks.back()->data.end());
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutPrepareHeader(hwo, &blocks[i]->hdr, sizeof(WAVEHDR)));
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutWrite(hwo, &blocks[i]->hdr, sizeof(WAVEHDR)));
  }
  // The empty block has to come back too, so all five are waited for.
  ASSERT_TRUE(log.WaitFor(WOM_DONE, int(blocks.size())));

  std::vector<LPWAVEHDR> done = log.Headers(WOM_DONE);
  ASSERT_EQ(blocks.size(), done.size());
  for (size_t i = 0; i < blocks.size(); i++) {
    EXPECT_EQ(&blocks[i]->hdr, done[i]) << "block " << i;
    // Done replaces the in-queue flag, while the prepared flag stays until the block is
    // unprepared.
    EXPECT_EQ(DWORD(WHDR_DONE | WHDR_PREPARED), blocks[i]->hdr.dwFlags);
    EXPECT_EQ(MMSYSERR_NOERROR, waveOutUnprepareHeader(hwo, &blocks[i]->hdr, sizeof(WAVEHDR)));
  }
  MMTIME t{TIME_SAMPLES, {}};
  EXPECT_EQ(MMSYSERR_NOERROR, waveOutGetPosition(hwo, &t, sizeof t));
  // The position still stands after the last block: 1 + 257 + 0 + 1000 + 12293 = 13551 frames in
  // each format.
  EXPECT_EQ(expected.size() / fmt.nBlockAlign, t.u.sample);
  ASSERT_EQ(MMSYSERR_NOERROR, waveOutClose(hwo));

  std::vector<UINT> messages = log.Messages();
  EXPECT_EQ(UINT(WOM_OPEN), messages.front());
  EXPECT_EQ(UINT(WOM_CLOSE), messages.back());
  // One message for each block, plus open and close.
  EXPECT_EQ(blocks.size() + 2, messages.size());
  EXPECT_FALSE(log.bOverlap);

  // In 8-bit mono the data is 13551 bytes, an odd number, so this case also checks the pad byte
  // and the RIFF size that counts it.
  WavContents wav = ReadCanonicalWav(dir.File("out.wav"));
  ASSERT_TRUE(wav.bValid);
  EXPECT_EQ(WORD(fmt.nChannels), WORD(wav.fmt.nChannels));
  EXPECT_EQ(DWORD(fmt.nSamplesPerSec), DWORD(wav.fmt.nSamplesPerSec));
  EXPECT_EQ(WORD(fmt.wBitsPerSample), WORD(wav.fmt.wBitsPerSample));
  EXPECT_EQ(DWORD(fmt.nAvgBytesPerSec), DWORD(wav.fmt.nAvgBytesPerSec));
  EXPECT_TRUE(wav.data == expected) << wav.data.size() << " bytes written, " << expected.size() << " played";
}

INSTANTIATE_TEST_SUITE_P(Formats, WaveOutFormats,
                         ::testing::Values(OutFormatCase{4000, 1, 8}, OutFormatCase{22050, 2, 8},
                                           OutFormatCase{44100, 1, 16}, OutFormatCase{96000, 2, 16}));

TEST(WaveOut, CallbackMayUnprepareAndRefillItsBlock)
{
  const WAVEFORMATEX fmt = PcmFormat(11025, 1, 16);
  TempDir dir;
  BackendScope scope(std::make_shared<CFileAudio>(dir.File("out.wav"), "", AudioPace::fast));

  // Two blocks kept going by the callback, as a player that refills what comes back.
  Block blocks[2] = {Block(size_t(600)), Block(size_t(600))};
  std::vector<BYTE> expected;
  // Used by the test and by the callback without a lock. The test writes only while the device is
  // paused, so the two do not overlap.
  int nWrites = 0;
  HWAVEOUT hwo = nullptr;
  auto write = [&](Block& b) {
    std::vector<BYTE> bytes = PatternBytes(b.data.size(), unsigned(nWrites++));
    // Copied into the existing storage. Assigning a new vector could move the data away from
    // hdr.lpData.
    std::copy(bytes.begin(), bytes.end(), b.data.begin());
    // Noted before the block is queued, so expected grows in the order of playing.
    expected.insert(expected.end(), b.data.begin(), b.data.end());
    EXPECT_EQ(MMSYSERR_NOERROR, waveOutPrepareHeader(hwo, &b.hdr, sizeof(WAVEHDR)));
    EXPECT_EQ(MMSYSERR_NOERROR, waveOutWrite(hwo, &b.hdr, sizeof(WAVEHDR)));
  };
  CallbackLog log;
  // The open and close messages come here too and are passed over.
  log.onMessage = [&](HANDLE, UINT uMsg, LPWAVEHDR pwh) {
    if (uMsg != WOM_DONE) return;
    // The block has to be unprepared first, because write() prepares it again. Both calls are made
    // from inside the device's callback, which must not block or be refused there.
    EXPECT_EQ(MMSYSERR_NOERROR, waveOutUnprepareHeader(hwo, pwh, sizeof(WAVEHDR)));
    // Two writes come from the test and six from here. The last two blocks that come back are not
    // refilled, so the queue runs empty and the device can be closed.
    if (nWrites < 8) write(pwh == &blocks[0].hdr ? blocks[0] : blocks[1]);
  };
  ASSERT_EQ(MMSYSERR_NOERROR,
            waveOutOpen(&hwo, 0, &fmt, DWORD_PTR(&CallbackLog::OutProc), DWORD_PTR(&log), CALLBACK_FUNCTION));
  // Paused, so that only the callback writes once the device runs.
  ASSERT_EQ(MMSYSERR_NOERROR, waveOutPause(hwo));
  write(blocks[0]);
  write(blocks[1]);
  ASSERT_EQ(MMSYSERR_NOERROR, waveOutRestart(hwo));
  ASSERT_TRUE(log.WaitFor(WOM_DONE, 8));
  ASSERT_EQ(MMSYSERR_NOERROR, waveOutClose(hwo));
  // Still eight after the close, so no block was returned twice.
  EXPECT_EQ(8, log.Count(WOM_DONE));
  EXPECT_FALSE(log.bOverlap);
  EXPECT_TRUE(ReadCanonicalWav(dir.File("out.wav")).data == expected);
}

TEST(WaveOut, ResetReturnsEveryQueuedBlockAndTheDeviceOpensAgain)
{
  const WAVEFORMATEX fmt = PcmFormat(8000, 1, 8);
  TempDir dir;
  // Real time is needed here: at the fast pace the blocks could all be played before the reset.
  BackendScope scope(std::make_shared<CFileAudio>(dir.File("out.wav"), "", AudioPace::realTime));

  CallbackLog log;
  HWAVEOUT hwo = nullptr;
  ASSERT_EQ(MMSYSERR_NOERROR, waveOutOpen(&hwo, WAVE_MAPPER, &fmt, DWORD_PTR(&CallbackLog::OutProc),
                                          DWORD_PTR(&log), CALLBACK_FUNCTION));
  // Five seconds of sound, reset as soon as it is heard.
  std::vector<std::unique_ptr<Block>> blocks;
  std::vector<BYTE> queued;
  for (unsigned i = 0; i < 5; i++) {
    blocks.push_back(std::make_unique<Block>(PatternBytes(8000, i)));
    queued.insert(queued.end(), blocks[i]->data.begin(), blocks[i]->data.end());
    waveOutPrepareHeader(hwo, &blocks[i]->hdr, sizeof(WAVEHDR));
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutWrite(hwo, &blocks[i]->hdr, sizeof(WAVEHDR)));
  }
  // Waits until at least one byte has been played; the check below that the file is not empty
  // needs this.
  ASSERT_TRUE(Eventually([&] {
    MMTIME t{TIME_BYTES, {}};
    waveOutGetPosition(hwo, &t, sizeof t);
    return t.u.cb > 0;
  }));
  ASSERT_EQ(MMSYSERR_NOERROR, waveOutReset(hwo));
  // Counted without waiting, because waveOutReset must have returned all five blocks before it
  // comes back. It makes no difference to the flags whether a block was played or cut off.
  EXPECT_EQ(5, log.Count(WOM_DONE));
  for (auto& b : blocks) {
    EXPECT_EQ(DWORD(WHDR_DONE | WHDR_PREPARED), b->hdr.dwFlags);
    EXPECT_EQ(MMSYSERR_NOERROR, waveOutUnprepareHeader(hwo, &b->hdr, sizeof(WAVEHDR)));
  }
  MMTIME t{TIME_BYTES, {}};
  waveOutGetPosition(hwo, &t, sizeof t);
  // The reset also sets the position back to 0.
  EXPECT_EQ(0u, t.u.cb);
  ASSERT_EQ(MMSYSERR_NOERROR, waveOutClose(hwo));

  // The file holds what was heard before the reset: a beginning of what was queued.
  std::vector<BYTE> heard = ReadCanonicalWav(dir.File("out.wav")).data;
  ASSERT_GT(heard.size(), 0u);
  // Shorter than the queue and equal to its beginning: the reset drops what was not yet heard and
  // adds nothing to the file.
  ASSERT_LT(heard.size(), queued.size());
  EXPECT_TRUE(std::equal(heard.begin(), heard.end(), queued.begin()));

  // Opened again with the same format, the device plays on into the same file.
  CallbackLog log2;
  // A log of its own, so that the wait for one WOM_DONE is not met by the five of the first run.
  ASSERT_EQ(MMSYSERR_NOERROR, waveOutOpen(&hwo, WAVE_MAPPER, &fmt, DWORD_PTR(&CallbackLog::OutProc),
                                          DWORD_PTR(&log2), CALLBACK_FUNCTION));
  Block tail(PatternBytes(80, 99));
  waveOutPrepareHeader(hwo, &tail.hdr, sizeof(WAVEHDR));
  ASSERT_EQ(MMSYSERR_NOERROR, waveOutWrite(hwo, &tail.hdr, sizeof(WAVEHDR)));
  ASSERT_TRUE(log2.WaitFor(WOM_DONE, 1));
  ASSERT_EQ(MMSYSERR_NOERROR, waveOutClose(hwo));
  // The new sound directly follows the old, with no gap and no second header.
  heard.insert(heard.end(), tail.data.begin(), tail.data.end());
  EXPECT_TRUE(ReadCanonicalWav(dir.File("out.wav")).data == heard);
}

TEST(WaveOut, FileDeviceServesOnePlayerAndStartsAnewForAnotherFormat)
{
  TempDir dir;
  BackendScope scope(std::make_shared<CFileAudio>(dir.File("out.wav"), "", AudioPace::fast));
  // Plays one block from opening to closing. An ASSERT that fails in here leaves only this lambda,
  // not the test.
  auto play = [&](const WAVEFORMATEX& fmt, const std::vector<BYTE>& bytes) {
    CallbackLog log;
    HWAVEOUT hwo = nullptr, hwo2 = nullptr;
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutOpen(&hwo, 0, &fmt, DWORD_PTR(&CallbackLog::OutProc), DWORD_PTR(&log),
                                            CALLBACK_FUNCTION));
    // While the first player has the device open, a second one is turned away, even with the same
    // format.
    EXPECT_EQ(MMRESULT(MMSYSERR_ALLOCATED), waveOutOpen(&hwo2, 0, &fmt, 0, 0, CALLBACK_NULL));
    Block block(bytes);
    waveOutPrepareHeader(hwo, &block.hdr, sizeof(WAVEHDR));
    waveOutWrite(hwo, &block.hdr, sizeof(WAVEHDR));
    ASSERT_TRUE(log.WaitFor(WOM_DONE, 1));
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutClose(hwo));
  };
  // These 400 bytes must be gone from the file at the end, since the second format differs. The
  // file then holds just the 300 bytes of the second call, under an 8-bit mono header.
  play(PcmFormat(44100, 2, 16), PatternBytes(400, 1));
  const std::vector<BYTE> eightBit = PatternBytes(300, 2);
  play(PcmFormat(11025, 1, 8), eightBit);
  WavContents wav = ReadCanonicalWav(dir.File("out.wav"));
  ASSERT_TRUE(wav.bValid);
  EXPECT_EQ(8, wav.fmt.wBitsPerSample);
  EXPECT_EQ(1, wav.fmt.nChannels);
  EXPECT_TRUE(wav.data == eightBit);
}

TEST(WaveOut, QueuedBlocksKeepTheDeviceAndTheirHeaders)
{
  const WAVEFORMATEX fmt = PcmFormat(8000, 1, 16);
  // In real time the 16000 bytes last one second, so the block is still queued during the checks
  // below.
  BackendScope scope(std::make_shared<CNullAudio>(AudioPace::realTime));
  HWAVEOUT hwo = nullptr;
  ASSERT_EQ(MMSYSERR_NOERROR, waveOutOpen(&hwo, WAVE_MAPPER, &fmt, 0, 0, CALLBACK_NULL));
  Block second(size_t(16000)), unprepared(size_t(16));
  Block first(size_t(16000));
  waveOutPrepareHeader(hwo, &first.hdr, sizeof(WAVEHDR));
  ASSERT_EQ(MMSYSERR_NOERROR, waveOutWrite(hwo, &first.hdr, sizeof(WAVEHDR)));
  // Writing adds the in-queue flag at once, whether or not the device has begun to play the block.
  EXPECT_EQ(DWORD(WHDR_PREPARED | WHDR_INQUEUE), first.hdr.dwFlags);

  // A refused call changes nothing: the device stays open, and the block remains queued and
  // prepared until the reset.
  EXPECT_EQ(MMRESULT(WAVERR_STILLPLAYING), waveOutClose(hwo));
  EXPECT_EQ(MMRESULT(WAVERR_STILLPLAYING), waveOutUnprepareHeader(hwo, &first.hdr, sizeof(WAVEHDR)));
  EXPECT_EQ(MMRESULT(WAVERR_STILLPLAYING), waveOutWrite(hwo, &first.hdr, sizeof(WAVEHDR)));
  EXPECT_EQ(MMRESULT(WAVERR_UNPREPARED), waveOutWrite(hwo, &unprepared.hdr, sizeof(WAVEHDR)));
  // The same block with the right size gave WAVERR_STILLPLAYING, so the size of the header is
  // checked before its state.
  EXPECT_EQ(MMRESULT(MMSYSERR_INVALPARAM), waveOutWrite(hwo, &first.hdr, sizeof(WAVEHDR) - 1));

  // Without a callback the caller sees the done flag.
  ASSERT_EQ(MMSYSERR_NOERROR, waveOutReset(hwo));
  EXPECT_EQ(DWORD(WHDR_PREPARED | WHDR_DONE), first.hdr.dwFlags);
  ASSERT_EQ(MMSYSERR_NOERROR, waveOutClose(hwo));
  // The old value of the handle is recognised as closed and is refused by each further call.
  EXPECT_EQ(MMRESULT(MMSYSERR_INVALHANDLE), waveOutClose(hwo));
  EXPECT_EQ(MMRESULT(MMSYSERR_INVALHANDLE), waveOutWrite(hwo, &first.hdr, sizeof(WAVEHDR)));
}

TEST(WaveOut, PausedDeviceHoldsItsBlocksUntilRestart)
{
  const WAVEFORMATEX fmt = PcmFormat(44100, 2, 16);
  BackendScope scope(std::make_shared<CNullAudio>(AudioPace::fast));
  CallbackLog log;
  HWAVEOUT hwo = nullptr;
  ASSERT_EQ(MMSYSERR_NOERROR, waveOutOpen(&hwo, WAVE_MAPPER, &fmt, DWORD_PTR(&CallbackLog::OutProc),
                                          DWORD_PTR(&log), CALLBACK_FUNCTION));
  ASSERT_EQ(MMSYSERR_NOERROR, waveOutPause(hwo));
  // Pausing a paused device is no error, and neither is restarting a running one below.
  ASSERT_EQ(MMSYSERR_NOERROR, waveOutPause(hwo));
  Block blocks[3] = {Block(size_t(4096)), Block(size_t(4096)), Block(size_t(4096))};
  for (Block& b : blocks) {
    waveOutPrepareHeader(hwo, &b.hdr, sizeof(WAVEHDR));
    waveOutWrite(hwo, &b.hdr, sizeof(WAVEHDR));
  }
  // The pace is fast, so without the pause the three blocks would come back well within this time.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(0, log.Count(WOM_DONE));
  MMTIME t{TIME_BYTES, {}};
  waveOutGetPosition(hwo, &t, sizeof t);
  // Nothing was played while the device was paused, so the position has not moved.
  EXPECT_EQ(0u, t.u.cb);
  ASSERT_EQ(MMSYSERR_NOERROR, waveOutRestart(hwo));
  ASSERT_EQ(MMSYSERR_NOERROR, waveOutRestart(hwo));
  EXPECT_TRUE(log.WaitFor(WOM_DONE, 3));
  ASSERT_EQ(MMSYSERR_NOERROR, waveOutClose(hwo));
}

TEST(WaveOut, OpenChecksFormatDeviceAndCallback)
{
  BackendScope scope(std::make_shared<CNullAudio>(AudioPace::fast));
  // Starts from a valid format and changes one field, so that the case can fail for that field
  // alone. With nBlockAlign at 2, it no longer matches 2 channels of 16 bits, which need 4.
  auto fmtWith = [](auto change) {
    WAVEFORMATEX f = PcmFormat(44100, 2, 16);
    change(f);
    return f;
  };
  struct Case {
    const char* pszName;
    WAVEFORMATEX fmt;
    // The null backend has a single device, with id 0. WAVE_MAPPER is accepted as well; id 1 is
    // the first that does not exist.
    UINT uDevice;
    DWORD fdwOpen;
    MMRESULT expected;
  } cases[] = {
    {"lowest rate", PcmFormat(4000, 1, 8), WAVE_MAPPER, WAVE_FORMAT_QUERY, MMSYSERR_NOERROR},
    {"highest rate", PcmFormat(96000, 2, 16), 0, WAVE_FORMAT_QUERY, MMSYSERR_NOERROR},
    {"rate too low", PcmFormat(3999, 1, 8), WAVE_MAPPER, WAVE_FORMAT_QUERY, WAVERR_BADFORMAT},
    {"rate too high", PcmFormat(96001, 1, 8), WAVE_MAPPER, 0, WAVERR_BADFORMAT},
    {"24 bits", PcmFormat(44100, 2, 24), WAVE_MAPPER, 0, WAVERR_BADFORMAT},
    {"3 channels", PcmFormat(44100, 3, 16), WAVE_MAPPER, 0, WAVERR_BADFORMAT},
    {"not PCM", fmtWith([](WAVEFORMATEX& f) { f.wFormatTag = 3; }), WAVE_MAPPER, 0, WAVERR_BADFORMAT},
    {"wrong block align", fmtWith([](WAVEFORMATEX& f) { f.nBlockAlign = 2; }), WAVE_MAPPER, 0,
     WAVERR_BADFORMAT},
    {"no such device", PcmFormat(44100, 2, 16), 1, 0, MMSYSERR_BADDEVICEID},
    {"window callback without window", PcmFormat(44100, 2, 16), WAVE_MAPPER, CALLBACK_WINDOW,
     MMSYSERR_INVALPARAM},
    {"function callback without function", PcmFormat(44100, 2, 16), WAVE_MAPPER, CALLBACK_FUNCTION,
     MMSYSERR_INVALPARAM},
    {"unknown flag", PcmFormat(44100, 2, 16), WAVE_MAPPER, 0x100, MMSYSERR_INVALFLAG},
  };
  for (const Case& c : cases) {
    // A value that is neither null nor a handle, to tell a variable left alone from one set to
    // null.
    HWAVEOUT hwo = reinterpret_cast<HWAVEOUT>(1);
    EXPECT_EQ(c.expected, waveOutOpen(&hwo, c.uDevice, &c.fmt, 0, 0, c.fdwOpen)) << c.pszName;
    // A query opens nothing; a failed opening gives no handle.
    EXPECT_EQ(c.fdwOpen & WAVE_FORMAT_QUERY ? reinterpret_cast<HWAVEOUT>(1) : nullptr, hwo) << c.pszName;
  }
  const WAVEFORMATEX fmt = PcmFormat(44100, 2, 16);
  // A query gives no handle, so it needs no place to put one.
  EXPECT_EQ(MMSYSERR_NOERROR, waveOutOpen(nullptr, WAVE_MAPPER, &fmt, 0, 0, WAVE_FORMAT_QUERY));
}

// The window layer's poster, stood in for here.
struct PostedMessage {
  // Tells the two kinds of target apart: false for a window, true for a thread.
  BOOL bThread;
  DWORD_PTR dwTarget;
  UINT uMsg;
  WPARAM wParam;
  LPARAM lParam;
};
// The messages may be posted from another thread than the one that reads them, so g_posted is
// touched only under this lock.
std::mutex g_postMutex;
std::vector<PostedMessage> g_posted;

// Has the signature that OrvaSetMmMessagePoster takes. TRUE reports the message as posted.
BOOL RecordPost(BOOL bThread, DWORD_PTR dwTarget, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
  std::lock_guard<std::mutex> lock(g_postMutex);
  g_posted.push_back({bThread, dwTarget, uMsg, wParam, lParam});
  return TRUE;
}

TEST(WaveOut, WindowCallbackPostsOpenDoneAndCloseToTheWindow)
{
  BackendScope scope(std::make_shared<CNullAudio>(AudioPace::fast));
  // Set before the opening, because waveOutOpen already posts a message.
  OrvaSetMmMessagePoster(&RecordPost);
  const WAVEFORMATEX fmt = PcmFormat(22050, 1, 16);
  // An arbitrary number is enough, since RecordPost only notes the target and looks up no window.
  const DWORD_PTR hwnd = 0x4321;
  HWAVEOUT hwo = nullptr;
  ASSERT_EQ(MMSYSERR_NOERROR,
            waveOutOpen(&hwo, WAVE_MAPPER, &fmt, hwnd, 0, CALLBACK_WINDOW | WAVE_ALLOWSYNC));
  Block block(size_t(1000));
  waveOutPrepareHeader(hwo, &block.hdr, sizeof(WAVEHDR));
  waveOutWrite(hwo, &block.hdr, sizeof(WAVEHDR));
  // Open and done have to be there before the close; a block still queued would make waveOutClose
  // fail.
  ASSERT_TRUE(Eventually([&] {
    std::lock_guard<std::mutex> lock(g_postMutex);
    return g_posted.size() >= 2;
  }));
  ASSERT_EQ(MMSYSERR_NOERROR, waveOutClose(hwo));
  // Removed only after the close, so that MM_WOM_CLOSE is recorded too.
  OrvaSetMmMessagePoster(nullptr);

  std::lock_guard<std::mutex> lock(g_postMutex);
  ASSERT_EQ(3u, g_posted.size());
  const UINT expected[] = {MM_WOM_OPEN, MM_WOM_DONE, MM_WOM_CLOSE};
  for (size_t i = 0; i < 3; i++) {
    EXPECT_EQ(expected[i], g_posted[i].uMsg);
    EXPECT_FALSE(g_posted[i].bThread);
    EXPECT_EQ(hwnd, g_posted[i].dwTarget);
    // hwo serves only as a number here; the device is already closed.
    EXPECT_EQ(WPARAM(hwo), g_posted[i].wParam);
  }
  // The done message carries the block's header, by which a player finds the block to refill.
  EXPECT_EQ(LPARAM(&block.hdr), g_posted[1].lParam);
}

TEST(WaveOut, ThreadCallbackReachesTheThreadsOwnQueue)
{
  BackendScope scope(std::make_shared<CNullAudio>(AudioPace::fast));
  const WAVEFORMATEX fmt = PcmFormat(22050, 1, 16);
  MSG msg;
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // gives this thread its queue
  HWAVEOUT hwo = nullptr;
  // For CALLBACK_THREAD the callback argument is a thread id. The messages arrive in this thread's
  // queue and do not pass through the poster of the test above.
  ASSERT_EQ(MMSYSERR_NOERROR, waveOutOpen(&hwo, WAVE_MAPPER, &fmt, GetCurrentThreadId(), 0, CALLBACK_THREAD));
  Block block(size_t(1000));
  waveOutPrepareHeader(hwo, &block.hdr, sizeof(WAVEHDR));
  waveOutWrite(hwo, &block.hdr, sizeof(WAVEHDR));
  std::vector<UINT> seen;
  // Each try takes out all that has arrived so far, and seen keeps it for the next try. The window
  // value -1 selects messages posted to the thread and not to a window.
  ASSERT_TRUE(Eventually([&] {
    while (PeekMessageA(&msg, (HWND)-1, MM_WOM_OPEN, MM_WOM_DONE, PM_REMOVE)) seen.push_back(msg.message);
    return seen.size() >= 2;
  }));
  EXPECT_EQ(seen, (std::vector<UINT>{MM_WOM_OPEN, MM_WOM_DONE}));
  // The done message was the last one taken, so msg still holds its fields.
  EXPECT_EQ(msg.lParam, (LPARAM)&block.hdr);
  waveOutUnprepareHeader(hwo, &block.hdr, sizeof(WAVEHDR));
  ASSERT_EQ(MMSYSERR_NOERROR, waveOutClose(hwo));
  // Takes out what is left, such as the close message, so that a later test on this thread starts
  // with an empty queue.
  while (PeekMessageA(&msg, (HWND)-1, 0, 0, PM_REMOVE)) {
  }
}

TEST(WaveApi, DevicesAndNamesComeFromTheBackend)
{
  TempDir dir;
  // Only the case with two paths uses this file. With one path the file backend has no input
  // device.
  WriteWav(dir.File("in.wav"), PcmFormat(8000, 1, 8), std::vector<BYTE>(100, 128));
  struct Case {
    std::string szSetting;
    const char* pszBackend;
    UINT nOut, nIn;
    const char* pszName;
  } cases[] = {
    {"null", "null", 1, 1, "null"},
    {"null:fast", "null", 1, 1, "null"},
    {"file:" + dir.File("out.wav"), "file", 1, 0, "file"},
    {"file:fast:" + dir.File("out.wav") + "," + dir.File("in.wav"), "file", 1, 1, "file"},
  };
  for (const Case& c : cases) {
    auto pBackend = OrvaCreateAudioBackend(c.szSetting.c_str());
    EXPECT_STREQ(c.pszBackend, pBackend->GetName()) << c.szSetting;
    // Installed in each round, so the counts below belong to the backend just created.
    BackendScope scope(pBackend);
    EXPECT_EQ(c.nOut, waveOutGetNumDevs()) << c.szSetting;
    EXPECT_EQ(c.nIn, waveInGetNumDevs()) << c.szSetting;
    WAVEOUTCAPS caps{};
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutGetDevCaps(0, &caps, sizeof caps));
    EXPECT_STREQ(c.pszName, caps.szPname);
    // Ids run from 0 to nOut - 1, so nOut is the first one that is refused.
    EXPECT_EQ(MMSYSERR_BADDEVICEID, waveOutGetDevCaps(c.nOut, &caps, sizeof caps));
    WAVEINCAPS inCaps{};
    // With no input device at all the answer is MMSYSERR_NODRIVER, even for id 0, and not the
    // error for a bad id.
    EXPECT_EQ(c.nIn ? MMSYSERR_NOERROR : MMSYSERR_NODRIVER, waveInGetDevCaps(0, &inCaps, sizeof inCaps));
    const WAVEFORMATEX fmt = PcmFormat(8000, 1, 8);
    HWAVEIN hwi = nullptr;
    EXPECT_EQ(c.nIn ? MMSYSERR_NOERROR : MMSYSERR_NODRIVER, waveInOpen(&hwi, WAVE_MAPPER, &fmt, 0, 0, 0));
    // The handle stays null where the opening fails, as in the case without an input file.
    if (hwi) {
      EXPECT_EQ(MMSYSERR_NOERROR, waveInClose(hwi));
    }
  }
}

TEST(WaveApi, ErrorTextsForEveryCodeAndAGeneralOne)
{
  const MMRESULT codes[] = {MMSYSERR_ERROR,        MMSYSERR_BADDEVICEID, MMSYSERR_ALLOCATED,
                            MMSYSERR_INVALHANDLE,  MMSYSERR_NODRIVER,    MMSYSERR_NOMEM,
                            MMSYSERR_NOTSUPPORTED, MMSYSERR_INVALFLAG,   MMSYSERR_INVALPARAM,
                            WAVERR_BADFORMAT,      WAVERR_STILLPLAYING,  WAVERR_UNPREPARED};
  std::set<std::string> seen;
  for (MMRESULT code : codes) {
    // The three functions have to give the same text for a code, so each gets its own buffer.
    char szOut[MAXERRORLENGTH], szIn[MAXERRORLENGTH], szMci[MAXERRORLENGTH];
    EXPECT_EQ(MMSYSERR_NOERROR, waveOutGetErrorText(code, szOut, sizeof szOut)) << code;
    EXPECT_EQ(MMSYSERR_NOERROR, waveInGetErrorText(code, szIn, sizeof szIn)) << code;
    EXPECT_TRUE(mciGetErrorString(code, szMci, sizeof szMci)) << code;
    EXPECT_STREQ(szOut, szIn);
    EXPECT_STREQ(szOut, szMci);
    // insert() reports false for a text that is already in the set, so two codes sharing one text
    // are found here.
    EXPECT_TRUE(seen.insert(szOut).second) << "text of " << code << " repeats: " << szOut;
  }
  char sz[MAXERRORLENGTH];
  // An unknown code is reported as an error, but the buffer still gets a general text.
  // mciGetErrorString gives the same text and returns FALSE.
  EXPECT_EQ(MMSYSERR_BADERRNUM, waveOutGetErrorText(12345, sz, sizeof sz));
  EXPECT_GT(strlen(sz), 0u);
  char szMci[MAXERRORLENGTH];
  EXPECT_FALSE(mciGetErrorString(12345, szMci, sizeof szMci));
  EXPECT_STREQ(sz, szMci);
  // A short buffer gets the text cut and terminated.
  char szShort[8];
  EXPECT_EQ(MMSYSERR_NOERROR, waveOutGetErrorText(WAVERR_BADFORMAT, szShort, sizeof szShort));
  // Eight bytes hold seven characters and the terminating zero. The cut is no error.
  EXPECT_EQ(7u, strlen(szShort));
}

}  // namespace

namespace {

// Serves silence for ever and counts the device's calls.
struct CountingClient : CAudioStreamClient {
  // Atomic, because the device may call from a thread of its own while the test reads.
  std::atomic<int> nCalls{0};
  DWORD OnAudioPlay(BYTE* pData, DWORD nBytes) override
  {
    ++nCalls;
    std::memset(pData, 0, nBytes);
    // Returning the full size says that there is more to play, so the stream never runs dry.
    return nBytes;
  }
  void OnAudioRecord(const BYTE*, DWORD) override {}
  DWORD GetRecordRoom() override { return 0; }
};

}  // namespace

// The null device takes data every 20 ms, not every few, and reports the frames played between its
// steps: the position moves on between them, never goes back and ends where the blocks end.
TEST(WaveOut, NullDeviceTakesDataAtIntervalsAndReportsThePositionBetween)
{
  const WAVEFORMATEX fmt = PcmFormat(8000, 1, 16);
  {
    // This part opens the backend directly, so that the calls of the device itself can be counted.
    // Its braces end the stream before the wave functions are tested below.
    CNullAudio backend(AudioPace::realTime);
    // Declared before the stream and so destroyed after it; the stream calls the client through
    // this pointer.
    CountingClient client;
    std::unique_ptr<CAudioStream> pStream;
    ASSERT_EQ(CAudioBackend::ok, backend.Open(CAudioBackend::play, -1, fmt, &client, pStream));
    const auto start = std::chrono::steady_clock::now();
    pStream->Start();
    // A value above 0 can be seen only between two steps, so the loop waits to catch one.
    EXPECT_TRUE(Eventually([&] { return pStream->GetFramesSinceStep() > 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    pStream->Stop();
    // Taken after the stop, so it covers the whole run, the wait above included. The limit grows
    // with the real time, and a slow machine does not break it.
    const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // A run of 210 ms allows 210 / 20 + 2 = 12 calls. The 2 leaves room at both ends of the run.
    EXPECT_LE(client.nCalls, ms / 20 + 2);
    // A stopped stream reports no frames beyond its last step.
    EXPECT_EQ(0u, pStream->GetFramesSinceStep());
  }

  BackendScope scope(std::make_shared<CNullAudio>(AudioPace::realTime));
  CallbackLog log;
  HWAVEOUT hwo = nullptr;
  ASSERT_EQ(MMSYSERR_NOERROR, waveOutOpen(&hwo, WAVE_MAPPER, &fmt, DWORD_PTR(&CallbackLog::OutProc),
                                          DWORD_PTR(&log), CALLBACK_FUNCTION));
  // Each block is 800 frames or 100 ms long, much more than a step of 20 ms. Together they make
  // 2400 frames.
  Block blocks[3] = {Block(size_t(1600)), Block(size_t(1600)), Block(size_t(1600))};
  for (Block& b : blocks) {
    waveOutPrepareHeader(hwo, &b.hdr, sizeof(WAVEHDR));
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutWrite(hwo, &b.hdr, sizeof(WAVEHDR)));
  }
  DWORD last = 0;
  // Once set, these stay set, so a single wrong position among the many that are read fails the
  // test.
  bool bBack = false, bPast = false;
  // Reads the position about every millisecond, far more often than the device steps, so the
  // values between the steps are seen too.
  ASSERT_TRUE(Eventually([&] {
    MMTIME t{TIME_SAMPLES, {}};
    waveOutGetPosition(hwo, &t, sizeof t);
    bBack = bBack || t.u.sample < last;
    // Frames counted since the last step must not carry the position past the end of the last
    // block.
    bPast = bPast || t.u.sample > 2400;
    last = t.u.sample;
    return log.Count(WOM_DONE) == 3;
  }));
  EXPECT_FALSE(bBack);
  EXPECT_FALSE(bPast);
  MMTIME t{TIME_SAMPLES, {}};
  waveOutGetPosition(hwo, &t, sizeof t);
  // Once the blocks are back the position is exact: 3 * 800 frames.
  EXPECT_EQ(2400u, t.u.sample);
  for (Block& b : blocks) waveOutUnprepareHeader(hwo, &b.hdr, sizeof(WAVEHDR));
  ASSERT_EQ(MMSYSERR_NOERROR, waveOutClose(hwo));
}

namespace {

// Serves blocks of nBlockBytes of silence and notes, at each of the device's calls, whether it came
// after the end of a block (the bytes taken before it reach a block's end).
struct BlockClient : CAudioStreamClient {
  // n must not be 0, since the distance to the block's end is computed modulo nBlockBytes.
  explicit BlockClient(DWORD n) : nBlockBytes(n) {}
  const DWORD nBlockBytes;
  std::atomic<DWORD> nTaken{0};
  std::atomic<int> nCalls{0};
  DWORD OnAudioPlay(BYTE* pData, DWORD nBytes) override
  {
    ++nCalls;
    std::memset(pData, 0, nBytes);
    // Added after the call is served, so GetPlayBytesToBlockEnd starts from all bytes taken up to
    // then.
    nTaken += nBytes;
    return nBytes;
  }
  void OnAudioRecord(const BYTE*, DWORD) override {}
  DWORD GetRecordRoom() override { return 0; }
  // The result lies between 1 and nBlockBytes and is never 0. With blocks of 1600 bytes, 320 taken
  // leave 1280; at exactly 1600 taken the next block has begun and its full 1600 are left.
  DWORD GetPlayBytesToBlockEnd() override { return nBlockBytes - nTaken % nBlockBytes; }
};

}  // namespace

// With blocks of 100 ms queued, the null and the file devices take data when a block ends: about
// once a block, not every 20 ms.
TEST(WaveOut, DevicesWithLongStepsTakeDataWhenTheBlockEnds)
{
  const WAVEFORMATEX fmt = PcmFormat(8000, 1, 16);
  TempDir dir;
  CNullAudio null(AudioPace::realTime);
  CFileAudio file(dir.File("out.wav"), "", AudioPace::realTime);
  // The casts give both pointers one type, which the list in the loop needs.
  for (CAudioBackend* pBackend : {static_cast<CAudioBackend*>(&null), static_cast<CAudioBackend*>(&file)}) {
    // 1600 bytes are 800 frames, or 100 ms at this rate.
    BlockClient client(1600);
    std::unique_ptr<CAudioStream> pStream;
    ASSERT_EQ(CAudioBackend::ok, pBackend->Open(CAudioBackend::play, -1, fmt, &client, pStream));
    pStream->Start();
    // Five blocks have played; the first step comes after 20 ms, then one at each block's end.
    ASSERT_TRUE(Eventually([&] { return client.nTaken >= 5 * 1600; }));
    pStream->Stop();
    // One first step and one at each of the five block ends make 6 calls, and 7 are allowed. Steps
    // of 20 ms would need about 25 calls for the same 500 ms.
    EXPECT_LE(client.nCalls, 5 + 2) << pBackend->GetName();
  }
}
