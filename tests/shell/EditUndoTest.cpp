// The edit commands through the real program's accelerators and menus, each taken back by
// Edit > Undo: the file is byte-equal to the original afterwards, for 8- and 16-bit, mono and stereo.
#include "ShellTestSupport.h"

#include "core/DetFile.h"
#include "tests/support/DialogScript.h"
#include "tests/support/FileFaults.h"
#include "fileui/FileCopies.h"
#include "windows/ScaleDlg.h"
#include "windows/WaveWnd.h"

namespace {

struct Format {
  int channels, bits;
};

class EditUndoTest : public ShellTest, public ::testing::WithParamInterface<Format> {
 protected:
  std::vector<uint8_t> Bytes() const
  {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  void Open(int frames)
  {
    path = Path("edit.wav");
    WriteWav(path, GetParam().channels, GetParam().bits, 22050, frames, [](int f, int c) {
      return GetParam().bits == 8 ? (f * 7 + c * 3 + 1) % 256 : (f * 131 + c * 977) % 60000 - 30000;
    });
    original = Bytes();
    ASSERT_TRUE(Start({path}));
    pWave = dynamic_cast<CWaveWnd*>(Frame()->GetActiveChart());
    ASSERT_NE(pWave, nullptr);
  }
  // The key goes through the application's message loop, which offers it to the accelerators.
  void Key(UINT vk, BOOL bShift, BOOL bControl)
  {
    OrvaPressKey(vk, bShift, bControl);
    MSG msg;
    for (int n = 0; n < 1000 && ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message != WM_QUIT;
         ++n)
      app.PumpMessage();
    OrvaRunUntilIdle();
  }
  void Command(UINT nID)
  {
    Frame()->SendMessage(WM_COMMAND, nID, 0);
    OrvaRunUntilIdle();
  }
  void Block(int a, int b) { pWave->SetBlock(a, b, Redraw::yes); }
  int FrameBytes() const { return GetParam().channels * GetParam().bits / 8; }
  // Edit > Undo puts the file back byte for byte.
  void ExpectUndone(const char* what)
  {
    Command(ID_CHART_UNDO);
    EXPECT_EQ(Bytes(), original) << what;
    EXPECT_EQ(pWave->GetLength(), int((original.size() - 44) / FrameBytes())) << what;
  }

  std::string path;
  std::vector<uint8_t> original;
  CWaveWnd* pWave = nullptr;
};

TEST_P(EditUndoTest, EveryEditIsUndoneToTheOriginalBytes)
{
  const int kFrames = 6000;
  Open(kFrames);

  // Shift+Del cuts the block, both ends included, whichever end came first.
  Block(1099, 100);
  Key(VK_DELETE, TRUE, FALSE);
  EXPECT_EQ(pWave->GetLength(), kFrames - 1000);
  std::vector<uint8_t> cut = Bytes();
  EXPECT_TRUE(std::equal(original.begin() + 44 + 1100 * FrameBytes(), original.end(),
                         cut.begin() + 44 + 100 * FrameBytes()));
  ExpectUndone("cut");

  // Ctrl+Ins copies the block; Shift+Ins inserts it at the cursor, keeping every frame.
  Block(2000, 2499);
  Key(VK_INSERT, FALSE, TRUE);
  pWave->SetCursor(50, CursorMove::redraw);
  Key(VK_INSERT, TRUE, FALSE);
  EXPECT_EQ(pWave->GetLength(), kFrames + 500);
  std::vector<uint8_t> inserted = Bytes();
  EXPECT_TRUE(std::equal(original.begin() + 44 + 2000 * FrameBytes(),
                         original.begin() + 44 + 2500 * FrameBytes(),
                         inserted.begin() + 44 + 50 * FrameBytes()));
  ExpectUndone("paste insert");

  // Ctrl+V pastes over from the cursor, also past the end of the file.
  for (int nCursor : {3000, kFrames - 100}) {
    pWave->SetCursor(nCursor, CursorMove::redraw);
    Key('V', FALSE, TRUE);
    EXPECT_NE(Bytes(), original);
    ExpectUndone("paste over");
  }

  // Ctrl+B fills the block with copies of the buffer; the frame at the upper end keeps its value.
  Block(4000, 5500);
  Key('B', FALSE, TRUE);
  std::vector<uint8_t> filled = Bytes();
  for (int k = 0; k < 3; ++k)
    EXPECT_TRUE(std::equal(original.begin() + 44 + 2000 * FrameBytes(),
                           original.begin() + 44 + 2500 * FrameBytes(),
                           filled.begin() + 44 + (4000 + 500 * k) * FrameBytes()))
      << k;
  EXPECT_TRUE(std::equal(original.begin() + 44 + 5500 * FrameBytes(), original.end(),
                         filled.begin() + 44 + 5500 * FrameBytes()));
  ExpectUndone("paste fill");

  // Mute of the block, then of the whole file after the question.
  Command(ID_WAVE_MUTE);
  ExpectUndone("mute block");
  pWave->ClearBlock();
  COrvaMessageBoxScript boxes;
  boxes.Answer(IDYES);
  Command(ID_WAVE_MUTE);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, "OrvaPro 98");
  std::vector<uint8_t> muted = Bytes();
  uint8_t silence = GetParam().bits == 8 ? 0x80 : 0;
  EXPECT_TRUE(std::all_of(muted.begin() + 44, muted.end(), [&](uint8_t b) { return b == silence; }));
  ExpectUndone("mute all");

