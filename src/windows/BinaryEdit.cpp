// Editing of a detection window: the bit modes that paint the chosen bits with the mouse and the
// cursor keys, the group commands over the block, cut, copy and paste through the frame's detection
// paste buffer, and the file commands (save as, rename, save paste buffer, the undo files). Every
// change goes through the chart's one-level undo; cut and insert build the new file beside the old
// one and put it in place in one rename.
#include "windows/SaveNameChecks.h"
#include "windows/BinaryWnd.h"

#include "platform/base/Files.h"
#include "platform/user/MessageBox.h"
#include "filerecords/UndoFiles.h"
#include "ui/MessageBoxes.h"
#include "ui/MessagePump.h"
#include "ui/PathNames.h"
#include "ui/ProgressDlg.h"
#include "fileui/FileCopies.h"
#include "windows/ChartHost.h"
#include "windows/FilePrompts.h"
#include "windows/VisibleBitsDlg.h"
#include "windows/WaveWnd.h"

#include <cstring>
#include <unistd.h>

namespace {

void Beep()
{
  ::MessageBeep(0xFFFFFFFF);
}

}  // namespace

// ---------------------------------------------------------------- painting

void CBinaryWnd::PaintBits(int nOperation, int a, int b)
{
  // The ends may come in either order and both are painted. Operation 1 sets the chosen bits, 2
  // clears them and any other value toggles them, one byte per sample.
  const int first = std::min(a, b), last = std::max(a, b);
  if (m_rows.empty() || first < 0) return;
  const int chosen = GetChosenBits();
  if (!chosen) return;
  // The undo range has an exclusive end, hence last + 1. If the undo can't be prepared, the edit
  // stops before the file is touched.
  if (PrepareUndo(first, last + 1, undoOverwrite) != 0) return;
  // The wave window's record is kept or dropped as this edit of the detection file ends.
  if (CWaveWnd* pWave = FindCompanionWnd())
    if (pWave->PrepareUndo(first, last + 1, undoOverwrite) == 0) pWave->SettleUndoWithEditOf(&m_file);
  ExtendModifiedRange(first, last);
  // For clearing, the mask keeps the other bits: chosen bits 0x05 give 0xFA, which is then ANDed
  // in.
  const BYTE mask = BYTE(nOperation == 2 ? ~chosen : chosen);
  BYTE chunk[1024];
  const int nLength = GetLength();
  CInPlaceEditScope edit(&m_file);
  for (int at = first; at <= last && at < nLength;) {
    // A piece ends at 1024 bytes, after last or at the end of the file, whichever comes first.
    // Samples 0 to 2499 of a longer file go in pieces of 1024, 1024 and 452.
    int n = std::min(1024, std::min(last + 1, nLength) - at);
    if (m_file.Seek(at, FILE_BEGIN) < 0) break;
    int got = m_file.Read(chunk, n);
    if (got <= 0) break;
    for (int i = 0; i < got; ++i) {
      if (nOperation == 1)
        chunk[i] |= mask;
      else if (nOperation == 2)
        chunk[i] &= mask;
      else
        chunk[i] ^= mask;
    }
    // Reading moved the file position, so it is set back before the changed bytes are written over
    // the old ones.
    if (m_file.Seek(at, FILE_BEGIN) < 0 || m_file.Write(chunk, got) != got) {
      // A file that may not be written has had its access-denied text from the file layer.
      if (!IsWriteRefused(::GetLastError())) ErrorBoxId(IDS_WRITE_DISK_FULL);
      // Pieces already written stay changed; the Reload below shows the file as it now is.
      break;
    }
    at += got;
  }
  Reload();
  if (m_hWnd) {
    // Drops any pending update area, so that only the strip of painted samples is redrawn.
    ValidateRect(nullptr);
    CRect strip(SampleToPixel(first), 0, SampleToPixel(last) + 1, m_nClientHeight - m_nBottomMargin);
    InvalidateRect(&strip, TRUE);
  }
  ShowBitsAtCursor();
}

