/*
 * Opens the real-time dialog with its paths filled in. The input comes from the source window or
 * else the active chart, the output from the destination window or else a default name. Without an
 * input nothing opens.
 */
#include "dialogs/DialogCommands.h"
#include "dialogs/plugins/RealTimeDlg.h"
#include "shell/MainFrame.h"
#include "windows/WaveWnd.h"

void CDialogCommands::OnRestoreRealTime()
{
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame || !pFrame->FindFirstWaveWnd()) return;
  CRealTimeDlg dlg(nullptr);
  CString strInput;
  if (CWaveWnd* pSource = pFrame->GetSourceWnd())
    strInput = pSource->GetPathName();
  else if (auto* pActive = dynamic_cast<CChartWnd*>(pFrame->MDIGetActive()))
    strInput = pActive->GetPathName();
  if (strInput.IsEmpty()) return;
  dlg.m_strInputPath = strInput;
  if (CWaveWnd* pDestination = pFrame->GetDestinationWnd())
    dlg.m_strOutputPath = pDestination->GetPathName();
  else
    dlg.m_strOutputPath = CRealTimeDlg::DefaultOutput(strInput);
  dlg.DoModal();
}
