// CInfoDlg: the information dialog of a sound file ("ORVA Info"): the facts of the file, its texts,
// where it came from and how it was made. A root file's record (template 11010) also takes the
// recording texts; a result's record (template 11009) shows its processing.
#pragma once

#include "ui/OwnerDialog.h"

class CInfoFile;

enum { IDD_INFO_RESULT = 11009, IDD_INFO_ROOT = 11010, IDC_INFO_OK = 1053 };

class CInfoDlg : public COwnerDialog {
 public:
  CInfoDlg(CWnd* pParent, CInfoFile* pInfo);

  BOOL OnInitDialog() override;
  // Enter does nothing; OK is button 1053.
  void OnOK() override {}

 protected:
  afx_msg void OnOkButton();
  DECLARE_MESSAGE_MAP()

  CInfoFile* m_pInfo;
};
