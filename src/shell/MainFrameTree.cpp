// File > Open audio tree.
#include "shell/AudioTreeDlg.h"
#include "shell/MainFrame.h"
#include "filerecords/SoundFileManager.h"
#include "ui/MessageBoxes.h"
#include "ui/ProgramState.h"
#include "windows/FilePrompts.h"

namespace {

// Help context of the open prompt, in effect only while that prompt is up.
const int kPromptHelpContext = 20115;

}  // namespace

void CMainFrame::OnOpenAudioTree()
{
  // A set flag means m_strAudioTreePath already names the file, so the prompt is skipped. The flag
  // serves one call, as both ways on from here clear it.
  if (!m_bReopenAudioTree) {
    m_strAudioTreePath.Empty();
    g_nHelpKind = 1;
    g_nHelpId = kPromptHelpContext;
    char path[260] = "";
    BOOL bChosen = PromptForOpenFile(path, this, LoadProgramString(5095), nullptr, "sfm", nullptr,
                                     "Sound file manager files (*.sfm)|*.sfm|", 1, PROMPT_SHOW_DELETE);
    // Reset before the answer is tested, so that a cancelled prompt clears the help context too.
    g_nHelpKind = 0;
    g_nHelpId = 0;
    if (!bChosen) {
      m_bReopenAudioTree = FALSE;
      return;
    }
    m_strAudioTreePath = path;
  }
  m_bReopenAudioTree = FALSE;
  CSoundFileManager tree;
  if (tree.Open(m_strAudioTreePath) != TreeOpenResult::Ok) return;
  tree.Verify();
  {
    // The inner block destroys the dialog, which was given the address of the tree, before the
    // tree is closed.
    CAudioTreeDlg dialog(this, &tree, m_strAudioTreePath);
    dialog.DoModal();
  }
  tree.Close();
}
