// The spectrum commands of the tools' command target, on the active wave window.
#include "tools/ToolCommands.h"

#include "platform/afxwin/CmdUI.h"
#include "shell/MainFrame.h"
#include "tools/Spectrum3DDialog.h"
#include "tools/SpectrumDlg.h"
#include "windows/WaveWnd.h"

namespace {
CWaveWnd* ActiveWave()
{
  CMainFrame* pFrame = GetMainFrame();
  return pFrame ? dynamic_cast<CWaveWnd*>(pFrame->MDIGetActive()) : nullptr;
}
}  // namespace

void CToolCommands::OnSpectrum()
{
  if (CWaveWnd* pWave = ActiveWave()) CSpectrumDlg::Open(pWave);
}

void CToolCommands::OnSpectralView()
{
  if (CWaveWnd* pWave = ActiveWave()) CSpectrum3DDialog::Open(pWave);
}

void CToolCommands::OnUpdateWaveCommand(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(ActiveWave() != nullptr);
}
