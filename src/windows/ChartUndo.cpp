// The one-level undo of a chart: a window of samples around an edit is kept in a temporary file of the
// chart's file class and put back by the kind of the edit. The saved window always holds the whole
// edited range, so an undo never restores only part of an edit.
#include "windows/ChartWnd.h"

#include "core/DiskFile.h"
#include "core/WaveHeader.h"
#include "platform/user/MessageBox.h"
#include "fileui/FileCopies.h"
#include "windows/ChartHost.h"

#include <algorithm>
#include <utility>

int CChartWnd::PrepareUndo(int nFirst, int nLast, int nKind)
{
  SettleStaleUndo();
  if (nFirst == -1) nFirst = 0;
  if (nLast == -1) nLast = GetLength() - 1;
  if (m_nKeepEnd <= m_nKeepFirst && m_undo.pFile && nFirst >= m_undo.nSavedFirst && nLast < m_undo.nSavedEnd)
    return 0;
  // Kept frames come into a new copy with the edit.
  return PrepareNewUndo(nFirst, nLast, nKind);
}

int CChartWnd::PrepareNewUndo(int nFirst, int nLast, int nKind)
{
  SettleStaleUndo();
  // An edit that could not be marked is refused before its undo copy is written.
  if (nKind != undoInsertion && GetFile() && !GetFile()->CanMarkEdit()) return 1;
  int nLength = GetLength();
  if (nFirst == -1) nFirst = 0;
  if (nLast == -1) nLast = nLength - 1;
  const int nKeepFirst = m_nKeepFirst, nKeepEnd = m_nKeepEnd;
  m_nKeepFirst = m_nKeepEnd = 0;
  // The record from before waits aside until the file's edit has ended.
  m_replaced = std::move(m_undo);
  m_undo = UndoRecord();
  m_pPendingFile = GetFile();
  m_undo.nRestoreFirst = nKeepFirst;
  m_undo.nRestoreEnd = nKeepEnd;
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
  m_undo.nEditFirst = nFirst;
  m_undo.nEditLast = nLast;
  m_undo.nKind = nKind;
  m_undo.nLength = nLength;
  if (m_pPendingFile) {
    m_pPendingFile->WatchNextEdit(&m_undoWatch);
    NoteEditRecovery();
  }
  return 0;
}

void CChartWnd::NoteEditRecovery()
{
  NoteRecovery(*m_pPendingFile, m_undo.nKind, m_undo.pFile != nullptr);
}

void CChartWnd::NoteRecovery(CDiskFile& file, int nKind, BOOL bWithCopy)
{
  EditRecovery recovery;
  int nUndoUnit = 0;
  if (!file.GetByteLayout(recovery.nDataOffset, recovery.nUnitSize)) return;
  if (bWithCopy && m_undo.pFile) {
    if (!m_undo.pFile->GetByteLayout(recovery.nUndoDataOffset, nUndoUnit) || nUndoUnit != recovery.nUnitSize)
      return;
    recovery.strUndoPath = m_undo.pFile->GetName();
  } else if (nKind != undoInsertion) {
    return;
  }
  recovery.nKind = nKind;
  recovery.nEditFirst = m_undo.nEditFirst;
  recovery.nEditLast = m_undo.nEditLast;
  recovery.nSavedFirst = recovery.strUndoPath.IsEmpty() ? 0 : m_undo.nSavedFirst;
  recovery.nSavedEnd = recovery.strUndoPath.IsEmpty() ? 0 : m_undo.nSavedEnd;
  file.SetEditRecovery(&recovery);
}

void CChartWnd::SettleUndoWithEditOf(CDiskFile* pFile)
{
  if (!m_pPendingFile || !pFile) return;
  m_pPendingFile->StopWatching(&m_undoWatch);
  m_pPendingFile->SetEditRecovery(nullptr);
  m_pPendingFile = pFile;
  pFile->WatchNextEdit(&m_undoWatch);
}

