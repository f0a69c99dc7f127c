/*
 * Runs a frame window from creation to deletion: it loads menu and accelerators, refreshes the
 * items of a pop-up as it opens, and shares the client area between control bars and one pane. A
 * size change leads to RecalcLayout, where LayoutControlBars cuts strips off a rectangle and the
 * pane receives the remainder. Deactivation stores the focused child in m_hWndFocusSaved, and the
 * next focus message hands the focus back to it. Commands that the frame's own map does not handle
 * go on to the application object.
 */
#include "platform/afxwin/FrameWnd.h"
#include "platform/afxwin/CmdUI.h"
#include "platform/afxwin/DialogBar.h"
#include "platform/afxwin/Menu.h"
#include "platform/afxwin/WinApp.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_SETFOCUS()
ON_WM_ACTIVATE()
ON_WM_INITMENUPOPUP()
ON_WM_DESTROY()
END_MESSAGE_MAP()

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

BOOL CFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext)
{
  m_strTitle = lpszWindowName ? lpszWindowName : "";
  m_lpszMenuName = lpszMenuName;
  HMENU hMenu = nullptr;
  if (lpszMenuName) {
    hMenu = ::LoadMenuA(OrvaGetInstanceHandle(), lpszMenuName);
    if (!hMenu) return FALSE;
  }
  m_hMenuDefault = hMenu;
  // rectDefault holds CW_USEDEFAULT on the left and 0 on the right, and 0 minus CW_USEDEFAULT does
  // not fit in a LONG. That pair is therefore recognised and passed on as CW_USEDEFAULT, while a
  // rect from 10 to 210 gives a width of 200.
  int cx = rect.right == 0 && rect.left == CW_USEDEFAULT ? CW_USEDEFAULT : rect.right - rect.left;
  int cy = rect.bottom == 0 && rect.top == CW_USEDEFAULT ? CW_USEDEFAULT : rect.bottom - rect.top;
  // FWS_ADDTOTITLE is a framework flag kept in the style word, so it is masked out before the
  // style reaches window creation.
  if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle & ~FWS_ADDTOTITLE, rect.left, rect.top, cx,
                cy, (pParentWnd ? pParentWnd->m_hWnd : nullptr), hMenu, (LPVOID)pContext)) {
    if (hMenu) ::DestroyMenu(hMenu);
    m_hMenuDefault = nullptr;
    return FALSE;
  }
  return TRUE;
}

// Only the menu is essential here: if it cannot be loaded, Create fails and so does this call. A
// missing string leaves the title empty, and the result of LoadAccelTable is ignored, so a frame
// without accelerators is still a success.
BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
  char title[256] = "";
  ::LoadStringA(OrvaGetInstanceHandle(), nIDResource, title, sizeof title);
  // The string may hold more fields after a newline; the first is the title.
  for (char* p = title; *p; ++p)
    if (*p == '\n') {
      *p = 0;
      break;
    }
  if (!Create(nullptr, title, dwDefaultStyle, rectDefault, pParentWnd, MAKEINTRESOURCE(nIDResource), 0,
              pContext))
    return FALSE;
  LoadAccelTable(MAKEINTRESOURCE(nIDResource));
  return TRUE;
}

BOOL CFrameWnd::LoadAccelTable(LPCSTR lpszResourceName)
{
  // A frame takes one table only; a second call returns FALSE and the first table stays in use.
  if (m_hAccelTable) return FALSE;
  m_hAccelTable = ::LoadAcceleratorsA(OrvaGetInstanceHandle(), lpszResourceName);
  return m_hAccelTable != nullptr;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
  if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
  // A translated key is sent to the frame as a command message, so it takes the same route as a
  // menu choice. Messages outside the keyboard range skip the table lookup.
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hAccelTable)
    return ::TranslateAcceleratorA(m_hWnd, m_hAccelTable, pMsg);
  return FALSE;
}

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu)
{
  Default();
  // The system menu's items belong to the window manager, so no update handlers are asked about
  // them.
  if (bSysMenu || !pPopupMenu) return;
  CCmdUI state;
  state.m_pMenu = pPopupMenu;
  state.m_nIndexMax = UINT(pPopupMenu->GetMenuItemCount());
  // The frame's routing asks the active child (of an MDI frame) first.
  CFrameWnd* pTarget = this;
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    state.m_nID = pPopupMenu->GetMenuItemID(int(state.m_nIndex));
    if (state.m_nID == 0 || state.m_nID == UINT(-1)) continue;  // separators and pop-ups
    state.m_pSubMenu = nullptr;
    // Window-menu commands are left to the window manager.
    state.DoUpdate(pTarget, m_bAutoMenuEnable && state.m_nID < 0xF000);
    // A handler may have added or removed items.
    state.m_nIndexMax = UINT(pPopupMenu->GetMenuItemCount());
  }
}

// Destroying a window also destroys the menu attached to it at that moment. Putting m_hMenuDefault
// back first means that the frame's own menu is freed and a borrowed one survives; IsMenu guards
// against a default that has already been destroyed.
void CFrameWnd::OnDestroy()
{
  // A shared menu lent by a child stays alive: the frame's own menu goes with the window.
  if (m_hMenuDefault && ::GetMenu(m_hWnd) != m_hMenuDefault && ::IsMenu(m_hMenuDefault))
    ::SetMenu(m_hWnd, m_hMenuDefault);
  CWnd::OnDestroy();
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
  if (!cs.lpszClass) {
    WNDCLASSA wc;
    if (!::GetClassInfoA(nullptr, AFX_WNDFRAMEORVIEW_CLASS, &wc)) {
      // The background is written as the colour index plus one, the form a window class accepts in
      // place of a brush handle, so that colour index 0 is not taken for no brush.
      wc = WNDCLASSA{CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                     ::DefWindowProcA,
                     0,
                     0,
                     OrvaGetInstanceHandle(),
                     nullptr,
                     ::LoadCursorA(nullptr, IDC_ARROW),
                     (HBRUSH)(UINT_PTR)(COLOR_WINDOW + 1),
                     nullptr,
                     AFX_WNDFRAMEORVIEW_CLASS};
      ::RegisterClassA(&wc);
    }
    cs.lpszClass = AFX_WNDFRAMEORVIEW_CLASS;
  }
  return TRUE;
}

