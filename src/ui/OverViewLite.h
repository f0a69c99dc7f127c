// COverViewLite: the window behind the "OverViewLite" class: a strip standing for a whole sound file
// with a bar over the shown or processed stretch and a line at the current position (all fractions of
// the width). A click sends WM_OVERVIEW_CLICK to the parent with the x of the click and a pointer to
// the clicked fraction (x - 1) / (width - 2), limited to 0..1, valid during the call.
#pragma once

#include "ui/CustomClass.h"

#define WM_OVERVIEW_CLICK 0x478

class COverViewLite : public CCustomControl {
 public:
  static BOOL RegisterClass();
  static void UnregisterClass();
  BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
              UINT nID, CCreateContext* pContext = nullptr) override;

  void SetRange(double dStart, double dEnd);
  void SetPosition(double dPosition);

  double m_dPosition = 0.0;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  void InvalidateLine(double dPosition);
  DECLARE_MESSAGE_MAP()

 private:
  double m_dRangeStart = 0.0;
  double m_dRangeEnd = 0.0;
};

extern CString g_strOverViewLiteClass;
LRESULT CALLBACK OverViewLiteWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
