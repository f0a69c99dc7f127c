// CCDFormatDlg (template 11080): CD format with the phase inversion of a mono source's copy (radio
// group 1297) and the resampling quality (list 1300: "Very good", "Good"), heard on line through the
// CD format processor.
#pragma once

#include <memory>

#include "dialogs/previews/PreviewProcessDlg.h"
#include "dialogs/process/HistoryParamsDlg.h"

class CCDFormatDlg : public CHistoryParamsDlg<CPreviewProcessDlg> {
 public:
  explicit CCDFormatDlg(CWaveWnd* pSource);
  ~CCDFormatDlg() override;

  CHistoryItem* GetDefaults() override;
  void ShowParams(CHistoryItem* pParams) override;
  void SetParams(CHistoryItem* pParams) override;
  CHistoryItem* GetParams(CHistoryItem* pParams) override;
  int RunProcess(int nFirst, int nLast) override;
  void SetProcessorFactory() override;
  CProcessParams* MakePreviewParams() override;

  int m_nInversion = 0;  // radio group 1297: none, left, right
  int m_nQuality = 0;    // list 1300: 0 very good (order 8), 1 good (order 4)

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  DECLARE_MESSAGE_MAP()
};
