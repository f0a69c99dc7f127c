/*
 * Checks CWaveFile against the bytes on disk. The tests build a wave image in memory or take a
 * fixture, open it through the class, and compare the frames read, the header fields and the
 * file's content. Where frames are written and the file's bytes are then compared, the header is
 * flushed or the file recreated, and the object is closed or goes out of scope before the bytes
 * are read. Message boxes are captured by a script object, so their number and text can be
 * checked. The temporary-name counter and the error-display switch are globals that outlive a
 * test.
 */
#include "core/WaveFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "CoreTestSupport.h"
#include "platform/user/MessageBox.h"
#include "tests/support/FileFaults.h"

namespace {

// Derives the two dependent fields so that the header agrees with itself: 2 channels of 16 bits at
// 44100 Hz give a block align of 4 and 176400 bytes per second.
CWaveHeader Format(int channels, int bits, int rate = 44100)
{
  CWaveHeader h;
  h.m_nChannels = (WORD)channels;
  h.m_wBitsPerSample = (WORD)bits;
  h.m_nSamplesPerSec = (DWORD)rate;
  h.m_nBlockAlign = (WORD)(channels * bits / 8);
  h.m_nAvgBytesPerSec = h.m_nBlockAlign * h.m_nSamplesPerSec;
  return h;
}

WaveLayout Format1Channel()
{
  WaveLayout w;
  w.channels = 1;
  return w;
}

// Positions are in frames, while the result holds interleaved samples. It is cut to what was
// really read, so its size shows a short read; a failed read (-1) gives an empty vector, not
// leftover zeros.
std::vector<int16_t> ReadFrames(CWaveFile& f, int first, int count, int channels)
{
  std::vector<int16_t> out((size_t)count * channels);
  f.Seek(first, FILE_BEGIN);
  int got = f.Read(out.data(), count);
  out.resize((size_t)std::max(got, 0) * channels);
  return out;
}

}  // namespace

// The second channel carries the edge values in reverse order, so swapped or duplicated channels
// would show. Stereo frame 0 is (-32768, 32767) and frame 7 is (32767, -32768).
TEST(WaveFile, RoundTripsEdgeSamplesIn8And16BitMonoAndStereo)
{
  CScratchFolder dir;
  const std::vector<int16_t> edge = {-32768, -256, -1, 0, 1, 255, 256, 32767};
  for (int bits : {8, 16}) {
    for (int channels : {1, 2}) {
      SCOPED_TRACE(testing::Message() << bits << " bits, " << channels << " channels");
      std::string path = dir / "edge.wav";
      std::vector<int16_t> samples;
      for (size_t i = 0; i < edge.size(); ++i)
        for (int c = 0; c < channels; ++c) samples.push_back(c == 0 ? edge[i] : edge[edge.size() - 1 - i]);
      int frames = (int)edge.size();
      {
        // This scope ends the writing object before the file's bytes are read and a second object
        // opens it, so the later checks see what reached the disk and not the writer's state.
        CWaveFile f;
        ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE));
        ASSERT_TRUE(f.SetHeader(Format(channels, bits)));
        ASSERT_EQ(f.Write(samples.data(), frames), frames);
        EXPECT_EQ(f.FlushHeader(), 44);
      }
      Bytes bytes = ReadAll(path);
      int align = channels * bits / 8;
      // For the 8 frames this is 52 bytes in 8-bit mono and 76 in 16-bit stereo. The RIFF size at
      // byte 4 leaves out the first 8 bytes, and the data size at byte 40 counts the samples
      // alone.
      ASSERT_EQ(bytes.size(), 44u + frames * align);
      EXPECT_EQ(Get32(bytes, 4), bytes.size() - 8);
      EXPECT_EQ(Get32(bytes, 40), (uint32_t)(frames * align));
      if (bits == 8) {
        // v / 256 toward zero, plus 128.
        const uint8_t written[] = {0, 127, 128, 128, 128, 128, 129, 255};
        for (int i = 0; i < frames; ++i) EXPECT_EQ(bytes[44 + i * channels], written[i]) << i;
      }
      CWaveFile f;
      ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READ));
      ASSERT_EQ(f.GetLength(), frames);
      std::vector<int16_t> back = ReadFrames(f, 0, frames, channels);
      ASSERT_EQ(back.size(), samples.size());
      for (size_t i = 0; i < samples.size(); ++i) {
        // The trip through 8 bits loses the low byte, and the division rounds toward zero: 255
        // comes back as 0, -256 as -256 and 32767 as 127 * 256 = 32512.
        int expected = bits == 16 ? samples[i] : (samples[i] / 256) * 256;
        EXPECT_EQ(back[i], expected) << i;
      }
    }
  }
}

// Unsigned 8-bit audio has its zero level at 128, so silence must be stored as that byte and not
// as 0, whichever sample form the caller works in. The 3000 stereo frames make 6000 such bytes.
TEST(WaveFile, EightBitSilenceIs128WithAndWithoutConversion)
{
  CScratchFolder dir;
  for (BOOL convert : {TRUE, FALSE}) {
    std::string path = dir / "silence.wav";
    CWaveFile f;
    ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE));
    f.SetHeader(Format(2, 8));
    f.SetConvert8Bit(convert);
    f.Seek(0, FILE_BEGIN);
    EXPECT_EQ(f.WriteSilence(3000), 3000);
    f.FlushHeader();
    f.Close();
    Bytes bytes = ReadAll(path);
    ASSERT_EQ(bytes.size(), 44u + 6000);
    EXPECT_EQ(std::count(bytes.begin() + 44, bytes.end(), 128), 6000);
  }
}

