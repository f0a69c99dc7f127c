#include "ui/GraphCurve.h"

#include <algorithm>

#include "platform/afx/Archive.h"

void CSampleRange::Serialize(CArchive& ar)
{
  if (ar.IsStoring())
    ar << first << second;
  else
    ar >> first >> second;
}

CGraphCurve::CGraphCurve(const CGraphCurve& other)
{
  *this = other;
  m_bEdited = FALSE;
}

CGraphCurve& CGraphCurve::operator=(const CGraphCurve& other)
{
  if (this == &other) return *this;
  m_nCount = other.m_nCount;
  m_values = other.m_values;
  m_dMinimum = other.m_dMinimum;
  m_dMaximum = other.m_dMaximum;
  m_color = other.m_color;
  m_handles = other.m_handles;
  m_rect = other.m_rect;
  m_bLogarithmic = other.m_bLogarithmic;
  m_screenPoints = other.m_screenPoints;
  m_dOffset = other.m_dOffset;
  m_bScreenValid = FALSE;
  return *this;
}

void CGraphCurve::SetValues(const double* pValues, int nCount)
{
  if (nCount < 0) nCount = 0;
  m_values.assign(size_t(nCount), 0.0);
  m_nCount = nCount;
  if (pValues) std::copy(pValues, pValues + nCount, m_values.begin());
  m_screenPoints.resize(size_t(nCount));
  m_bScreenValid = FALSE;
}

void CGraphCurve::GetValues(double* pOut, int nCount) const
{
  if (nCount < 0 || nCount > m_nCount) nCount = m_nCount;
  std::copy(m_values.begin(), m_values.begin() + nCount, pOut);
}

void CGraphCurve::GetValuesAsFloat(float* pOut, int nCount) const
{
  if (nCount < 0 || nCount > m_nCount) nCount = m_nCount;
  for (int i = 0; i < nCount; ++i) pOut[i] = float(m_values[size_t(i)]);
}

void CGraphCurve::UpdateMinMax()
{
  if (m_nCount > 0) {
    m_dMinimum = m_dMaximum = m_values[0];
    for (double v : m_values) {
      if (v > m_dMaximum) m_dMaximum = v;
      if (v < m_dMinimum) m_dMinimum = v;
    }
  }
  m_bScreenValid = FALSE;
}

void CGraphCurve::SetRect(const RECT& rect)
{
  m_rect = rect;
  m_bScreenValid = FALSE;
}

void CGraphCurve::SetOffset(double dOffset)
{
  m_dOffset = dOffset;
  m_bScreenValid = FALSE;
  m_bEdited = TRUE;
}

int CGraphCurve::ClampIndex(int nIndex) const
{
  if (nIndex > m_nCount - 1) nIndex = m_nCount - 1;
  if (nIndex < 0) nIndex = 0;
  return nIndex;
}

int CGraphCurve::AddHandle(int nIndex)
{
  auto it = std::lower_bound(m_handles.begin(), m_handles.end(), nIndex,
                             [](const CSampleRange& h, int i) { return h.first < i; });
  const int nPosition = int(it - m_handles.begin());
  if (it == m_handles.end() || it->first != nIndex) m_handles.insert(it, CSampleRange{nIndex, 0});
  return nPosition;
}

void CGraphCurve::RemoveHandle(int nPosition)
{
  if (nPosition < 0 || nPosition >= int(m_handles.size()) || m_handles[size_t(nPosition)].second) return;
  m_handles.erase(m_handles.begin() + nPosition);
}

void CGraphCurve::LockHandle(int nPosition, BOOL bLocked)
{
  if (nPosition >= 0 && nPosition < int(m_handles.size()))
    m_handles[size_t(nPosition)].second = bLocked ? 1 : 0;
}

void CGraphCurve::Serialize(CArchive& ar, int nMaxPoints)
{
  if (ar.IsStoring()) {
    ar << m_nCount;
    for (double v : m_values) ar << v;
    ar << m_dMinimum << m_dMaximum << DWORD(m_color) << LONG(m_handles.size());
    for (CSampleRange& h : m_handles) h.Serialize(ar);
    ar << LONG(m_bLogarithmic);
    return;
  }
  LONG n = 0;
  ar >> n;
  if (n < 0 || n > nMaxPoints) AfxThrowArchiveException(CArchiveException::badIndex);
  std::vector<double> values(size_t(n), 0.0);
  for (double& v : values) ar >> v;
  double dMinimum = 0, dMaximum = 0;
  DWORD color = 0;
  LONG m = 0;
  ar >> dMinimum >> dMaximum >> color >> m;
  if (m < 0 || m > n) AfxThrowArchiveException(CArchiveException::badIndex);
  std::vector<CSampleRange> handles(static_cast<size_t>(m));
  for (size_t i = 0; i < handles.size(); ++i) {
    handles[i].Serialize(ar);
    const LONG index = handles[i].first;
    if (index < 0 || index >= n || (i > 0 && index <= handles[i - 1].first))
      AfxThrowArchiveException(CArchiveException::badIndex);
  }
  LONG bLogarithmic = 0;
  ar >> bLogarithmic;
  m_nCount = n;
  m_values = std::move(values);
  m_screenPoints.assign(size_t(n), POINT{});
  m_dMinimum = dMinimum;
  m_dMaximum = dMaximum;
  m_color = color;
  m_handles = std::move(handles);
  m_bLogarithmic = bLogarithmic;
  m_dOffset = 0.0;
  m_bScreenValid = FALSE;
}
