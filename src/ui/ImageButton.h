// CImageButton: a two-state toggle drawn from an unchecked and a checked bitmap (centred on the button
// face), taking over a button of a dialog. A release after a press on it toggles when inside and always
// notifies the parent with WM_COMMAND BN_CLICKED (a quick second press is a press); any key toggles and
// notifies.
#pragma once

#include "platform/afxwin/Wnd.h"
#include "platform/user/Controls.h"

class CImageButton : public CWnd {
 public:
  // 0 selects the default bitmaps 380 (unchecked) and 381 (checked).
  CImageButton(int nUncheckedId = 0, int nCheckedId = 0);
  // Subclasses the button window.
  BOOL Attach(HWND hWnd) { return SubclassWindow(hWnd); }

  int m_nState = 0;
  int m_nCheck = 0;

 protected:
  afx_msg void OnPaint();
  afx_msg LRESULT OnSetCheck(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGetCheck(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSetState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGetState(WPARAM wParam, LPARAM lParam);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  void Notify();
  BOOL m_bPressedHere = FALSE;
  DECLARE_MESSAGE_MAP()

 private:
  BOOL m_bFocused = FALSE;
  int m_nCheckedId;
  int m_nUncheckedId;
};
