// CDeNoiseDlg: the DeHiss and DeNoise dialog in its four forms: the run forms (11043 DeHiss, 11042
// DeNoise) edit the frame's record and run the engine into the renovated file; the test-run forms
// (11048, 11046) play a stretch processed off line or the source through the DeHiss processor on
// line (a COnlinePreview), and the DeNoise test run shows the current noiseprint as curves to edit, set,
// extend, reset, replace by the default and manage (the noiseprint studio opens it with the manager on top).
#pragma once

#include "dialogs/previews/AuditionRange.h"
#include "dialogs/previews/OnlinePreview.h"
#include "platform/afxwin/GdiObject.h"
#include "restoration/DeHissParams.h"
#include "restoration/NoiseReductionParams.h"
#include "ui/GraphCtrl.h"
#include "ui/InfoPopupWnd.h"
#include "ui/OwnerDialog.h"

class CWaveWnd;

enum : UINT {
  IDD_DEHISS = 11043,
  IDD_DENOISE = 11042,
  IDD_DEHISS_TEST = 11048,
  IDD_DENOISE_TEST = 11046,
};

// The gain or weight scale of bar 1095 and the strength list 1077.
struct CNoiseStrengthScale {
  enum { POSITIONS = 50 };
  static const double* Table(BOOL bDeHiss);
  // The bar position of a value: 49 at or above the last entry, 0 at or below the first, else the
  // position p with entry[p] <= value < entry[p + 1].
  static int PositionOf(BOOL bDeHiss, double dValue);
  // The list item of a value (the first class 0..3 whose bound is not below it, else 4) and the
  // value of an item.
  static int ClassOf(BOOL bDeHiss, double dValue);
  static double PresetValue(BOOL bDeHiss, int nItem);
  // Edit 1094's text: the value with two decimals in [0.01, 20], else ">20.0" or "<0.01".
  static CString Text(double dValue);
  // The value kept between 0.0001 and 100000.
  static double Clamp(double dValue);
};

// The 48-byte history record of kinds 2 (DeNoise, with the print's name) and 3 (DeHiss).
void MakeNoiseHistoryRecord(const CNoiseReductionParams& params, LPCSTR lpszPrintName, float fRatio,
                            BYTE record[48]);

class CDeNoiseDlg : public COwnerDialog {
 public:
  CDeNoiseDlg(CWaveWnd* pSource, CWnd* pParent, CNoiseReductionParams* pSettings, BOOL bDeHiss,
              BOOL bTestRun);
  ~CDeNoiseDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  // ---- value and controls
  void UpdateWeight(BOOL bPosition);
  void StoreControls();
  void FillEngineParams(CDeHissParams& params, int nRange);

  CNoiseReductionParams* m_pSettings;
  CNoiseReductionParams m_work;
  CWaveWnd* m_pSource;
  BOOL m_bTestRun;
  BOOL m_bDeHiss;
  double m_dWeight = 1.0;
  float m_fLocalTime = 5.0f;
  CDeHissParams m_engine;
  CString m_strSource;
  CString m_strRenovated;
  int m_nWholeFirst = 0, m_nWholeLast = 0;
  int m_nWindowFirst = 0, m_nWindowLast = 0;
  int m_nBlockFirst = -1, m_nBlockLast = -1;
  CAuditionRange m_audition;
  // What the last run did: 0 done, -1 stopped by the user, 1 failed (set by OnOK's run).
  int m_nRunResult = 1;

  // ---- test runs
  BOOL m_bOnLine = FALSE;
  int m_nRangeMode = 0;
  UINT_PTR m_nTimer = 0;
  int m_nAuditionProcessing = 0;
  BOOL m_bOpenManager = FALSE;
  COnlinePreview m_online;
  CGraphCtrl m_graph;
  CInfoPopupWnd m_popup;
  int m_nShownChannel = 1;  // 0 Left, 1 Left + Right, 2 Right
  int m_nShownSize = 2;
  BOOL m_bCurvesShown = FALSE;
  BOOL m_bLevelDrag = FALSE;

  // The audition range around the cursor from edit 4001; FALSE after 5283.
  BOOL ComputePreviewRange();
  void DeleteTempResult();
  void ApplyToPreview();
  void ShowCurves();
  void UpdateChannelCurves();
  void CopyCurvesBack();
  void ApplyWeightToPrint();
  void RefreshPrintInfo();
  // The frequency of a point of the current curve: the print's rate x index / points / 2.
  double PointFrequency(double dIndex);
  void ShowPointer(const CGraphHover& hover);

 protected:
  void FillLists();
  void ReadLists();
  void OnParameterChanged();
  void ShowAuditionControls();
  void UpdateOverview();
  BOOL RunAudition();
  void BuildProcessorParams(CDeHissParams& params);
  void StopPreview();

  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnSelChangeWeight();
  afx_msg void OnSelChangeList();
  afx_msg void OnTest();
  afx_msg void OnChangeRenovatedFile();
  afx_msg void OnSelectNoiseprint();
  afx_msg void OnRunProcess();
  afx_msg void OnPlaySource();
  afx_msg void OnPlayResult();
  afx_msg void OnOnline();
  afx_msg void OnSelChangeRange();
  afx_msg void OnLocalTimeUpdate();
  afx_msg void OnChannel(UINT nID);
  afx_msg void OnSetNoiseprint();
  afx_msg void OnExtendNoiseprint();
  afx_msg void OnResetNoiseprint();
  afx_msg void OnDefaultNoiseprint();
  afx_msg void OnNoiseprintManager();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnOverviewClick(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  CFont m_font;
  HBITMAP m_hThumbnail = nullptr;
  CString m_strTempResult;
  BOOL m_bTempResult = FALSE;
  int m_nTempFrames = 0;
};
