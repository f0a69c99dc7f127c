/*
 * Switches one real-time preview between three states: stopped, playing the result, and playing
 * the source through the same processor in bypass. Changing between the two sounds only flips the
 * bypass, so playback goes on from where it is; a second click on the active button stops it.
 * Attach and SetSource come before the first play.
 */
#include "dialogs/OnlinePreview.h"

#include "ui/MessageBoxes.h"

#include <algorithm>
#include <memory>

namespace {

const UINT kStopId = 5388;
const UINT kPlaySourceId = 5389;
const UINT kPlayResultId = 5390;

}  // namespace

void COnlinePreview::Attach(CWnd* pDialog, int nSourceButton, int nResultButton)
{
  m_pDialog = pDialog;
  m_nSourceButton = nSourceButton;
  m_nResultButton = nResultButton;
}

void COnlinePreview::SetSource(LPCSTR lpszPath, PROCESSORFACTORY pfnFactory)
{
  m_pPreview->m_strSource = lpszPath;
  m_pPreview->m_pfnFactory = pfnFactory;
}

// The range and parameters are set before Start, so the first sound already has them. A null
// record, or one that m_readParams refuses, is not passed on. A failed start is stopped again and
// the state stays stopped.
BOOL COnlinePreview::StartProcessor(BOOL bApplyRange)
{
  m_pPreview->CreateProcessor();
  if (bApplyRange && m_applyRange) m_applyRange(*m_pPreview);
  if (m_makeParams) {
    std::unique_ptr<CProcessParams> pParams(m_makeParams());
    if (pParams && (!m_readParams || m_readParams(*pParams))) m_pPreview->SetParameters(pParams.get());
  }
  if (!m_pPreview->Start()) {
    m_pPreview->Stop();
    return FALSE;
  }
  return TRUE;
}

void COnlinePreview::OnPlayResult()
{
  if (m_state == playingResult) {
    Stop();
    return;
  }
  if (m_state == stopped && !StartProcessor(TRUE)) return;
  m_pPreview->SetBypass(FALSE);
  m_state = playingResult;
  SetCaptions();
}

void COnlinePreview::OnPlaySource()
{
  if (m_state == playingSource) {
    Stop();
    return;
  }
  // FALSE leaves the range to the caller.
  if (m_state == stopped && !StartProcessor(FALSE)) return;
  m_pPreview->SetBypass(TRUE);
  m_state = playingSource;
  SetCaptions();
}

void COnlinePreview::Stop()
{
  if (m_state != stopped) {
    m_pPreview->SetBypass(FALSE);
    m_pPreview->Stop();
  }
  m_state = stopped;
  SetCaptions();
}

void COnlinePreview::PassParameters()
{
  if (m_state != playingResult || !m_makeParams) return;
  std::unique_ptr<CProcessParams> pParams(m_makeParams());
  if (pParams && (!m_readParams || m_readParams(*pParams))) m_pPreview->SetParameters(pParams.get());
}

void COnlinePreview::SetCaptions()
{
  if (!m_pDialog || !m_pDialog->m_hWnd) return;
  ::SetDlgItemTextA(m_pDialog->m_hWnd, m_nResultButton,
                    LoadProgramString(m_state == playingResult ? kStopId : kPlayResultId));
  ::SetDlgItemTextA(m_pDialog->m_hWnd, m_nSourceButton,
                    LoadProgramString(m_state == playingSource ? kStopId : kPlaySourceId));
}

// Keeps each id in the list at most once and repaints the item only when its mark changes. The
// flag is returned unchanged, so a check can be wrapped in the call.
BOOL COnlinePreview::MarkValid(int nID, BOOL bValid)
{
  auto it = std::find(m_marked.begin(), m_marked.end(), nID);
  const BOOL bChanged = bValid ? it != m_marked.end() : it == m_marked.end();
  if (bValid && it != m_marked.end()) m_marked.erase(it);
  if (!bValid && it == m_marked.end()) m_marked.push_back(nID);
  if (bChanged && m_pDialog && m_pDialog->m_hWnd)
    if (HWND hItem = ::GetDlgItem(m_pDialog->m_hWnd, nID)) ::InvalidateRect(hItem, nullptr, TRUE);
  return bValid;
}

BOOL COnlinePreview::IsMarked(int nID) const
{
  return std::find(m_marked.begin(), m_marked.end(), nID) != m_marked.end();
}

void COnlinePreview::ColorText(CDC* pDC, CWnd* pWnd) const
{
  if (!pDC || !pWnd || !pWnd->m_hWnd) return;
  if (IsMarked(::GetDlgCtrlID(pWnd->m_hWnd))) pDC->SetTextColor(RGB(255, 0, 0));
}
