/*
 * Adjusts a property sheet's buttons after the base class has created them, skipping those the
 * sheet lacks.
 */
#include "filterbuilder/FBPropertyDlg.h"

BOOL CFBPropertyDlg::OnInitDialog()
{
  const BOOL bResult = CPropertySheet::OnInitDialog();
  for (int nId : {ID_APPLY_NOW, IDHELP})
    if (CWnd* pButton = GetDlgItem(nId)) pButton->ShowWindow(SW_HIDE);
  for (int nId : {IDOK, IDCANCEL})
    if (CWnd* pButton = GetDlgItem(nId)) pButton->ModifyStyle(BS_DEFPUSHBUTTON, 0);
  return bResult;
}
