// The in-place edits chosen from the menus, and Edit > Undo of them, killed (SIGKILL) at several of
// their writes in a child that runs the program: a new start keeps the undo copy that the edit's mark
// names, and the next opening of the file gives back its bytes exactly, leaving nothing of the edit
// behind. An edit whose mark can be kept nowhere is refused before it writes.
#include "ProgramTestSupport.h"

#include "core/EditMark.h"
#include "platform/base/ProgramFolder.h"
#include "platform/user/MessageBox.h"
#include "windows/ScaleDlg.h"

#include <set>

using namespace program_test;

namespace {

class KilledInPlaceEditsTest : public ProgramTest {
 protected:
  struct Edit {
    const char* name;
    std::vector<UINT> before;  // commands made whole before the killed one, on the block [0, 1000)
    UINT nID;
    int nFirst, nCount;  // the edit's cursor and block
    BOOL bUndo = FALSE;  // the edit runs whole, and its Undo is killed
    // A folder that takes no new file: the file's own (its mark goes to the program folder).
    BOOL bProtectedFolder = FALSE;
  };

  // The edits, each over a file of 600000 stereo frames: a short cut and a short insertion move the
  // whole tail in pieces larger than the gap they open or close.
  static std::vector<Edit> Edits()
  {
    return {
      {"CUT", {}, ID_CHART_CUT, 50000, 1000},
      {"CUTLONG", {}, ID_CHART_CUT, 100000, 300000},
      {"INSERT", {ID_CHART_COPY}, ID_CHART_PASTE_INSERT, 50000, 1},
      {"MUTE", {}, ID_WAVE_MUTE, 10000, 500000},
      {"REVERSE", {}, ID_WAVE_REVERSE, 10000, 500000},
      {"MAXIMIZE", {}, ID_WAVE_MAXIMIZE, 10000, 500000},
      {"SCALE", {}, ID_WAVE_SCALE, 10000, 500000},
      {"UNDOREVERSE", {}, ID_WAVE_REVERSE, 0, 600000, TRUE},
      {"UNDOCUTLONG", {}, ID_CHART_CUT, 100000, 300000, TRUE},
      {"UNDOINSERT", {ID_CHART_COPY}, ID_CHART_PASTE_INSERT, 50000, 1, TRUE},
      {"PROTECTEDREVERSE", {}, ID_WAVE_REVERSE, 10000, 500000, FALSE, TRUE},
    };
  }
  static std::string FileName(const Edit& edit, int nKill)
  {
    return std::string(edit.bProtectedFolder ? "ro/" : "") + edit.name + "_" + std::to_string(nKill) + ".WAV";
  }
  // The mark of the file, beside it or in the program folder.
  static std::string MarkOf(const std::string& wave) { return (LPCSTR)CEditMark::Find(wave.c_str()); }
  static void WriteOriginal(const std::string& path)
  {
    WriteWav(path, 2, 16, 22050, 600000, [](int f, int c) { return (f * 7 + c * 3) % 24000 - 12000; });
  }

