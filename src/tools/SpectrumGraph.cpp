/*
 * Draws up to four spectrum curves in a child window and, in the full form, a movable cursor line
 * with an info box that can be dragged. The dialog supplies curve pointers, limits and flags;
 * Paint derives the plot area and the box layout from them and sets m_bPainted, which the
 * button-down and move handlers require. The cursor column is a global and the box position a
 * static, so both carry over to the next graph. Cursor line and drag outline are drawn by
 * inversion: drawing one again at the same place removes it, so each move must erase, shift and
 * redraw in that order.
 */
#include "tools/SpectrumGraph.h"

#include "resources/resource.h"
#include "tools/SpectrumOptions.h"
#include "ui/MessageBoxes.h"

#include <cmath>
#include <vector>

namespace {
// Entries 0 to 3 follow the curve numbers: 0 and 1 are FFT, 2 and 3 AR, with the odd ones for the
// right channel. The last two belong to the cursor and the box frame.
const COLORREF kColors[6] = {RGB(255, 255, 0), RGB(0, 255, 255),   RGB(0, 255, 0),
                             RGB(255, 0, 255), RGB(192, 192, 192), RGB(192, 192, 192)};
const int kCursorPen = 4, kFramePen = 5;
}  // namespace

RECT CSpectrumGraph::s_rcInfo = {0, 0, 0, 0};
// Cleared by the first full paint and never set again here, so the default box position is worked
// out once and a dragged box stays put.
BOOL CSpectrumGraph::s_bFirstLayout = TRUE;

BEGIN_MESSAGE_MAP(CSpectrumGraph, CCurveGraphWnd)
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

