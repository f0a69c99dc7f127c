/*
 * Carries one conversion of a whole file from the menu command to the shown result. The
 * ConversionCommand supplies what differs between conversions, and the order of the steps is fixed
 * here. Leaving before the conversion starts creates no file.
 */
#include "dialogs/conversions/ConversionRun.h"

#include "core/WaveFile.h"
#include "dialogs/process/ProcessDlg.h"
#include "dialogs/process/RunResult.h"
#include "shell/MainFrame.h"
#include "filerecords/HistoryItem.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"
#include "windows/WaveWnd.h"

void RunConversionCommand(const ConversionCommand& command)
{
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame) return;
  CWaveWnd* pSource = nullptr;
  CWaveWnd* pDestination = nullptr;
  CString strDestination;
  if (!pFrame->PrepareProcessing(pSource, strDestination, pDestination)) return;
  pSource = pFrame->GetSourceWnd();
  if (!pSource) return;
  if (command.isRefused(pSource->GetWaveFile())) {
    ErrorBoxId(command.nRefusedId);
    return;
  }
  std::unique_ptr<CProcessDlg> pDialog = command.makeDialog(pSource);
  pDialog->SetDestination(strDestination);
  if (pDialog->DoModal() != IDOK) return;
  const CString strResult = pDialog->GetDestination();
  // The dialog is destroyed before the conversion starts, so its result name is copied out first.
  pDialog.reset();

  // Must be asked before Open, which creates the file; afterwards the answer could not tell an old
  // file from a new one.
  const BOOL bExisted = FileExists(strResult);
  // Stays -1 when the file cannot be opened, which is then reported as a failure.
  int nResult = -1;
  {
    CWaveFile result;
    if (result.Open(strResult, DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE)) {
      nResult = command.convert(pSource->GetWaveFile(), result, pSource);
      result.Close();
    }
  }
  const CRunResult run(nResult == 0   ? CRunResult::done
                       : nResult == 1 ? CRunResult::cancelled
                                      : CRunResult::failed);
  run.Report();
  run.RemoveUnwritten(strResult, bExisted);
  CHistoryItem& record = command.defaults();
  run.Register(pSource, strResult, command.nKind, record.GetBlob(), TRUE);
  if (auto* pWave = dynamic_cast<CWaveWnd*>(run.Show(strResult, EChartKind::wave))) {
    pFrame->SetDestinationWnd(pWave);
    pFrame->ActivateDestinationWnd();
  }
}
