// The block engines on the I/O base: file mode on wave files, port mode through call-backs.
// Both must give what the engines give over arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "../core/CoreTestSupport.h"
#include "DspTestSupport.h"
#include "core/CountedLock.h"
#include "core/WaveFile.h"
#include "dsp/CDFormatResampler.h"
#include "dsp/DspProgress.h"
#include "dsp/EqualizerEngine.h"
#include "dsp/FilterEngine.h"
#include "dsp/Resampler.h"
#include "platform/afx/SyncObjects.h"

using namespace dsptest;

namespace {

// A wave file of the format holding the sample bytes as stored.
void MakeWave(const std::string& path, const WAVEFORMATEX& format, const void* pData, int nFrames)
{
  // An ASSERT that fails here leaves only this helper; the calling test goes on and then fails on
  // the file.
  CWaveFile f;
  ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READWRITE | DISKFILE_MODE_CREATE));
  ASSERT_TRUE(f.SetHeader(CWaveHeader(format)));
  // With conversion off, 8-bit data goes to the file byte for byte. The flush below must come
  // before Close, and its 44 is the size of a plain PCM wave header: 12 bytes RIFF, 24 format, 8
  // data head.
  f.SetConvert8Bit(FALSE);
  ASSERT_EQ(f.Write(pData, nFrames), nFrames);
  ASSERT_EQ(f.FlushHeader(), 44);
  ASSERT_TRUE(f.Close());
}

// Reads all frames as elements of T, so T must fit the sample size of the file. The checks are
// EXPECT because ASSERT cannot be used in a function that returns a value.
template <typename T>
std::vector<T> ReadWave(const std::string& path, CWaveHeader* pHeader = nullptr)
{
  CWaveFile f;
  EXPECT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READ));
  f.SetConvert8Bit(FALSE);
  if (pHeader) f.GetHeader(*pHeader);
  const int n = f.GetLength();
  // Frames to elements: 20000 frames of 16-bit stereo are 20000 * 4 / 2 = 40000 values.
  std::vector<T> v(size_t(n) * f.Header().m_nBlockAlign / sizeof(T));
  if (n > 0) {
    EXPECT_EQ(f.Read(v.data(), n), n);
  }
  f.Close();
  return v;
}

// Opens a source for reading and creates a destination of a format.
struct FilePair {
  // Engines are given pointers to the two members, so the pair must outlive their runs. The 8-bit
  // conversion is left at its default here, unlike in MakeWave and ReadWave.
  FilePair(const std::string& in, const std::string& out, const WAVEFORMATEX& outFormat)
  {
    EXPECT_TRUE(source.Open(in.c_str(), DISKFILE_MODE_READ));
    EXPECT_TRUE(dest.Open(out.c_str(), DISKFILE_MODE_READWRITE | DISKFILE_MODE_CREATE));
    EXPECT_TRUE(dest.SetHeader(CWaveHeader(outFormat)));
  }
  // Must be called before the result is read back, since the header and the data are complete in
  // the file only after the flush and the close.
  void Close()
  {
    source.Close();
    EXPECT_EQ(dest.FlushHeader(), 44);
    EXPECT_TRUE(dest.Close());
  }
  CWaveFile source, dest;
};

