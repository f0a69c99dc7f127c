/*
 * Runs a tabbed dialog whose own template is computed in memory from the templates of its pages.
 * DoModal and Create call BuildTemplate to size the sheet; OnInitDialog then fills the tab control
 * and shows the first page. After that a page change comes from code through SetActivePage or from
 * a click through OnNotify: both ask the old page with OnKillActive, create the new page's window
 * on demand and move m_nActive. Pages are added before the sheet opens, since an empty sheet is
 * refused and the tabs are inserted once.
 */
#include "platform/afxwin/PropertySheet.h"

#include "platform/afxwin/WinApp.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CDialog)

BEGIN_MESSAGE_MAP(CPropertySheet, CDialog)
ON_COMMAND(ID_APPLY_NOW, OnApplyNow)
ON_COMMAND(IDHELP, OnHelp)
END_MESSAGE_MAP()

namespace {

bool LoadPageTemplate(const CPropertyPage* pPage, OrvaDialogTemplate& t)
{
  return pPage->m_lpszTemplateName &&
         OrvaLoadDialogTemplate(AfxGetResourceHandle(), pPage->m_lpszTemplateName, t);
}

OrvaDialogItem Item(int id, LPCSTR cls, LPCSTR text, DWORD style, short x, short y, short cx, short cy)
{
  OrvaDialogItem it;
  it.id = DWORD(id);
  it.style = WS_CHILD | WS_VISIBLE | style;
  it.x = x, it.y = y, it.cx = cx, it.cy = cy;
  it.windowClass.name = cls;
  it.text.name = text ? text : "";
  return it;
}

}  // namespace

// ---- pages

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CDialog(nIDTemplate)
{
  if (nIDCaption) m_strCaption.LoadString(nIDCaption);
}

CPropertyPage::CPropertyPage(LPCSTR lpszTemplateName, UINT nIDCaption) : CDialog(lpszTemplateName)
{
  if (nIDCaption) m_strCaption.LoadString(nIDCaption);
}

BOOL CPropertyPage::CreatePage(CPropertySheet* pSheet, const RECT& rcPage)
{
  OrvaDialogTemplate t;
  if (!LoadPageTemplate(this, t)) return FALSE;
  // The page becomes a frameless child of the sheet. WS_VISIBLE is removed so that nothing shows
  // before OnSetActive has run; DS_CONTROL and WS_EX_CONTROLPARENT let the Tab key move between
  // the page's controls and the sheet's.
  t.style = (t.style &
             ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_VISIBLE | DS_CENTER)) |
            WS_CHILD | DS_CONTROL;
  t.exStyle = (t.exStyle & ~WS_EX_DLGMODALFRAME) | WS_EX_CONTROLPARENT;
  // The template counts in dialog units but rcPage in pixels, so the place is set after creation.
  // HWND_TOP puts the page above the tab control, its sibling.
  t.x = t.y = 0;
  if (!CreateFromParsed(t, pSheet->m_hWnd, FALSE)) return FALSE;
  ::SetWindowPos(m_hWnd, HWND_TOP, rcPage.left, rcPage.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  return TRUE;
}

// ---- the sheet

CPropertySheet::CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_strCaption(pszCaption ? pszCaption : ""), m_nActive(int(iSelectPage))
{
  m_pParentWnd = pParentWnd;
}

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_nActive(int(iSelectPage))
{
  m_strCaption.LoadString(nIDCaption);
  m_pParentWnd = pParentWnd;
}

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) const
{
  auto it = std::find(m_pages.begin(), m_pages.end(), pPage);
  return it == m_pages.end() ? -1 : int(it - m_pages.begin());
}

// Destroys the page's window but not the page object, which the sheet does not own.
void CPropertySheet::RemovePage(int nPage)
{
  if (nPage < 0 || nPage >= GetPageCount()) return;
  CPropertyPage* p = m_pages[size_t(nPage)];
  if (p->m_hWnd) p->DestroyWindow();
  m_pages.erase(m_pages.begin() + nPage);
  if (m_tab.m_hWnd) m_tab.DeleteItem(nPage);
  if (m_nActive >= GetPageCount()) m_nActive = std::max(0, GetPageCount() - 1);
}

