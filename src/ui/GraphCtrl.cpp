/*
 * Shows curves over a grid with axis labels and lets the mouse edit the current curve, either by
 * its handles or with a brush. Mouse and key messages change the drag mode, brush and curve, then
 * call Repaint; OnPaint draws everything again from that state. OnSize derives the plot rectangle
 * that the grid, labels and curves share. DrawBrush stores the brush rectangles that the mouse and
 * key handlers test, so those follow the last painting.
 */
#include "ui/GraphCtrl.h"

#include <cmath>
#include <cstdlib>

#include "ui/SysColorBitmap.h"
#include "platform/gdi/SelectedObjects.h"

BEGIN_MESSAGE_MAP(CGraphCtrl, CWnd)
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONDOWN()
ON_WM_KEYDOWN()
ON_WM_KEYUP()
END_MESSAGE_MAP()

CGraphCtrl::~CGraphCtrl()
{
  // Destroyed here, while the object is still a complete CGraphCtrl, so messages sent during
  // destruction reach its own handlers.
  if (m_hWnd) DestroyWindow();
}

int CGraphCtrl::AddCurve()
{
  m_curves.emplace_back();
  // The flags grow in step with the curves, since DrawCurves uses one index for both.
  m_visible.push_back(1);
  if (m_hWnd) m_curves.back().SetRect(m_rcPlot);
  return int(m_curves.size()) - 1;
}

CGraphCurve* CGraphCtrl::GetCurve(int i)
{
  // A negative index means the current curve. The result is NULL when that index is out of range
  // too, so callers test it.
  if (i < 0) i = m_nCurrent;
  if (i < 0 || i >= int(m_curves.size())) return nullptr;
  return &m_curves[size_t(i)];
}

void CGraphCtrl::SetCurrentCurve(int i)
{
  if (i == m_nCurrent) return;
  m_nCurrent = i;
  if (m_hWnd) Repaint();
}

void CGraphCtrl::ShowCurve(int i, int nVisible)
{
  if (i < 0 || i >= int(m_visible.size())) return;
  m_visible[size_t(i)] = nVisible;
  if (m_hWnd) Repaint();
}

void CGraphCtrl::SetClassCursor(LPCSTR lpszStandard, UINT nResource)
{
  // The program's own cursor is tried first and the standard one is the fallback. Default cursor
  // handling restores the class cursor on mouse moves, so the class value is changed as well as
  // the cursor on screen. The change affects every window of the class.
  HCURSOR hCursor = nullptr;
  if (nResource) hCursor = LoadCursorA(OrvaGetInstanceHandle(), MAKEINTRESOURCE(nResource));
  if (!hCursor) hCursor = LoadCursorA(nullptr, lpszStandard);
  SetClassLongPtrA(m_hWnd, GCL_HCURSOR, LONG_PTR(hCursor));
  ::SetCursor(hCursor);
}

void CGraphCtrl::SetDragMode(int nMode)
{
  // The handle, offset and ramp drags have no cursor of their own and keep the class cursor that
  // hovering set last.
  if (nMode != m_nDragMode) {
    if (nMode == dragHover)
      SetClassCursor(IDC_ARROW);
    else if (nMode == dragMoveBrush || nMode == dragWidth)
      SetClassCursor(IDC_SIZEWE);
    else if (nMode == dragPaint)
      SetClassCursor(IDC_SIZENS);
    else
      ::SetCursor(HCURSOR(GetClassLongPtrA(m_hWnd, GCL_HCURSOR)));
  }
  m_nDragMode = nMode;
}