// A processor's side of an engine port over memory: reads in pieces of a repeating size, an
// engine lock whose holding is recorded at every read.
struct MemoryPort {
  // Fills the engine's port with call-backs and its own address. The object must therefore stay in
  // place while the engine runs, and it is built before the engine is started, which then finds
  // the port active.
  MemoryPort(CSoundEngineBase& engine, const WAVEFORMATEX& format, const void* pData, size_t nBytes,
             int nOutFrameBytes)
      : header(format), frameBytes(format.nBlockAlign), outFrameBytes(nOutFrameBytes), lock(&section)
  {
    const BYTE* p = static_cast<const BYTE*>(pData);
    input.assign(p, p + nBytes);
    CStreamPort& port = engine.m_port;
    port.m_bActive = TRUE;
    port.m_pLock = &lock;
    port.m_pUser = this;
    // The lambdas capture nothing, so that they convert to plain function pointers; they reach the
    // object through pUser.
    port.m_pfnRead = [](void* pBuffer, int nFrames, void* pUser) {
      auto* self = static_cast<MemoryPort*>(pUser);
      // The engine should hold the lock exactly once while it reads. Any other count is noted here
      // and checked after the run, as the call-back itself has no way to stop the test.
      self->unlockedReads += self->lock.GetCount() == 1 ? 0 : 1;
      const int pieces[] = {1000, 4096, 17, 3000};
      const size_t left = (self->input.size() - self->pos) / self->frameBytes;
      // Gives the smallest of what was asked, the next piece size and what is left. The first read
      // gives at most 1000 frames, the third at most 17; at the end of the data the result is 0.
      int n = std::min<int>(nFrames, pieces[self->nReads++ % 4]);
      n = int(std::min<size_t>(size_t(n), left));
      std::memcpy(pBuffer, self->input.data() + self->pos, size_t(n) * self->frameBytes);
      self->pos += size_t(n) * self->frameBytes;
      return n;
    };
    port.m_pfnWrite = [](const void* pBuffer, int nFrames, void* pUser) {
      auto* self = static_cast<MemoryPort*>(pUser);
      const BYTE* b = static_cast<const BYTE*>(pBuffer);
      // The size of an output frame is given separately because it can differ from the input's, as
      // when mono goes in and stereo comes out.
      self->output.insert(self->output.end(), b, b + size_t(nFrames) * self->outFrameBytes);
      return nFrames;
    };
    port.m_pfnGetInputHeader = [](CWaveHeader& h, void* pUser) {
      h = static_cast<MemoryPort*>(pUser)->header;
    };
  }
  template <typename T>
  std::vector<T> Output() const
  {
    std::vector<T> v(output.size() / sizeof(T));
    if (!v.empty()) std::memcpy(v.data(), output.data(), output.size());
    return v;
  }

  CWaveHeader header;
  size_t frameBytes, outFrameBytes;
  std::vector<BYTE> input, output;
  size_t pos = 0;
  int nReads = 0;
  int unlockedReads = 0;
  // Must be declared before lock, which is built from its address: members are initialised in the
  // order of declaration and destroyed in reverse.
  CCriticalSection section;
  CCountedLock lock;
};

// Packs the 12-byte block Start takes: the float at offset 0, the int at offset 4, the last four
// bytes zero.
std::vector<BYTE> FilterParameters(float f, int option)
{
  std::vector<BYTE> p(12, 0);
  std::memcpy(p.data(), &f, 4);
  std::memcpy(p.data() + 4, &option, 4);
  return p;
}

// The reference for the filter tests: the engine over plain arrays, without file or port. Start
// gets the format as an argument because there is no source to ask.
std::vector<int16_t> FilterArray(const std::vector<BYTE>& params, const WAVEFORMATEX& format,
                                 const std::vector<int16_t>& in)
{
  CFilterEngine e;
  e.SetKind(FILTER_KIND_LOWPASS);
  EXPECT_TRUE(e.Start(params.data(), format));
  std::vector<int16_t> out(in.size());
  const int ch = format.nChannels, frames = int(in.size()) / ch;
  // Feeds the blocks in order through one engine, as its filters carry their history from block to
  // block; the last block may be shorter.
  for (int done = 0; done < frames; done += CFilterEngine::BLOCK_FRAMES)
    e.ProcessFrames(in.data() + size_t(done) * ch, out.data() + size_t(done) * ch,
                    std::min(int(CFilterEngine::BLOCK_FRAMES), frames - done));
  return out;
}

