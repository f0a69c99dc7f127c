/*
 * Draws a framed plot with tick marks, labels and one red curve, either as a whole in OnPaint or
 * in part through a client DC. OnPaint lays out the window and keeps the plot and label-strip
 * rectangles; DrawCurve and DrawLabels erase and redraw inside those. Either way the unit
 * coordinates of both curves are first mapped into the screen-point buffers of m_pData, then the
 * chosen buffer is drawn. The data and label arrays are reached through plain pointers and are not
 * freed here.
 */
#include "ui/CurveGraphWnd.h"

BEGIN_MESSAGE_MAP(CCurveGraphWnd, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {

// Mirroring reverses only the order of the y values: with 3 points, the y of point 0 goes to entry
// 2 while x stays at entry 0. pOut needs room for nCount points.
void MapOne(int nCount, const CCurvePointF* pIn, POINT* pOut, int x0, int y0, int w, int h, BOOL bMirrored)
{
  if (!pIn || !pOut) return;
  for (int i = 0; i < nCount; i++) {
    pOut[i].x = int(float(w) * pIn[i].x) + x0;
    int y = int(float(h) * pIn[i].y) + y0;
    pOut[bMirrored ? nCount - 1 - i : i].y = y;
  }
}

}  // namespace

BOOL CCurveGraphWnd::CreateGraph(CWnd* pParent, RECT rect)
{
  // A second call fails and leaves the existing window alone. The drawing methods test m_bCreated
  // before they touch the window.
  if (m_bCreated) return FALSE;
  m_bCreated = Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, pParent, 0) != 0;
  m_pParent = pParent;
  return m_bCreated;
}

void CCurveGraphWnd::Redraw()
{
  if (!m_bCreated) return;
  // UpdateWindow paints before Redraw returns, so the caller's data must be complete by then.
  Invalidate(TRUE);
  UpdateWindow();
}

void CCurveGraphWnd::MapCurves(int x0, int y0, int w, int h)
{
  if (!m_pData) return;
  MapOne(m_pData->nFirstCount, m_pData->pFirst, m_pData->pFirstScreen, x0, y0, w, h, m_bMirrored);
  MapOne(m_pData->nSecondCount, m_pData->pSecond, m_pData->pSecondScreen, x0, y0, w, m_bMirrored ? h + 1 : h,
         m_bMirrored);
}

void CCurveGraphWnd::DrawChosenCurve(CDC* pDC)
{
  if (!m_pData) return;
  int n = m_bDrawFirst ? m_pData->nFirstCount : m_pData->nSecondCount;
  POINT* p = m_bDrawFirst ? m_pData->pFirstScreen : m_pData->pSecondScreen;
  if (!p || n <= 0) return;
  CPen red(PS_SOLID, 1, RGB(255, 0, 0));
  CPen* pOld = pDC->SelectObject(&red);
  pDC->Polyline(p, n);
  pDC->SelectObject(pOld);
}