// The sheet: the tab control around the largest page, the buttons in a row below it on the right.
BOOL CPropertySheet::BuildTemplate(OrvaDialogTemplate& t, BOOL bModeless)
{
  short cx = 0, cy = 0;
  for (CPropertyPage* p : m_pages) {
    OrvaDialogTemplate pt;
    // One page without a loadable template stops the whole sheet from opening.
    if (!LoadPageTemplate(p, pt)) return FALSE;
    cx = std::max(cx, pt.cx);
    cy = std::max(cy, pt.cy);
    if (p->m_strCaption.IsEmpty()) p->m_strCaption = pt.caption.c_str();
  }
  const short tabX = 7, tabY = 7, tabTop = 14;
  short tabW = short(cx + 8), tabH = short(cy + tabTop + 6);
  // At least 226, which holds four buttons of 50, three gaps of 4 and two margins of 7. For a
  // largest page of 200 by 100, tabW is 208 and tabH 120, so the width is 226 rather than 222, row
  // is 134 and the buttons start at x = 7, 61, 115 and 169.
  short width = short(std::max<int>(tabX + tabW + 7, 4 * 54 + 10));
  short row = short(tabY + tabH + 7);
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_3DLOOK;
  if (bModeless) t.style |= WS_VISIBLE;
  t.caption = (LPCSTR)m_strCaption;
  t.cx = width;
  t.cy = short(row + 14 + 7);
  // WS_CLIPSIBLINGS keeps the tab control from painting over the page, which is a child of the
  // sheet and not of the tab control.
  t.items.push_back(
    Item(AFX_IDC_TAB_CONTROL, WC_TABCONTROL, "", WS_TABSTOP | WS_CLIPSIBLINGS, tabX, tabY, tabW, tabH));
  const struct {
    int id;
    const char* text;
  } buttons[] = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}, {ID_APPLY_NOW, "&Apply"}, {IDHELP, "Help"}};
  short x = short(width - 7 - 4 * 50 - 3 * 4);
  for (const auto& b : buttons) {
    DWORD style = WS_TABSTOP | (b.id == IDOK ? BS_DEFPUSHBUTTON | WS_GROUP : BS_PUSHBUTTON);
    if (b.id == ID_APPLY_NOW) style |= WS_DISABLED;
    t.items.push_back(Item(b.id, WC_BUTTON, b.text, style, x, row, 50, 14));
    x = short(x + 54);
  }
  return TRUE;
}

// Brings the tab control's window rectangle into sheet coordinates, one corner at a time;
// TCM_ADJUSTRECT with FALSE then cuts it down to the area left for a page.
void CPropertySheet::PageRect(RECT* prc) const
{
  ::GetWindowRect(m_tab.m_hWnd, prc);
  ::ScreenToClient(m_hWnd, (POINT*)prc);
  ::ScreenToClient(m_hWnd, (POINT*)prc + 1);
  ::SendMessageA(m_tab.m_hWnd, TCM_ADJUSTRECT, FALSE, (LPARAM)prc);
}

INT_PTR CPropertySheet::DoModal()
{
  OrvaDialogTemplate t;
  if (m_pages.empty() || !BuildTemplate(t, FALSE)) return -1;
  HWND hOwner = PreModal();
  if (!CreateFromParsed(t, hOwner, TRUE)) return -1;
  HWND hWnd = m_hWnd;
  INT_PTR result = OrvaRunModalDialog(
    hWnd, hOwner, [](HWND hDlg, MSG* pMsg) -> BOOL { return CWnd::WalkPreTranslateTree(hDlg, pMsg); });
  return result;
}

BOOL CPropertySheet::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle)
{
  OrvaDialogTemplate t;
  if (m_pages.empty() || !BuildTemplate(t, TRUE)) return FALSE;
  if (pParentWnd) m_pParentWnd = pParentWnd;
  return CreateFromParsed(t, m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr, FALSE);
}