// The reference for the resampler tests, over frames nFirst up to but not including nEnd. The
// stream holds just that range, since CMemoryIO cannot seek, while the resampler still gets the
// original frame numbers: 1234 to 13000 makes 11766 frames.
std::vector<int16_t> ResampleArray(const std::vector<int16_t>& in, const WAVEFORMATEX& format, int nDest,
                                   int nOrder, int nFirst, int nEnd)
{
  const int ch = format.nChannels;
  std::vector<int16_t> range(in.begin() + size_t(nFirst) * ch, in.begin() + size_t(nEnd) * ch);
  CMemoryIO io(format, range);
  CResampler r(int(format.nSamplesPerSec), nDest, nOrder, ch == 2);
  r.m_nFirstFrame = nFirst;
  r.m_nEndFrame = nEnd;
  EXPECT_EQ(r.Run(io, nullptr), RESAMPLE_COMPLETE);
  return io.Output<int16_t>();
}

// A result of 0 lets the run go on. Passing this instead of a null call-back also keeps the
// progress window from being opened.
int NeverStop(double)
{
  return 0;
}

// The results are static because the engine gets the object from OpenProgress and the tests keep
// no pointer to it.
struct Progress : CDspProgress {
  int SetPercent(int nPercent) override
  {
    percents.push_back(nPercent);
    // Nonzero asks for a stop. With cancelAt at 30 a report of 29 goes on and one of 30 stops;
    // INT_MAX lets the run finish.
    return nPercent >= cancelAt;
  }
  static std::vector<int> percents;
  static int cancelAt;
  static int opened;
};
std::vector<int> Progress::percents;
int Progress::cancelAt = INT_MAX;
int Progress::opened = 0;

CDspProgress* OpenProgress(CWnd*)
{
  ++Progress::opened;
  return new Progress;
}

class EngineFilesTest : public ::testing::Test {
 protected:
  // The statics live as long as the process, so what an earlier test left must be cleared.
  // TearDown likewise takes the progress procedure out again.
  void SetUp() override
  {
    Progress::percents.clear();
    Progress::cancelAt = INT_MAX;
    Progress::opened = 0;
  }
  void TearDown() override { SetDspProgressProc(nullptr); }
  CScratchFolder m_folder;
};

}  // namespace

TEST_F(EngineFilesTest, FilterEngineOnFilesAndPortEqualsArrayOutput)
{
  const WAVEFORMATEX format = Format(44100, 2, 16);
  const int frames = 20000;  // two full blocks and a short one
  const auto in = Noise(2 * frames, 15000, 3);
  MakeWave(m_folder / "in.wav", format, in.data(), frames);
  const auto params = FilterParameters(2000.0f, 1);
  const auto expected = FilterArray(params, format, in);

  FilePair files(m_folder / "in.wav", m_folder / "out.wav", format);
  CFilterEngine e;
  // Source and destination are set before Start, which gets no format here and has to take it from
  // the source.
  e.m_pSource = &files.source;
  e.m_pDest = &files.dest;
  e.SetKind(FILTER_KIND_LOWPASS);
  ASSERT_TRUE(e.Start(params.data()));
  // One call runs the whole stream, although it is longer than a block; the comparison below would
  // fail on a shorter output.
  e.ProcessBlock();
  e.Finish();
  files.Close();
  EXPECT_EQ(ReadWave<int16_t>(m_folder / "out.wav"), expected);

  CFilterEngine p;
  // The port hands out uneven pieces, down to 17 frames, so equal output shows that the engine
  // does not depend on how its input is cut.
  MemoryPort port(p, format, in.data(), in.size() * 2, 4);
  p.SetKind(FILTER_KIND_LOWPASS);
  ASSERT_TRUE(p.Start(params.data()));
  p.ProcessBlock();
  EXPECT_EQ(port.Output<int16_t>(), expected);
  EXPECT_EQ(port.unlockedReads, 0);
  EXPECT_FALSE(port.lock.IsLocked());
}