void CChartWnd::SettleUndo(EditOutcome outcome)
{
  if (!m_pPendingFile) return;
  m_pPendingFile->StopWatching(&m_undoWatch);
  // An edit that never came does not leave its record to the file's next one.
  m_pPendingFile->SetEditRecovery(nullptr);
  m_pPendingFile = nullptr;
  switch (outcome) {
    case EditOutcome::changed:
      DropUndoRecord(m_replaced);
      break;
    case EditOutcome::unchanged:
      // A failed or cancelled edit that changed nothing leaves the record from before, unless its copy
      // was discarded (only an insertion is undone without one).
      DropUndoRecord(m_undo);
      m_undo = std::move(m_replaced);
      m_replaced = UndoRecord();
      if (!m_undo.pFile && m_undo.nKind != undoInsertion) m_undo.nKind = undoNothing;
      break;
    case EditOutcome::halfMoved:
      // The data moved part way: neither copy can put it back here; the mark that stays beside the
      // file names this edit's copy, which is left for the file's next opening.
      DropUndoRecord(m_replaced);
      if (m_undo.pFile) {
        m_undo.pFile->SetDeleteOnClose(FALSE);
        m_undo.pFile->Close();
      }
      m_undo = UndoRecord();
      break;
  }
}

void CChartWnd::CancelUndo()
{
  SettleUndo(EditOutcome::unchanged);
}

void CChartWnd::DropUndoRecord(UndoRecord& record)
{
  if (record.pFile) record.pFile->CloseAndDelete();
  record = UndoRecord();
}

BOOL CChartWnd::SaveUndoRange(int nFirst, int nEnd)
{
  if (nEnd <= nFirst) return TRUE;
  CDiskFile* pFile = GetFile();
  if (!m_undo.pFile) {
    m_undo.pFile.reset(CreateFileObject());
    m_undo.pFile->SetDeleteOnClose(TRUE);
    // A failure names the user's file: the undo copy is the program's own.
    m_undo.pFile->SetShownName(GetPathName());
    if (!m_undo.pFile->OpenTemp()) {
      m_undo.pFile.reset();
      return FALSE;
    }
  } else if (!m_undo.pFile->Recreate()) {
    return FALSE;
  }
  nFirst = std::max(nFirst, 0);
  nEnd = std::min(nEnd, GetLength());
  if (CopySampleRangeAny(*pFile, *m_undo.pFile, nFirst, nEnd - nFirst, 0, FALSE, 0, 100, nullptr) != 0)
    return FALSE;
  m_undo.nSavedFirst = nFirst;
  m_undo.nSavedEnd = nEnd;
  return TRUE;
}

void CChartWnd::RestoreUndo(int nFirst, int nLast, BOOL bDiscard)
{
  SettleStaleUndo();
  if (!m_undo.pFile) return;
  {
    CInPlaceEditScope edit(GetFile());
    if (GetFile()->IsEditRefused()) return;
    WriteBackUndo(nFirst, nLast);
  }
  Reload();
  if (bDiscard) DiscardUndo();
}

void CChartWnd::WriteBackUndo(int nFirst, int nLast)
{
  int a = m_undo.nSavedFirst, b = m_undo.nSavedEnd;
  if (nFirst >= 0 && nLast >= 0) {
    a = std::max(nFirst, m_undo.nSavedFirst);
    b = std::min(nLast, m_undo.nSavedEnd);
  }
  if (b > a)
    CopySampleRangeAny(*m_undo.pFile, *GetFile(), a - m_undo.nSavedFirst, b - a, a, FALSE, 0, 100, nullptr);
}

void CChartWnd::DiscardUndo()
{
  SettleStaleUndo();
  m_undo.nSavedFirst = INT_MAX;
  m_undo.nSavedEnd = -1;
  if (m_undo.pFile) {
    m_undo.pFile->CloseAndDelete();
    m_undo.pFile.reset();
  }
}

void CChartWnd::NoteFormatBeforeEdit(const CWaveHeader& format)
{
  m_undo.pFormatBefore = std::make_shared<const CWaveHeader>(format);
}

void CChartWnd::Undo()
{
  SettleStaleUndo();
  const std::shared_ptr<const CWaveHeader> pFormat =
    m_undo.nKind == undoNothing ? nullptr : m_undo.pFormatBefore;
  m_undo.pFormatBefore.reset();
  // A view of the whole file shows the whole file the undo gives back, longer or shorter.
  const BOOL bWholeInView = ShowsWholeFile();
  const int nLengthBefore = GetLength();
  UndoEdit(m_undo.nKind);
  // The file is as empty as before the edit: its own format comes back.
  if (pFormat && GetLength() == 0) RestoreFormat(*pFormat);
  if (!m_hWnd) return;
  // The length is settled once the edit has ended: the scroll range follows it.
  UpdateScrollRange();
  if (bWholeInView && GetLength() != nLengthBefore) OnFitToSize();
}