void CGraphCtrl::OnPaint()
{
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  CDC mem;
  mem.CreateCompatibleDC(&dc);
  CBitmap bmp;
  // Made from the paint DC, because a new memory DC holds a monochrome bitmap and would yield
  // another one.
  bmp.CreateCompatibleBitmap(&dc, rc.Width(), rc.Height());
  CSelectedObjects selected(mem);
  selected.Select(bmp);
  // Saved after the bitmap is selected, so RestoreDC undoes the drawing settings but leaves the
  // bitmap in place.
  int saved = mem.SaveDC();
  DrawBackground(&mem);
  DrawCurves(&mem);
  bool anyVisible = false;
  for (int v : m_visible) anyVisible = anyVisible || v;
  // The labels take their scale from the current curve.
  if (anyVisible && HasCurrent()) DrawLabels(&mem);
  if (m_bBrushEditing) DrawBrush(&mem);
  dc.BitBlt(0, 0, rc.Width(), rc.Height(), &mem, 0, 0, SRCCOPY);
  mem.RestoreDC(saved);
}

void CGraphCtrl::DrawBackground(CDC* pDC)
{
  CRect rc;
  GetClientRect(&rc);
  CPen frame(PS_SOLID, 1, m_crFrame);
  CBrush back(m_crBackground);
  CPen grid(PS_SOLID, 1, m_crGrid);
  CSelectedObjects selected(*pDC);
  selected.Select(frame);
  selected.Select(back);
  pDC->Rectangle(&rc);
  selected.Select(grid);
  selected.Select(::GetStockObject(NULL_BRUSH));
  const RECT& p = m_rcPlot;
  // Rectangle leaves out its right and bottom edges; the extra pixel puts the frame exactly on
  // p.right and p.bottom.
  pDC->Rectangle(p.left, p.top, p.right + 1, p.bottom + 1);
  // A count of zero or more means equal divisions, a negative one means the list of fractions.
  // With 4 divisions over 200 pixels the lines stand at 0, 50, 100 and 150, and the frame closes
  // the right side. Zero skips the loop and its division.
  if (m_nXDivisions >= 0) {
    for (int c = 0; c < m_nXDivisions; c++) {
      int x = p.left + c * (p.right - p.left) / m_nXDivisions;
      pDC->MoveTo(x, p.top);
      pDC->LineTo(x, p.bottom);
    }
  } else {
    for (double f : m_xFractions) {
      // The sign is dropped here but not in DrawLabels: -0.5 draws a line in the middle that gets
      // no label.
      int x = p.left + int(std::fabs(f) * (p.right - p.left));
      pDC->MoveTo(x, p.top);
      pDC->LineTo(x, p.bottom);
    }
  }
  if (m_nYDivisions >= 0) {
    for (int i = 0; i < m_nYDivisions; i++) {
      int y = p.top + i * (p.bottom - p.top) / m_nYDivisions;
      pDC->MoveTo(p.left, y);
      pDC->LineTo(p.right, y);
    }
  } else {
    for (double f : m_yFractions) {
      int y = p.top + int(std::fabs(f) * (p.bottom - p.top));
      pDC->MoveTo(p.left, y);
      pDC->LineTo(p.right, y);
    }
  }
}

void CGraphCtrl::DrawCurves(CDC* pDC)
{
  for (size_t i = 0; i < m_curves.size(); i++) {
    // Curves whose rectangle is out of date get it before drawing, hidden ones included, since the
    // flag is cleared for all of them below.
    if (m_bCurveRectsPending) m_curves[i].SetRect(m_rcPlot);
    if (m_visible[i]) m_curves[i].Draw(pDC);
  }
  m_bCurveRectsPending = FALSE;
}

CString CGraphCtrl::LabelText(int nAxis, double dValue, int nPlace)
{
  CString s;
  // The formatter's returned pointer is dereferenced, so it must not be NULL. nPlace is 0 for the
  // first label, 2 for the last and 1 between.
  if (m_pfnFormatter[nAxis]) return *m_pfnFormatter[nAxis](&s, dValue, m_pFormatterData[nAxis], nPlace);
  s.Format("%.0f", dValue);
  return s;
}

