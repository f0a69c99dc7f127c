// CStereoDlg (template 11075): Convert to Stereo with the phase inversion of one channel.
#pragma once

#include <memory>

#include "dialogs/process/ProcessDlg.h"
#include "dialogs/process/HistoryParamsDlg.h"

class CStereoDlg : public CHistoryParamsDlg<CProcessDlg> {
 public:
  explicit CStereoDlg(CWaveWnd* pSource);
  ~CStereoDlg() override;

  CHistoryItem* GetDefaults() override;
  void ShowParams(CHistoryItem* pParams) override;
  void SetParams(CHistoryItem* pParams) override;
  CHistoryItem* GetParams(CHistoryItem* pParams) override;
  int RunProcess(int nFirst, int nLast) override;

  int m_nInversion = 0;  // radio group 1285: none, left, right

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
};