  // Nothing more to undo: the file stays.
  Command(ID_CHART_UNDO);
  EXPECT_EQ(Bytes(), original);
}

// A cut much longer than the undo length is still undone whole.
TEST_P(EditUndoTest, CutLongerThanTheUndoLengthIsUndoneWhole)
{
  Open(120000);
  Block(1000, 100000);
  Key(VK_DELETE, TRUE, FALSE);
  EXPECT_EQ(pWave->GetLength(), 120000 - 99001);
  ExpectUndone("long cut");
  Block(500, 110000);
  Command(ID_WAVE_MUTE);
  ExpectUndone("long mute");
}

INSTANTIATE_TEST_SUITE_P(Formats, EditUndoTest,
                         ::testing::Values(Format{1, 8}, Format{2, 8}, Format{1, 16}, Format{2, 16}),
                         [](const ::testing::TestParamInfo<Format>& info) {
                           return std::to_string(info.param.bits) + "bit" +
                                  (info.param.channels == 2 ? "Stereo" : "Mono");
                         });

}  // namespace

// Reverse of a block through the menu, with the companion detection file shorter than the block:
// the flags reverse within the detection file's length; Undo puts the wave file back.
TEST_F(ShellTest, ReverseTakesTheDetectionFileWithinItsLengthAndIsUndone)
{
  std::string wave = Path("REV.WAV"), det = Path("REV.DET");
  WriteWav(wave, 2, 16, 22050, 3000, [](int f, int c) { return f * 3 + c; });
  ASSERT_EQ(WriteZeroFile(det.c_str(), 150, -1), 150);
  {
    CDetFile file;
    ASSERT_TRUE(file.Open(det.c_str(), DISKFILE_MODE_READWRITE));
    std::vector<BYTE> flags(150);
    for (int i = 0; i < 150; ++i) flags[size_t(i)] = BYTE(i % 7 + 1);
    ASSERT_EQ(file.Write(flags.data(), 150), 150);
    file.Close();
  }
  std::vector<uint8_t> original = ReadBytes(wave);
  ASSERT_TRUE(Start({wave}));
  CWaveWnd* pWave = dynamic_cast<CWaveWnd*>(Frame()->GetActiveChart());
  ASSERT_NE(pWave, nullptr);
  pWave->SetBlock(100, 199, Redraw::yes);
  COrvaMessageBoxScript boxes;
  boxes.Answer(IDYES);
  Frame()->SendMessage(WM_COMMAND, ID_WAVE_REVERSE, 0);
  OrvaRunUntilIdle();
  ASSERT_EQ(boxes.LastText(), "Do you want to reverse the detection file as well?");
  std::vector<uint8_t> reversed = ReadBytes(wave);
  for (int f = 100; f < 200; ++f)
    for (int c = 0; c < 2; ++c) {
      size_t at = 44 + size_t(f) * 4 + size_t(c) * 2;
      EXPECT_EQ(reversed[at] | (reversed[at + 1] << 8), (299 - f) * 3 + c) << f;
    }
  CDetFile file;
  ASSERT_TRUE(file.Open(det.c_str(), DISKFILE_MODE_READ));
  EXPECT_EQ(file.GetLength(), 150);
  std::vector<BYTE> flags(150);
  ASSERT_EQ(file.Read(flags.data(), 150), 150);
  file.Close();
  for (int i = 0; i < 150; ++i) EXPECT_EQ(flags[size_t(i)], i < 100 ? i % 7 + 1 : (249 - i) % 7 + 1) << i;

  Frame()->SendMessage(WM_COMMAND, ID_CHART_UNDO, 0);
  OrvaRunUntilIdle();
  EXPECT_EQ(ReadBytes(wave), original);
}

