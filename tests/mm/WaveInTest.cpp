/*
 * Tests recording through the waveIn functions with a file as the sound source, so that each
 * recorded byte can be predicted. Each test writes an input file into its own folder, installs a
 * CFileAudio on it, opens the device with a CallbackLog, queues prepared buffers and starts. It
 * then waits for WIM_DATA before it looks at a buffer, and resets before it closes, since a device
 * with queued buffers refuses to close. The fast pace serves tests of content; real time serves
 * those in which the device must still be running when the test acts.
 */
#include "MmTestSupport.h"

#include "platform/backends/FileAudio.h"

namespace {

// Frame i holds the value i, so a recorded sample tells its place in the file. Frame 1600 is
// 0x0640 and is stored as 0x40, 0x06. The mask 0x7F keeps the samples from going negative, and the
// values are distinct for up to 32768 frames.
std::vector<BYTE> RampFile16Mono(const std::string& szPath, DWORD nRate, int nFrames)
{
  std::vector<BYTE> data;
  for (int i = 0; i < nFrames; i++) {
    data.push_back(BYTE(i & 0xFF));
    data.push_back(BYTE((i >> 8) & 0x7F));
  }
  WriteWav(szPath, PcmFormat(nRate, 1, 16), data);
  return data;
}

// Joins two little-endian bytes and then narrows to 16 bits to get the sign back: 0xFF, 0xFF is
// 65535 and becomes -1. nFrame counts single samples, so in stereo data it is not a frame number.
int Sample16(const WAVEHDR& hdr, DWORD nFrame)
{
  const BYTE* p = reinterpret_cast<const BYTE*>(hdr.lpData) + 2 * nFrame;
  return int16_t(p[0] | (p[1] << 8));
}

// Serves the tests as the clock of the recording: at 8000 frames a second, 1600 means that 200 ms
// have passed.
DWORD InputFrames(HWAVEIN hwi)
{
  MMTIME t{TIME_SAMPLES, {}};
  waveInGetPosition(hwi, &t, sizeof t);
  return t.u.sample;
}

struct FormatCase {
  DWORD nRate;
  WORD nChannels;
  WORD nBits;
};

class WaveInFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(WaveInFormats, CaptureDeliversTheFileFramesInOrderIntoTheBuffersAdded)
{
  // Runs once for each format of the suite below, so sizes are given in frames and multiplied by
  // nBlockAlign.
  const FormatCase c = GetParam();
  const WAVEFORMATEX fmt = PcmFormat(c.nRate, c.nChannels, c.nBits);
  TempDir dir;
  std::vector<BYTE> file = PatternBytes(5000 * fmt.nBlockAlign, 7);
  WriteWav(dir.File("in.wav"), fmt, file);
  BackendScope scope(std::make_shared<CFileAudio>(dir.File("out.wav"), dir.File("in.wav"), AudioPace::fast));

  CallbackLog log;
  HWAVEIN hwi = nullptr;
  ASSERT_EQ(MMSYSERR_NOERROR, waveInOpen(&hwi, WAVE_MAPPER, &fmt, DWORD_PTR(&CallbackLog::InProc),
                                         DWORD_PTR(&log), CALLBACK_FUNCTION | WAVE_ALLOWSYNC));
  // Together longer than the file: its end is followed by silence.
  const size_t frames[] = {1000, 333, 10000};
  // The device keeps the address of each header while it is queued. Separate allocations keep
  // those addresses fixed while the vector grows.
  std::vector<std::unique_ptr<Block>> buffers;
  for (size_t n : frames) {
    buffers.push_back(std::make_unique<Block>(n * fmt.nBlockAlign));
    ASSERT_EQ(MMSYSERR_NOERROR, waveInPrepareHeader(hwi, &buffers.back()->hdr, sizeof(WAVEHDR)));
    ASSERT_EQ(MMSYSERR_NOERROR, waveInAddBuffer(hwi, &buffers.back()->hdr, sizeof(WAVEHDR)));
  }
  ASSERT_EQ(MMSYSERR_NOERROR, waveInStart(hwi));
  // Three messages mean that the last buffer, too, is full. The reset that follows then has
  // nothing to return, which keeps the log at five messages: open, three buffers, close.
  ASSERT_TRUE(log.WaitFor(WIM_DATA, 3));
  ASSERT_EQ(MMSYSERR_NOERROR, waveInReset(hwi));
  for (auto& b : buffers) EXPECT_EQ(MMSYSERR_NOERROR, waveInUnprepareHeader(hwi, &b->hdr, sizeof(WAVEHDR)));
  ASSERT_EQ(MMSYSERR_NOERROR, waveInClose(hwi));