// Redraws the samples between a and b at once, in either order, after limiting both to the plot
// between the left margin and the client width. nBottomInset keeps that many pixel rows above the
// bottom margin out of the redraw.
void CBinaryWnd::RepaintStrip(int a, int b, int nBottomInset)
{
  if (!m_hWnd) return;
  int xa = std::max<int>(m_nLeftMargin, std::min(SampleToPixel(a), m_nClientWidth));
  int xb = std::max<int>(m_nLeftMargin, std::min(SampleToPixel(b), m_nClientWidth));
  CRect strip(std::min(xa, xb), 1, std::max(xa, xb) + 1, m_nClientHeight - m_nBottomMargin - nBottomInset);
  InvalidateRect(&strip, TRUE);
  UpdateWindow();
}

void CBinaryWnd::OnLButtonDown(UINT nFlags, CPoint point)
{
  if (m_nBitMode == 0) {
    CChartWnd::OnLButtonDown(nFlags, point);
    return;
  }
  if (!m_bActive) {
    // In a window that isn't active the press never paints; it goes to the base class with Ctrl
    // taken out.
    CChartWnd::OnLButtonDown(nFlags & ~MK_CONTROL, point);
    Beep();
    return;
  }
  // Shift paints; without it a press paints while Ctrl selects blocks and Ctrl is not held, and
  // selects otherwise.
  const BOOL bCtrlSelects = GetChartHost().UseCtrlToSelect();
  const BOOL bPaint = (nFlags & MK_SHIFT) || (bCtrlSelects && !(nFlags & MK_CONTROL));
  if (!bPaint) {
    // This flag sends the moves and the release of the same drag to the base class as well.
    m_bDragSelects = TRUE;
    CChartWnd::OnLButtonDown(nFlags, point);
    return;
  }
  if (point.x <= m_nLeftMargin || point.x >= m_nClientWidth || point.y < 0 || point.y >= m_nClientHeight)
    return;
  m_bDragSelects = FALSE;
  SetCursor(PixelToSample(point.x), CursorMove::all);
  // The press itself changes no bits; it only fixes the anchor, and the first move or the release
  // paints. The -1 in m_nPreviousPaint matches no sample, so a click without movement still paints
  // its one sample.
  m_bPaintingStarted = TRUE;
  m_nPaintAnchor = m_nCursor;
  m_nPreviousPaint = -1;
  m_bDragging = FALSE;
  CWnd::SetCapture();
}

void CBinaryWnd::PaintStep(CPoint point)
{
  int pos = std::max(0, PixelToSample(point.x));
  // A step is skipped only when the last one began and ended at this sample. After a press at 100
  // the anchor is 100 and the previous value -1, so a step at 100 paints; after it both are 100
  // and a further one does nothing.
  if (pos == m_nPreviousPaint && pos == m_nPaintAnchor) return;
  SetCursor(pos, CursorMove::all);
  EnsureCursorVisible();
  // When the drag leaves the plot, EnsureCursorVisible has already brought the cursor into view,
  // and the mouse pointer is put back on its pixel so that the drag goes on from there.
  if (point.x < m_nLeftMargin || point.x > m_nClientWidth) {
    POINT p{SampleToPixel(m_nCursor), point.y};
    ClientToScreen(&p);
    ::SetCursorPos(p.x, p.y);
  }
  PaintBits(m_nBitMode, m_nPaintAnchor, pos);
  RepaintStrip(m_nPaintAnchor, pos, 1);
  // The next step starts where this one ended, so a fast drag leaves no gaps between mouse
  // messages.
  m_nPreviousPaint = m_nPaintAnchor;
  m_nPaintAnchor = pos;
}

void CBinaryWnd::OnMouseMove(UINT nFlags, CPoint point)
{
  if (m_nBitMode == 0 || m_bDragSelects || !m_bPaintingStarted) {
    CChartWnd::OnMouseMove(nFlags, point);
    return;
  }
  if (!(nFlags & MK_LBUTTON)) return;
  PaintStep(point);
}

void CBinaryWnd::OnLButtonUp(UINT nFlags, CPoint point)
{
  if (m_nBitMode == 0 || m_bDragSelects || !m_bPaintingStarted) {
    m_bDragSelects = FALSE;
    m_bPaintingStarted = FALSE;
    CChartWnd::OnLButtonUp(nFlags, point);
    return;
  }
  // The release paints the last stretch, which is also what makes a plain click work.
  PaintStep(point);
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once.
  m_bPaintingStarted = FALSE;
  ::ReleaseCapture();
}

