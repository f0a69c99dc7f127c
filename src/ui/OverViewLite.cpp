/*
 * Paints a strip with a range and a position line, both held as fractions of the width, and turns
 * a click into such a fraction for the parent. SetRange repaints everything, while SetPosition
 * invalidates just the old and new line. InvalidateLine and OnPaint must both take the column from
 * OverviewLineX, or old lines would stay behind.
 */
#include "ui/OverViewLite.h"

#include <algorithm>

#include "resources/resource.h"
#include "ui/ProgramState.h"

CString g_strOverViewLiteClass;

namespace {
COverViewLite* MakeOverview()
{
  return new COverViewLite;
}

// The column of the position line in a strip W pixels wide: inside the strip at either end.
int OverviewLineX(double dPosition, int W)
{
  // With W = 101, position 0 gives column 1, 0.5 gives 51, and 1 gives 101, cut to 100.
  return std::max(1, std::min(int((W - 1) * dPosition) + 1, W - 1));
}
}  // namespace

LRESULT CALLBACK OverViewLiteWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
  return AdoptCustomWindow<COverViewLite>(hWnd, nMsg, wParam, lParam, MakeOverview);
}

BOOL COverViewLite::RegisterClass()
{
  return RegisterCustomClass(g_strOverViewLiteClass, IDS_CLASS_OVERVIEWLITE,
                             CS_OWNDC | CS_HREDRAW | CS_VREDRAW, OverViewLiteWndProc, IDC_IBEAM,
                             (HBRUSH)GetStockObject(BLACK_BRUSH));
}

void COverViewLite::UnregisterClass()
{
  UnregisterCustomClass(g_strOverViewLiteClass);
}

BOOL COverViewLite::Create(LPCSTR, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                           UINT nID, CCreateContext*)
{
  if (!RegisterClass()) return FALSE;
  return CreateEx(0, g_strOverViewLiteClass, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BEGIN_MESSAGE_MAP(COverViewLite, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void COverViewLite::SetRange(double dStart, double dEnd)
{
  m_dRangeStart = dStart;
  m_dRangeEnd = dEnd;
  if (m_hWnd) Invalidate(TRUE);
}

void COverViewLite::InvalidateLine(double dPosition)
{
  if (!m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  const int x = OverviewLineX(dPosition, rc.Width());
  // The right edge is exclusive, so this covers columns x - 1 and x.
  RECT strip = {x - 1, rc.top, x + 1, rc.bottom};
  InvalidateRect(&strip, TRUE);
}

void COverViewLite::SetPosition(double dPosition)
{
  // The old line must be invalidated while m_dPosition still holds its place.
  InvalidateLine(m_dPosition);
  m_dPosition = dPosition;
  InvalidateLine(m_dPosition);
}

void COverViewLite::OnPaint()
{
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  const int W = rc.Width(), H = rc.Height();
  const double a = W - 1;
  CPen* pOldPen = (CPen*)dc.SelectStockObject(WHITE_PEN);
  CBrush* pOldBrush = (CBrush*)dc.SelectStockObject(NULL_BRUSH);
  dc.Rectangle(0, 0, W, H);
  CPen grey(PS_SOLID, 0, RGB(128, 128, 128));
  dc.SelectObject(&grey);
  dc.MoveTo(1, H / 2);
  dc.LineTo(W - 1, H / 2);
  CPen rangePen(PS_SOLID, 0, 0xFFFF00);
  CBrush rangeBrush(0xFFFF00);
  dc.SelectObject(&rangePen);
  dc.SelectObject(&rangeBrush);
  // Fills the upper half only. With W = 101, a range from 0.25 to 0.5 covers columns 26 to 51.
  dc.Rectangle(int(a * m_dRangeStart) + 1, 1, int(a * m_dRangeEnd) + 2, H / 2);
  CPen cursor(PS_SOLID, 1, ChartColors[CHART_CURSOR]);
  dc.SelectObject(&cursor);
  const int x = OverviewLineX(m_dPosition, W);
  dc.MoveTo(x, 1);
  // LineTo leaves out its end point, so the bottom border stays intact.
  dc.LineTo(x, H - 1);
  dc.SelectObject(pOldPen);
  dc.SelectObject(pOldBrush);
}

void COverViewLite::OnLButtonDown(UINT nFlags, CPoint point)
{
  CRect rc;
  GetClientRect(&rc);
  // With a width of 102, a click at x = 51 gives 50 / 100 = 0.5.
  int a = rc.Width() - 2;
  // The border columns count as the ends.
  double dFraction = a > 0 ? std::clamp(double(point.x - 1) / a, 0.0, 1.0) : 0.0;
  CWnd* pParent = GetParent();
  // The pointer is to a local, valid only during this call. A value the parent writes through it
  // is the one SetPosition takes.
  if (pParent) pParent->SendMessage(WM_OVERVIEW_CLICK, WPARAM(point.x), LPARAM(&dFraction));
  SetPosition(dFraction);
  Default();
}
