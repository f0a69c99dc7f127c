// CEqualizerDlg (155, 11006, 11007 for 10, 9 and 8 bands): the graphic equalizer's parameters: a
// slider per octave band (position p is the band value, a cut of p dB shown as -p), the overall gain
// slider, linear phase, the output file, the presets, and an audition that plays the source or the
// equalized result, off line from a processed temporary file or on line through the equalizer
// processor, with a lamp that lights when the on-line result clips. The band values are edited in
// the caller's array; the linear-phase flag and the output path go back through the caller's
// pointers on OK.
#pragma once

#include "dialogs/OnlinePreview.h"
#include "ui/ImageButton.h"
#include "ui/OwnerDialog.h"

class CWaveWnd;
class CEqualizerParams;

enum : UINT { IDD_EQUALIZER_10 = 155, IDD_EQUALIZER_9 = 11006, IDD_EQUALIZER_8 = 11007 };

class CEqualizerDlg : public COwnerDialog {
 public:
  enum { MAX_BANDS = 10 };

  CEqualizerDlg(CWaveWnd* pSource, int* pBands, int* pLinearPhase, CString* pOutput, LPCSTR lpszSource,
                int nBands, BOOL bHideChooser);
  ~CEqualizerDlg() override;

  // The template of a band count.
  static UINT TemplateFor(int nBands);
  // The text of band label i (0..9) at a sampling rate; empty for a band the rate's layout lacks.
  static CString BandLabel(int nRate, int nBand);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  // The sliders and their labels show the band values and the gain.
  void UpdateSliders();
  // The running on-line preview gets the current values.
  void ApplyOnlineParams();
  void ResetOnlineParams() { ApplyOnlineParams(); }
  // Off line: plays the source or the processed result around the cursor.
  void PreviewResult(BOOL bSource);
  void StopPreview();
  void UpdatePreviewControls();
  void UpdateOverviewRange(BOOL bPosition, BOOL bRange);

  CWaveWnd* m_pSource;
  int* m_pBands;
  int* m_pLinearPhase;
  CString* m_pOutput;
  CString m_strSource;
  int m_nBands;
  int m_nGain;
  BOOL m_bHideChooser;
  CImageButton m_clipLamp;
  CImageButton m_endLamp;
  CString m_strPreviewFile;
  BOOL m_bPreviewNamed = FALSE;
  BOOL m_bResultCurrent = FALSE;
  BOOL m_bOnLine;
  // The on-line audition: stopped, playing the result, or the source through the processor in bypass.
  COnlinePreview m_online;
  UINT_PTR m_nTimer = 0;
  int m_nRangeMode = 0;
  float m_fLastValid = 5.0f;

 protected:
  afx_msg void OnChangeOutputFile();
  afx_msg LRESULT OnSliderChanged(WPARAM wParam, LPARAM lParam);
  afx_msg void OnPlaySource();
  afx_msg void OnPlayResult();
  afx_msg void OnPresets();
  afx_msg LRESULT OnOverviewClick(WPARAM wParam, LPARAM lParam);
  afx_msg void OnClipIndicator();
  afx_msg void OnOnline();
  afx_msg void OnRangeModeChange();
  afx_msg void OnResultStale();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  void AfterOnlineClick();
  void MakeParams(CEqualizerParams& params) const;
  void DeletePreviewFile();
  void ShowOutputName();
};
