// CSpectrumGraph: the Spectrum dialog's graph of its four curves (FFT left, FFT right, AR left,
// AR right) on black, in dB or per cent, with a frequency cursor, a movable Info box of level readouts
// and the frequency readout in the dialog's edit 1076. The cursor column and the Info box's place are
// program-wide; the cursor column is clamped to the points wherever it is read.
#pragma once

#include "ui/CurveGraphWnd.h"

// One graph point of a curve: the raw power and the displayed value.
struct CSpectrumPoint {
  float fRaw;
  float fShown;
};

class CSpectrumGraph : public CCurveGraphWnd {
 public:
  static BOOL s_bFirstLayout;
  enum { FFT_LEFT = 0, FFT_RIGHT = 1, AR_LEFT = 2, AR_RIGHT = 3, IDC_FREQUENCY = 1076 };

  CSpectrumGraph();
  ~CSpectrumGraph() override;

  BOOL Create(CWnd* pDialog, RECT rect);
  // Draws the curves again (the dialog's redraw request).
  void DrawCurve() override;

  // Set by the dialog, read at every paint.
  const CSpectrumPoint* m_pCurves[4] = {};
  int m_nPoints = 512;
  int m_nScale = 0;  // 1 linear, 0 logarithmic
  BOOL m_bFFT = TRUE;
  BOOL m_bAR = TRUE;
  BOOL m_bMono = FALSE;
  BOOL m_bLeft = TRUE;
  BOOL m_bRight = TRUE;
  BOOL m_bInfo = TRUE;
  BOOL m_bCursorLine = TRUE;
  int m_nRate = 44100;
  double m_dLowestDb = -70.0;
  double m_dLowestRatio = 1e-7;
  // Whether a wave window is bound; without one the graph is left black.
  BOOL m_bBound = FALSE;

  // The point heights of a curve in a plot from T to B.
  static int PointY(float v, int nScale, int T, int B, double dLowestDb, double dLowestRatio);
  // The readout text of a displayed value.
  static CString ReadoutText(float v, int nScale);
  // The frequency at a cursor column of a plot of the given width.
  static double CursorFrequency(int nColumn, int nPlotWidth, int nRate);

  RECT GetPlotRect() const { return m_rcPlotArea; }
  int GetCursorColumn() const;

  // Program-wide Info box and its first-layout flag.
  static RECT s_rcInfo;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);

  void Paint(CDC* pDC);
  void TrackCursor(int x, int y);
  void MoveCursorTo(int nColumn);
  void DrawCursor(CDC* pDC);
  void DrawReadouts(CDC* pDC, BOOL bFull);
  void LayoutInfoBox();
  void UpdateFrequency();
  BOOL IsFull() const { return m_nPoints == 512; }
  BOOL IsShown(int nCurve) const;

  CPen m_pens[6];
  CFont m_font;
  RECT m_rcPlotArea = {0, 0, 0, 0};
  BOOL m_bPainted = FALSE;
  BOOL m_bDragging = FALSE;
  RECT m_rcDrag = {0, 0, 0, 0};
  POINT m_ptLast = {0, 0};
  HWND m_hPrevCapture = nullptr;
  struct Row {
    int nCurve;
    int y;
  };
  Row m_rows[4] = {};
  int m_nRows = 0;
  int m_xMethod = 0, m_xChannel = 0, m_xValue = 0, m_xUnit = 0;
  RECT m_rcValues = {0, 0, 0, 0};

  DECLARE_MESSAGE_MAP()

 private:
  BOOL m_bReady = TRUE;
};
