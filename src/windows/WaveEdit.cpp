// The edit commands of a wave window: Cut, Copy and the three Paste modes through the frame's wave
// paste buffer, and Mute. Every change of samples goes through the chart's one-level undo.
#include "windows/WaveWnd.h"

#include "platform/user/MessageBox.h"
#include "ui/MessageBoxes.h"
#include "ui/ProgressDlg.h"
#include "fileui/FileCopies.h"
#include "windows/ChartHost.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

void BeepAtBadEdit()
{
  ::MessageBeep(0xFFFFFFFF);
}

}  // namespace

CDiskFile* CWaveWnd::CreateFileObject()
{
  return new CWaveFile;
}

void CChartWnd::OnEditCopy()
{
  if (!m_bBlock) {
    ::MessageBeep(0xFFFFFFFF);
    return;
  }
  Copy();
}

int CWaveWnd::Copy()
{
  if (!m_bBlock) return 0;
  CChartHost& host = GetChartHost();
  CWaveFile* pBuffer = host.GetWavePasteBuffer();
  int nFirst = GetBlockStart(), nCount = GetBlockEnd() - GetBlockStart() + 1;
  if (!pBuffer) {
    BeepAtBadEdit();
    return 1;
  }
  // Each copy is a new transfer, also after one that failed; a failure names the user's file, as
  // the buffer is the program's own.
  pBuffer->ResumeAfterFailure();
  pBuffer->SetShownName(GetPathName());
  if (CopySampleRangeWave(m_file, *pBuffer, nFirst, nCount, 0, TRUE, 0, 100, nullptr) != 0) {
    // What the buffer held is partly overwritten.
    host.EmptyWavePaste();
    BeepAtBadEdit();
    return 1;
  }
  host.SetWavePasteFilled(nCount);
  pBuffer->GetLength();
  if (m_hWnd) Reload();
  return 0;
}

int CWaveWnd::Cut(int nFirst, int nLast)
{
  if (nFirst != -1 || nLast != -1) {
    // The undo of an insertion: exactly the frames first .. last - 1 leave the file.
    if (nLast <= nFirst || !m_file.DeleteFrames(nFirst, nLast - nFirst)) return 1;
    m_bModified = TRUE;
    if (m_hWnd) Reload();
    return 0;
  }
  if (!m_bBlock) {
    BeepAtBadEdit();
    return 1;
  }
  if (Copy() != 0) return 1;
  int nLower = GetBlockStart(), nUpper = GetBlockEnd();
  if (PrepareNewUndo(nLower, nUpper, undoDeletion) != 0) return 1;
  // A view of the whole file shows the whole shorter file afterwards (its axis ends at the new length).
  const BOOL bWholeInView = ShowsWholeFile();
  // The edit's end keeps the undo record or drops it (a failure that moved nothing, or half way).
  CInPlaceEditScope edit(&m_file);
  if (!m_file.DeleteFrames(nLower, nUpper - nLower + 1)) {
    if (m_hWnd) Reload();
    return 1;
  }
  m_bModified = TRUE;
  SetCursor(nLower, CursorMove::none);
  ClearBlock();
  UpdateInfoField(2);
  if (m_hWnd) {
    Reload();
    if (bWholeInView) OnFitToSize();
  }
  return 0;
}

