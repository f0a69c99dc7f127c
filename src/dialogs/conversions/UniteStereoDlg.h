// CUniteStereoDlg: the name of the stereo file two mono files are united into (template 11014). The
// caller's output name is edited in place; OK only when it differs from both inputs.
#pragma once

#include "ui/OwnerDialog.h"

enum {
  IDD_UNITE_STEREO = 11014,
  IDC_UNITE_LEFT = 1057,
  IDC_UNITE_RIGHT = 1059,
  IDC_UNITE_OUTPUT = 1061,
  IDC_UNITE_OUTPUT_CHANGE = 1062,
};

class CUniteStereoDlg : public COwnerDialog {
 public:
  CUniteStereoDlg(CWnd* pParent, LPCSTR lpszLeft, LPCSTR lpszRight, CString& strOutput);

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  afx_msg void OnBrowseOutput();
  DECLARE_MESSAGE_MAP()

  CString m_strLeft;
  CString m_strRight;
  CString& m_strOutput;
};