void CBinaryWnd::HandleKey(UINT nChar, UINT nRepCnt, UINT nFlags)
{
  CChartHost& host = GetChartHost();
  // While either sync bit is set, up and down belong to the wave window and neither move the
  // cursor nor paint here.
  if ((nChar == VK_UP || nChar == VK_DOWN) && (host.GetSyncFlags() & (0x0004 | 0x8000))) {
    host.ForwardKeyToWave(nChar, nRepCnt, nFlags);
    return;
  }
  const int nOld = m_nCursor;
  CChartWnd::HandleKey(nChar, nRepCnt, nFlags);
  // The base class moves the cursor, and comparing it with nOld tells whether there is anything to
  // paint. Only setting and clearing follow the keys, and both the old and the new sample are
  // painted.
  if ((m_nBitMode == 1 || m_nBitMode == 2) && m_nCursor != nOld) {
    PaintBits(m_nBitMode, nOld, m_nCursor);
    RepaintStrip(nOld, m_nCursor, 0);
  }
}

// ---------------------------------------------------------------- commands

void CBinaryWnd::GroupCommand(int nOperation)
{
  // PaintBits would return silently without chosen bits, so the user is told here.
  if (!GetChosenBits()) {
    ErrorBoxId(5028);
    return;
  }
  if (!m_bBlock) return;
  PaintBits(nOperation, m_nBlockA, m_nBlockB);
}

void CBinaryWnd::OnSetBitsInBlock()
{
  GroupCommand(1);
}

void CBinaryWnd::OnClearBitsInBlock()
{
  GroupCommand(2);
}

void CBinaryWnd::OnToggleBitsInBlock()
{
  GroupCommand(3);
}

void CBinaryWnd::OnSelectModifiedArea()
{
  int lo, hi;
  GetModifiedRange(lo, hi);
  // An upper end below the lower one means that nothing has been modified.
  if (hi < lo) {
    ClearBlock();
  } else {
    // Worked out in 64 bits so that the margin can't overflow near either limit. With resolution 1
    // and lo 5 the block starts at max(0, -5) = 0.
    LONGLONG margin = 10LL * m_nResolution;
    SetBlock(int(std::max<LONGLONG>(0, lo - margin)), int(std::min<LONGLONG>(INT_MAX, hi + margin)),
             Redraw::no);
  }
  if (m_hWnd) Invalidate();
}

void CBinaryWnd::OnVisibleBits()
{
  // No menu item or key sends it; the dialog refuses an empty choice.
  int mask = m_nVisibleMask;
  CVisibleBitsDlg dialog(this, &mask);
  if (dialog.DoModal() != IDOK) return;
  SetVisibleBits(mask);
  CRect window;
  GetWindowRect(&window);
  // More visible bits may need a taller window, so it grows to the minimum height but is never
  // shrunk here.
  if (window.Height() < GetMinTrackHeight()) {
    CWnd* pParent = GetParent();
    CRect parent;
    pParent->GetClientRect(&parent);
    // MoveWindow places a child in its parent's client coordinates, while GetWindowRect gave
    // screen coordinates.
    pParent->ScreenToClient(&window);
    // Moves the window up when it would reach below the parent: with a parent 400 high and a
    // minimum of 150, a top of 300 becomes 250. The top never goes above 0.
    int top = std::max(0, std::min(int(window.top), int(parent.bottom) - GetMinTrackHeight()));
    MoveWindow(window.left, top, window.Width(), GetMinTrackHeight());
  }
  LayoutBitBoxes();
  GetChartHost().CheckArrangement();
}

// ---------------------------------------------------------------- temporary files

CString CBinaryWnd::MakeTempPath()
{
  CString folder;
  // Uses the last separator of either kind. The temporary file lies in the folder of the detection
  // file, so that it can later take that file's place by a rename.
  int n = std::max(m_strPath.ReverseFind('/'), m_strPath.ReverseFind('\\'));
  if (n >= 0) folder = m_strPath.Left(n + 1);
  for (int i = 0; i < 10000; ++i) {
    CString path;
    path.Format("%s~orvawin%d.tmp", (LPCSTR)folder, i);
    if (!FileExists(path)) return path;
  }
  // An empty path says that all 10000 names are taken; Cut and Paste test for it before opening.
  return CString();
}

