// Small drawing helpers of the charts and curve windows.
#pragma once

#include "platform/afx/String.h"
#include "platform/afxwin/Wnd.h"

// A text label: position, an unused word, SetTextAlign flags and the text.
struct CGraphLabel {
  int x = 0;
  int y = 0;
  int nReserved = 0;
  WORD wAlign = 0;
  CString strText;
};

// Gives the focus to the dialog item unless it has it already.
void FocusDlgItem(CWnd* pDialog, int nID);
// A rectangle filled and outlined in one colour; the DC's pen and brush are restored.
void DrawFilledRect(CDC* pDC, int left, int top, int right, int bottom, COLORREF color);
// Writes the label's text at its position with its alignment, restoring the previous alignment.
void DrawAlignedText(CDC* pDC, CGraphLabel label);
// log10(x), or -11 below 1e-11.
double ClampedLog10(double x);
// A vertical line at from.x from from.y down to to.y that leaves out the clip rectangle's rows (the
// parts above and below it, moved out by one pixel when nInset is nonzero).
void DrawClippedVLine(CDC* pDC, POINT from, POINT to, RECT clip, int nInset);
