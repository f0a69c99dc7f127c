// The property pages of the filter steps, and the mappings between their controls and the steps'
// values (factor tables, gain tables, notch bands), kept as plain functions.
#pragma once

#include "platform/afxwin/GdiObject.h"
#include "platform/afxwin/PropertySheet.h"
#include "processors/NotcherParams.h"
#include "ui/BitmapBox.h"

// DeClick groups: 0 smoothing, 1 post-filtering, 2 outlier detection. Scroll positions 0..60.
float DeClickFactorAt(int nGroup, int nPosition);
// The combo index a position selects.
int DeClickComboAt(int nGroup, int nPosition);
// The position of a factor; -1 when the factor means off.
int DeClickPositionOf(int nGroup, float fFactor);
// The combo index that means off.
inline int DeClickOffIndex(int nGroup)
{
  return nGroup == 2 ? 5 : 0;
}

// DeHiss gain or DeNoise weight tables, positions 0..49.
float NoiseGainAt(BOOL bDeNoise, int nPosition);
// The number of table values below the gain, kept within 0..49.
int NoiseGainPosition(BOOL bDeNoise, float fGain);
int NoisePresetPosition(int nPreset);

// Notch rejection bands: combo index <-> Hz (10 Hz for an index outside 0..9).
int NotchBandHz(int nIndex);
int NotchBandIndex(int nHz);

// 0 when the DeHum values can be taken, else the message id (5415, 5416, 5417).
UINT CheckDeHumValues(double dFrequency, double dBandwidth, int nMultiplicity);

enum {
  IDD_FB_LOWPASS = 11064,
  IDD_FB_HIGHPASS = 11065,
  IDD_FB_BANDSTOP = 11066,
  IDD_FB_DECLICK = 11067,
  IDD_FB_CLICK2 = 11068,
  IDD_FB_DEHISS = 11069,
  IDD_FB_BANDPASS = 11073,
  IDD_FB_NOTCH = 11074,
  IDD_FB_STEREO = 11076,
  IDD_FB_MONO = 11078,
  IDD_FB_RESAMPLE = 11079,
  IDD_FB_CDFORMAT = 11081,
  IDD_FB_DENOISE = 11082,
  IDD_FB_NOISEPRINT = 11083,
  IDD_FB_DEHUM = 389
};

// The base of the steps' pages: their owner-drawn push buttons drawn from their caption markup, a quick
// second press of one taken as a press, as in the program's dialogs.
class CFBPropPage : public CPropertyPage {
 public:
  using CPropertyPage::CPropertyPage;

 protected:
  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
  DECLARE_MESSAGE_MAP()
};

// A page whose frequencies step by one on the spin arrows, within 20..100000.
class CFBPropPageFrequency : public CFBPropPage {
 public:
  CFBPropPageFrequency(UINT nTemplate, int nEdit1, int nSpin1, int nEdit2, int nSpin2, int nCombo,
                       int nCheck);
  BOOL OnInitDialog() override;
  UINT GetTemplateId() const { return m_nTemplate; }
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  int m_nFrequency = 1000;  // the cutoff, the lower cutoff or the notch frequency
  int m_nHigher = 2000;     // band pages
  int m_nOption = -1;       // attenuation index or notch band index
  int m_bLinearPhase = 0;

 protected:
  UINT m_nTemplate;
  int m_nEdit1, m_nSpin1, m_nEdit2, m_nSpin2, m_nCombo, m_nCheck;
};

class CFBPropPageLowPass : public CFBPropPageFrequency {
 public:
  CFBPropPageLowPass() : CFBPropPageFrequency(IDD_FB_LOWPASS, 1229, 1228, 0, 0, 1227, 1230) {}
};
class CFBPropPageHighPass : public CFBPropPageFrequency {
 public:
  CFBPropPageHighPass() : CFBPropPageFrequency(IDD_FB_HIGHPASS, 1231, 1232, 0, 0, 1233, 1234) {}
};
class CFBPropPageBandStop : public CFBPropPageFrequency {
 public:
  CFBPropPageBandStop() : CFBPropPageFrequency(IDD_FB_BANDSTOP, 1248, 1249, 1231, 1232, 1250, 1251) {}
};
class CFBPropPageBandPass : public CFBPropPageFrequency {
 public:
  CFBPropPageBandPass() : CFBPropPageFrequency(IDD_FB_BANDPASS, 1275, 1276, 1279, 1280, 1277, 1278) {}
};
class CFBPropPageNotch : public CFBPropPageFrequency {
 public:
  CFBPropPageNotch() : CFBPropPageFrequency(IDD_FB_NOTCH, 1281, 1282, 0, 0, 1284, 1283) {}
};

