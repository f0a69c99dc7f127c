/*
 * Holds the samples of an editable curve, maps them to and from the pixels of a plot rectangle,
 * and reshapes them under the mouse. Hit tests and drags turn a mouse point into an index and a
 * value through PosToIndex and PosToValue, while IndexToPoint goes the other way. Handles are kept
 * sorted by point index, which the searches, the neighbour limits and the loader rely on. Changes
 * to values, range, rectangle or offset clear m_bScreenValid, so that stale cached points are not
 * used. A handle drag refills the stretch between the neighbouring handles with a cubic spline or
 * straight lines.
 */
#include "ui/GraphCurve.h"

#include <algorithm>
#include <cmath>

#include "platform/afx/Exception.h"

IMPLEMENT_SERIAL(CGraphCurve, CObject, 1)

void CSampleRange::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    ar << LONG(first) << LONG(second);
  } else {
    LONG a = 0, b = 0;
    ar >> a >> b;
    first = a;
    second = b;
  }
}

CGraphCurve::CGraphCurve(const CGraphCurve& o) : CObject()
{
  *this = o;
  // Assignment leaves the rectangle alone, so a new copy has to take it here.
  m_rect = o.m_rect;
  m_bEdited = FALSE;
}

CGraphCurve& CGraphCurve::operator=(const CGraphCurve& o)
{
  if (this == &o) return *this;
  m_nCount = o.m_nCount;
  m_values = o.m_values;
  m_dMin = o.m_dMin;
  m_dMax = o.m_dMax;
  m_crColor = o.m_crColor;
  m_handles = o.m_handles;
  m_bLog = o.m_bLog;
  m_points = o.m_points;
  m_dOffset = o.m_dOffset;
  // The copied points belong to the source's rectangle and must be computed again. The edited flag
  // is not copied, so the target keeps its own.
  m_bScreenValid = FALSE;
  return *this;
}

// A NULL pointer gives nCount zeros. The range and the handles stay as they were; UpdateMinMax has
// to be called separately to fit the axis to the new values.
void CGraphCurve::SetValues(const double* pValues, int nCount)
{
  if (nCount < 0) nCount = 0;
  m_values.assign(size_t(nCount), 0.0);
  m_nCount = nCount;
  if (pValues) std::copy(pValues, pValues + nCount, m_values.begin());
  m_points.assign(size_t(nCount), POINT{0, 0});
  m_bScreenValid = FALSE;
}

// A negative or too large count copies all m_nCount values, so with the default count pOut needs
// room for that many.
void CGraphCurve::GetValues(double* pOut, int nCount) const
{
  int n = (nCount < 0 || nCount > m_nCount) ? m_nCount : nCount;
  std::copy(m_values.begin(), m_values.begin() + n, pOut);
}

void CGraphCurve::GetValuesAsFloat(float* pOut, int nCount) const
{
  int n = (nCount < 0 || nCount > m_nCount) ? m_nCount : nCount;
  for (int i = 0; i < n; i++) pOut[i] = float(m_values[size_t(i)]);
}

