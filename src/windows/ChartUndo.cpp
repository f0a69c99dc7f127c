// The one-level undo of a chart: a window of samples around an edit is kept in a temporary file of the
// chart's file class and put back by the kind of the edit. The saved window always holds the whole
// edited range, so an undo never restores only part of an edit.
#include "windows/ChartWnd.h"

#include "core/DiskFile.h"
#include "platform/user/MessageBox.h"
#include "fileui/FileCopies.h"
#include "windows/ChartHost.h"

#include <algorithm>

int CChartWnd::PrepareUndo(int nFirst, int nLast, int nKind)
{
  int nLength = GetLength();
  if (nFirst == -1) nFirst = 0;
  if (nLast == -1) nLast = nLength - 1;
  const int nKeepFirst = m_nKeepFirst, nKeepEnd = m_nKeepEnd;
  m_nKeepFirst = m_nKeepEnd = 0;
  if (nKeepEnd > nKeepFirst) {
    // The kept frames come into a new copy with the edit.
    DiscardUndo();
  } else if (m_pUndoFile && nFirst >= m_nSavedFirst && nLast < m_nSavedEnd) {
    return 0;
  }
  m_nRestoreFirst = nKeepFirst;
  m_nRestoreEnd = nKeepEnd;
  if (nKind != undoInsertion) {
    // L samples centred on the edit, widened to the edit itself when it is longer.
    long long nUndo = std::max(1, GetChartHost().GetUndoLength());
    long long nCentre = ((long long)nFirst + nLast) / 2;
    long long nStart = std::min<long long>(nFirst, nCentre - nUndo / 2);
    long long nEnd = std::max<long long>((long long)nLast + 1, nCentre + nUndo / 2);
    if (nKeepEnd > nKeepFirst) {
      nStart = std::min<long long>(nStart, nKeepFirst);
      nEnd = std::max<long long>(nEnd, nKeepEnd);
    }
    if (!SaveUndoRange((int)std::clamp<long long>(nStart, 0, INT_MAX),
                       (int)std::clamp<long long>(nEnd, 0, INT_MAX))) {
      // No edit is made without its undo copy; the copy's file goes.
      CancelUndo();
      return 1;
    }
  }
  m_nEditFirst = nFirst;
  m_nEditLast = nLast;
  m_nUndoKind = nKind;
  m_nUndoLength = nLength;
  return 0;
}

BOOL CChartWnd::SaveUndoRange(int nFirst, int nEnd)
{
  if (nEnd <= nFirst) return TRUE;
  CDiskFile* pFile = GetFile();
  if (!m_pUndoFile) {
    m_pUndoFile.reset(CreateFileObject());
    m_pUndoFile->SetDeleteOnClose(TRUE);
    // A failure names the user's file: the undo copy is the program's own.
    m_pUndoFile->SetShownName(GetPathName());
    if (!m_pUndoFile->OpenTemp()) {
      m_pUndoFile.reset();
      return FALSE;
    }
  } else if (!m_pUndoFile->Recreate()) {
    return FALSE;
  }
  nFirst = std::max(nFirst, 0);
  nEnd = std::min(nEnd, GetLength());
  if (CopySampleRangeAny(*pFile, *m_pUndoFile, nFirst, nEnd - nFirst, 0, FALSE, 0, 100, nullptr) != 0)
    return FALSE;
  m_nSavedFirst = nFirst;
  m_nSavedEnd = nEnd;
  return TRUE;
}

void CChartWnd::RestoreUndo(int nFirst, int nLast, BOOL bDiscard)
{
  if (!m_pUndoFile) return;
  int a = m_nSavedFirst, b = m_nSavedEnd;
  if (nFirst >= 0 && nLast >= 0) {
    a = std::max(nFirst, m_nSavedFirst);
    b = std::min(nLast, m_nSavedEnd);
  }
  CInPlaceEditScope edit(GetFile());
  if (b > a)
    CopySampleRangeAny(*m_pUndoFile, *GetFile(), a - m_nSavedFirst, b - a, a, FALSE, 0, 100, nullptr);
  Reload();
  if (bDiscard) DiscardUndo();
}

void CChartWnd::DiscardUndo()
{
  m_nSavedFirst = INT_MAX;
  m_nSavedEnd = -1;
  if (m_pUndoFile) {
    m_pUndoFile->CloseAndDelete();
    m_pUndoFile.reset();
  }
}

void CChartWnd::CancelUndo()
{
  DiscardUndo();
  m_nUndoKind = undoNothing;
}

void CChartWnd::Undo()
{
  CInPlaceEditScope edit(GetFile());
  switch (m_nUndoKind) {
    case undoOverwrite:
      // An overwrite that ran past the end lengthened the file: it gets its length back.
      if (GetLength() > m_nUndoLength && GetFile()->Seek(m_nUndoLength, FILE_BEGIN) >= 0)
        GetFile()->Truncate();
      RestoreUndo(-1, -1, TRUE);
      break;
    case undoDeletion: {
      // The removed frames' places come back, then their samples from the copy.
      CDiskFile* pFile = GetFile();
      int nCount = m_nEditLast - m_nEditFirst + 1;
      if (m_nEditFirst < GetLength())
        pFile->InsertRange(m_nEditFirst, nCount);
      else if (pFile->Seek(m_nEditFirst, FILE_BEGIN) >= 0)
        pFile->WriteSilence(nCount);
      if (m_pUndoFile) {
        int d = std::max(m_nEditFirst, m_nSavedFirst);
        int n = std::min(m_nEditLast - d + 1, m_nSavedEnd - d);
        if (n > 0) CopySampleRangeAny(*m_pUndoFile, *pFile, d - m_nSavedFirst, n, d, FALSE, 0, 100, nullptr);
        // Frames beside the removed ones that the edit rewrote.
        int k = std::max(m_nRestoreFirst, m_nSavedFirst);
        int nKept = std::min(m_nRestoreEnd, m_nSavedEnd) - k;
        if (nKept > 0)
          CopySampleRangeAny(*m_pUndoFile, *pFile, k - m_nSavedFirst, nKept, k, FALSE, 0, 100, nullptr);
      }
      GetLength();
      DiscardUndo();
      Reload();
      break;
    }
    case undoInsertion:
      Cut(m_nEditFirst, m_nEditLast);
      DiscardUndo();
      break;
    default:
      ::MessageBeep(0xFFFFFFFF);
      break;
  }
  m_nUndoKind = undoNothing;
}
