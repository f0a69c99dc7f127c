// The command target of the processing dialogs: the frame asks it for the menu commands whose work lives
// here, after the active child and before itself. A command without an entry stays greyed.
#pragma once

#include "platform/afx/CmdTarget.h"

class CDialogCommands : public CCmdTarget {
 public:
  // Restore > DeClick, ReTouch, Test > DeClick and Duplicate (DeClickCommands.cpp).
  void OnRestoreDeClick();
  void OnRestoreReTouch();
  void OnTestDeClick();
  void OnRestoreDuplicate();

  DECLARE_MESSAGE_MAP()
};

// The one target of this library, for the program to hand to the application at start-up.
CCmdTarget* GetDialogCommands();