  std::vector<UINT> messages = log.Messages();
  ASSERT_EQ(5u, messages.size());
  EXPECT_EQ(UINT(WIM_OPEN), messages.front());
  EXPECT_EQ(UINT(WIM_CLOSE), messages.back());
  std::vector<LPWAVEHDR> done = log.Headers(WIM_DATA);
  std::vector<BYTE> recorded;
  for (size_t i = 0; i < buffers.size(); i++) {
    ASSERT_EQ(&buffers[i]->hdr, done[i]);
    EXPECT_EQ(buffers[i]->hdr.dwBufferLength, buffers[i]->hdr.dwBytesRecorded);
    // Only the done flag is left, because the buffers were unprepared above.
    EXPECT_EQ(DWORD(WHDR_DONE), buffers[i]->hdr.dwFlags);
    recorded.insert(recorded.end(), buffers[i]->data.begin(), buffers[i]->data.end());
  }
  std::vector<BYTE> expected = file;
  // The buffers hold 1000 + 333 + 10000 = 11333 frames and the file 5000, so 6333 frames of
  // silence must follow. Silence is 0x80 in unsigned 8-bit samples and 0 in signed 16-bit ones.
  expected.resize(recorded.size(), c.nBits == 8 ? 0x80 : 0);
  EXPECT_TRUE(recorded == expected);
}

INSTANTIATE_TEST_SUITE_P(Formats, WaveInFormats,
                         ::testing::Values(FormatCase{8000, 1, 8}, FormatCase{11025, 2, 8},
                                           FormatCase{44100, 1, 16}, FormatCase{48000, 2, 16}));

TEST(WaveIn, FileFramesAreConvertedToTheDeviceSampleSizeAndChannels)
{
  TempDir dir;
  std::vector<BYTE> stereo16;
  // Four stereo frames, left and right in turn. They cover a plain mean, both ends of the range,
  // values that cancel out, and -1, which shows how negative values are rounded.
  for (int s : {1000, 3000, -32768, 32767, 256, -256, -1, -1}) {
    stereo16.push_back(BYTE(s & 0xFF));
    stereo16.push_back(BYTE((s >> 8) & 0xFF));
  }
  WriteWav(dir.File("s16.wav"), PcmFormat(8000, 2, 16), stereo16);
  WriteWav(dir.File("m8.wav"), PcmFormat(8000, 1, 8), {0, 128, 255});
  struct Case {
    const char* pszFile;
    WAVEFORMATEX fmt;
    // Stereo becomes mono by the mean rounded down: (-32768 + 32767) / 2 = -0.5 gives -1. 16 bits
    // become 8 by dropping the low byte and adding 128: 1000 gives 3 + 128 = 131, and -1 gives
    // 127. With both steps, 1000 and 3000 give 2000, then 7 + 128 = 135. From 8 to 16 bits, 255
    // gives (255 - 128) * 256 = 32512, and mono is copied to both channels.
    std::vector<int> expected;  // samples, 16-bit signed or 8-bit unsigned
  } cases[] = {
    {"s16.wav", PcmFormat(8000, 1, 16), {2000, -1, 0, -1}},
    {"s16.wav", PcmFormat(8000, 2, 8), {131, 139, 0, 255, 129, 127, 127, 127}},
    {"s16.wav", PcmFormat(8000, 1, 8), {135, 127, 128, 127}},
    {"m8.wav", PcmFormat(8000, 2, 16), {-32768, -32768, 0, 0, 32512, 32512}},
  };
  for (const Case& c : cases) {
    BackendScope scope(
      std::make_shared<CFileAudio>(dir.File("out.wav"), dir.File(c.pszFile), AudioPace::fast));
    CallbackLog log;
    HWAVEIN hwi = nullptr;
    ASSERT_EQ(MMSYSERR_NOERROR, waveInOpen(&hwi, 0, &c.fmt, DWORD_PTR(&CallbackLog::InProc), DWORD_PTR(&log),
                                           CALLBACK_FUNCTION));
    // Just large enough for the whole file: four 16-bit samples take 8 bytes. No silence gets into
    // the comparison.
    Block buffer(c.expected.size() * c.fmt.wBitsPerSample / 8);
    waveInPrepareHeader(hwi, &buffer.hdr, sizeof(WAVEHDR));
    waveInAddBuffer(hwi, &buffer.hdr, sizeof(WAVEHDR));
    waveInStart(hwi);
    ASSERT_TRUE(log.WaitFor(WIM_DATA, 1));
    std::vector<int> got;
    for (size_t i = 0; i < c.expected.size(); i++)
      got.push_back(c.fmt.wBitsPerSample == 8 ? buffer.data[i] : Sample16(buffer.hdr, DWORD(i)));
    EXPECT_EQ(c.expected, got) << c.pszFile << " to " << c.fmt.nChannels << "x" << c.fmt.wBitsPerSample;
    waveInReset(hwi);
    ASSERT_EQ(MMSYSERR_NOERROR, waveInClose(hwi));
  }
}

TEST(WaveIn, AudioIsLostWhileNoBufferIsQueued)
{
  TempDir dir;
  // Three seconds of sound, so the file does not end before the second buffer is filled.
  RampFile16Mono(dir.File("in.wav"), 8000, 24000);
  BackendScope scope(
    std::make_shared<CFileAudio>(dir.File("out.wav"), dir.File("in.wav"), AudioPace::realTime));
  const WAVEFORMATEX fmt = PcmFormat(8000, 1, 16);
  CallbackLog log;
  HWAVEIN hwi = nullptr;
  ASSERT_EQ(MMSYSERR_NOERROR, waveInOpen(&hwi, WAVE_MAPPER, &fmt, DWORD_PTR(&CallbackLog::InProc),
                                         DWORD_PTR(&log), CALLBACK_FUNCTION));
  // 800 bytes are 400 frames, or 50 ms.
  Block first(size_t(800)), second(size_t(800));
  waveInPrepareHeader(hwi, &first.hdr, sizeof(WAVEHDR));
  waveInPrepareHeader(hwi, &second.hdr, sizeof(WAVEHDR));
  waveInAddBuffer(hwi, &first.hdr, sizeof(WAVEHDR));
  ASSERT_EQ(MMSYSERR_NOERROR, waveInStart(hwi));
  ASSERT_TRUE(log.WaitFor(WIM_DATA, 1));
  // The device runs on with no buffer; what it hears meanwhile is gone.
  ASSERT_TRUE(Eventually([&] { return InputFrames(hwi) >= 1600; }));
  // Queued only when the device has passed frame 1600, four times the length of the first buffer.
  waveInAddBuffer(hwi, &second.hdr, sizeof(WAVEHDR));
  ASSERT_TRUE(log.WaitFor(WIM_DATA, 2));
  ASSERT_EQ(MMSYSERR_NOERROR, waveInReset(hwi));
  ASSERT_EQ(MMSYSERR_NOERROR, waveInClose(hwi));

  for (DWORD i = 0; i < 400; i++) ASSERT_EQ(int(i), Sample16(first.hdr, i)) << i;
  // The ramp value is the file position at which recording went on. Had the device kept what it
  // heard without a buffer, this would be 400.
  int nResume = Sample16(second.hdr, 0);
  EXPECT_GE(nResume, 1600);
  // Within the buffer the frames still follow each other without a gap.
  for (DWORD i = 0; i < 400; i++) ASSERT_EQ(nResume + int(i), Sample16(second.hdr, i)) << i;
}

TEST(WaveIn, StopReturnsTheBufferBeingFilledAndResetReturnsTheRest)
{
  TempDir dir;
  RampFile16Mono(dir.File("in.wav"), 8000, 30000);
  BackendScope scope(
    std::make_shared<CFileAudio>(dir.File("out.wav"), dir.File("in.wav"), AudioPace::realTime));
  const WAVEFORMATEX fmt = PcmFormat(8000, 1, 16);
  CallbackLog log;
  HWAVEIN hwi = nullptr;
  ASSERT_EQ(MMSYSERR_NOERROR, waveInOpen(&hwi, WAVE_MAPPER, &fmt, DWORD_PTR(&CallbackLog::InProc),
                                         DWORD_PTR(&log), CALLBACK_FUNCTION));
  // Five seconds each: stopped long before the first is full.
  Block first(size_t(80000)), second(size_t(80000)), tiny(size_t(1));
  for (Block* b : {&first, &second, &tiny}) waveInPrepareHeader(hwi, &b->hdr, sizeof(WAVEHDR));
  // One byte is less than a 2-byte frame, so the buffer is refused although it is prepared. It is
  // never queued and needs no return.
  EXPECT_EQ(MMRESULT(MMSYSERR_INVALPARAM), waveInAddBuffer(hwi, &tiny.hdr, sizeof(WAVEHDR)));
  waveInAddBuffer(hwi, &first.hdr, sizeof(WAVEHDR));
  waveInAddBuffer(hwi, &second.hdr, sizeof(WAVEHDR));
  ASSERT_EQ(MMSYSERR_NOERROR, waveInStart(hwi));
  // At least 100 frames must be in the first buffer before the stop; the lower limit of 200 bytes
  // below relies on this.
  ASSERT_TRUE(Eventually([&] { return InputFrames(hwi) >= 100; }));

  ASSERT_EQ(MMSYSERR_NOERROR, waveInStop(hwi));
  // Counted without waiting: waveInStop has to deliver the message before it returns. Only the
  // buffer being filled comes back; the second one stays queued.
  EXPECT_EQ(1, log.Count(WIM_DATA));
  EXPECT_EQ(DWORD(WHDR_DONE | WHDR_PREPARED), first.hdr.dwFlags);
  const DWORD nBytes = first.hdr.dwBytesRecorded;
  EXPECT_GE(nBytes, 200u);
  EXPECT_LT(nBytes, first.hdr.dwBufferLength);
  // A partly filled buffer still ends on a whole frame.
  EXPECT_EQ(0u, nBytes % 2);
  for (DWORD i = 0; i < nBytes / 2; i++) ASSERT_EQ(int(i), Sample16(first.hdr, i));
  EXPECT_EQ(DWORD(WHDR_INQUEUE | WHDR_PREPARED), second.hdr.dwFlags);
  // The second buffer is still queued, so the device cannot be closed yet.
  EXPECT_EQ(MMRESULT(WAVERR_STILLPLAYING), waveInClose(hwi));

  ASSERT_EQ(MMSYSERR_NOERROR, waveInReset(hwi));
  // The total, with the buffer that the stop returned. The second one comes back done but with no
  // bytes recorded, and the position starts again from 0.
  EXPECT_EQ(2, log.Count(WIM_DATA));
  EXPECT_EQ(DWORD(WHDR_DONE | WHDR_PREPARED), second.hdr.dwFlags);
  EXPECT_EQ(0u, second.hdr.dwBytesRecorded);
  EXPECT_EQ(0u, InputFrames(hwi));
  ASSERT_EQ(MMSYSERR_NOERROR, waveInClose(hwi));
}

TEST(WaveIn, StalledDeviceDeliversNothingUntilItRunsAgain)
{
  TempDir dir;
  std::vector<BYTE> file = RampFile16Mono(dir.File("in.wav"), 8000, 1000);
  auto pBackend = std::make_shared<CFileAudio>(dir.File("out.wav"), dir.File("in.wav"), AudioPace::fast);
  BackendScope scope(pBackend);
  const WAVEFORMATEX fmt = PcmFormat(8000, 1, 16);
  CallbackLog log;
  HWAVEIN hwi = nullptr;
  ASSERT_EQ(MMSYSERR_NOERROR, waveInOpen(&hwi, WAVE_MAPPER, &fmt, DWORD_PTR(&CallbackLog::InProc),
                                         DWORD_PTR(&log), CALLBACK_FUNCTION));
  // Stalled before the start. At the fast pace the 1000 frames could otherwise be delivered before
  // the test looks.
  pBackend->SetStalled(TRUE);
  Block buffer(size_t(2000));
  waveInPrepareHeader(hwi, &buffer.hdr, sizeof(WAVEHDR));
  waveInAddBuffer(hwi, &buffer.hdr, sizeof(WAVEHDR));
  waveInStart(hwi);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(0, log.Count(WIM_DATA));
  EXPECT_EQ(0u, InputFrames(hwi));
  pBackend->SetStalled(FALSE);
  ASSERT_TRUE(log.WaitFor(WIM_DATA, 1));
  // The buffer has the length of the file, so equal contents show that the stall lost nothing,
  // unlike a time without a buffer.
  EXPECT_TRUE(buffer.data == file);
  waveInReset(hwi);
  ASSERT_EQ(MMSYSERR_NOERROR, waveInClose(hwi));
}

}  // namespace

