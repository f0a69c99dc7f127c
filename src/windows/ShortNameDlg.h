// CShortNameDlg: asks for the short name of a new audio tree (template 243): at most six characters.
#pragma once

#include "ui/OwnerDialog.h"

enum { IDD_SHORT_NAME = 243, IDC_SHORT_NAME = 101, IDD_REGISTER_FILE = 272 };

class CShortNameDlg : public COwnerDialog {
 public:
  CShortNameDlg(CWnd* pParent, LPCSTR lpszName);

  // In: the proposed name; out after IDOK: the name typed.
  CString m_strName;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
};
