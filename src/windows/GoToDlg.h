// CGoToDlg: the Go to dialog of the charts (template 271). The typed text names a percentage of the
// length ("50%"), a marker of a wave window ("ma" to "mh", "m1"...), a sample number or a time.
#pragma once

#include "ui/OwnerDialog.h"
#include "windows/ChartHost.h"

class CChartWnd;

enum { IDD_GOTO = 271, IDC_GOTO_TEXT = 1116 };

class CGoToDlg : public COwnerDialog {
 public:
  explicit CGoToDlg(CChartWnd* pChart);

  // In: 1 when the caller shows times, 0 for sample numbers. Out after IDOK: the target.
  int m_nTimeMode = 1;
  CGoToTarget m_target;

  // The target of a text; FALSE with the message id to show (0: stay silently).
  static BOOL ParseTarget(LPCSTR lpszText, int nTimeMode, CChartWnd* pChart, CGoToTarget& target,
                          UINT& nMessage);

 protected:
  void OnOK() override;

  CChartWnd* m_pChart;
};
