/*
 * Finds the wave window showing the path, switches its file's parking off while the object lives
 * and then restores the setting; without such a window both ends do nothing.
 */
#include "dialogs/process/ShownDestination.h"

#include "shell/MainFrame.h"
#include "windows/WaveWnd.h"

CShownDestination::CShownDestination(LPCSTR lpszPath)
{
  CMainFrame* pFrame = GetMainFrame();
  m_pWave = pFrame ? dynamic_cast<CWaveWnd*>(pFrame->FindChildByPath(lpszPath)) : nullptr;
  if (!m_pWave) return;
  CWaveFile& file = m_pWave->GetWaveFile();
  m_bParking = file.SetParking(FALSE);
  m_bSummary = file.GetPeakSummary() != nullptr;
}

CShownDestination::~CShownDestination()
{
  if (!m_pWave) return;
  // The window must outlive this object, as the pointer is used again here.
  CWaveFile& file = m_pWave->GetWaveFile();
  // The summary is built anew from the new contents.
  if (m_bSummary) file.KeepPeakSummary(FALSE);
  file.SetParking(m_bParking);
  if (m_bSummary) file.KeepPeakSummary(TRUE);
}
