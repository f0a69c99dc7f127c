// Property sheets: a dialog with a tab control over pages (child dialogs made from their templates;
// a page's template caption is its tab's text) and OK, Cancel, Apply and Help buttons.
//
// A page is created when it is first shown. Leaving a page takes its data (OnKillActive, which
// runs UpdateData): a failed check keeps the page. OK takes the active page's data, then calls OnOK
// of every page created and ends the sheet with IDOK; Cancel calls their OnCancel.
#pragma once

#include "platform/afxwin/CommonControls.h"
#include "platform/afxwin/Dialog.h"

#include <vector>

#define ID_APPLY_NOW 0x3021
#define AFX_IDC_TAB_CONTROL 0x3020

class CPropertySheet;

class CPropertyPage : public CDialog {
  DECLARE_DYNAMIC(CPropertyPage)
 public:
  CPropertyPage() = default;
  explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
  explicit CPropertyPage(LPCSTR lpszTemplateName, UINT nIDCaption = 0);

  virtual BOOL OnSetActive() { return TRUE; }
  virtual BOOL OnKillActive() { return UpdateData(TRUE); }
  virtual BOOL OnApply()
  {
    OnOK();
    return TRUE;
  }
  // A page's OK and Cancel end nothing: the sheet does.
  void OnOK() override {}
  void OnCancel() override {}
  void SetModified(BOOL bChanged = TRUE) { m_bModified = bChanged; }
  // Keys go to the sheet's dialog manager, which knows the page's controls as its own.
  BOOL PreTranslateMessage(MSG* pMsg) override { return FALSE; }

  CString m_strCaption;  // the tab's text: the caption id's string, else the template's caption
  BOOL m_bModified = FALSE;

 protected:
  friend class CPropertySheet;
  BOOL CreatePage(CPropertySheet* pSheet, const RECT& rcPage);
};

class CPropertySheet : public CDialog {
  DECLARE_DYNAMIC(CPropertySheet)
 public:
  explicit CPropertySheet(LPCSTR pszCaption = nullptr, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);

  void AddPage(CPropertyPage* pPage) { m_pages.push_back(pPage); }
  void RemovePage(int nPage);
  int GetPageCount() const { return int(m_pages.size()); }
  CPropertyPage* GetPage(int nPage) const
  {
    return nPage >= 0 && nPage < GetPageCount() ? m_pages[size_t(nPage)] : nullptr;
  }
  int GetActiveIndex() const { return m_nActive; }
  CPropertyPage* GetActivePage() const { return GetPage(m_nActive); }
  int GetPageIndex(CPropertyPage* pPage) const;
  BOOL SetActivePage(int nPage);
  BOOL SetActivePage(CPropertyPage* pPage) { return SetActivePage(GetPageIndex(pPage)); }
  CTabCtrl* GetTabControl() const { return (CTabCtrl*)&m_tab; }
  void SetTitle(LPCSTR lpszText)
  {
    m_strCaption = lpszText ? lpszText : "";
    if (m_hWnd) SetWindowText(lpszText);
  }

  INT_PTR DoModal() override;
  BOOL Create(CWnd* pParentWnd = nullptr, DWORD dwStyle = DWORD(-1), DWORD dwExStyle = 0);
  BOOL OnInitDialog() override;

  CString m_strCaption;

 protected:
  void OnOK() override;
  void OnCancel() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  afx_msg void OnApplyNow();
  afx_msg void OnHelp();
  BOOL BuildTemplate(OrvaDialogTemplate& t, BOOL bModeless);
  void PageRect(RECT* prc) const;

  DECLARE_MESSAGE_MAP()

 private:
  std::vector<CPropertyPage*> m_pages;
  int m_nActive = 0;
  CTabCtrl m_tab;
};