int CWaveWnd::Paste(int nMode)
{
  CChartHost& host = GetChartHost();
  if (host.IsPasteBufferEmpty()) return 0;
  CWaveFile* pBuffer = host.GetWavePasteBuffer();
  if (!pBuffer) return 0;
  int n = host.GetWavePasteFrames();
  const CWaveHeader formatBefore = m_file.Header();
  const BOOL bNewFormat = !SameFormatFields(pBuffer->Header(), formatBefore);
  if (m_file.GetLength() > 0) {
    if (!SameSampleFormat(pBuffer->Header(), formatBefore)) {
      ErrorBoxId(5007);
      return 1;
    }
  } else {
    // An empty file takes the buffer's format; the paste's undo gives it back its own.
    m_file.SetHeader(pBuffer->Header());
  }
  auto prepare = [&](int nFirst, int nLast, int nKind) {
    if (nKind < 0 || PrepareNewUndo(nFirst, nLast, nKind) != 0) {
      if (bNewFormat && m_file.GetLength() == 0) m_file.SetHeader(formatBefore);
      return FALSE;
    }
    if (bNewFormat) NoteFormatBeforeEdit(formatBefore);
    return TRUE;
  };
  int nCursor = GetCursor();
  CInPlaceEditScope edit(&m_file);
  // A paste that could not be marked has said why; it writes nothing more.
  if (m_file.IsEditRefused()) {
    if (bNewFormat && m_file.GetLength() == 0) m_file.SetHeader(formatBefore);
    return 0;
  }
  switch (nMode) {
    case 1:
      if (!prepare(nCursor, nCursor + n, undoOverwrite)) return 0;
      CopySampleRange(*pBuffer, m_file, 0, n, nCursor, TRUE, 0, 100, nullptr);
      ExtendModifiedRange(nCursor, nCursor + n);
      break;
    case 2:
      prepare(nCursor, nCursor + n, undoInsertion);
      if (!m_file.InsertFrames(nCursor, n)) {
        // Nothing more is written, so the edit's end finds whether the insertion's record goes.
        if (m_hWnd) Reload();
        return 0;
      }
      CopySampleRange(*pBuffer, m_file, 0, n, nCursor, TRUE, 0, 100, nullptr);
      ExtendModifiedRange(nCursor, nCursor + n);
      break;
    case 3: {
      if (!m_bBlock) {
        prepare(0, 0, undoNothing);
        ErrorBox("No block selected.");
        return 0;
      }
      int nLower = GetBlockStart(), nUpper = GetBlockEnd();
      int nTotal = nUpper - nLower;  // the frame at the upper end keeps its value
      if (!prepare(nLower, nUpper, undoOverwrite)) return 0;
      for (int nWritten = 0; n > 0 && nWritten < nTotal;) {
        int nStep = std::min(n, nTotal - nWritten);
        if (CopySampleRange(*pBuffer, m_file, 0, nStep, nLower + nWritten, FALSE, 0, 100, nullptr) != 0)
          break;
        nWritten += nStep;
      }
      ExtendModifiedRange(nLower, nUpper);
      break;
    }
    default:
      return 0;
  }
  m_file.GetLength();
  m_file.FlushHeader();
  if (m_hWnd) Reload();
  m_bModified = TRUE;
  return 0;
}

void CWaveWnd::RestoreFormat(const CWaveHeader& format)
{
  m_file.SetHeader(format);
  if (m_hWnd) Reload();
}

void CWaveWnd::OnEditMute()
{
  int nFirst, nLast;
  if (!GetEditRange(5096, nFirst, nLast) || nLast < nFirst) return;
  if (PrepareNewUndo(nFirst, nLast, undoOverwrite) != 0) return;
  {
    CInPlaceEditScope edit(&m_file);
    MuteRange(nFirst, nLast - nFirst + 1);
  }
  ExtendModifiedRange(nFirst, nLast);
  Reload();
}

void CWaveWnd::MuteRange(int nFirst, int nCount)
{
  CProgressDlg progress;
  progress.Create(this);
  int nFrameBytes = m_file.Header().m_nBlockAlign;
  std::vector<BYTE> silence(8192, m_b8Bit ? 0x80 : 0);
  CStoredSamplesScope stored(&m_file);
  int nStep = std::max(1, std::min(1024, 8192 / std::max(1, nFrameBytes)));
  if (m_file.Seek(nFirst, FILE_BEGIN) >= 0) {
    for (int nDone = 0; nDone < nCount;) {
      int n = std::min(nStep, nCount - nDone);
      if (m_file.Write(silence.data(), n) <= 0) {
        // The file layer has told it, naming the file and the cause, unless its messages are off.
        if (!g_bShowFileErrors) WriteFailureBoxId(5017, m_file.GetShownName());
        break;
      }
      nDone += n;
      if (progress.SetPercent(int((long long)(nDone - n) * 100 / nCount), TRUE)) break;
    }
  }
  progress.Close();
}