// Opening with the create flag is enough to put a complete empty wave file on disk, with no
// SetHeader or FlushHeader. Its RIFF size is 44 - 8 = 36.
TEST(WaveFile, NewFileIsTheCanonical44Bytes)
{
  CScratchFolder dir;
  std::string path = dir / "new.wav";
  CWaveFile f;
  ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE));
  EXPECT_EQ(f.GetLength(), 0);
  EXPECT_EQ(f.Header().m_dwRiffSize, 36u);
  f.Close();
  Bytes bytes = ReadAll(path);
  ASSERT_EQ(bytes.size(), 44u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  EXPECT_EQ(Get32(bytes, 4), 36u);
  EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
}

// A file whose data does not start at byte 44 is edited in place: the other chunks stay, the data
// stays where it is, and only the size fields change.
TEST(WaveFile, HeaderRewriteKeepsDataOfLongFmtChunkAndListChunk)
{
  CScratchFolder dir;
  std::string path = dir / "long.wav";
  WaveLayout layout;
  layout.fmtLength = 18;
  layout.listBeforeData = true;
  std::vector<int16_t> model;
  for (int i = 0; i < 100; ++i) {
    // Left samples run from 0 to 990 and right ones from -1 to -991, so no value occurs twice and
    // a block moved by even one sample would be noticed.
    model.push_back((int16_t)(i * 10));
    model.push_back((int16_t)(-i * 10 - 1));
  }
  Bytes original = BuildWave(layout, Samples16(model));
  WriteAll(path, original);
  // The samples are the last thing in this image, so the data offset follows from the total size.
  // The data size field is then the 4 bytes just before it, which the checks below rely on.
  size_t dataOffset = original.size() - model.size() * 2;
  ASSERT_GT(dataOffset, 44u);
  {
    CWaveFile f;
    ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READWRITE));
    EXPECT_EQ(f.GetDataOffset(), (int)dataOffset);
    ASSERT_EQ(f.GetLength(), 100);
    EXPECT_EQ(ReadFrames(f, 0, 100, 2), model);

    // Insert 5 frames at 10 and fill them, delete 3 frames at 50.
    ASSERT_TRUE(f.InsertRange(10, 5));
    std::vector<int16_t> pasted = {7, -7, 8, -8, 9, -9, 10, -10, 11, -11};
    f.Seek(10, FILE_BEGIN);
    ASSERT_EQ(f.Write(pasted.data(), 5), 5);
    // The model holds two samples for a frame, so frame 10 is index 20. The deletion at frame 50
    // counts in the file as it is after the insertion, and takes indexes 100 to 105. The length
    // goes from 100 to 105 and then to 102 frames.
    model.insert(model.begin() + 20, pasted.begin(), pasted.end());
    ASSERT_TRUE(f.DeleteRange(50, 3));
    model.erase(model.begin() + 100, model.begin() + 106);
    // The returned value is 44 even though the data of this file starts further on, so it must not
    // be taken for the data offset.
    EXPECT_EQ(f.FlushHeader(), 44);
  }
  Bytes edited = ReadAll(path);
  ASSERT_EQ(edited.size(), dataOffset + model.size() * 2);
  // Everything before the data but the two size fields is as it was.
  for (size_t i = 0; i < dataOffset; ++i)
    if (!(i >= 4 && i < 8) && !(i >= dataOffset - 4)) {
      EXPECT_EQ(edited[i], original[i]) << "byte " << i;
    }
  EXPECT_EQ(Get32(edited, 4), edited.size() - 8);
  EXPECT_EQ(Get32(edited, dataOffset - 4), model.size() * 2);

  CWaveFile again;
  ASSERT_TRUE(again.Open(path.c_str(), DISKFILE_MODE_READ));
  ASSERT_EQ(again.GetLength(), 102);
  EXPECT_EQ(ReadFrames(again, 0, 102, 2), model);
}

TEST(WaveFile, ChunkAfterDataStopsReadsAndMovesUpIntactWhenDataGrows)
{
  CScratchFolder dir;
  std::string path = dir / "trailing.wav";
  WaveLayout layout;
  layout.channels = 1;
  layout.chunkAfterData = true;
  std::vector<int16_t> model = {1, 2, 3, 4};
  WriteAll(path, BuildWave(layout, Samples16(model)));
  CWaveFile f;
  ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READWRITE));
  EXPECT_EQ(f.GetLength(), 4);
  std::vector<int16_t> buf(10);
  f.Seek(0, FILE_BEGIN);
  // The request for 10 frames ends at the fourth, so the bytes of the chunk behind the data are
  // not returned as samples. The position is now the end of the data, and the following write
  // appends there without a seek.
  EXPECT_EQ(f.Read(buf.data(), 10), 4);
  std::vector<int16_t> more = {5, 6, 7};
  ASSERT_EQ(f.Write(more.data(), 3), 3);
  f.FlushHeader();
  f.Close();
  Bytes bytes = ReadAll(path);
  // Seven samples take 14 bytes, so the 12-byte chunk that began at 44 + 8 = 52 now begins at 58.
  // Its id, its size and its 4 content bytes at 66 must have moved as they were.
  ASSERT_EQ(bytes.size(), 44u + 14 + 12);
  EXPECT_EQ(Get32(bytes, 40), 14u);
  EXPECT_EQ(std::string(bytes.begin() + 58, bytes.begin() + 62), "cue ");
  EXPECT_EQ(Get32(bytes, 66), 0xA5A5A5A5u);
  CWaveFile again;
  ASSERT_TRUE(again.Open(path.c_str(), DISKFILE_MODE_READ));
  model.insert(model.end(), more.begin(), more.end());
  EXPECT_EQ(ReadFrames(again, 0, 10, 1), model);
}

