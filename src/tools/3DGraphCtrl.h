// C3DGraphCtrl: a static control that draws a grid of heights (rows x columns) as a wire-frame surface
// in perspective, rotated by an elevation and an azimuth and fitted into its client area, with hidden
// lines removed row by row through one coverage record per pixel column. It marks one row, cuts the
// surface at a column (frequency mode) or in front of the marked row (time mode), marks a column and
// draws itself on a printer as well.
#pragma once

#include <vector>

#include "platform/afxwin/Controls.h"
#include "tools/IntervalList.h"

class C3DGraphCtrl : public CStatic {
 public:
  enum { MODE_NONE = 0, MODE_TIME = 1, MODE_FREQUENCY = 2 };

  C3DGraphCtrl() = default;
  ~C3DGraphCtrl() override = default;

  // Frees the arrays and allocates a grid of heights 0; FALSE when memory runs out (the grid is empty).
  BOOL SetGridSize(int nRows, int nColumns);
  void SetPoint(int nRow, int nColumn, double dHeight);
  void Recalculate(BOOL bErase);
  // Draws the surface: on the screen into the control, on a printer with the print scale and offsets.
  void Draw(CDC* pDC, BOOL bPrinter = FALSE);
  void MarkRow(int nRow, BOOL bRedraw);
  void SetMarkedColumn(int nColumn);
  void TrackColumn(int nColumn);
  void SetDisplayMode(int nMode);

  int GetRows() const { return m_nRows; }
  int GetColumns() const { return m_nColumns; }
  int GetMarkedRow() const { return m_nMarkedRow; }
  int GetCutColumn() const { return m_nCutColumn; }
  int GetMarkerColumn() const { return m_nMarkerColumn; }
  int GetMode() const { return m_nMode; }
  double GetHeight(int nRow, int nColumn) const;

  double m_dElevation = 30.0;
  double m_dAzimuth = -30.0;
  int m_nMarking = 0;  // 0 line, 1 points
  double m_dPrintScale = 1.0;
  int m_nPrintOffsetX = 0, m_nPrintOffsetY = 0;

  struct CPoint3 {
    double x, y, z;
  };
  // Rotations about x, y and z in that order, each from the coordinates before it; 0 skips one.
  static void RotatePoint(CPoint3& p, double ax, double ay, double az);

 protected:
  afx_msg void OnPaint();
  afx_msg void OnDestroy();

  struct CScreenPoint {
    int x, y;
  };
  // Line drawing with the hidden-line test; bRecord keeps the drawn pixels for the row's coverage.
  struct CRecord {
    int x, y;
    bool bCovered;
  };
  void DrawRow(int r, BOOL bMarked, BOOL bCutAway);
  void DrawLine(CScreenPoint a, CScreenPoint b, BOOL bTest, COLORREF c, BOOL bRecord);
  void Marker(CScreenPoint p, BOOL bTest);
  CScreenPoint Cell(int r, int c) const { return m_screen[size_t(r) * size_t(m_nColumns) + size_t(c)]; }
  CScreenPoint BasePoint(int r, int c) const;
  CScreenPoint Fit(double u, double w) const;
  void Project(const CPoint3& p, double& u, double& w) const;
  void Plot(int x, int y, COLORREF c);
  void EnterRecords();
  CIntervalList* Coverage(int x);

  int m_nRows = 0, m_nColumns = 0;
  std::vector<double> m_heights;
  std::vector<CScreenPoint> m_screen;
  std::vector<CScreenPoint> m_axisStart, m_axisEnd;
  std::vector<CIntervalList> m_coverage;
  std::vector<CRecord> m_records;
  double m_X0 = 0, m_Y0 = 0, m_offU = 0, m_offW = 0, m_dSpan = 1, m_dSize = 1;
  double m_sinE = 0, m_cosE = 1, m_sinA = 0, m_cosA = 1;
  int m_nMarkedRow = 0;
  int m_nCutColumn = -1;
  int m_nMarkerColumn = -1;
  int m_nSavedColumn = -1;
  int m_nMode = MODE_NONE;
  BOOL m_bCalculated = FALSE;

  // The target of the current drawing: a pixel buffer of the client (screen) or a printer DC.
  CDC* m_pPrinter = nullptr;
  HBITMAP m_hDib = nullptr;
  DWORD* m_pBits = nullptr;
  int m_nWidth = 0, m_nHeight = 0;
  BOOL m_bRunOpen = FALSE;

  DECLARE_MESSAGE_MAP()

 private:
  double m_dDistance = 4.0;
};
