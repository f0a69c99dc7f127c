/*
 * Fills the edit box from m_strName and stores the typed text back only after both checks pass; a
 * refusal leaves the dialog open.
 */
#include "windows/ShortNameDlg.h"

#include "ui/MessageBoxes.h"

CShortNameDlg::CShortNameDlg(CWnd* pParent, LPCSTR lpszName)
    : COwnerDialog(IDD_SHORT_NAME, pParent, TRUE, 0, nullptr), m_strName(lpszName)
{
}

BOOL CShortNameDlg::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  SetHelpContext(20117);
  SetDlgItemText(IDC_SHORT_NAME, m_strName);
  return TRUE;
}

void CShortNameDlg::OnOK()
{
  // Holds 31 characters plus the terminator; longer input is cut there, still above 6, so it is
  // refused.
  char text[32] = "";
  ::GetDlgItemTextA(m_hWnd, IDC_SHORT_NAME, text, sizeof text);
  CString strName = text;
  if (strName.GetLength() > 6) {
    ErrorBoxId(5153);
    return;
  }
  // The name becomes part of file names: no folder separators, no extension.
  if (strName.IsEmpty() || strName.FindOneOf("/\\.:*?\"<>|") >= 0) {
    ErrorBoxId(5274);
    return;
  }
  m_strName = strName;
  EndDialog(IDOK);
}
