// The dialog script answers a modal dialog by its template id while the program's loop runs.
#include "ShellTestSupport.h"

#include "tests/support/DialogScript.h"
#include "windows/GoToDlg.h"
#include "windows/WaveWnd.h"

// Opens a ten-second mono file, queues an answer for dialog 271, sends the command that raises it,
// then checks where the answer put the cursor.
TEST_F(ShellTest, DialogScriptAnswersTheDialogOfItsTemplate)
{
  WriteWav(Path("a.wav"), 1, 16, 22050, 22050 * 10, [](int, int) { return 0; });
  ASSERT_TRUE(Start({Path("a.wav")}));
  CWaveWnd* pWave = dynamic_cast<CWaveWnd*>(Frame()->GetActiveChart());
  ASSERT_NE(pWave, nullptr);
  int nTemplate = 0;
  CDialogScript script;
  // Queued before the command goes out, since SendMessage returns only once the command is
  // handled.
  script.Then(271, [&](HWND hDlg) {
    nTemplate = OrvaDialogTemplateId(hDlg);
    CDialogScript::SetText(hDlg, IDC_GOTO_TEXT, "50%");
    CDialogScript::Press(hDlg, IDOK);
  });
  Frame()->SendMessage(WM_COMMAND, ID_CHART_GO_TO, 0);
  OrvaRunUntilIdle();
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(nTemplate, 271);
  // 50% of 220500 frames is frame 110250.
  EXPECT_EQ(pWave->GetCursor(), 22050 * 5);
  // A window that is no dialog gives 0.
  EXPECT_EQ(OrvaDialogTemplateId(Frame()->m_hWnd), 0);
  EXPECT_EQ(OrvaFindDialog(271), nullptr);
}
