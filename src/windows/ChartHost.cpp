/*
 * Holds the pointer to the chart host in use, which starts at a built-in default object and can be
 * swapped at run time, and implements what that default does. The defaults keep no list of charts:
 * they notify the main window by message and answer lookups by walking the children of its MDI
 * client. Closing another chart goes through whichever host is installed.
 */
#include "windows/ChartHost.h"

#include "platform/afxwin/MdiFrameWnd.h"
#include "platform/afxwin/WinApp.h"
#include "windows/ChartWnd.h"
#include "windows/WaveWnd.h"
#include "platform/gdi/Gdi.h"
#include "ui/MessageBoxes.h"
#include "ui/MessagePump.h"
#include "ui/PathNames.h"

namespace {
CChartHost g_defaultHost;
// Never NULL, since SetChartHost turns NULL into the default host; GetChartHost therefore
// dereferences it unchecked.
CChartHost* g_pHost = &g_defaultHost;
}  // namespace

CChartHost& GetChartHost()
{
  return *g_pHost;
}

BOOL CloseOtherChartShowing(LPCSTR lpszPath, CWnd* pSelf)
{
  enum { IDS_WINDOW_STAYS_OPEN = 0x7D61 };
  CChartHost& host = GetChartHost();
  CChartWnd* pOther = host.FindChartByPath(lpszPath);
  if (!pOther || pOther == pSelf) return TRUE;
  // The handle is saved first because closing may delete the chart object; after WM_CLOSE only the
  // handle is tested.
  HWND hOther = pOther->m_hWnd;
  pOther->SendMessage(WM_CLOSE);
  host.CheckArrangement();
  PumpMessages();
  if (!::IsWindow(hOther)) return TRUE;
  CString text;
  text.Format(LoadProgramString(IDS_WINDOW_STAYS_OPEN), lpszPath);
  ErrorBox(text);
  return FALSE;
}

CChartHost* SetChartHost(CChartHost* pHost)
{
  // The default host is reported as NULL, so a caller can hand the returned value back to
  // SetChartHost to restore either kind.
  CChartHost* pOld = g_pHost == &g_defaultHost ? nullptr : g_pHost;
  g_pHost = pHost ? pHost : &g_defaultHost;
  return pOld;
}

void CChartHost::OnChildActivated(BOOL bActivate, CChartWnd* pChart)
{
  CWnd* pMain = AfxGetMainWnd();
  if (pMain && pMain->m_hWnd) pMain->SendMessage(WM_CHILD_ACTIVATED, WPARAM(bActivate), LPARAM(pChart));
}

void CChartHost::OnChildClosed(char chKind, CChartWnd* pChart)
{
  CWnd* pMain = AfxGetMainWnd();
  if (!pMain || !pMain->m_hWnd) return;
  // The other kinds are sent, so the receiver finishes with pChart before this returns; 'E'
  // carries no pointer and can wait in the queue.
  if (chKind == 'E')
    pMain->PostMessage(WM_CHILD_CLOSED, WPARAM('E'), 0);
  else
    pMain->SendMessage(WM_CHILD_CLOSED, WPARAM(BYTE(chKind)), LPARAM(pChart));
}

CChartWnd* CChartHost::FindChartByPath(LPCSTR lpszPath)
{
  auto* pFrame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
  if (!pFrame || !pFrame->m_hWndMDIClient || !lpszPath) return nullptr;
  for (HWND h = ::GetWindow(pFrame->m_hWndMDIClient, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    auto* pChart = dynamic_cast<CChartWnd*>(CWnd::FromHandlePermanent(h));
    if (pChart && SamePath(pChart->GetPathName(), lpszPath)) return pChart;
  }
  return nullptr;
}

void CChartHost::MarkSource(CWaveWnd* pWnd)
{
  if (pWnd) pWnd->SetSource(TRUE);
}

void CChartHost::MarkDestination(CWaveWnd* pWnd)
{
  if (pWnd) pWnd->SetDestination(TRUE);
}

CWaveWnd* CChartHost::GetSourceWindow()
{
  auto* pFrame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
  if (!pFrame || !pFrame->m_hWndMDIClient) return nullptr;
  // The walk runs from the top of the Z order, so with several windows marked the topmost one
  // wins.
  for (HWND h = ::GetWindow(pFrame->m_hWndMDIClient, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    auto* pWave = dynamic_cast<CWaveWnd*>(CWnd::FromHandlePermanent(h));
    if (pWave && pWave->IsSource()) return pWave;
  }
  return nullptr;
}
