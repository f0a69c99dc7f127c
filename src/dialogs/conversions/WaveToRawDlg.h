// CWaveToRawDlg: the name of the headerless file a wave file becomes (template 11022); in place, it says
// that the wave file itself becomes that file.
#pragma once

#include "ui/OwnerDialog.h"

enum {
  IDD_WAVE_TO_RAW = 11022,
  IDC_WAV_INPUT = 1081,
  IDC_WAV_OUTPUT = 1089,
  IDC_WAV_OUTPUT_CHANGE = 1090,
  IDC_WAV_IN_PLACE = 1091
};

class CWaveToRawDlg : public COwnerDialog {
 public:
  CWaveToRawDlg(CWnd* pParent, LPCSTR lpszInput, CString& strOutput, BOOL bInPlace);

  BOOL OnInitDialog() override;

 protected:
  afx_msg void OnChangeOutput();
  DECLARE_MESSAGE_MAP()

  CString m_strInput;
  CString& m_strOutput;
  BOOL m_bInPlace;
};