// Growing or shrinking an odd-sized data chunk that other chunks follow adds or drops its pad byte,
// so that the next chunk still starts where a chunk walk looks for it.
TEST(WaveFile, PadByteFollowsTheParityOfTheDataBeforeAChunk)
{
  CScratchFolder dir;
  std::string path = dir / "odd.wav";
  WaveLayout layout;
  layout.channels = 1;
  layout.bits = 8;
  layout.chunkAfterData = true;
  // With 8-bit mono a frame is one byte, so the frame count is also the data size and an edit of
  // one frame flips its parity. The cases cover both directions, by appending, inserting and
  // deleting.
  struct Case {
    const char* name;
    int frames;
    std::function<bool(CWaveFile&)> edit;
    int framesAfter;
  } cases[] = {
    {"append one to odd", 5,
     [](CWaveFile& f) {
       BYTE b = 7;
       f.Seek(f.GetLength(), FILE_BEGIN);
       return f.Write(&b, 1) == 1;
     },
     6},
    {"append one to even", 4,
     [](CWaveFile& f) {
       BYTE b = 7;
       f.Seek(f.GetLength(), FILE_BEGIN);
       return f.Write(&b, 1) == 1;
     },
     5},
    {"insert one into odd", 5, [](CWaveFile& f) { return f.InsertRange(2, 1) == TRUE; }, 6},
    {"delete one from even", 4, [](CWaveFile& f) { return f.DeleteRange(1, 1) == TRUE; }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteAll(path, BuildWave(layout, Bytes(c.frames, 100)));
    {
      CWaveFile f;
      // Without conversion the buffers hold stored bytes, which is why the edits may pass the
      // address of a single BYTE to Write.
      f.SetConvert8Bit(FALSE);
      ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READWRITE));
      ASSERT_TRUE(c.edit(f));
      f.FlushHeader();
    }
    Bytes bytes = ReadAll(path);
    ASSERT_EQ(Get32(bytes, 40), (uint32_t)c.framesAfter);
    // The pad byte counts for the position of the next chunk but not in the data size field. Going
    // from 4 to 5 bytes puts the chunk at 44 + 5 + 1 = 50; going from 5 to 6 drops the pad and
    // also gives 50.
    size_t next = 44 + c.framesAfter + (c.framesAfter & 1);
    ASSERT_EQ(bytes.size(), next + 12);
    EXPECT_EQ(std::string(bytes.begin() + next, bytes.begin() + next + 4), "cue ");
    EXPECT_EQ(Get32(bytes, next + 8), 0xA5A5A5A5u);
    EXPECT_EQ(Get32(bytes, 4), bytes.size() - 8);
    CWaveFile again;
    ASSERT_TRUE(again.Open(path.c_str(), DISKFILE_MODE_READ));
    EXPECT_EQ(again.GetLength(), c.framesAfter);
  }
}

