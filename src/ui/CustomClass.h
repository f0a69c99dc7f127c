// The custom window classes that dialog templates name ("SliderBarControl", "OverViewLite", ...).
// Each keeps its class name in a string that stays empty until the class is registered. The class's
// window procedure makes the control object on a window's first message and hands the window to the
// framework (AfxWndProc); such an object deletes itself after its window is destroyed.
#pragma once

#include "platform/afx/String.h"
#include "platform/afxwin/Wnd.h"

// Registers a class named by string nNameId of the program unless strName is already set; strName
// becomes the name on success. A failed registration leaves it empty.
BOOL RegisterCustomClass(CString& strName, UINT nNameId, UINT nStyle, WNDPROC pfnProc, LPCSTR lpszCursor,
                         HBRUSH hbrBackground);
void UnregisterCustomClass(CString& strName);

// For the class procedure: a window that has an object already (made through the object's Create)
// gets the default handling; otherwise pfnMake makes the object, which is joined to the window and
// gets the message. The made object is marked to delete itself (SetAutoDelete).
template <class T>
LRESULT AdoptCustomWindow(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam, T* (*pfnMake)())
{
  if (CWnd::FromHandlePermanent(hWnd)) return ::DefWindowProcA(hWnd, nMsg, wParam, lParam);
  T* pObject = pfnMake();
  pObject->SetAutoDelete(TRUE);
  pObject->Attach(hWnd);
  ::SetWindowLongPtrA(hWnd, GWL_WNDPROC, (LONG_PTR)AfxWndProc);
  return AfxWndProc(hWnd, nMsg, wParam, lParam);
}

// Base of the custom controls: deletes itself after its window is gone when made by its class procedure.
class CCustomControl : public CWnd {
 public:
  void SetAutoDelete(BOOL bAuto) { m_bAutoDelete = bAuto; }

 protected:
  void PostNcDestroy() override
  {
    if (m_bAutoDelete) delete this;
  }
  BOOL m_bAutoDelete = FALSE;
};