// An undo is an edit in place like the others: while it writes, its copy may be the only whole sound,
// so the file's mark names what gives it back, and the copy goes only once the mark has gone.
void CChartWnd::UndoEdit(int nKind)
{
  BOOL bDone = TRUE;
  switch (nKind) {
    case undoOverwrite:
      bDone = UndoOverwrite();
      break;
    case undoDeletion:
      bDone = UndoDeletion();
      break;
    case undoInsertion:
      bDone = UndoInsertion();
      break;
    default:
      ::MessageBeep(0xFFFFFFFF);
      break;
  }
  // An undo that could not begin keeps its record for another try.
  if (bDone) m_undo.nKind = undoNothing;
}

BOOL CChartWnd::UndoOverwrite()
{
  CDiskFile* pFile = GetFile();
  // A stop part way is finished from the copy.
  NoteRecovery(*pFile, undoOverwrite, TRUE);
  {
    CInPlaceEditScope edit(pFile);
    if (pFile->IsEditRefused()) return FALSE;
    // An overwrite that ran past the end lengthened the file: it gets its length back, and the mark
    // its length and head as they now are.
    if (GetLength() > m_undo.nLength && pFile->Seek(m_undo.nLength, FILE_BEGIN) >= 0 && pFile->Truncate())
      NoteRecovery(*pFile, undoOverwrite, TRUE);
    if (m_undo.pFile) WriteBackUndo(-1, -1);
  }
  Reload();
  DiscardUndo();
  return TRUE;
}

BOOL CChartWnd::UndoDeletion()
{
  CDiskFile* pFile = GetFile();
  const int nCount = m_undo.nEditLast - m_undo.nEditFirst + 1;
  // Until the removed frames' places are back, a stop part way gives the file back as the cut left it;
  // from then on it is finished from the copy.
  NoteRecovery(*pFile, undoInsertion, FALSE);
  {
    CInPlaceEditScope edit(pFile);
    if (pFile->IsEditRefused()) return FALSE;
    BOOL bPlaced = FALSE;
    if (m_undo.nEditFirst < GetLength())
      bPlaced = pFile->InsertRange(m_undo.nEditFirst, nCount);
    else if (pFile->Seek(m_undo.nEditFirst, FILE_BEGIN) >= 0)
      bPlaced = pFile->WriteSilence(nCount) == nCount;
    if (bPlaced && m_undo.pFile) {
      NoteRecovery(*pFile, undoOverwrite, TRUE);
      int d = std::max(m_undo.nEditFirst, m_undo.nSavedFirst);
      int n = std::min(m_undo.nEditLast - d + 1, m_undo.nSavedEnd - d);
      if (n > 0)
        CopySampleRangeAny(*m_undo.pFile, *pFile, d - m_undo.nSavedFirst, n, d, FALSE, 0, 100, nullptr);
      // Frames beside the removed ones that the edit rewrote.
      int k = std::max(m_undo.nRestoreFirst, m_undo.nSavedFirst);
      int nKept = std::min(m_undo.nRestoreEnd, m_undo.nSavedEnd) - k;
      if (nKept > 0)
        CopySampleRangeAny(*m_undo.pFile, *pFile, k - m_undo.nSavedFirst, nKept, k, FALSE, 0, 100, nullptr);
    }
    GetLength();
  }
  DiscardUndo();
  Reload();
  return TRUE;
}

BOOL CChartWnd::UndoInsertion()
{
  CDiskFile* pFile = GetFile();
  int nDataOffset = 0, nUnitSize = 0;
  // The inserted frames go to a copy first, so that a stop part way can put them back.
  if (pFile->GetByteLayout(nDataOffset, nUnitSize) && !SaveUndoRange(m_undo.nEditFirst, m_undo.nEditLast))
    return FALSE;
  NoteRecovery(*pFile, undoDeletion, TRUE);
  {
    CInPlaceEditScope edit(pFile);
    if (pFile->IsEditRefused()) return FALSE;
    Cut(m_undo.nEditFirst, m_undo.nEditLast);
  }
  DiscardUndo();
  return TRUE;
}