// An edit whose header cannot be written fails: the caller must not take the file as updated.
TEST(WaveFile, EditsFailWhenTheHeaderWriteFails)
{
  CScratchFolder dir;
  std::string path = dir / "edit.wav";
  // Both ranges touch the end of the 10 frames: the deletion takes frames 6 to 9 and the insertion
  // starts at 10. No samples behind them have to move, so no data write comes before the header's.
  struct Case {
    const char* name;
    std::function<BOOL(CWaveFile&)> edit;
  } cases[] = {
    {"DeleteRange", [](CWaveFile& f) { return f.DeleteRange(6, 4); }},
    {"InsertRange", [](CWaveFile& f) { return f.InsertRange(10, 4); }},
    {"Recreate", [](CWaveFile& f) { return f.Recreate(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteAll(path, BuildWave(Format1Channel(), Samples16(std::vector<int16_t>(10, 3))));
    COrvaMessageBoxScript boxes;
    CWaveFile f;
    ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READWRITE));
    // The fault is set up after Open, so that opening succeeds and the first write counted is one
    // made by the edit.
    OrvaFileFaults faults;
    faults.strPathPart = "edit.wav";
    faults.nFailWrite = 1;  // the edit's first write is the header's
    CFileFaults failing(faults);
    EXPECT_FALSE(c.edit(f));
  }
}

TEST(WaveFile, DamagedOrUnsupportedHeadersAreRefusedWithAMessage)
{
  CScratchFolder dir;
  std::vector<int16_t> two = {1, 2};
  auto wave = [&](WaveLayout w) { return BuildWave(w, Samples16(two)); };
  // Overwrites one little-endian field of an otherwise valid 16-bit stereo file, so that a case
  // differs from a good header in one place: 16 is the format chunk's length, 22 the channels, 28
  // the bytes per second and 32 the block align.
  auto patched = [&](size_t at, uint32_t value, int width) {
    Bytes b = wave(WaveLayout());
    for (int i = 0; i < width; ++i) b[at + i] = (uint8_t)(value >> (8 * i));
    return b;
  };
  WaveLayout w24;
  w24.bits = 24;
  WaveLayout wFloat;
  wFloat.tag = 3;
  WaveLayout wShortFmt;
  wShortFmt.fmtLength = 14;
  Bytes notRiff = wave(WaveLayout());
  notRiff[0] = 'X';
  Bytes noData = wave(WaveLayout());
  // The file ends after the format chunk, at byte 36, exactly where the header of the data chunk
  // would start. That is the offset expected for this case.
  noData.resize(44 - 8);
  // The reason and the offset the reader gives: the RIFF form at 0, the chunk header at 12 or 36,
  // the format fields at 20.
  using E = WaveHeaderError;
  // Two 16-bit channels need a block align of 4, so a value of 2 contradicts the other fields. A
  // zero in just one of block align and bytes per second is also refused; the next test shows that
  // both being zero together is accepted.
  struct Case {
    const char* name;
    Bytes bytes;
    WaveHeaderError error;
    int offset;
  } cases[] = {
    {"not RIFF", notRiff, E::notRiff, 0},
    {"block align 0", patched(32, 0, 2), E::badFormat, 20},
    {"block align against channels", patched(32, 2, 2), E::badFormat, 20},
    {"bytes per second 0", patched(28, 0, 4), E::badFormat, 20},
    {"no channels", patched(22, 0, 2), E::badFormat, 20},
    {"24 bits", wave(w24), E::unsupportedFormat, 20},
    {"float", wave(wFloat), E::unsupportedFormat, 20},
    {"format chunk of 14 bytes", wave(wShortFmt), E::badFormat, 20},
    {"format chunk past the end", patched(16, 0x7FFFFFF0, 4), E::truncated, 12},
    {"no data chunk", noData, E::noData, 36},
    {"no format chunk", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, E::noFormat, 12},
    {"only 8 bytes", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0}, E::notRiff, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir / "bad.wav";
    WriteAll(path, c.bytes);
    COrvaMessageBoxScript boxes;
    CWaveFile f;
    EXPECT_FALSE(f.Open(path.c_str(), DISKFILE_MODE_READ));
    EXPECT_EQ(f.GetHeaderError(), c.error);
    EXPECT_EQ(f.GetHeaderErrorOffset(), c.offset);
    EXPECT_EQ(f.GetLength(), 0);
    std::vector<int16_t> buf(8);
    // Reading after a refused open reports failure with -1, not an empty read of 0. It also shows
    // no further message, since the count of boxes is checked after it.
    EXPECT_EQ(f.Read(buf.data(), 4), -1);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // The message names the file.
    EXPECT_EQ(boxes.LastText().rfind("Couldn't read the header of the file\n" + path, 0), 0u);
    EXPECT_EQ(boxes.Boxes()[0].type & MB_ICONMASK, (UINT)MB_ICONSTOP);
    EXPECT_EQ(ReadAll(path), c.bytes);  // nothing written
  }
}

TEST(WaveFile, DataRunningPastTheEndOrZeroSizesInTheFormatAreRead)
{
  CScratchFolder dir;
  // Takes the image by value, so the shared originals stay intact and calls can be nested to
  // change two fields.
  auto patch = [](Bytes b, size_t at, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) b[at + i] = (uint8_t)(value >> (8 * i));
    return b;
  };
  const std::vector<int16_t> six = {10, -10, 20, -20, 30, -30};  // three stereo frames
  const Bytes stereo = BuildWave(WaveLayout(), Samples16(six));
  Bytes cut = stereo;
  // Twelve data bytes become 10, which hold two whole frames of 4 bytes. The remaining 2 bytes are
  // half a frame and must not be returned.
  cut.resize(cut.size() - 2);  // the last frame is cut in half
  WaveLayout mono8;
  mono8.channels = 1;
  mono8.bits = 8;
  const Bytes bytes8 = BuildWave(mono8, Bytes{128, 200, 56, 128, 1});
  struct Case {
    const char* name;
    Bytes bytes;
    int channels, frames, align;
  } cases[] = {
    // A recorder's placeholder size: the frames that are in the file.
    {"data size 0x7FFFF000", patch(stereo, 40, 0x7FFFF000, 4), 2, 3, 4},
    {"recording cut short", cut, 2, 2, 4},
    // Block align and bytes per second both 0: taken from channels and bits.
    {"8-bit mono without block align and bytes per second", patch(patch(bytes8, 28, 0, 4), 32, 0, 2), 1, 5,
     1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir / "odd.wav";
    WriteAll(path, c.bytes);
    COrvaMessageBoxScript boxes;
    CWaveFile f;
    ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READ));
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(f.Header().m_nBlockAlign, c.align);
    ASSERT_EQ(f.GetLength(), c.frames);
    std::vector<int16_t> s = ReadFrames(f, 0, c.frames + 10, c.channels);
    ASSERT_EQ(s.size(), size_t(c.frames * c.channels));
    if (c.channels == 2) {
      // Compares the last sample of the last whole frame: -30 with three frames, -20 when the
      // third frame was cut.
      EXPECT_EQ(s[2 * c.frames - 1], six[2 * c.frames - 1]);
    } else {
      // The stored byte 1 is widened to (1 - 128) * 256 = -32512.
      EXPECT_EQ(s[4], (1 - 128) * 256);
    }
    EXPECT_EQ(ReadAll(path), c.bytes);  // nothing written
  }
}

