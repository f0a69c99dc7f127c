// CLowpassDlg: the Toolbox LowPass dialog (154): cutoff, stopband attenuation and linear phase of a
// Butterworth low-pass. CHighpassDlg is the same dialog for the high-pass (162).
#pragma once

#include "dialogs/filters/FilterDlgBase.h"

// The highest cutoff accepted at a sampling rate (5000 Hz at 11025, 10000 at 22050, 20000 at 44100);
// the notch's lowest class stops at 4500 Hz at 11025.
float FilterUpperLimit(int nRate, BOOL bNotch = FALSE);

class CLowpassDlg : public CFilterDlgBase {
 public:
  CLowpassDlg(CWaveWnd* pSource, int nRate, FilterSettings* pSettings, CString* pOutput,
              int nType = FILTER_LOWPASS);

  int GetParams(FilterSettings& settings, BOOL bMessages) override;
  void StoreParams(const FilterSettings& settings) override { *m_pSettings = settings; }
  void SaveDefaults(const FilterSettings& settings) override { LastFilterSettings(m_nType) = settings; }
  void InitControls() override;

 protected:
  FilterSettings* m_pSettings;
};
