// CFilterDlgBase: the common body of the five Toolbox filter dialogs (low-pass, high-pass,
// band-pass, band-stop, notch). It auditions a stretch around the source window's cursor: Play
// source plays it, Play result plays it filtered into a temporary file (made again only when the
// settings change); with "&On-line" the filter processor runs live over a chosen range through a
// COnlinePreview while the settings change. It also keeps the spin buttons of the frequency edits,
// the red marking of values out of range while the preview runs, the output file and OK/Cancel.
// A dialog class supplies its controls (InitControls), the reading and checking of its settings
// (GetParams), where they go (StoreParams, SaveDefaults), its audition run and its preview record.
#pragma once

#include "dialogs/filters/FilterRun.h"
#include "dialogs/previews/OnlinePreview.h"
#include "ui/ImageButton.h"
#include "ui/OwnerDialog.h"

#include <vector>

class CWaveWnd;
struct NMHDR;

enum {
  IDC_FILTER_FREQUENCY = 103,
  IDC_FILTER_LABEL = 1030,
  IDC_FILTER_ATTENUATION = 1031,
  IDC_FILTER_CHANGE = 1032,
  IDC_FILTER_OUTPUT = 1033,
  IDC_FILTER_HIGHER = 1034,
  IDC_FILTER_HIGHER_LABEL = 1035,
  IDC_FILTER_LINEAR = 1113,
  IDC_FILTER_SECONDS = 1122,
  IDC_FILTER_PLAY_SOURCE = 1348,
  IDC_FILTER_PLAY_RESULT = 1349
};

class CFilterDlgBase : public COwnerDialog {
 public:
  struct SpinRange {
    int nSpin;
    int nEdit;
    double dMin;
    double dMax;
    double dStep;
  };

  // nType: the filter type (1, 2, 3, 5) or FILTER_NOTCH; pOutput: the caller's output path.
  CFilterDlgBase(UINT nIDTemplate, CWaveWnd* pSource, int nType, CString* pOutput);
  ~CFilterDlgBase() override;

  // ---- what a dialog class supplies
  // The settings from the controls: 0 when valid, -1 otherwise (after its message when bMessages,
  // or with the offending edits marked while the preview runs).
  virtual int GetParams(FilterSettings& settings, BOOL bMessages) = 0;
  virtual void StoreParams(const FilterSettings& settings) = 0;
  virtual void SaveDefaults(const FilterSettings& settings) = 0;
  // Caption, labels, values and the output label.
  virtual void InitControls() = 0;
  // The stretch nFirst..nLast of the source filtered into a new file at lpszPath (frame 0 = nFirst).
  virtual CRunResult RunAudition(const FilterSettings& settings, int nFirst, int nLast, LPCSTR lpszPath);
  // The processor's record of the settings for the on-line preview.
  virtual CProcessParams* MakeOnlineParams(const FilterSettings& settings);

  BOOL IsRunning() const { return m_online.IsRunning(); }
  COnlinePreview& GetOnline() { return m_online; }
  const CString& GetAuditionPath() const { return m_strAuditionPath; }
  // Marks an edit red while the preview runs (or says nothing was wrong); TRUE for bValid.
  BOOL MarkValid(int nID, BOOL bValid) { return m_online.MarkValid(nID, bValid); }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  void PlayProcessedRange(BOOL bResult);
  void ShowOutputLabel();
  void ShowHighlight();

  afx_msg void OnPlaySource();
  afx_msg void OnPlayResult();
  afx_msg void UpdatePreviewControls();
  afx_msg void ResetOnlineParams();
  afx_msg void OnRangeModeChange();
  afx_msg void OnChangeRange() { ShowHighlight(); }
  afx_msg void OnChangeOutputFile();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnOverviewClick(WPARAM wParam, LPARAM lParam);
  afx_msg void OnSpinDelta(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

  CWaveWnd* m_pSource;
  int m_nType;
  CString* m_pOutput;
  CString m_strSource;
  int m_nRate = 44100;
  int m_nOutputLabelId = IDC_FILTER_OUTPUT;
  int m_nChangeId = IDC_FILTER_CHANGE;
  std::vector<SpinRange> m_spins;
  BOOL m_bInitialised = FALSE;

 private:
  // Removes the audition file when one was made.
  void DeleteAudition();
  void AfterOnlineClick(BOOL bWasRunning);

  FilterSettings m_audition;
  CString m_strAuditionPath;
  BOOL m_bAuditionValid = FALSE;
  BOOL m_bAuditionMade = FALSE;
  BOOL m_bOnline = FALSE;
  UINT_PTR m_nTimer = 0;
  int m_nRangeMode = 0;
  float m_fRangeSeconds = 5.0f;
  CImageButton m_lamp{370, 371};
  COnlinePreview m_online;
};
