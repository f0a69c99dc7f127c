// The frame's side of Restore > DeHum and Restore > Test > DeHum: the source window, the register
// question and the destination, then the window's command.
#include "dialogs/restore/DeHumDlg.h"
#include "dialogs/DialogCommands.h"
#include "shell/MainFrame.h"
#include "ui/MessageBoxes.h"
#include "windows/WaveWnd.h"

namespace {

const UINT kNoSourceId = 5012;

}  // namespace

void CDialogCommands::OnRestoreDeHum()
{
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame) return;
  CString strDestination;
  CWaveWnd* pSource = PrepareSourceAndDestination(pFrame, strDestination, kNoSourceId, RegisterPrompt::Ask);
  if (!pSource) return;
  pFrame->SetDefaultNames(strDestination);
  ::OnRestoreDeHum(pSource, strDestination);
  pFrame->ActivateDestinationWnd();
}

void CDialogCommands::OnTestDeHum()
{
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame) return;
  CWaveWnd* pSource = GetSourceWndOrSay(pFrame, kNoSourceId);
  if (!pSource) return;
  pFrame->PromptToRegister(pSource);
  ::OnTestDeHum(pSource);
}
