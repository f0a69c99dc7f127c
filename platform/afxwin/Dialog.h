// CDialog: a dialog box made from a template (RT_DIALOG by id or name, or a template in memory),
// modal (DoModal: the owner is disabled until EndDialog) or modeless (Create).
//
// The dialog's window is joined to the object before WM_NCCREATE, so its message map sees every
// message; WM_INITDIALOG calls OnInitDialog, IDOK and IDCANCEL call OnOK and OnCancel. The dialog
// manager's keys (Tab, arrows, Enter, Esc, mnemonics) are handled in PreTranslateMessage: an
// override that returns FALSE without calling the base lets a key through to the control.
#pragma once

#include "platform/afxwin/DataExchange.h"
#include "platform/afxwin/Wnd.h"
#include "platform/base/ResourceFormats.h"

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)
 public:
  CDialog();
  explicit CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  // Modeless.
  virtual BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  virtual BOOL CreateIndirect(LPCDLGTEMPLATEA lpDialogTemplate, CWnd* pParentWnd = nullptr);
  // Modal.
  BOOL InitModalIndirect(LPCDLGTEMPLATEA lpDialogTemplate, CWnd* pParentWnd = nullptr);
  virtual INT_PTR DoModal();
  void EndDialog(int nResult);

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  virtual void OnSetFont(CFont* pFont) {}

  void NextDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
  void PrevDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
  void GotoDlgCtrl(CWnd* pWndCtrl)
  {
    ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, (WPARAM)(pWndCtrl ? pWndCtrl->m_hWnd : nullptr), 1);
  }
  void SetDefID(UINT nID) { ::SendMessageA(m_hWnd, DM_SETDEFID, nID, 0); }
  DWORD GetDefID() const { return DWORD(::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0)); }
  void MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }
  void SetHelpID(UINT nIDR) { m_nIDHelp = nIDR; }

  BOOL PreTranslateMessage(MSG* pMsg) override;

  LPCSTR m_lpszTemplateName = nullptr;
  LPCDLGTEMPLATEA m_lpDialogTemplate = nullptr;
  UINT m_nIDHelp = 0;
  CWnd* m_pParentWnd = nullptr;

 protected:
  BOOL CreateFromTemplate(LPCSTR lpszTemplateName, LPCDLGTEMPLATEA lpTemplate, CWnd* pParentWnd, BOOL bModal,
                          HWND hWndOwner);
  // Creates the window of a parsed template (property sheets build theirs, pages change theirs).
  BOOL CreateFromParsed(const OrvaDialogTemplate& t, HWND hParent, BOOL bModal);
  HWND PreModal();

  afx_msg LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
  afx_msg void OnClose();

  DECLARE_MESSAGE_MAP()

 private:
  std::string m_strTemplateName;  // a copy of a template name given as text
};

// The procedure of framework dialogs: WM_INITDIALOG calls OnInitDialog; other messages take the
// object's message map through the window procedure.
INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// Creates the window of a parsed template joined to pWnd, with AfxDlgProc as its dialog procedure;
// FALSE, and pWnd without a window, when that fails.
BOOL AfxCreateDlgWindow(CWnd* pWnd, const OrvaDialogTemplate& t, HWND hParent, BOOL bModal);