TEST_F(EngineFilesTest, EightBitFileIsFilteredAsWidenedSamplesAndWrittenBackAsBytes)
{
  const WAVEFORMATEX format8 = Format(22050, 1, 8);
  const int frames = 9000;
  std::vector<BYTE> in(frames);
  const auto noise = Noise(frames, 100, 5);
  // Noise of up to 100 on either side of 128 gives bytes from 28 to 228, so nothing wraps.
  for (int i = 0; i < frames; ++i) in[size_t(i)] = BYTE(128 + noise[size_t(i)]);
  MakeWave(m_folder / "in8.wav", format8, in.data(), frames);
  std::vector<int16_t> widened(frames);
  // Moves the zero line from 128 to 0 and scales to 16 bits: 228 becomes 25600, 28 becomes -25600.
  for (int i = 0; i < frames; ++i) widened[size_t(i)] = int16_t((in[size_t(i)] - 128) * 256);
  const auto params = FilterParameters(3000.0f, 0);
  const auto filtered = FilterArray(params, Format(22050, 1, 16), widened);

  FilePair files(m_folder / "in8.wav", m_folder / "out8.wav", format8);
  // No kind is set on this engine, while FilterArray asks for the low-pass, so the test also
  // relies on low-pass being the default.
  CFilterEngine e;
  e.m_pSource = &files.source;
  e.m_pDest = &files.dest;
  ASSERT_TRUE(e.Start(params.data()));
  e.ProcessBlock();
  files.Close();
  const auto out = ReadWave<BYTE>(m_folder / "out8.wav");
  ASSERT_EQ(out.size(), size_t(frames));
  // The division cuts towards zero, which a shift would not: -300 / 256 is -1 and gives 127, where
  // an arithmetic shift by 8 would give 126.
  for (int i = 0; i < frames; ++i) ASSERT_EQ(out[size_t(i)], BYTE(filtered[size_t(i)] / 256 + 128)) << i;
}

TEST_F(EngineFilesTest, EqualizerEngineOnFilesAndPortEqualsArrayOutput)
{
  const WAVEFORMATEX format = Format(44100, 2, 16);
  // Three whole blocks and a short one of 500 frames, so the end of the input falls inside a
  // block.
  const int frames = 3 * CEqualizerEngine::BLOCK_FRAMES + 500;
  const auto in = Noise(2 * frames, 12000, 9);
  MakeWave(m_folder / "in.wav", format, in.data(), frames);
  EQUALIZERSETTINGS s;
  s.nBand[2] = 6;
  s.nBand[7] = -4;
  s.nGain = -2;

  CEqualizerEngine a;
  ASSERT_TRUE(a.Init(s, format));
  std::vector<int16_t> expected(in.size());
  for (int done = 0; done < frames; done += CEqualizerEngine::BLOCK_FRAMES)
    a.ProcessFrames(in.data() + 2 * done, expected.data() + 2 * done,
                    std::min(int(CEqualizerEngine::BLOCK_FRAMES), frames - done));

  FilePair files(m_folder / "in.wav", m_folder / "out.wav", format);
  CEqualizerEngine e;
  e.m_pSource = &files.source;
  e.m_pDest = &files.dest;
  ASSERT_TRUE(e.Init(s));
  e.ProcessBlock();
  e.Cleanup();
  files.Close();
  EXPECT_EQ(ReadWave<int16_t>(m_folder / "out.wav"), expected);

  // The port delivers short reads; the engine takes a short block as the end, so the port
  // gives whole blocks here.
  CEqualizerEngine p;
  MemoryPort port(p, format, in.data(), in.size() * 2, 4);
  ASSERT_TRUE(p.Init(s));
  // Replaces the read call-back the constructor installed, and so must come after it and before
  // ProcessBlock. The fixed 4 is the size of a 16-bit stereo frame; the lock is watched as before.
  p.m_port.m_pfnRead = [](void* pBuffer, int nFrames, void* pUser) {
    auto* self = static_cast<MemoryPort*>(pUser);
    self->unlockedReads += self->lock.GetCount() == 1 ? 0 : 1;
    const int n = int(std::min<size_t>(size_t(nFrames), (self->input.size() - self->pos) / 4));
    std::memcpy(pBuffer, self->input.data() + self->pos, size_t(n) * 4);
    self->pos += size_t(n) * 4;
    return n;
  };
  p.ProcessBlock();
  EXPECT_EQ(port.Output<int16_t>(), expected);
  EXPECT_EQ(port.unlockedReads, 0);
  EXPECT_FALSE(port.lock.IsLocked());
}

