/*
 * Sizes control bars, creates dialog bars from templates and connects their controls to the frame
 * window. Commands from the controls are sent on to the parent frame, and the idle message runs
 * through the child windows to refresh their states. Creation turns the template into a child
 * window, measures it and then has the frame lay itself out again.
 */
#include "platform/afxwin/DialogBar.h"
#include "platform/afxwin/CmdUI.h"
#include "platform/afxwin/Dialog.h"
#include "platform/afxwin/FrameWnd.h"
#include "platform/afxwin/WinApp.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
  CSize size = m_sizeDefault;
  if (bStretch) {
    CRect rc;
    if (CWnd* pParent = GetParent()) pParent->GetClientRect(&rc);
    if (bHorz)
      size.cx = rc.Width();
    else
      size.cy = rc.Height();
  }
  return size;
}

void CControlBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
  if (!pTarget) return;
  for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    UINT nID = UINT(::GetDlgCtrlID(h)) & 0xFFFF;
    // Controls without a command of their own are skipped. A static with ID -1 becomes 0xFFFF
    // after the mask.
    if (nID == 0 || nID == 0xFFFF) continue;
    // Only push buttons are disabled for want of a handler.
    BOOL bDisable = FALSE;
    if (bDisableIfNoHndler && (::SendMessageA(h, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON)) {
      // The low four bits of a button's style hold its type, so check boxes, radio buttons and
      // group boxes are not disabled here.
      DWORD type = DWORD(::GetWindowLongA(h, GWL_STYLE)) & 0x0F;
      bDisable = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW;
    }
    CCmdUI state;
    state.m_nID = nID;
    state.m_pOther = CWnd::FromHandle(h);
    state.DoUpdate(pTarget, bDisable);
  }
}

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
    case WM_COMMAND:
      // The controls' commands are the frame's.
      if (CWnd* pOwner = GetParentFrame()) return pOwner->SendMessage(WM_COMMAND, wParam, lParam);
      break;
    case WM_IDLEUPDATECMDUI:
      if (IsWindowVisible()) {
        CFrameWnd* pFrame = GetParentFrame();
        if (pFrame) OnUpdateCmdUI(pFrame, pFrame->m_bAutoMenuEnable);
      }
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

CDialogBar::~CDialogBar()
{
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

BOOL CDialogBar::Create(CWnd* pParentWnd, LPCSTR lpszTemplateName, UINT nStyle, UINT nID)
{
  OrvaDialogTemplate t;
  if (!pParentWnd || !OrvaLoadDialogTemplate(AfxGetResourceHandle(), lpszTemplateName, t)) return FALSE;
  // Keeps the docking edge and the four border bits (0x0F00 together). CBRS_TOP, 0x2800, passes
  // whole, while window styles such as WS_VISIBLE are dropped.
  m_dwStyle = nStyle & (CBRS_ALIGN_ANY | 0x0F00);
  t.style = (t.style & ~(WS_POPUP | WS_CAPTION | WS_THICKFRAME | DS_MODALFRAME | WS_SYSMENU)) | WS_CHILD |
            (nStyle & WS_VISIBLE);
  t.x = t.y = 0;
  if (!AfxCreateDlgWindow(this, t, pParentWnd->m_hWnd, FALSE)) return FALSE;
  ::SetWindowLongA(m_hWnd, GWL_ID, LONG(nID));
  // Templates are measured in dialog units, so the size in pixels is read from the finished
  // window. It must be stored before RecalcLayout, since CalcFixedLayout starts from it.
  CRect rc;
  GetWindowRect(&rc);
  m_sizeDefault = rc.Size();
  if (nStyle & WS_VISIBLE) ShowWindow(SW_SHOWNA);
  if (CFrameWnd* pFrame = dynamic_cast<CFrameWnd*>(pParentWnd)) pFrame->RecalcLayout();
  return TRUE;
}

BOOL CDialogBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID)
{
  return Create(pParentWnd, MAKEINTRESOURCE(nIDTemplate), nStyle, nID);
}
