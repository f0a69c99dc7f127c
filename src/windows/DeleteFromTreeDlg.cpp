/*
 * Puts the file name given at construction into its control once the base class has initialised
 * the dialog; no code here changes the caller's flags.
 */
#include "windows/DeleteFromTreeDlg.h"

CDeleteFromTreeDlg::CDeleteFromTreeDlg(CWnd* pParent, LPCSTR lpszName, BOOL* pbDetection, BOOL* pbRaw,
                                       BOOL* pbInfo)
    : COwnerDialog(IDD_DELETE_FROM_TREE, pParent, TRUE, 0, nullptr),
      m_strName(lpszName),
      m_pbDetection(pbDetection),
      m_pbRaw(pbRaw),
      m_pbInfo(pbInfo)
{
}

BOOL CDeleteFromTreeDlg::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  SetDlgItemText(IDC_DELETE_FROM_TREE_NAME, m_strName);
  return TRUE;
}
