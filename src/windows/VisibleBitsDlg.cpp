/*
 * Edits the caller's mask through a pointer, which must outlive the dialog, and writes it only on
 * OK.
 */
#include "windows/VisibleBitsDlg.h"

CVisibleBitsDlg::CVisibleBitsDlg(CWnd* pParent, int* pMask)
    : COwnerDialog(IDD_VISIBLE_BITS, pParent, TRUE, 1, nullptr), m_pMask(pMask)
{
}

BOOL CVisibleBitsDlg::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  for (int bit = 0; bit < 8; ++bit)
    CheckDlgButton(101 + bit, (*m_pMask >> bit) & 1 ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

void CVisibleBitsDlg::OnOK()
{
  // Built from zero: boxes 101 and 103 give 1 + 4 = 5.
  int mask = 0;
  for (int bit = 0; bit < 8; ++bit)
    if (IsDlgButtonChecked(101 + bit) == BST_CHECKED) mask |= 1 << bit;
  if (!mask) return;
  *m_pMask = mask;
  COwnerDialog::OnOK();
}
