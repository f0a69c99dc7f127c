// CMainFramePageLink: the main frame's side of the parameter pages' link to the frame.
#pragma once

#include "processors/PageFrameLink.h"

class CMainFramePageLink : public CPageFrameLink {
 public:
  CWnd* GetSourceWnd() override;
  CWnd* FindFirstWaveWnd() override;
  CString GetNoisePrintName() override;
  // FIXME: the noiseprint studio of the wave window joins here; until then it does not run.
  BOOL RunNoiseStudio(CWnd* pWaveWnd, CWnd* pParent) override { return FALSE; }
  BOOL GetWindowFormat(CWnd* pWaveWnd, WAVEFORMATEX& format) override;
};

// Installs the frame's link for the pages (once, at start-up).
void InstallMainFramePageLink();
