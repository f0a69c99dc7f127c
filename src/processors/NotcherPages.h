// The pages of the DeHum notcher: CCombFilterPage (template 377: frequency, bandwidth in percent,
// multiplicity, harmonic set) and CNotchPage (template 11113: one notch by its frequency and its
// 3-dB rejection band in hertz). A frequency is taken when 10 <= f < half the rate (comb) or
// 20 <= f <= half the rate (notch); other texts are drawn red and the last valid value stays.
#pragma once

#include "processors/ProcessPage.h"

class CCombFilterPage : public CProcessPage {
 public:
  enum { IDD = 377 };
  explicit CCombFilterPage(CWnd* pParent);

  BOOL GetParameters(CProcessParams& params) override;
  BOOL SetParameters(const CProcessParams& params) override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  double m_dBandwidth = 0.0;
  double m_dFrequency = 0.0;
  int m_nMultiplicity = 0;
  int m_nHarmonicSet = -1;

 protected:
  // The tests of the exchange, also applied while typing and stepping.
  BOOL IsValidFrequency(double f) const { return f >= 10.0 && f < GetHalfRate(); }
  static BOOL IsValidBandwidth(double b) { return b >= 1.0 && b <= 100.0; }
  // Reads an edit as a number; FALSE when its text is none.
  BOOL ReadNumber(int nID, double& dValue) const;
  void TakeFrequency();
  void TakeBandwidth();
  void TakeMultiplicity();
  void Step(int nEdit, double& dValue, int nDelta, double dLow, double dHigh);

  afx_msg void OnFrequencyChange();
  afx_msg void OnMultiplicityChange();
  afx_msg void OnFrequencyStep(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnBandwidthStep(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};

class CNotchPage : public CProcessPage {
 public:
  enum { IDD = 11113 };
  explicit CNotchPage(CWnd* pParent);

  // Multiplicity 1, the frequency, bandwidth = band x 100 / frequency, odd harmonics.
  BOOL GetParameters(CProcessParams& params) override;
  BOOL SetParameters(const CProcessParams& params) override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  double m_dBand = 10.0;
  double m_dFrequency = 1000.0;

 protected:
  afx_msg void OnFrequencyStep(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};
