// CResampleSettingsDlg: the Resample dialog (template 11057): the new sampling rate from the shared
// rate list or "Other", the quality of the anti-alias low-pass, the destination and the audition of a
// stretch around the cursor, off line or on line. Process accepts the settings into g_resampleSettings.
#pragma once

#include "dialogs/previews/PreviewProcessDlg.h"
#include "dialogs/conversions/ResampleHistoryItem.h"

enum { IDD_RESAMPLE = 11057, IDC_RESAMPLE_SOURCE_RATE = 1168, IDC_RESAMPLE_QUALITY = 1107 };

class CResampleSettingsDlg : public CPreviewProcessDlg {
 public:
  explicit CResampleSettingsDlg(CWaveWnd* pSource);

  // UpdateData, then the members into the record.
  BOOL ReadControls(CHistoryItem* pParams) override;
  CHistoryItem* GetAppliedParams() override { return &m_applied; }
  CHistoryItem* GetPreviewParams() override { return &m_preview; }
  CHistoryItem* GetDefaults() override { return &g_resampleSettings; }
  void ShowParams(CHistoryItem* pParams) override;
  void SetParams(CHistoryItem* pParams) override { ShowParams(pParams); }
  CHistoryItem* GetParams(CHistoryItem* pParams) override;
  // The stretch nFirst..nLast into the temporary result at the applied rate and quality.
  int RunProcess(int nFirst, int nLast) override;
  // The on-line preview: the resample processor with the controls' rate and quality.
  void SetProcessorFactory() override;
  CProcessParams* MakePreviewParams() override;
  // The plays and the stop leave the rate controls enabled exactly while the on-line preview plays
  // (not).
  void OnPlayResult() override;
  void OnPlaySource() override;
  void UpdatePlayButtons() override;

  int m_nQualityIndex = -1;  // 0 "Very good", 1 "Good"
  int m_nOtherRate = 0;
  CString m_strSourceRate;
  int m_nRateIndex = -1;  // 0..7 a listed rate, 8 "Other"

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnRateChange();
  DECLARE_MESSAGE_MAP()

  int SourceRate() const;
  void EnableRateControls();

  CResampleHistoryItem m_applied;
  CResampleHistoryItem m_preview;
};
