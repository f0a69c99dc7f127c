// CGraphCurve: the editable curve of the graph control and the stored form of noiseprint curves:
// n values over equally spaced points, the value range of the vertical axis (linear or base-10
// logarithmic), a pen colour, a sorted list of handles (point index, locked flag), a display offset
// added to every value, an edited flag and the mapping to a plot rectangle.
#pragma once

#include <vector>

#include "platform/afx/Archive.h"
#include "platform/afx/Object.h"
#include "platform/base/WinTypes.h"

class CDC;

// A pair of 32-bit integers; as a curve handle: first = point index, second = locked flag.
class CSampleRange {
 public:
  CSampleRange() = default;
  CSampleRange(int nFirst, int nSecond) : first(nFirst), second(nSecond) {}
  int GetStart() const { return first; }
  void Serialize(CArchive& ar);
  bool operator==(const CSampleRange& o) const { return first == o.first && second == o.second; }

  int first = 0;
  int second = 0;
};

class CGraphCurve : public CObject {
  DECLARE_SERIAL(CGraphCurve)
 public:
  // Most values and handles a stored curve may hold unless the caller gives its own limit.
  enum { DEFAULT_MAX_POINTS = 65536 };

  CGraphCurve() = default;
  CGraphCurve(const CGraphCurve& other);
  // A curve assigned to keeps its plot rectangle: a stored curve put into a graph is drawn where the
  // graph's curve was.
  CGraphCurve& operator=(const CGraphCurve& other);

  void SetValues(const double* pValues, int nCount);
  void GetValues(double* pOut, int nCount = -1) const;
  void GetValuesAsFloat(float* pOut, int nCount = -1) const;
  void UpdateMinMax();
  void SetRect(const RECT& rect);
  void SetOffset(double dOffset);
  double GetOffset() const { return m_dOffset; }

  POINT IndexToPoint(int nIndex);
  int PosToIndex(POINT pt) const;
  double PosToValue(POINT pt) const;
  int ClampIndex(int nIndex) const;

  int AddHandle(int nIndex);
  void RemoveHandle(int nPos);
  void MoveHandle(int nPos, int nIndex);
  int FindHandle(POINT pt);
  // 0 nothing, 1 the curve, 2 a handle near the point.
  int HitTest(POINT pt);

  void PaintValues(POINT pt, int nWidth, int nRamp);
  void DragHandle(POINT pt, int nPos);
  void DragOffset(POINT pt, int nPos);
  void Draw(CDC* pDC);

  // Loading checks what it reads (a count outside 0..nMaxPoints, more handles than points, handle
  // indexes outside the points or not ascending, a range that is not a number) and throws a
  // CArchiveException (badIndex) without changing the curve when the block is damaged.
  void Serialize(CArchive& ar) override { Serialize(ar, DEFAULT_MAX_POINTS); }
  void Serialize(CArchive& ar, int nMaxPoints);

  int GetCount() const { return m_nCount; }
  double GetValue(int i) const { return m_values[size_t(i)]; }
  int GetHandleCount() const { return int(m_handles.size()); }
  const CSampleRange& GetHandle(int nPos) const { return m_handles[size_t(nPos)]; }
  void LockHandle(int nPos, BOOL bLocked)
  {
    if (nPos >= 0 && nPos < GetHandleCount()) m_handles[size_t(nPos)].second = bLocked ? 1 : 0;
  }
  const RECT& GetRect() const { return m_rect; }
  const std::vector<double>& Values() const { return m_values; }
  const std::vector<CSampleRange>& Handles() const { return m_handles; }
  void SetRange(double dMinimum, double dMaximum)
  {
    m_dMin = dMinimum;
    m_dMax = dMaximum;
    m_bScreenValid = FALSE;
  }
  double GetMinimum() const { return m_dMin; }
  double GetMaximum() const { return m_dMax; }
  void SetColor(COLORREF color) { m_crColor = color; }
  COLORREF GetColor() const { return m_crColor; }
  BOOL IsLogarithmic() const { return m_bLog; }
  BOOL IsEdited() const { return m_bEdited; }
  void SetEdited(BOOL bEdited) { m_bEdited = bEdited; }

  int m_nCount = 0;
  std::vector<double> m_values;
  double m_dMin = 0.0;
  double m_dMax = 0.0;
  COLORREF m_crColor = 0x800000;
  std::vector<CSampleRange> m_handles;
  std::vector<POINT> m_points;
  RECT m_rect = {0, 0, 0, 0};
  BOOL m_bLog = FALSE;
  BOOL m_bEdited = FALSE;
  double m_dOffset = 0.0;

 private:
  // The index window lo..hi of a hit test at pt.
  void HitWindow(POINT pt, int& lo, int& hi) const;
  // Vertical position of a shown value (limited to the range).
  int ValueToY(double v) const;

 private:
  BOOL m_bScreenValid = FALSE;
};

// Cubic spline through knots numbered 1..nCount (x[0], y[0] unused); a slope above 0.99e30 gives a
// natural end. y2 receives the second derivatives.
void SplineSecondDerivatives(const float* x, const float* y, int nCount, float fStartSlope, float fEndSlope,
                             float* y2);
// The spline's value at fAt; the output is left unchanged when two knots share an x.
void SplineValue(const float* x, const float* y, const float* y2, int nCount, float fAt, float* pValue);