TEST_F(EngineFilesTest, ResamplerOnFilesStartsAtTheFirstFrameAndRestoresTheFileSettings)
{
  struct Case {
    int src, dst, channels, order;
  } cases[] = {
    {22050, 44100, 2, 8},  // by two, post-filter
    {44100, 48000, 1, 8},  // general, post-filter
    {48000, 22050, 2, 4},  // general, pre-filter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.src) + " -> " + std::to_string(c.dst));
    const WAVEFORMATEX format = Format(c.src, c.channels, 16);
    const int frames = 15000, first = 1234, end = 13000;
    const auto in = Noise(frames * c.channels, 14000, uint32_t(c.src));
    MakeWave(m_folder / "in.wav", format, in.data(), frames);
    const auto expected = ResampleArray(in, format, c.dst, c.order, first, end);

    FilePair files(m_folder / "in.wav", m_folder / "out.wav", Format(c.dst, c.channels, 16));
    // Puts the source in a state that differs from what a fresh file has, and at a frame other
    // than first. Run must find its own starting point and leave the settings as they were.
    files.source.SetReadAhead(TRUE);
    files.source.SetParking(TRUE);
    files.source.Seek(77, FILE_BEGIN);
    CResampler r(nullptr, &files.source, &files.dest, c.dst, c.order, c.channels == 2);
    r.m_nFirstFrame = first;
    r.m_nEndFrame = end;
    EXPECT_EQ(r.Run(0, NeverStop), RESAMPLE_COMPLETE);
    // The setters return the previous value, so TRUE shows that the setting was put back after the
    // run. The destination never had parking switched on, hence FALSE.
    EXPECT_TRUE(files.source.SetReadAhead(FALSE));
    EXPECT_TRUE(files.source.SetParking(FALSE));
    EXPECT_FALSE(files.dest.SetParking(FALSE));
    files.Close();
    EXPECT_EQ(ReadWave<int16_t>(m_folder / "out.wav"), expected);

    // Port mode over the same range: the end of the input ends the stream.
    const size_t bytes = size_t(end - first) * format.nBlockAlign;
    // The source rate is given as 0 because the port's header supplies it.
    CResampler p(0, c.dst, c.order, c.channels == 2);
    MemoryPort port(p, format, in.data() + size_t(first) * c.channels, bytes, format.nBlockAlign);
    // The port's memory already begins at the first frame, so counting starts at 0 here; using
    // 1234 again would not fit this data.
    p.m_nFirstFrame = 0;
    p.m_nEndFrame = INT_MAX;
    EXPECT_EQ(p.Run(0, NeverStop), RESAMPLE_COMPLETE);
    EXPECT_EQ(port.Output<int16_t>(), expected);
    EXPECT_EQ(port.unlockedReads, 0);
  }
}

