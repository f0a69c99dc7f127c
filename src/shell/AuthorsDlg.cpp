#include "shell/AuthorsDlg.h"

#include "resources/resource.h"
#include "ui/MessageBoxes.h"

namespace {

// The boxes below the authors' box and what their buttons open.
std::map<UINT, UINT> NextBoxes(UINT nIDTemplate)
{
  switch (nIDTemplate) {
    case IDD_TOWN_PICTURES:
      return {{IDC_TOWN_INFO, IDD_TOWN_TEXT}};
    case IDD_CREDITS:
      return {{IDC_CREDITS_PICTURE, IDD_PROGRAMMER}};
    default:
      return {};
  }
}

}  // namespace

CAboutBoxDlg::CAboutBoxDlg(UINT nIDTemplate, CWnd* pParent, BOOL bOwnerButtons, std::map<UINT, UINT> next)
    : COwnerDialog(nIDTemplate, pParent, TRUE, bOwnerButtons ? 1 : 0, nullptr), m_next(std::move(next))
{
}

BOOL CAboutBoxDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
  auto it = m_next.find(LOWORD(wParam));
  if (it == m_next.end()) return COwnerDialog::OnCommand(wParam, lParam);
  // Picture and text boxes have plain buttons.
  CAboutBoxDlg box(it->second, this, FALSE, NextBoxes(it->second));
  box.DoModal();
  return TRUE;
}

CAuthorsDlg::CAuthorsDlg(CWnd* pParent)
    : CAboutBoxDlg(IDD_AUTHORS, pParent, TRUE,
                   {{IDC_AUTHORS_TOWN, IDD_TOWN_PICTURES}, {IDC_AUTHORS_CREDITS, IDD_CREDITS}})
{
}

BOOL CAuthorsDlg::OnInitDialog()
{
  CAboutBoxDlg::OnInitDialog();
  CString strFormat, strText;
  GetDlgItemText(IDC_AUTHORS_VERSION, strFormat);
  strText.Format(strFormat, (LPCSTR)(LoadProgramString(IDS_VERSION) + "p"));
  SetDlgItemText(IDC_AUTHORS_VERSION, strText);
  // Enter closes the box, as its default Close says; the other buttons are reached by Tab or letter.
  GotoDlgCtrl(GetDlgItem(IDOK));
  return FALSE;
}
