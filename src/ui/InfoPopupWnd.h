// CInfoPopupWnd: a small child window showing a table of coloured text cells, column by column; the
// user drags it anywhere inside its parent by any point. The owner fills the cells and calls Refresh.
#pragma once

#include <vector>

#include "platform/afxwin/Wnd.h"

struct CInfoCell {
  CString strText;
  COLORREF crText = 0xFFFFFF;
  UINT nAlign = 0;  // SetTextAlign flags; non-zero aligns to the column's right edge
};

class CInfoPopupWnd : public CWnd {
 public:
  CInfoPopupWnd();

  std::vector<std::vector<CInfoCell>> m_columns;
  std::vector<int> m_columnWidths;
  CFont m_font;
  COLORREF m_crBackground = 0;
  COLORREF m_crFrame = 0xFFFFFF;
  int m_nHMargin = 4;
  int m_nVMargin = 4;

  // Shows the cells as they are now: the window is shown once a cell has text and hidden while none
  // has (an empty box would only hide what lies under it).
  void Refresh();

  // Row height and the y of row j's text for a client of nHeight pixels and a text of nTextHeight.
  int RowHeight(int nHeight) const;
  int RowTextY(int nHeight, int nTextHeight, int j) const;

 protected:
  afx_msg LRESULT OnNcHitTest(CPoint point);
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnPaint();
  int RowCount() const;
  DECLARE_MESSAGE_MAP()

 private:
  BOOL m_bFramed = TRUE;
  CBrush m_brBackground;
};
