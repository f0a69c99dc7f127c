// The pages of the resampling processors: CResamplePage (11119: new rate from a table or Other,
// quality), CCDFormatPage (11122: phase inversion, quality), CTrimLengthPage (11120: the new
// length in percent, its lamp lit outside 95..105 %) and CRpmPage (11121: new rate, input and
// output RPM). Invalid texts are drawn red and the last valid value stays.
#pragma once

#include "processors/ProcessPage.h"
#include "ui/ImageButton.h"

// The new-rate entry that the Resample and RPM pages share: combo 1182 with the rate table and
// Other, edit 1176 and its "Hz" shown only with Other.
class CRateEntryPage : public CProcessPage {
 public:
  CRateEntryPage(UINT nIDTemplate, CWnd* pParent);

  void SetLocked(BOOL bLocked) override;

  static const int kRates[8];
  enum { RATE_OTHER = 8 };
  // An Other rate is taken when max(100, in / 20) <= rate <= min(100000, in x 20).
  BOOL IsValidOtherRate(int nRate) const;
  // The rate selected (table entry or Other); 0 when none is selected.
  int GetSelectedRate() const;

  int m_nRateIndex = -1;
  int m_nOtherRate = 0;

 protected:
  void FillRateCombo();
  void ExchangeRate(CDataExchange* pDX);
  // Selects the table entry of the rate, else Other with that rate.
  void SelectRate(int nRate);
  // Shows or hides the Other edit by the combo's selection; a shown edit takes the focus.
  void ShowOtherEdit();
  static int OrderOfQuality(int nQuality, int nOrder);

  afx_msg void OnRateSelect();
  DECLARE_MESSAGE_MAP()
};

class CResamplePage : public CRateEntryPage {
 public:
  enum { IDD = 11119 };
  explicit CResamplePage(CWnd* pParent);

  BOOL GetParameters(CProcessParams& params) override;
  BOOL SetParameters(const CProcessParams& params) override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  int m_nQuality = -1;

 protected:
  DECLARE_MESSAGE_MAP()
};

class CCDFormatPage : public CProcessPage {
 public:
  enum { IDD = 11122 };
  explicit CCDFormatPage(CWnd* pParent);

  BOOL GetParameters(CProcessParams& params) override;
  BOOL SetParameters(const CProcessParams& params) override;
  // The phase radios are enabled for a mono input only, the quality for a rate other than 44100.
  void SetFormatInfo(WAVEFORMATEX format) override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  int m_nQuality = -1;
  int m_nPhase = -1;

 protected:
  void EnableByFormat();
  DECLARE_MESSAGE_MAP()
};

class CTrimLengthPage : public CProcessPage {
 public:
  enum { IDD = 11120 };
  explicit CTrimLengthPage(CWnd* pParent);

  // Converted rate = trunc(input rate x length / 100), declared rate -1.
  BOOL GetParameters(CProcessParams& params) override;
  // The quality from the record; the length goes back to 100 %.
  BOOL SetParameters(const CProcessParams& params) override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  static BOOL IsValidLength(double dLength) { return dLength > 30.0 && dLength < 1000.0; }
  static BOOL IsLampOn(double dLength) { return dLength < 94.991 || dLength > 105.0; }

  int m_nQuality = 0;
  double m_dLength = 100.0;
  int m_nLamp = 0;
  CImageButton m_lamp;

 protected:
  afx_msg void OnLengthChange();
  afx_msg void OnReset();
  afx_msg void OnLengthStep(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};

class CRpmPage : public CRateEntryPage {
 public:
  enum { IDD = 11121 };
  explicit CRpmPage(CWnd* pParent);

  // Declared rate = the new rate; converted = trunc(declared x output RPM / input RPM).
  BOOL GetParameters(CProcessParams& params) override;
  // The quality and the rate (declared, or converted when none is declared); not the RPMs.
  BOOL SetParameters(const CProcessParams& params) override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  static BOOL IsValidRpm(double dRpm) { return dRpm > 1.0 && dRpm < 300.0; }
  // The last RPMs of any page, program-wide.
  static double& s_dLastInputRpm;
  static double& s_dLastOutputRpm;

  int m_nQuality = 0;
  int m_nInputIndex = -1;
  int m_nOutputIndex = -1;
  double m_dInputRpm;
  double m_dOutputRpm;

 protected:
  void ExchangeRpm(CDataExchange* pDX, int nCombo, int nEdit, int& nIndex, double& dRpm);
  void ShowRpmEdit(int nCombo, int nEdit);
  afx_msg void OnInputRpmSelect();
  afx_msg void OnOutputRpmSelect();
  DECLARE_MESSAGE_MAP()
};
