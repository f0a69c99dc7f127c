// CAdjustRpmDlg: Toolbox > Sample rate > Adjust RPM rate (template 11106). The
// samples are converted to the new rate x output RPM / input RPM and the result
// declares the new rate, so that it plays as the disc at its right speed would
// have.
#pragma once

#include "dialogs/previews/PreviewProcessDlg.h"
#include "dialogs/process/HistoryParamsDlg.h"

#include <memory>

class CHistoryItem;

enum {
  IDD_ADJUST_RPM = 11106,
  IDC_RPM_SOURCE_RATE = 1168,
  IDC_RPM_INPUT = 1414,
  IDC_RPM_OUTPUT = 1416,
  IDC_RPM_INPUT_OTHER = 1180,
  IDC_RPM_OUTPUT_OTHER = 1179,
  IDC_RPM_QUALITY = 1107,
};

class CAdjustRpmDlg : public CHistoryParamsDlg<CPreviewProcessDlg> {
 public:
  explicit CAdjustRpmDlg(CWaveWnd* pSource);
  ~CAdjustRpmDlg() override;

  CHistoryItem* GetDefaults() override;
  void ShowParams(CHistoryItem* pParams) override;
  void SetParams(CHistoryItem* pParams) override { ShowParams(pParams); }
  CHistoryItem* GetParams(CHistoryItem* pParams) override;
  int RunProcess(int nFirst, int nLast) override;
  CProcessParams* MakePreviewParams() override;
  void SetProcessorFactory() override;
  void OnPlayResult() override;
  void OnPlaySource() override;
  void UpdatePlayButtons() override;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnRpmList();
  afx_msg void OnRateList();
  DECLARE_MESSAGE_MAP()

  // One RPM list and its "Other" edit, written or read.
  void ExchangeRpm(CDataExchange* pDX, int nList, int nOther, int& nIndex, double& dRpm);
  void ShowRpmOthers();
  void EnableChoices();

  int m_nQuality = 0;
  int m_nRateIndex = 6;
  int m_nInputIndex = 0;
  int m_nOutputIndex = 0;
  CString m_strSourceRate;
  double m_dInputRpm = 33.33;
  double m_dOutputRpm = 78.26;
  int m_nOtherRate = 44100;
  int m_nSourceRate = 22050;
};

// Toolbox > Sample rate > Adjust RPM rate on the source window into the
// destination.
void DoAdjustRpm(CWaveWnd* pSource, LPCSTR lpszDestination);