namespace {

// Sign changes of one channel, as a rough frequency measure.
int Crossings(const std::vector<int16_t>& s, int channels, int channel)
{
  // A tone changes sign twice per period. The first file has 2205 frames at 22050 Hz, which is 0.1
  // s, so 88 crossings on the left mean 440 Hz and 132 on the right mean 660 Hz. Zero counts as
  // positive, and the loop starts at the channel's second frame because it looks one frame back.
  int n = 0;
  for (size_t i = channel + channels; i < s.size(); i += channels)
    if ((s[i] >= 0) != (s[i - channels] >= 0)) ++n;
  return n;
}

std::string Fixture(const char* name)
{
  return std::string(ORVA_SOURCE_DIR) + "/tests/core/data/" + name;
}

}  // namespace

TEST(WaveFile, ReadsOrRefusesTheFilesOfOtherPrograms)
{
  // Rows with ok set leave format null, and the loop uses that pointer only for refused files.
  // Refused rows leave the numbers at 0, which are not looked at.
  struct Case {
    const char* file;
    bool ok;
    int channels, bits, rate, frames;
    int crossingsLeft, crossingsRight;  // over the whole file, -1 for no check
    const char* format;                 // named in the message of a refused file
  } cases[] = {
    {"sox_s16_stereo_22050.wav", true, 2, 16, 22050, 2205, 88, 132},
    {"sox_u8_mono_11025.wav", true, 1, 8, 11025, 551, 30, -1},
    {"ffmpeg_u8_mono_11025_odd.wav", true, 1, 8, 11025, 1103, -1, -1},
    {"ffmpeg_s16_stereo_44100_list.wav", true, 2, 16, 44100, 4410, 200, 200},
    {"ffmpeg_s24_mono_48000.wav", false, 0, 0, 0, 0, 0, 0, "(extensible 24-bit PCM mono, 48000 Hz)"},
    {"ffmpeg_f32_mono_44100.wav", false, 0, 0, 0, 0, 0, 0,
     "(extensible 32-bit floating point mono, 44100 Hz)"},
    {"ffmpeg_s16_4ch_44100_extensible.wav", false, 0, 0, 0, 0, 0, 0,
     "(extensible 16-bit PCM, 4 channels, 44100 Hz)"},
    {"ffmpeg_alaw_mono_8000.wav", false, 0, 0, 0, 0, 0, 0, "(A-law mono, 8000 Hz)"},
    // The data size says 17640 bytes, the file ends after 2922: the 730 whole frames are read.
    {"truncated_data_s16_stereo.wav", true, 2, 16, 44100, 730, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    COrvaMessageBoxScript boxes;
    CWaveFile f;
    ASSERT_EQ(f.Open(Fixture(c.file).c_str(), DISKFILE_MODE_READ), (BOOL)c.ok);
    if (!c.ok) {
      // Here the whole message is compared, so it must end with the format description and name
      // the layout that was refused.
      EXPECT_EQ(boxes.LastText(),
                "Couldn't read the header of the file\n" + Fixture(c.file) + "\n" + c.format);
      EXPECT_EQ(f.GetHeaderError(), WaveHeaderError::unsupportedFormat);
      continue;
    }
    EXPECT_TRUE(boxes.Boxes().empty());
    const CWaveHeader& h = f.Header();
    EXPECT_EQ(h.m_nChannels, c.channels);
    EXPECT_EQ(h.m_wBitsPerSample, c.bits);
    EXPECT_EQ((int)h.m_nSamplesPerSec, c.rate);
    ASSERT_EQ(f.GetLength(), c.frames);
    // Asking for more frames than there are gives exactly the data: no pad byte, no other chunk.
    std::vector<int16_t> s = ReadFrames(f, 0, c.frames + 100, c.channels);
    ASSERT_EQ(s.size(), (size_t)c.frames * c.channels);
    int16_t peak = 0;
    for (int16_t v : s) peak = std::max<int16_t>(peak, (int16_t)std::abs(v));
    // A loud enough peak shows that real signal was read. Silence would pass the checks on length
    // and header.
    EXPECT_GT(peak, 2000);
    if (c.crossingsLeft >= 0) {
      // The tolerance of 4 allows for where the tone starts and ends within the file, while a
      // wrong channel or sample width would move the count much further.
      EXPECT_NEAR(Crossings(s, c.channels, 0), c.crossingsLeft, 4);
    }
    if (c.crossingsRight >= 0) {
      EXPECT_NEAR(Crossings(s, c.channels, 1), c.crossingsRight, 4);
    }
  }
}

TEST(WaveFile, RawFileReadsWithTheGivenLayout)
{
  CWaveHeader layout = Format(1, 16, 44100);
  // A raw file has no header to give its length, so the layout carries it in bytes: 4410 bytes of
  // 16-bit mono are 2205 frames. The first sample checked below is the first one in the file, with
  // no 44 bytes skipped.
  layout.m_dwDataSize = 4410;
  CWaveFile f;
  ASSERT_TRUE(f.OpenAs(Fixture("sox_s16_mono_44100.raw").c_str(), DISKFILE_MODE_READ, &layout));
  EXPECT_TRUE(f.IsRaw());
  ASSERT_EQ(f.GetLength(), 2205);
  std::vector<int16_t> s = ReadFrames(f, 0, 2205, 1);
  ASSERT_EQ(s.size(), 2205u);
  EXPECT_EQ(s[0], 0x6b);
  EXPECT_EQ(s[1], 0x0ca6);
  EXPECT_NEAR(Crossings(s, 1, 0), 100, 4);  // 1 kHz for 0.05 s
}

TEST(WaveFile, EnvelopeOfAKnownSignalPerColumn)
{
  CScratchFolder dir;
  std::string path = dir / "env.wav";
  const int n = 100, columns = 6;
  // The array is interleaved, so frame f has its left sample at f * 2 and its right one at f * 2 +
  // 1. Samples not set stay 0, which is why 0 is the expected extreme on the side where a channel
  // has no peak.
  std::vector<int16_t> s(n * columns * 2, 0);
  // Column c: left peaks at frame c*n + 3c (+1000+c, -2000-c at the next frame), right at its last
  // frame (+c, -c...), and one extreme after the 40 frames that the fast mode reads.
  for (int c = 0; c < columns; ++c) {
    int f0 = c * n;
    s[(f0 + 3 * c) * 2] = (int16_t)(1000 + c);
    // The latest of these peaks is at frame 3 * 5 + 1 = 16 of its column, well inside the first 40
    // frames, so both modes must find it.
    s[(f0 + 3 * c + 1) * 2] = (int16_t)(-2000 - c);
    s[(f0 + n - 1) * 2 + 1] = (int16_t)(c == 0 ? -32768 : 300 * c);
    s[(f0 + 60) * 2] = 32767;
  }
  {
    CWaveFile f;
    ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE));
    f.SetHeader(Format(2, 16));
    ASSERT_EQ(f.Write(s.data(), n * columns), n * columns);
    f.FlushHeader();
  }
  CWaveFile f;
  ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READ));
  std::vector<int16_t> lo(columns * 2), hi(columns * 2);
  // The limits are interleaved by channel like the samples, so column c has its left value at c *
  // 2. The result is the number of columns filled.
  ASSERT_EQ(f.ReadEnvelope(0, columns, n, lo.data(), hi.data(), FALSE), columns);
  for (int c = 0; c < columns; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(hi[c * 2], 32767);
    EXPECT_EQ(lo[c * 2], -2000 - c);
    EXPECT_EQ(hi[c * 2 + 1], c == 0 ? 0 : 300 * c);
    EXPECT_EQ(lo[c * 2 + 1], c == 0 ? -32768 : 0);
  }
  // The fast mode reads 40 frames of each column: the extreme at frame 60 and the right channel's
  // last frame are not seen.
  ASSERT_EQ(f.ReadEnvelope(0, columns, n, lo.data(), hi.data(), TRUE), columns);
  for (int c = 0; c < columns; ++c) {
    EXPECT_EQ(hi[c * 2], 1000 + c);
    EXPECT_EQ(hi[c * 2 + 1], 0);
  }
  // One frame per column gives the frames themselves.
  ASSERT_EQ(f.ReadEnvelope(103, 2, 1, lo.data(), nullptr, FALSE), 2);
  EXPECT_EQ(lo[0], 1001);
  EXPECT_EQ(lo[2], -2001);
}

