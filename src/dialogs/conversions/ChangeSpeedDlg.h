// CChangeSpeedDlg: Toolbox > Sample rate > Change speed (template 11058). A new
// rate is declared in the shown file's header; the samples stay as they are.
// The audition copies the range at the new rate; on line the trim-length
// processor passes the samples and declares the new rate.
#pragma once

#include "dialogs/previews/PreviewProcessDlg.h"
#include "dialogs/process/HistoryParamsDlg.h"

#include <memory>

class CHistoryItem;

enum { IDD_CHANGE_SPEED = 11058, IDC_SPEED_SOURCE_RATE = 1168 };

class CChangeSpeedDlg : public CHistoryParamsDlg<CPreviewProcessDlg> {
 public:
  explicit CChangeSpeedDlg(CWaveWnd* pSource);
  ~CChangeSpeedDlg() override;

  BOOL ReadControls(CHistoryItem* pParams) override;
  void ShowParams(CHistoryItem* pParams) override;
  int RunProcess(int nFirst, int nLast) override;
  CProcessParams* MakePreviewParams() override;
  void SetProcessorFactory() override;
  void OnPlayResult() override;
  void OnPlaySource() override;
  void UpdatePlayButtons() override;

  int m_nOtherRate = 0;
  int m_nRateIndex = -1;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnRateList();
  DECLARE_MESSAGE_MAP()

  void EnableRateChoice();

  CString m_strSourceRate;
  int m_nSourceRate = 22050;
};

// Toolbox > Sample rate > Change speed on the source window.
void DoChangeSpeed(CWaveWnd* pSource);

// The "Other" rate of a rate list read on exchange: checked against the
// source's rate; while the preview runs a bad value only turns red.
void ExchangeOtherRate(CDataExchange* pDX, CPreviewProcessDlg* pDlg, int nRateIndex, int& nOtherRate,
                       int nSourceRate);
