// The related-file view of a wave window: after a block process the block of the window's file shows
// the block before processing or a result, and the "Select source" bar lets the user hear each and
// accept, re-edit or reject the result.
#include "windows/WaveWnd.h"

#include "platform/afxwin/WinApp.h"
#include "filerecords/InfoFile.h"
#include "ui/MessagePump.h"
#include "fileui/FileCopies.h"
#include "windows/BinaryWnd.h"
#include "windows/ChartHost.h"
#include "windows/MonitorSourceBar.h"

#include <algorithm>

namespace {

// The detection window of the last processing result, NULL when none is open.
CBinaryWnd* DefaultDetectionWnd()
{
  CChartHost& host = GetChartHost();
  const CString strName = host.GetDefaultDetName();
  return strName.IsEmpty() ? nullptr : dynamic_cast<CBinaryWnd*>(host.FindChartByPath(strName));
}

CChartWnd* DefaultWaveWnd()
{
  CChartHost& host = GetChartHost();
  const CString strName = host.GetDefaultWaveName();
  return strName.IsEmpty() ? nullptr : host.FindChartByPath(strName);
}

// A ReTouch keeps the block it repaired, for the next run over it.
BOOL RunKeepsBlock()
{
  const CWaveWnd* pSource = GetChartHost().GetSourceWindow();
  return pSource && (pSource->m_nRunKind & 0x0F) == 2;
}

}  // namespace

