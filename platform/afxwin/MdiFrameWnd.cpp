/*
 * Implements an MDI frame and its child frames. The frame's OnCreate makes the MDICLIENT window,
 * which has to exist before a child can be created inside it. Commands and accelerators are
 * offered to the active child before the frame, and both classes send unhandled messages to the
 * MDI versions of the default window procedure. The menu bar follows activation: a child puts up
 * its m_hMenuShared through WM_MDISETMENU, and the frame's m_hMenuDefault comes back when no child
 * supplies a menu.
 */
#include "platform/afxwin/MdiFrameWnd.h"
#include "platform/afxwin/Menu.h"
#include "platform/afxwin/WinApp.h"

IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
ON_WM_CREATE()
ON_WM_SETFOCUS()
ON_COMMAND_RANGE(ID_WINDOW_ARRANGE, ID_WINDOW_TILE_VERT, OnWindowCommand)
END_MESSAGE_MAP()

BOOL CMDIFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                             CCreateContext* pContext)
{
  return CFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext);
}

int CMDIFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
  if (CFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
  HMENU bar = ::GetMenu(m_hWnd);
  HMENU window = bar ? GetWindowMenuPopup(bar) : nullptr;
  // Returning -1 makes window creation fail, so a frame does not stay open without its client
  // window.
  return CreateClient(lpCreateStruct, CMenu::FromHandle(window)) ? 0 : -1;
}

void CMDIFrameWnd::OnSetFocus(CWnd* pOldWnd)
{
  HWND hSaved = m_hWndFocusSaved;
  // The saved handle is good for one use; a later focus message without a new deactivation goes to
  // the MDI client.
  m_hWndFocusSaved = nullptr;
  CMDIChildWnd* pActive = MDIGetActive();
  HWND hActive = pActive ? pActive->m_hWnd : nullptr;
  BOOL bInClient = hSaved && m_hWndMDIClient && ::IsChild(m_hWndMDIClient, hSaved);
  BOOL bInActive = hSaved && hActive && (hSaved == hActive || ::IsChild(hActive, hSaved));
  // A saved window is accepted inside the active child, or outside the MDI client altogether, such
  // as a control bar. If an edit control in child A was saved and child B has become active since,
  // the control is refused and the focus goes to the MDI client, which passes it to B.
  if (hSaved && ::IsWindow(hSaved) && ::IsChild(m_hWnd, hSaved) && (bInActive || !bInClient)) {
    ::SetFocus(hSaved);
    return;
  }
  if (m_hWndMDIClient) {
    ::SetFocus(m_hWndMDIClient);
    return;
  }
  CWnd::OnSetFocus(pOldWnd);
}

BOOL CMDIFrameWnd::CreateClient(LPCREATESTRUCT, CMenu* pWindowMenu)
{
  // The client numbers the child entries of the Window menu from AFX_IDM_FIRST_MDICHILD upwards,
  // and OnCommand tests against the same value. The menu handle may be null.
  CLIENTCREATESTRUCT ccs = {(pWindowMenu ? pWindowMenu->m_hMenu : nullptr), AFX_IDM_FIRST_MDICHILD};
  CRect rc;
  GetClientRect(&rc);
  // The pane id is what lets RecalcLayout and OnEraseBkgnd of CFrameWnd find the client window, so
  // the size given here lasts only until the next layout.
  m_hWndMDIClient = ::CreateWindowExA(
    WS_EX_CLIENTEDGE, "MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0,
    rc.Width(), rc.Height(), m_hWnd, (HMENU)(UINT_PTR)AFX_IDW_PANE_FIRST, OrvaGetInstanceHandle(), &ccs);
  return m_hWndMDIClient != nullptr;
}

// Finds the pop-up that is to list the open children. For File, Edit, Window, Help it looks at
// Help first and then stops at Window, which holds a command from ID_WINDOW_NEW to
// ID_WINDOW_SPLIT. If no pop-up has such a command, the second entry from the right is taken,
// index 2 of these 4; a bar with fewer than two entries gives null.
HMENU CMDIFrameWnd::GetWindowMenuPopup(HMENU hMenuBar)
{
  int n = ::GetMenuItemCount(hMenuBar);
  for (int i = n - 1; i >= 0; --i) {
    HMENU sub = ::GetSubMenu(hMenuBar, i);
    if (!sub) continue;
    for (int j = 0; j < ::GetMenuItemCount(sub); ++j) {
      UINT id = ::GetMenuItemID(sub, j);
      if (id >= ID_WINDOW_NEW && id <= ID_WINDOW_SPLIT) return sub;
    }
  }
  return n >= 2 ? ::GetSubMenu(hMenuBar, n - 2) : nullptr;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* pbMaximized) const
{
  if (!m_hWndMDIClient) return nullptr;
  // The client window fills in *pbMaximized itself; without a client the variable is left as it
  // was.
  HWND h = (HWND)::SendMessageA(m_hWndMDIClient, WM_MDIGETACTIVE, 0, (LPARAM)pbMaximized);
  CWnd* pWnd = CWnd::FromHandlePermanent(h);
  // The class is checked before the cast, so an active window that is not a CMDIChildWnd counts as
  // no active child.
  return pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CMDIChildWnd)) ? static_cast<CMDIChildWnd*>(pWnd) : nullptr;
}