void CCurveGraphWnd::OnPaint()
{
  CPaintDC dc(this);
  if (!m_bCreated) return;
  CRect R;
  GetClientRect(&R);
  const int L = R.left + 35, T = R.top + 17, Rr = R.right - 35, B = R.bottom - 17;
  COLORREF bk = dc.GetBkColor();
  CBrush bkBrush(bk);
  CPen bkPen(PS_SOLID, 1, bk);
  CPen* pOldPen = dc.SelectObject(&bkPen);
  CBrush* pOldBrush = dc.SelectObject(&bkBrush);
  dc.Rectangle(&R);
  // With the window's own pen back, the next rectangle gets a visible frame, while the background
  // brush still fills it.
  dc.SelectObject(pOldPen);
  dc.Rectangle(L, T, Rr, B);
  // The ticks mark heights 0, one half and 1 of the curve range. In a window 134 high, T is 17 and
  // B is 117, so they fall at 23, 69 and 115, and MapCurves gets origin 23 and height 92.
  const int ys[3] = {T + 6, T + 6 + (B - T - 8) / 2, B - 2};
  for (int y : ys) {
    POINT left[2] = {{L - 2, y}, {L, y}};
    POINT right[2] = {{Rr, y}, {Rr + 2, y}};
    dc.Polyline(left, 2);
    dc.Polyline(right, 2);
  }
  const int xs[3] = {L + 1, L + (Rr - L) / 2, Rr - 2};
  for (int x : xs) {
    POINT bottom[2] = {{x, B}, {x, B + 2}};
    dc.Polyline(bottom, 2);
  }
  m_rcPlot = RECT{L + 1, T + 1, Rr - 1, B - 1};
  const int w = Rr - L - 2, h = B - T - 8;
  MapCurves(L + 1, T + 6, w, h);
  DrawChosenCurve(&dc);
  // Eight positions are written below, so a shorter array keeps the positions its owner gave it.
  if (m_pLabels && m_nLabelCount >= 8) {
    // The lowest level's label ends at its tick, clear of the first time label below it.
    const POINT pos[8] = {{L - 14, T + 1},        {L - 4, T + 6},  {L - 4, T + 6 + h / 2},
                          {L - 4, T + 6 + h + 4}, {L + 1, B + 3},  {Rr - 1 - w / 2, B + 3},
                          {Rr - 1, B + 3},        {Rr + 15, B + 3}};
    for (int i = 0; i < 8; i++) {
      m_pLabels[i].x = pos[i].x;
      m_pLabels[i].y = pos[i].y;
    }
    // DrawLabels later erases this strip and writes labels 5 and 6 into it again.
    m_rcLabelStrip = RECT{m_pLabels[5].x - 30, B + 3, Rr + 14, R.bottom};
  }
  if (m_pLabels) {
    CFont font;
    font.CreateFont(-8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Small Fonts");
    CFont* pOldFont = dc.SelectObject(&font);
    for (int i = 0; i < m_nLabelCount; i++) {
      // Working on a copy lets a "0" be blanked on screen without changing the owner's text.
      CGraphLabel label = m_pLabels[i];
      if ((i == 5 || i == 6) && label.strText == "0") label.strText = " ";
      DrawAlignedText(&dc, label);
    }
    dc.SelectObject(pOldFont);
  }
  // The brush is destroyed before dc, so it must be out of the DC by then.
  dc.SelectObject(pOldBrush);
}

void CCurveGraphWnd::AlignAxisLabels(CGraphLabel* pLabels)
{
  for (int i = 0; i < 8; i++)
    pLabels[i].wAlign = WORD(i >= 1 && i <= 3 ? TA_RIGHT | TA_TOP : TA_CENTER | TA_TOP);
  // These entries override the loop's defaults; 1 and 2 stay right-aligned, 4 and 5 centred.
  pLabels[0].wAlign = WORD(TA_CENTER | TA_BOTTOM);
  pLabels[3].wAlign = WORD(TA_RIGHT | TA_BOTTOM);
  pLabels[6].wAlign = WORD(TA_RIGHT | TA_TOP);
  pLabels[7].wAlign = WORD(TA_LEFT | TA_TOP);
}

void CCurveGraphWnd::DrawLabels()
{
  if (!m_bCreated) return;
  CClientDC dc(this);
  const RECT& s = m_rcLabelStrip;
  DrawFilledRect(&dc, s.left, s.top, s.right, s.bottom, dc.GetBkColor());
  if (!m_pLabels || m_nLabelCount < 7) return;
  CFont font;
  font.CreateFont(-8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Small Fonts");
  CFont* pOldFont = dc.SelectObject(&font);
  DrawAlignedText(&dc, m_pLabels[5]);
  DrawAlignedText(&dc, m_pLabels[6]);
  dc.SelectObject(pOldFont);
}

void CCurveGraphWnd::DrawCurve()
{
  if (!m_bCreated) return;
  CClientDC dc(this);
  CRect R;
  GetClientRect(&R);
  const int L = R.left + 35, Rr = R.right - 35;
  // Before the first painting the rectangle is still empty; these are the same edges OnPaint would
  // store.
  if (IsRectEmpty(&m_rcPlot)) m_rcPlot = RECT{L + 1, R.top + 18, Rr - 1, R.bottom - 18};
  const RECT& p = m_rcPlot;
  DrawFilledRect(&dc, p.left, p.top, p.right, p.bottom, dc.GetBkColor());
  // The x values are mapped again as well, so a call before the first painting draws no stale points.
  const int y0 = p.top + 5, h = p.bottom - y0 - 1;
  // y0 and h match OnPaint's T + 6 and B - T - 8: a plot from 18 to 116 gives 23 and 92.
  MapCurves(L + 1, y0, Rr - L - 2, h);
  DrawChosenCurve(&dc);
}
