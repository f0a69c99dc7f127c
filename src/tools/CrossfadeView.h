// CCrossfadeView: the curve view of the Crossfade dialog: the fade-out curve in red and the fade-in
// curve in blue, as two straight lines (linear) or two 50-point curves (logarithmic), with the labels.
#pragma once

#include "ui/CurveGraphWnd.h"

class CCrossfadeView : public CCurveGraphWnd {
 public:
  CCrossfadeView();
  void SetLogarithmic(BOOL bLog) { m_bLog = bLog; }
  BOOL IsLogarithmic() const { return m_bLog; }
  void DrawCurve() override;

  enum { LOG_POINTS = 50 };
  // The curves in plot fractions (x 0..1 left to right, y 0..1 top to bottom).
  CCurvePointF m_fadeOut[LOG_POINTS], m_fadeIn[LOG_POINTS];
  CCurvePointF m_lineOut[2], m_lineIn[2];

 protected:
  void DrawCurves(CDC* pDC);
  afx_msg void OnPaint();
  BOOL m_bLog = FALSE;
  DECLARE_MESSAGE_MAP()
};
