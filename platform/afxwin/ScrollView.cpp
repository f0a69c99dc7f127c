/*
 * Scrolls a view over a drawing larger than its client area. SetScrollSizes stores the sizes, and
 * UpdateBars, run from there and on WM_SIZE, decides which bars are needed and pulls the position
 * back into range. Scroll bar and wheel messages, like ScrollToPosition, end in ScrollTo, which
 * clamps the target, stores it in m_pos and shifts the pixels on screen. Painting reads the same
 * m_pos through OnPrepareDC.
 */
#include "platform/afxwin/ScrollView.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CScrollView, CView)

BEGIN_MESSAGE_MAP(CScrollView, CView)
ON_WM_SIZE()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

const SIZE CScrollView::sizeDefault = {0, 0};

void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine)
{
  m_nMapMode = nMapMode;
  m_totalDev = CSize(std::max<LONG>(0, sizeTotal.cx), std::max<LONG>(0, sizeTotal.cy));
  m_pageDev = sizePage;
  m_lineDev = sizeLine;
  // Without steps of its own: a tenth of the total a page, a hundredth a line.
  if (m_pageDev.cx == 0) m_pageDev.cx = m_totalDev.cx / 10;
  if (m_pageDev.cy == 0) m_pageDev.cy = m_totalDev.cy / 10;
  // Taken from the page step, so the page must be settled first: a total of 1000 gives a page of
  // 100 and a line of 10. A total of 50 gives a line of 0, raised to 1 so the arrows still move.
  if (m_lineDev.cx == 0) m_lineDev.cx = std::max<LONG>(1, m_pageDev.cx / 10);
  if (m_lineDev.cy == 0) m_lineDev.cy = std::max<LONG>(1, m_pageDev.cy / 10);
  if (m_hWnd) UpdateBars();
}

CPoint CScrollView::GetScrollPosition() const
{
  return m_pos;
}

void CScrollView::ScrollToPosition(POINT pt)
{
  ScrollTo(SB_HORZ, pt.x);
  ScrollTo(SB_VERT, pt.y);
}

void CScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
  pDC->SetMapMode(MM_TEXT);
  pDC->SetViewportOrg(-m_pos.x, -m_pos.y);
  CView::OnPrepareDC(pDC, pInfo);
}

void CScrollView::UpdateBars()
{
  // A bar shows while the total does not fit; showing one narrows the room for the other.
  CRect rc;
  GetClientRect(&rc);
  DWORD style = GetStyle();
  const int cxVBar = ::GetSystemMetrics(SM_CXVSCROLL), cyHBar = ::GetSystemMetrics(SM_CYHSCROLL);
  // Adds the bars showing now back in, giving the room with no bars at all, so the outcome does
  // not depend on the current state.
  int cx = rc.Width() + ((style & WS_VSCROLL) ? cxVBar : 0);
  int cy = rc.Height() + ((style & WS_HSCROLL) ? cyHBar : 0);
  bool needH = m_totalDev.cx > cx, needV = m_totalDev.cy > cy;
  if (needH && !needV) needV = m_totalDev.cy > cy - cyHBar;
  // With room for 300 by 200, bars of 17 and a total of 290 by 250, the vertical bar leaves 283
  // across and so brings in the horizontal one.
  if (needV && !needH) needH = m_totalDev.cx > cx - cxVBar;
  int width = cx - (needV ? cxVBar : 0);
  int height = cy - (needH ? cyHBar : 0);
  struct Bar {
    int nBar;
    bool need;
    LONG total;
    int room;
    LONG* pos;
  } bars[2] = {{SB_HORZ, needH, m_totalDev.cx, width, &m_pos.x},
               {SB_VERT, needV, m_totalDev.cy, height, &m_pos.y}};
  CPoint old = m_pos;
  for (Bar& b : bars) {
    *b.pos = b.need ? std::clamp<LONG>(*b.pos, 0, b.total - b.room) : 0;
    // The highest position a bar reaches is maximum - page + 1, so a maximum of total - 1 gives
    // total - room, the same limit as the clamp.
    SCROLLINFO si = {sizeof si,
                     SIF_RANGE | SIF_PAGE | SIF_POS,
                     0,
                     b.need ? int(b.total) - 1 : 0,
                     b.need ? UINT(b.room) : 0,
                     int(*b.pos),
                     0};
    ::SetScrollInfo(m_hWnd, b.nBar, &si, TRUE);
    ::ShowScrollBar(m_hWnd, b.nBar, b.need);
  }
  if (old != m_pos) Invalidate();
}

void CScrollView::ScrollTo(int nBar, int nPos)
{
  CRect rc;
  GetClientRect(&rc);
  LONG& pos = nBar == SB_HORZ ? m_pos.x : m_pos.y;
  LONG total = nBar == SB_HORZ ? m_totalDev.cx : m_totalDev.cy;
  LONG room = nBar == SB_HORZ ? rc.Width() : rc.Height();
  int to = std::clamp<LONG>(nPos, 0, std::max<LONG>(0, total - room));
  if (to == pos) return;
  int delta = pos - to;
  pos = to;
  ::SetScrollPos(m_hWnd, nBar, to, TRUE);
  if (nBar == SB_HORZ)
    ScrollWindow(delta, 0);
  else
    ScrollWindow(0, delta);
}

void CScrollView::OnScroll(int nBar, UINT nSBCode)
{
  SCROLLINFO si = {sizeof si, SIF_ALL};
  ::GetScrollInfo(m_hWnd, nBar, &si);
  LONG pos = nBar == SB_HORZ ? m_pos.x : m_pos.y;
  LONG line = nBar == SB_HORZ ? m_lineDev.cx : m_lineDev.cy;
  LONG page = nBar == SB_HORZ ? m_pageDev.cx : m_pageDev.cy;
  switch (nSBCode) {
    case SB_LINEUP:
      pos -= line;
      break;
    case SB_LINEDOWN:
      pos += line;
      break;
    case SB_PAGEUP:
      pos -= page;
      break;
    case SB_PAGEDOWN:
      pos += page;
      break;
    case SB_TOP:
      pos = 0;
      break;
    case SB_BOTTOM:
      // ScrollTo cuts this to the last valid position: 500 with room for 200 becomes 300.
      pos = nBar == SB_HORZ ? m_totalDev.cx : m_totalDev.cy;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      // Read from the scroll info as 32 bits, since the message itself carries just 16 bits of
      // position.
      pos = si.nTrackPos;
      break;
    default:
      return;
  }
  ScrollTo(nBar, int(pos));
}

void CScrollView::OnSize(UINT nType, int cx, int cy)
{
  CView::OnSize(nType, cx, cy);
  UpdateBars();
}

void CScrollView::OnHScroll(UINT nSBCode, UINT, CScrollBar*)
{
  OnScroll(SB_HORZ, nSBCode);
}

void CScrollView::OnVScroll(UINT nSBCode, UINT, CScrollBar*)
{
  OnScroll(SB_VERT, nSBCode);
}

BOOL CScrollView::OnMouseWheel(UINT, short zDelta, CPoint)
{
  // One notch up, 120, moves three lines towards the top: from 100 with lines of 20 to 40.
  ScrollTo(SB_VERT, int(m_pos.y - zDelta / WHEEL_DELTA * 3 * m_lineDev.cy));
  return TRUE;
}
