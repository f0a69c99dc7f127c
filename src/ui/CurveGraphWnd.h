// CCurveGraphWnd: a child window with a framed plot, tick marks, up to eight labels around the plot and
// one of two curves drawn in red. Derived windows (the crossfade view, the spectrum graph) fill the
// curve and label data and call Redraw, DrawLabels or DrawCurve.
#pragma once

#include "ui/DrawHelpers.h"

struct CCurvePointF {
  float x;  // 0..1 of the plot width
  float y;  // 0..1 of the plot height, 0 at the top
};

struct CCurveGraphData {
  int nFirstCount = 0;
  CCurvePointF* pFirst = nullptr;
  POINT* pFirstScreen = nullptr;
  int nSecondCount = 0;
  CCurvePointF* pSecond = nullptr;
  POINT* pSecondScreen = nullptr;
};

class CCurveGraphWnd : public CWnd {
 public:
  CCurveGraphWnd() = default;

  BOOL CreateGraph(CWnd* pParent, RECT rect);
  void Redraw();
  // Partial redraws through a client DC.
  virtual void DrawLabels();
  virtual void DrawCurve();
  // The alignments of the eight axis labels (the level axis "[dB]" and its three numbers, the time
  // axis's three numbers and "[ms]"): the names stand clear of the first and last numbers.
  static void AlignAxisLabels(CGraphLabel* pLabels);

  BOOL m_bCreated = FALSE;
  CWnd* m_pParent = nullptr;
  CCurveGraphData* m_pData = nullptr;
  int m_nLabelCount = 0;
  CGraphLabel* m_pLabels = nullptr;  // at least eight
  RECT m_rcPlot = {0, 0, 0, 0};

 protected:
  // Screen points of both curves inside the plot: x0, y0 the origin, w and h the extent.
  void MapCurves(int x0, int y0, int w, int h);
  void DrawChosenCurve(CDC* pDC);
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 protected:
  RECT m_rcLabelStrip = {0, 0, 0, 0};
  BOOL m_bDrawFirst = TRUE;
  BOOL m_bMirrored = FALSE;
};
