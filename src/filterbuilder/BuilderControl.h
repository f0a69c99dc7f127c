// A control of a dialog as its own class. GetDlgItem gives a plain CWnd, which may not be used as a
// list, combo box, button or scroll bar; this object only names the control's window, which the
// dialog owns.
#pragma once

#include "platform/afxwin/Wnd.h"

template <class T>
class CBuilderControl : public T {
 public:
  CBuilderControl(CWnd* pDialog, int nID) { this->m_hWnd = ::GetDlgItem(pDialog->m_hWnd, nID); }
  ~CBuilderControl() { this->m_hWnd = nullptr; }
  CBuilderControl(const CBuilderControl&) = delete;
  CBuilderControl& operator=(const CBuilderControl&) = delete;
  T* Get() { return this->m_hWnd ? this : nullptr; }
};
