/*
 * Draws a comb of vertical markers over the base class's curves and lets the mouse stretch it. A
 * pressed marker fixes the harmonic to drag, and each move then recomputes the one shared spacing,
 * so the whole comb follows. Positions are point indexes of the reference curve, which both
 * drawing and hit testing depend on.
 */
#include "dialogs/restore/HumCurveCtrl.h"

#include <algorithm>
#include <cmath>

BEGIN_MESSAGE_MAP(CHumCurveCtrl, CGraphCtrl)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

int CHumCurveCtrl::HarmonicOf(int i, int nSet)
{
  // Marker 3 is harmonic 5 in set 0, 6 in set 1 and 3 otherwise.
  if (nSet == 0) return i == 1 ? 1 : 2 * i - 1;
  if (nSet == 1) return 2 * i;
  return i;
}

void CHumCurveCtrl::SetSpacing(double dSpacing)
{
  // The floor of 1 keeps the spacing usable as a divisor in HitTest.
  m_dSpacing = dSpacing < 1.0 ? 1.0 : dSpacing;
  if (m_hWnd) Repaint();
}

void CHumCurveCtrl::SetMarkerCount(int nCount)
{
  m_nMarkerCount = nCount;
  if (m_hWnd) Repaint();
}

void CHumCurveCtrl::SetHarmonicSet(int nSet)
{
  m_nHarmonicSet = nSet;
  if (m_hWnd) Repaint();
}

void CHumCurveCtrl::DrawCurves(CDC* pDC)
{
  if (!m_bMarkersOnTop) DrawMarkers(pDC);
  CGraphCtrl::DrawCurves(pDC);
  if (m_bMarkersOnTop) DrawMarkers(pDC);
}

void CHumCurveCtrl::DrawMarkers(CDC* pDC)
{
  if (m_nReferenceCurve < 0 || m_nReferenceCurve >= int(m_curves.size())) return;
  CGraphCurve& curve = m_curves[size_t(m_nReferenceCurve)];
  const int nPoints = curve.GetCount();
  if (nPoints < 1) return;
  CPen pen(PS_SOLID, 0, m_crMarker);
  CPen* pOld = pDC->SelectObject(&pen);
  // A harmonic is never below its marker number, so stopping at i * spacing loses no visible
  // marker.
  for (int i = 1; i <= m_nMarkerCount && i * m_dSpacing < nPoints; ++i) {
    const int nIndex = int(m_dSpacing * HarmonicOf(i, m_nHarmonicSet));
    if (nIndex >= nPoints) continue;
    const int x =
      m_rcPlot.left + int(double(nIndex) * (m_rcPlot.right - m_rcPlot.left) / std::max(1, nPoints - 1));
    pDC->MoveTo(x, m_rcPlot.top);
    pDC->LineTo(x, m_rcPlot.bottom);
  }
  // The pen must leave the DC before its destructor deletes it.
  pDC->SelectObject(pOld);
}

int CHumCurveCtrl::HitTest(int a) const
{
  const int tol = m_nTolerance;
  int h = 0;
  if (m_dSpacing >= tol) {
    // With spacing 10 and tolerance 3, index 28 gives harmonic 3 and passes the remainder test
    // below (1 <= 6); index 24 gives 2 but fails it (7 > 6).
    h = int((a + tol) / m_dSpacing);
  } else {
    for (int k = 1; k <= m_nMarkerCount; ++k)
      if (a - tol / 2 < k * m_dSpacing && k * m_dSpacing < a + tol / 2) {
        h = k;
        break;
      }
  }
  if (h <= 0) return 0;
  if (m_nHarmonicSet == 0 && h % 2 == 0) return 0;
  if (m_nHarmonicSet == 1 && h % 2 != 0) return 0;
  const int nMarker = h % 2 == 0 ? h / 2 : (h > 1 ? h / 2 + 1 : h);
  if (nMarker > m_nMarkerCount) return 0;
  return std::fmod(tol + a, m_dSpacing) <= 2 * tol ? h : 0;
}

int CHumCurveCtrl::PointIndexAt(CPoint point)
{
  if (m_nReferenceCurve < 0 || m_nReferenceCurve >= int(m_curves.size())) return 0;
  return m_curves[size_t(m_nReferenceCurve)].PosToIndex(point);
}

void CHumCurveCtrl::OnLButtonDown(UINT, CPoint point)
{
  const int h = HitTest(PointIndexAt(point));
  if (!h) return;
  m_dSpacingBeforeDrag = m_dSpacing;
  m_nDraggedHarmonic = h;
  m_bDragging = TRUE;
  SetCapture();
  SetClassCursor(IDC_SIZEWE);
}

void CHumCurveCtrl::OnMouseMove(UINT, CPoint point)
{
  const int a = PointIndexAt(point);
  if (m_bDragging && m_nDraggedHarmonic > 0) {
    // Harmonic 3 dragged to index 36 makes the spacing 12.
    m_dSpacing = std::max(1.0, double(a) / m_nDraggedHarmonic);
    // Sent synchronously after the spacing is stored, so the parent's handler already reads the
    // new value.
    if (CWnd* pParent = GetParent()) pParent->SendMessage(WM_COMMAND, GetDlgCtrlID(), 0);
    Repaint();
  } else {
    SetClassCursor(HitTest(a) ? IDC_SIZEWE : IDC_ARROW);
  }
  if (m_onHover) {
    m_hover.nIndex = a;
    m_hover.dValue =
      m_nReferenceCurve < int(m_curves.size()) && a >= 0 && a < m_curves[size_t(m_nReferenceCurve)].GetCount()
        ? m_curves[size_t(m_nReferenceCurve)].GetValue(a)
        : 0.0;
    m_onHover(&m_hover);
  }
}

void CHumCurveCtrl::OnLButtonUp(UINT, CPoint)
{
  // Capture is released only if a drag took it.
  if (m_bDragging) ReleaseCapture();
  m_bDragging = FALSE;
  SetClassCursor(IDC_ARROW);
}

void CHumCurveCtrl::OnRButtonDown(UINT, CPoint)
{
  m_bMarkersOnTop = !m_bMarkersOnTop;
  Repaint();
}
