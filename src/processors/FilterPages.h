// The pages of the filter processor: CLowPassPage (11114) and CHighPassPage (11115) edit a
// cutoff, CBandPassPage (11117) and CBandStopPage (11116) two edges, each with a stopband
// attenuation; CFilterTypePage (11108) switches between all five kinds. A frequency is taken
// when 20 <= f <= half the rate (and a band's lower edge lies below its upper edge); other
// texts are drawn red and the last valid value stays. The type page checks its numbers with the
// framework's exchange instead: a text that is no number fails GetParameters.
#pragma once

#include "processors/FilterParams.h"
#include "processors/ProcessPage.h"

// What the low-, high-, band-pass and band-stop pages share: the record's kind, the attenuation
// list and the frequency test; a new input rate checks the texts again.
class CFilterEdgePage : public CProcessPage {
 public:
  CFilterEdgePage(UINT nIDTemplate, CWnd* pParent, int nKind, int nAttenuationID);

  void SetFormatInfo(WAVEFORMATEX format) override;
  BOOL OnInitDialog() override;

  int m_nAttenuation = -1;

 protected:
  BOOL IsValidFrequency(double f) const { return f >= 20.0 && f <= GetHalfRate(); }
  const int m_nKind;
  const int m_nAttenuationID;
};

// The low- and high-pass pages: one body, the kind and the control ids differ.
class CCutoffPage : public CFilterEdgePage {
 public:
  struct IDS {
    int nEdit, nSpin, nAttenuation;
  };
  CCutoffPage(UINT nIDTemplate, CWnd* pParent, int nKind, const IDS& ids);

  BOOL GetParameters(CProcessParams& params) override;
  BOOL SetParameters(const CProcessParams& params) override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  float m_fCutoff = 1000.0f;

 protected:
  const IDS m_ids;
};

class CLowPassPage : public CCutoffPage {
 public:
  enum { IDD = 11114 };
  explicit CLowPassPage(CWnd* pParent);
};

class CHighPassPage : public CCutoffPage {
 public:
  enum { IDD = 11115 };
  explicit CHighPassPage(CWnd* pParent);
};

// The band-pass and band-stop pages.
class CBandPage : public CFilterEdgePage {
 public:
  struct IDS {
    int nLower, nLowerSpin, nUpper, nUpperSpin, nAttenuation;
  };
  CBandPage(UINT nIDTemplate, CWnd* pParent, int nKind, const IDS& ids);

  BOOL GetParameters(CProcessParams& params) override;
  // A record of another kind shows 1000 .. 2000 Hz and the first attenuation.
  BOOL SetParameters(const CProcessParams& params) override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  float m_fLower = 1000.0f;
  float m_fUpper = 1100.0f;

 protected:
  const IDS m_ids;
};

class CBandPassPage : public CBandPage {
 public:
  enum { IDD = 11117 };
  explicit CBandPassPage(CWnd* pParent);
};

class CBandStopPage : public CBandPage {
 public:
  enum { IDD = 11116 };
  explicit CBandStopPage(CWnd* pParent);
};

class CFilterTypePage : public CProcessPage {
 public:
  enum { IDD = 11108 };
  explicit CFilterTypePage(CWnd* pParent);

  BOOL GetParameters(CProcessParams& params) override;
  BOOL SetParameters(const CProcessParams& params) override;
  void SetLocked(BOOL bLocked) override;
  void SetFormatInfo(WAVEFORMATEX format) override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // Type index 0..4 (Low Pass, High Pass, Band Pass, Band Stop, Notch) and its record kind.
  static int KindOfType(int nType);
  static int TypeOfKind(int nKind);
  // Sets the record's kind for the type, the labels and which rows are enabled.
  void Relabel(int nType);

  int m_nType = -1;
  double m_dFirst = 1000.0;
  double m_dSecond = 2000.0;
  int m_nAttenuation = -1;
  CFilterParams m_record;

 protected:
  BOOL IsValidFrequency(double f) const { return f >= 20.0 && f <= GetHalfRate(); }
  afx_msg void OnTypeChange();
  DECLARE_MESSAGE_MAP()
};
