// CEqualizerPage (template 11118): a slider per band (8, 9 or 10 by the input's rate) with its
// gain text and centre frequency, the overall gain slider, the clip lamp and the presets. A slider
// position p is the band value p, a cut of p dB, shown as -p.
#pragma once

#include "processors/EqualizerPresets.h"
#include "processors/ProcessPage.h"
#include "ui/ImageButton.h"

class CEqualizerPage : public CProcessPage {
 public:
  enum { IDD = 11118, BANDS = 10 };

  explicit CEqualizerPage(CWnd* pParent);

  // The sliders into the record: the page's band count, the bands in use and the gain; the other
  // bands and the linear-phase flag are left as they are. Never fails.
  BOOL GetParameters(CProcessParams& params) override;
  BOOL SetParameters(const CProcessParams& params) override;
  // Bands and labels for the rate; the current values are kept.
  void SetFormatInfo(WAVEFORMATEX format) override;
  // Lights the lamp when the engine clipped; clears the engine's flag when the user put it out.
  void ShowProcessorState(CSoundProcessor* pProcessor) override;
  BOOL OnInitDialog() override;

  // The band count for a sampling rate and the factor on the centre frequencies.
  static int BandCountFor(DWORD nRate, double* pScale = nullptr);

  int m_nBandCount = BANDS;
  EQUALIZERPRESETS m_presets;
  CImageButton m_clipLamp;
  BOOL m_bClipReset = FALSE;

 protected:
  void ShowLabels(DWORD nRate);
  void ShowValue(int nTextId, int nValue);

  afx_msg LRESULT OnSliderNotify(WPARAM wParam, LPARAM lParam);
  afx_msg void OnPreset();
  afx_msg void OnClipLamp();
  DECLARE_MESSAGE_MAP()
};
