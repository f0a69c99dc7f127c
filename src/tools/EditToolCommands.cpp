// The commands of the editing tools on the active wave window.
#include "tools/ToolCommands.h"

#include "platform/afxwin/CmdUI.h"
#include "shell/MainFrame.h"
#include "tools/CrossfadeCutDialog.h"
#include "tools/CrossfadeDlg.h"
#include "tools/FindPatternDlgBase.h"
#include "tools/SmartCutDialog.h"
#include "tools/SmartMuteDlg.h"
#include "ui/MessageBoxes.h"
#include "windows/WaveWnd.h"

namespace {

CWaveWnd* ActiveWave()
{
  CMainFrame* pFrame = GetMainFrame();
  // The cast gives null when no chart is active or when the active one is not a wave window, and
  // the handlers pass that null on to their tools.
  return pFrame ? dynamic_cast<CWaveWnd*>(pFrame->GetActiveChart()) : nullptr;
}

}  // namespace

void CToolCommands::OnSmartCut()
{
  CSmartCutDialog::OnSmartCut(ActiveWave());
}

void CToolCommands::OnSmartMute()
{
  CSmartMuteDlg::OnSmartMute(ActiveWave());
}

void CToolCommands::OnCrossfadeCut()
{
  CCrossfadeCutDialog::OnCrossfadeCut(ActiveWave());
}

void CToolCommands::OnCrossfade()
{
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame) return;
  // Checked here so that the user gets a message; OnInitDialog of the dialog makes the same test
  // but closes without one.
  if (!pFrame->GetSourceWnd() || !pFrame->GetDestinationWnd()) {
    ErrorBoxId(5083);
    return;
  }
  DoCrossfade(pFrame);
}

void CToolCommands::OnFindPattern()
{
  CFindPatternDlgBase::OnFindPattern(ActiveWave());
}

void CToolCommands::OnUpdateWaveTool(CCmdUI* pCmdUI)
{
  // Greys the command out unless a wave window is active.
  pCmdUI->Enable(ActiveWave() != nullptr);
}
