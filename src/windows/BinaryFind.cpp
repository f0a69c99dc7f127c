// Find bits: the search of a detection window for the next (or previous) run of flagged samples.
#include "ui/MessageBoxes.h"
#include "ui/MessageDlg.h"
#include "ui/MessagePump.h"
#include "windows/BinaryWnd.h"
#include "windows/ChartHost.h"
#include "windows/FindBitsDlg.h"

void CBinaryWnd::OnFindBits()
{
  CFindBitsDlg::OpenFor(this);
}

// A run of nCount matching samples that follows a sample that does not match: a run already going on
// where the search starts is skipped. Forward the cursor lands on the run's first sample, backward on
// the lowest of the nCount samples counted down from the run's upper end.
void CBinaryWnd::FindBits(int nCount, BOOL bForward)
{
  nCount = std::max(1, nCount);
  const int nLength = GetLength();
  LONGLONG start, remaining;
  if (bForward) {
    start = LONGLONG(m_nCursor) + m_nResolution;
    remaining = nLength - start;
    if (remaining <= 0) {
      ErrorBoxId(5029);
      return;
    }
  } else {
    start = m_nCursor;
    remaining = m_nCursor;
    if (remaining <= 0) {
      ErrorBoxId(5030);
      return;
    }
  }
  int target = GetChosenBits();
  const BOOL bAny = !target || GetChartHost().IgnoreFindBitSettings();
  if (bAny) target = 255;
  target &= m_nVisibleMask;
  auto matches = [&](BYTE b) { return bAny ? (b & target) != 0 : target != 0 && (b & target) == target; };

  BYTE chunk[1024];
  BOOL bArmed = FALSE, bAborted = FALSE;
  int run = 0, chunks = 0;
  LONGLONG found = -1;
  CMessageDlg* pMessage = nullptr;
  while (remaining > 0 && found < 0) {
    const int n = int(std::min<LONGLONG>(1024, remaining));
    const LONGLONG from = bForward ? start : start - n;
    int got = 0;
    if (m_file.Seek(int(from), FILE_BEGIN) >= 0) got = std::max(0, m_file.Read(chunk, n));
    if (got < n) std::fill(chunk + got, chunk + n, BYTE(0));
    for (int k = 0; k < n && found < 0; ++k) {
      const int i = bForward ? k : n - 1 - k;
      if (!matches(chunk[i])) {
        bArmed = TRUE;
        run = 0;
      } else if (bArmed && ++run == nCount) {
        found = bForward ? from + i - nCount + 1 : from + i;
      }
    }
    remaining -= 1024;
    start += bForward ? 1024 : -1024;
    if (++chunks == 20) pMessage = new CMessageDlg(this);
    if (pMessage && found < 0) {
      PumpDialogMessages(pMessage->m_hWnd);
      if (pMessage->m_bAborted || !::IsWindow(pMessage->m_hWnd)) {
        bAborted = TRUE;
        break;
      }
    }
  }
  if (pMessage) {
    if (pMessage->m_hWnd) pMessage->DestroyWindow();
    delete pMessage;
  }
  if (bAborted) return;
  m_nCachedResolution = -1;
  if (found < 0) {
    ErrorBoxId(5031);
    return;
  }
  const int columns = std::max(1, m_nClientWidth - m_nLeftMargin);
  const BOOL bSync = m_bSyncOn;
  m_bSyncOn = FALSE;
  ScrollToSample(int(std::max<LONGLONG>(0, found - LONGLONG(columns) * m_nResolution / 2)), 0);
  m_bSyncOn = bSync;
  UpdateScrollRange();
  SetCursor(int(found), CursorMove::all);
  if (m_hWnd) Invalidate();
  ShowBitsAtCursor();
}