// File > Create undo file keeps a copy; File > Open undo file puts it back into the window.
TEST_F(ShellTest, UndoFileCommandsKeepAndRestoreTheFile)
{
  std::string wave = Path("KEEP.WAV");
  WriteWav(wave, 1, 3000);
  std::vector<uint8_t> original = ReadBytes(wave);
  ASSERT_TRUE(Start({wave}));
  CWaveWnd* pWave = dynamic_cast<CWaveWnd*>(Frame()->GetActiveChart());
  ASSERT_NE(pWave, nullptr);
  Frame()->SendMessage(WM_COMMAND, ID_FILE_CREATE_UNDO, 0);
  EXPECT_EQ(ReadBytes(Path("KEEP.und")), original);
  pWave->SetBlock(0, 999, Redraw::yes);
  Frame()->SendMessage(WM_COMMAND, ID_CHART_CUT, 0);
  OrvaRunUntilIdle();
  EXPECT_EQ(pWave->GetLength(), 2000);
  Frame()->SendMessage(WM_COMMAND, ID_FILE_OPEN_UNDO, 0);
  OrvaRunUntilIdle();
  EXPECT_EQ(ReadBytes(wave), original);
  EXPECT_EQ(pWave->GetLength(), 3000);
}

// Toolbox > Maximize of a block scales it to full scale and is undone; a block at full scale is refused.
TEST_F(ShellTest, MaximizeScalesTheBlockToFullScaleAndIsUndone)
{
  std::string wave = Path("MAX.WAV");
  WriteWav(wave, 1, 16, 22050, 1000, [](int f, int) {
    return f == 500 ? 32767 : f == 100 ? 16384 : f == 101 ? -8000 : 0;
  });
  std::vector<uint8_t> original = ReadBytes(wave);
  ASSERT_TRUE(Start({wave}));
  CWaveWnd* pWave = dynamic_cast<CWaveWnd*>(Frame()->GetActiveChart());
  ASSERT_NE(pWave, nullptr);
  pWave->SetBlock(50, 200, Redraw::yes);
  Frame()->SendMessage(WM_COMMAND, ID_WAVE_MAXIMIZE, 0);
  OrvaRunUntilIdle();
  std::vector<uint8_t> maximized = ReadBytes(wave);
  auto Sample = [&](int f) { return int(int16_t(maximized[44 + 2 * f] | (maximized[45 + 2 * f] << 8))); };
  EXPECT_EQ(Sample(100), 32767);  // 16384 x (32767 / 16384)
  EXPECT_EQ(Sample(101), -15999);
  Frame()->SendMessage(WM_COMMAND, ID_CHART_UNDO, 0);
  OrvaRunUntilIdle();
  EXPECT_EQ(ReadBytes(wave), original);

  COrvaMessageBoxScript boxes;
  pWave->SetBlock(400, 600, Redraw::yes);
  Frame()->SendMessage(WM_COMMAND, ID_WAVE_MAXIMIZE, 0);
  OrvaRunUntilIdle();
  EXPECT_EQ(boxes.LastText(), "Cannot scale the soundfile - the maximum values have been already attained.");
  EXPECT_EQ(ReadBytes(wave), original);
}

