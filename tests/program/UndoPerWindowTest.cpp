// Edit > Undo last edit takes back the last edit of the active window only, byte for byte, and beeps
// when that window has nothing left to undo.
#include "ProgramTestSupport.h"

#include "tests/support/WavFixture.h"

using namespace program_test;

namespace {

class UndoPerWindowTest : public ProgramTest {
 protected:
  // Two stereo files of 44100 frames tiled in rows, and their bytes as opened.
  void OpenTiledPair()
  {
    StartEmpty();
    std::tie(pFirst, pSecond) = OpenTwo(2, 44100);
    ASSERT_TRUE(pFirst && pSecond);
    ChooseCommand(ID_WINDOW_TILE_ROWS);
    first0 = ReadBytes(Path("FIRST.WAV"));
    second0 = ReadBytes(Path("SECOND.WAV"));
  }

  CWaveWnd* pFirst = nullptr;
  CWaveWnd* pSecond = nullptr;
  std::vector<uint8_t> first0, second0;
};

TEST_F(UndoPerWindowTest, EachWindowUndoesItsOwnLastEdit)
{
  ASSERT_NO_FATAL_FAILURE(OpenTiledPair());

  // A cut in the first window, a mute in the second.
  ClickCaption(pFirst);
  DragBlock(pFirst);
  ASSERT_GT(ChooseCommand(ID_CHART_CUT), -1);
  const std::vector<uint8_t> first1 = ReadBytes(Path("FIRST.WAV"));
  ASSERT_LT(first1.size(), first0.size());
  ClickCaption(pSecond);
  DragBlock(pSecond);
  ASSERT_GT(ChooseCommand(ID_WAVE_MUTE), -1);
  const std::vector<uint8_t> second1 = ReadBytes(Path("SECOND.WAV"));
  ASSERT_NE(second1, second0);

  // Undo in the first window gives back its cut frames where they were; the second keeps its mute.
  ClickCaption(pFirst);
  ChooseCommand(ID_CHART_UNDO);
  EXPECT_TRUE(ReadBytes(Path("FIRST.WAV")) == first0);
  EXPECT_TRUE(ReadBytes(Path("SECOND.WAV")) == second1);
  EXPECT_EQ(pFirst->GetLength(), 44100);
  // One level only: a second Undo there beeps and changes nothing.
  const int nBeeps = OrvaBeepCount();
  ChooseCommand(ID_CHART_UNDO);
  EXPECT_EQ(OrvaBeepCount(), nBeeps + 1);
  EXPECT_TRUE(ReadBytes(Path("FIRST.WAV")) == first0);

  ClickCaption(pSecond);
  ChooseCommand(ID_CHART_UNDO);
  EXPECT_TRUE(ReadBytes(Path("SECOND.WAV")) == second0);
}

// A Mute right after an Undo makes its own copy: a second Undo takes it back too (no beep), and a
// window closed after a further Mute closes and keeps it.
TEST_F(UndoPerWindowTest, AMuteAfterAnUndoIsUndoneInItsTurn)
{
  ASSERT_NO_FATAL_FAILURE(OpenTiledPair());
  ClickCaption(pFirst);
  DragBlock(pFirst);
  ASSERT_GT(ChooseCommand(ID_WAVE_MUTE), -1);
  const std::vector<uint8_t> muted = ReadBytes(Path("FIRST.WAV"));
  ASSERT_NE(muted, first0);
  ChooseCommand(ID_CHART_UNDO);
  ASSERT_TRUE(ReadBytes(Path("FIRST.WAV")) == first0);

  ASSERT_GT(ChooseCommand(ID_WAVE_MUTE), -1);
  EXPECT_TRUE(ReadBytes(Path("FIRST.WAV")) == muted);
  const int nBeeps = OrvaBeepCount();
  ChooseCommand(ID_CHART_UNDO);
  EXPECT_EQ(OrvaBeepCount(), nBeeps);
  EXPECT_TRUE(ReadBytes(Path("FIRST.WAV")) == first0);

  ASSERT_GT(ChooseCommand(ID_WAVE_MUTE), -1);
  ChooseCommand(ID_FILE_CLOSE);
  EXPECT_EQ(Frame()->FindChildByPath(Path("FIRST.WAV").c_str()), nullptr);
  EXPECT_TRUE(ReadBytes(Path("FIRST.WAV")) == muted);
  EXPECT_TRUE(ReadBytes(Path("SECOND.WAV")) == second0);
}

// Undo of a paste that lengthened an empty file gives the file back byte for byte: a header that
// agrees with its size, and its own format when the paste gave it the buffer's.
TEST_F(UndoPerWindowTest, UndoOfAPasteIntoAnEmptyFileGivesItsBytesAndFormatBack)
{
  ASSERT_NO_FATAL_FAILURE(OpenTiledPair());
  ClickCaption(pFirst);
  DragBlock(pFirst);
  ASSERT_GT(ChooseCommand(ID_CHART_COPY), -1);
  struct Case {
    const char* name;
    int nChannels, nBits, nRate;
    UINT nPaste;
  } cases[] = {
    {"SAME.WAV", 2, 16, int(pFirst->GetWaveFile().Header().m_nSamplesPerSec), ID_CHART_PASTE_OVER},
    {"OTHER.WAV", 1, 8, 22050, ID_CHART_PASTE_OVER},
    {"INSERT.WAV", 1, 8, 22050, ID_CHART_PASTE_INSERT},
  };
  for (const Case& c : cases) {
    WriteWav(Path(c.name), c.nChannels, c.nBits, c.nRate, 0, [](int, int) { return 0; });
    const std::vector<uint8_t> empty0 = ReadBytes(Path(c.name));
    CWaveWnd* pEmpty = Open(Path(c.name));
    ASSERT_NE(pEmpty, nullptr);
    ClickCaption(pEmpty);
    ASSERT_GT(ChooseCommand(c.nPaste), -1);
    ASSERT_GT(ReadBytes(Path(c.name)).size(), empty0.size()) << c.name;
    ChooseCommand(ID_CHART_UNDO);
    EXPECT_TRUE(ReadBytes(Path(c.name)) == empty0) << c.name;
    EXPECT_EQ(pEmpty->GetWaveFile().Header().m_wBitsPerSample, c.nBits) << c.name;
  }
  EXPECT_TRUE(ReadBytes(Path("FIRST.WAV")) == first0);
}

}  // namespace
