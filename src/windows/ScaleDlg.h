// CScaleDlg: the Scale dialog of a wave window (template 122): the factor to scale a range by, and
// the largest gain the range allows (Find maximum gain).
#pragma once

#include "ui/OwnerDialog.h"

class CWaveWnd;

enum { IDD_SCALE = 122, IDC_SCALE_FACTOR = 1006, IDC_SCALE_MAX_GAIN = 1007, IDC_SCALE_FIND_MAX = 1021 };

class CScaleDlg : public COwnerDialog {
 public:
  // The peak is searched from nFirst up to nEnd (excluded); pFactor is read and written.
  CScaleDlg(CWaveWnd* pWnd, int nFirst, int nEnd, float* pFactor);

  BOOL OnInitDialog() override;
  // The factor must be a positive finite number.
  void OnOK() override;

 protected:
  afx_msg void OnComputeMaximum();
  DECLARE_MESSAGE_MAP()

  CWaveWnd* m_pWnd;
  int m_nFirst;
  int m_nEnd;
  float* m_pFactor;
};