TEST_F(EngineFilesTest, ResampleFileConvertsTheWholeFileIntoAnEmptiedDestination)
{
  const WAVEFORMATEX format = Format(22050, 2, 16);
  const int frames = 10001;
  auto in = Noise(2 * frames, 9000, 21);
  // Loud values at the very end, so that a lost last frame shows in the comparison.
  in[2 * frames - 2] = 20000;  // the last frame must reach the result
  in[2 * frames - 1] = -20000;
  MakeWave(m_folder / "in.wav", format, in.data(), frames);
  // Longer-lived content in another format: the result must replace both the old samples and the
  // old header.
  MakeWave(m_folder / "out.wav", Format(8000, 1, 8), in.data(), 5000);  // old content
  const auto expected = ResampleArray(in, format, 44100, 8, 0, frames);
  // Twice the rate and two channels: 2 * 2 * 10001 = 40004 samples.
  ASSERT_EQ(expected.size(), size_t(2 * 2 * frames));

  CWaveFile source, dest;
  ASSERT_TRUE(source.Open((m_folder / "in.wav").c_str(), DISKFILE_MODE_READ));
  // Opened without the create flag, so the old content is still there when ResampleFile starts.
  ASSERT_TRUE(dest.Open((m_folder / "out.wav").c_str(), DISKFILE_MODE_READWRITE));
  EXPECT_EQ(ResampleFile(&source, &dest, 44100, 8, NeverStop, -1), RESAMPLE_COMPLETE);
  source.Close();
  EXPECT_EQ(dest.FlushHeader(), 44);
  ASSERT_TRUE(dest.Close());
  CWaveHeader h;
  EXPECT_EQ(ReadWave<int16_t>(m_folder / "out.wav", &h), expected);
  // The rate is the new one, while channels and bits come from the source and not from the
  // destination's old header; the byte rate follows as 44100 * 4.
  EXPECT_EQ(h.m_nSamplesPerSec, 44100u);
  EXPECT_EQ(h.m_nAvgBytesPerSec, 44100u * 4);
  EXPECT_EQ(h.m_nChannels, 2);
  EXPECT_EQ(h.m_wBitsPerSample, 16);

  CWaveFile unopened;
  EXPECT_EQ(ResampleFile(&unopened, &dest, 44100, 8, NeverStop, -1), RESAMPLE_SHORT_READ);
}

// Sources of more than two channels and rates of 0 or below are refused at the start: nothing is
// read into buffers sized for two channels and the destination keeps what it held.
TEST_F(EngineFilesTest, EnginesRefuseMoreThanTwoChannelsAndRatesOfZeroOrBelow)
{
  const WAVEFORMATEX three = Format(44100, 3, 16);
  const auto in = Noise(3 * 5000, 9000, 4);
  CFilterEngine filter;
  filter.SetKind(FILTER_KIND_LOWPASS);
  EXPECT_FALSE(filter.Start(FilterParameters(1000.0f, 0).data(), three));
  CEqualizerEngine equalizer;
  EXPECT_FALSE(equalizer.Init(EQUALIZERSETTINGS(), three));

  MakeWave(m_folder / "three.wav", three, in.data(), 5000);
  MakeWave(m_folder / "two.wav", Format(22050, 2, 16), in.data(), 5000);
  MakeWave(m_folder / "out.wav", Format(8000, 1, 8), in.data(), 500);
  // Taken as raw bytes, header included, so that a changed header would be noticed as well as
  // changed samples.
  const std::vector<BYTE> old = ReadAll(m_folder / "out.wav");
  struct Case {
    const char* source;
    int rate;
  } cases[] = {{"three.wav", 44100}, {"two.wav", 0}, {"two.wav", -44100}};
  for (const Case& c : cases) {
    CWaveFile source, dest;
    ASSERT_TRUE(source.Open((m_folder / c.source).c_str(), DISKFILE_MODE_READ));
    ASSERT_TRUE(dest.Open((m_folder / "out.wav").c_str(), DISKFILE_MODE_READWRITE));
    EXPECT_EQ(ResampleFile(&source, &dest, c.rate, 8, NeverStop, -1), RESAMPLE_BAD_FORMAT)
      << c.source << c.rate;
    // Closed before the comparison, so that anything still held back for writing would be in the
    // file by then.
    dest.Close();
    EXPECT_EQ(ReadAll(m_folder / "out.wav"), old);
  }

  CMemoryIO threeIO(three, in);
  // The resampler is told stereo, but the stream reports three channels; the refusal has to come
  // from the stream's format.
  CResampler wide(44100, 22050, 8, TRUE);
  EXPECT_EQ(wide.Run(threeIO, NeverStop), RESAMPLE_BAD_FORMAT);
  for (int rate : {0, -1}) {
    CMemoryIO io(Format(22050, 1, 16), in);
    CResampler negative(22050, rate, 8, FALSE);
    EXPECT_EQ(negative.Run(io, NeverStop), RESAMPLE_BAD_FORMAT) << rate;
  }
}