  // Opens the file beside another window, active, with the block of the commands before, then the
  // edit's cursor and block.
  CWaveWnd* Prepare(const std::string& path, const Edit& edit)
  {
    CWaveWnd* pWave = Open(path);
    if (!pWave) return nullptr;
    ChooseCommand(ID_WINDOW_TILE_ROWS);
    ClickCaption(pWave);
    if (Active() != pWave) return nullptr;
    pWave->SetBlock(0, 999, Redraw::yes);
    for (UINT nID : edit.before) ChooseCommand(nID);
    pWave->SetCursor(edit.nFirst, CursorMove::redraw);
    if (edit.nID == ID_CHART_PASTE_INSERT)
      pWave->ClearBlock();
    else
      pWave->SetBlock(edit.nFirst, edit.nFirst + edit.nCount - 1, Redraw::yes);
    return pWave;
  }
  void Run(const Edit& edit)
  {
    CDialogScript script;
    if (edit.nID == ID_WAVE_SCALE)
      script.Then(IDD_SCALE, [](HWND hDlg) {
        CDialogScript::SetText(hDlg, IDC_SCALE_FACTOR, "0.5");
        CDialogScript::Press(hDlg, IDOK);
      });
    ChooseCommand(edit.nID);
  }
  // The killed command: the edit, or the Undo of it.
  void RunKilled(const Edit& edit)
  {
    if (edit.bUndo)
      ChooseCommand(ID_CHART_UNDO);
    else
      Run(edit);
  }
  std::set<std::string> FilesIn(const std::filesystem::path& folder)
  {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.insert(entry.path().filename().string());
    return names;
  }
};

TEST_F(KilledInPlaceEditsTest, EditsKilledAtAnyWriteAreGivenBackExactly)
{
  // Counted in the user's file and its mark, from the edit's first write on; an Undo's moves and
  // copies are longer.
  const std::vector<int> editKills = {1, 2, 4, 7, 9, 21}, undoKills = {1, 2, 9, 21, 30, 40};
  std::map<std::string, std::vector<uint8_t>> originals;
  std::vector<std::string> undoCopies;
  std::set<std::string> changed;  // files the kill left changed
  WriteWav(Path("OTHER.WAV"), 1, 20000);
  std::filesystem::create_directories(dir / "ro");
  for (const Edit& edit : Edits()) {
    WriteOriginal(Path("ORIGINAL.WAV"));
    originals[edit.name] = ReadBytes(Path("ORIGINAL.WAV"));
    int nChanged = 0;
    for (int nKill : edit.bUndo ? undoKills : editKills) {
      const std::string wave = Path(FileName(edit, nKill).c_str());
      WriteOriginal(wave);
      OrvaFileFaults fault;
      fault.strPathPart = FileName(edit, nKill);
      fault.nKillAtWrite = nKill;
      if (edit.bProtectedFolder) fault.strRefuseNewFilesIn = (dir / "ro").string();
      const int status = RunKilledBy(
        fault,
        [&] {
          StartEmpty();
          if (!Open(Path("OTHER.WAV")) || !Prepare(wave, edit)) return false;
          if (!edit.bUndo) return true;
          // The edit whole, and the file as it left it.
          Run(edit);
          std::filesystem::copy_file(wave, wave + ".edited");
          return !std::filesystem::exists(wave + ".orvaedit");
        },
        [&] { RunKilled(edit); });
      ASSERT_TRUE(KilledBySigkill(status)) << FileName(edit, nKill) << " " << status;
      EXPECT_FALSE(MarkOf(wave).empty()) << FileName(edit, nKill);
      EXPECT_EQ(edit.bProtectedFolder, !std::filesystem::exists(wave + ".orvaedit")) << FileName(edit, nKill);
      const std::string copy = (LPCSTR)CEditMark::UndoCopyOf(MarkOf(wave).c_str());
      if (!copy.empty()) undoCopies.push_back(copy);
      if (ReadBytes(wave) != (edit.bUndo ? ReadBytes(wave + ".edited") : originals[edit.name])) {
        ++nChanged;
        changed.insert(wave);
      }
    }
    EXPECT_GE(nChanged, 3) << edit.name;
  }
  ASSERT_FALSE(undoCopies.empty());

  // The new start keeps the undo copies that the marks name.
  StartEmpty();
  for (const std::string& copy : undoCopies) EXPECT_TRUE(std::filesystem::exists(copy)) << copy;
  ASSERT_NE(Open(Path("OTHER.WAV")), nullptr);
  for (const Edit& edit : Edits()) {
    for (int nKill : edit.bUndo ? undoKills : editKills) {
      const std::string name = FileName(edit, nKill);
      SCOPED_TRACE(name);
      const std::string wave = Path(name.c_str());
      COrvaMessageBoxScript boxes;
      boxes.Answer(IDYES);
      CWaveWnd* pWave = Open(wave);
      ASSERT_NE(pWave, nullptr);
      ASSERT_EQ(boxes.Boxes().size(), 1u);
      EXPECT_EQ(boxes.LastText().rfind(UnfinishedEditWarning(wave), 0), 0u) << boxes.LastText();
      // A file that the kill changed can always be given back.
      if (changed.count(wave))
        EXPECT_EQ(boxes.Boxes()[0].type & 0xF, UINT(MB_YESNOCANCEL)) << boxes.LastText();
      // An Undo stopped part way is finished, or the file is given back as the edit left it.
      const std::vector<uint8_t> now = ReadBytes(wave);
      if (edit.bUndo && now != originals[edit.name])
        EXPECT_EQ(now, ReadBytes(wave + ".edited"));
      else
        EXPECT_EQ(now, originals[edit.name]);
      EXPECT_TRUE(MarkOf(wave).empty());
      pWave->DestroyWindow();
      OrvaRunUntilIdle();
    }
  }
  // Neither an undo copy nor a record of the killed edits is left.
  for (const std::string& copy : undoCopies) EXPECT_FALSE(std::filesystem::exists(copy)) << copy;
  EXPECT_TRUE(FilesIn(OrvaGetProgramFolder() + "running").empty());
}

TEST_F(KilledInPlaceEditsTest, EditThatCannotLeaveItsMarkIsRefusedBeforeItWrites)
{
  // The file's folder takes no new file or the program folder's running/ takes none; or the disk of
  // running/ is full.
  StartEmpty();
  const std::string running = OrvaGetProgramFolder() + "running";
  // With the temporary folder full as well, an edit that wrote its undo copy before it asked for its
  // mark would say that instead.
  struct Case {
    const char* name;
    BOOL bFolderProtected, bRecordsProtected, bRecordsFull, bTempFull;
    std::string cause;  // the last line of the box
  };
  const std::string refused = "Access is denied: the folder " + running + " is write-protected.";
  const Case cases[] = {
    {"BOTH.WAV", TRUE, FALSE, TRUE, FALSE, "Disk full."},
    {"RECORDS.WAV", FALSE, TRUE, FALSE, FALSE, refused},
    {"FULL.WAV", FALSE, FALSE, TRUE, FALSE, "Disk full."},
    {"NOCOPY.WAV", FALSE, TRUE, FALSE, TRUE, refused},
  };
  const Edit reverse = Edits()[4];
  ASSERT_STREQ(reverse.name, "REVERSE");
  std::filesystem::create_directories(dir / "ro");
  WriteWav(Path("OTHER.WAV"), 1, 20000);
  ASSERT_NE(Open(Path("OTHER.WAV")), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string wave = Path((std::string("ro/") + c.name).c_str());
    WriteOriginal(wave);
    const std::vector<uint8_t> original = ReadBytes(wave);
    CWaveWnd* pWave = Prepare(wave, reverse);
    ASSERT_NE(pWave, nullptr);
    OrvaFileFaults fault;
    if (c.bFolderProtected) fault.strRefuseNewFilesIn = (dir / "ro").string();
    if (c.bRecordsProtected) fault.strRefuseNewFilesIn = running;
    if (c.bRecordsFull || c.bTempFull) {
      fault.strPathPart = c.bRecordsFull ? running : std::string(g_strTempFolder);
      fault.nFreeBytes = 0;
    }
    OrvaSetFileFaults(fault);
    {
      COrvaMessageBoxScript boxes;
      Run(reverse);
      OrvaSetFileFaults(OrvaFileFaults());
      ASSERT_EQ(boxes.Boxes().size(), 1u);
      EXPECT_NE(boxes.LastText().find(wave + " was not changed"), std::string::npos) << boxes.LastText();
      EXPECT_EQ(boxes.LastText().substr(boxes.LastText().rfind('\n') + 1), c.cause);
    }
    EXPECT_EQ(ReadBytes(wave), original);
    EXPECT_TRUE(MarkOf(wave).empty());
    // Once a mark can be kept, the same edit runs, and its Undo gives the file back.
    Run(reverse);
    EXPECT_NE(ReadBytes(wave), original);
    ChooseCommand(ID_CHART_UNDO);
    EXPECT_EQ(ReadBytes(wave), original);
    pWave->DestroyWindow();
    OrvaRunUntilIdle();
  }
  EXPECT_TRUE(FilesIn(running).empty());
}

TEST_F(KilledInPlaceEditsTest, UnfinishedEditIsAskedAboutUntilTheUserChooses)
{
  const Edit edit = Edits()[0];
  const std::string kept = Path("KEPT.WAV"), given = Path("GIVEN.WAV");
  WriteOriginal(kept);
  WriteOriginal(given);
  const std::vector<uint8_t> original = ReadBytes(kept);
  std::map<std::string, std::vector<uint8_t>> killed;
  for (const std::string& wave : {kept, given}) {
    ASSERT_TRUE(KilledBySigkill(RunKilledAtWrite(
      wave, 9,
      [&] {
        StartEmpty();
        return Prepare(wave, edit) != nullptr;
      },
      [&] { Run(edit); })));
    killed[wave] = ReadBytes(wave);
    ASSERT_NE(killed[wave], original);
  }

  StartEmpty();
  // Cancel leaves the file unopened and unchanged, and asks again at the next opening, also after
  // another start of the program.
  for (int nRound = 0; nRound < 2; ++nRound) {
    COrvaMessageBoxScript boxes;
    boxes.Answer(IDCANCEL);
    boxes.Answer(IDCANCEL);
    EXPECT_EQ(Open(given), nullptr);
    EXPECT_EQ(Open(kept), nullptr);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].type & 0xF, UINT(MB_YESNOCANCEL));
    EXPECT_EQ(ReadBytes(given), killed[given]);
    EXPECT_TRUE(std::filesystem::exists(given + ".orvaedit"));
    Restart();
  }
  {
    COrvaMessageBoxScript boxes;
    boxes.Answer(IDNO);
    boxes.Answer(IDYES);
    ASSERT_NE(Open(kept), nullptr);
    ASSERT_NE(Open(given), nullptr);
    EXPECT_EQ(boxes.Boxes().size(), 2u);
  }
  EXPECT_EQ(ReadBytes(kept), killed[kept]);
  EXPECT_EQ(ReadBytes(given), original);
  // Once chosen, the question does not come again.
  for (CChartWnd* pChart = Active(); pChart; pChart = Active()) {
    pChart->DestroyWindow();
    OrvaRunUntilIdle();
  }
  COrvaMessageBoxScript boxes;
  ASSERT_NE(Open(kept), nullptr);
  ASSERT_NE(Open(given), nullptr);
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_FALSE(std::filesystem::exists(kept + ".orvaedit"));
  EXPECT_TRUE(FilesIn(OrvaGetProgramFolder() + "running").empty());
}

}  // namespace
