// Toolbox > Mix: the source window's file (input 1) and the destination window's file (input 2)
// mixed into "mixed.wav" beside input 1, or the file chosen in the dialog. No history record is
// written and the destination mark stays.
#include "core/WaveFile.h"
#include "dialogs/DialogCommands.h"
#include "dialogs/toolbox/MixDlg.h"
#include "dialogs/toolbox/MixRun.h"
#include "dialogs/process/RunResult.h"
#include "shell/MainFrame.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"
#include "ui/ProgressDlg.h"
#include "windows/WaveWnd.h"

namespace {
enum { kNeedsTwoFilesId = 5078, kNotCompatibleId = 5282 };
}

void CDialogCommands::OnToolboxMix()
{
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame) return;
  CWaveWnd* pSource = pFrame->GetSourceWnd();
  CWaveWnd* pSecond = pFrame->GetDestinationWnd();
  if (!pSource || !pSecond) {
    ErrorBoxId(kNeedsTwoFilesId);
    return;
  }
  if (!pSource->GetWaveFile().Header().IsSameFormat(pSecond->GetWaveFile().Header())) {
    ErrorBoxId(kNotCompatibleId);
    return;
  }
  pFrame->MDIActivate(pSource);

  const CString strInput1 = pSource->GetPathName();
  CMixDlg dialog(pSource);
  dialog.m_strInput2 = pSecond->GetPathName();
  dialog.m_strOutput = GetFolder(strInput1, TRUE) + "mixed.wav";
  if (dialog.DoModal() != IDOK) return;
  const CString strInput2 = dialog.m_strInput2, strOutput = dialog.m_strOutput;
  // The output is deleted before the mix: it may be neither input, and an existing file is replaced
  // only when the user agrees.
  if (pFrame->CheckTwoInputs(strInput1, strInput2, strOutput, TRUE, 0) != 0) return;
  if (pFrame->CheckOverwrite(strOutput, TRUE) != 0) return;

  int nResult;
  {
    CProgressDlg progress(pSource);
    nResult =
      RunMixFileToFile(strInput1, strInput2, strOutput, dialog.GetCommitted(), -1, -1, TRUE, &progress);
    progress.Close();
  }
  const CRunResult run(nResult == MIX_DONE        ? CRunResult::done
                       : nResult == MIX_CANCELLED ? CRunResult::cancelled
                                                  : CRunResult::failed);
  run.Report();
  run.ShowKept(strOutput);
  run.NoteUnfinished(strInput1, strOutput);
}