class CFBPropPageDeClick : public CFBPropPage {
 public:
  CFBPropPageDeClick() : CFBPropPage(IDD_FB_DECLICK) {}
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);

  float m_fFactor[3] = {0.0f, 0.0f, 3.5f};  // smoothing, post-filter, threshold
  int m_bCheck[3] = {};
  int m_nCombo[3] = {};
  int m_nPosition[3] = {};
  int m_nAlarmLength = 60;

 private:
  void ShowGroup(int nGroup);
  void ShowPosition(int nGroup);
  DECLARE_MESSAGE_MAP()
};

class CFBPropPageClick2 : public CFBPropPage {
 public:
  CFBPropPageClick2() : CFBPropPage(IDD_FB_CLICK2) {}
  void DoDataExchange(CDataExchange* pDX) override;
  int m_nMode = 0;  // 0 music, 1 speech and music
};

class CFBPropPageDeHiss : public CFBPropPage {
 public:
  explicit CFBPropPageDeHiss(BOOL bDeNoise)
      : CFBPropPage(bDeNoise ? IDD_FB_DENOISE : IDD_FB_DEHISS), m_bDeNoise(bDeNoise)
  {
  }
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);

  float m_fGain = 5.0f;
  int m_nPosition = 0;
  int m_nPreset = 0;
  int m_nSmoothing = 2;
  int m_nFrameSize = 2;
  int m_nCarving = 3;
  int m_nOverlay = 4;

 private:
  void ShowGain();
  BOOL m_bDeNoise;
  DECLARE_MESSAGE_MAP()
};

class CFBPropPageNoisePrint : public CFBPropPage {
 public:
  CFBPropPageNoisePrint() : CFBPropPage(IDD_FB_NOISEPRINT) {}
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  // The current noiseprint's picture in the box 1108; none without a print.
  void ShowThumbnail();
  void OnSelect();
  afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
  CFont m_font;  // the format facts in a normal weight
  CBitmapBox m_thumbnail;
};

class CFBPropPageDeHum : public CFBPropPage {
 public:
  CFBPropPageDeHum() : CFBPropPage(IDD_FB_DEHUM) {}
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  CNotcherParams m_params;
  double m_dFrequency = 60.0;
  double m_dBandwidth = 10.0;
  int m_nMultiplicity = 1;
  int m_bLinearPhase = 0;
  int m_nHarmonicSet = 0;
};

class CFBPropPageStereo : public CFBPropPage {
 public:
  CFBPropPageStereo() : CFBPropPage(IDD_FB_STEREO) {}
  void DoDataExchange(CDataExchange* pDX) override;
  int m_nInversion = 0;
};

class CFBPropPageMono : public CFBPropPage {
 public:
  CFBPropPageMono() : CFBPropPage(IDD_FB_MONO) {}
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  int m_nBalance = 50;
  int m_bInvertLeft = 0;
  int m_bInvertRight = 0;

 private:
  void ShowBalance();
  DECLARE_MESSAGE_MAP()
};

class CFBPropPageResample : public CFBPropPage {
 public:
  CFBPropPageResample() : CFBPropPage(IDD_FB_RESAMPLE) {}
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnKillActive() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  int m_nRate = 44100;
  int m_nOrder = 8;

 private:
  int ChosenRate();  // the rate combo's selection; 8 is "Other"
  BOOL OtherRateChosen();
  void ShowOther();
};

class CFBPropPageCDFormat : public CFBPropPage {
 public:
  CFBPropPageCDFormat() : CFBPropPage(IDD_FB_CDFORMAT) {}
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  int m_nInversion = 0;
  int m_nOrder = 8;
  int m_nQuality = 0;
};
