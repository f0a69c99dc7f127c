// The command target of the editing and analysis tools: the frame asks it for the menu commands whose work
// lives here, after the active child and before itself. A command without an entry stays greyed.
#pragma once

#include "platform/afx/CmdTarget.h"

class CCmdUI;

class CToolCommands : public CCmdTarget {
 public:
  // Toolbox > Spectral analysis > Spectrum and Spectral view, on the active wave window.
  afx_msg void OnSpectrum();
  afx_msg void OnSpectralView();
  afx_msg void OnUpdateWaveCommand(CCmdUI* pCmdUI);
  // The editing tools of the active wave window (each in its own file).
  afx_msg void OnSmartCut();
  afx_msg void OnSmartMute();
  afx_msg void OnCrossfadeCut();
  // Toolbox > Fade > Crossfade of the source and destination files.
  afx_msg void OnCrossfade();
  afx_msg void OnFindPattern();
  afx_msg void OnUpdateWaveTool(CCmdUI* pCmdUI);

  DECLARE_MESSAGE_MAP()
};

// The one target of this library, for the program to hand to the application at start-up.
CCmdTarget* GetToolCommands();
