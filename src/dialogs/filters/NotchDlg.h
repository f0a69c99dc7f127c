// CNotchDlg: the Toolbox Notch dialog (164): the frequency of a single notch, its 3-dB rejection
// band and linear phase. Its audition and on-line preview run the DeHum notcher with that one notch.
// The base's settings carry the notch as {frequency, band in fHigher, 0, linear phase}.
#pragma once

#include "dialogs/filters/FilterDlgBase.h"

class CNotchDlg : public CFilterDlgBase {
 public:
  CNotchDlg(CWaveWnd* pSource, int nRate, NotchSettings* pSettings, CString* pOutput);

  int GetParams(FilterSettings& settings, BOOL bMessages) override;
  void StoreParams(const FilterSettings& settings) override { *m_pSettings = NotchOf(settings); }
  void SaveDefaults(const FilterSettings& settings) override { LastNotchSettings() = NotchOf(settings); }
  void InitControls() override;
  CRunResult RunAudition(const FilterSettings& settings, int nFirst, int nLast, LPCSTR lpszPath) override;
  CProcessParams* MakeOnlineParams(const FilterSettings& settings) override;

  static NotchSettings NotchOf(const FilterSettings& settings)
  {
    return {settings.fFrequency, settings.fHigher, settings.nLinearPhase};
  }

 private:
  NotchSettings* m_pSettings;
};
