// CDeleteFileDlg: the question before a file is deleted ("Delete file": Yes, No and, while several
// files are being deleted, Yes to all). The callers set and clear the two program-wide flags.
#pragma once

#include "platform/afxwin/Dialog.h"

// A file that could not be deleted (a text of ours).
enum { IDS_CANT_DELETE_FILE = 0x7D60 };
// Says that the file could not be deleted and why (a folder that refused it is named).
void TellDeleteFailure(LPCSTR lpszPath, DWORD dwError);

enum {
  IDD_DELETE_FILE_MULTIPLE = 347,
  IDD_DELETE_FILE = 11087,
  IDC_DELETE_YES_TO_ALL = 3,
  IDC_DELETE_TEXT = 1312
};

class CDeleteFileDlg : public CDialog {
 public:
  // Takes the template of the multiple-files flag at construction.
  explicit CDeleteFileDlg(CWnd* pParent);

  CString m_strText;  // the question

  // Several files are being deleted: the dialog offers Yes to all.
  static BOOL s_bMultipleFiles;
  // The user chose Yes to all: the callers delete without asking until they clear it.
  static BOOL s_bYesToAll;

  BOOL OnInitDialog() override;

 protected:
  afx_msg void OnYesToAll();
  DECLARE_MESSAGE_MAP()
};
