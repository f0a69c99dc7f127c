// CMyCheckBox: a tiny check box made in code, a coloured square filled when checked; a click toggles it
// (when toggling is enabled) and sends WM_COMMAND (id, low 16 bits of the handle) to the parent.
// CBitmapToggle draws an "off" and an "on" bitmap instead.
#pragma once

#include "platform/afxwin/Wnd.h"

class CMyCheckBox : public CWnd {
 public:
  CMyCheckBox() = default;
  CMyCheckBox(CWnd* pParent, const RECT* pRect, COLORREF crOutline, COLORREF crFill, int nID, int nChecked);
  ~CMyCheckBox() override;

  BOOL Create(CWnd* pParent, const RECT* pRect, COLORREF crOutline, COLORREF crFill, int nID, int nChecked);
  // Returns the old state; repaints only on a change.
  int SetCheck(int nChecked);
  int GetCheck() const { return m_nChecked; }
  void SetRect(const RECT* pRect);
  void EnableToggle(int bEnable) { m_bToggle = bEnable; }
  virtual void DrawBox(CDC* pDC);
  virtual void OnClick();

  // Live boxes and whether the shared class is registered (for tests of its lifetime).
  static int GetLiveCount();
  static BOOL IsClassRegistered();

  CPen m_pen;
  int m_nID = 0;
  RECT m_rect = {0, 0, 0, 0};

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  void PostNcDestroy() override;
  BOOL m_bCounted = FALSE;
  DECLARE_MESSAGE_MAP()

 protected:
  int m_nChecked = 0;
  COLORREF m_crOutline = 0;
  COLORREF m_crFill = 0;
  int m_bToggle = 1;
};

class CBitmapToggle : public CMyCheckBox {
 public:
  ~CBitmapToggle() override;
  // Loads both bitmaps plainly; when either is missing no window is made.
  BOOL SetBitmaps(CWnd* pParent, int nOffId, int nOnId, int nID, const RECT* pRect);
  void DrawBox(CDC* pDC) override;

 private:
  CBitmap* m_pOff = nullptr;
  CBitmap* m_pOn = nullptr;
};
