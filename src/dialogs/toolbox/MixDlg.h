// CMixDlg (template 11104): the mix of the source window's file (input 1) with the destination
// window's file (input 2) into an output file: the balance (the share of input 2, slider 1409), an
// overall gain (slider 212, -15..+15 dB) and the inversion of either input; auditioned through the
// mix processor with both files, on line with a two-input preview whose clipping lights lamp 1410.
#pragma once

#include "dialogs/previews/AuditionDlg.h"
#include "resources/resource.h"
#include "processors/MixParams.h"
#include "ui/ImageButton.h"

class CMixDlg : public CAuditionDlg<CMixParams> {
 public:
  explicit CMixDlg(CWaveWnd* pSource);
  ~CMixDlg() override;

  void ReadControls(CMixParams& params) override;
  void WriteControls(const CMixParams& params) override;
  int RunPreviewProcess(int nFirst, int nLast) override;
  void OnPreviewTimer(UINT_PTR nIDEvent) override;

  CString m_strInput2;
  CString m_strOutput;
  int m_bInvert1 = FALSE;
  int m_bInvert2 = FALSE;
  CImageButton m_clip{IDB_LAMP_DARK, IDB_LAMP_RED};
  double m_dGainLow = -15.0, m_dGainHigh = 15.0;
  double m_dGain = 0.0;  // dB
  double m_dBalanceLow = 0.0, m_dBalanceHigh = 100.0;
  double m_dBalance = 50.0;  // percent of input 2

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg LRESULT OnSliderMoved(WPARAM wParam, LPARAM lParam);
  afx_msg void OnInvertClicked() { ApplyToRunningPreview(FALSE); }
  afx_msg void OnSelectOutput();
  afx_msg void OnClipIndicator();
  void ShowLabels();
  DECLARE_MESSAGE_MAP()
};
