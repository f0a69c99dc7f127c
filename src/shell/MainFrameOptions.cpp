// Options > Preferences and Options > Colors.
#include "shell/ColorsDlg.h"
#include "shell/MainFrame.h"
#include "shell/PrefGeneralPage.h"
#include "shell/PreferencesDlg.h"
#include "ui/ProgramState.h"
#include "windows/ChartWnd.h"

void CMainFrame::OnOptionsPreferences()
{
  // The dialog is given pointers to these members, so the old values are kept to tell afterwards
  // which charts' displays need refreshing.
  const BOOL bOldFullPaths = m_bFullPathNames;
  const BOOL bOldTimeScale = m_bTimeScaleSeconds;
  CPreferencesDlg dialog(this, &m_bAutoGroup, &m_bAutoStrip, &m_bTimeScaleSeconds, &m_bFastConversion,
                         &m_bIgnoreBitSettings, &m_bFullPathNames, &m_bCtrlSelectsBlocks, &g_bScreenSaver,
                         &m_bTimeSync, &m_bTurboPlotting, &m_bPromptToRegister, &m_bOnLineTuning,
                         &m_nUndoSize, &m_nDefaultResolution, &m_bPlayAndShow, &m_nResponseDelay, &m_bFakeVU,
                         &m_nPlayBuffersPerSecond, &m_fLocalPlayTime, &m_fLocalProcessingTime,
                         &m_nRecordBuffersPerSecond);
  // Peak hold and clipping lock are not among the pointers passed above; they are copied into the
  // general page here and copied back only if the dialog was not cancelled.
  dialog.General().m_bPeakHold = m_bPeakHold;
  dialog.General().m_bClippingLock = m_bClippingLock;
  if (dialog.DoModal() == IDCANCEL) return;
  m_bPeakHold = dialog.General().m_bPeakHold;
  m_bClippingLock = dialog.General().m_bClippingLock;
  // Saved once every setting is back, peak hold and clipping lock included.
  if (dialog.IsSaveSetup()) SaveSetup();

  for (CChartWnd* pChart : GetCharts()) {
    if (bOldFullPaths != m_bFullPathNames) pChart->UpdateTitle();
    // A changed time unit affects the drawn chart as well as info fields 1, 2 and 4, so both are
    // renewed; with the unit unchanged the charts are not redrawn here.
    if (bOldTimeScale != m_bTimeScaleSeconds) {
      pChart->Invalidate();
      for (int nField : {1, 2, 4}) pChart->UpdateInfoField(nField);
    }
  }
  if (m_pActiveChart) OnActiveChildChanged(m_pActiveChart);
}

void CMainFrame::OnOptionsColors()
{
  CColorsDlg dialog;
  dialog.DoModal();
}
