// CBitmapBox: the window behind the "BitmapBox" class: shows the bitmap it owns, centred, on its black
// class background. CDrawArea: the window behind "DrawArea": it paints nothing; dialogs draw into it.
#pragma once

#include "ui/CustomClass.h"

class CBitmapBox : public CCustomControl {
 public:
  static BOOL RegisterClass();
  static void UnregisterClass();
  BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
              UINT nID, CCreateContext* pContext = nullptr) override;
  // Takes ownership of hBitmap (NULL: none); the previous bitmap is deleted.
  void SetBitmap(HBITMAP hBitmap);

  CBitmap m_bitmap;

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  BOOL m_bHasBitmap = FALSE;
};

class CDrawArea : public CCustomControl {
 public:
  BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
              UINT nID, CCreateContext* pContext = nullptr) override;

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};

extern CString g_strBitmapBoxClass;
extern CString g_strDrawAreaClass;
BOOL RegisterDrawAreaClass();
void UnregisterDrawAreaClass();
LRESULT CALLBACK BitmapBoxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK DrawAreaWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
