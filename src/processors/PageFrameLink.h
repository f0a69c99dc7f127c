// What the parameter pages need of the main frame and the wave windows, which sit above the
// processors: the processing source, the first wave window, the name of the current noiseprint
// and the noiseprint studio of a wave window. The frame installs its implementation at start-up;
// without one the pages behave as without a source window.
#pragma once

#include "platform/afx/String.h"
#include "platform/base/WinTypes.h"

class CWnd;

class CPageFrameLink {
 public:
  virtual ~CPageFrameLink() = default;
  // The wave window marked as processing source, or NULL.
  virtual CWnd* GetSourceWnd() = 0;
  // The first wave window, or NULL.
  virtual CWnd* FindFirstWaveWnd() = 0;
  virtual CString GetNoisePrintName() = 0;
  // Runs the noiseprint studio of the wave window modally over pParent; FALSE when it cannot run.
  virtual BOOL RunNoiseStudio(CWnd* pWaveWnd, CWnd* pParent) = 0;
  // TRUE when RunNoiseStudio can run at all.
  virtual BOOL CanRunNoiseStudio() { return FALSE; }
  // The format of a wave window's file; FALSE when it has none.
  virtual BOOL GetWindowFormat(CWnd* pWaveWnd, WAVEFORMATEX& format) { return FALSE; }
};

// User-interface thread only.
void SetPageFrameLink(CPageFrameLink* pLink);
CPageFrameLink* GetPageFrameLink();
// The processing source, else the first wave window, else NULL.
CWnd* GetPageSourceWindow();
