// CUnpackDlg (11101): the settings of Toolbox > Unpack: the minimum separation between tracks in
// seconds (0.5 .. 5.0, its spin steps to the next quarter second) and the detection threshold
// (1 .. 1000), which Find measures from the window's block or the start of the file.
#pragma once

#include "ui/OwnerDialog.h"

class CWaveWnd;

enum : UINT { IDD_UNPACK = 11101 };

class CUnpackDlg : public COwnerDialog {
 public:
  explicit CUnpackDlg(CWaveWnd* pSource);

  // The separation after one spin step up (bUp) or down: the next quarter second, kept in 0.5 .. 5.0.
  static float StepSeparation(float fSeparation, BOOL bUp);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

  int m_nThreshold = 1;
  float m_fSeparation = 1.0f;
  CString m_strSource;
  CWaveWnd* m_pSource;

 protected:
  afx_msg void OnSpinSeparation(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnFindThreshold();
  DECLARE_MESSAGE_MAP()
};
