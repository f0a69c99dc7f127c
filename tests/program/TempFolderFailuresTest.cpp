// A temporary folder that refuses new files or whose disk is full: the start says so once, naming the
// folder and where another is chosen; each command that needs a temporary file says so in one box,
// naming the folder, and changes nothing.
#include "ProgramTestSupport.h"

#include "dialogs/toolbox/FadeDlg.h"
#include "platform/user/MessageBox.h"
#include "tests/support/FileFaults.h"
#include "windows/ScaleDlg.h"

#include <set>

using namespace program_test;

namespace {

class TempFolderFailuresTest : public ProgramTest {
 protected:
  std::string TempFolder() const { return (dir / "tmp").string() + "/"; }
  // SOURCE.WAV (stereo, 60000 frames) opened beside OTHER.WAV, active.
  CWaveWnd* OpenSource()
  {
    WriteWav(Path("SOURCE.WAV"), 2, 16, 22050, 60000,
             [](int f, int c) { return (f * 37 + c * 5) % 16000 - 8000; });
    WriteWav(Path("OTHER.WAV"), 1, 20000);
    CWaveWnd* pOther = Open(Path("OTHER.WAV"));
    CWaveWnd* pWave = Open(Path("SOURCE.WAV"));
    if (!pOther || !pWave) return nullptr;
    ChooseCommand(ID_WINDOW_TILE_ROWS);
    ClickCaption(pWave);
    return Active() == pWave ? pWave : nullptr;
  }
  // The command over the block [20000, 30000) from its menu, with its dialog's OK.
  void Run(CWaveWnd* pWave, UINT nID)
  {
    pWave->SetBlock(20000, 29999, Redraw::yes);
    pWave->SetCursor(40000, CursorMove::redraw);
    CDialogScript script;
    const int nTemplate = TemplateOf(nID);
    const bool bStaysOpen = nID == ID_TOOLBOX_SMART_MUTE;
    if (nTemplate && !bStaysOpen) script.Then(nTemplate, Ok);
    EXPECT_EQ(ChooseCommand(nID, FALSE, FALSE) & MF_GRAYED, 0);
    Pump();
    // A tool stays open beside the windows: its OK is pressed once it is up.
    if (HWND hTool = bStaysOpen ? OrvaFindDialog(nTemplate) : nullptr) {
      Ok(hTool);
      Pump();
      CDialogScript::Press(hTool, IDCANCEL);
      Pump();
    }
    EXPECT_TRUE(script.Finished());
  }
  static int TemplateOf(UINT nID)
  {
    switch (nID) {
      case ID_WAVE_SCALE:
        return IDD_SCALE;
      case ID_TOOLBOX_FADE_IN:
        return IDD_FADE_IN;
      case ID_TOOLBOX_FADE_OUT:
        return IDD_FADE_OUT;
      case ID_TOOLBOX_SMART_MUTE:
        return 351;
      default:
        return 0;
    }
  }
  static void Ok(HWND hDlg)
  {
    if (OrvaFindDialog(IDD_SCALE) == hDlg) CDialogScript::SetText(hDlg, IDC_SCALE_FACTOR, "0.5");
    CDialogScript::Press(hDlg, IDOK);
  }
  std::set<std::string> FilesIn(const std::filesystem::path& folder) const
  {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      names.insert(entry.path().string());
    return names;
  }
  // One stop box that names the temporary folder and its cause; never a file of the user's.
  void ExpectTempFolderBox(const COrvaMessageBoxScript& boxes) const
  {
    ASSERT_EQ(boxes.Boxes().size(), 1u) << boxes.LastText();
    const auto& box = boxes.Boxes()[0];
    EXPECT_EQ(box.type & MB_ICONMASK, UINT(MB_ICONSTOP));
    EXPECT_NE(box.text.find("temporary file in the folder " + TempFolder()), std::string::npos) << box.text;
    EXPECT_NE(box.text.find("write-protected"), std::string::npos) << box.text;
    EXPECT_NE(box.text.find("Options > Hardware"), std::string::npos) << box.text;
    EXPECT_EQ(box.text.find("SOURCE.WAV"), std::string::npos) << box.text;
  }
};

TEST_F(TempFolderFailuresTest, StartAndEachCommandSayOnceThatTheFolderRefusesFiles)
{
  CFileFaults faults(CFileFaults::WriteProtectedFolder(TempFolder()));
  {
    COrvaMessageBoxScript boxes;
    StartEmpty();
    ExpectTempFolderBox(boxes);
  }
  CWaveWnd* pWave = OpenSource();
  ASSERT_NE(pWave, nullptr);
  const std::vector<uint8_t> original = ReadBytes(Path("SOURCE.WAV")), other = ReadBytes(Path("OTHER.WAV"));
  const std::set<std::string> files = FilesIn(dir);
  const std::pair<const char*, UINT> commands[] = {
    {"Copy", ID_CHART_COPY},
    {"Cut", ID_CHART_CUT},
    {"Mute", ID_WAVE_MUTE},
    {"Reverse", ID_WAVE_REVERSE},
    {"Maximize", ID_WAVE_MAXIMIZE},
    {"Scale", ID_WAVE_SCALE},
    {"Fade in", ID_TOOLBOX_FADE_IN},
    {"Fade out", ID_TOOLBOX_FADE_OUT},
    {"Smart mute", ID_TOOLBOX_SMART_MUTE},
  };
  for (const auto& [name, nID] : commands) {
    SCOPED_TRACE(name);
    COrvaMessageBoxScript boxes;
    Run(pWave, nID);
    ExpectTempFolderBox(boxes);
    EXPECT_EQ(ReadBytes(Path("SOURCE.WAV")), original);
    EXPECT_EQ(pWave->GetLength(), 60000);
    EXPECT_EQ(FilesIn(dir), files);
  }
  EXPECT_EQ(ReadBytes(Path("OTHER.WAV")), other);

  // Once the folder takes files again, Copy makes the paste buffer that the start could not.
  OrvaSetFileFaults(OrvaFileFaults());
  COrvaMessageBoxScript boxes;
  pWave->SetBlock(0, 999, Redraw::yes);
  ChooseCommand(ID_CHART_COPY);
  EXPECT_EQ(ChooseCommand(ID_CHART_PASTE_INSERT, TRUE) & MF_GRAYED, 0);
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
}

// The temporary folder on a disk of its own, full, while the user's disk has room: the edits whose
// copies go there name the folder, not the user's file.
TEST_F(TempFolderFailuresTest, AFullTemporaryFolderOnADiskOfItsOwnIsNamed)
{
  char folder[] = "/dev/shm/orva_temp_XXXXXX";
  if (!::mkdtemp(folder)) GTEST_SKIP() << "no second disk";
  struct Removal {
    std::string path;
    ~Removal() { std::filesystem::remove_all(path); }
  } removal{folder};
  if (OrvaSameDisk(folder, dir.c_str())) GTEST_SKIP() << "no second disk";
  const std::string temp = std::string(folder) + "/";
  ::setenv("TMPDIR", folder, 1);
  StartEmpty();
  ASSERT_EQ(std::string(g_strTempFolder), temp);
  CWaveWnd* pWave = OpenSource();
  ASSERT_NE(pWave, nullptr);
  const std::vector<uint8_t> original = ReadBytes(Path("SOURCE.WAV"));
  const struct {
    const char* name;
    UINT nID;
    LONGLONG nFree;
  } rows[] = {
    {"Copy", ID_CHART_COPY, 0},
    {"Mute", ID_WAVE_MUTE, 0},
    {"Reverse", ID_WAVE_REVERSE, 0},
    {"Fade in", ID_TOOLBOX_FADE_IN, 0},
    // Room for the undo copy but not for the faded copy.
    {"Fade in", ID_TOOLBOX_FADE_IN, 45000},
    {"Fade out", ID_TOOLBOX_FADE_OUT, 45000},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " with " + std::to_string(row.nFree) + " bytes free");
    COrvaMessageBoxScript boxes;
    {
      CFileFaults faults(CFileFaults::FullDisk(temp, row.nFree));
      Run(pWave, row.nID);
    }
    ASSERT_EQ(boxes.Boxes().size(), 1u) << boxes.LastText();
    EXPECT_EQ(boxes.LastText(), "There is not enough disk space to create the temporary file.\n" + temp);
    EXPECT_EQ(ReadBytes(Path("SOURCE.WAV")), original);
  }
}

}  // namespace
