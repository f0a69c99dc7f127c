// CEqualizerDlg (155, 11006, 11007 for 10, 9 and 8 bands): the graphic equalizer's parameters: a
// slider per octave band (position p is the band value, a cut of p dB shown as -p), the overall gain
// slider, linear phase, the output file and the presets. The audition is the audition dialog's for
// the equalizer record: the source or the equalized result around the cursor, off line from a
// processed temporary file or on line through the equalizer processor, with a lamp that lights when
// the on-line result clips. The band values are edited in the caller's array; the linear-phase flag
// and the output path go back through the caller's pointers on OK.
#pragma once

#include "dialogs/previews/AuditionDlg.h"
#include "processors/EqualizerParams.h"
#include "ui/ImageButton.h"

class CWaveWnd;

enum : UINT { IDD_EQUALIZER_10 = 155, IDD_EQUALIZER_9 = 11006, IDD_EQUALIZER_8 = 11007 };

class CEqualizerDlg : public CAuditionDlg<CEqualizerParams> {
 public:
  enum { MAX_BANDS = 10 };

  CEqualizerDlg(CWaveWnd* pSource, int* pBands, int* pLinearPhase, CString* pOutput, LPCSTR lpszSource,
                int nBands, BOOL bHideChooser);

  // The template of a band count.
  static UINT TemplateFor(int nBands);
  // The text of band label i (0..9) at a sampling rate; empty for a band the rate's layout lacks.
  static CString BandLabel(int nRate, int nBand);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  // The sliders and their labels show the band values and the gain.
  void UpdateSliders();
  // The record of the sliders, the gain and the linear-phase check box.
  void ReadControls(CEqualizerParams& params) override;
  // The stretch through the equalizer's run (with linear phase the backward pass takes the rest of
  // an odd overall gain) into the temporary result.
  int RunPreviewProcess(int nFirst, int nLast) override;
  // The base's timer, and the clip lamp from the running processor.
  void OnPreviewTimer(UINT_PTR nIDEvent) override;
  // The audition range keeps its length near the file's ends; seconds that are no number or not
  // above 0 get message 5283.
  BOOL UpdatePreviewRange() override;

  int* m_pBands;
  int* m_pLinearPhase;
  CString* m_pOutput;
  CString m_strSource;
  int m_nBands;
  int m_nGain;
  BOOL m_bHideChooser;
  CImageButton m_clipLamp;

 protected:
  afx_msg void OnChangeOutputFile();
  afx_msg LRESULT OnSliderChanged(WPARAM wParam, LPARAM lParam);
  afx_msg void OnPresets();
  afx_msg LRESULT OnStripClick(WPARAM wParam, LPARAM lParam);
  afx_msg void OnClipIndicator();
  DECLARE_MESSAGE_MAP()

  void ShowOutputName();
};