BOOL CPropertySheet::OnInitDialog()
{
  m_tab.SubclassWindow(::GetDlgItem(m_hWnd, AFX_IDC_TAB_CONTROL));
  for (int i = 0; i < GetPageCount(); ++i) m_tab.InsertItem(i, m_pages[size_t(i)]->m_strCaption);
  // A start index past the end falls back to the last page: 9 with three pages gives 2. The upper
  // bound needs at least one page, which DoModal and Create check.
  int first = std::clamp(m_nActive, 0, GetPageCount() - 1);
  // No page is active yet, so SetActivePage finds no old page to ask or hide.
  m_nActive = -1;
  SetActivePage(first);
  // The new page is at the top of the z-order, so the first tab stop found is normally its own and
  // gets the focus. Returning FALSE then keeps the dialog manager from moving it.
  if (CPropertyPage* p = GetActivePage())
    if (HWND h = ::GetNextDlgTabItem(m_hWnd, nullptr, FALSE))
      if (::IsChild(p->m_hWnd, h)) ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, (WPARAM)h, TRUE);
  return FALSE;
}

BOOL CPropertySheet::SetActivePage(int nPage)
{
  if (nPage < 0 || nPage >= GetPageCount()) return FALSE;
  // Before the window exists only the index is noted; OnInitDialog opens that page.
  if (!m_hWnd) {
    m_nActive = nPage;
    return TRUE;
  }
  CPropertyPage* pOld = GetActivePage();
  if (pOld && pOld->m_hWnd && nPage != m_nActive && !pOld->OnKillActive()) return FALSE;
  CPropertyPage* pNew = m_pages[size_t(nPage)];
  if (!pNew->m_hWnd) {
    RECT rc;
    PageRect(&rc);
    // Done before the old page is hidden, so a failure leaves that page shown and active.
    if (!pNew->CreatePage(this, rc)) return FALSE;
  }
  if (pOld && pOld != pNew && pOld->m_hWnd) pOld->ShowWindow(SW_HIDE);
  m_nActive = nPage;
  // Setting the selection from code sends no TCN_SELCHANGE, so OnNotify does not switch a second
  // time.
  m_tab.SetCurSel(nPage);
  pNew->OnSetActive();
  pNew->ShowWindow(SW_SHOW);
  return TRUE;
}

BOOL CPropertySheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
  NMHDR* hdr = (NMHDR*)lParam;
  if (hdr && hdr->hwndFrom == m_tab.m_hWnd) {
    // Sent before the tab changes: a nonzero result, here from a failed OnKillActive, keeps the
    // old tab.
    if (hdr->code == TCN_SELCHANGING) {
      CPropertyPage* p = GetActivePage();
      *pResult = p && p->m_hWnd && !p->OnKillActive();
      return TRUE;
    }
    if (hdr->code == TCN_SELCHANGE) {
      // The control has the new index already while m_nActive still has the old one, so both pages
      // can be found.
      int sel = m_tab.GetCurSel();
      // The old page gave its data already: show the new one.
      CPropertyPage* pOld = GetActivePage();
      CPropertyPage* pNew = GetPage(sel);
      if (pNew && !pNew->m_hWnd) {
        RECT rc;
        PageRect(&rc);
        pNew->CreatePage(this, rc);
      }
      if (pOld && pOld != pNew && pOld->m_hWnd) pOld->ShowWindow(SW_HIDE);
      m_nActive = sel;
      if (pNew && pNew->m_hWnd) {
        pNew->OnSetActive();
        pNew->ShowWindow(SW_SHOW);
      }
      *pResult = 0;
      return TRUE;
    }
  }
  return CDialog::OnNotify(wParam, lParam, pResult);
}

void CPropertySheet::OnOK()
{
  CPropertyPage* pActive = GetActivePage();
  // Only the active page needs asking: the others passed OnKillActive when they were left.
  if (pActive && pActive->m_hWnd && !pActive->OnKillActive()) return;
  for (CPropertyPage* p : m_pages)
    if (p->m_hWnd) p->OnApply();
  EndDialog(IDOK);
}

void CPropertySheet::OnCancel()
{
  for (CPropertyPage* p : m_pages)
    if (p->m_hWnd) p->OnCancel();
  EndDialog(IDCANCEL);
}

// Takes the same path as OnOK but leaves the sheet open.
void CPropertySheet::OnApplyNow()
{
  CPropertyPage* pActive = GetActivePage();
  if (pActive && pActive->m_hWnd && !pActive->OnKillActive()) return;
  for (CPropertyPage* p : m_pages)
    if (p->m_hWnd) p->OnApply();
}

void CPropertySheet::OnHelp()
{
  if (OrvaHelpProc pfn = OrvaGetHelpProc()) pfn(m_hWnd, GetActivePage() ? GetActivePage()->m_nIDHelp : 0);
}