BOOL CWaveWnd::OpenRelatedFiles(int nStart, LPCSTR lpszFirst, LPCSTR lpszBefore, LPCSTR lpszLeft,
                                LPCSTR lpszRight, BOOL bCompact)
{
  DropRelatedFiles();
  const BOOL bPainting = m_bPaintingOn;
  m_bPaintingOn = FALSE;
  m_nRelatedCount = 0;
  BOOL bOk = TRUE;
  for (LPCSTR lpszPath : {lpszFirst, lpszBefore, lpszLeft, lpszRight}) {
    if (!lpszPath) continue;
    CWaveFile& file = m_related[m_nRelatedCount++];
    file.SetParking(TRUE);
    // A file that does not open has said so; the view is not shown without all its files.
    if (!file.Open(lpszPath, DISKFILE_MODE_READ)) bOk = FALSE;
  }
  m_nRelatedLength = m_nRelatedCount > 0 ? m_related[0].GetLength() : 0;
  m_nRelatedStart = nStart;
  const int nDisabled = (lpszLeft ? 0 : 4) | (lpszRight ? 0 : 8);
  auto* pBar = new CMonitorSourceBar(this, lpszLeft ? 3 : 4, nDisabled, bCompact);
  if (!bOk || m_nRelatedLength <= 0 || !pBar->CreateBar()) {
    if (pBar->m_hWnd)
      pBar->DestroyWindow();
    else
      delete pBar;
    DropRelatedFiles();
    for (LPCSTR lpszPath : {lpszFirst, lpszBefore, lpszLeft, lpszRight})
      if (lpszPath) ::DeleteFileA(lpszPath);
    m_bPaintingOn = bPainting;
    return FALSE;
  }
  m_pMonitorBar = pBar;
  CopyToRelated(3);

  if (CWnd* pParent = GetParent()) pParent->SetFocus();
  CRect frame, bar;
  if (CWnd* pMain = AfxGetMainWnd()) pMain->GetWindowRect(&frame);
  pBar->GetWindowRect(&bar);
  // Shown above the frame without taking the focus from it.
  ::SetWindowPos(pBar->m_hWnd, HWND_TOP, frame.left + 5, frame.Height() / 2 - bar.Height() / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  if (CWnd* pAccept = pBar->GetDlgItem(IDC_SOURCE_ACCEPT)) pAccept->EnableWindow(TRUE);
  // Bits are not painted while a result is on trial.
  if (CBinaryWnd* pDetection = DefaultDetectionWnd()) pDetection->SetBitModePermission(FALSE);
  m_bPaintingOn = TRUE;
  Invalidate();
  UpdateWindow();
  return TRUE;
}

void CWaveWnd::CopyToRelated(int n)
{
  const int k = std::min(n, m_nRelatedCount);
  if (k < 1 || m_nRelatedLength <= 0) return;
  // The whole block: its last frame belongs to the repair as much as the others.
  CInPlaceEditScope edit(&m_file);
  CopySampleRangeWave(m_related[k - 1], m_file, 0, m_nRelatedLength, m_nRelatedStart, FALSE, 0, 100, nullptr);
  ExtendModifiedRange(m_nRelatedStart, m_nRelatedStart + m_nRelatedLength);
  Reload();
}

int CWaveWnd::CloseRelatedFiles()
{
  if (!DropRelatedFiles()) return 0;
  PumpMessages();
  return 0;
}

BOOL CWaveWnd::DropRelatedFiles()
{
  const BOOL bWasOpen = HasRelatedFiles();
  if (CMonitorSourceBar* pBar = m_pMonitorBar) {
    m_pMonitorBar = nullptr;
    if (pBar->m_hWnd)
      pBar->DestroyWindow();
    else
      delete pBar;
  }
  for (int i = 0; i < m_nRelatedCount; ++i) {
    // Closed first: a parked file has no handle whose closing would delete it.
    const CString strName = m_related[i].GetName();
    if (m_related[i].IsOpened()) m_related[i].Close();
    if (!strName.IsEmpty()) ::DeleteFileA(strName);
  }
  m_nRelatedCount = 0;
  if (bWasOpen)
    if (CBinaryWnd* pDetection = DefaultDetectionWnd()) pDetection->SetBitModePermission(TRUE);
  return bWasOpen;
}

void CWaveWnd::PlayRelatedBlock(CWaveWnd* pPlayer)
{
  // Half a second each side of the block.
  const int nHalf = m_nSampleRate / 2, nLength = GetLength();
  const int nFirst = std::max(0, m_nRelatedStart - nHalf);
  int nLast = m_nRelatedStart + m_nRelatedLength + nHalf;
  if (nLast >= nLength) nLast = nLength - 1;
  pPlayer->Play(nFirst, nLast + 1, nullptr, nullptr, nullptr, FALSE, TRUE, nullptr, FALSE, nullptr);
}

LRESULT CWaveWnd::OnMonitorSource(WPARAM nCode, LPARAM)
{
  switch (nCode) {
    case IDC_SOURCE_BEFORE:
    case IDC_SOURCE_AFTER_LEFT:
    case IDC_SOURCE_AFTER_RIGHT:
      CopyToRelated(int(nCode) - 200);
      break;
    case IDC_SOURCE_PLAY:
      PlayRelatedBlock(this);
      break;
    case MONITOR_PLAY_ORIGINAL:
      if (CWaveWnd* pSource = GetChartHost().GetSourceWindow()) PlayRelatedBlock(pSource);
      break;
    case IDC_SOURCE_ACCEPT:
    case IDC_SOURCE_REEDIT:
    case IDC_SOURCE_REJECT:
      EndTrial(int(nCode));
      break;
    default:
      break;
  }
  return 0;
}

void CWaveWnd::EndTrial(int nCode)
{
  if (!HasRelatedFiles()) return;
  const int nFirst = m_nRelatedStart, nEnd = m_nRelatedStart + m_nRelatedLength;
  CChartWnd* pWave = DefaultWaveWnd();
  // Without an undo copy the block before processing puts the result's block back.
  if (nCode == IDC_SOURCE_REJECT && pWave == this && !HasUndoCopy()) CopyToRelated(2);
  CloseRelatedFiles();
  CBinaryWnd* pDetection = DefaultDetectionWnd();
  if (nCode == IDC_SOURCE_ACCEPT) {
    if (pDetection) {
      pDetection->SetPendingResult(FALSE);
      pDetection->ResetModifiedRange();
    }
    // The accepted block becomes the state an undo returns to (the copy always holds the whole
    // range, however long the undo length).
    for (CChartWnd* pChart : {pWave, static_cast<CChartWnd*>(pDetection)}) {
      if (!pChart) continue;
      pChart->DiscardUndo();
      pChart->PrepareUndo(nFirst, nEnd, undoOverwrite);
    }
    CInfoFile info;
    if (HasInfo() && ReadInfo(info)) {
      info.SetI16(INFO_RETOUCHED, 1);
      WriteInfo(info);
    }
  } else if (nCode == IDC_SOURCE_REEDIT) {
    if (pDetection) pDetection->SetPendingResult(TRUE);
  } else {
    for (CChartWnd* pChart : {pWave, static_cast<CChartWnd*>(pDetection)}) {
      if (!pChart) continue;
      pChart->RestoreUndo(nFirst, nEnd, TRUE);
      pChart->ResetModifiedRange();
      pChart->DiscardUndo();
    }
    if (pDetection) pDetection->SetPendingResult(FALSE);
  }
  if (!RunKeepsBlock()) ClearBlock();
}
