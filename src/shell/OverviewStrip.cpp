/*
 * Draws a whole file as a narrow strip and turns mouse actions on it into cursor and block changes
 * of the active chart. The setters store frame numbers and invalidate the areas concerned; OnPaint
 * later maps the stored frames to columns with FrameToX and draws them. The mouse handlers go the
 * other way with XToFrame and pass the result to the chart. The extent from SetLength is the scale
 * for both directions. The strip keeps its own copy of the selection, which a right drag changes
 * before the chart hears of it at the release.
 */
#include "shell/OverviewStrip.h"

#include "platform/afxwin/Dc.h"
#include "shell/MainFrame.h"
#include "ui/SharedFonts.h"
#include "windows/ChartWnd.h"

#include <algorithm>
#include <cmath>

namespace {

const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kGrey = RGB(128, 128, 128),
               kCyan = RGB(0, 255, 255), kLightGrey = RGB(192, 192, 192), kRed = RGB(255, 0, 0),
               kGreen = RGB(0, 255, 0), kYellow = RGB(255, 255, 0), kBlue = RGB(0, 0, 255);

// LineTo leaves out its end point, so the line covers the rows y0 to y1 - 1. The old pen goes back
// into the DC before the new one is deleted, as a selected pen must not be.
void VerticalLine(HDC hdc, int x, int y0, int y1, COLORREF cr)
{
  HPEN hPen = ::CreatePen(PS_SOLID, 1, cr);
  HGDIOBJ hOld = ::SelectObject(hdc, hPen);
  ::MoveToEx(hdc, x, y0, nullptr);
  ::LineTo(hdc, x, y1);
  ::SelectObject(hdc, hOld);
  ::DeleteObject(hPen);
}

// FillRect leaves out the right column and the bottom row of the box.
void FillBox(HDC hdc, int x0, int y0, int x1, int y1, COLORREF cr)
{
  HBRUSH hBrush = ::CreateSolidBrush(cr);
  RECT r{x0, y0, x1, y1};
  ::FillRect(hdc, &r, hBrush);
  ::DeleteObject(hBrush);
}

CChartWnd* ActiveChart(CWnd* pStrip)
{
  // Gives NULL when the parent is not the main frame, and the mouse handlers then change no chart.
  auto* pFrame = dynamic_cast<CMainFrame*>(pStrip->GetParent());
  return pFrame ? pFrame->GetActiveChart() : nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(COverviewStrip, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
END_MESSAGE_MAP()

COverviewStrip::COverviewStrip()
{
  // -1 marks an empty slot, because 0 is a valid frame.
  std::fill(std::begin(m_clickMarkers), std::end(m_clickMarkers), -1);
}

BOOL COverviewStrip::Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID)
{
  // The window class is registered once and its name reused. Its black brush is the strip's
  // background, which is why the invalidations ask for erasing.
  static CString s_strClass;
  if (s_strClass.IsEmpty())
    s_strClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursorA(nullptr, IDC_ARROW),
                                     (HBRUSH)::GetStockObject(BLACK_BRUSH), nullptr);
  // OnPaint draws its texts with g_fontSmall, so the fonts are made before the window can be
  // painted.
  CreateSharedFonts();
  if (!CWnd::Create(s_strClass, lpszText, dwStyle, rect, pParent, nID)) return FALSE;
  TakeClientSize();
  return TRUE;
}

// ---------------------------------------------------------------- mapping

void COverviewStrip::TakeClientSize()
{
  if (!m_hWnd) return;
  CRect r;
  GetClientRect(&r);
  m_nClientWidth = r.Width();
  m_nClientHeight = r.Height();
}

int COverviewStrip::ClampX(int x) const
{
  // Keeps marks off the left frame line in column 0. The outer max wins, so a strip of width 0
  // still gives 1.
  return std::max(1, std::min(x, m_nClientWidth - 1));
}

int COverviewStrip::FrameToX(int nFrame)
{
  TakeClientSize();
  // An empty extent has no scale: everything sits in column 1.
  if (IsExtentEmpty()) return 1;
  // Worked in double, as the int product would overflow for long files. With an extent of 0 to
  // 1000 and a width of 501, frame 500 gives 500 * 500 / 1000 = column 250.
  double x = double(nFrame - double(m_nExtentStart)) * double(m_nClientWidth - 1) /
             (double(m_nExtentEnd) - double(m_nExtentStart));
  // Limited before the conversion, because turning a double outside the int range into an int is
  // undefined.
  x = std::max(-1e9, std::min(1e9, x));
  return ClampX(int(x));
}

int COverviewStrip::XToFrame(int x)
{
  TakeClientSize();
  if (m_nClientWidth <= 0) return m_nExtentStart;
  // With an extent of 0 to 1000 and a width of 500, column 250 gives 500 - 2 = frame 498. The
  // result can lie outside the extent: column 0 gives -2. Under mouse capture x itself may be
  // negative or beyond the width.
  double v = (double(m_nExtentEnd) - double(m_nExtentStart)) * x / m_nClientWidth - 2 + m_nExtentStart;
  return int(std::max(double(INT_MIN), std::min(double(INT_MAX), v)));
}

void COverviewStrip::InvalidateHalf(int a, int b, BOOL bUpper)
{
  if (!m_hWnd) return;
  // One spare column on each side covers a bar that OnPaint widens to at least one column. The
  // ends may come in either order.
  int x0 = ClampX(FrameToX(std::min(a, b)) - 1), x1 = ClampX(FrameToX(std::max(a, b)) + 1);
  const int nMid = m_nClientHeight / 2;
  // At a height of 15 the middle is 7: the upper half is rows 1 to 7, the lower half rows 8 to 13,
  // both inside the white frame.
  CRect r = bUpper ? CRect(x0, 1, x1 + 1, nMid + 1) : CRect(x0, nMid + 1, x1 + 1, m_nClientHeight - 1);
  InvalidateRect(&r, TRUE);
}

void COverviewStrip::InvalidateColumn(int nFrame)
{
  if (!m_hWnd) return;
  int x = FrameToX(nFrame);
  CRect r(x, 0, x + 1, m_nClientHeight);
  InvalidateRect(&r, TRUE);
}

// ---------------------------------------------------------------- setters

void COverviewStrip::SetLength(int nStart, int nEnd)
{
  // SetLength(5, 5) becomes 5 to 6, so a real start has a scale. A start of -1 is left alone, so
  // -1 to -1 stays an empty extent and OnPaint draws only the frame and the middle line.
  if (nStart >= nEnd && nStart != -1) nEnd = nStart + 1;
  m_nExtentStart = nStart;
  m_nExtentEnd = nEnd;
  if (m_hWnd) Invalidate();
}

void COverviewStrip::SetSelection(int a, int b)
{
  // The old bar is invalidated while its ends are still known, the new one after they are stored.
  // Equal ends mean no selection.
  if (m_bSelectionShown) InvalidateHalf(m_nSelA, m_nSelB, FALSE);
  m_nSelA = a;
  m_nSelB = b;
  m_bSelectionShown = a != b;
  if (m_bSelectionShown) InvalidateHalf(a, b, FALSE);
}

void COverviewStrip::SetVisibleRange(int a, int b)
{
  if (m_bVisibleShown) InvalidateHalf(m_nVisibleMin, m_nVisibleMax, TRUE);
  // Stored in ascending order, unlike the selection, whose ends keep the order given because a
  // drag holds one and moves the other.
  m_nVisibleMin = std::min(a, b);
  m_nVisibleMax = std::max(a, b);
  m_bVisibleShown = m_nVisibleMin < m_nVisibleMax;
  if (m_bVisibleShown) InvalidateHalf(m_nVisibleMin, m_nVisibleMax, TRUE);
}

void COverviewStrip::SetPosition(int nFrame)
{
  // Playback sets the mark many times per column: it is redrawn only when it leaves its column.
  const BOOL bMoved = !m_hWnd || FrameToX(nFrame) != FrameToX(m_nPosition);
  // The mark is drawn only while the visible range is shown, so otherwise there is no column to
  // repaint.
  if (m_bVisibleShown && bMoved) InvalidateColumn(m_nPosition);
  m_nPosition = nFrame;
  if (m_bVisibleShown && bMoved) InvalidateColumn(m_nPosition);
}

void COverviewStrip::SetClickMarkerSlot(int nFrame, int nSlot)
{
  if (nSlot < 0 || nSlot >= clickMarkerSlots) return;
  if (m_bVisibleShown && m_clickMarkers[nSlot] >= 0) InvalidateColumn(m_clickMarkers[nSlot]);
  m_clickMarkers[nSlot] = nFrame < 0 ? -1 : nFrame;
  if (nFrame < 0) {
    // Emptying the highest slot needs a search downwards for the next one in use: with slots 2 and
    // 5 filled, emptying 5 gives 2, and emptying 2 after that gives -1. OnPaint stops its loop at
    // this index.
    if (nSlot == m_nHighestClickMarker) {
      m_nHighestClickMarker = -1;
      for (int i = nSlot - 1; i >= 0; --i)
        if (m_clickMarkers[i] != -1) {
          m_nHighestClickMarker = i;
          break;
        }
    }
  } else {
    m_nHighestClickMarker = std::max(m_nHighestClickMarker, nSlot);
    if (m_bVisibleShown) InvalidateColumn(nFrame);
  }
}

void COverviewStrip::TruncateNumberedMarkers(int nCount)
{
  nCount = std::max(0, nCount);
  // Only ever shortens the list; a negative count empties it.
  if (size_t(nCount) >= m_numberedMarkers.size()) return;
  if (m_bVisibleShown)
    for (size_t i = size_t(nCount); i < m_numberedMarkers.size(); ++i)
      if (m_numberedMarkers[i] >= 0) InvalidateColumn(m_numberedMarkers[i]);
  m_numberedMarkers.resize(size_t(nCount));
}

void COverviewStrip::SetNumberedMarker(int nFrame, int nIndex)
{
  if (nIndex < 0) return;
  // Skipped indexes are filled with -1: index 3 on an empty list makes four entries, the first
  // three empty. The reference below is taken after the resize, which may move the entries.
  if (size_t(nIndex) >= m_numberedMarkers.size()) m_numberedMarkers.resize(size_t(nIndex) + 1, -1);
  int& slot = m_numberedMarkers[size_t(nIndex)];
  if (m_bVisibleShown && slot >= 0) InvalidateColumn(slot);
  slot = nFrame < 0 ? -1 : nFrame;
  if (m_bVisibleShown && slot >= 0) InvalidateColumn(slot);
}

void COverviewStrip::SetFrameRange(int nStart, int nEnd)
{
  m_nFrameStart = nStart;
  m_nFrameEnd = nEnd;
  if (m_hWnd) Invalidate();
}

void COverviewStrip::SetTexts(LPCSTR lpszLeft, LPCSTR lpszRight)
{
  m_strLeft = lpszLeft;
  m_strRight = lpszRight;
}

// ---------------------------------------------------------------- painting

void COverviewStrip::OnPaint()
{
  CPaintDC dc(this);
  HDC hdc = dc.m_hDC;
  TakeClientSize();
  const int w = m_nClientWidth, h = m_nClientHeight, nMid = h / 2;

  // The frame and the middle line come before the test of the extent, so they are drawn without a
  // file too.
  HPEN hWhite = ::CreatePen(PS_SOLID, 1, kWhite);
  HGDIOBJ hOldPen = ::SelectObject(hdc, hWhite);
  HGDIOBJ hOldBrush = ::SelectObject(hdc, ::GetStockObject(NULL_BRUSH));
  ::Rectangle(hdc, 0, 0, w, h);
  ::SelectObject(hdc, hOldBrush);
  ::SelectObject(hdc, hOldPen);
  ::DeleteObject(hWhite);
  HPEN hGrey = ::CreatePen(PS_SOLID, 1, kGrey);
  hOldPen = ::SelectObject(hdc, hGrey);
  ::MoveToEx(hdc, 1, nMid, nullptr);
  ::LineTo(hdc, w - 1, nMid);
  ::SelectObject(hdc, hOldPen);
  ::DeleteObject(hGrey);
  if (IsExtentEmpty()) return;

  if (m_bVisibleShown) {
    // At least one column wide, so that a short range in a long file stays visible.
    int x0 = FrameToX(m_nVisibleMin), x1 = std::max(FrameToX(m_nVisibleMax), x0 + 1);
    FillBox(hdc, x0, 1, std::min(x1, w - 1), nMid, kCyan);
  }
  if (m_bSelectionShown) {
    int x0 = FrameToX(std::min(m_nSelA, m_nSelB)),
        x1 = std::max(FrameToX(std::max(m_nSelA, m_nSelB)), x0 + 1);
    FillBox(hdc, x0, nMid + 1, x1, h - 1, kLightGrey);
  }
  // Drawn over the bars, with later lines covering earlier ones in the same column: red, then
  // green, then the yellow position.
  if (m_bVisibleShown) {
    for (int i = 0; i <= m_nHighestClickMarker; ++i)
      if (m_clickMarkers[i] != -1) VerticalLine(hdc, FrameToX(m_clickMarkers[i]), 1, h - 1, kRed);
    for (int v : m_numberedMarkers)
      if (v != -1) VerticalLine(hdc, FrameToX(v), 1, h - 1, kGreen);
    VerticalLine(hdc, FrameToX(m_nPosition), 1, h - 1, kYellow);
  }
  // The initial -1 to -1 draws nothing. Rectangle leaves out its right edge, so 1 is added below
  // to put that side on the end's own column.
  if (m_nFrameStart < m_nFrameEnd) {
    HPEN hBlue = ::CreatePen(PS_SOLID, 1, kBlue);
    hOldPen = ::SelectObject(hdc, hBlue);
    hOldBrush = ::SelectObject(hdc, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(hdc, FrameToX(m_nFrameStart), 1, FrameToX(m_nFrameEnd) + 1, h - 1);
    ::SelectObject(hdc, hOldBrush);
    ::SelectObject(hdc, hOldPen);
    ::DeleteObject(hBlue);
  }
  // The white texts are outlined in black, so that they read on the cyan and light grey bars, which
  // still show around them; the outline stays inside the white frame.
  ::IntersectClipRect(hdc, 1, 1, w - 1, h - 1);
  HGDIOBJ hOldFont = ::SelectObject(hdc, g_fontSmall.m_hObject);
  ::SetBkMode(hdc, TRANSPARENT);
  // Four black copies, each one pixel off, then the white one at {0, 0}, which must come last to
  // lie on top.
  const POINT outline[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {0, 0}};
  for (const POINT& d : outline) {
    ::SetTextColor(hdc, d.x == 0 && d.y == 0 ? kWhite : kBlack);
    ::SetTextAlign(hdc, TA_BOTTOM | TA_LEFT);
    ::TextOutA(hdc, 1 + d.x, h - 1 + d.y, m_strLeft, m_strLeft.GetLength());
    ::SetTextAlign(hdc, TA_BOTTOM | TA_RIGHT);
    ::TextOutA(hdc, w - 1 + d.x, h - 1 + d.y, m_strRight, m_strRight.GetLength());
  }
  ::SelectObject(hdc, hOldFont);
}

// ---------------------------------------------------------------- mouse

void COverviewStrip::OnLButtonDown(UINT, CPoint point)
{
  CChartWnd* pChild = ActiveChart(this);
  if (!pChild) return;
  int nFrame = XToFrame(point.x);
  // The switch is off only for the SetCursor call; it is on again before the view is centred.
  pChild->SetSyncSwitch(FALSE);
  pChild->SetCursor(nFrame, CursorMove::snap);
  pChild->SetSyncSwitch(TRUE);
  pChild->CenterOnCursor();
  pChild->UpdateCursorLine();
  pChild->UpdateOverview();
  pChild->UpdateInfoField(1);
  pChild->UpdateInfoField(3);
  // The click goes to the strip, but the keyboard goes back to the chart.
  pChild->SetFocus();
}

void COverviewStrip::SetSizeCursor()
{
  ::SetCursor(::LoadCursorA(nullptr, IDC_SIZEWE));
}

void COverviewStrip::OnMouseMove(UINT, CPoint point)
{
  // Windows brings back the class's arrow on mouse moves, so the sizing cursor is set again each
  // time.
  if (m_nEdgeMode) SetSizeCursor();
  if (m_bRightDrag) {
    // During a drag only the strip's own bar follows the mouse; the chart gets the block in
    // OnRButtonUp.
    int nOld = m_nSelB;
    if (m_bSelectionShown) InvalidateHalf(m_nSelA, nOld, FALSE);
    m_nSelB = XToFrame(point.x);
    m_bSelectionShown = m_nSelA != m_nSelB;
    if (m_bSelectionShown) InvalidateHalf(m_nSelA, m_nSelB, FALSE);
    return;
  }
  if (!m_bVisibleShown || !m_bSelectionShown) return;
  int nMode = 0;
  // An end is caught within 4 columns: for an end at column 100 that is 96 to 104. When both ends
  // are that near, the first one wins.
  if (std::abs(point.x - FrameToX(m_nSelA)) < 5)
    nMode = 1;
  else if (std::abs(point.x - FrameToX(m_nSelB)) < 5)
    nMode = 2;
  if (nMode) {
    // Saved only on entering the mode; on a later move the sizing cursor itself would be saved and
    // then restored.
    if (!m_nEdgeMode) m_hSavedCursor = ::GetCursor();
    m_nEdgeMode = nMode;
    SetSizeCursor();
  } else if (m_nEdgeMode) {
    ::SetCursor(m_hSavedCursor);
    m_nEdgeMode = 0;
  }
}

void COverviewStrip::OnRButtonDown(UINT, CPoint point)
{
  // Near an end the existing selection is kept and that end moves. Elsewhere a new, still empty
  // selection starts at the mouse, and an empty extent starts no drag at all.
  if (m_nEdgeMode) {
    SetSizeCursor();
    // The grabbed end is always the second one.
    if (m_nEdgeMode == 1) std::swap(m_nSelA, m_nSelB);
  } else {
    if (IsExtentEmpty()) return;
    if (m_bSelectionShown) InvalidateHalf(m_nSelA, m_nSelB, FALSE);
    m_nSelA = m_nSelB = XToFrame(point.x);
    m_bSelectionShown = FALSE;
  }
  m_bRightDrag = TRUE;
  // Capture brings in the moves and the release even when the mouse has left the strip.
  SetCapture();
}

void COverviewStrip::OnRButtonUp(UINT, CPoint point)
{
  // A release without a drag begun here, as with an empty extent, must not set a block.
  if (!m_bRightDrag) return;
  if (m_bSelectionShown) InvalidateHalf(m_nSelA, m_nSelB, FALSE);
  m_nSelB = XToFrame(point.x);
  m_bSelectionShown = m_nSelA != m_nSelB;
  if (m_bSelectionShown) InvalidateHalf(m_nSelA, m_nSelB, FALSE);
  m_bRightDrag = FALSE;
  // The ends go over in drag order, so the first may be the larger. A right click without movement
  // passes two equal ends.
  if (CChartWnd* pChild = ActiveChart(this)) pChild->SetBlock(m_nSelA, m_nSelB, Redraw::yes);
  ::ReleaseCapture();
}

// ---------------------------------------------------------------- progress

CCallbackProgressDlg::CCallbackProgressDlg(CWnd* pParent) : CProgressDlg(pParent) {}

int ProgressCallback(double dFraction, void* pDialog)
{
  auto* pDlg = static_cast<CCallbackProgressDlg*>(pDialog);
  // Without a dialog the answer is 0, the same as not cancelled, so the work goes on.
  if (!pDlg) return 0;
  // A fraction outside 0..1 (or no number) from a plug-in is shown at the nearer end.
  const double dPercent = dFraction > 0 ? std::min(dFraction, 1.0) * 100.0 : 0.0;
  // The conversion cuts off, so 0.999 shows as 99 and 100 appears only at a fraction of 1 or more.
  return pDlg->SetPercent(int(dPercent), TRUE);
}
