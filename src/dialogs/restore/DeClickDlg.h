// CDeClickDlg: the parameters of a DeClick or ReTouch run on the program-wide DeClick record, in one
// of three forms: DeClick (11040: the processing range and the result names), ReTouch (11041: the
// large-block choice and four candidate ranges checked against the detection file) and the DeClick
// test run (11044: audition of a stretch, processed into temporary files or on line through the
// DeClick processor). Test and DeClick switch between the run form and the test form.
#pragma once

#include "dialogs/previews/OnlinePreview.h"
#include "resources/resource.h"
#include "restoration/DeClickParams.h"
#include "ui/ImageButton.h"
#include "ui/OwnerDialog.h"

#include <vector>

class CRestoreEngine;
class CWaveWnd;

enum {
  IDD_DECLICK = 11040,
  IDD_RETOUCH = 11041,
  IDD_DECLICK_TEST = 11044,
  IDC_DECLICK_SWITCH = 1274,
  IDC_DECLICK_DEFAULT = 1275,
  IDC_DECLICK_ALARM = 104,
  IDC_DECLICK_ALARM_SPIN = 1307,
  IDC_DECLICK_MUSIC = 2101,
  IDC_DECLICK_SPEECH = 2102,
  IDC_RANGE_ALL = 1045,
  IDC_RANGE_WINDOW = 1046,
  IDC_RANGE_BLOCK = 1047,
  IDC_RANGE_AUTO = 1048,
  IDC_SOURCE_FILE = 120,
  IDC_RESULT_NAME = 121,
  IDC_DETECTION_NAME = 122,
  IDC_DECLICK_CHANGE = 131,
  IDC_LARGE_BOTH = 201,
  IDC_LARGE_LEFT = 202,
  IDC_LARGE_RIGHT = 203,
  IDC_LARGE_NONE = 204,
  IDC_TEST_ONLINE = 1341,
  IDC_TEST_SECONDS = 4001,
  IDC_TEST_RANGE_LIST = 4007,
  IDC_TEST_INDICATOR = 4009,
  IDC_TEST_PLAY_SOURCE = 1099,
  IDC_TEST_PLAY_RESULT = 1102,
  IDC_TEST_STRIP = 1111
};

// The length of detection alarms that Default sets, and the one a bad ReTouch entry falls back to
// (its message names 60).
enum { DEFAULT_MAX_ALARM = 50, RETOUCH_FALLBACK_ALARM = 60 };

// What the ReTouch form works with (Auto, the fourth range, only with a modified detection range).
struct CReTouchRanges {
  CRestoreEngine* pEngine = nullptr;
  const char* pszDetection = nullptr;
  int first[4] = {-1, -1, -1, -1};  // All, Window, Block, Auto
  int last[4] = {-1, -1, -1, -1};
  // Out: the chosen range and the detection check's flags.
  int nChosenFirst = -1;
  int nChosenLast = -1;
  int nCheckFlags = 0;
  int nCheckedAlarm = 0;  // the alarm length the flags were found with
};

class CDeClickDlg : public COwnerDialog {
 public:
  // nKind: 1 DeClick, 2 ReTouch, bit 0x10 the test run. pScope: the window's run scope (read and
  // written on OK). pAuditionFirst/Last receive the test's audition range; the temporary paths are
  // the files the off-line test processes into.
  CDeClickDlg(CDeClickParams* pParams, CWaveWnd* pSource, int nKind, int* pScope, BOOL bNoBlock,
              float* pLocalTime, int* pAuditionFirst = nullptr, int* pAuditionLast = nullptr,
              LPCSTR lpszTempWave = nullptr, LPCSTR lpszTempDet = nullptr,
              CReTouchRanges* pReTouch = nullptr);
  ~CDeClickDlg() override;

  // The controls into a record; FALSE (after the message) when a value is out of its range.
  BOOL ReadControls(CDeClickParams& params, BOOL bQuiet = FALSE);

  BOOL m_bDestinationFormatDiffers = FALSE;

  // The slider table of seven anchors: ten equal steps between neighbours and the last anchor
  // (61 entries; the first segment is dropped when the first two anchors are equal).
  static std::vector<float> BuildSliderTable(const float* pAnchors);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  virtual void OnSwitchMode();

  void InitRow(int r, float fValue, BOOL bOn);
  void OnRowCheck(int r);
  void OnRowList(int r);
  void SetRowValue(int r, float fValue, BOOL bMoveSlider);
  int ListItemOfValue(int r, float fValue) const;
  int SliderOfValue(int r, float fValue) const;
  void ParametersChanged();
  BOOL ProcessPreviewRange(BOOL bProcess);
  void ApplyRange(CRealTimePreview& preview);
  void ShowAuditionControls();
  void UpdateStrip();
  void OnReTouchRangeChange();
  float ReadSeconds();
  CString ShownName(LPCSTR lpszPath, BOOL bFull);
  // A path in a text item, shortened to its width.
  void ShowName(int nID, LPCSTR lpszPath);

  afx_msg void OnSmoothingCheck() { OnRowCheck(0); }
  afx_msg void OnPostfilteringCheck() { OnRowCheck(1); }
  afx_msg void OnOutlierDetectionCheck() { OnRowCheck(2); }
  afx_msg void OnSelChangeSmoothing() { OnRowList(0); }
  afx_msg void OnSelChangePostfiltering() { OnRowList(1); }
  afx_msg void OnSelChangeThreshold() { OnRowList(2); }
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnDefault();
  void SetAlarmLength(int nAlarm);
  afx_msg void OnModeRadio() { ParametersChanged(); }
  afx_msg void OnAlarmChange() { ParametersChanged(); }
  afx_msg void OnSelectDestination();
  afx_msg void OnSwitchCommand() { OnSwitchMode(); }
  afx_msg void OnPlayResult();
  afx_msg void OnPlaySource();
  afx_msg void OnOnline();
  afx_msg void OnSelChangeRange();
  afx_msg void OnSecondsChange();
  afx_msg void OnRangeRadio(UINT nID);
  afx_msg void OnLargeBlockRadio(UINT nID) { ParametersChanged(); }
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg LRESULT OnOverviewClick(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  BOOL m_bReTouch;
  CWaveWnd* m_pSource;
  BOOL m_bRegistered;
  int* m_pScope;
  BOOL m_bNoBlock;
  int m_nReTouchRange = 3;
  int* m_pAuditionFirst;
  int* m_pAuditionLast;
  CDeClickParams* m_pParams;
  CDeClickParams m_lastProcessed;
  float m_fLastProcessedSeconds = -1.0f;
  float* m_pLocalTime;
  CString m_strTempWave;
  CString m_strTempDet;
  int m_nKind;
  BOOL m_bTest;
  CReTouchRanges* m_pReTouch;
  std::vector<float> m_tables[3];
  float m_fCurrent[3] = {0, 0, 0};
  BOOL m_bOnline = FALSE;
  COnlinePreview m_preview;
  UINT_PTR m_nTimer = 0;
  int m_nRangeMode = 0;
  CImageButton m_indicator;
  BOOL m_bInitialised = FALSE;
};
