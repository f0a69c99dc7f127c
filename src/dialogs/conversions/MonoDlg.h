// CMonoDlg (template 11077): Convert to Mono with the balance (scroll bar 1287, the right channel's
// share) and the inversion of either channel.
#pragma once

#include <memory>

#include "dialogs/process/ProcessDlg.h"
#include "dialogs/process/HistoryParamsDlg.h"
#include "platform/afxwin/Controls.h"

class CMonoDlg : public CHistoryParamsDlg<CProcessDlg> {
 public:
  explicit CMonoDlg(CWaveWnd* pSource);
  ~CMonoDlg() override;

  CHistoryItem* GetDefaults() override;
  void ShowParams(CHistoryItem* pParams) override;
  void SetParams(CHistoryItem* pParams) override;
  CHistoryItem* GetParams(CHistoryItem* pParams) override;
  int RunProcess(int nFirst, int nLast) override;

  CScrollBar m_balanceBar;
  int m_nBalance = 50;
  int m_bInvertLeft = FALSE;
  int m_bInvertRight = FALSE;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  void ShowShares();
  DECLARE_MESSAGE_MAP()
};
