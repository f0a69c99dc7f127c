// CWaveToRawDlg: the name of the headerless file a wave file becomes (template 11022).
#pragma once

#include "ui/OwnerDialog.h"

enum { IDD_WAVE_TO_RAW = 11022, IDC_WAV_INPUT = 1081, IDC_WAV_OUTPUT = 1089, IDC_WAV_OUTPUT_CHANGE = 1090 };

class CWaveToRawDlg : public COwnerDialog {
 public:
  CWaveToRawDlg(CWnd* pParent, LPCSTR lpszInput, CString& strOutput);

  BOOL OnInitDialog() override;

 protected:
  afx_msg void OnChangeOutput();
  DECLARE_MESSAGE_MAP()

  CString m_strInput;
  CString& m_strOutput;
};
