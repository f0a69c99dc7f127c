// CBandstopDlg: the Toolbox BandStop dialog (11049), the band-pass dialog's body for a band-stop.
#pragma once

#include "dialogs/filters/BandpassDlg.h"

class CBandstopDlg : public CBandpassDlg {
 public:
  CBandstopDlg(CWaveWnd* pSource, int nRate, FilterSettings* pSettings, CString* pOutput)
      : CBandpassDlg(pSource, nRate, pSettings, pOutput, FILTER_BANDSTOP)
  {
  }
};
