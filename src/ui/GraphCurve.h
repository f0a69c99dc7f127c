// The editable curve record: n values over equally spaced points, the value range of its axis,
// a pen colour, a sorted list of handles, a display offset and its archive form. The graph
// control draws and edits it; noiseprints store their spectra in it.
#pragma once

#include <vector>

#include "platform/base/WinTypes.h"

class CArchive;

// A pair of 32-bit integers; as a curve handle: first = point index, second = locked flag.
struct CSampleRange {
  LONG first = 0;
  LONG second = 0;

  LONG GetStart() const { return first; }
  void Serialize(CArchive& ar);
  bool operator==(const CSampleRange& o) const { return first == o.first && second == o.second; }
};

class CGraphCurve {
 public:
  enum { DEFAULT_MAX_POINTS = 65536 };

  CGraphCurve() = default;
  CGraphCurve(const CGraphCurve& other);
  CGraphCurve& operator=(const CGraphCurve& other);

  void SetValues(const double* pValues, int nCount);
  void GetValues(double* pOut, int nCount = -1) const;
  void GetValuesAsFloat(float* pOut, int nCount = -1) const;
  void UpdateMinMax();
  void SetRect(const RECT& rect);
  void SetOffset(double dOffset);
  double GetOffset() const { return m_dOffset; }
  int ClampIndex(int nIndex) const;

  // Inserts an unlocked handle at a point index unless one is there; returns its position.
  int AddHandle(int nIndex);
  void RemoveHandle(int nPosition);
  void LockHandle(int nPosition, BOOL bLocked);

  // Loads or stores the archive form. Loading refuses (CArchiveException badIndex) a point
  // count outside 0..nMaxPoints and handles that are more than the points, outside them or not
  // ascending; the record is then unchanged.
  void Serialize(CArchive& ar, int nMaxPoints = DEFAULT_MAX_POINTS);

  int GetCount() const { return m_nCount; }
  double GetValue(int i) const { return m_values[size_t(i)]; }
  const std::vector<double>& Values() const { return m_values; }
  const std::vector<CSampleRange>& Handles() const { return m_handles; }
  void SetRange(double dMinimum, double dMaximum)
  {
    m_dMinimum = dMinimum;
    m_dMaximum = dMaximum;
    m_bScreenValid = FALSE;
  }
  double GetMinimum() const { return m_dMinimum; }
  double GetMaximum() const { return m_dMaximum; }
  void SetColor(COLORREF color) { m_color = color; }
  COLORREF GetColor() const { return m_color; }
  BOOL IsLogarithmic() const { return m_bLogarithmic; }
  BOOL IsEdited() const { return m_bEdited; }
  void SetEdited(BOOL bEdited) { m_bEdited = bEdited; }

 private:
  LONG m_nCount = 0;
  std::vector<double> m_values;
  double m_dMinimum = 0.0;
  double m_dMaximum = 0.0;
  COLORREF m_color = 0x800000;
  std::vector<CSampleRange> m_handles;
  std::vector<POINT> m_screenPoints;
  RECT m_rect = {};
  BOOL m_bScreenValid = FALSE;
  BOOL m_bLogarithmic = FALSE;
  BOOL m_bEdited = FALSE;
  double m_dOffset = 0.0;
};
