// The command target of the processing dialogs: the frame asks it for the menu commands whose work lives
// here, after the active child and before itself. A command without an entry stays greyed.
#pragma once

#include "platform/afx/CmdTarget.h"

class CCmdUI;

class CDialogCommands : public CCmdTarget {
 public:
  CDialogCommands();

  // Restore > DeClick, ReTouch, Test > DeClick and Duplicate (DeClickCommands.cpp).
  void OnRestoreDeClick();
  void OnRestoreReTouch();
  void OnTestDeClick();
  void OnRestoreDuplicate();
  // Toolbox > Direct X (PlugInRunner.cpp).
  void OnToolboxDirectX();
  // Restore > Real-time (RealTimeCommand.cpp).
  void OnRestoreRealTime();

 protected:
  // DeHiss and DeNoise (DeNoiseCommands.cpp).
  afx_msg void OnRestoreDeHiss();
  afx_msg void OnRestoreDeNoise();
  afx_msg void OnTestDeHiss();
  afx_msg void OnTestDeNoise();
  afx_msg void OnNoiseStudio();
  afx_msg void OnUpdateEnabled(CCmdUI* pCmdUI);

 public:
  DECLARE_MESSAGE_MAP()
};

// The one target of this library, for the program to hand to the application at start-up.
CCmdTarget* GetDialogCommands();