// Returns the frame menu that was replaced. The second menu is the pop-up that receives the list
// of children.
CMenu* CMDIFrameWnd::MDISetMenu(CMenu* pFrameMenu, CMenu* pWindowMenu)
{
  HMENU old = (HMENU)::SendMessageA(m_hWndMDIClient, WM_MDISETMENU,
                                    (WPARAM)(pFrameMenu ? pFrameMenu->m_hMenu : nullptr),
                                    (LPARAM)(pWindowMenu ? pWindowMenu->m_hMenu : nullptr));
  return CMenu::FromHandle(old);
}

void CMDIFrameWnd::OnUpdateFrameMenu(HMENU hMenuAlt)
{
  CMDIChildWnd* pActive = MDIGetActive();
  // An active child makes the choice, since it may have a menu of its own; hMenuAlt still takes
  // precedence there.
  if (pActive) {
    pActive->OnUpdateFrameMenu(TRUE, pActive, hMenuAlt);
    return;
  }
  HMENU menu = hMenuAlt ? hMenuAlt : m_hMenuDefault;
  if (menu && ::IsMenu(menu))
    ::SendMessageA(m_hWndMDIClient, WM_MDISETMENU, (WPARAM)menu, (LPARAM)GetWindowMenuPopup(menu));
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame()
{
  CMDIChildWnd* pActive = MDIGetActive();
  return pActive ? static_cast<CFrameWnd*>(pActive) : this;
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
  // The active child (and its view) first.
  CMDIChildWnd* pActive = MDIGetActive();
  // The qualified call asks the child's map alone. CFrameWnd::OnCmdMsg would go on to the
  // application, which would then come before this frame; as written, the order is child, frame,
  // application.
  if (pActive && pActive->CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* pMsg)
{
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
    CMDIChildWnd* pActive = MDIGetActive();
    // The child's table is searched first, but the command is sent to the frame, whose OnCmdMsg
    // leads it back to the active child. Only keys found in neither table are tried as MDI system
    // keys such as Ctrl+F4.
    if (pActive && pActive->m_hAccelTable && ::TranslateAcceleratorA(m_hWnd, pActive->m_hAccelTable, pMsg))
      return TRUE;
    if (m_hAccelTable && ::TranslateAcceleratorA(m_hWnd, m_hAccelTable, pMsg)) return TRUE;
    if (pActive && ::TranslateMDISysAccel(m_hWndMDIClient, pMsg)) return TRUE;
  }
  return FALSE;
}

BOOL CMDIFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
  // The Window menu's child entries and the maximised child's bar buttons belong to the MDI client.
  UINT id = LOWORD(wParam);
  // A zero lParam marks a menu or accelerator command, so a control that happens to have a high id
  // still takes the normal path.
  if (lParam == 0 && (id >= 0xF000 || id >= AFX_IDM_FIRST_MDICHILD)) {
    DefWindowProc(WM_COMMAND, wParam, lParam);
    return TRUE;
  }
  return CFrameWnd::OnCommand(wParam, lParam);
}

LRESULT CMDIFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
  // DefFrameProc needs the client handle to act on the child list and on the buttons of a
  // maximised child, which is why OnCommand sends those ids here.
  return ::DefFrameProcA(m_hWnd, m_hWndMDIClient, message, wParam, lParam);
}

void CMDIFrameWnd::OnWindowCommand(UINT nID)
{
  switch (nID) {
    case ID_WINDOW_ARRANGE:
      MDIIconArrange();
      break;
    case ID_WINDOW_CASCADE:
      MDICascade();
      break;
    case ID_WINDOW_TILE_HORZ:
      MDITile(MDITILE_HORIZONTAL);
      break;
    case ID_WINDOW_TILE_VERT:
      MDITile(MDITILE_VERTICAL);
      break;
    default:
      break;
  }
}

