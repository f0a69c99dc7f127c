/*
 * Asks before a file is deleted and reports a delete that failed. The multiple-files flag picks
 * the template at construction and the button at init; the Yes to all answer outlives the dialog
 * in a static flag.
 */
#include "windows/DeleteFileDlg.h"

#include "ui/MessageBoxes.h"

void TellDeleteFailure(LPCSTR lpszPath, DWORD dwError)
{
  CString text;
  text.Format(LoadProgramString(IDS_CANT_DELETE_FILE), lpszPath);
  ErrorBox(WithFolderCause(text, dwError, lpszPath));
}

BOOL CDeleteFileDlg::s_bMultipleFiles = FALSE;
BOOL CDeleteFileDlg::s_bYesToAll = FALSE;

BEGIN_MESSAGE_MAP(CDeleteFileDlg, CDialog)
ON_COMMAND(IDC_DELETE_YES_TO_ALL, OnYesToAll)
END_MESSAGE_MAP()

CDeleteFileDlg::CDeleteFileDlg(CWnd* pParent)
    : CDialog(UINT(s_bMultipleFiles ? IDD_DELETE_FILE_MULTIPLE : IDD_DELETE_FILE), pParent)
{
}

BOOL CDeleteFileDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  ::SetDlgItemTextA(m_hWnd, IDC_DELETE_TEXT, m_strText);
  if (HWND hAll = ::GetDlgItem(m_hWnd, IDC_DELETE_YES_TO_ALL))
    ::ShowWindow(hAll, s_bMultipleFiles ? SW_SHOW : SW_HIDE);
  return TRUE;
}

void CDeleteFileDlg::OnYesToAll()
{
  // Ending with IDOK makes this answer count as Yes for the current file too.
  s_bYesToAll = TRUE;
  EndDialog(IDOK);
}