TEST_F(EngineFilesTest, ResampleFileKeepsAnEightBitFileEightBit)
{
  const int frames = 3000;
  std::vector<BYTE> in(frames);
  std::vector<int16_t> widened(frames);
  const auto noise = Noise(frames, 120, 13);
  for (int i = 0; i < frames; ++i) {
    in[size_t(i)] = BYTE(128 + noise[size_t(i)]);
    // At most 120 * 256 = 30720, which fits in 16 bits. This is the same widening as (byte - 128)
    // * 256.
    widened[size_t(i)] = int16_t(noise[size_t(i)] * 256);
  }
  MakeWave(m_folder / "in8.wav", Format(11025, 1, 8), in.data(), frames);
  const auto expected = ResampleArray(widened, Format(11025, 1, 16), 22050, 8, 0, frames);

  CWaveFile source, dest;
  ASSERT_TRUE(source.Open((m_folder / "in8.wav").c_str(), DISKFILE_MODE_READ));
  ASSERT_TRUE(dest.Open((m_folder / "out8.wav").c_str(), DISKFILE_MODE_READWRITE | DISKFILE_MODE_CREATE));
  EXPECT_EQ(ResampleFile(&source, &dest, 22050, 8, NeverStop, -1), RESAMPLE_COMPLETE);
  source.Close();
  EXPECT_EQ(dest.FlushHeader(), 44);
  ASSERT_TRUE(dest.Close());
  CWaveHeader h;
  const auto out = ReadWave<BYTE>(m_folder / "out8.wav", &h);
  EXPECT_EQ(h.m_wBitsPerSample, 8);
  EXPECT_EQ(h.m_nAvgBytesPerSec, 22050u);
  ASSERT_EQ(out.size(), expected.size());
  // The expected values are 16-bit results brought back to bytes by the same rule as in the filter
  // test, cut towards zero around 128.
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], BYTE(expected[i] / 256 + 128)) << i;
}

TEST_F(EngineFilesTest, CDFormatResamplerOnFilesAndPortEqualsArrayOutput)
{
  const WAVEFORMATEX format = Format(22050, 1, 16);
  const int frames = 9000;
  auto in = Noise(frames, 20000, 4);
  // The lowest 16-bit value has no positive counterpart, since 32768 does not fit, so a channel
  // inversion has to treat it specially.
  in[100] = -32768;
  MakeWave(m_folder / "in.wav", format, in.data(), frames);

  CMemoryIO io(format, in);
  // Input frames are 2 bytes of mono, output frames 4 bytes of stereo; without this the stream
  // would store only half of each write.
  io.m_nOutFrameBytes = 4;
  CCDFormatResampler a(22050, 8, CD_INVERT_LEFT, FALSE);
  a.m_nEndFrame = frames;
  ASSERT_EQ(a.Run(io, nullptr), RESAMPLE_COMPLETE);
  const auto expected = io.Output<int16_t>();
  ASSERT_EQ(expected.size(), size_t(2 * 2 * frames));

  const WAVEFORMATEX cd = Format(44100, 2, 16);
  FilePair files(m_folder / "in.wav", m_folder / "out.wav", cd);
  CCDFormatResampler e(nullptr, &files.source, &files.dest, 8, CD_INVERT_LEFT, FALSE);
  e.m_nEndFrame = frames;
  EXPECT_EQ(e.Run(0, NeverStop), RESAMPLE_COMPLETE);
  files.Close();
  EXPECT_EQ(ReadWave<int16_t>(m_folder / "out.wav"), expected);

  // Source rate 0 again leaves the rate to the port. No end frame is set, so the end of the port's
  // data ends the run.
  CCDFormatResampler p(0, 8, CD_INVERT_LEFT, FALSE);
  MemoryPort port(p, format, in.data(), in.size() * 2, 4);
  EXPECT_EQ(p.Run(0, NeverStop), RESAMPLE_COMPLETE);
  EXPECT_EQ(port.Output<int16_t>(), expected);
}

