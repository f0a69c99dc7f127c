// CDirectXPlugInDlg: the settings of one plug-in (template 147). The plug-in's page is generated from its
// control inputs (a label, an edit and a slider per value; a check box for a switch) and placed at the
// placeholder; a larger page grows the dialog. Below it: the destination with Change, Preview of the
// first seconds of the source, Help, Process and Cancel.
#pragma once

#include <vector>

#include "ui/OwnerDialog.h"

class COrvaPlugIn;

enum {
  IDD_DIRECTX_PLUGIN = 147,
  IDC_PLUGIN_GROUP = 1120,
  IDC_PLUGIN_PAGE = 1121,
  IDC_PLUGIN_DESTINATION = 1123,
  IDC_PLUGIN_DESTINATION_LABEL = 1124,
  IDC_PREVIEW_TIME = 1193,
  IDC_PREVIEW_TIME_SPIN = 1194,
  IDC_PREVIEW_TIME_LABEL = 1195,
  IDC_PLUGIN_CHANGE = 3,
  IDC_PLUGIN_PREVIEW = 4,
  IDC_PLUGIN_HELP = 9,
  // The page's controls: label, edit and slider (or check box) of control input n at
  // IDC_PLUGIN_FIRST_CONTROL + 4 * n + 0, 1, 2.
  IDC_PLUGIN_FIRST_CONTROL = 2000,
  IDC_PLUGIN_LAST_CONTROL = 2999,
};

class CDirectXPlugInDlg : public COwnerDialog {
 public:
  explicit CDirectXPlugInDlg(CWnd* pParent);

  COrvaPlugIn* m_pFilter = nullptr;  // not owned
  CString m_strDestination;
  CString m_strPlugInName;
  CString m_strSource;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void UpdateDestination();

  // The preview time after a step of the up-down control from a time.
  static double StepPreviewTime(double dTime, int nDelta);
  // The size of the generated page of nRows rows of a page nWidth wide.
  static SIZE PageSize(int nRows, int nWidth);

 protected:
  afx_msg void OnChangeDestination();
  afx_msg void OnPreview();
  afx_msg void OnHelp();
  afx_msg void OnDeltaPosPreviewTime(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnChangePreviewTime();
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnPageEditDone(UINT nID);
  afx_msg void OnPageCheck(UINT nID);

  void BuildPage();
  // Takes the values typed into the page's edits.
  void ReadPage();
  void ShowValue(size_t nControl);
  int ToSliderPos(size_t nControl, float fValue) const;
  float FromSliderPos(size_t nControl, int nPos) const;

  BOOL m_bInitialised = FALSE;
  DECLARE_MESSAGE_MAP()
};
