// CDeleteFromTreeDlg: the confirmation before a file of an audio tree is deleted (template 244): it
// shows the file name; Delete ends it with IDOK. The three flags are the caller's: the dialog only
// keeps them.
#pragma once

#include "ui/OwnerDialog.h"

enum { IDD_DELETE_FROM_TREE = 244, IDC_DELETE_FROM_TREE_NAME = 101 };

class CDeleteFromTreeDlg : public COwnerDialog {
 public:
  CDeleteFromTreeDlg(CWnd* pParent, LPCSTR lpszName, BOOL* pbDetection, BOOL* pbRaw, BOOL* pbInfo);

  CString m_strName;

 protected:
  BOOL OnInitDialog() override;

 private:
  // Kept as given and never read: the template has no control for them.
  [[maybe_unused]] BOOL* m_pbDetection;
  [[maybe_unused]] BOOL* m_pbRaw;
  [[maybe_unused]] BOOL* m_pbInfo;
};
