// CDirectXListDlg: the list of the plug-ins the source can run through.
#include "dialogs/plugins/DirectXListDlg.h"

CDirectXListDlg::CDirectXListDlg(CWnd* pParent) : COwnerDialog(IDD_DIRECTX_LIST, pParent, TRUE, 0, nullptr)
{
  // The number is the help topic opened for this dialog.
  SetHelpContext(20175);
}

BOOL CDirectXListDlg::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  for (const CString& strName : m_names)
    SendDlgItemMessage(IDC_PLUGIN_LIST, LB_ADDSTRING, 0, (LPARAM)(LPCSTR)strName);
  // The first row starts selected, so OK without a click takes the first name.
  SendDlgItemMessage(IDC_PLUGIN_LIST, LB_SETCURSEL, 0, 0);
  return TRUE;
}

void CDirectXListDlg::OnOK()
{
  LRESULT nSel = SendDlgItemMessage(IDC_PLUGIN_LIST, LB_GETCURSEL, 0, 0);
  if (nSel < 0) nSel = 0;
  m_strChosen.Empty();
  // The row number doubles as the index into m_names, so the list box must keep the order of
  // insertion. With no names the choice stays empty.
  if (size_t(nSel) < m_names.size()) m_strChosen = m_names[size_t(nSel)];
  COwnerDialog::OnOK();
}

void CDirectXListDlg::OnDblClkList()
{
  OnOK();
}

// clang-format off
BEGIN_MESSAGE_MAP(CDirectXListDlg, COwnerDialog)
  ON_CONTROL(LBN_DBLCLK, IDC_PLUGIN_LIST, OnDblClkList)
END_MESSAGE_MAP()
// clang-format on
