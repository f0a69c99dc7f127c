/*
 * Paints a table of text cells into an off-screen bitmap and copies it to the window in one step,
 * which avoids flicker. Refresh decides visibility from the cells and queues the repaint. OnPaint
 * then reads the public columns directly, taking each y from RowTextY and each x from the running
 * sum of the column widths.
 */
#include "ui/InfoPopupWnd.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CInfoPopupWnd, CWnd)
ON_WM_NCHITTEST()
ON_WM_CREATE()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

CInfoPopupWnd::CInfoPopupWnd()
{
  m_font.CreateFont(-9, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Small Fonts");
}

LRESULT CInfoPopupWnd::OnNcHitTest(CPoint)
{
  // Windows drags a window by its caption, so giving this answer for each point needs no mouse
  // code here.
  return HTCAPTION;
}

int CInfoPopupWnd::OnCreate(LPCREATESTRUCT)
{
  if (Default() == -1) return -1;
  // Made once from the colour held at creation; a colour set later reaches OnPaint but not this
  // brush.
  m_brBackground.CreateSolidBrush(m_crBackground);
  return 0;
}

BOOL CInfoPopupWnd::OnEraseBkgnd(CDC* pDC)
{
  // The background of this window alone (the default class is shared with other windows).
  CRect rc;
  GetClientRect(&rc);
  if (m_brBackground.m_hObject) pDC->FillRect(&rc, &m_brBackground);
  return TRUE;
}

void CInfoPopupWnd::Refresh()
{
  if (!m_hWnd) return;
  BOOL bText = FALSE;
  for (const auto& column : m_columns)
    for (const CInfoCell& cell : column) bText = bText || !cell.strText.IsEmpty();
  // SW_SHOWNA leaves the active window active.
  ShowWindow(bText ? SW_SHOWNA : SW_HIDE);
  Invalidate(FALSE);
}

int CInfoPopupWnd::RowCount() const
{
  size_t rows = 0;
  for (const auto& c : m_columns) rows = std::max(rows, c.size());
  return int(rows);
}

int CInfoPopupWnd::RowHeight(int nHeight) const
{
  int rows = RowCount();
  return rows ? (nHeight - 2 * m_nVMargin) / rows : 0;
}

int CInfoPopupWnd::RowTextY(int nHeight, int nTextHeight, int j) const
{
  int inner = nHeight - 2 * m_nVMargin;
  int rows = RowCount();
  // Multiplies before dividing, so rounding does not add up. With a height of 50, margins of 4 and
  // 4 rows, the rows start at 4, 14, 25 and 35.
  return m_nVMargin + inner * j / std::max(1, rows) + (RowHeight(nHeight) - nTextHeight) / 2;
}

void CInfoPopupWnd::OnPaint()
{
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  CDC mem;
  mem.CreateCompatibleDC(&dc);
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(&dc, rc.Width(), rc.Height());
  CBitmap* pOldBmp = mem.SelectObject(&bmp);
  CPen pen(PS_SOLID, 1, m_bFramed ? m_crFrame : m_crBackground);
  CBrush brush(m_crBackground);
  CPen* pOldPen = mem.SelectObject(&pen);
  CBrush* pOldBrush = mem.SelectObject(&brush);
  mem.Rectangle(&rc);
  CFont* pOldFont = mem.SelectObject(&m_font);
  mem.SetBkMode(TRANSPARENT);
  mem.SetTextAlign(TA_LEFT | TA_TOP);
  int textHeight = mem.GetTextExtent("yIgF", 4).cy;
  if (RowCount() > 0) {
    int x = m_nHMargin;
    for (size_t i = 0; i < m_columns.size(); i++) {
      // A column without a width takes no room, so the next one starts at the same x.
      int width = i < m_columnWidths.size() ? m_columnWidths[i] : 0;
      for (size_t j = 0; j < m_columns[i].size(); j++) {
        const CInfoCell& cell = m_columns[i][j];
        mem.SetTextAlign(cell.nAlign);
        mem.SetTextColor(cell.crText);
        mem.TextOut(x + (cell.nAlign ? width : 0), RowTextY(rc.Height(), textHeight, int(j)), cell.strText);
      }
      x += width;
    }
  }
  dc.BitBlt(0, 0, rc.Width(), rc.Height(), &mem, 0, 0, SRCCOPY);
  // The old objects go back first, because GDI does not delete a pen, brush or bitmap still
  // selected in a DC.
  mem.SelectObject(pOldFont);
  mem.SelectObject(pOldPen);
  mem.SelectObject(pOldBrush);
  mem.SelectObject(pOldBmp);
}
