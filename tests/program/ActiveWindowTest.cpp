// Commands reached through the frame's menus, the keys and the button bar act on the window shown
// active, with several files open; a greyed command cannot run.
#include "ProgramTestSupport.h"

#include "platform/user/MessageBox.h"
#include "resources/resource.h"
#include "shell/ButtonBar.h"
#include "shell/SynchronizationDlg.h"
#include "windows/FileInfoDlg.h"

using namespace program_test;

namespace {

class ActiveWindowTest : public ProgramTest {
 protected:
  // Two tiled files, the second made active by a click on its caption after a dialog (Window >
  // Synchronization, OK) left the frame's saved focus on the first.
  void TwoTiled()
  {
    StartEmpty();
    WriteWav(Path("A.WAV"), 1);
    WriteWav(Path("B.WAV"), 1);
    a = Open(Path("A.WAV"));
    b = Open(Path("B.WAV"));
    ASSERT_TRUE(a && b);
    Frame()->SetSourceWnd(a);
    ChooseCommand(ID_WINDOW_TILE_ROWS);
    ClickCaption(a);
    {
      CDialogScript script;
      script.Then(IDD_SYNCHRONIZATION, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
      ChooseCommand(ID_SYNC_DIALOG, FALSE, FALSE);
    }
    ClickCaption(b);
    ASSERT_EQ(Active(), b);
    hashA = HashOf(Path("A.WAV"));
    hashB = HashOf(Path("B.WAV"));
  }
  CWaveWnd* a = nullptr;
  CWaveWnd* b = nullptr;
  uint64_t hashA = 0, hashB = 0;
};

TEST_F(ActiveWindowTest, MenuCommandsChangeOnlyTheActiveFile)
{
  TwoTiled();
  COrvaMessageBoxScript boxes;
  struct Case {
    const char* name;
    std::function<void()> act;
  };
  std::vector<Case> cases = {
    {"Toolbox > Reverse", [this] { ChooseCommand(304); }},
    {"Toolbox > Maximize", [this] { ChooseCommand(301); }},
    {"Alt+E, E (Edit > Mute)",
     [this] {
       Keys({'E', 'E'}, TRUE);
     }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.Answer(IDYES);
    c.act();
    EXPECT_EQ(Active(), b);
    EXPECT_EQ(HashOf(Path("A.WAV")), hashA);
    EXPECT_NE(HashOf(Path("B.WAV")), hashB);
    hashB = HashOf(Path("B.WAV"));
  }
  EXPECT_FALSE(boxes.Boxes().empty());
}

TEST_F(ActiveWindowTest, OpeningTheMenuBarKeepsTheActiveChildAndItsFocus)
{
  TwoTiled();
  // Alt alone, then Escape: the menu bar was used and left.
  Keys({VK_ESCAPE}, TRUE);
  EXPECT_EQ(Active(), b);
  ChooseCommand(ID_FILE_INFO, TRUE);
  EXPECT_EQ(Active(), b);
  EXPECT_TRUE(::GetFocus() == b->m_hWnd || ::IsChild(b->m_hWnd, ::GetFocus()));
  // The first click into the other chart after the menu closed activates it.
  POINT p = OrvaClientCenter(a->m_hWnd);
  OrvaClick(p.x, p.y);
  Pump();
  EXPECT_EQ(Active(), a);
}

TEST_F(ActiveWindowTest, BarButtonsActOnTheActiveWindow)
{
  TwoTiled();
  HWND hBar = Frame()->GetButtonBar()->m_hWnd;
  // (i): File info of the active file.
  std::string shown;
  {
    CDialogScript script;
    script.Then(IDD_FILE_INFO, [&shown](HWND hDlg) {
      shown = CDialogScript::GetText(hDlg, IDC_FILE_INFO_NAME);
      ::PostMessageA(hDlg, WM_COMMAND, IDCANCEL, 0);
    });
    POINT p = OrvaClientCenter(::GetDlgItem(hBar, 109 /* (i) */));
    OrvaClick(p.x, p.y);
    Pump();
    EXPECT_TRUE(script.Finished());
  }
  EXPECT_NE(shown.find("B.WAV"), std::string::npos) << shown;
  EXPECT_EQ(Active(), b);
}

}  // namespace
