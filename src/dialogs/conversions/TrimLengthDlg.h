// CTrimLengthDlg: Toolbox > Sample rate > Trim length (template 11059). The new length is typed as a
// file size, a percentage or a playing time, each field following the others; the samples are then
// converted to the rate that gives that many frames while the header keeps the source's rate.
#pragma once

#include "dialogs/previews/PreviewProcessDlg.h"
#include "resources/resource.h"
#include "dialogs/process/HistoryParamsDlg.h"

#include <memory>

class CHistoryItem;
struct NMHDR;

enum {
  IDD_TRIM_LENGTH = 11059,
  IDC_TRIM_SOURCE_RATE = 1168,
  IDC_TRIM_BYTES = 1058,
  IDC_TRIM_PERCENT = 1059,
  IDC_TRIM_TIME = 1189,
  IDC_TRIM_BYTES_SPIN = 1187,
  IDC_TRIM_PERCENT_SPIN = 1188,
  IDC_TRIM_TIME_SPIN = 1186,
  IDC_TRIM_RESET = 1169,
  IDC_TRIM_LAMP = 1404,
  IDC_TRIM_QUALITY = 1107,
  IDC_TRIM_CURRENT = 1192,
};

// The 16-byte resampling record (history kind 15): destination rate, quality, source rate, mode.
struct ResampleRecord {
  int nDestinationRate = 44100;
  int nQuality = 8;
  int nSourceRate = 22050;
  int nMode = 0;  // 1 trim length

  void Load(const CHistoryItem* pItem);
  void Store(CHistoryItem* pItem) const;
};

// The program-wide record of the last accepted trim (mode 1).
CHistoryItem* GetTrimDefaults();

class CTrimLengthDlg : public CHistoryParamsDlg<CPreviewProcessDlg> {
 public:
  explicit CTrimLengthDlg(CWaveWnd* pSource);
  ~CTrimLengthDlg() override;

  CHistoryItem* GetDefaults() override { return GetTrimDefaults(); }
  void ShowParams(CHistoryItem* pParams) override;
  void SetParams(CHistoryItem* pParams) override { ShowParams(pParams); }
  CHistoryItem* GetParams(CHistoryItem* pParams) override;
  int RunProcess(int nFirst, int nLast) override;
  CProcessParams* MakePreviewParams() override;
  void SetProcessorFactory() override;

  int GetTargetBytes() const { return m_nTargetBytes; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnChangeBytes() { UpdateFields(IDC_TRIM_BYTES); }
  afx_msg void OnChangePercent() { UpdateFields(IDC_TRIM_PERCENT); }
  afx_msg void OnChangeTime() { UpdateFields(IDC_TRIM_TIME); }
  afx_msg void OnSpin(UINT nID, NMHDR* pNotify, LRESULT* pResult);
  afx_msg void OnReset();
  DECLARE_MESSAGE_MAP()

  // The other two fields and the indicator from the field typed into.
  void UpdateFields(int nSourceField);
  void SetLamp(BOOL bOn);

  CImageButton m_lamp{IDB_LAMP_DARK, IDB_LAMP_RED};
  BOOL m_bLamp = FALSE;
  CString m_strSourceRate;
  CString m_strTime;
  CString m_strCurrent;
  int m_nQuality = -1;
  int m_nTargetBytes = 0;
  float m_fPercent = 100.0f;
  BOOL m_bBusy = FALSE;
  int m_nSourceRate = 22050;
  int m_nDataOffset = 44;
  long long m_nDataBytes = 0;
  int m_nFrameBytes = 1;
};

// Toolbox > Sample rate > Trim length on the source window into the destination.
void DoTrimLength(CWaveWnd* pSource, LPCSTR lpszDestination);
