// CMiniWave: the window behind the "MiniWave" class: the minimum and maximum envelope of a stretch of a
// sound file (file mode, with a position line that moves in a fixed number of steps) or of a sample
// array given by the owner (array mode, scrollable). A click sends WM_MINIWAVE_POSITION to the parent;
// the arrow keys move the position without a message.
#pragma once

#include <vector>

#include "ui/CustomClass.h"

#define WM_MINIWAVE_POSITION 0x404

class CMiniWave : public CCustomControl {
 public:
  static BOOL RegisterClass();
  static void UnregisterClass();
  BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
              UINT nID, CCreateContext* pContext = nullptr) override;

  // File mode: frames nFirst..nLast of the file, centred in the window. FALSE (and no data) when the
  // window does not exist, has no room for a column, or the file cannot be opened.
  bool SetSamples(LPCSTR lpszPath, int nFirst, int nLast);
  // Array mode: nCount samples, nFactor samples per column (at least 1).
  int SetEnvelope(const short* pSamples, int nCount, int nFactor);
  void SetPosition(int nStep);
  void SetSteps(int nSteps);
  void SetGain(int nGain);

  int GetPosition() const { return m_nPosition; }
  int GetScrollMax() const { return m_nScrollMax; }
  int GetScrollPos() const { return m_nScrollPos; }
  BOOL IsScrollBarShown() const { return m_bScrollShown; }
  // x of the position line at a step (file mode).
  int LineX(int nStep) const;

  std::vector<short> m_min;
  std::vector<short> m_max;
  BOOL m_bClickable = TRUE;
  int m_nHMargin = 10;
  int m_nVMargin = 10;
  int m_nWidth = -1;
  int m_nHeight = -1;
  BOOL m_bHasData = FALSE;
  int m_nSteps = 16;
  int m_nPosition = 0;
  int m_nFirstColumn = 0;
  int m_nLastColumn = 0;
  int m_nGain = 1;
  int m_nStride = 1;
  int m_nChannel = 0;
  int m_nDataCount = 0;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  void KeepSize();
  void InvalidateLine(int nStep, BOOL bErase);
  // The window's horizontal scroll bar: shown or hidden, range 0..nMax, position.
  void ShowScroll(BOOL bShow, int nMax);
  BOOL m_bScrollShown = FALSE;
  int m_nScrollMax = 0;
  int m_nScrollPos = 0;
  DECLARE_MESSAGE_MAP()

 private:
  BOOL m_bCentred = FALSE;
};

extern CString g_strMiniWaveClass;
LRESULT CALLBACK MiniWaveWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
