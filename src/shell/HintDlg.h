// CHintDlg: the one-line hint strip at the bottom of the main frame's client area (template 214, a
// child without caption). The frame creates it while a menu is open or the pointer rests on a
// control of the button bar, and destroys it when that ends.
#pragma once

#include "platform/afxwin/Dialog.h"
#include "platform/afxwin/GdiObject.h"

class CHintDlg : public CDialog {
 public:
  // Creates the strip modeless as a child of the frame, at its client area's bottom left, shown.
  explicit CHintDlg(CWnd* pFrame);

  BOOL OnInitDialog() override;
  void SetHint(LPCSTR lpszText);
  CString GetHint();

 protected:
  CFont m_font;
};