TEST(WaveFile, EnvelopeOf8BitDataReadRawIsInBytes)
{
  CScratchFolder dir;
  std::string path = dir / "env8.wav";
  WaveLayout w;
  w.channels = 1;
  w.bits = 8;
  // Two columns of 100 frames: the first holds 7 and 128, the second 128 and 250. The extremes
  // stay unsigned bytes here, so the silent level is 128 and not 0.
  Bytes data(200, 128);
  data[0] = 7;  // the first frame is the column's minimum
  data[150] = 250;
  WriteAll(path, BuildWave(w, data));
  CWaveFile f;
  ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READ));
  f.SetConvert8Bit(FALSE);
  uint8_t lo[2], hi[2];
  ASSERT_EQ(f.ReadEnvelope(0, 2, 100, lo, hi, FALSE), 2);
  EXPECT_EQ(lo[0], 7);
  EXPECT_EQ(hi[0], 128);
  EXPECT_EQ(lo[1], 128);
  EXPECT_EQ(hi[1], 250);
}

// Every layout against a one-sample-at-a-time reference: extremes in any lane of the vectors, odd
// column lengths and columns running past the end (which keep the type's extremes).
TEST(WaveFile, EnvelopeEqualsAPlainScanInEveryLayout)
{
  CScratchFolder dir;
  struct Case {
    int channels, bits;
    bool widen;
  } cases[] = {{1, 16, false}, {2, 16, false}, {3, 16, false}, {4, 16, false}, {1, 8, false},
               {2, 8, false},  {3, 8, false},  {2, 8, true},   {1, 8, true}};
  for (const Case& t : cases) {
    SCOPED_TRACE(testing::Message() << t.channels << " channels, " << t.bits << " bits, widen " << t.widen);
    const int frames = 5003;
    WaveLayout w;
    w.channels = t.channels;
    w.bits = t.bits;
    Bytes data((size_t)frames * t.channels * t.bits / 8);
    // The fixed seed makes the data the same on each run, so a failing column can be found again.
    uint32_t seed = 12345;
    for (auto& b : data) {
      seed = seed * 1664525u + 1013904223u;
      // Mostly quiet, with rare loud samples so that each column's extremes fall in varied lanes.
      b =
        (seed >> 24) < 4 ? (uint8_t)(seed >> 8) : (uint8_t)(t.bits == 8 ? 120 + (seed >> 29) : (seed >> 29));
    }
    std::string path = dir / "layout.wav";
    WriteAll(path, BuildWave(w, data));
    CWaveFile f;
    ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READ));
    f.SetConvert8Bit(t.widen);
    // The reference takes an index into the interleaved samples and works on the image's own
    // bytes, independent of CWaveFile. Widening moves the zero level from 128 to 0, so byte 120
    // becomes -2048.
    auto sample = [&](size_t i) -> int {
      if (t.bits == 16) return (int16_t)(data[2 * i] | data[2 * i + 1] << 8);
      return t.widen ? (data[i] - 128) * 256 : data[i];
    };
    const bool shorts = t.bits == 16 || t.widen;
    for (int per : {2, 7, 33, 261, 1000}) {
      for (int first : {0, 5}) {
        SCOPED_TRACE(testing::Message() << per << " per column from " << first);
        // The extra 2 make the request run past the end. With 1000 per column from frame 0 there
        // are 7 columns: the sixth covers the 3 frames from 5000 to 5002 and the seventh covers
        // none, yet the call still reports 7.
        const int columns = (frames - first) / per + 2;
        std::vector<int16_t> lo((size_t)columns * t.channels), hi(lo.size());
        ASSERT_EQ(f.ReadEnvelope(first, columns, per, lo.data(), hi.data(), FALSE), columns);
        for (int col = 0; col < columns; ++col) {
          for (int c = 0; c < t.channels; ++c) {
            // These start values remain where a column has no frames, so an empty column is
            // recognized by a low above its high: 32767 and -32768, or 255 and 0 for raw bytes.
            int low = shorts ? 32767 : 255, high = shorts ? -32768 : 0;
            for (int i = first + col * per; i < std::min(frames, first + (col + 1) * per); ++i) {
              low = std::min(low, sample((size_t)i * t.channels + c));
              high = std::max(high, sample((size_t)i * t.channels + c));
            }
            size_t k = (size_t)col * t.channels + c;
            // For raw 8-bit data the same buffers are filled with bytes, so they are read through
            // a byte pointer. They are twice as large as needed then.
            int gotLow = shorts ? lo[k] : ((uint8_t*)lo.data())[k];
            int gotHigh = shorts ? hi[k] : ((uint8_t*)hi.data())[k];
            ASSERT_EQ(gotLow, low) << "column " << col << " channel " << c;
            ASSERT_EQ(gotHigh, high) << "column " << col << " channel " << c;
          }
        }
      }
    }
  }
}

