/*
 * Builds dialog windows from templates and runs them modally or modelessly. Both ways go through
 * CreateFromTemplate, which parses the template and picks a parent, and then AfxCreateDlgWindow,
 * which joins the new window to its object; DoModal adds the owner search and the modal loop.
 * UpdateData moves values between object and controls, filling them in OnInitDialog and reading
 * them back in OnOK. Message boxes of the application are here too, with an owner and, where the
 * caller gave none, an icon chosen for them.
 */
#include "platform/afxwin/Dialog.h"

#include "platform/afx/Exception.h"
#include "platform/afxwin/WinApp.h"
#include "platform/base/ResourceFormats.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
ON_WM_CLOSE()
END_MESSAGE_MAP()

namespace {

BOOL ModalFilter(HWND hDlg, MSG* pMsg)
{
  return CWnd::WalkPreTranslateTree(hDlg, pMsg);
}

}  // namespace

INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_INITDIALOG) {
    // AfxCreateDlgWindow also serves windows that are not CDialogs, such as CDialogBar. For those
    // the cast gives null, and TRUE lets the dialog manager set the default focus.
    CDialog* pDlg = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hWnd));
    return pDlg ? pDlg->OnInitDialog() : TRUE;
  }
  return FALSE;
}

CDialog::CDialog() = default;

CDialog::CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd) : m_pParentWnd(pParentWnd)
{
  // A numeric ID travels as a pointer and must not be read as text, so this test comes first. Null
  // passes it too and leaves the help ID at 0.
  if (IS_INTRESOURCE(lpszTemplateName)) {
    m_lpszTemplateName = lpszTemplateName;
    m_nIDHelp = UINT(UINT_PTR(lpszTemplateName));
  } else if (lpszTemplateName) {
    // The text is copied because DoModal may use the name long after the caller's buffer is gone.
    m_strTemplateName = lpszTemplateName;
    m_lpszTemplateName = m_strTemplateName.c_str();
  }
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)), m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd)
{
}

CDialog::~CDialog()
{
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

BOOL CDialog::CreateFromTemplate(LPCSTR lpszTemplateName, LPCDLGTEMPLATEA lpTemplate, CWnd* pParentWnd,
                                 BOOL bModal, HWND hWndOwner)
{
  OrvaDialogTemplate t;
  HINSTANCE hInst = AfxGetResourceHandle();
  if (lpTemplate) {
    if (!OrvaParseDialogTemplate(lpTemplate, 0x10000, t)) return FALSE;
  } else if (!lpszTemplateName || !OrvaLoadDialogTemplate(hInst, lpszTemplateName, t)) {
    return FALSE;
  }
  // An explicit owner wins over the parent object. The main window is the last resort, and only
  // for templates that are not WS_CHILD.
  HWND hParent = hWndOwner ? hWndOwner : (pParentWnd ? pParentWnd->m_hWnd : nullptr);
  if (!hParent && !(t.style & WS_CHILD)) {
    CWnd* pMain = AfxGetMainWnd();
    hParent = pMain ? pMain->m_hWnd : nullptr;
  }
  return CreateFromParsed(t, hParent, bModal);
}

BOOL CDialog::CreateFromParsed(const OrvaDialogTemplate& t, HWND hParent, BOOL bModal)
{
  return AfxCreateDlgWindow(this, t, hParent, bModal);
}

BOOL AfxCreateDlgWindow(CWnd* pWnd, const OrvaDialogTemplate& t, HWND hParent, BOOL bModal)
{
  // The hook joins the window being created to pWnd, so it must surround this one creation
  // closely. It is removed before the result is tested, so a failure cannot leave it in place for
  // the next window.
  AfxHookWindowCreate(pWnd);
  HWND hWnd = OrvaCreateDialogFromTemplate(AfxGetResourceHandle(), t, hParent, AfxDlgProc, 0, bModal);
  AfxUnhookWindowCreate();
  if (!hWnd) {
    // Creation can fail after the handle was already joined; pWnd must not keep it.
    if (pWnd->m_hWnd) pWnd->Detach();
    return FALSE;
  }
  return TRUE;
}

BOOL CDialog::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd)
{
  if (!IS_INTRESOURCE(lpszTemplateName) && lpszTemplateName) {
    m_strTemplateName = lpszTemplateName;
    lpszTemplateName = m_strTemplateName.c_str();
  }
  m_lpszTemplateName = lpszTemplateName;
  // A help ID set earlier, by the constructor or SetHelpID, is kept.
  if (IS_INTRESOURCE(lpszTemplateName) && !m_nIDHelp) m_nIDHelp = UINT(UINT_PTR(lpszTemplateName));
  if (pParentWnd) m_pParentWnd = pParentWnd;
  return CreateFromTemplate(lpszTemplateName, nullptr, m_pParentWnd, FALSE, nullptr);
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
  return Create(MAKEINTRESOURCE(nIDTemplate), pParentWnd);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATEA lpDialogTemplate, CWnd* pParentWnd)
{
  if (pParentWnd) m_pParentWnd = pParentWnd;
  return CreateFromTemplate(nullptr, lpDialogTemplate, m_pParentWnd, FALSE, nullptr);
}

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATEA lpDialogTemplate, CWnd* pParentWnd)
{
  // Only the pointer is stored, so the template must stay in memory until DoModal has used it. It
  // takes precedence over a template name.
  m_lpDialogTemplate = lpDialogTemplate;
  if (pParentWnd) m_pParentWnd = pParentWnd;
  return TRUE;
}

