// The pages of the DeHiss processor: CDeHissPage (template 11110) edits the gain on a bar of 50
// positions with five levels and the four analysis settings; CDeNoisePage (template 11112) edits
// the weight instead and shows the current noiseprint (its picture, name and format).
#pragma once

#include "platform/afxwin/GdiObject.h"
#include "processors/ProcessPage.h"

class CDeHissPage : public CProcessPage {
 public:
  enum { IDD = 11110, GAIN_POSITIONS = 50 };

  // A negative template id takes the DeHiss page's own.
  CDeHissPage(int nIDTemplate, CWnd* pParent);

  // FALSE (the record unchanged) when the exchange fails.
  BOOL GetParameters(CProcessParams& params) override;
  BOOL SetParameters(const CProcessParams& params) override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // The gain (DeHiss) or weight (DeNoise) at a bar position 0..49.
  float GainAt(int nPos) const;
  // The first position whose table value is not below the gain; 49 above the table.
  int PositionOf(float fGain) const;

  BOOL m_bDeNoise = FALSE;
  int m_nFrameSize = -1;
  int m_nCarving = -1;
  int m_nGainLevel = -1;
  int m_nOverlay = -1;
  int m_nGainPos = 0;
  int m_nSmoothing = -1;
  float m_fGain = 0.0f;

 protected:
  void PlaceGain();

  afx_msg void OnGainLevel();
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  DECLARE_MESSAGE_MAP()
};

class CDeNoisePage : public CDeHissPage {
 public:
  enum { IDD = 11112 };

  // Loads the built-in noiseprint for the source window's format when none is loaded yet.
  explicit CDeNoisePage(CWnd* pParent);
  ~CDeNoisePage() override;

  // The DeHiss page's record, in DeNoise mode when a noiseprint is loaded.
  BOOL GetParameters(CProcessParams& params) override;
  BOOL OnInitDialog() override;
  // Adapts the built-in noiseprint to the new format while it is the current one.
  void SetFormatInfo(WAVEFORMATEX format) override;

 protected:
  // The picture of the current noiseprint, or none.
  void ShowThumbnail();

  afx_msg void OnSelect();
  DECLARE_MESSAGE_MAP()

  CFont m_font;
  HBITMAP m_hThumbnail = nullptr;
};
