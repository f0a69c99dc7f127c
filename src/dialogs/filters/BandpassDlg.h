// CBandpassDlg: the Toolbox BandPass dialog (159): lower and higher cutoff, stopband attenuation and
// linear phase of a Butterworth band-pass. CBandstopDlg is the same body for the band-stop (11049),
// on its own control ids and with a lowest cutoff of 40 Hz.
#pragma once

#include "dialogs/filters/FilterDlgBase.h"

class CBandpassDlg : public CFilterDlgBase {
 public:
  CBandpassDlg(CWaveWnd* pSource, int nRate, FilterSettings* pSettings, CString* pOutput,
               int nType = FILTER_BANDPASS);

  int GetParams(FilterSettings& settings, BOOL bMessages) override;
  void StoreParams(const FilterSettings& settings) override { *m_pSettings = settings; }
  void SaveDefaults(const FilterSettings& settings) override { LastFilterSettings(m_nType) = settings; }
  void InitControls() override;

 protected:
  FilterSettings* m_pSettings;
  int m_nLowerLabel, m_nLowerEdit, m_nHigherLabel, m_nHigherEdit, m_nCombo;
};
