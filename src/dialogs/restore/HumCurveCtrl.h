// CHumCurveCtrl: the DeHum test run's spectrum plot, a CGraphCtrl that also draws the comb as vertical
// markers at the harmonics of the base frequency (odd, even or all). A marker dragged with the mouse
// changes the spacing (in curve points); the parent then gets WM_COMMAND with the control's id. A right
// click puts the markers in front of or behind the curves.
#pragma once

#include "ui/GraphCtrl.h"

class CHumCurveCtrl : public CGraphCtrl {
 public:
  CHumCurveCtrl() = default;

  void SetSpacing(double dSpacing);
  void SetMarkerCount(int nCount);
  void SetHarmonicSet(int nSet);
  double GetSpacing() const { return m_dSpacing; }
  // The harmonic of marker i (1-based) of the set.
  static int HarmonicOf(int i, int nSet);
  // The harmonic hit at point index a, or 0.
  int HitTest(int a) const;

  void DrawCurves(CDC* pDC) override;

  double m_dSpacing = 10.0;
  int m_nMarkerCount = 3;
  COLORREF m_crMarker = 0;
  int m_nReferenceCurve = 0;
  int m_nTolerance = 3;
  BOOL m_bDragging = FALSE;
  int m_nDraggedHarmonic = 0;
  double m_dSpacingBeforeDrag = 0.0;
  BOOL m_bMarkersOnTop = TRUE;
  int m_nHarmonicSet = 0;

 protected:
  void DrawMarkers(CDC* pDC);
  int PointIndexAt(CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