// ---- child frames

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
ON_WM_MDIACTIVATE()
ON_WM_DESTROY()
ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CMDIChildWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                          CMDIFrameWnd* pParentWnd, CCreateContext* pContext)
{
  // Without a parent the main window is tried; if that is not an MDI frame the cast gives null and
  // creation fails.
  if (!pParentWnd) pParentWnd = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
  if (!pParentWnd || !pParentWnd->m_hWndMDIClient) return FALSE;
  m_strTitle = lpszWindowName ? lpszWindowName : "";
  CREATESTRUCT cs = {(LPVOID)pContext,
                     OrvaGetInstanceHandle(),
                     nullptr,
                     pParentWnd->m_hWndMDIClient,
                     0,
                     0,
                     0,
                     0,
                     LONG(dwStyle),
                     lpszWindowName,
                     lpszClassName,
                     WS_EX_MDICHILD};
  // Of the changes made by PreCreateWindow, the class, the style and the extended style are used
  // below; position, size and title come from the arguments.
  if (!PreCreateWindow(cs)) return FALSE;
  // The same test for rectDefault as in CFrameWnd::Create, needed again because this method does
  // not go through it.
  int cx = rect.right == 0 && rect.left == CW_USEDEFAULT ? CW_USEDEFAULT : rect.right - rect.left;
  int cy = rect.bottom == 0 && rect.top == CW_USEDEFAULT ? CW_USEDEFAULT : rect.bottom - rect.top;
  // The child's own PreCreateWindow has run: CWnd::CreateEx would ask it again, so create here.
  return CWnd::CreateEx(WS_EX_MDICHILD | cs.dwExStyle, cs.lpszClass, lpszWindowName,
                        DWORD(cs.style) & ~FWS_ADDTOTITLE, rect.left, rect.top, cx, cy,
                        pParentWnd->m_hWndMDIClient, nullptr, (LPVOID)pContext);
}

BOOL CMDIChildWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                             CCreateContext* pContext)
{
  char title[256] = "";
  ::LoadStringA(OrvaGetInstanceHandle(), nIDResource, title, sizeof title);
  for (char* p = title; *p; ++p)
    if (*p == '\n') {
      *p = 0;
      break;
    }
  // A menu that was set beforehand is kept. Loading has to come before Create, because the child
  // can be activated while it is being created and OnMDIActivate then needs the handle.
  if (!m_hMenuShared) m_hMenuShared = ::LoadMenuA(OrvaGetInstanceHandle(), MAKEINTRESOURCE(nIDResource));
  LoadAccelTable(MAKEINTRESOURCE(nIDResource));
  // A parent that is not an MDI frame becomes null here, and Create then turns to the main window.
  return Create(nullptr, title, dwDefaultStyle, rectDefault, dynamic_cast<CMDIFrameWnd*>(pParentWnd),
                pContext);
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const
{
  // The child's parent is the MDI client, and the frame is one level above that.
  HWND client = ::GetParent(m_hWnd);
  CWnd* pFrame = CWnd::FromHandlePermanent(::GetParent(client));
  return dynamic_cast<CMDIFrameWnd*>(pFrame);
}

LRESULT CMDIChildWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
  return ::DefMDIChildProcA(m_hWnd, message, wParam, lParam);
}

BOOL CMDIChildWnd::PreTranslateMessage(MSG* pMsg)
{
  // The MDI frame translates the child's accelerators.
  return FALSE;
}

// On a switch from child A to B, A is called with bActive FALSE and B as pActiveWnd and does
// nothing, then B puts up its own menu. When the last child is deactivated pActiveWnd is null, so
// the frame's default menu returns. A child without a shared menu uses the default as well.
void CMDIChildWnd::OnUpdateFrameMenu(BOOL bActive, CWnd* pActiveWnd, HMENU hMenuAlt)
{
  CMDIFrameWnd* pFrame = GetMDIFrame();
  if (!pFrame) return;
  HMENU menu = hMenuAlt;
  if (!menu) menu = bActive && m_hMenuShared ? m_hMenuShared : pFrame->m_hMenuDefault;
  if (!bActive && pActiveWnd) return;  // the child being activated puts up its own
  if (menu && ::IsMenu(menu))
    ::SendMessageA(pFrame->m_hWndMDIClient, WM_MDISETMENU, (WPARAM)menu,
                   (LPARAM)pFrame->GetWindowMenuPopup(menu));
}

void CMDIChildWnd::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd)
{
  // The default MDI child procedure handles the activation before the menu is changed.
  Default();
  OnUpdateFrameMenu(bActivate, pActivateWnd, nullptr);
}

void CMDIChildWnd::OnDestroy()
{
  // The shared menu belongs to the kind of child, not to the frame's bar.
  CFrameWnd::OnDestroy();
  CMDIFrameWnd* pFrame = GetMDIFrame();
  if (pFrame) {
    HWND active = (HWND)::SendMessageA(pFrame->m_hWndMDIClient, WM_MDIGETACTIVE, 0, 0);
    // The frame must not go on showing the menu of a child that is being destroyed. If another
    // child is already active, its menu is left in place.
    if (!active || active == m_hWnd) {
      HMENU menu = pFrame->m_hMenuDefault;
      if (menu && ::IsMenu(menu))
        ::SendMessageA(pFrame->m_hWndMDIClient, WM_MDISETMENU, (WPARAM)menu,
                       (LPARAM)pFrame->GetWindowMenuPopup(menu));
    }
  }
}

void CMDIChildWnd::OnSize(UINT nType, int cx, int cy)
{
  // WM_SIZE must reach DefMDIChildProc, which looks after the maximised state of the children;
  // Default leads there through this class's DefWindowProc.
  Default();
  if (nType != SIZE_MINIMIZED) RecalcLayout();
}
