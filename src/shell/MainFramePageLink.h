// CMainFramePageLink: the main frame's side of the parameter pages' link to the frame.
#pragma once

#include "processors/PageFrameLink.h"

class CMainFramePageLink : public CPageFrameLink {
 public:
  CWnd* GetSourceWnd() override;
  CWnd* FindFirstWaveWnd() override;
  CString GetNoisePrintName() override;
  BOOL RunNoiseStudio(CWnd* pWaveWnd, CWnd* pParent) override;
  BOOL CanRunNoiseStudio() override;
  BOOL GetWindowFormat(CWnd* pWaveWnd, WAVEFORMATEX& format) override;
};

// Installs the frame's link for the pages (once, at start-up).
void InstallMainFramePageLink();
