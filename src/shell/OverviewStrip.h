// COverviewStrip: the 15-pixel strip under the button bar that shows the whole active file at once:
// the visible part of the active chart (upper half), the block (lower half), the markers and the play
// position as vertical lines, the analysis frame as a rectangle and the times of the first and last
// sample at its ends. A left click moves the active chart's cursor there and centres the view on it;
// a right drag selects a block in the active chart (an end of an existing block can be grabbed).
//
// CCallbackProgressDlg and ProgressCallback: a progress dialog shown at once and driven by a plain
// callback with the fraction done (the form of a plug-in host's progress callback).
//
// UI thread only. Each setter repaints only the part it changes.
#pragma once

#include "platform/afxwin/Wnd.h"
#include "ui/ProgressDlg.h"

#include <vector>

class COverviewStrip : public CWnd {
 public:
  enum { clickMarkerSlots = 32 };

  BOOL Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID);

  // start >= end (start not -1) becomes start .. start + 1.
  void SetLength(int nStart, int nEnd);
  void SetSelection(int a, int b);
  void SetVisibleRange(int a, int b);
  void SetPosition(int nFrame);
  // nFrame -1 empties the slot.
  void SetClickMarkerSlot(int nFrame, int nSlot);
  void TruncateNumberedMarkers(int nCount);
  void SetNumberedMarker(int nFrame, int nIndex);
  void SetFrameRange(int nStart, int nEnd);
  void SetTexts(LPCSTR lpszLeft, LPCSTR lpszRight);

  // Column of a frame (1 when the extent is empty) and, unclamped, frame of a column.
  int FrameToX(int nFrame);
  int XToFrame(int x);

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);

  void TakeClientSize();
  int ClampX(int x) const;
  BOOL IsExtentEmpty() const { return m_nExtentStart >= m_nExtentEnd; }
  void InvalidateHalf(int a, int b, BOOL bUpper);
  void InvalidateColumn(int nFrame);
  void SetSizeCursor();

  int m_nExtentStart = 0;
  int m_nExtentEnd = 0;
  CString m_strLeft, m_strRight;
  int m_nSelA = 0, m_nSelB = 0;
  int m_nPosition = 0;
  BOOL m_bSelectionShown = FALSE;
  int m_nVisibleMin = 0, m_nVisibleMax = 0;
  BOOL m_bVisibleShown = FALSE;
  int m_clickMarkers[clickMarkerSlots];
  int m_nHighestClickMarker = -1;
  std::vector<int> m_numberedMarkers;
  int m_nFrameStart = -1, m_nFrameEnd = -1;
  BOOL m_bRightDrag = FALSE;
  HCURSOR m_hSavedCursor = nullptr;
  int m_nEdgeMode = 0;
  int m_nClientWidth = 0, m_nClientHeight = 0;

 public:
  COverviewStrip();

  DECLARE_MESSAGE_MAP()
};

class CCallbackProgressDlg : public CProgressDlg {
 public:
  // Creates the dialog on the parent and shows it.
  explicit CCallbackProgressDlg(CWnd* pParent);
};

// Shows fraction x 100 (truncated) in the dialog (a CCallbackProgressDlg*), dispatching messages;
// non-zero when the user cancelled.
int ProgressCallback(double dFraction, void* pDialog);
