// CSplashDlg: the splash screen of start-up (template 135), shown topmost with the mouse captured
// while the program starts. It ignores every attempt to close it until its owner sets m_bClosable.
#pragma once

#include "ui/OwnerDialog.h"

class CSplashDlg : public COwnerDialog {
 public:
  // Creates the dialog modeless over the parent, shows it and makes it topmost.
  explicit CSplashDlg(CWnd* pParent);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  int m_bClosable = 0;

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
  void CloseByUser(int nResult);

  DECLARE_MESSAGE_MAP()
};
