// Files and folders the user may not change (write-protected, another user's), met through File >
// Delete, Rename and Save as with several windows open: a protected file goes only on a second,
// explicit Yes; a refused folder is named as the cause; a renamed protected file reopens read-only
// without a word. Root ignores modes, so the platform's fault hooks stand for them.
#include "ProgramTestSupport.h"

#include "platform/user/MessageBox.h"
#include "tests/support/FileFaults.h"
#include "windows/DeleteFileDlg.h"

using namespace program_test;

namespace {

class ProtectedFilesTest : public ProgramTest {
 protected:
  void SetUp() override
  {
    ProgramTest::SetUp();
    OrvaSetFileDialogProc(m_pfnFileDialog);  // the file dialogs answer from the script
  }
  // File > Delete of the window's file: the delete question answered Yes, the boxes after it as given.
  std::vector<COrvaMessageBoxScript::Box> DeleteByMenu(CWaveWnd* pWave, std::vector<int> answers)
  {
    ClickCaption(pWave);
    CDialogScript script;
    script.Then(IDD_DELETE_FILE, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
    COrvaMessageBoxScript boxes;
    for (int nAnswer : answers) boxes.Answer(nAnswer);
    ChooseCommand(ID_FILE_DELETE, FALSE, FALSE);
    Pump();
    EXPECT_TRUE(script.Finished());
    return boxes.Boxes();
  }
  // A command that asks for a name (Rename, Save as) given that name; the boxes it shows.
  std::vector<COrvaMessageBoxScript::Box> NameByMenu(CWaveWnd* pWave, UINT nID, const std::string& folder,
                                                     const std::string& name, std::vector<int> answers = {})
  {
    ClickCaption(pWave);
    COrvaCommonDialogScript dialogs;
    dialogs.Answer(folder, {name});
    COrvaMessageBoxScript boxes;
    for (int nAnswer : answers) boxes.Answer(nAnswer);
    ChooseCommand(nID, FALSE, FALSE);
    Pump();
    EXPECT_EQ(dialogs.Dialogs().size(), 1u);
    return boxes.Boxes();
  }
  BOOL IsShown(const std::string& path) { return Frame()->FindChildByPath(path.c_str()) != nullptr; }
  // OTHER.WAV and RO.WAV (mono, nFrames each) written; the faults that make RO.WAV write-protected.
  OrvaFileFaults WriteOtherAndProtected(int nFrames)
  {
    WriteWav(Path("OTHER.WAV"), 1, nFrames);
    WriteWav(Path("RO.WAV"), 1, nFrames);
    OrvaFileFaults faults;
    faults.writeProtected = {Path("RO.WAV")};
    return faults;
  }
};

TEST_F(ProtectedFilesTest, DeleteOfAProtectedFileAsksASecondTime)
{
  StartEmpty();
  for (const char* name : {"OTHER.WAV", "RO.WAV", "THEIRS.WAV"}) WriteWav(Path(name), 1, 2000);
  const std::vector<uint8_t> other = ReadBytes(Path("OTHER.WAV"));
  OrvaFileFaults faults;
  faults.writeProtected = {Path("RO.WAV"), Path("THEIRS.WAV")};
  CFileFaults scope(faults);
  CWaveWnd* pOther = Open(Path("OTHER.WAV"));
  ASSERT_NE(pOther, nullptr);
  for (const char* name : {"RO.WAV", "THEIRS.WAV"}) {
    SCOPED_TRACE(name);
    const std::string path = Path(name);
    CWaveWnd* pWave = Open(path);
    ASSERT_NE(pWave, nullptr);
    const std::string question = "The file " + path + " is write-protected. Delete it anyway?";
    auto boxes = DeleteByMenu(pWave, {IDNO});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, question);
    EXPECT_EQ(boxes[0].type & MB_DEFMASK, UINT(MB_DEFBUTTON2));  // No unless the user means it
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(IsShown(path));

    boxes = DeleteByMenu(pWave, {IDYES});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, question);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(IsShown(path));
  }
  EXPECT_EQ(ReadBytes(Path("OTHER.WAV")), other);
  EXPECT_TRUE(IsShown(Path("OTHER.WAV")));
}

TEST_F(ProtectedFilesTest, DeleteAndRenameRefusedByAFolderNameTheFolder)
{
  StartEmpty();
  const std::string locked = Path("locked");
  std::filesystem::create_directory(locked);
  WriteWav(locked + "/IN.WAV", 1, 2000);
  WriteWav(Path("MINE.WAV"), 1, 2000);
  OrvaFileFaults faults;
  faults.strRefuseNewFilesIn = locked;
  CFileFaults scope(faults);
  CWaveWnd* pMine = Open(Path("MINE.WAV"));
  CWaveWnd* pIn = Open(locked + "/IN.WAV");
  ASSERT_TRUE(pMine && pIn);
  const std::string cause = "\nAccess is denied: the folder " + locked + " is write-protected.";

  auto boxes = DeleteByMenu(pIn, {});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "The file " + locked + "/IN.WAV could not be deleted." + cause);
  EXPECT_TRUE(IsShown(locked + "/IN.WAV"));

  // Out of the folder, within it, and into it from the user's own folder: nothing was to be replaced.
  const struct {
    CWaveWnd* pWave;
    std::string from, folder;
  } renames[] = {{pIn, locked + "/IN.WAV", dir.string()},
                 {pIn, locked + "/IN.WAV", locked},
                 {pMine, Path("MINE.WAV"), locked}};
  for (const auto& rename : renames) {
    SCOPED_TRACE(rename.from + " into " + rename.folder);
    const std::string to = std::filesystem::path(rename.folder + "/RENAMED.WAV").lexically_normal().string();
    boxes = NameByMenu(rename.pWave, ID_FILE_RENAME, rename.folder, "RENAMED.WAV");
    ASSERT_EQ(boxes.size(), 1u) << boxes.back().text;
    EXPECT_EQ(boxes[0].text, "Cannot rename the file " + rename.from + " to " + to + "." + cause);
    EXPECT_TRUE(std::filesystem::exists(rename.from));
    EXPECT_FALSE(std::filesystem::exists(to));
    EXPECT_TRUE(IsShown(rename.from));
  }
}