void CGraphCtrl::DrawLabels(CDC* pDC)
{
  CGraphCurve* c = GetCurve(-1);
  if (!c) return;
  // Created on first use and kept for later paintings.
  if (!m_labelFont.m_hObject) m_labelFont.CreateFont(-9, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Small Fonts");
  CSelectedObjects selected(*pDC);
  selected.Select(m_labelFont);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(m_crLabel);
  const RECT& p = m_rcPlot;
  const int n = c->GetCount();
  // Label positions as fractions of the axis.
  auto positions = [](int d, const std::vector<double>& list) {
    std::vector<double> f;
    if (d > 0) {
      // d divisions need d + 1 labels: 4 gives 0, 0.25, 0.5, 0.75 and 1.
      for (int i = 0; i <= d; i++) f.push_back(double(i) / d);
    } else if (d == 0) {
      f.push_back(0.0);
    } else {
      for (double v : list)
        if (v >= 0) f.push_back(v);
    }
    return f;
  };
  if (m_bShowLabels[0]) {
    pDC->SetTextAlign(TA_CENTER | TA_TOP);
    std::vector<double> f = positions(m_nXDivisions, m_xFractions);
    for (size_t i = 0; i < f.size(); i++) {
      // The same integer arithmetic as in DrawBackground keeps each label on its grid line.
      int x = m_nXDivisions > 0 ? p.left + int(i) * (p.right - p.left) / m_nXDivisions
                                : p.left + int(f[i] * (p.right - p.left));
      // A single label counts as the first, not the last.
      int place = i == 0 ? 0 : (i + 1 == f.size() ? 2 : 1);
      pDC->TextOut(x, p.bottom + m_nLabelYShift, LabelText(0, f[i] * n, place));
    }
  }
  if (m_bShowLabels[1]) {
    pDC->SetTextAlign(TA_RIGHT | TA_BASELINE);
    std::vector<double> f = positions(m_nYDivisions, m_yFractions);
    for (size_t i = 0; i < f.size(); i++) {
      int y = m_nYDivisions > 0 ? p.top + 3 + int(i) * (p.bottom - p.top) / m_nYDivisions
                                : p.top + 3 + int(f[i] * (p.bottom - p.top));
      // Screen y grows downwards, so fraction 0 is the maximum. With a range of -12 to 12,
      // fraction 0.25 gives -12 + 0.75 * 24 = 6.
      double value = c->m_dMin + (1.0 - f[i]) * (c->m_dMax - c->m_dMin);
      int place = i == 0 ? 0 : (i + 1 == f.size() ? 2 : 1);
      pDC->TextOut(p.left - 3 + m_nLabelXShift, y, LabelText(1, value, place));
    }
  }
}

void CGraphCtrl::DrawBrush(CDC* pDC)
{
  CGraphCurve* c = GetCurve(-1);
  if (!c || c->GetCount() == 0) return;
  const int w = m_nBrushWidth, r = m_nBrushRamp, h = m_nBrushHeight;
  // Clamping keeps the body on existing points when the brush stands near either end of the curve.
  int iL = c->ClampIndex(m_nBrushPos - w / 2), iR = c->ClampIndex(m_nBrushPos + w / 2);
  POINT P0 = c->IndexToPoint(m_nBrushPos);
  POINT PL = c->IndexToPoint(iL), PR = c->IndexToPoint(iR);
  POINT PLL = c->IndexToPoint(c->ClampIndex(iL - r)), PRR = c->IndexToPoint(c->ClampIndex(iR + r));
  CPen pen(PS_SOLID, 1, m_crBrushOutline);
  CBrush brush(m_crBrushFill);
  CSelectedObjects selected(*pDC);
  selected.Select(pen);
  selected.Select(brush);
  m_rcBrushBody = RECT{PL.x, P0.y - h / 2, PR.x, P0.y + h / 2};
  int bw = m_rcBrushBody.right - m_rcBrushBody.left;
  // A width of 1 gives w / 2 = 0 and both edges the same x; widening by 2 on each side leaves a
  // body 4 pixels wide that can still be seen and hit.
  if (bw < 2) {
    m_rcBrushBody.left -= 2 - bw;
    m_rcBrushBody.right += 2 - bw;
  }
  const RECT& b = m_rcBrushBody;
  pDC->RoundRect(b.left, b.top, b.right, b.bottom, h / 3, h / 3);
  // The knobs sit on the curve itself, one ramp length beyond each side of the body.
  m_rcLeftKnob = RECT{PLL.x - h / 2, PLL.y - h / 2, PLL.x + h / 2, PLL.y + h / 2};
  m_rcRightKnob = RECT{PRR.x - h / 2, PRR.y - h / 2, PRR.x + h / 2, PRR.y + h / 2};
  pDC->RoundRect(m_rcLeftKnob.left, m_rcLeftKnob.top, m_rcLeftKnob.right, m_rcLeftKnob.bottom, h / 3, h / 3);
  pDC->RoundRect(m_rcRightKnob.left, m_rcRightKnob.top, m_rcRightKnob.right, m_rcRightKnob.bottom, h / 3,
                 h / 3);
}

void CGraphCtrl::OnSize(UINT nType, int cx, int cy)
{
  CRect rc;
  GetClientRect(&rc);
  m_rcPlot = RECT{rc.left + m_nLeftMargin, rc.top + m_nTopMargin, rc.right - m_nRightMargin,
                  rc.bottom - m_nBottomMargin};
  for (CGraphCurve& c : m_curves) c.SetRect(m_rcPlot);
  Default();
}

void CGraphCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
  CGraphCurve* c = GetCurve(-1);
  if (c) {
    // Handle editing takes precedence when both editing modes are on.
    if (m_bHandleEditing) {
      int hit = c->HitTest(point);
      if (hit == 1) {
        // A press on the curve only adds a handle and starts no drag; the call below refreshes the
        // hover data and cursor for it.
        c->AddHandle(c->PosToIndex(point));
        Repaint();
        MouseMoveProcessing(nFlags, point);
      } else if (hit == 2) {
        m_nDraggedHandle = c->FindHandle(point);
        if (m_nDraggedHandle >= 0) {
          SetDragMode(((nFlags & MK_SHIFT) && m_bOffsetDragAllowed) ? dragOffset : dragHandle);
          // Capture keeps the moves and the button release coming when the pointer leaves the
          // window.
          SetCapture();
        }
      }
    } else if (m_bBrushEditing) {
      // The body is tested before the knobs, so it wins where they overlap.
      if (PtInRect(&m_rcBrushBody, point)) {
        SetDragMode((nFlags & MK_CONTROL) ? dragWidth : dragPaint);
      } else if (PtInRect(&m_rcLeftKnob, point) || PtInRect(&m_rcRightKnob, point)) {
        SetDragMode(dragRamp);
      } else {
        SetDragMode(dragMoveBrush);
        // The brush jumps to the pressed point at once, without waiting for a move.
        MouseMoveProcessing(nFlags, point);
      }
      SetCapture();
    }
  }
  Default();
}

