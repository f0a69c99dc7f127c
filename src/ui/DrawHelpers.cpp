/*
 * Stateless drawing and focus helpers; those that change a DC's pen, brush or alignment put the
 * old one back.
 */
#include "ui/DrawHelpers.h"

#include <cmath>

void FocusDlgItem(CWnd* pDialog, int nID)
{
  CWnd* pItem = pDialog ? pDialog->GetDlgItem(nID) : nullptr;
  if (pItem && CWnd::GetFocus() != pItem) pItem->SetFocus();
}

void DrawFilledRect(CDC* pDC, int left, int top, int right, int bottom, COLORREF color)
{
  CBrush brush(color);
  CPen pen(PS_SOLID, 1, color);
  CBrush* pOldBrush = pDC->SelectObject(&brush);
  CPen* pOldPen = pDC->SelectObject(&pen);
  pDC->Rectangle(left, top, right, bottom);
  pDC->SelectObject(pOldBrush);
  pDC->SelectObject(pOldPen);
}

void DrawAlignedText(CDC* pDC, CGraphLabel label)
{
  UINT old = pDC->SetTextAlign(label.wAlign);
  pDC->TextOut(label.x, label.y, label.strText);
  pDC->SetTextAlign(old);
}

double ClampedLog10(double x)
{
  // Zero, negative values and NaN fail the comparison too and give -11.
  return x >= 1e-11 ? std::log10(x) : -11.0;
}

void DrawClippedVLine(CDC* pDC, POINT from, POINT to, RECT clip, int nInset)
{
  int x = from.x;
  if (x < clip.left || x >= clip.right) {
    pDC->MoveTo(x, from.y);
    pDC->LineTo(x, to.y);
    return;
  }
  if (from.y < clip.top) {
    pDC->MoveTo(x, from.y);
    // LineTo leaves out its end point: with clip.top at 10 the last row drawn is 9, or 8 with an
    // inset.
    pDC->LineTo(x, clip.top - (nInset ? 1 : 0));
  }
  if (clip.bottom < to.y) {
    pDC->MoveTo(x, clip.bottom + (nInset ? 1 : 0));
    pDC->LineTo(x, to.y);
  }
}
