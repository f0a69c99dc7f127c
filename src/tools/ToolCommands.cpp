#include "tools/ToolCommands.h"

#include "platform/afxwin/CmdUI.h"
#include "shell/MainFrame.h"
#include "tools/CrossfadeCutDialog.h"
#include "tools/SmartCutDialog.h"
#include "tools/SmartMuteDlg.h"
#include "windows/WaveWnd.h"

namespace {

CWaveWnd* ActiveWave()
{
  CMainFrame* pFrame = GetMainFrame();
  return pFrame ? dynamic_cast<CWaveWnd*>(pFrame->GetActiveChart()) : nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(CToolCommands, CCmdTarget)
ON_COMMAND(40103, OnSmartCut)
ON_UPDATE_COMMAND_UI(40103, OnUpdateWaveTool)
ON_COMMAND(40091, OnSmartMute)
ON_UPDATE_COMMAND_UI(40091, OnUpdateWaveTool)
ON_COMMAND(40104, OnCrossfadeCut)
ON_UPDATE_COMMAND_UI(40104, OnUpdateWaveTool)
END_MESSAGE_MAP()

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

void CToolCommands::OnUpdateWaveTool(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(ActiveWave() != nullptr);
}

CCmdTarget* GetToolCommands()
{
  static CToolCommands target;
  return &target;
}
