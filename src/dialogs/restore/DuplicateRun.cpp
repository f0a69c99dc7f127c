// Restore > Duplicate: the source copied byte for byte as the result, optionally with an empty
// detection file, registered as kind 12 when the source is registered.
#include "dialogs/restore/DeClickRun.h"
#include "dialogs/process/OutputChooser.h"
#include "dialogs/process/RunResult.h"
#include "shell/MainFrame.h"
#include "filerecords/HistoryItem.h"
#include "ui/MessageBoxes.h"
#include "fileui/FileCopies.h"
#include "windows/WaveWnd.h"

namespace {

enum { kOutputTitleId = 5056, kEmptyDetectionId = 5260 };

}  // namespace

void OnRestoreDuplicate(CWaveWnd* pWnd)
{
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame || !pWnd) return;
  CString strSource = pWnd->GetPathName();
  if (!pWnd->IsRegistered()) {
    CString strName = pFrame->m_strDefaultWaveName;
    if (!COutputChooser::Choose(pWnd, kOutputTitleId, strName, OutputFiles::wave, OutputRefused::end,
                                [&](const CString& strChosen) {
                                  return COutputChooser::CheckAgainstSource(strSource, strChosen) &&
                                         pFrame->CheckOverwrite(strChosen, TRUE) == 0;
                                }))
      return;
    pFrame->SetDefaultNames(strName);
  }
  const CString strResult = pFrame->m_strDefaultWaveName, strDetection = pFrame->m_strDefaultDetName;
  const BOOL bDetection = QuestionBoxId(kEmptyDetectionId, 0) == IDYES;

  // A failed copy or detection file ends the command with its message; nothing is registered.
  if (CopyFileWithProgress(strSource, strResult) != 0) return;
  const int nLength = pWnd->GetLength();
  if (bDetection && WriteZeroFile(strDetection, nLength, -1) != nLength) return;
  const CRunResult run(CRunResult::done);
  CChartWnd* pResult = run.Show(strResult, EChartKind::wave);
  if (bDetection) run.Show(strDetection, EChartKind::detection);
  run.Register(pWnd, strResult, HISTORY_DUPLICATE, nullptr, TRUE);
  if (auto* pWave = dynamic_cast<CWaveWnd*>(pResult)) pFrame->SetDestinationWnd(pWave);
}
