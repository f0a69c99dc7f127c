// CDirectXListDlg: the list of the plug-ins the source can run through (template 145); OK or a double
// click takes the selected name (the first when none is selected).
#pragma once

#include <vector>

#include "ui/OwnerDialog.h"

enum { IDD_DIRECTX_LIST = 145, IDC_PLUGIN_LIST = 1119 };

class CDirectXListDlg : public COwnerDialog {
 public:
  explicit CDirectXListDlg(CWnd* pParent);

  std::vector<CString> m_names;  // in: the names to show, in order
  CString m_strChosen;           // out after IDOK

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  afx_msg void OnDblClkList();
  DECLARE_MESSAGE_MAP()
};