TEST(WaveFile, TemporaryFilesAreNewNamesThatGoWhenClosed)
{
  CScratchFolder dir;
  CWaveFile a, b;
  ASSERT_TRUE(a.OpenTemp());
  ASSERT_TRUE(b.OpenTemp());
  std::string nameA = a.GetName(), nameB = b.GetName();
  EXPECT_NE(nameA, nameB);
  EXPECT_EQ(nameA.rfind(dir.Path(), 0), 0u);
  EXPECT_EQ(nameA.substr(nameA.size() - 4), ".wav");
  EXPECT_EQ(ReadAll(nameA).size(), 44u);
  // CloseAndDelete removes the file, while the plain Close on b leaves its file behind. That is
  // why one file is counted at the end.
  a.CloseAndDelete();
  EXPECT_FALSE(std::filesystem::exists(nameA));
  // Only the .wav file remains of b: the reserved .TMP name is gone.
  b.Close();
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.Path())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST(WaveFile, RecreateEmptiesAndKeepsTheFormat)
{
  CScratchFolder dir;
  std::string path = dir / "again.wav";
  CWaveFile f;
  ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE));
  f.SetHeader(Format(2, 8, 8000));
  // Twenty samples are 10 stereo frames. After Recreate the file is back to its 44 header bytes,
  // while the 2 channels and 8000 Hz set earlier still hold.
  std::vector<int16_t> s(20, 1000);
  f.Write(s.data(), 10);
  ASSERT_TRUE(f.Recreate());
  EXPECT_EQ(f.GetLength(), 0);
  EXPECT_EQ(f.Header().m_nChannels, 2);
  EXPECT_EQ(f.Header().m_nSamplesPerSec, 8000u);
  f.Close();
  EXPECT_EQ(ReadAll(path).size(), 44u);
}

