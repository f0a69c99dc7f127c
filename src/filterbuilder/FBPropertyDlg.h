// CFBPropertyDlg: the "Properties" sheet of a filter step, with Apply and Help hidden and OK and
// Cancel no default buttons.
#pragma once

#include "platform/afxwin/PropertySheet.h"

enum { IDD_FB_NO_PROPERTIES = 11063 };

class CFBPropertyDlg : public CPropertySheet {
 public:
  CFBPropertyDlg(LPCSTR lpszCaption, CWnd* pParent, UINT nSelectPage = 0)
      : CPropertySheet(lpszCaption, pParent, nSelectPage)
  {
  }
  BOOL OnInitDialog() override;
};
