// The frame's side of Restore > DeClick, ReTouch, Test > DeClick and Duplicate: the source window,
// the register question, the destination and the default names, then the window's run.
#include "dialogs/restore/DeClickRun.h"
#include "dialogs/DialogCommands.h"
#include "shell/MainFrame.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"
#include "windows/WaveWnd.h"

namespace {

enum {
  kNoSourceId = 5012,
  kNoDetectionWindowId = 5013,
  kNoDestinationId = 5014,
  kActiveNotDefaultId = 5015,
  kNoDefaultDetectionId = 5016
};

// The source window with its destination prepared and the default names set from it; NULL (after
// the message) when the run may not start.
CWaveWnd* PrepareRestore(CMainFrame* pFrame, RegisterPrompt prompt)
{
  CString strDestination;
  CWaveWnd* pSource = PrepareSourceAndDestination(pFrame, strDestination, kNoSourceId, prompt);
  if (pSource) pFrame->SetDefaultNames(strDestination);
  return pSource;
}

}  // namespace

void CDialogCommands::OnRestoreDeClick()
{
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame) return;
  if (CWaveWnd* pSource = PrepareRestore(pFrame, RegisterPrompt::Ask)) {
    ::OnRestoreDeClick(pSource);
    pFrame->ActivateDestinationWnd();
  }
}

void CDialogCommands::OnTestDeClick()
{
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame) return;
  CWaveWnd* pSource = GetSourceWndOrSay(pFrame, kNoSourceId);
  if (!pSource) return;
  pFrame->m_bSkipRegisterPrompt = FALSE;
  ::OnTestDeClick(pSource);
}

void CDialogCommands::OnRestoreDuplicate()
{
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame) return;
  if (CWaveWnd* pSource = PrepareRestore(pFrame, RegisterPrompt::Skip)) {
    ::OnRestoreDuplicate(pSource);
    pFrame->ActivateDestinationWnd();
  }
}

void CDialogCommands::OnRestoreReTouch()
{
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame) return;
  if (!pFrame->GetSourceWnd()) {
    ErrorBoxId(kNoSourceId);
    return;
  }
  if (!pFrame->HasDetectionWindows()) {
    ErrorBoxId(kNoDetectionWindowId);
    return;
  }
  if (!pFrame->GetDestinationWnd()) {
    ErrorBoxId(kNoDestinationId);
    return;
  }
  CChartWnd* pActive = pFrame->GetActiveChart();
  if (pActive && pActive->GetKind() != 'W') {
    if (!SamePath(pActive->GetPathName(), pFrame->m_strDefaultDetName)) {
      ErrorBoxId(kActiveNotDefaultId);
      return;
    }
  } else if (!pFrame->GetDefaultDetWnd()) {
    ErrorBoxId(kNoDefaultDetectionId);
    return;
  }
  if (CWaveWnd* pSource = PrepareRestore(pFrame, RegisterPrompt::Ask)) {
    ::OnRestoreReTouch(pSource);
    pFrame->ActivateDestinationWnd();
  }
}