// A Paste insert that fails on a full disk leaves the file as it was and nothing to undo: Edit > Undo
// must not take out frames that were never inserted.
TEST_F(ShellTest, FailedPasteInsertLeavesNothingToUndo)
{
  std::string wave = Path("FULL.WAV");
  WriteWav(wave, 1, 16, 22050, 90000, [](int f, int) { return f % 20000 - 10000; });
  std::vector<uint8_t> original = ReadBytes(wave);
  ASSERT_TRUE(Start({wave}));
  CWaveWnd* pWave = dynamic_cast<CWaveWnd*>(Frame()->GetActiveChart());
  ASSERT_NE(pWave, nullptr);
  pWave->SetBlock(0, 29999, Redraw::yes);
  SendCommand(ID_CHART_COPY);
  pWave->SetCursor(60000, CursorMove::redraw);
  COrvaMessageBoxScript boxes;
  {
    CFileFaults full(CFileFaults::FullDisk("FULL.WAV", 16384));
    SendCommand(ID_CHART_PASTE_INSERT);
  }
  EXPECT_FALSE(boxes.Boxes().empty());
  EXPECT_EQ(ReadBytes(wave), original);
  SendCommand(ID_CHART_UNDO);
  EXPECT_EQ(ReadBytes(wave), original);
  EXPECT_EQ(pWave->GetLength(), 90000);
}

// Mute, Reverse and Maximize are not made when their undo copy cannot be written (the temporary folder
// is full): the file keeps its bytes, Undo changes nothing and no empty undo file stays behind.
TEST_F(ShellTest, EditWhoseUndoCopyFailsIsNotMade)
{
  std::string wave = Path("KEEP.WAV");
  WriteWav(wave, 2, 16, 22050, 20000, [](int f, int c) { return (f * 37 + c * 5) % 16000 - 8000; });
  std::vector<uint8_t> original = ReadBytes(wave);
  ASSERT_TRUE(Start({wave}));
  CWaveWnd* pWave = dynamic_cast<CWaveWnd*>(Frame()->GetActiveChart());
  ASSERT_NE(pWave, nullptr);
  auto TempFiles = [&] {
    return std::distance(std::filesystem::directory_iterator(dir / "tmp"),
                         std::filesystem::directory_iterator());
  };
  const auto nTempBefore = TempFiles();
  for (UINT nID : {ID_WAVE_MUTE, ID_WAVE_REVERSE, ID_WAVE_MAXIMIZE}) {
    pWave->SetBlock(1000, 8999, Redraw::yes);
    COrvaMessageBoxScript boxes;
    {
      CFileFaults full(CFileFaults::FullDisk((dir / "tmp").string(), 0));
      SendCommand(nID);
    }
    EXPECT_FALSE(boxes.Boxes().empty()) << nID;
    EXPECT_EQ(ReadBytes(wave), original) << nID;
    EXPECT_EQ(TempFiles(), nTempBefore) << nID;
    SendCommand(ID_CHART_UNDO);
    EXPECT_EQ(ReadBytes(wave), original) << nID;
  }
}

