/*
 * Plays a source live through a processor from a dialog with two buttons, one for the processed
 * sound and one for the source. Both buttons share a single running preview, and m_state says
 * which side is heard, so changing sides flips the bypass without a restart. A press on the side
 * already playing stops it. StartProcessor takes the range and parameters from the optional
 * m_applyRange and m_makeParams hooks, and PassParameters sends new values while the result plays.
 * Captions, progress and red marks on invalid fields go straight to the dialog's controls.
 */
#include "dialogs/previews/OnlinePreview.h"

#include "dialogs/previews/AuditionRange.h"
#include "ui/MessageBoxes.h"
#include "ui/OverViewLite.h"
#include "windows/WaveWnd.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// SetCaption also compares a button's text with the kStopId string to tell its own caption from
// the form's.
const UINT kStopId = 5388;
const UINT kPlaySourceId = 5389;
const UINT kPlayResultId = 5390;

}  // namespace

void COnlinePreview::ApplyRange(CRealTimePreview& preview, int nMode, CWaveWnd* pSource, float fSeconds)
{
  if (!pSource) return;
  switch (nMode) {
    case RANGE_FROM_CURSOR:
      preview.SetRange(-1, -1);
      preview.Seek(pSource->GetCursor());
      break;
    case RANGE_ENTIRE_FILE:
      preview.SetRange(-1, -1);
      preview.Seek(0);
      break;
    // CAuditionRange includes its last frame while SetRange takes an end one past it. With 1
    // second at rate 1000, cursor 9800 and 10000 frames, Compute shifts the stretch to 8999..9999,
    // and 8999 and 10000 are passed.
    case RANGE_LOCAL: {
      CAuditionRange range;
      if (range.Compute(CAuditionRange::shifted, pSource->GetCursor(), pSource->GetSampleRate(),
                        fSeconds > 0 ? fSeconds : 1.0f, pSource->GetLength())) {
        preview.SetRange(range.m_nFirst, range.m_nLast + 1);
        preview.Seek(range.m_nFirst);
      }
      break;
    }
    case RANGE_BLOCK:
      if (pSource->HasBlock()) {
        LONG nStart = 0, nEnd = 0;
        pSource->GetBlock(nStart, nEnd);
        preview.SetRange(nStart, nEnd + 1);
      }
      break;
  }
}

// nMode is used directly as the list index, so the strings must stand in the order of the mode
// values. "Block" comes last, so leaving it out moves no other index. A list that already has
// items is not refilled.
void COnlinePreview::FillRangeList(HWND hList, RangeItems items, int nMode)
{
  if (!hList) return;
  if (::SendMessageA(hList, CB_GETCOUNT, 0, 0) <= 0)
    for (const char* item : {"From cursor", "Entire file", "Local", "Block"})
      if (items == RangeItems::all || std::strcmp(item, "Block") != 0)
        ::SendMessageA(hList, CB_ADDSTRING, 0, LPARAM(item));
  ::SendMessageA(hList, CB_SETCURSEL, WPARAM(nMode), 0);
}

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

BOOL COnlinePreview::StartProcessor(BOOL bBypass)
{
  m_pPreview->CreateProcessor();
  // The range and the side to be heard are set before the first block is read, so that the preview
  // is heard from where its range starts.
  m_pPreview->SetBypass(bBypass);
  if (m_applyRange) m_applyRange(*m_pPreview);
  if (m_makeParams) {
    std::unique_ptr<CProcessParams> pParams(m_makeParams());
    // A null record or a refusal by m_readParams skips SetParameters, but the start still goes
    // ahead.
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
  // Remembered before m_state changes: a fresh start has already passed the parameters in
  // StartProcessor, while a switch from the source has not. PassParameters does nothing until
  // m_state is playingResult, so the state is set first.
  const BOOL bFromSource = m_state == playingSource;
  if (m_state == stopped && !StartProcessor(FALSE)) return;
  m_pPreview->SetBypass(FALSE);
  m_state = playingResult;
  // Values changed while the source played are heard now.
  if (bFromSource) PassParameters();
  SetCaptions();
}

void COnlinePreview::OnPlaySource()
{
  if (m_state == playingSource) {
    Stop();
    return;
  }
  // A failed start returns with m_state still stopped and the captions untouched.
  if (m_state == stopped && !StartProcessor(TRUE)) return;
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

// The record made here is deleted on return, so m_makeParams must hand over a new one on each
// call.
void COnlinePreview::PassParameters()
{
  if (m_state != playingResult || !m_makeParams) return;
  std::unique_ptr<CProcessParams> pParams(m_makeParams());
  if (pParams && (!m_readParams || m_readParams(*pParams))) m_pPreview->SetParameters(pParams.get());
}

void COnlinePreview::ShowProgress(int nStripId, int nLampId, int nLength)
{
  if (!m_pDialog || !m_pDialog->m_hWnd) return;
  HWND hLamp = ::GetDlgItem(m_pDialog->m_hWnd, nLampId);
  // The strip takes a fraction of the file: position 22050 of 44100 gives 0.5. The lamp appears at
  // the first call while running, and after a stop it is unchecked but stays visible.
  if (IsRunning()) {
    if (auto* pStrip =
          dynamic_cast<COverViewLite*>(CWnd::FromHandlePermanent(::GetDlgItem(m_pDialog->m_hWnd, nStripId))))
      pStrip->SetPosition(nLength > 0 ? double(m_pPreview->GetPosition()) / double(nLength) : 0.0);
    if (hLamp) {
      if (!::IsWindowVisible(hLamp)) ::ShowWindow(hLamp, SW_SHOW);
      ::SendMessageA(hLamp, BM_SETCHECK, m_pPreview->IsFinished() ? BST_CHECKED : BST_UNCHECKED, 0);
    }
  } else if (hLamp && ::IsWindowVisible(hLamp)) {
    ::SendMessageA(hLamp, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

void COnlinePreview::SetCaptions()
{
  if (!m_pDialog || !m_pDialog->m_hWnd) return;
  SetCaption(m_nResultButton, m_state == playingResult, m_strResultCaption, kPlayResultId);
  SetCaption(m_nSourceButton, m_state == playingSource, m_strSourceCaption, kPlaySourceId);
}

void COnlinePreview::SetCaption(int nButton, BOOL bPlaying, CString& strOwn, UINT nDefaultId)
{
  HWND hButton = ::GetDlgItem(m_pDialog->m_hWnd, nButton);
  if (!hButton) return;
  const CString strStop = LoadProgramString(kStopId);
  char text[128] = "";
  ::GetWindowTextA(hButton, text, sizeof text);
  // The caption the form gave the button keeps its letter for the keys.
  if (strStop != text) strOwn = text;
  if (bPlaying)
    ::SetWindowTextA(hButton, strStop);
  else
    ::SetWindowTextA(hButton, strOwn.IsEmpty() ? LoadProgramString(nDefaultId) : strOwn);
}

BOOL COnlinePreview::MarkValid(int nID, BOOL bValid)
{
  // Both tests read the list before it is edited. An ID is held at most once, and the control is
  // redrawn only when its mark changes, so repeated checks of the same value cause no flicker.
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
