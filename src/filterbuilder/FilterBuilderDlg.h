// CFilterBuilderDlg: the Filter Builder dialog in its five forms: 302 (all controls), 11070 (the
// builder), 11071 (test run), 11072 (run) and 11084 (the Filter Browser, opened by Insert MyFilter).
// It owns the document read from the filter store and the canvas, manages the filters, and runs the
// current one over the source file, its visible window or its block, or over the audition stretch.
// While a run pumps messages, every editing control and the canvas do nothing; Break and Cancel set
// the stop flag.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "dialogs/process/ProcessDlg.h"
#include "filterbuilder/FilterBuilderDoc.h"
#include "platform/afxwin/CommonControls.h"
#include "resources/resource.h"

class CFilterBuilderView;

enum {
  IDD_FILTER_BUILDER_ALL = 302,
  IDD_FILTER_BUILDER = 11070,
  IDD_MYFILTER_TEST = 11071,
  IDD_MYFILTER = 11072,
  IDD_FILTER_BROWSER = 11084,
  IDC_FB_FILTERS = 1107,
  IDC_FB_CHANGE = 1167,
  IDC_FB_MODIFY = 1210,
  IDC_FB_NEW = 1211,
  IDC_FB_INSERT = 1212,
  IDC_FB_REMOVE_MODE = 1213,
  IDC_FB_REMOVE = 1215,
  IDC_FB_RENAME = 1216,
  IDC_FB_COPY = 1217,
  IDC_FB_CANVAS = 1218,
  IDC_FB_PROGRESS = 1221,
  IDC_FB_PROCESS = 1222,
  IDC_FB_TOOL_NAME = 1224,
  IDC_FB_TOOLS = 1226,
  IDC_FB_TEST = 1227,
  IDC_FB_INFO = 1235,
  IDC_FB_ALL = 1236,
  IDC_FB_WINDOW = 1239,
  IDC_FB_BLOCK = 1240,
  IDC_FB_SAVE_SETTINGS = 1245,
  IDC_FB_FILTER_BUILDER = 1246,
  IDC_FB_MYFILTER = 1247,
  IDC_FB_INSERT_MYFILTER = 1305
};

class CFilterBuilderDlg : public CProcessDlg, public CFilterRunOwner {
 public:
  CFilterBuilderDlg(UINT nTemplate, CWaveWnd* pSource, CWaveWnd* pDestination = nullptr);
  ~CFilterBuilderDlg() override;

  BOOL IsRunning() const { return m_bRunning; }
  int SetToolMode(int nMode);
  BOOL PrepareRun();
  void ShowCurrentTool(CFilterItem* pItem) override;
  int OnProgress(double dFraction) override;
  int RunProcess(int nFirst, int nLast) override;
  BOOL ParamsChanged() override;
  void CommitParams() override;
  void SaveFilters();
  void UpdateInfo(BOOL bSave);
  // The last pushed form, popped; 0 when the stack is empty.
  static int PopForm();
  static void ClearForms();
  static void PushForm(int nTemplate);

  // The canvas (null once it is destroyed) and the files the last run wrote.
  CFilterBuilderView* m_pView = nullptr;
  std::vector<CString> m_resultFiles;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID);
  afx_msg void OnDestroy();
  afx_msg void OnNewFilter();
  afx_msg void OnCopyFilter();
  afx_msg void OnRenameFilter();
  afx_msg void OnRemoveFilter();
  afx_msg void OnSelChangeFilter();
  afx_msg void OnSelChangeTools();
  afx_msg void OnInsertMyFilter();
  afx_msg void OnProcess();
  afx_msg void OnTest();
  afx_msg void OnFilterBuilder();
  afx_msg void OnMyFilter();
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* pInfo);

 private:
  void FillFilterCombo();
  void EndRun();
  // The main window shown normally again, with its own caption.
  void EndMinimisedProcessing();
  // Runs the filter over frames a..b-1 of the source with equal margins and copies only that range
  // into the destination; 0 done.
  int RunRange(LPCSTR lpszSource, int a, int b);
  // A whole destination written anew leaves no marks of an earlier run beside it.
  static void RemoveEarlierDetection(LPCSTR lpszDetection);
  void CheckScope();
  // The picture of a mode button, loaded once for this dialog: its buttons show it without owning it,
  // and it goes with the dialog.
  HBITMAP ModeBitmap(int nId);
  // Back to the form that opened this one, through the frame's command; none from the browser.
  void ReturnToPreviousForm();
  void PostToFrame(UINT nCommand);
  // Saves, ends with nEnd and opens another form by the frame's nCommand; this form is pushed.
  void LeaveForForm(int nEnd, UINT nCommand);
  struct COMMANDROW {
    int nId;
    int nCode;
    void (CFilterBuilderDlg::*pHandler)();
  };
  static const COMMANDROW kCommands[];
  CFilterBuilderDoc* m_pDoc;
  CWaveWnd* m_pDestinationWnd;
  UINT m_nTemplate;
  int m_nScope = 0;
  int m_nToolMode = 0;
  int m_nToolIndex = 0;
  int m_bRunning = 0;
  int m_bStop = 0;
  int m_nActiveSteps = 0;
  int m_bFormatsCompatible = 1;
  // Set while a run goes on with the dialog minimised: the main window's caption shows the percentage.
  int m_bMinimisedProcessing = 0;
  DWORD m_nMinimisedAt = 0;
  CToolTipCtrl m_toolTip;
  CFilterItem* m_pRunningItem = nullptr;
  std::vector<int> m_disabled;
  CString m_strStorePath;
  CRect m_initialRect;
  BOOL m_bInToolMode = FALSE;
  BOOL m_bInSize = FALSE;
  std::map<int, CBitmap> m_modeBitmaps;
  DECLARE_MESSAGE_MAP()
};

// The range-run margins: up to 10000 frames on each side, made equal, inside 0..nLength.
void ComputeRunMargins(int a, int b, int nLength, int& nFirst, int& nEnd);
