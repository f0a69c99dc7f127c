// CScrollView: a view over a larger drawing (MM_TEXT pixels). SetScrollSizes gives the total size and
// the page and line steps; the scroll bars come and go with the client size, scrolling moves the
// contents, and OnPrepareDC moves the DC's origin by the scroll position so OnDraw draws in
// document coordinates.
#pragma once

#include "platform/afxwin/View.h"

class CScrollView : public CView {
  DECLARE_DYNAMIC(CScrollView)
 public:
  static const SIZE sizeDefault;

  void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = sizeDefault,
                      const SIZE& sizeLine = sizeDefault);
  CPoint GetScrollPosition() const;
  void ScrollToPosition(POINT pt);
  CSize GetTotalSize() const { return m_totalDev; }
  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;

 protected:
  CScrollView() = default;
  void UpdateBars();
  // Scrolls one bar (SB_HORZ or SB_VERT) to nPos, clamped; repaints what moved.
  void ScrollTo(int nBar, int nPos);
  void OnScroll(int nBar, UINT nSBCode);

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);

  int m_nMapMode = 0;
  CSize m_totalDev, m_pageDev, m_lineDev;
  CPoint m_pos;

  DECLARE_MESSAGE_MAP()
};
