// CFileDialog: the Open or Save dialog (GetOpenFileName / GetSaveFileName) around m_ofn.
//
// The filter is given as "Text|pattern|Text|pattern||". DoModal returns IDOK or IDCANCEL; the chosen
// path (GetPathName), or with OFN_ALLOWMULTISELECT each path (GetStartPosition, GetNextPathName).
#pragma once

#include "platform/afx/Position.h"
#include "platform/afx/String.h"
#include "platform/user/CommDlg.h"

#include <string>

class CWnd;

class CFileDialog {
 public:
  CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
              DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
              CWnd* pParentWnd = nullptr);
  virtual ~CFileDialog() = default;

  OPENFILENAME m_ofn;

  virtual int DoModal();
  CString GetPathName() const;
  CString GetFileName() const;
  CString GetFileExt() const;
  CString GetFileTitle() const;
  CString GetFolderPath() const;
  BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }
  POSITION GetStartPosition() const;
  CString GetNextPathName(POSITION& pos) const;

 protected:
  BOOL m_bOpenFileDialog;
  std::string m_filter;  // with '\0' for '|'
  std::string m_defExt;
  std::string m_file;  // the path buffer
  std::string m_fileTitle;
  CWnd* m_pParentWnd;
};