// A Cut whose move of the tail stops half way (the disk fails during it, as a kill would stop it) keeps
// the old length in the header and leaves a mark, so the next opening warns instead of showing shifted
// sound as good, and gives the file back as it was before that Cut; a Cut that finishes leaves no mark.
TEST_F(ShellTest, InterruptedCutIsReportedWhenTheFileIsOpenedAgain)
{
  std::string wave = Path("CUT.WAV");
  WriteWav(wave, 1, 16, 22050, 200000, [](int f, int) { return f % 30000 - 15000; });
  std::vector<uint8_t> original = ReadBytes(wave);
  ASSERT_TRUE(Start({wave}));
  CWaveWnd* pWave = dynamic_cast<CWaveWnd*>(Frame()->GetActiveChart());
  ASSERT_NE(pWave, nullptr);
  pWave->SetBlock(100, 199, Redraw::yes);
  SendCommand(ID_CHART_CUT);
  EXPECT_EQ(pWave->GetLength(), 199900);
  EXPECT_FALSE(std::filesystem::exists(wave + ".orvaedit"));
  const std::vector<uint8_t> cut = ReadBytes(wave);

  pWave->SetBlock(1000, 1999, Redraw::yes);
  {
    COrvaMessageBoxScript boxes;
    OrvaFileFaults fault;
    fault.strPathPart = "CUT.WAV";
    // The second piece of the tail; the mark's writes are counted too (its head, the move, and for
    // each piece its copy, place and progress).
    fault.nFailWrite = 9;
    CFileFaults failing(fault);
    SendCommand(ID_CHART_CUT);
  }
  std::vector<uint8_t> now = ReadBytes(wave);
  ASSERT_GE(now.size(), 44u);
  EXPECT_EQ(now[40] | now[41] << 8 | now[42] << 16 | now[43] << 24, 199900 * 2);
  EXPECT_TRUE(std::filesystem::exists(wave + ".orvaedit"));
  // Nothing to undo from a half-moved file.
  SendCommand(ID_CHART_UNDO);
  EXPECT_EQ(ReadBytes(wave), now);

  pWave->DestroyWindow();
  OrvaRunUntilIdle();
  COrvaMessageBoxScript boxes;
  ASSERT_NE(Frame()->OpenFile(wave.c_str(), FALSE), nullptr);
  OrvaRunUntilIdle();
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.LastText().rfind(UnfinishedEditWarning(wave), 0), 0u) << boxes.LastText();
  EXPECT_FALSE(std::filesystem::exists(wave + ".orvaedit"));
  EXPECT_EQ(ReadBytes(wave), cut);
}