HWND CDialog::PreModal()
{
  // The search climbs from a child window to its top-level window, because the owner is disabled
  // while the dialog runs and disabling a mere child would leave the rest of its window active.
  CWnd* pParent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
  HWND h = pParent ? pParent->m_hWnd : nullptr;
  while (h && (::GetWindowLongA(h, GWL_STYLE) & WS_CHILD)) h = ::GetParent(h);
  return h;
}

INT_PTR CDialog::DoModal()
{
  HWND hOwner = PreModal();
  // -1 reports that no dialog was shown, and differs from IDOK (1) and IDCANCEL (2).
  if (!CreateFromTemplate(m_lpszTemplateName, m_lpDialogTemplate, m_pParentWnd, TRUE, hOwner)) return -1;
  HWND hWnd = m_hWnd;
  return OrvaRunModalDialog(hWnd, hOwner, ModalFilter);
}

void CDialog::EndDialog(int nResult)
{
  ::EndDialog(m_hWnd, nResult);
}

BOOL CDialog::OnInitDialog()
{
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK()
{
  // A failed validation leaves the dialog open for the user to correct the entry.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel()
{
  EndDialog(IDCANCEL);
}

void CDialog::OnClose()
{
  Default();
}

LRESULT CDialog::OnCommandHelp(WPARAM, LPARAM)
{
  return 0;
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
  // Only keyboard messages for this dialog or its children go to IsDialogMessage; others are left
  // to the normal dispatch.
  if (!m_hWnd || pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST) return FALSE;
  if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd)) return FALSE;
  return ::IsDialogMessageA(m_hWnd, pMsg);
}

// ---- CWnd members that belong to dialogs

int CWnd::GetDlgItemText(int nID, CString& rString) const
{
  HWND h = ::GetDlgItem(m_hWnd, nID);
  // Emptied before the control is tested, so a missing control gives an empty string and 0 rather
  // than old text.
  rString.Empty();
  if (!h) return 0;
  int n = ::GetWindowTextLengthA(h);
  ::GetWindowTextA(h, rString.GetBuffer(n + 1), n + 1);
  rString.ReleaseBuffer();
  return rString.GetLength();
}

int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const
{
  // The buttons' IDs must be consecutive. The first checked one is returned, or 0 when none is.
  for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
    if (::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED) return id;
  return 0;
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
  CDataExchange dx(this, bSaveAndValidate);
  // A CUserException is how a failed exchange stops; it is deleted here and becomes FALSE. Other
  // exceptions pass to the caller.
  try {
    DoDataExchange(&dx);
  } catch (CUserException* e) {
    e->Delete();
    return FALSE;
  }
  return TRUE;
}

// ---- message boxes of the application

int CWinApp::DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt)
{
  HWND hOwner = ::GetActiveWindow();
  if (!hOwner && m_pMainWnd) hOwner = m_pMainWnd->m_hWnd;
  // Boxes without an icon get the one that suits their buttons.
  if (!(nType & MB_ICONMASK)) {
    // Other button sets, such as MB_RETRYCANCEL, stay without an icon.
    UINT kind = nType & MB_TYPEMASK;
    if (kind == MB_OK || kind == MB_OKCANCEL)
      nType |= MB_ICONEXCLAMATION;
    else if (kind == MB_YESNO || kind == MB_YESNOCANCEL)
      nType |= MB_ICONQUESTION;
  }
  return ::MessageBoxA(hOwner, lpszPrompt, m_pszAppName ? m_pszAppName : "", nType);
}

int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT nIDHelp)
{
  if (CWinApp* pApp = AfxGetApp()) return pApp->DoMessageBox(lpszText, nType, nIDHelp);
  return ::MessageBoxA(::GetActiveWindow(), lpszText, AfxGetAppName(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
  CString text;
  text.LoadString(nIDPrompt);
  // UINT(-1) means that no help ID was given; the ID of the text is used instead.
  if (nIDHelp == UINT(-1)) nIDHelp = nIDPrompt;
  return AfxMessageBox((LPCSTR)text, nType, nIDHelp);
}
