// The edits made through their dialogs, killed (SIGKILL) half way through their writes into the
// user's file in a child that runs the program: the next opening of the file warns that the edit did
// not finish; the same edit run to its end leaves no mark.
#include "ProgramTestSupport.h"

#include "dialogs/conversions/ChangeSpeedDlg.h"
#include "dialogs/toolbox/FadeDlg.h"
#include "platform/user/MessageBox.h"

using namespace program_test;

namespace {

class KilledDialogEditsTest : public ProgramTest {
 protected:
  struct Edit {
    const char* name;
    UINT nID;
    int nTemplate;
    BOOL bStaysOpen;  // a tool beside the windows rather than a modal dialog
    int nKillAtWrite;
  };

  // Opens the file beside the windows open, its window active, marked as the processing source, with
  // the block given.
  CWaveWnd* OpenEdited(const std::string& path, int nFirst, int nCount)
  {
    CWaveWnd* pWave = Open(path);
    if (!pWave) return nullptr;
    ChooseCommand(ID_WINDOW_TILE_ROWS);
    ClickCaption(pWave);
    if (Active() != pWave) return nullptr;
    if (Frame()->GetSourceWnd() != pWave) {
      const POINT pt = OrvaClientCenter(OrvaFindControl(pWave->m_hWnd, IDC_SOURCE_TOGGLE));
      OrvaClick(pt.x, pt.y);
      Pump();
      if (Frame()->GetSourceWnd() != pWave) return nullptr;
    }
    pWave->SetCursor(nFirst, CursorMove::redraw);
    pWave->SetBlock(nFirst, nFirst + nCount - 1, Redraw::yes);
    return pWave;
  }

  // Chooses the edit's menu item and presses OK in its dialog (a tool is closed afterwards).
  void Run(const Edit& edit)
  {
    CDialogScript script;
    if (!edit.bStaysOpen) script.Then(edit.nTemplate, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
    EXPECT_EQ(ChooseCommand(edit.nID, FALSE, FALSE) & MF_GRAYED, 0) << edit.name;
    Pump();
    if (HWND hTool = edit.bStaysOpen ? OrvaFindDialog(edit.nTemplate) : nullptr) {
      CDialogScript::Press(hTool, IDOK);
      Pump();
      if (OrvaFindDialog(edit.nTemplate)) CDialogScript::Press(hTool, IDCANCEL);
      Pump();
    }
    EXPECT_TRUE(script.Finished() && !OrvaFindDialog(edit.nTemplate)) << edit.name;
  }
};

TEST_F(KilledDialogEditsTest, EditsKilledHalfWayAreReportedWhenTheFileIsOpenedAgain)
{
  // A fade takes its default second at the file's start or end; Smart Mute takes the block; Change
  // speed rewrites the header (killed before its first write, the file is as it was).
  const Edit edits[] = {
    {"FADEIN.WAV", ID_TOOLBOX_FADE_IN, IDD_FADE_IN, FALSE, 5},
    {"FADEOUT.WAV", ID_TOOLBOX_FADE_OUT, IDD_FADE_OUT, FALSE, 5},
    {"SMARTMUTE.WAV", ID_TOOLBOX_SMART_MUTE, 351, TRUE, 3},
    {"CHANGESPEED.WAV", ID_TOOLBOX_CHANGE_SPEED, IDD_CHANGE_SPEED, FALSE, 1},
  };
  WriteWav(Path("OTHER.WAV"), 1, 20000);
  for (const Edit& edit : edits) {
    const std::string wave = Path(edit.name);
    WriteWav(wave, 2, 16, 22050, 200000, [](int f, int c) { return (f * 7 + c * 3) % 24000 - 12000; });
    const std::vector<uint8_t> original = ReadBytes(wave);
    const int status = RunKilledAtWrite(
      edit.name, edit.nKillAtWrite,
      [&] {
        StartEmpty();
        return Open(Path("OTHER.WAV")) && OpenEdited(wave, 60000, 130000);
      },
      [&] { Run(edit); });
    ASSERT_TRUE(KilledBySigkill(status)) << edit.name << " " << status;
    EXPECT_TRUE(ReadBytes(wave) != original || edit.nKillAtWrite == 1) << edit.name;
    EXPECT_TRUE(std::filesystem::exists(wave + ".orvaedit")) << edit.name;
  }

  StartEmpty();
  ASSERT_NE(Open(Path("OTHER.WAV")), nullptr);
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.name);
    const std::string wave = Path(edit.name);
    COrvaMessageBoxScript boxes;
    CWaveWnd* pWave = OpenEdited(wave, 10000, 30000);
    ASSERT_NE(pWave, nullptr);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.LastText().rfind(UnfinishedEditWarning(wave), 0), 0u) << boxes.LastText();
    EXPECT_FALSE(std::filesystem::exists(wave + ".orvaedit"));
    const std::vector<uint8_t> before = ReadBytes(wave);
    Run(edit);
    EXPECT_TRUE(ReadBytes(wave) != before);
    EXPECT_FALSE(std::filesystem::exists(wave + ".orvaedit"));
    pWave->DestroyWindow();
    OrvaRunUntilIdle();
  }
}

}  // namespace