namespace {

// Builds one RIFF chunk: id, little-endian size, body. nDeclared writes a size that differs from
// the real one; its default 0xFFFFFFFF means the size of the body. An odd body gets a pad byte
// that the size leaves out: the 3-byte LIST chunk declares 3 and takes 8 + 3 + 1 = 12 bytes.
std::vector<BYTE> Chunk(const char* pszId, std::vector<BYTE> body, uint32_t nDeclared = 0xFFFFFFFF)
{
  uint32_t n = nDeclared == 0xFFFFFFFF ? uint32_t(body.size()) : nDeclared;
  std::vector<BYTE> c(pszId, pszId + 4);
  for (int i = 0; i < 4; i++) c.push_back(BYTE(n >> (8 * i)));
  c.insert(c.end(), body.begin(), body.end());
  if (body.size() & 1) c.push_back(0);
  return c;
}

// Builds the 16 bytes of a PCM format chunk by hand, so that a test can give a tag or bit size
// that must be refused. Channels, alignment and bits are written as one byte with a zero after it,
// so they have to stay below 256. The rate 8000 is 0x1F40 and is stored as 0x40, 0x1F, 0, 0.
std::vector<BYTE> FmtBody(WORD nTag, WORD nChannels, WORD nBits)
{
  WORD nAlign = WORD(nChannels * nBits / 8);
  uint32_t nRate = 8000, nAvg = nRate * nAlign;
  return {BYTE(nTag),
          BYTE(nTag >> 8),
          BYTE(nChannels),
          0,
          BYTE(nRate),
          BYTE(nRate >> 8),
          0,
          0,
          BYTE(nAvg),
          BYTE(nAvg >> 8),
          BYTE(nAvg >> 16),
          0,
          BYTE(nAlign),
          0,
          BYTE(nBits),
          0};
}

// The chunks have to come padded, as Chunk returns them. The outer size then covers "WAVE" and all
// of them.
std::vector<BYTE> Riff(std::vector<std::vector<BYTE>> chunks)
{
  std::vector<BYTE> body = {'W', 'A', 'V', 'E'};
  for (auto& c : chunks) body.insert(body.end(), c.begin(), c.end());
  std::vector<BYTE> f = Chunk("RIFF", body);
  return f;
}

TEST(WaveIn, DamagedInputFileIsRefusedAndAShortDataChunkReadsWhatIsThere)
{
  TempDir dir;
  const std::vector<BYTE> samples = {1, 2, 3, 4, 5, 6};
  struct Case {
    const char* pszName;
    std::vector<BYTE> file;
    // False where waveOpen must fail. In the two files that open, six sample bytes are really
    // there, even where the chunk declares 100000.
    bool bOpens;
  } cases[] = {
    {"empty", {}, false},
    {"not RIFF", {'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, false},
    {"no data chunk", Riff({Chunk("fmt ", FmtBody(1, 1, 8))}), false},
    {"no format chunk", Riff({Chunk("data", samples)}), false},
    {"short format chunk", Riff({Chunk("fmt ", {1, 0, 1, 0}), Chunk("data", samples)}), false},
    {"two format chunks",
     Riff({Chunk("fmt ", FmtBody(1, 1, 8)), Chunk("fmt ", FmtBody(1, 2, 16)), Chunk("data", samples)}),
     false},
    {"24-bit", Riff({Chunk("fmt ", FmtBody(1, 1, 24)), Chunk("data", samples)}), false},
    {"not PCM", Riff({Chunk("fmt ", FmtBody(3, 1, 8)), Chunk("data", samples)}), false},
    {"data past the end", Riff({Chunk("fmt ", FmtBody(1, 1, 8)), Chunk("data", samples, 100000)}), true},
    {"chunk before format",
     Riff({Chunk("LIST", {1, 2, 3}), Chunk("fmt ", FmtBody(1, 1, 8)), Chunk("data", samples)}), true},
  };
  const WAVEFORMATEX fmt = PcmFormat(8000, 1, 8);
  for (const Case& c : cases) {
    // Each case overwrites the same file. Truncating keeps the tail of a longer case out of a
    // shorter one.
    std::ofstream(dir.File("in.wav"), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(c.file.data()), std::streamsize(c.file.size()));
    BackendScope scope(
      std::make_shared<CFileAudio>(dir.File("out.wav"), dir.File("in.wav"), AudioPace::fast));
    CallbackLog log;
    HWAVEIN hwi = nullptr;
    MMRESULT mmr = waveInOpen(&hwi, WAVE_MAPPER, &fmt, DWORD_PTR(&CallbackLog::InProc), DWORD_PTR(&log),
                              CALLBACK_FUNCTION);
    if (!c.bOpens) {
      // Damage to the file shows on opening, not at the start of the recording, and the handle
      // stays null, so there is nothing to close.
      EXPECT_EQ(MMRESULT(MMSYSERR_ERROR), mmr) << c.pszName;
      EXPECT_EQ(nullptr, hwi) << c.pszName;
      continue;
    }
    ASSERT_EQ(MMSYSERR_NOERROR, mmr) << c.pszName;
    Block buffer(size_t(10));
    waveInPrepareHeader(hwi, &buffer.hdr, sizeof(WAVEHDR));
    waveInAddBuffer(hwi, &buffer.hdr, sizeof(WAVEHDR));
    waveInStart(hwi);
    ASSERT_TRUE(log.WaitFor(WIM_DATA, 1));
    std::vector<BYTE> expected = samples;
    // Six bytes from the file, then four of 8-bit silence.
    expected.resize(10, 0x80);
    EXPECT_TRUE(buffer.data == expected) << c.pszName;
    waveInReset(hwi);
    EXPECT_EQ(MMSYSERR_NOERROR, waveInClose(hwi));
  }
}

}  // namespace
