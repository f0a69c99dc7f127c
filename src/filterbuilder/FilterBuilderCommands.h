// The command target of the filter builder: the frame asks it for the menu commands whose work lives
// here, after the active child and before itself. A command without an entry stays greyed.
#pragma once

#include "platform/afx/CmdTarget.h"

class CCmdUI;

class CFilterBuilderCommands : public CCmdTarget {
 public:
  afx_msg void OnFilterBuilder();
  afx_msg void OnTestMyFilter();
  afx_msg void OnMyFilter();
  afx_msg void OnFilterBuilderFiles();
  afx_msg void OnUpdateEnabled(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()
};

// The one target of this library, for the program to hand to the application at start-up.
CCmdTarget* GetFilterBuilderCommands();