CSpectrumGraph::CSpectrumGraph()
{
  for (int i = 0; i < 6; ++i)
    if (!m_pens[i].CreatePen(PS_SOLID, 1, kColors[i])) m_bReady = FALSE;
  if (!m_font.CreateFont(-8, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Small Fonts")) m_bReady = FALSE;
  // One message is enough however many pens or fonts failed.
  if (!m_bReady) ErrorBoxId(IDS_OUT_OF_MEMORY);
}

CSpectrumGraph::~CSpectrumGraph()
{
  if (m_hWnd) DestroyWindow();
}

BOOL CSpectrumGraph::Create(CWnd* pDialog, RECT rect)
{
  m_bDragging = FALSE;
  m_hPrevCapture = nullptr;
  // A second call keeps the existing window and ignores the rectangle; only the drag state is
  // reset.
  if (m_bCreated) return TRUE;
  return CreateGraph(pDialog, rect);
}

int CSpectrumGraph::PointY(float v, int nScale, int T, int B, double dLowestDb, double dLowestRatio)
{
  double y;
  if (nScale == 1) {
    y = T + double(B - T) * (1.0 - double(v));
  } else {
    // Written as a negated comparison so that a NaN is caught too. Zero and negative values also
    // leave here, before the logarithm.
    if (!(double(v) >= dLowestRatio)) return B + 1;
    const float q = float(10.0 * std::log10(double(v)) / dLowestDb);
    y = T + double(q * float(B - T));
  }
  // Values far out of range (or not numbers) are drawn at the plot's edge; B + 1 is below the plot.
  if (!(y < B + 1)) return B + 1;
  return y > T ? int(y) : T;
}

CString CSpectrumGraph::ReadoutText(float v, int nScale)
{
  CString s;
  s.Format("%4.1f", nScale == 1 ? double(v) * 100.0 : 10.0 * ClampedLog10(double(v)));
  return s;
}

// Column 0 stands for 0 Hz and the full width for half the sample rate. Paint's plot area is 511
// wide for 512 points, so at 44100 Hz the last column, 511, reads exactly 22050.
double CSpectrumGraph::CursorFrequency(int nColumn, int nPlotWidth, int nRate)
{
  return nPlotWidth > 0 ? double(nColumn) / double(nPlotWidth) * double(nRate) / 2.0 : 0.0;
}

int CSpectrumGraph::GetCursorColumn() const
{
  // The column is shared between graphs of 512 and 128 points, so it is limited to this graph's
  // size on each read.
  return ClampColumn(g_nSpectrumCursorColumn, m_nPoints);
}

BOOL CSpectrumGraph::IsShown(int nCurve) const
{
  const BOOL bMethod = nCurve < 2 ? m_bFFT : m_bAR;
  const BOOL bRight = nCurve % 2 == 1;
  // A mono wave uses the left curve regardless of the channel flags.
  return bMethod && (bRight ? (!m_bMono && m_bRight) : (m_bMono || m_bLeft));
}

void CSpectrumGraph::OnPaint()
{
  CPaintDC dc(this);
  Paint(&dc);
}

void CSpectrumGraph::DrawCurve()
{
  Redraw();
}

void CSpectrumGraph::Paint(CDC* pDC)
{
  if (!m_bCreated) return;
  CRect client;
  GetClientRect(&client);
  if (!m_bBound) {
    DrawFilledRect(pDC, client.left, client.top, client.right, client.bottom, RGB(0, 0, 0));
    // Keeps mouse clicks from working with a plot area that was not laid out.
    m_bPainted = FALSE;
    return;
  }
  m_bPainted = TRUE;
  if (s_bFirstLayout) {
    s_rcInfo.right = client.right;
    s_rcInfo.left = s_rcInfo.right - 100;
    s_rcInfo.top = client.top;
    // The height is 10 pixels per row plus a margin of 10: one curve needs 20, two need 30 and
    // four need 50.
    const BOOL bBoth = m_bFFT && m_bAR;
    int h;
    if (!m_bMono && m_bLeft && m_bRight)
      h = bBoth ? 50 : 30;
    else
      h = bBoth ? 30 : 20;
    s_rcInfo.bottom = s_rcInfo.top + h;
    if (s_rcInfo.bottom <= client.top) OffsetRect(&s_rcInfo, 0, client.top + 3 - s_rcInfo.bottom);
  }
  LayoutInfoBox();
  DrawFilledRect(pDC, client.left, client.top, client.right, client.bottom, RGB(0, 0, 0));
  m_rcPlotArea = client;
  InflateRect(&m_rcPlotArea, -1, -1);
  // One pixel column per point: the left edge is at 1, so point i falls on x = 1 + i.
  m_rcPlotArea.right = m_nPoints;
  const RECT& p = m_rcPlotArea;

  std::vector<POINT> pts(static_cast<size_t>(m_nPoints));
  auto build = [&](int nCurve) {
    const CSpectrumPoint* c = m_pCurves[nCurve];
    for (int i = 0; i < m_nPoints; ++i)
      pts[size_t(i)] = {
        p.left + i, PointY(c ? c[i].fShown : 0.0f, m_nScale, p.top, p.bottom, m_dLowestDb, m_dLowestRatio)};
  };
  auto polyline = [&](int nCurve) {
    if (!m_pCurves[nCurve]) return;
    build(nCurve);
    CPen* pOld = pDC->SelectObject(&m_pens[nCurve]);
    pDC->Polyline(pts.data(), m_nPoints);
    pDC->SelectObject(pOld);
  };
  auto dots = [&](int nCurve) {
    if (!m_pCurves[nCurve]) return;
    build(nCurve);
    for (const POINT& pt : pts) pDC->SetPixel(pt, kColors[nCurve]);
  };
  // Later curves cover earlier ones. With both methods on, AR is drawn first as lines and the FFT
  // goes over it as single dots, so both stay readable.
  if (m_bAR) {
    if (!m_bMono && m_bRight) polyline(AR_RIGHT);
    if (m_bMono || m_bLeft) polyline(AR_LEFT);
  }
  if (m_bFFT && m_bAR) {
    if (m_bMono || m_bLeft) dots(FFT_LEFT);
    if (!m_bMono && m_bRight) dots(FFT_RIGHT);
  } else if (m_bFFT) {
    if (m_bMono || m_bLeft) polyline(FFT_LEFT);
    if (!m_bMono && m_bRight) polyline(FFT_RIGHT);
  }
  if (IsFull()) {
    // -1 means the cursor has not been placed yet, and it starts in the middle: (512 - 1) / 2
    // gives column 255 in the full form.
    if (g_nSpectrumCursorColumn == -1) g_nSpectrumCursorColumn = (p.right - p.left) / 2;
    if (m_bCursorLine && m_bInfo) DrawCursor(pDC);
    if (m_bInfo) DrawReadouts(pDC, TRUE);
    UpdateFrequency();
  }
  s_bFirstLayout = FALSE;
}

void CSpectrumGraph::LayoutInfoBox()
{
  const RECT& b = s_rcInfo;
  const int nValueInset = m_nScale == 1 ? 12 : 16;
  m_xMethod = b.left + 5;
  m_xChannel = b.left + 25;
  m_xValue = b.right - 5 - nValueInset;
  m_xUnit = b.right - 5;
  m_nRows = 0;
  const int order[4] = {FFT_LEFT, AR_LEFT, FFT_RIGHT, AR_RIGHT};
  for (int c : order)
    if (IsShown(c)) {
      // Rows are packed without gaps: with only the two left curves shown, they sit 5 and 15
      // pixels below the top of the box.
      m_rows[m_nRows] = {c, b.top + 5 + 10 * m_nRows};
      ++m_nRows;
    }
  // Covers just the numbers, so a cursor move can refresh them without redrawing labels and units.
  m_rcValues = {b.right - 55, b.top + 1, b.right - 5 - nValueInset, b.bottom - 1};
}

void CSpectrumGraph::DrawCursor(CDC* pDC)
{
  const RECT& p = m_rcPlotArea;
  const int x = p.left + GetCursorColumn();
  // With the XOR pen a second call at the same column restores the pixels, provided nothing
  // beneath has been redrawn in between.
  const int nOld = pDC->SetROP2(R2_XORPEN);
  CPen* pOld = pDC->SelectObject(&m_pens[kCursorPen]);
  if (m_bInfo) {
    DrawClippedVLine(pDC, POINT{x, p.top}, POINT{x, p.bottom}, s_rcInfo, 0);
  } else {
    pDC->MoveTo(x, p.top);
    pDC->LineTo(x, p.bottom);
  }
  pDC->SelectObject(pOld);
  pDC->SetROP2(nOld);
}

void CSpectrumGraph::DrawReadouts(CDC* pDC, BOOL bFull)
{
  const RECT& b = s_rcInfo;
  CFont* pOldFont = pDC->SelectObject(&m_font);
  const int nOldMode = pDC->SetBkMode(TRANSPARENT);
  if (bFull) {
    DrawFilledRect(pDC, b.left, b.top, b.right, b.bottom, RGB(0, 0, 0));
    CPen* pOld = pDC->SelectObject(&m_pens[kFramePen]);
    CBrush* pOldBrush = (CBrush*)pDC->SelectStockObject(NULL_BRUSH);
    pDC->Rectangle(&b);
    pDC->SelectObject(pOldBrush);
    pDC->SelectObject(pOld);
  } else {
    // Text is drawn with a transparent background, so the old digits have to be blacked out first.
    DrawFilledRect(pDC, m_rcValues.left, m_rcValues.top, m_rcValues.right, m_rcValues.bottom, RGB(0, 0, 0));
  }
  const int nColumn = GetCursorColumn();
  for (int r = 0; r < m_nRows; ++r) {
    const int c = m_rows[r].nCurve, y = m_rows[r].y;
    pDC->SetTextColor(kColors[c]);
    if (bFull) {
      pDC->SetTextAlign(TA_LEFT | TA_TOP);
      pDC->TextOut(m_xMethod, y, c < 2 ? "FFT" : "AR");
      pDC->TextOut(m_xChannel, y, m_bMono ? "  :" : c % 2 ? "[R]:" : "[L]:");
      pDC->SetTextAlign(TA_RIGHT | TA_TOP);
      pDC->TextOut(m_xUnit, y, m_nScale == 1 ? "%" : "dB");
    }
    pDC->SetTextAlign(TA_RIGHT | TA_TOP);
    const float v = m_pCurves[c] ? m_pCurves[c][nColumn].fShown : 0.0f;
    pDC->TextOut(m_xValue, y, ReadoutText(v, m_nScale));
  }
  pDC->SetTextAlign(TA_LEFT | TA_TOP);
  // The drawing state is put back, and m_font is selected out before the caller's device context
  // goes away.
  pDC->SetBkMode(nOldMode);
  pDC->SelectObject(pOldFont);
}

void CSpectrumGraph::UpdateFrequency()
{
  if (!m_pParent) return;
  CString s;
  s.Format("%6.1f", CursorFrequency(GetCursorColumn(), m_rcPlotArea.right - m_rcPlotArea.left, m_nRate));
  m_pParent->SetDlgItemText(IDC_FREQUENCY, s);
}

void CSpectrumGraph::MoveCursorTo(int nColumn)
{
  CClientDC dc(this);
  // Erases the line at the old column, so it must run before the global changes; otherwise the old
  // line would stay on screen.
  if (m_bCursorLine && m_bInfo) DrawCursor(&dc);
  g_nSpectrumCursorColumn = ClampColumn(nColumn, m_nPoints);
  if (m_bCursorLine && m_bInfo) DrawCursor(&dc);
  if (m_bInfo) DrawReadouts(&dc, FALSE);
  UpdateFrequency();
}

void CSpectrumGraph::TrackCursor(int x, int y)
{
  // Positions outside the plot are ignored and leave m_ptLast unchanged, so a dragged box catches
  // up by the whole distance when the mouse returns.
  if (!PtInRect(&m_rcPlotArea, POINT{x, y})) return;
  if (m_bDragging) {
    CClientDC dc(this);
    const int nOld = dc.SetROP2(R2_NOT);
    CBrush* pOldBrush = (CBrush*)dc.SelectStockObject(NULL_BRUSH);
    // Removes the outline at its old place before it is shifted. A move from (400, 20) to (390,
    // 25) shifts it by -10, +5.
    dc.Rectangle(&m_rcDrag);
    OffsetRect(&m_rcDrag, x - m_ptLast.x, y - m_ptLast.y);
    dc.Rectangle(&m_rcDrag);
    dc.SelectObject(pOldBrush);
    dc.SetROP2(nOld);
    m_ptLast = {x, y};
    return;
  }
  MoveCursorTo(x - m_rcPlotArea.left);
}

void CSpectrumGraph::OnLButtonDown(UINT, CPoint point)
{
  if (!IsFull() || !m_bPainted || !PtInRect(&m_rcPlotArea, point)) return;
  if (m_bInfo && PtInRect(&s_rcInfo, point)) {
    m_bDragging = TRUE;
    m_rcDrag = s_rcInfo;
    m_ptLast = point;
    CWnd* pPrev = SetCapture();
    // Kept as a handle, since a CWnd pointer from MFC may be temporary and the window may be gone
    // by the time the button is released.
    m_hPrevCapture = pPrev ? pPrev->m_hWnd : nullptr;
    CClientDC dc(this);
    const int nOld = dc.SetROP2(R2_NOT);
    CBrush* pOldBrush = (CBrush*)dc.SelectStockObject(NULL_BRUSH);
    // Draws the first outline, which the next mouse move erases again.
    dc.Rectangle(&m_rcDrag);
    dc.SelectObject(pOldBrush);
    dc.SetROP2(nOld);
    return;
  }
  TrackCursor(point.x, point.y);
}

void CSpectrumGraph::OnMouseMove(UINT nFlags, CPoint point)
{
  if (!IsFull() || !m_bPainted || !(nFlags & MK_LBUTTON)) return;
  TrackCursor(point.x, point.y);
}

void CSpectrumGraph::OnLButtonUp(UINT, CPoint)
{
  if (!m_bDragging) return;
  // The old place has to be invalidated before s_rcInfo takes the new one.
  InvalidateRect(&s_rcInfo, TRUE);
  s_rcInfo = m_rcDrag;
  m_bDragging = FALSE;
  if (m_hPrevCapture && ::IsWindow(m_hPrevCapture))
    ::SetCapture(m_hPrevCapture);
  else
    ::ReleaseCapture();
  m_hPrevCapture = nullptr;
  UpdateWindow();
  // The whole graph is painted once more without erasing, which lays out the box and its rows at
  // the new position.
  Invalidate(FALSE);
  UpdateWindow();
}

void CSpectrumGraph::OnRButtonDown(UINT, CPoint point)
{
  if (!IsFull() || !m_bPainted || !PtInRect(&m_rcPlotArea, point)) return;
  const int x = m_rcPlotArea.left + GetCursorColumn();
  // Steps the cursor one column towards the click and stops at either end; a click on the line
  // itself does nothing. With the cursor at column 255, on x = 256, a click at x = 300 moves it to
  // 256.
  if (point.x < x && x > m_rcPlotArea.left)
    MoveCursorTo(GetCursorColumn() - 1);
  else if (point.x > x && GetCursorColumn() < m_nPoints - 1)
    MoveCursorTo(GetCursorColumn() + 1);
}