TEST_F(ProtectedFilesTest, RenamedProtectedFileReopensReadOnlyWithoutABox)
{
  StartEmpty();
  const OrvaFileFaults faults = WriteOtherAndProtected(2000);
  const std::vector<uint8_t> bytes = ReadBytes(Path("RO.WAV"));
  CFileFaults scope(faults);
  ASSERT_NE(Open(Path("OTHER.WAV")), nullptr);
  CWaveWnd* pWave = Open(Path("RO.WAV"));
  ASSERT_NE(pWave, nullptr);
  auto boxes = NameByMenu(pWave, ID_FILE_RENAME, dir.string(), "RENAMED.WAV");
  EXPECT_TRUE(boxes.empty()) << boxes.front().text;
  EXPECT_FALSE(std::filesystem::exists(Path("RO.WAV")));
  EXPECT_EQ(ReadBytes(Path("RENAMED.WAV")), bytes);
  EXPECT_TRUE(IsShown(Path("RENAMED.WAV")));
  EXPECT_EQ(pWave->GetLength(), 2000);
}

TEST_F(ProtectedFilesTest, SaveAsOverAProtectedFileOrAFolder)
{
  StartEmpty();
  WriteWav(Path("TAKE.WAV"), 2, 3000);
  WriteWav(Path("RO.WAV"), 1, 2000);
  WriteWav(Path("PLAIN.WAV"), 1, 2000);
  std::filesystem::create_directory(Path("FOLDER.WAV"));
  const std::vector<uint8_t> ro = ReadBytes(Path("RO.WAV"));
  OrvaFileFaults faults;
  faults.writeProtected = {Path("RO.WAV")};
  CFileFaults scope(faults);
  ASSERT_NE(Open(Path("PLAIN.WAV")), nullptr);
  CWaveWnd* pTake = Open(Path("TAKE.WAV"));
  ASSERT_NE(pTake, nullptr);

  // A folder takes the name: one box, no question.
  auto boxes = NameByMenu(pTake, ID_FILE_SAVE_AS, dir.string(), "FOLDER.WAV", {IDYES});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Couldn't open a file " + Path("FOLDER.WAV") + ".\nIt is a folder, not a file.");
  EXPECT_TRUE(std::filesystem::is_directory(Path("FOLDER.WAV")));

  // A protected file: its own question, No by default; No keeps it.
  const std::string question = "The file " + Path("RO.WAV") + " is write-protected. Replace it anyway?";
  boxes = NameByMenu(pTake, ID_FILE_SAVE_AS, dir.string(), "RO.WAV", {IDNO});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, question);
  EXPECT_EQ(boxes[0].type & MB_DEFMASK, UINT(MB_DEFBUTTON2));
  EXPECT_EQ(ReadBytes(Path("RO.WAV")), ro);
  EXPECT_TRUE(IsShown(Path("TAKE.WAV")));

  boxes = NameByMenu(pTake, ID_FILE_SAVE_AS, dir.string(), "RO.WAV", {IDYES});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, question);
  EXPECT_EQ(ReadBytes(Path("RO.WAV")), ReadBytes(Path("TAKE.WAV")));
  EXPECT_TRUE(IsShown(Path("RO.WAV")));
}

// Paste insert, over and fill into a file the user may not write: each says so in one box of the
// shape every edit uses (the file, then the cause), and the file keeps every byte.
TEST_F(ProtectedFilesTest, PastesIntoAProtectedFileSayWhyAsEveryEditDoes)
{
  StartEmpty();
  const OrvaFileFaults faults = WriteOtherAndProtected(20000);
  const std::vector<uint8_t> ro = ReadBytes(Path("RO.WAV"));
  CFileFaults scope(faults);
  CWaveWnd* pOther = Open(Path("OTHER.WAV"));
  CWaveWnd* pRo = Open(Path("RO.WAV"));
  ASSERT_TRUE(pOther && pRo);
  ChooseCommand(ID_WINDOW_TILE_ROWS);
  // The tiled windows share the block dragged in one of them.
  ClickCaption(pRo);
  ASSERT_EQ(Active(), pRo);
  DragBlock(pRo);
  ASSERT_TRUE(pRo->HasBlock());
  ClickCaption(pOther);
  ASSERT_EQ(Active(), pOther);
  ASSERT_TRUE(pOther->HasBlock());
  EXPECT_EQ(ChooseCommand(ID_CHART_COPY) & MF_GRAYED, 0);
  const std::string denied = "Error occured while writing the file " + Path("RO.WAV") +
                             ".\nAccess is denied: the file or its disk is write-protected.";
  ClickCaption(pRo);
  ASSERT_TRUE(pRo->HasBlock());
  for (UINT nID : {ID_CHART_PASTE_INSERT, ID_CHART_PASTE_OVER, ID_CHART_PASTE_FILL}) {
    SCOPED_TRACE(nID);
    COrvaMessageBoxScript boxes;
    EXPECT_EQ(ChooseCommand(nID, FALSE, FALSE) & MF_GRAYED, 0);
    Pump();
    ASSERT_EQ(boxes.Boxes().size(), 1u) << boxes.LastText();
    EXPECT_EQ(boxes.LastText(), denied);
    EXPECT_EQ(ReadBytes(Path("RO.WAV")), ro);
  }
}

}  // namespace
