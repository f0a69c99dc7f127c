/*
 * Opens the filter builder dialog from four menu commands, each with its own template. Two of them
 * just require a source window and show the dialog; the other two go through RunForm, which
 * prepares a destination first and, after a run, shows the result files and activates the
 * destination window.
 */
#include "filterbuilder/FilterBuilderCommands.h"

#include "dialogs/DialogCommands.h"
#include "filterbuilder/FilterBuilderDlg.h"
#include "platform/afxwin/CmdUI.h"
#include "shell/MainFrame.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"
#include "windows/WaveWnd.h"

BEGIN_MESSAGE_MAP(CFilterBuilderCommands, CCmdTarget)
ON_COMMAND(ID_RESTORE_FILTER_BUILDER, OnFilterBuilder)
ON_COMMAND(ID_TEST_MYFILTER, OnTestMyFilter)
ON_COMMAND(ID_RESTORE_MYFILTER, OnMyFilter)
ON_COMMAND(ID_FILTER_BUILDER_FILES, OnFilterBuilderFiles)
ON_UPDATE_COMMAND_UI(ID_RESTORE_FILTER_BUILDER, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(ID_TEST_MYFILTER, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(ID_RESTORE_MYFILTER, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(ID_FILTER_BUILDER_FILES, OnUpdateEnabled)
END_MESSAGE_MAP()

CCmdTarget* GetFilterBuilderCommands()
{
  // A single instance is made on the first call and lives until the program ends, so callers must
  // not delete it.
  static CFilterBuilderCommands target;
  return &target;
}

void CFilterBuilderCommands::OnUpdateEnabled(CCmdUI* pCmdUI)
{
  // The commands stay enabled throughout; their conditions are tested when a command runs.
  pCmdUI->Enable(TRUE);
}

void CFilterBuilderCommands::OnFilterBuilder()
{
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame) return;
  if (!pFrame->GetSourceWnd()) {
    ErrorBoxId(5259);
    return;
  }
  CFilterBuilderDlg dialog(IDD_FILTER_BUILDER, nullptr);
  dialog.DoModal();
}

void CFilterBuilderCommands::OnTestMyFilter()
{
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame) return;
  CWaveWnd* pSource = GetSourceWndOrSay(pFrame, 5259);
  if (!pSource) return;
  CFilterBuilderDlg dialog(IDD_MYFILTER_TEST, pSource);
  dialog.DoModal();
}

namespace {

// Forms 11072 and 302: a run into the prepared destination; its files are shown afterwards.
void RunForm(UINT nTemplate)
{
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame) return;
  CWaveWnd* pSource = pFrame->GetSourceWnd();
  CString strDestination;
  CWaveWnd* pDestination = nullptr;
  if (!pFrame->PrepareProcessing(pSource, strDestination, pDestination)) return;
  CFilterBuilderDlg dialog(nTemplate, pSource, pDestination);
  dialog.SetDestination(strDestination);
  // Another way of closing the dialog leaves the windows as they were.
  if (dialog.DoModal() != IDC_FB_PROCESS) return;
  for (const CString& strPath : dialog.m_resultFiles)
    pFrame->ShowRunResult(strPath,
                          GetFileKind(strPath) == FILE_KIND_DET ? EChartKind::detection : EChartKind::wave);
  // Change in the dialog may have sent the result elsewhere.
  strDestination = dialog.GetDestination();
  CChartWnd* pWnd = pFrame->FindChildByPath(strDestination);
  // A window already showing the destination is reused; otherwise the file is opened, provided
  // that the run left one.
  if (!pWnd && FileExists(strDestination)) pWnd = pFrame->OpenFile(strDestination, FALSE);
  // The cast gives null for a missing window as well as for one that is no wave window, so neither
  // becomes the destination.
  if (CWaveWnd* pWave = dynamic_cast<CWaveWnd*>(pWnd)) {
    pFrame->SetDestinationWnd(pWave);
    pFrame->ActivateDestinationWnd();
  }
}

}  // namespace

void CFilterBuilderCommands::OnMyFilter()
{
  RunForm(IDD_MYFILTER);
}

void CFilterBuilderCommands::OnFilterBuilderFiles()
{
  RunForm(IDD_FILTER_BUILDER_ALL);
}
