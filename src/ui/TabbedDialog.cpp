/*
 * Runs a dialog whose pages are child dialogs switched by a tab control. AddPage has to come
 * before the dialog opens, because OnInitDialog creates the pages and their tabs from the list. A
 * change of tab first asks the current page to validate; if it agrees, ShowPage hides it and shows
 * the next.
 */
#include "ui/TabbedDialog.h"

#include "platform/afxwin/DataExchange.h"
#include "ui/SimpleDlg.h"

BEGIN_MESSAGE_MAP(CTabbedDialog, COwnerDialog)
ON_NOTIFY(TCN_SELCHANGING, IDC_TABS, OnSelChanging)
ON_NOTIFY(TCN_SELCHANGE, IDC_TABS, OnSelChange)
END_MESSAGE_MAP()

CTabbedDialog::CTabbedDialog(UINT nIDTemplate, CWnd* pParent)
    : COwnerDialog(nIDTemplate, pParent, TRUE, 1, nullptr)
{
}

CTabbedDialog::~CTabbedDialog()
{
  for (Page& page : m_pages) delete page.pDialog;
}

void CTabbedDialog::AddPage(CSimpleDlg* pPage, LPCSTR lpszTitle)
{
  m_pages.push_back({pPage, lpszTitle});
}

void CTabbedDialog::DoDataExchange(CDataExchange* pDX)
{
  COwnerDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TABS, m_tabs);
}

BOOL CTabbedDialog::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  if (HWND hArea = ::GetDlgItem(m_hWnd, IDC_PAGE_AREA)) {
    ::GetWindowRect(hArea, &m_rcPage);
    // The pages are children, so they are placed in the client coordinates of this dialog.
    ScreenToClient(&m_rcPage);
  }
  for (size_t i = 0; i < m_pages.size(); ++i) {
    CSimpleDlg* pPage = m_pages[i].pDialog;
    // A page whose window can't be created still gets its tab, which keeps tab numbers equal to
    // indexes in m_pages.
    if (pPage->Create(pPage->GetTemplateId(), this, FALSE, FALSE, nullptr)) pPage->ShowWindow(SW_HIDE);
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPSTR>(LPCSTR(m_pages[i].strTitle));
    m_tabs.InsertItem(int(i), &item);
  }
  m_tabs.SetCurSel(0);
  // SetCurSel sends no TCN_SELCHANGE, so the first page is shown by hand.
  ShowPage(0);
  return TRUE;
}

void CTabbedDialog::ShowPage(int nIndex)
{
  if (m_pCurrent && m_pCurrent->m_hWnd) m_pCurrent->ShowWindow(SW_HIDE);
  m_pCurrent = nIndex >= 0 && nIndex < int(m_pages.size()) ? m_pages[size_t(nIndex)].pDialog : nullptr;
  if (!m_pCurrent || !m_pCurrent->m_hWnd) return;
  // SWP_NOSIZE makes the zero sizes ignored: a page keeps its own size and takes only the corner
  // of m_rcPage.
  m_pCurrent->SetWindowPos(&CWnd::wndTop, m_rcPage.left, m_rcPage.top, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
}

BOOL CTabbedDialog::ValidateCurrentPage()
{
  return !m_pCurrent || !m_pCurrent->m_hWnd || m_pCurrent->UpdateData(TRUE);
}

void CTabbedDialog::OnSelChanging(NMHDR*, LRESULT* pResult)
{
  *pResult = ValidateCurrentPage() ? FALSE : TRUE;
}

void CTabbedDialog::OnSelChange(NMHDR*, LRESULT* pResult)
{
  ShowPage(m_tabs.GetCurSel());
  *pResult = 0;
}

void CTabbedDialog::OnOK()
{
  if (!ValidateCurrentPage()) return;
  EndDialog(IDOK);
}