void CGraphCtrl::MouseMoveProcessing(UINT nFlags, CPoint point)
{
  CGraphCurve* c = GetCurve(-1);
  if (c) {
    int i = c->PosToIndex(point);
    switch (m_nDragMode) {
      case dragHover:
        if (m_bHandleEditing) {
          m_hover.nIndex = i;
          m_hover.dValue = c->PosToValue(point);
          int hit = c->HitTest(point);
          if (hit == 0)
            SetClassCursor(IDC_ARROW);
          else if (hit == 1)
            SetClassCursor(IDC_CROSS, 106);
          else if ((nFlags & MK_SHIFT) && m_bOffsetDragAllowed)
            SetClassCursor(IDC_SIZENS, 107);
          else
            SetClassCursor(IDC_SIZEALL);
        } else if (m_bBrushEditing) {
          if (PtInRect(&m_rcBrushBody, point))
            SetClassCursor((nFlags & MK_CONTROL) ? IDC_SIZEWE : IDC_SIZENS);
          else if (PtInRect(&m_rcLeftKnob, point) || PtInRect(&m_rcRightKnob, point))
            SetClassCursor(IDC_SIZEWE);
          else
            SetClassCursor(IDC_ARROW);
        }
        break;
      case dragMoveBrush:
        m_nBrushPos = c->ClampIndex(i);
        Repaint();
        break;
      case dragPaint: {
        // x is held at the brush centre, so sideways movement while painting does not shift the
        // painted range.
        POINT at = {c->IndexToPoint(m_nBrushPos).x, point.y};
        c->PaintValues(at, m_nBrushWidth, m_nBrushRamp);
        Repaint();
        break;
      }
      case dragRamp:
        // The ramp is what remains beyond half the body: centre 100, width 20 and pointer at 130
        // give 30 - 10 = 20. It never falls below 1.
        m_nBrushRamp = std::max(1, std::abs(i - m_nBrushPos) - m_nBrushWidth / 2);
        Repaint();
        break;
      case dragWidth:
        m_nBrushWidth = std::max(1, std::abs(i - m_nBrushPos));
        Repaint();
        break;
      case dragHandle:
        // Guards against an index that no longer names a handle of the current curve.
        if (m_nDraggedHandle >= 0 && m_nDraggedHandle < c->GetHandleCount()) {
          m_hover.nIndex = c->GetHandle(m_nDraggedHandle).first;
          m_hover.dValue = c->PosToValue(point);
          c->MoveHandle(m_nDraggedHandle, i);
          c->DragHandle(point, m_nDraggedHandle);
          Repaint();
        }
        break;
      case dragOffset:
        m_hover.nIndex = i;
        m_hover.dValue = c->PosToValue(point);
        c->DragOffset(point, m_nDraggedHandle);
        if (m_onOffsetDrag) m_onOffsetDrag(0);
        Repaint();
        break;
      default:
        break;
    }
  }
  // Called for every processed move, even without a current curve; m_hover then keeps its earlier
  // contents.
  if (m_onHover) m_onHover(&m_hover);
}

void CGraphCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
  MouseMoveProcessing(nFlags, point);
  Default();
}

void CGraphCtrl::OnLButtonUp(UINT nFlags, CPoint point)
{
  // Must come before SetDragMode, which overwrites the mode tested here.
  if (m_nDragMode == dragOffset && m_onOffsetDragEnd) m_onOffsetDragEnd(0);
  SetDragMode(dragHover);
  if (GetCapture() == this) ReleaseCapture();
  Default();
}

void CGraphCtrl::RemoveHandleAt(CPoint point)
{
  CGraphCurve* c = GetCurve(-1);
  if (!c || c->HitTest(point) != 2) return;
  c->RemoveHandle(c->FindHandle(point));
  Repaint();
  // The pointer has not moved, so the hover data and cursor are brought up to date by hand.
  MouseMoveProcessing(0, point);
}

void CGraphCtrl::OnRButtonDown(UINT nFlags, CPoint point)
{
  RemoveHandleAt(point);
  Default();
}

void CGraphCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
  CPoint point;
  ::GetCursorPos(&point);
  // Key messages carry no mouse position, so the pointer is read and converted to client
  // coordinates.
  ScreenToClient(&point);
  CGraphCurve* c = GetCurve(-1);
  if (nChar == VK_DELETE) {
    RemoveHandleAt(point);
  } else if (nChar == VK_CONTROL && m_bBrushEditing && PtInRect(&m_rcBrushBody, point)) {
    // Shows in advance what a press would do: with Ctrl held, dragging the body changes the width
    // instead of painting.
    SetClassCursor(IDC_SIZEWE);
  } else if (nChar == VK_SHIFT && c && m_bHandleEditing && c->HitTest(point) == 2 && m_bOffsetDragAllowed) {
    SetClassCursor(IDC_SIZENS, 107);
  }
  Default();
}

void CGraphCtrl::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
  CPoint point;
  ::GetCursorPos(&point);
  ScreenToClient(&point);
  CGraphCurve* c = GetCurve(-1);
  // Releasing the key brings back the cursor of the plain drag: painting on the body, moving on a
  // handle.
  if (nChar == VK_CONTROL && m_bBrushEditing && PtInRect(&m_rcBrushBody, point))
    SetClassCursor(IDC_SIZENS);
  else if (nChar == VK_SHIFT && c && m_bHandleEditing && c->HitTest(point) == 2)
    SetClassCursor(IDC_SIZEALL);
  Default();
}