BOOL CBinaryWnd::ReplaceWithTemp(CDetFile& temp, LPCSTR lpszTemp)
{
  // Both files are closed before the rename. Whether it succeeds or not, m_file is reopened on
  // m_strPath, so the window goes on with the new file or the old one.
  temp.Close();
  m_file.Close();
  BOOL bOk = ReplaceFile(lpszTemp, m_strPath);
  if (!bOk) ::unlink(lpszTemp);
  ReopenFile(m_strPath);
  return bOk;
}

// ---------------------------------------------------------------- cut, copy, paste

int CBinaryWnd::Copy()
{
  // No block counts as success with nothing copied, and the buffer keeps what it had.
  if (!m_bBlock) return 0;
  CChartHost& host = GetChartHost();
  CDiskFile* pBuffer = host.GetDetPasteBuffer();
  // Both ends belong to the block: 100 to 199 is 100 flags.
  int nFirst = GetBlockStart(), nCount = GetBlockEnd() - GetBlockStart() + 1;
  if (!pBuffer) {
    Beep();
    return 1;
  }
  // Each copy is a new transfer, also after one that failed; a failure names the user's file, as
  // the buffer is the program's own.
  pBuffer->ResumeAfterFailure();
  pBuffer->SetShownName(GetPathName());
  if (pBuffer->Seek(0, FILE_BEGIN) >= 0) pBuffer->Truncate();
  if (CopySampleRange(m_file, *pBuffer, nFirst, nCount, 0, TRUE, 0, 100, nullptr) != 0) {
    // What the buffer held is partly overwritten.
    host.EmptyDetPaste();
    Beep();
    return 1;
  }
  host.SetDetPasteFilled(nCount);
  if (m_hWnd) Reload();
  return 0;
}

int CBinaryWnd::Cut(int nFirst, int nLast)
{
  if (nFirst != -1 || nLast != -1) {
    // The undo of an insertion: exactly the flags first .. last - 1 leave the file.
    CInPlaceEditScope edit(&m_file);
    // The end is exclusive here, unlike that of a block: first 10 and last 15 remove five flags.
    if (nLast <= nFirst || !m_file.DeleteRange(nFirst, nLast - nFirst)) return 1;
    m_bModified = TRUE;
    if (m_hWnd) Reload();
    return 0;
  }
  if (!m_bBlock) {
    Beep();
    return 1;
  }
  // The block goes to the paste buffer first; if that fails, nothing is cut.
  if (Copy() != 0) return 1;
  const int low = GetBlockStart(), high = GetBlockEnd(), length = GetLength();
  CString strTemp = MakeTempPath();
  CDetFile temp;
  if (strTemp.IsEmpty() || !temp.Open(strTemp, DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE)) {
    if (temp.IsOpened()) temp.CloseAndDelete();
    return 1;
  }
  const int newLength = length - (high - low + 1);
  CProgressDlg progress;
  progress.Create(this);
  int nResult = 0;
  // Shares the progress bar between the two copies by their size. Cutting 200 to 399 from 1000
  // flags leaves 800, so the part before the block runs to 25 percent. When the whole file is cut,
  // newLength is 0 and the division is avoided.
  const int split = newLength > 0 ? int(LONGLONG(low) * 100 / newLength) : 100;
  if (low > 0) nResult = CopySampleRange(m_file, temp, 0, low, 0, FALSE, 0, split, &progress);
  if (nResult == 0 && high + 1 < length)
    nResult = CopySampleRange(m_file, temp, high + 1, length - high - 1, low, FALSE, split, 100, &progress);
  progress.Close();
  // Up to here only the temporary file has been written, so giving up leaves the detection file as
  // it was.
  if (nResult != 0) {
    temp.CloseAndDelete();
    return 1;
  }
  // The undo copy is taken from the file as it still is; a failed replacement leaves no undo.
  if (PrepareNewUndo(low, high, undoDeletion) != 0) {
    temp.CloseAndDelete();
    return 1;
  }
  if (!ReplaceWithTemp(temp, strTemp)) {
    // The record describes a cut that didn't take place, so it must not stay available.
    DiscardUndo();
    m_undo.nKind = undoNothing;
    if (m_hWnd) Reload();
    return 1;
  }
  m_bModified = TRUE;
  // The flag now at low is the first one after the removed block.
  SetCursor(low, CursorMove::none);
  ClearBlock();
  UpdateInfoField(2);
  if (m_hWnd) Reload();
  return 0;
}

