// COrvaEyeDlg: Window > ORVA-Eye, a plain-text report on the active chart for users who cannot see
// the charts. Each key press shows another fact in one static control (template 274); the last key
// is remembered for the next opening (first 'F', the file's name).
#pragma once

#include "ui/OwnerDialog.h"

class CChartWnd;
class CMainFrame;
class CWaveWnd;

class COrvaEyeDlg : public COwnerDialog {
 public:
  explicit COrvaEyeDlg(CMainFrame* pFrame);

  BOOL OnInitDialog() override;
  // Builds the report of the key (taken in capitals), shows it and remembers the key.
  void BuildReport(UINT nKey);
  // The report of a key on a chart (NULL: no active chart); the open files come from the frame.
  static CString MakeReport(CChartWnd* pSubject, UINT nKey, CMainFrame* pFrame);

  CMainFrame* m_pFrame;
  // The last report key, program-wide.
  static UINT& s_nLastKey;

 protected:
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);

  DECLARE_MESSAGE_MAP()

 private:
  CString m_strReport;
};

// The processing that made a wave window's file, from its information file: the process's name and
// description, then the kinds of local processing. Empty when the window's file has no information
// file (or it cannot be read).
CString GetProcessingText(CWaveWnd* pWnd);
