// Restore > Suppress lead vocal of the whole source file into the destination. A source that is not
// stereo is refused before the dialog; the destination is written anew. No history record.
#include "core/ProcessRunner.h"
#include "core/WaveFile.h"
#include "dialogs/DialogCommands.h"
#include "dialogs/process/RunResult.h"
#include "dialogs/restore/SuppressVocalDlg.h"
#include "platform/base/Files.h"
#include "processors/SuppressVocalSoundProcessor.h"
#include "shell/MainFrame.h"
#include "ui/MessageBoxes.h"
#include "windows/WaveWnd.h"

namespace {
enum { kNoSourceId = 5259, kNotStereoId = 5444 };
}

void CDialogCommands::OnSuppressVocal()
{
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame) return;
  CWaveWnd* pSource = GetSourceWndOrSay(pFrame, kNoSourceId);
  if (!pSource) return;
  if (pSource->GetWaveFile().Header().m_nChannels != 2) {
    ErrorBoxId(kNotStereoId);
    return;
  }
  pFrame->PromptToRegister(pSource);
  CString strDestination;
  CWaveWnd* pDestination = nullptr;
  if (!pFrame->PrepareProcessing(pSource, strDestination, pDestination)) return;

  CSuppressVocalDlg dialog(pSource);
  dialog.SetDestination(strDestination);
  if (dialog.DoModal() != IDOK) return;
  const CString strResult = dialog.GetDestination();

  // A longer old destination would otherwise keep its tail.
  ::DeleteFileA(strResult);
  CProcessRunner runner(StartSuppressVocalProcessor());
  runner.m_pTitle = pSource;
  CSuppressVocalParams params(dialog.GetCommitted());
  if (runner.m_pProcessor) runner.m_pProcessor->SetParameters(&params);
  const CString strSource = pSource->GetPathName();
  const int nResult = runner.m_pProcessor ? runner.Run(strSource, strResult, TRUE, nullptr, FALSE) : 1;
  runner.TerminateProcessor();
  const CRunResult run(nResult == 0          ? CRunResult::done
                       : runner.m_bCancelled ? CRunResult::cancelled
                                             : CRunResult::failed);
  run.Report();
  if (auto* pWave = dynamic_cast<CWaveWnd*>(run.Show(strResult, EChartKind::wave))) {
    pFrame->SetDestinationWnd(pWave);
    pFrame->ActivateDestinationWnd();
  }
  run.NoteUnfinished(strSource, strResult);
}
