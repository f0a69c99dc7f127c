/*
 * Draws the two crossfade curves on top of the base graph: the constructor computes them once as
 * plot fractions, and each paint scales the pair chosen by m_bLog to the plot rectangle.
 */
#include "tools/CrossfadeView.h"

#include <cmath>

BEGIN_MESSAGE_MAP(CCrossfadeView, CCurveGraphWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

CCrossfadeView::CCrossfadeView()
{
  // Level 1 at the top of the plot.
  for (int i = 0; i < LOG_POINTS; ++i) {
    float x = float(i) / (LOG_POINTS - 1);
    // Runs from 0 at i = 0 to 1 at i = 49; i = 9 gives 1 / 1.699, about 0.59.
    float y = float(std::log10(i + 1.0) / std::log10(double(LOG_POINTS)));
    m_fadeIn[i] = {x, 1.0f - y};
    m_fadeOut[i] = {x, y};
  }
  m_lineOut[0] = {0.0f, 0.0f};
  m_lineOut[1] = {1.0f, 1.0f};
  m_lineIn[0] = {0.0f, 1.0f};
  m_lineIn[1] = {1.0f, 0.0f};
}

void CCrossfadeView::DrawCurves(CDC* pDC)
{
  const RECT& r = m_rcPlot;
  // One less than the size, so that fraction 1.0 falls on the last pixel inside.
  const int w = r.right - r.left - 1, h = r.bottom - r.top - 1;
  auto draw = [&](const CCurvePointF* p, int n, COLORREF colour) {
    POINT pts[LOG_POINTS];
    for (int i = 0; i < n; ++i)
      pts[i] = {r.left + int(std::lround(p[i].x * w)), r.top + int(std::lround(p[i].y * h))};
    CPen pen(PS_SOLID, 1, colour);
    CPen* pOld = pDC->SelectObject(&pen);
    pDC->Polyline(pts, n);
    pDC->SelectObject(pOld);
  };
  if (m_bLog) {
    draw(m_fadeOut, LOG_POINTS, RGB(255, 0, 0));
    draw(m_fadeIn, LOG_POINTS, RGB(0, 0, 255));
  } else {
    draw(m_lineOut, 2, RGB(255, 0, 0));
    draw(m_lineIn, 2, RGB(0, 0, 255));
  }
}

void CCrossfadeView::DrawCurve()
{
  if (!m_bCreated) return;
  Invalidate(FALSE);
}

void CCrossfadeView::OnPaint()
{
  CCurveGraphWnd::OnPaint();
  CClientDC dc(this);
  DrawCurves(&dc);
}
