// CMessageDlg: the small "Processing..." box with an Abort button (template 198) that searches show;
// the searching code pumps its messages (PumpDialogMessages) and stops when the aborted flag is set.
#pragma once

#include "ui/OwnerDialog.h"

class CMessageDlg : public COwnerDialog {
 public:
  // Creates the box centred over the parent and shows it.
  explicit CMessageDlg(CWnd* pParent);
  void OnOK() override;

  BOOL m_bAborted = FALSE;
};