void CGraphCurve::UpdateMinMax()
{
  // An empty curve keeps its previous range. The display offset plays no part in the limits.
  if (m_nCount > 0) {
    m_dMin = m_dMax = m_values[0];
    for (int i = 0; i < m_nCount; i++) {
      double v = m_values[size_t(i)];
      if (v > m_dMax)
        m_dMax = v;
      else if (v < m_dMin)
        m_dMin = v;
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

// Screen y grows downwards, so the maximum lands on the top edge. With top 10, bottom 110 and a
// range of 0..50, the value 20 gives 10 + 30 * 100 / 50 = 70.
int CGraphCurve::ValueToY(double v) const
{
  const int T = m_rect.top, B = m_rect.bottom;
  // A logarithmic axis needs both limits above zero; otherwise the linear formula is used.
  bool logOk = m_bLog && m_dMin > 0.0 && m_dMax > 0.0;
  // Limiting comes before the logarithm: with a positive minimum, log10 then never sees zero or a
  // negative value.
  if (v < m_dMin) v = m_dMin;
  if (v > m_dMax) v = m_dMax;
  if (logOk) {
    double span = std::log10(m_dMax) - std::log10(m_dMin);
    if (span == 0.0) return B;
    return T + int((std::log10(m_dMax) - std::log10(v)) * (B - T) / span);
  }
  double span = m_dMax - m_dMin;
  if (span == 0.0) return B;
  return T + int((m_dMax - v) * (B - T) / span);
}

POINT CGraphCurve::IndexToPoint(int i)
{
  const int n = m_nCount;
  if (n <= 0) return POINT{m_rect.left, m_rect.bottom};
  // Index n is allowed on purpose: it gives the right edge of the rectangle at the height of the
  // last value. Points are spaced by width / n, so the last real point lies one step short of that
  // edge.
  i = std::clamp(i, 0, n);
  if (m_bScreenValid && i < n) return m_points[size_t(i)];
  POINT pt;
  pt.x = m_rect.left + int(std::floor(double(m_rect.right - m_rect.left) * i / n + 0.5));
  pt.y = ValueToY(m_values[size_t(std::min(i, n - 1))] + m_dOffset);
  return pt;
}

int CGraphCurve::ClampIndex(int i) const
{
  if (m_nCount <= 0) return 0;
  return std::clamp(i, 0, m_nCount - 1);
}

// Rounds to the nearest point and limits the result to the curve. With 100 points over 200 pixels,
// a point 51 pixels from the left gives 25.5 and so index 26.
int CGraphCurve::PosToIndex(POINT pt) const
{
  int w = m_rect.right - m_rect.left;
  if (w <= 0) return 0;
  long long prod = (long long)(pt.x - m_rect.left) * m_nCount;
  return ClampIndex(int(std::floor(double(prod) / w + 0.5)));
}

// The result is a shown value, offset included, so callers that store it subtract m_dOffset first.
// It is not limited: a point above the rectangle gives more than m_dMax.
double CGraphCurve::PosToValue(POINT pt) const
{
  int h = m_rect.bottom - m_rect.top;
  double f = h ? double(m_rect.bottom - pt.y) / h : 0.0;
  if (m_bLog && m_dMin > 0.0 && m_dMax > 0.0) {
    double lmin = std::log10(m_dMin), lmax = std::log10(m_dMax);
    return std::pow(10.0, lmin + f * (lmax - lmin));
  }
  return m_dMin + f * (m_dMax - m_dMin);
}

void CGraphCurve::HitWindow(POINT pt, int& lo, int& hi) const
{
  lo = PosToIndex(POINT{pt.x - 4, pt.y});
  hi = PosToIndex(POINT{pt.x + 5, pt.y});
}

int CGraphCurve::AddHandle(int nIndex)
{
  // The search finds the sorted place for the index. A handle already there is returned with its
  // lock unchanged instead of being doubled.
  auto it = std::lower_bound(m_handles.begin(), m_handles.end(), nIndex,
                             [](const CSampleRange& h, int i) { return h.first < i; });
  if (it == m_handles.end() || it->first != nIndex) it = m_handles.insert(it, CSampleRange(nIndex, 0));
  return int(it - m_handles.begin());
}

void CGraphCurve::RemoveHandle(int nPos)
{
  // Locked handles cannot be removed, nor moved by MoveHandle.
  if (nPos < 0 || nPos >= GetHandleCount() || m_handles[size_t(nPos)].second) return;
  m_handles.erase(m_handles.begin() + nPos);
}

void CGraphCurve::MoveHandle(int nPos, int nIndex)
{
  if (nPos < 0 || nPos >= GetHandleCount()) return;
  CSampleRange& h = m_handles[size_t(nPos)];
  if (h.second) return;
  if (nIndex < h.first) {
    // A handle stops one point short of its neighbour, which keeps the indexes distinct and
    // ascending. With a left neighbour at 10, a move to 7 ends at 11.
    if (nPos > 0) nIndex = std::max(nIndex, m_handles[size_t(nPos - 1)].first + 1);
  } else if (nPos < GetHandleCount() - 1) {
    nIndex = std::min(nIndex, m_handles[size_t(nPos + 1)].first - 1);
  }
  h.first = nIndex;
  h.second = 0;
}

int CGraphCurve::FindHandle(POINT pt)
{
  if (m_nCount <= 0) return -1;
  int lo, hi;
  HitWindow(pt, lo, hi);
  for (int p = 0; p < GetHandleCount(); p++) {
    int idx = m_handles[size_t(p)].first;
    if (idx < lo) continue;
    // The handles are sorted, so none after this one can fall within the window.
    if (idx > hi) break;
    if (std::abs(IndexToPoint(idx).y - pt.y) <= 4) return p;
  }
  return -1;
}

int CGraphCurve::HitTest(POINT pt)
{
  if (m_nCount <= 0) return 0;
  int lo, hi;
  HitWindow(pt, lo, hi);
  int result = 0;
  for (int i = lo; i <= hi; i++) {
    if (std::abs(IndexToPoint(i).y - pt.y) > 4) continue;
    // A handle outranks the plain curve, so the scan ends at the first near point that carries
    // one, while a plain hit keeps looking.
    for (const CSampleRange& h : m_handles)
      if (h.first == i) return 2;
    result = 1;
  }
  return result;
}

void CGraphCurve::PaintValues(POINT pt, int nWidth, int nRamp)
{
  if (m_nCount <= 0) return;
  int c = PosToIndex(pt);
  double target = PosToValue(pt) - m_dOffset;
  // Width 9 at index 50 gives the flat part 46..54; a ramp of 16 then extends it to 30..70.
  int a = ClampIndex(c - nWidth / 2), b = ClampIndex(c + nWidth / 2);
  for (int i = a; i <= b; i++) m_values[size_t(i)] = target;
  int l = ClampIndex(a - nRamp), r = ClampIndex(b + nRamp);
  // The ramp's outer value is read after the flat part is written. At the end of the curve l
  // equals a and the loop does not run, so there is no division by zero.
  double vl = m_values[size_t(l)];
  for (int i = l; i < a; i++) m_values[size_t(i)] = vl + double(i - l) / double(a - l) * (target - vl);
  double vr = m_values[size_t(r)];
  for (int k = 0, i = r; i > b; k++, i--)
    m_values[size_t(i)] = vr + double(k) / double(r - b) * (target - vr);
  m_bScreenValid = FALSE;
  m_bEdited = TRUE;
}

// Sets the handle's point to the mouse value and refits the values up to the neighbouring handles,
// or to the curve's ends where there is none. The neighbours' own values stay fixed.
void CGraphCurve::DragHandle(POINT pt, int h)
{
  const int n = m_nCount;
  if (h < 0 || h >= GetHandleCount() || n <= 0) return;
  std::vector<double>& v = m_values;
  const int k = m_handles[size_t(h)].first;
  if (k < 0 || k >= n) return;
  const double target = PosToValue(pt) - m_dOffset;
  v[size_t(k)] = target;
  const int prev = h > 0 ? m_handles[size_t(h - 1)].first : 0;
  const int next = h < GetHandleCount() - 1 ? m_handles[size_t(h + 1)].first : n - 1;
  const double tol = std::fabs(m_dMax - m_dMin) / 200.0;
  const int w = m_rect.right - m_rect.left;
  // About the number of points in two pixels, at least 1. With 1000 points over 500 pixels step is
  // 4, and a side counts as far when it spans more than 12 points.
  int step = w > 0 ? (2 * n) / w : 1;
  if (step < 1) step = 1;
  const int kmax = step < 4 ? 3 : step;
  const double vp = v[size_t(prev)], vn = v[size_t(next)];
  // The handle is a peak or a valley when both neighbours lie strictly on the same side of it.
  const bool extremum = (vp > target && vn > target) || (vp < target && vn < target);
  const bool leftFar = (k - prev) > 3 * step;
  const bool rightFar = (next - k) > 3 * step;

  // Knots numbered from 1.
  std::vector<float> xs(1, 0.0f), ys(1, 0.0f);
  // Knots that do not advance in x are dropped, because the spline divides by the distance between
  // knots.
  auto knot = [&](double x, double y) {
    if (xs.size() == 1 || float(x) > xs.back()) {
      xs.push_back(float(x));
      ys.push_back(float(y));
    }
  };
  float startSlope = 1e30f, endSlope = 1e30f;
  if (leftFar) {
    if (prev > 0) {
      double s = vp - v[size_t(prev - 1)];
      // A nearly flat run beyond the neighbour, within 1/200 of the range per point, passes its
      // slope to the spline for a smooth join. A steeper one leaves the end natural.
      if (s >= -tol && s <= tol) startSlope = float(s);
    }
    knot(prev, vp);
    if (extremum) {
      // Extra knots at the target height give a peak or valley a flat top; otherwise the extra
      // knots lie on the straight line to the neighbour and steady the spline near the handle.
      for (int j = 0; j < step; j++) knot(k - step + j, target);
    } else {
      for (int j = 1; j < kmax; j++) {
        int x = k - kmax + j;
        knot(x, vp + double(x - prev) / double(k - prev) * (target - vp));
      }
    }
    knot(k, target);
  } else {
    knot(k, target);
  }
  if (rightFar) {
    if (extremum) {
      for (int j = 1; j <= step && k + j < next; j++) knot(k + j, target);
    } else {
      for (int j = 1; j <= kmax && k + j < next; j++)
        knot(k + j, target + double(j) / double(next - k) * (vn - target));
    }
    if (xs.back() != float(next)) knot(next, vn);
    if (next < n - 1) {
      double s = v[size_t(next + 1)] - vn;
      if (s >= -tol && s <= tol) endSlope = float(s);
    }
  }
  int nKnots = int(xs.size()) - 1;
  if (nKnots >= 2) {
    std::vector<float> y2(size_t(nKnots + 1), 0.0f);
    SplineSecondDerivatives(xs.data(), ys.data(), nKnots, startSlope, endSlope, y2.data());
    for (int i = prev + 1; i < next; i++) {
      if (i == k) continue;
      float value = float(v[size_t(i)]);
      SplineValue(xs.data(), ys.data(), y2.data(), nKnots, float(i), &value);
      v[size_t(i)] = value;
    }
  }
  // A near side has no knots of its own, so whatever the spline wrote there is replaced by a
  // straight line. This must therefore come after the spline pass.
  if (!leftFar)
    for (int i = prev; i < k; i++) v[size_t(i)] = vp + double(i - prev) / double(k - prev) * (target - vp);
  if (!rightFar)
    for (int j = 0, i = next; i > k; j++, i--)
      v[size_t(i)] = vn + double(j) / double(next - k) * (target - vn);
  m_bScreenValid = FALSE;
  m_bEdited = TRUE;
}

void CGraphCurve::DragOffset(POINT pt, int h)
{
  if (h < 0 || h >= GetHandleCount()) return;
  int k = m_handles[size_t(h)].first;
  if (k < 0 || k >= m_nCount) return;
  // Shifts the whole curve so that the handle's point follows the mouse; the stored values do not
  // change. A stored 3 dragged to 5 gives an offset of 2.
  m_dOffset = PosToValue(pt) - m_values[size_t(k)];
  m_bScreenValid = FALSE;
  m_bEdited = TRUE;
}

void CGraphCurve::Serialize(CArchive& ar, int nMaxPoints)
{
  // The reading order below must match this one. The offset is not stored, and loading resets it
  // to 0.
  if (ar.IsStoring()) {
    ar << LONG(m_nCount);
    for (int i = 0; i < m_nCount; i++) ar << m_values[size_t(i)];
    ar << m_dMin << m_dMax << DWORD(m_crColor) << LONG(m_handles.size());
    for (CSampleRange& h : m_handles) h.Serialize(ar);
    ar << LONG(m_bLog);
    return;
  }
  // A damaged block (it may come from an imported file) loads nothing.
  LONG n = 0;
  ar >> n;
  // The count is checked before it sizes the vector.
  if (n < 0 || n > nMaxPoints) AfxThrowArchiveException(CArchiveException::badIndex);
  std::vector<double> values(size_t(n), 0.0);
  for (double& d : values) ar >> d;
  double dMin = 0.0, dMax = 0.0;
  DWORD color = 0;
  LONG m = 0;
  ar >> dMin >> dMax >> color >> m;
  if (!std::isfinite(dMin) || !std::isfinite(dMax) || m < 0 || m > n)
    AfxThrowArchiveException(CArchiveException::badIndex);
  std::vector<CSampleRange> handles(static_cast<size_t>(m));
  for (size_t i = 0; i < handles.size(); i++) {
    handles[i].Serialize(ar);
    if (handles[i].first < 0 || handles[i].first >= n || (i > 0 && handles[i].first <= handles[i - 1].first))
      AfxThrowArchiveException(CArchiveException::badIndex);
  }
  LONG bLog = 0;
  ar >> bLog;
  // Members change only from here on, after the checks have passed, so a throw above leaves the
  // curve as it was.
  m_nCount = int(n);
  m_values = std::move(values);
  m_points.assign(size_t(n), POINT{0, 0});
  m_dMin = dMin;
  m_dMax = dMax;
  m_crColor = color;
  m_handles = std::move(handles);
  m_bLog = bLog;
  m_dOffset = 0.0;
  m_bScreenValid = FALSE;
}

// Solves the tridiagonal system for the second derivatives in one forward and one backward pass.
// It needs at least two knots with strictly increasing x.
void SplineSecondDerivatives(const float* x, const float* y, int n, float yp1, float ypn, float* y2)
{
  std::vector<float> u(size_t(n + 1), 0.0f);
  if (yp1 > 0.99e30f) {
    y2[1] = u[1] = 0.0f;
  } else {
    y2[1] = -0.5f;
    u[1] = (3.0f / (x[2] - x[1])) * ((y[2] - y[1]) / (x[2] - x[1]) - yp1);
  }
  // During this pass y2 holds the elimination factors and u the reduced right-hand sides.
  for (int i = 2; i <= n - 1; i++) {
    float sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
    float p = sig * y2[i - 1] + 2.0f;
    y2[i] = (sig - 1.0f) / p;
    u[size_t(i)] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
    u[size_t(i)] = (6.0f * u[size_t(i)] / (x[i + 1] - x[i - 1]) - sig * u[size_t(i - 1)]) / p;
  }
  float qn, un;
  if (ypn > 0.99e30f) {
    qn = un = 0.0f;
  } else {
    qn = 0.5f;
    un = (3.0f / (x[n] - x[n - 1])) * (ypn - (y[n] - y[n - 1]) / (x[n] - x[n - 1]));
  }
  y2[n] = (un - qn * u[size_t(n - 1)]) / (qn * y2[n - 1] + 1.0f);
  // Runs downwards because each result needs the finished one above it.
  for (int k = n - 1; k >= 1; k--) y2[k] = y2[k] * y2[k + 1] + u[size_t(k)];
}

void SplineValue(const float* x, const float* y, const float* y2, int n, float at, float* pValue)
{
  // Bisection finds the knots around the position. A position outside the knots uses the end
  // interval, so the cubic is extended beyond it.
  int lo = 1, hi = n;
  while (hi - lo > 1) {
    int k = (hi + lo) >> 1;
    if (x[k] > at)
      hi = k;
    else
      lo = k;
  }
  float h = x[hi] - x[lo];
  if (h == 0.0f) return;
  // The weights a and b add up to 1. At a knot one is 1 and the other 0, the cubic terms vanish
  // and the curve passes exactly through the knot.
  float a = (x[hi] - at) / h, b = (at - x[lo]) / h;
  *pValue = a * y[lo] + b * y[hi] + ((a * a * a - a) * y2[lo] + (b * b * b - b) * y2[hi]) * (h * h) / 6.0f;
}
