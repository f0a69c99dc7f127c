// CHighpassDlg: the Toolbox HighPass dialog (162), the low-pass dialog's body for a high-pass.
#pragma once

#include "dialogs/filters/LowpassDlg.h"

class CHighpassDlg : public CLowpassDlg {
 public:
  CHighpassDlg(CWaveWnd* pSource, int nRate, FilterSettings* pSettings, CString* pOutput)
      : CLowpassDlg(pSource, nRate, pSettings, pOutput, FILTER_HIGHPASS)
  {
  }
};
