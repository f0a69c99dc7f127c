// CTabbedDialog: a dialog with a tab control (1196) whose pages are child dialogs made over the
// placeholder control 1361 and shown one at a time. Leaving a page validates it first: a page that
// fails keeps the tab from changing, and keeps OK from closing the dialog.
#pragma once

#include "platform/afxwin/CommonControls.h"
#include "ui/OwnerDialog.h"

#include <vector>

class CSimpleDlg;

class CTabbedDialog : public COwnerDialog {
 public:
  enum { IDC_TABS = 1196, IDC_PAGE_AREA = 1361 };
  CTabbedDialog(UINT nIDTemplate, CWnd* pParent);
  ~CTabbedDialog() override;

  // The dialog owns the page (deleted with it); the pages are created in the order added.
  void AddPage(CSimpleDlg* pPage, LPCSTR lpszTitle);
  CSimpleDlg* GetCurrentPage() const { return m_pCurrent; }
  // Validates and takes the current page's data; FALSE (the page keeps the focus) when it fails.
  BOOL ValidateCurrentPage();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnSelChanging(NMHDR* pNotify, LRESULT* pResult);
  afx_msg void OnSelChange(NMHDR* pNotify, LRESULT* pResult);
  void ShowPage(int nIndex);

  struct Page {
    CSimpleDlg* pDialog;
    CString strTitle;
  };
  CTabCtrl m_tabs;
  CSimpleDlg* m_pCurrent = nullptr;
  std::vector<Page> m_pages;
  RECT m_rcPage = {0, 0, 0, 0};

  DECLARE_MESSAGE_MAP()
};