TEST(WaveFile, WriteWindowInFramesAndOddChunkPadding)
{
  CScratchFolder dir;
  std::string path = dir / "window.wav";
  // An odd-sized chunk before the format chunk is followed by its pad byte.
  Bytes b;
  PutId(b, "RIFF");
  // The size is not known yet, so 0 holds its place until the image is complete. The 3 chunk bytes
  // and their pad make the file 76 bytes long, and 76 - 8 = 68 is filled in below.
  Put32(b, 0);
  PutId(b, "WAVE");
  PutId(b, "junk");
  Put32(b, 3);
  b.insert(b.end(), {1, 2, 3, 0});
  Bytes rest = BuildWave(Format1Channel(), Samples16(std::vector<int16_t>(10, 0)));
  // Skips the RIFF id, the size and the WAVE id of the second image, because this one already has
  // its own.
  b.insert(b.end(), rest.begin() + 12, rest.end());
  uint32_t riff = (uint32_t)b.size() - 8;
  for (int i = 0; i < 4; ++i) b[4 + i] = (uint8_t)(riff >> (8 * i));
  WriteAll(path, b);
  CWaveFile f;
  ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READWRITE));
  ASSERT_EQ(f.GetLength(), 10);
  // The window covers frames 3 to 5; its end, 6, is not included. A write across it still reports
  // 10 frames and moves the position by 10, although the frames outside keep their content, so the
  // return value does not tell how much was changed.
  f.SetWriteWindow(TRUE, 3, 6);
  std::vector<int16_t> ones(10, 1);
  f.Seek(0, FILE_BEGIN);
  EXPECT_EQ(f.Write(ones.data(), 10), 10);
  EXPECT_EQ(f.GetPosition(), 10);
  f.SetWriteWindow(FALSE, 0, 0);
  EXPECT_EQ(ReadFrames(f, 0, 10, 1), (std::vector<int16_t>{0, 0, 0, 1, 1, 1, 0, 0, 0, 0}));
}

TEST(WaveFile, TemporaryNamesNeverTakeAnExistingFile)
{
  CScratchFolder dir;
  std::string user = dir / "orv0005.wav";
  WriteAll(user, Bytes{'u', 's', 'e', 'r'});
  // Sets the counter to the number in the user's file name, to provoke a clash. The new temporary
  // file must get another name, and deleting it must leave the user's four bytes alone.
  g_nTempFileCounter = 5;
  CWaveFile f;
  ASSERT_TRUE(f.OpenTemp());
  EXPECT_NE(std::string(f.GetName()), user);
  f.CloseAndDelete();
  EXPECT_EQ(ReadAll(user), (Bytes{'u', 's', 'e', 'r'}));
}

TEST(WaveFile, ProbingTheHeaderOfAMissingFileCreatesNothing)
{
  CScratchFolder dir;
  std::string path = dir / "none.wav";
  COrvaMessageBoxScript boxes;
  // This switch is global, so it has to be turned on again or later tests would miss their
  // messages. The check in between is an EXPECT, which goes on after a failure, so the reset is
  // still reached.
  g_bShowFileErrors = FALSE;
  CWaveHeader h;
  EXPECT_FALSE(ReadWaveFileHeader(path.c_str(), h));
  g_bShowFileErrors = TRUE;
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(boxes.Boxes().empty());
  WaveLayout w;
  w.rate = 8000;
  WriteAll(path, BuildWave(w, Samples16({1, 2})));
  EXPECT_TRUE(ReadWaveFileHeader(path.c_str(), h));
  EXPECT_EQ(h.m_nSamplesPerSec, 8000u);
}

// A parked wave file (the wave window's) that another program replaced or rewrote is not read
// through the header this object holds: the next read fails and says why.
TEST(WaveFile, AFileChangedOnDiskWhileParkedIsNotReadThroughItsOldHeader)
{
  CScratchFolder dir;
  std::string path = dir / "shown.wav";
  Bytes original = BuildWave(Format1Channel(), Samples16(std::vector<int16_t>(5000, 1)));
  Bytes other = BuildWave(Format1Channel(), Samples16(std::vector<int16_t>(100, 2)));
  // The changes differ in what gives them away. The rename puts another file under the name, the
  // truncation leaves the same file with 100 frames, and the rewrite keeps both file and size and
  // flips one byte. An ASSERT that fails inside a lambda leaves only that lambda.
  struct Case {
    const char* name;
    std::function<void()> change;
  } cases[] = {
    {"replaced by another file",
     [&] {
       WriteAll(path + ".new", other);
       std::filesystem::rename(path + ".new", path);
     }},
    {"cut short in place", [&] { ASSERT_EQ(::truncate(path.c_str(), 44 + 200), 0); }},
    {"rewritten in place",
     [&] {
       Bytes same = original;
       same[100] ^= 0xFF;
       std::fstream io(path, std::ios::in | std::ios::out | std::ios::binary);
       io.write((const char*)same.data(), (std::streamsize)same.size());
     }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteAll(path, original);
    COrvaMessageBoxScript boxes;
    CWaveFile f;
    f.SetParking(TRUE);
    // With read-ahead on, the second read could be served from frames fetched before the change,
    // and the test would then not see the file being checked.
    f.SetReadAhead(FALSE);
    ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READWRITE));
    std::vector<int16_t> frames(10);
    ASSERT_EQ(f.Read(frames.data(), 10), 10);
    ::usleep(10000);  // a new modification time
    c.change();
    EXPECT_EQ(f.Read(frames.data(), 10), -1);
    EXPECT_EQ(boxes.LastText(), "The file " + path +
                                  " was changed or replaced by another program; close it and open it again.");
    // The refusal is reported once, by the read that failed.
    EXPECT_EQ(boxes.Boxes().size(), 1u);
  }
  // Its own writes are no change.
  WriteAll(path, original);
  CWaveFile f;
  f.SetParking(TRUE);
  ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READWRITE));
  std::vector<int16_t> frames(10, 5);
  // Writing alters the file's modification time just as another program would. The read after the
  // pause must still succeed, so the object has to tell its own changes from foreign ones.
  ASSERT_EQ(f.Write(frames.data(), 10), 10);
  ::usleep(10000);
  f.Seek(0, FILE_BEGIN);
  EXPECT_EQ(f.Read(frames.data(), 10), 10);
}
