/*
 * Relays OK and Cancel to the parent without calling the base handlers, so the page itself stays
 * open.
 */
#include "ui/SimpleDlg.h"

CSimpleDlg::CSimpleDlg(UINT nIDTemplate, CWnd* pParent)
    : COwnerDialog(nIDTemplate, pParent, FALSE, 1, nullptr), m_nTemplateId(nIDTemplate)
{
}

void CSimpleDlg::OnOK()
{
  if (CWnd* pParent = GetParent()) pParent->PostMessage(WM_COMMAND, IDOK, 0);
}

void CSimpleDlg::OnCancel()
{
  if (CWnd* pParent = GetParent()) pParent->PostMessage(WM_COMMAND, IDCANCEL, 0);
}
