/*
 * Chains run forms by posting WM_COMMAND to the main frame, with one static command waiting for
 * the way back.
 */
#include "dialogs/process/PendingCommand.h"

#include "shell/MainFrame.h"

void CPendingCommand::PostAndClear()
{
  const int nCommand = s_nCommand;
  // Cleared before posting, even without a frame, so a pending command is posted at most once.
  s_nCommand = -1;
  if (nCommand < 0) return;
  if (CMainFrame* pFrame = GetMainFrame()) pFrame->PostMessage(WM_COMMAND, WPARAM(nCommand), 0);
}

void CPendingCommand::Switch(int nThisCommand, int nOtherCommand)
{
  s_nCommand = nThisCommand;
  PostRun(nOtherCommand);
}

void CPendingCommand::PostRun(int nCommand)
{
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame) return;
  pFrame->m_bSkipRegisterPrompt = TRUE;
  pFrame->PostMessage(WM_COMMAND, WPARAM(nCommand), 0);
}
