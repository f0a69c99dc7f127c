/*
 * Shows the box on construction and flags an abort before default OK handling.
 */
#include "ui/MessageDlg.h"

#include "resources/resource.h"

CMessageDlg::CMessageDlg(CWnd* pParent)
{
  if (Create(IDD_MESSAGE, pParent, TRUE, FALSE, nullptr)) ShowWindow(SW_SHOW);
  m_bAborted = FALSE;
}

void CMessageDlg::OnOK()
{
  m_bAborted = TRUE;
  CDialog::OnOK();
}
