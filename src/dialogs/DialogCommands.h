// The command target of the processing dialogs: the frame asks it for the menu commands whose work lives
// here, after the active child and before itself. A command without an entry stays greyed.
#pragma once

#include "platform/afx/CmdTarget.h"

class CDialogCommands : public CCmdTarget {
 public:
  afx_msg void OnToolboxDirectX();  // PlugInRunner.cpp
  DECLARE_MESSAGE_MAP()
};

// The one target of this library, for the program to hand to the application at start-up.
CCmdTarget* GetDialogCommands();
