// CFileDialog: the Open or Save dialog (GetOpenFileName / GetSaveFileName) around m_ofn.
//
// The filter is given as "Text|pattern|Text|pattern||". DoModal returns IDOK or IDCANCEL; the chosen
// path (GetPathName), or with OFN_ALLOWMULTISELECT each path (GetStartPosition, GetNextPathName).
//
// While the dialog is shown the object is the hook's child dialog (m_hWnd; GetParent() is the file
// dialog), made from the template given with SetTemplate (else empty): its message map serves the
// template's controls, the CDN_ notifications call the virtual functions below, and GetPathName,
// GetFileName and GetFolderPath ask the dialog for what it shows now.
#pragma once

#include "platform/afx/Position.h"
#include "platform/afx/String.h"
#include "platform/afxwin/Dialog.h"
#include "platform/user/CommDlg.h"

#include <string>

class CFileDialog : public CDialog {
  DECLARE_DYNAMIC(CFileDialog)
 public:
  CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
              DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
              CWnd* pParentWnd = nullptr);
  ~CFileDialog() override = default;

  OPENFILENAME m_ofn;

  INT_PTR DoModal() override;
  // The child template below the standard controls (OFN_ENABLETEMPLATE).
  void SetTemplate(UINT nIDTemplate);
  void SetTemplate(LPCSTR lpszTemplateName);
  CString GetPathName() const;
  CString GetFileName() const;
  CString GetFileExt() const;
  CString GetFileTitle() const;
  CString GetFolderPath() const;
  BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }
  POSITION GetStartPosition() const;
  CString GetNextPathName(POSITION& pos) const;

 protected:
  // The notifications of the shown dialog. OnFileNameOK returns TRUE to keep the dialog open; the
  // caller's buffers (m_ofn.lpstrFile) already hold the confirmed path.
  virtual BOOL OnFileNameOK() { return FALSE; }
  virtual void OnInitDone() {}
  virtual void OnFileNameChange() {}
  virtual void OnFolderChange() {}
  virtual void OnTypeChange() {}
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  static UINT_PTR CALLBACK HookProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  CString AskDialog(UINT message) const;

  BOOL m_bOpenFileDialog;
  std::string m_filter;  // with '\0' for '|'
  std::string m_defExt;
  std::string m_file;  // the path buffer
  std::string m_fileTitle;
  std::string m_templateName;
};
