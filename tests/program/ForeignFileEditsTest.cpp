// Files written by other programs (a LIST chunk before the data, 8-bit data of odd length with its
// pad byte) edited through the menus with a second file open: the file written keeps its chunks and
// a header whose sizes agree with the bytes that follow it.
#include "ProgramTestSupport.h"

#include "platform/user/MessageBox.h"
#include "resources/resource.h"

#include <cstring>
#include <filesystem>

using namespace program_test;

namespace {

std::string Fixture(const char* name)
{
  return std::string(ORVA_FIXTURES_DIR) + "/" + name;
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
  return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
}

// The chunks of a RIFF file: id, offset of the body, stated length.
struct Chunk {
  std::string id;
  size_t at;
  uint32_t size;
};
std::vector<Chunk> ChunksOf(const std::vector<uint8_t>& b)
{
  std::vector<Chunk> out;
  for (size_t at = 12; at + 8 <= b.size();) {
    Chunk c{std::string(b.begin() + long(at), b.begin() + long(at) + 4), at + 8, U32(b, at + 4)};
    out.push_back(c);
    at = c.at + c.size + (c.size & 1);
  }
  return out;
}

void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t value)
{
  std::memcpy(&b[at], &value, 4);
}

// The bytes with the data chunk's size set to nData and the RIFF size to what the file's length gives.
std::vector<uint8_t> WithSizes(std::vector<uint8_t> b, const Chunk& data, uint32_t nData)
{
  PutU32(b, data.at - 4, nData);
  PutU32(b, 4, uint32_t(b.size() - 8));
  return b;
}

class ForeignFileEditsTest : public ProgramTest {};

// Edit > Cut of frames 100 .. 199 and Edit > Paste insert at the cursor the Cut leaves: between the
// two the data chunk is 100 frames shorter with the chunks before it intact (a pad byte after data
// of odd length), after them the file is its old self byte for byte. Toolbox > Mute then writes
// silence (128 in 8-bit data) into a block, and the other file never changes. A recording cut short
// (its data chunk claims more than the file holds) is told once as it opens, gets sizes that agree
// with the file at its first edit, and a chunk after the data stays whole behind it.
TEST_F(ForeignFileEditsTest, CutPasteAndMuteKeepTheChunksOfAnotherProgramsFile)
{
  struct Case {
    const char* name;
    size_t nFrameBytes;
    uint8_t silence;
    BOOL bTrailer;   // a chunk added after the data
    BOOL bCutShort;  // the data chunk claims more than the file holds
  } cases[] = {{"ffmpeg_u8_mono_11025_odd.wav", 1, 128, FALSE, FALSE},
               {"ffmpeg_u8_mono_11025_odd.wav", 1, 128, TRUE, FALSE},
               {"ffmpeg_s16_stereo_44100_list.wav", 4, 0, FALSE, FALSE},
               {"truncated_data_s16_stereo.wav", 4, 0, FALSE, TRUE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.bTrailer ? " with a chunk after the data" : ""));
    StartEmpty();
    std::filesystem::copy_file(Fixture(c.name), Path(c.name),
                               std::filesystem::copy_options::overwrite_existing);
    if (c.bTrailer) {
      std::vector<uint8_t> b = ReadBytes(Path(c.name));
      const char trailer[] = "id3 \6\0\0\0ABCDEF";
      b.insert(b.end(), trailer, trailer + 14);
      PutU32(b, 4, uint32_t(b.size() - 8));
      std::ofstream(Path(c.name), std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), long(b.size()));
    }
    WriteWav(Path("OTHER.WAV"), 2, 2000);
    COrvaMessageBoxScript boxes;
    CWaveWnd* pWave = Open(Path(c.name));
    ASSERT_NE(pWave, nullptr);
    // Only the recording cut short says so, once, as it opens what is there.
    if (c.bCutShort) {
      ASSERT_EQ(boxes.Boxes().size(), 1u);
      EXPECT_NE(boxes.LastText().find(Path(c.name)), std::string::npos) << boxes.LastText();
      EXPECT_NE(boxes.LastText().find("truncated"), std::string::npos) << boxes.LastText();
    } else {
      EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
    }
    ASSERT_NE(Open(Path("OTHER.WAV")), nullptr);
    const std::vector<uint8_t> other = ReadBytes(Path("OTHER.WAV"));
    const std::vector<uint8_t> before = ReadBytes(Path(c.name));
    const std::vector<Chunk> chunks = ChunksOf(before);
    auto found = std::find_if(chunks.begin(), chunks.end(), [](const Chunk& k) { return k.id == "data"; });
    ASSERT_NE(found, chunks.end());
    const Chunk data = *found;
    const uint32_t nDataBytes = uint32_t(std::min<size_t>(data.size, before.size() - data.at));
    // The chunks after the data, from behind its pad byte.
    const std::vector<uint8_t> rest(
      before.begin() + long(std::min(before.size(), data.at + nDataBytes + (nDataBytes & 1))), before.end());
    const int nFrames = int(nDataBytes / c.nFrameBytes);
    ClickCaption(pWave);

    pWave->SetBlock(100, 199, Redraw::yes);
    EXPECT_GE(ChooseCommand(ID_CHART_CUT), 0);
    std::vector<uint8_t> cut = ReadBytes(Path(c.name));
    std::vector<uint8_t> want(before.begin(), before.begin() + long(data.at));
    want.insert(want.end(), before.begin() + long(data.at),
                before.begin() + long(data.at + 100 * c.nFrameBytes));
    want.insert(want.end(), before.begin() + long(data.at + 200 * c.nFrameBytes),
                before.begin() + long(data.at + nDataBytes));
    const uint32_t nCutBytes = nDataBytes - uint32_t(100 * c.nFrameBytes);
    if (nCutBytes & 1) want.push_back(0);
    want.insert(want.end(), rest.begin(), rest.end());
    want = WithSizes(want, data, nCutBytes);
    EXPECT_TRUE(cut == want) << cut.size() << " bytes, " << want.size() << " expected";
    EXPECT_EQ(pWave->GetLength(), nFrames - 100);

    EXPECT_EQ(pWave->GetCursor(), 100);
    EXPECT_GE(ChooseCommand(ID_CHART_PASTE_INSERT), 0);
    want = WithSizes(before, data, nDataBytes);
    EXPECT_TRUE(ReadBytes(Path(c.name)) == want);
    EXPECT_EQ(pWave->GetLength(), nFrames);

    pWave->SetBlock(10, 19, Redraw::yes);
    EXPECT_GE(ChooseCommand(ID_WAVE_MUTE), 0);
    std::fill(want.begin() + long(data.at + 10 * c.nFrameBytes),
              want.begin() + long(data.at + 20 * c.nFrameBytes), c.silence);
    EXPECT_TRUE(ReadBytes(Path(c.name)) == want);
    EXPECT_TRUE(ReadBytes(Path("OTHER.WAV")) == other);
    StopProgram();
  }
}

}  // namespace