int CBinaryWnd::Paste(int nMode)
{
  CChartHost& host = GetChartHost();
  if (!host.IsDetPasteFilled()) return 0;
  CDiskFile* pBuffer = host.GetDetPasteBuffer();
  if (!pBuffer) return 0;
  const int n = host.GetDetPasteLength();
  const int cursor = GetCursor();
  // Mode 1 overwrites from the cursor, 2 inserts at the cursor and 3 fills the block with repeats
  // of the buffer. The result is 1 only when an insertion fails; 0 also comes back when there was
  // nothing to paste.
  switch (nMode) {
    case 1: {
      if (PrepareNewUndo(cursor, cursor + n, undoOverwrite) != 0) return 0;
      CInPlaceEditScope edit(&m_file);
      CopySampleRange(*pBuffer, m_file, 0, n, cursor, TRUE, 0, 100, nullptr);
      ExtendModifiedRange(cursor, cursor + n);
      break;
    }
    case 2: {
      const int length = GetLength();
      CString strTemp = MakeTempPath();
      CDetFile temp;
      if (strTemp.IsEmpty() || !temp.Open(strTemp, DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE)) {
        if (temp.IsOpened()) temp.CloseAndDelete();
        return 1;
      }
      CProgressDlg progress;
      progress.Create(this);
      // At least 1, as it is the divisor below. With 900 flags, 100 to insert and the cursor at
      // 450, the three copies end at 45, 55 and 100 percent.
      const LONGLONG total = std::max<LONGLONG>(1, LONGLONG(length) + n);
      const int p1 = int(LONGLONG(cursor) * 100 / total), p2 = int((LONGLONG(cursor) + n) * 100 / total);
      int nResult = 0;
      // The new file is put together from the flags before the cursor, the buffer and the flags
      // from the cursor on. Empty outer parts are skipped, and a failure skips the copies after
      // it.
      if (cursor > 0) nResult = CopySampleRange(m_file, temp, 0, cursor, 0, FALSE, 0, p1, &progress);
      if (nResult == 0) nResult = CopySampleRange(*pBuffer, temp, 0, n, cursor, FALSE, p1, p2, &progress);
      if (nResult == 0 && cursor < length)
        nResult =
          CopySampleRange(m_file, temp, cursor, length - cursor, cursor + n, FALSE, p2, 100, &progress);
      progress.Close();
      if (nResult != 0) {
        temp.CloseAndDelete();
        return 1;
      }
      // Made only when the new file is complete, so that a failed copy leaves the earlier undo
      // alone.
      PrepareNewUndo(cursor, cursor + n, undoInsertion);
      if (!ReplaceWithTemp(temp, strTemp)) {
        DiscardUndo();
        m_undo.nKind = undoNothing;
        if (m_hWnd) Reload();
        return 1;
      }
      ExtendModifiedRange(cursor, cursor + n);
      break;
    }
    case 3: {
      if (!m_bBlock) {
        ErrorBox("No block selected.");
        return 0;
      }
      const int low = GetBlockStart(), high = GetBlockEnd();
      const int total = high - low;  // the flags at the upper end stay
      if (PrepareNewUndo(low, high, undoOverwrite) != 0) return 0;
      CProgressDlg progress;
      progress.Create(this);
      CInPlaceEditScope edit(&m_file);
      // Repeats the buffer until the range is full, cutting the last copy short: 40 flags into a
      // range of 100 go as 40, 40 and 20. The test of n matters because an empty buffer would give
      // steps of 0 and never finish.
      for (int written = 0; n > 0 && written < total;) {
        int step = std::min(n, total - written);
        int from = int(LONGLONG(written) * 100 / total), to = int(LONGLONG(written + step) * 100 / total);
        // Copies already written stay in the file, so the code below still marks it as modified.
        if (CopySampleRange(*pBuffer, m_file, 0, step, low + written, FALSE, from, to, &progress) != 0) break;
        written += step;
      }
      progress.Close();
      ExtendModifiedRange(low, high);
      break;
    }
    default:
      return 0;
  }
  if (m_hWnd) Reload();
  m_bModified = TRUE;
  return 0;
}

// ---------------------------------------------------------------- file commands

