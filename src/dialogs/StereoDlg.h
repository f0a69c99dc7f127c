// CStereoDlg (template 11075): Convert to Stereo with the phase inversion of one channel.
#pragma once

#include <memory>

#include "dialogs/ProcessDlg.h"

class CStereoDlg : public CProcessDlg {
 public:
  explicit CStereoDlg(CWaveWnd* pSource);
  ~CStereoDlg() override;

  BOOL ReadControls(CHistoryItem* pParams) override;
  CHistoryItem* GetAppliedParams() override { return m_pApplied.get(); }
  CHistoryItem* GetPreviewParams() override { return m_pPreview.get(); }
  CHistoryItem* GetDefaults() override;
  void ShowParams(CHistoryItem* pParams) override;
  void SetParams(CHistoryItem* pParams) override;
  CHistoryItem* GetParams(CHistoryItem* pParams) override;
  int RunProcess(int nFirst, int nLast) override;

  int m_nInversion = 0;  // radio group 1285: none, left, right

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

  std::unique_ptr<CHistoryItem> m_pApplied, m_pPreview;
};
