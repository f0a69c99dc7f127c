// CHardwareInfoDlg: Options > Hardware info (template 120): the current drive, its free space, the free
// memory, the play and record devices (the wave mapper first) and the folder of the temporary files.
#pragma once

#include "ui/OwnerDialog.h"

enum {
  IDD_HARDWARE_INFO = 120,
  IDC_HARDWARE_DRIVE = 1001,
  IDC_HARDWARE_FREE_SPACE = 1002,
  IDC_HARDWARE_FREE_MEMORY = 1003,
  IDC_HARDWARE_TEMP_FOLDER = 1004,
  IDC_HARDWARE_PLAY = 1059,
  IDC_HARDWARE_RECORD = 1060,
  IDC_HARDWARE_CHANGE = 1313
};

class CHardwareInfoDlg : public COwnerDialog {
 public:
  // The texts are the caller's; the devices (-1 the wave mapper) and the folder are changed on IDOK.
  CHardwareInfoDlg(CWnd* pParent, LPCSTR lpszDrive, LPCSTR lpszFreeSpace, LONGLONG nFreeMemory,
                   int* pPlayDevice, int* pRecordDevice, CString& strTempFolder);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnChange();

  LPCSTR m_lpszDrive;
  LPCSTR m_lpszFreeSpace;
  LONGLONG m_nFreeMemory;
  int* m_pPlayDevice;
  int* m_pRecordDevice;
  CString& m_strTempFolder;

  DECLARE_MESSAGE_MAP()
};