// An explicit nCmdShow is used as given. For -1, a main window started with SW_SHOWMAXIMIZED takes
// that value from the application on the first call; the stored value then becomes -1, so later
// calls choose SW_RESTORE for an iconic frame and SW_SHOW otherwise.
void CFrameWnd::ActivateFrame(int nCmdShow)
{
  if (nCmdShow == -1) {
    CWinApp* pApp = AfxGetApp();
    if (pApp && pApp->m_pMainWnd == this && pApp->m_nCmdShow != -1) {
      nCmdShow = pApp->m_nCmdShow;
      pApp->m_nCmdShow = -1;  // only the first time
    } else {
      nCmdShow = IsIconic() ? SW_RESTORE : SW_SHOW;
    }
  }
  ShowWindow(nCmdShow);
  if (IsWindowVisible() && !IsIconic()) BringWindowToTop();
}

void CFrameWnd::LayoutControlBars(CRect& rcRest)
{
  for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    // Children without a permanent C++ object, and those that are not control bars, come out as
    // null here and are passed over, as are hidden bars, which therefore take no space.
    auto* pBar = dynamic_cast<CControlBar*>(CWnd::FromHandlePermanent(h));
    if (!pBar || !pBar->IsWindowVisible()) continue;
    DWORD align = pBar->GetBarStyle() & CBRS_ALIGN_ANY;
    bool horz = (align & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0;
    // Only the thickness is used, cy for top and bottom bars and cx for left and right ones; the
    // length comes from rcRest.
    CSize size = pBar->CalcFixedLayout(TRUE, horz);
    CRect rc = rcRest;
    // With rcRest at 0,0,800,600, a top bar 28 high gets y 0 to 28 and rcRest then starts at 28. A
    // later left bar 100 wide gets x 0 to 100 and y 28 to 600. The min and max calls clip a bar to
    // the space left, so a small window does not turn rcRest inside out.
    if (align & CBRS_ALIGN_TOP) {
      rc.bottom = std::min(rcRest.bottom, rcRest.top + size.cy);
      rcRest.top = rc.bottom;
    } else if (align & CBRS_ALIGN_BOTTOM) {
      rc.top = std::max(rcRest.top, rcRest.bottom - size.cy);
      rcRest.bottom = rc.top;
    } else if (align & CBRS_ALIGN_LEFT) {
      rc.right = std::min(rcRest.right, rcRest.left + size.cx);
      rcRest.left = rc.right;
    } else if (align & CBRS_ALIGN_RIGHT) {
      rc.left = std::max(rcRest.left, rcRest.right - size.cx);
      rcRest.right = rc.left;
    } else {
      // A bar without an edge keeps its position and takes nothing from rcRest.
      continue;
    }
    pBar->MoveWindow(&rc);
  }
}

void CFrameWnd::RecalcLayout(BOOL bNotify)
{
  CRect rc;
  GetClientRect(&rc);
  LayoutControlBars(rc);
  // In an MDI frame the child with this id is the MDI client window, so the same step sizes it.
  if (CWnd* pPane = GetDlgItem(AFX_IDW_PANE_FIRST)) pPane->MoveWindow(&rc);
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  CWinApp* pApp = AfxGetApp();
  return pApp && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// The object ends with its window, so a frame must be allocated with new, and no member may be
// used after this call.
void CFrameWnd::PostNcDestroy()
{
  delete this;
}

void CFrameWnd::OnClose()
{
  DestroyWindow();
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy)
{
  CWnd::OnSize(nType, cx, cy);
  // A minimised frame has no useful client area, and a layout then would squeeze the bars and the
  // pane to nothing.
  if (nType != SIZE_MINIMIZED) RecalcLayout();
}

BOOL CFrameWnd::OnEraseBkgnd(CDC* pDC)
{
  // The pane covers the client area; erasing under it would only flicker.
  if (GetDlgItem(AFX_IDW_PANE_FIRST)) return TRUE;
  return CWnd::OnEraseBkgnd(pDC);
}

void CFrameWnd::OnSetFocus(CWnd* pOldWnd)
{
  // The saved child may have been destroyed or moved to another parent in the meantime, so the
  // handle is checked before it is used.
  if (m_hWndFocusSaved && ::IsWindow(m_hWndFocusSaved) && ::IsChild(m_hWnd, m_hWndFocusSaved)) {
    ::SetFocus(m_hWndFocusSaved);
    return;
  }
  if (CWnd* pPane = GetDlgItem(AFX_IDW_PANE_FIRST)) {
    pPane->SetFocus();
    return;
  }
  CWnd::OnSetFocus(pOldWnd);
}

void CFrameWnd::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
  if (nState == WA_INACTIVE) {
    HWND focus = ::GetFocus();
    // If the focus is on the frame itself or outside it, null is stored and OnSetFocus falls back
    // to the pane.
    m_hWndFocusSaved = ::IsChild(m_hWnd, focus) ? focus : nullptr;
  }
  CWnd::OnActivate(nState, pWndOther, bMinimized);
}