BOOL CBinaryWnd::AskDetName(LPCSTR lpszInitial, CString& strPath)
{
  char path[260] = "";
  // At most 259 characters are copied into the zeroed array, so the text stays terminated.
  std::strncpy(path, lpszInitial ? lpszInitial : "", sizeof path - 1);
  if (!PromptForSaveFile(nullptr, this, nullptr, path, "det", nullptr, "All files (*.*)|*.*|", 1))
    return FALSE;
  strPath = path;
  // A path that isn't classed as a detection file is refused, and strPath holds the refused name
  // then; callers go by the result.
  if (GetFileKind(strPath) != FILE_KIND_DET) {
    ErrorBoxId(5244);
    return FALSE;
  }
  return TRUE;
}

void CBinaryWnd::OnSavePasteBuffer()
{
  CChartHost& host = GetChartHost();
  CDiskFile* pBuffer = host.GetDetPasteBuffer();
  if (!pBuffer || !host.IsDetPasteFilled()) return;
  CString strPath;
  if (!AskDetName("", strPath)) return;
  // The window's own file is the one the buffer came from: it is never overwritten from here.
  if (SamePath(strPath, m_strPath)) {
    ErrorBoxId(5184);
    return;
  }
  // Both questions come before the file is created, because creating it would already destroy its
  // contents. A chart is closed only after the replacement has been agreed.
  if (!MayReplaceFile(strPath) || !CloseOtherChartShowing(strPath, this)) return;
  CDetFile out;
  if (!out.Open(strPath, DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE)) return;
  CopySampleRange(*pBuffer, out, 0, host.GetDetPasteLength(), 0, TRUE, 0, 100, nullptr);
  out.Close();
}

void CBinaryWnd::OnFileSaveAs()
{
  CString strPath;
  if (!AskDetName(m_strPath, strPath)) return;
  if (SamePath(strPath, m_strPath) || !MayReplaceFile(strPath)) return;
  SaveAs(strPath);
}

BOOL CBinaryWnd::SaveAs(LPCSTR lpszNewPath)
{
  CString strNew = lpszNewPath;
  // Copying the file onto itself is refused before anything is closed.
  if (SamePath(strNew, m_strPath)) return FALSE;
  if (!CloseOtherChartShowing(strNew, this)) return FALSE;
  CString strOld = m_strPath;
  // The file is closed for the copy and reopened on either way out: under the old name after a
  // failure, under the new one otherwise. The old file stays on disk, but the window works on the
  // copy from then on.
  m_file.Close();
  if (CopyFileWithProgress(strOld, strNew) != 0) {
    ReopenFile(strOld);
    return FALSE;
  }
  GetChartHost().OnFileRenamed(strOld, strNew);
  m_strPath = strNew;
  m_bModified = TRUE;
  ReopenFile(m_strPath);
  UpdateTitle();
  Reload();
  return TRUE;
}

void CBinaryWnd::OnFileRename()
{
  CString strPath;
  if (!AskDetName(m_strPath, strPath)) return;
  if (SamePath(strPath, m_strPath) || !MayReplaceFile(strPath)) return;
  RenameFile(strPath);
}

BOOL CBinaryWnd::RenameFile(LPCSTR lpszNewPath)
{
  CString strNew = lpszNewPath, strOld = m_strPath;
  if (SamePath(strNew, strOld)) return FALSE;
  if (!CloseOtherChartShowing(strNew, this)) return FALSE;
  // Closed before the rename, as in SaveAs. Here the old name disappears, and m_bModified is left
  // as it was because the contents are the same.
  m_file.Close();
  if (!ReplaceFile(strOld, strNew)) {
    ReopenFile(strOld);
    return FALSE;
  }
  GetChartHost().OnFileRenamed(strOld, strNew);
  m_strPath = strNew;
  ReopenFile(m_strPath);
  UpdateTitle();
  Reload();
  return TRUE;
}

void CBinaryWnd::OnCreateUndoFile()
{
  CreateUndoFile(m_strPath, m_strPath);
}

void CBinaryWnd::OnOpenUndoFile()
{
  // OpenUndoFile works on the path, so the window lets go of the file first. Reopening and
  // reloading follow whatever the outcome, so the window shows what is now on disk.
  m_file.Close();
  OpenUndoFile(m_strPath, m_strPath);
  ReopenFile(m_strPath);
  Reload();
}
