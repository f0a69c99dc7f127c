/*
 * Answers the parameter pages' requests by passing them to the main frame or to a wave window. The
 * frame is looked up on each call, and without one the result is null or an empty name.
 */
#include "shell/MainFramePageLink.h"

#include "shell/MainFrame.h"
#include "windows/WaveWnd.h"

CWnd* CMainFramePageLink::GetSourceWnd()
{
  CMainFrame* pFrame = GetMainFrame();
  return pFrame ? pFrame->GetSourceWnd() : nullptr;
}

CWnd* CMainFramePageLink::FindFirstWaveWnd()
{
  CMainFrame* pFrame = GetMainFrame();
  return pFrame ? pFrame->FindFirstWaveWnd() : nullptr;
}

CString CMainFramePageLink::GetNoisePrintName()
{
  CMainFrame* pFrame = GetMainFrame();
  return pFrame ? pFrame->m_strNoisePrintName : CString();
}

BOOL CMainFramePageLink::GetWindowFormat(CWnd* pWaveWnd, WAVEFORMATEX& format)
{
  auto* pWave = dynamic_cast<CWaveWnd*>(pWaveWnd);
  // On FALSE the caller's format is left untouched.
  if (!pWave || !pWave->GetWaveFile().IsHeaderValid()) return FALSE;
  pWave->GetWaveFile().GetFormat(format);
  return TRUE;
}

BOOL CMainFramePageLink::RunNoiseStudio(CWnd* pWaveWnd, CWnd* pParent)
{
  auto* pWave = dynamic_cast<CWaveWnd*>(pWaveWnd);
  return pWave ? pWave->RunNoiseStudio(pParent) : FALSE;
}

BOOL CMainFramePageLink::CanRunNoiseStudio()
{
  return CWaveWnd::CanRunNoiseStudio();
}

void InstallMainFramePageLink()
{
  // Static, because the pointer handed over must stay valid after this function returns.
  static CMainFramePageLink s_link;
  SetPageFrameLink(&s_link);
}
