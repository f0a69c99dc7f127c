// CRawToWaveDlg: the layout of a headerless file and the name of the WAVE file it becomes (template
// 11020), with a preview that plays the data in the chosen layout.
#pragma once

#include "ui/OwnerDialog.h"

enum {
  IDD_RAW_TO_WAVE = 11020,
  IDC_RAW_INPUT = 1079,
  IDC_RAW_11K = 1070,
  IDC_RAW_22K = 1071,
  IDC_RAW_44K = 1072,
  IDC_RAW_OTHER = 1080,
  IDC_RAW_OTHER_RATE = 1120,
  IDC_RAW_MONO = 1073,
  IDC_RAW_STEREO = 1074,
  IDC_RAW_8BIT = 1075,
  IDC_RAW_16BIT = 1076,
  IDC_RAW_OUTPUT = 1077,
  IDC_RAW_OUTPUT_CHANGE = 1078,
  IDC_RAW_PREVIEW = 3,
};

class CRawToWaveDlg : public COwnerDialog {
 public:
  // nDataBytes: the byte count of the data the layout must divide.
  CRawToWaveDlg(CWnd* pParent, LPCSTR lpszInput, CString& strOutput, int& nRate, int& nChannelsIndex,
                int& nBitsIndex, LONGLONG nDataBytes);

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  afx_msg void OnChangeOutput();
  afx_msg void OnRateRadio();
  afx_msg void OnPreview();
  // The checks of OK and Preview: TRUE with the layout chosen.
  BOOL ReadLayout(int& nRate, int& nChannelsIndex, int& nBitsIndex);
  BOOL CheckNames();
  DECLARE_MESSAGE_MAP()

  CString m_strInput;
  CString& m_strOutput;
  int& m_nRate;
  int& m_nChannelsIndex;
  int& m_nBitsIndex;
  LONGLONG m_nDataBytes;
};