TEST_F(EngineFilesTest, RunWithoutCallBackShowsProgressAndItsCancelStops)
{
  SetDspProgressProc(OpenProgress);
  const WAVEFORMATEX format = Format(22050, 1, 16);
  const int frames = 40000;
  const auto in = Noise(frames, 9000, 8);
  MakeWave(m_folder / "in.wav", format, in.data(), frames);

  {
    FilePair files(m_folder / "in.wav", m_folder / "out.wav", Format(44100, 1, 16));
    CResampler r(nullptr, &files.source, &files.dest, 44100, 8, FALSE);
    r.m_nEndFrame = frames;
    EXPECT_EQ(r.Run(0, nullptr), RESAMPLE_COMPLETE);
    files.Close();
  }
  EXPECT_EQ(Progress::opened, 1);
  ASSERT_GE(Progress::percents.size(), 3u);
  // Progress may repeat a value but must not go back, and must end at 99 or 100.
  EXPECT_TRUE(std::is_sorted(Progress::percents.begin(), Progress::percents.end()));
  EXPECT_GE(Progress::percents.back(), 99);
  EXPECT_LE(Progress::percents.back(), 100);

  // Cancel: stopped, and the file settings come back also then.
  Progress::percents.clear();
  Progress::cancelAt = 30;
  FilePair files(m_folder / "in.wav", m_folder / "out2.wav", Format(44100, 1, 16));
  files.source.SetParking(TRUE);
  CResampler r(nullptr, &files.source, &files.dest, 44100, 8, FALSE);
  r.m_nEndFrame = frames;
  EXPECT_EQ(r.Run(0, nullptr), RESAMPLE_STOPPED);
  // The last report is the one that asked for the stop, so it is 30 or more.
  EXPECT_GE(Progress::percents.back(), 30);
  EXPECT_TRUE(files.source.SetParking(FALSE));
  files.Close();

  // A call-back replaces the window.
  CResampler q(22050, 44100, 8, FALSE);
  MemoryPort port(q, format, in.data(), in.size() * 2, 2);
  EXPECT_EQ(q.Run(0, NeverStop), RESAMPLE_COMPLETE);
  // Still 2, one for each of the runs with a null call-back; this run was given NeverStop and
  // opened none.
  EXPECT_EQ(Progress::opened, 2);
}

TEST_F(EngineFilesTest, AnIntegerThrownThroughThePortLeavesTheEngineUnlocked)
{
  const WAVEFORMATEX format = Format(44100, 1, 16);
  const auto in = Noise(50000, 1000, 2);
  CFilterEngine e;
  MemoryPort port(e, format, in.data(), in.size() * 2, 2);
  e.m_port.m_pfnRead = [](void* pBuffer, int nFrames, void* pUser) {
    auto* self = static_cast<MemoryPort*>(pUser);
    // The first two reads give full blocks of silence, so the engine comes back for more; the
    // third throws while the engine is in the middle of its work.
    if (++self->nReads == 3) throw 1;
    std::memset(pBuffer, 0, size_t(nFrames) * 2);
    return nFrames;
  };
  ASSERT_TRUE(e.Start(FilterParameters(1000.0f, 0).data()));
  int code = 0;
  try {
    e.ProcessBlock();
  } catch (int n) {
    code = n;
  }
  // The integer must pass through ProcessBlock unchanged, and the lock must be given up on the way
  // out, or another thread waiting for it would hang.
  EXPECT_EQ(code, 1);
  EXPECT_FALSE(port.lock.IsLocked());
}
