// The common part of the window-state record and the record operations of WINDOWSTATE.
#include "platform/afxwin/Menu.h"
#include "ui/MessageBoxes.h"
#include "windows/ChartWnd.h"
#include "windows/WindowState.h"

#include <cstring>

namespace {
typedef WINDOWSTATE WS;

int Clamp(int v, int lo, int hi)
{
  return std::max(lo, std::min(v, hi));
}
}  // namespace

// The comparison includes the terminating zero, so a longer stored text with the same beginning
// does not match: for "1.2" four bytes are compared, and "1.20" differs in the fourth.
BOOL WINDOWSTATE::IsCurrentVersion(const BYTE* pRecord)
{
  CString strVersion = LoadProgramString(5211);
  const size_t n = size_t(strVersion.GetLength()) + 1;
  return n <= size_t(textSize) && std::memcmp(pRecord + offVersionText, (LPCSTR)strVersion, n) == 0;
}

// Takes only the bytes before offRecordVersion from the source, then stamps version 1 and clears
// the maximized flag.
void WINDOWSTATE::Copy(BYTE* pDestination, const BYTE* pSource)
{
  std::memcpy(pDestination, pSource, offRecordVersion);
  Put16(pDestination + offRecordVersion, 1);
  Put16(pDestination + offMaximized, 0);
}

void WINDOWSTATE::CopyFrom(BYTE* pDestination, const BYTE* pSource)
{
  Copy(pDestination, pSource);
  std::memcpy(pDestination + offDetectionPart, pSource + offOldTypePart, 6);
}

void CChartWnd::SaveState(BYTE* pRecord)
{
  WS::Put16(pRecord + WS::offRecordVersion, WS::currentVersion);
  std::memset(pRecord + WS::offVersionText, 0, WS::textSize);
  CString strVersion = LoadProgramString(5211);
  // At most textSize - 1 bytes go into the zeroed field, so the text stays terminated even when it
  // is cut.
  std::memcpy(pRecord + WS::offVersionText, (LPCSTR)strVersion,
              std::min<size_t>(size_t(strVersion.GetLength()), WS::textSize - 1));
  WS::Put16(pRecord + WS::offSize, WS::sizeCommon);
  WS::Put16(pRecord + WS::offMinimized, m_hWnd && IsIconic());
  WS::Put16(pRecord + WS::offMaximized, m_hWnd && IsZoomed());

  RECT rect{0, 0, 0, 0};
  if (m_hWnd) {
    // The placement gives the restored rectangle even while the window is minimized or maximized.
    // Without a window the rectangle stays all zero, which LoadState replaces by the default one.
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (GetWindowPlacement(&placement)) rect = placement.rcNormalPosition;
  }
  WS::Put16(pRecord + WS::offLeft, rect.left);
  WS::Put16(pRecord + WS::offTop, rect.top);
  WS::Put16(pRecord + WS::offRight, rect.right);
  WS::Put16(pRecord + WS::offBottom, rect.bottom);

  std::memset(pRecord + WS::offCaption, 0, WS::textSize);
  if (m_hWnd) GetWindowText(reinterpret_cast<LPSTR>(pRecord + WS::offCaption), WS::textSize);
  pRecord[WS::offCaption + WS::textSize - 1] = 0;

  WS::Put32(pRecord + WS::offFirstVisible, m_nFirstVisible);
  WS::Put32(pRecord + WS::offCursor, m_nCursor);
  WS::Put16(pRecord + WS::offBlock, m_bBlock);
  WS::Put32(pRecord + WS::offBlockStart, m_bBlock ? GetBlockStart() : 0);
  WS::Put32(pRecord + WS::offBlockEnd, m_bBlock ? GetBlockEnd() : 0);
  WS::Put32(pRecord + WS::offResolution, m_nResolution);
  WS::Put16(pRecord + WS::offInfoBar, m_bInfoBarShown);
  WS::Put32(pRecord + WS::offLowestModified, m_nLowestModified);
  WS::Put32(pRecord + WS::offHighestModified, m_nHighestModified);
}

BOOL CChartWnd::CreateFromState(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParent)
{
  return Create(nullptr, lpszCaption, dwStyle, rect, pParent);
}

BOOL CChartWnd::LoadState(const BYTE* pRecord, DWORD dwStyle, CWnd* pParent)
{
  const int nLength = GetLength();
  // Held at 0 for an empty file, so the clamps below never get an upper limit under the lower one.
  const int nLast = std::max(0, nLength - 1);
  m_bInfoBarShown = WS::Get16(pRecord + WS::offInfoBar) != 0;
  int nFirst = WS::Get32(pRecord + WS::offFirstVisible);
  int nCursor = WS::Get32(pRecord + WS::offCursor);
  // Has to be worked out before the clamping, which hides that a stored position lay beyond the
  // file; SetCursor receives it below.
  const BOOL bOutside = nFirst < 0 || nFirst >= nLength || nCursor < 0 || nCursor >= nLength;
  nFirst = Clamp(nFirst, 0, nLast);
  nCursor = Clamp(nCursor, 0, nLast);

  // A block that starts beyond the file is dropped; one that ends beyond it is cut at the last sample.
  BOOL bBlock = WS::Get16(pRecord + WS::offBlock) != 0;
  int a = WS::Get32(pRecord + WS::offBlockStart);
  int b = WS::Get32(pRecord + WS::offBlockEnd);
  // With 1000 samples, a block 900..1500 becomes 900..999, while 1000..1500 is dropped. A negative
  // end falls below the start and drops the block too.
  if (a < 0 || a >= nLength) bBlock = FALSE;
  if (b >= nLength) b = nLast;
  if (b < a) bBlock = FALSE;

  const int nResolution = Clamp(WS::Get32(pRecord + WS::offResolution), 1, maxResolution);
  // Lowest above highest means an empty modified range; the range stored in the record is not
  // taken over.
  m_nLowestModified = INT_MAX;
  m_nHighestModified = -1;

  char szCaption[WS::textSize];
  std::memcpy(szCaption, pRecord + WS::offCaption, WS::textSize);
  // The record's caption may lack a terminator, so one is forced before the text is used as a
  // string.
  szCaption[WS::textSize - 1] = 0;
  RECT rect{WS::Get16(pRecord + WS::offLeft), WS::Get16(pRecord + WS::offTop),
            WS::Get16(pRecord + WS::offRight), WS::Get16(pRecord + WS::offBottom)};
  if (rect.right <= rect.left || rect.bottom <= rect.top) rect = rectDefault;
  // Virtual, so a derived chart can create its window in its own way. On failure the info bar flag
  // and the modified range have already been changed.
  if (!CreateFromState(szCaption, dwStyle, rect, pParent)) return FALSE;

  // The view is put back without telling the other charts.
  const BOOL bSync = m_bSyncOn;
  // Switched off until the cursor and block are set, then put back to its former value rather than
  // simply to TRUE.
  m_bSyncOn = FALSE;
  ApplyResolution(nResolution);
  ScrollToSample(nFirst, 0);
  SetCursor(nCursor, TRUE, bOutside, FALSE);
  if (bBlock)
    SetBlock(a, b, Redraw::yes);
  else
    ClearBlock();
  m_bSyncOn = bSync;
  LayoutInfoBar();
  for (int i = 1; i <= 4; ++i) UpdateInfoField(i);
  // Minimizing comes after the info bar has been laid out and filled. The maximized flag of the
  // record is not acted on here.
  if (WS::Get16(pRecord + WS::offMinimized)) ShowWindow(SW_MINIMIZE);
  Invalidate();
  return TRUE;
}