// Each in-place edit killed (SIGKILL) half way through its writes into the user's file, in a child that
// runs the program: the file keeps a valid header but is half changed, so its next opening warns; the
// same edit run to its end leaves no mark.
TEST_F(ShellTest, InPlaceEditsKilledHalfWayAreReportedWhenTheFileIsOpenedAgain)
{
  struct Edit {
    const char* name;
    std::vector<UINT> before;  // commands made whole before the killed one
    UINT nID;
    int nKillAtWrite;  // counted in the user's file once the commands before are done
  };
  const Edit edits[] = {
    {"MUTE.WAV", {}, ID_WAVE_MUTE, 3},
    {"REVERSE.WAV", {}, ID_WAVE_REVERSE, 3},
    {"MAXIMIZE.WAV", {}, ID_WAVE_MAXIMIZE, 3},
    {"SCALE.WAV", {}, ID_WAVE_SCALE, 3},
    {"OVER.WAV", {ID_CHART_COPY}, ID_CHART_PASTE_OVER, 4},
    {"FILL.WAV", {ID_CHART_COPY}, ID_CHART_PASTE_FILL, 4},
    {"INSERT.WAV", {ID_CHART_COPY}, ID_CHART_PASTE_INSERT, 12},
    {"UNDO.WAV", {ID_WAVE_MUTE}, ID_CHART_UNDO, 3},
  };
  auto Samples = [](int f, int c) { return (f * 7 + c * 3) % 24000 - 12000; };
  // The commands before take the first block, the edit the second.
  auto Prepare = [&](CWaveWnd* pWave, const Edit& edit, int nFirst, int nCount) {
    pWave->SetBlock(0, 49999, Redraw::yes);
    for (UINT nID : edit.before) SendCommand(nID);
    pWave->SetCursor(nFirst, CursorMove::redraw);
    pWave->SetBlock(nFirst, nFirst + nCount - 1, Redraw::yes);
  };
  // Scale asks for its factor.
  auto Run = [&](UINT nID) {
    CDialogScript script;
    if (nID == ID_WAVE_SCALE)
      script.Then(IDD_SCALE, [](HWND hDlg) {
        CDialogScript::SetText(hDlg, IDC_SCALE_FACTOR, "0.5");
        CDialogScript::Press(hDlg, IDOK);
      });
    SendCommand(nID);
  };
  for (const Edit& edit : edits) {
    std::string wave = Path(edit.name);
    WriteWav(wave, 2, 16, 22050, 200000, Samples);
    std::vector<uint8_t> original = ReadBytes(wave);
    const int status = RunKilledAtWrite(
      edit.name, edit.nKillAtWrite,
      [&] {
        CWaveWnd* pWave = Start({wave}) ? dynamic_cast<CWaveWnd*>(Frame()->GetActiveChart()) : nullptr;
        if (pWave) Prepare(pWave, edit, 60000, 130000);
        return pWave != nullptr;
      },
      [&] { Run(edit.nID); });
    ASSERT_TRUE(KilledBySigkill(status)) << edit.name << " " << status;
    std::vector<uint8_t> now = ReadBytes(wave);
    EXPECT_NE(now, original) << edit.name;
    EXPECT_TRUE(std::filesystem::exists(wave + ".orvaedit")) << edit.name;
  }

  ASSERT_TRUE(Start());
  for (const Edit& edit : edits) {
    std::string wave = Path(edit.name);
    COrvaMessageBoxScript boxes;
    ASSERT_NE(Frame()->OpenFile(wave.c_str(), FALSE), nullptr) << edit.name;
    OrvaRunUntilIdle();
    ASSERT_EQ(boxes.Boxes().size(), 1u) << edit.name;
    EXPECT_EQ(boxes.LastText().rfind(UnfinishedEditWarning(wave), 0), 0u) << boxes.LastText();
    EXPECT_FALSE(std::filesystem::exists(wave + ".orvaedit")) << edit.name;
    CWaveWnd* pWave = dynamic_cast<CWaveWnd*>(Frame()->GetActiveChart());
    ASSERT_NE(pWave, nullptr);
    std::vector<uint8_t> before = ReadBytes(wave);
    // Here the edit takes frames that the killed one left alone.
    Prepare(pWave, edit, 10000, 30000);
    Run(edit.nID);
    // Undo takes the file back to where it was.
    if (edit.nID != ID_CHART_UNDO) EXPECT_NE(ReadBytes(wave), before) << edit.name;
    EXPECT_FALSE(std::filesystem::exists(wave + ".orvaedit")) << edit.name;
  }
}

// Writes refused by a read-only disk are not called a full disk: Mute and Cut there name the file and
// say that it may not be written.
TEST_F(ShellTest, WritesOnAReadOnlyDiskSayAccessIsDenied)
{
  std::string wave = Path("RO.WAV");
  WriteWav(wave, 1, 16, 22050, 200000, [](int f, int) { return f % 3000; });
  std::vector<uint8_t> original = ReadBytes(wave);
  ASSERT_TRUE(Start({wave}));
  CWaveWnd* pWave = dynamic_cast<CWaveWnd*>(Frame()->GetActiveChart());
  ASSERT_NE(pWave, nullptr);
  const std::string denied = "Error occured while writing the file " + wave +
                             ".\nAccess is denied: the file or its disk is write-protected.";
  for (UINT nID : {ID_WAVE_MUTE, ID_CHART_CUT}) {
    pWave->SetBlock(1000, 1999, Redraw::yes);
    COrvaMessageBoxScript boxes;
    OrvaFileFaults fault;
    fault.strPathPart = "RO.WAV";
    fault.nFailWrite = 1;
    fault.bLaterWritesFail = true;
    fault.dwWriteError = ERROR_WRITE_PROTECT;
    {
      CFileFaults readOnly(fault);
      SendCommand(nID);
    }
    ASSERT_EQ(boxes.Boxes().size(), 1u) << nID;
    EXPECT_EQ(boxes.LastText(), denied) << nID;
    EXPECT_EQ(ReadBytes(wave), original) << nID;
  }
}
