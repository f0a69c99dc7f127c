// CSliderBar: the window behind the "SliderBarControl" and "SliderBarHControl" classes: a slider drawn
// from bitmaps with a thumb child window (CSliderThumb, id 101). Its range and starting position come
// from the window text ("0,15,0": minimum, maximum, offset from the minimum; a leading "*n" asks for
// tick marks); it is horizontal when created wider than high. The mouse and, with the focus, the keys of a
// track bar move it; a move by the user is reported to the parent with WM_SLIDER_NOTIFY (sent).
#pragma once

#include <vector>

#include "ui/CustomClass.h"

#define WM_SLIDER_NOTIFY 0x464  // wParam position; lParam low word the handle's low 16 bits, high word the id
#define WM_SLIDER_SETPOS 0x465  // wParam value, lParam mode 0..3; returns the position
#define WM_SLIDER_SETRANGE 0x466  // wParam minimum, lParam maximum; returns the position
#define WM_SLIDER_GETPOS 0x467
#define WM_SLIDER_GETRANGE 0x468  // minimum in the low word, maximum in the high word
#define WM_SLIDER_SETAUX 0x469    // wParam tick count, lParam pointer to the fractions (copied)
#define WM_THUMB_LBUTTONDOWN 0x46E
#define WM_THUMB_LBUTTONUP 0x46F
#define WM_THUMB_MOUSEMOVE 0x470

class CSliderThumb : public CWnd {
 public:
  BOOL m_bHorizontal = FALSE;
  int m_nBitmapId = 0;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  void Forward(UINT nMsg, UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};

class CSliderBar : public CCustomControl {
 public:
  explicit CSliderBar(BOOL bHorizontal = FALSE);
  ~CSliderBar() override;

  // Registers the classes when needed and creates a "SliderBarControl" window (orientation from the shape).
  BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
              UINT nID, CCreateContext* pContext = nullptr) override;
  // Mode 0: minimum + value, 1: position + value, 2: maximum - value, 3: value. Limited to the range.
  // An unchanged position returns at once unless bForce; otherwise the thumb moves and, with notify on,
  // the parent hears of it.
  int SetPos(int nValue, UINT nMode, BOOL bForce = FALSE);
  void SetThumbBitmap(int nID);
  // The thumb's rectangle at a position (-1 the current one), in client coordinates.
  RECT GetThumbRect(int nPos = -1);

  int GetPos() const { return m_nPos; }
  int GetMin() const { return m_nMin; }
  int GetMax() const { return m_nMax; }
  BOOL IsHorizontal() const { return m_bHorizontal; }

  BOOL m_bHorizontal;
  CSliderThumb* m_pThumb = nullptr;
  BOOL m_bDragging = FALSE;
  int m_nMin = 0;
  int m_nMax = 10;
  int m_nPos = 5;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnCaptureChanged(CWnd* pWnd);
  afx_msg UINT OnGetDlgCode();
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg LRESULT OnSetPos(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSetRange(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGetPos(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGetRange(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSetAux(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnThumbDown(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnThumbUp(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnThumbMove(WPARAM wParam, LPARAM lParam);
  void DragTo(CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  BOOL m_bTicks = FALSE;
  std::vector<float> m_ticks;
  BOOL m_bNotify = TRUE;
  int m_nPageStep = 4;
  int m_nThumbWidth = 0;
  int m_nThumbHeight = 0;
  int m_nEndMargin = 5;
  // Where the thumb was grabbed (along the travel, client coordinates), its leading edge and the
  // position then.
  int m_nGrabAt = 0;
  int m_nGrabEdge = 0;
  int m_nGrabPos = 0;
  CBitmap m_bmpTrack;
  CBitmap m_bmpEnd;
  CBitmap m_bmpTick;
};

// Class names, empty until registered.
extern CString g_strSliderBarClass;
extern CString g_strSliderBarHClass;
void RegisterSliderBarClasses();
void UnregisterSliderBarClasses();
LRESULT CALLBACK SliderBarWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK SliderBarHWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
