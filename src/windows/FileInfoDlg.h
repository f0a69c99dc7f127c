// CFileInfoDlg: File > File info for a file without an information file (template 156): the file's
// name, format, length and playing time, and a Register button that ends the dialog with its id.
#pragma once

#include "core/WaveHeader.h"
#include "ui/OwnerDialog.h"

enum {
  IDD_FILE_INFO = 156,
  IDC_FILE_INFO_NAME = 1038,
  IDC_FILE_INFO_FORMAT = 1000,
  IDC_FILE_INFO_RATE = 1001,
  IDC_FILE_INFO_CHANNELS = 1002,
  IDC_FILE_INFO_BITS = 1003,
  IDC_FILE_INFO_LENGTH = 1004,
  IDC_FILE_INFO_TIME = 1005,
  IDC_FILE_INFO_REGISTER = 1037
};

class CFileInfoDlg : public COwnerDialog {
 public:
  CFileInfoDlg(CWnd* pParent, const CWaveHeader& header, LPCSTR lpszPath, BOOL bShowRegister);

  // The playing time of a data size at a rate: "%2ld hrs  %2ld min  %2ld sec" and shorter forms; a
  // file shorter than a second shows 1 second. Empty when the rate is 0.
  static CString FormatPlayingTime(LONG nDataSize, LONG nBytesPerSecond);

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnRegister();

  CWaveHeader m_header;
  CString m_strPath;
  BOOL m_bShowRegister;

  DECLARE_MESSAGE_MAP()
};
