/*
 * Binds window handles to C++ objects and routes window messages to their handlers. The creation
 * hook or SubclassWindow enters the object in a shared handle map and swaps in AfxWndProc, which
 * finds the object and calls WindowProc. OnWndMsg then looks up the message map and unpacks the
 * parameters for the handler; what stays unhandled goes to the window's earlier procedure or the
 * system default. Thread-local variables carry the object under creation and the message in
 * progress. When the window goes, OnNcDestroy detaches the object and calls PostNcDestroy, with
 * DestroyedHook as the fallback.
 */
#include "platform/afxwin/Wnd.h"
#include "platform/afxwin/CmdUI.h"
#include "platform/afxwin/Controls.h"
#include "platform/afxwin/Menu.h"
#include "platform/afx/WinThread.h"
#include "platform/afxwin/FrameWnd.h"
#include "platform/afxwin/WinApp.h"
#include "platform/user/DispatchDepth.h"
#include "platform/user/DragDrop.h"
#include "platform/user/WindowHooks.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
ON_WM_NCDESTROY()
ON_WM_DRAWITEM()
ON_WM_MEASUREITEM()
END_MESSAGE_MAP()

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

namespace {

// Finds objects by handle, under one lock for all threads. Permanent objects belong to the
// program; temporary wrappers and scroll bar objects belong to the maps and are deleted by
// DestroyedHook.
struct HandleMaps {
  std::recursive_mutex lock;
  std::unordered_map<HWND, CWnd*> permanent;
  std::unordered_map<HWND, CWnd*> temporary;
  // Scroll bar objects over controls whose own object, if any, is not one (scroll messages' senders).
  std::unordered_map<HWND, CScrollBar*> scrollBars;
};

HandleMaps& Maps()
{
  static HandleMaps maps;
  return maps;
}

// The control a scroll message names, as a scroll bar object: its own object when that is one, else
// one over its handle that lives as long as the control; nullptr for a window's own scroll bars.
CScrollBar* ScrollBarFromHandle(HWND hWnd)
{
  if (!hWnd || !::IsWindow(hWnd)) return nullptr;
  HandleMaps& maps = Maps();
  std::lock_guard<std::recursive_mutex> guard(maps.lock);
  auto it = maps.permanent.find(hWnd);
  if (it != maps.permanent.end())
    if (auto* pBar = dynamic_cast<CScrollBar*>(it->second)) return pBar;
  CScrollBar*& pBar = maps.scrollBars[hWnd];
  if (!pBar) {
    pBar = new CScrollBar;
    pBar->m_hWnd = hWnd;
  }
  return pBar;
}

// The object whose window is being created on this thread.
thread_local CWnd* t_pWndInit = nullptr;
// The message each window procedure call is handling, for Default() and GetCurrentMessage().
thread_local MSG t_current = {};

// Runs while a window is being created and joins it to the object waiting in t_pWndInit. The
// pointer is cleared before attaching, so windows created from within this one's creation do not
// attach to the same object.
void CreatingHook(HWND hWnd, CREATESTRUCTA* pcs)
{
  CWnd* pWnd = t_pWndInit;
  if (!pWnd) return;
  t_pWndInit = nullptr;
  pWnd->Attach(hWnd);
  WNDPROC old = (WNDPROC)::SetWindowLongPtrA(hWnd, GWL_WNDPROC, (LONG_PTR)AfxWndProc);
  // Keeping AfxWndProc itself here would make DefWindowProc call back into the same object without
  // end.
  if (old != AfxWndProc) pWnd->m_pfnSuper = old;
}

// Cleans up after a destroyed window. Map entries are looked up and taken out under the lock, but
// the objects are deleted after it is released, so their destructors and PostNcDestroy run without
// holding it.
void DestroyedHook(HWND hWnd)
{
  HandleMaps& maps = Maps();
  CWnd* temp = nullptr;
  CScrollBar* bar = nullptr;
  CWnd* perm = nullptr;
  {
    std::lock_guard<std::recursive_mutex> guard(maps.lock);
    auto it = maps.temporary.find(hWnd);
    if (it != maps.temporary.end()) {
      temp = it->second;
      maps.temporary.erase(it);
    }
    auto bt = maps.scrollBars.find(hWnd);
    if (bt != maps.scrollBars.end()) {
      bar = bt->second;
      maps.scrollBars.erase(bt);
    }
    auto pt = maps.permanent.find(hWnd);
    if (pt != maps.permanent.end()) perm = pt->second;
  }
  for (CWnd* p : {temp, static_cast<CWnd*>(bar)})
    if (p) {
      p->m_hWnd = nullptr;
      delete p;
    }
  // An object whose class did not pass WM_NCDESTROY on is let go here.
  if (perm) {
    // Detach comes first because PostNcDestroy may delete the object, as CView's does.
    perm->Detach();
    perm->PostNcDestroy();
  }
}

BOOL PreTranslateHook(CWinThread* pThread, MSG* pMsg)
{
  // An accelerator's command runs in here: the loops it runs are nested as a dispatched message's are.
  OrvaDispatchLevel level;
  CWnd* pMainWnd = pThread->GetMainWnd();
  if (CWnd::WalkPreTranslateTree(pMainWnd ? pMainWnd->m_hWnd : nullptr, pMsg)) return TRUE;
  // Messages of other top-level windows (modeless dialogs) get a last chance at the main window.
  if (pMainWnd && pMainWnd->m_hWnd && pMsg->hwnd && ::IsWindow(pMsg->hwnd)) {
    // The top-level window is found by handle: a wrapper made here would live as long as the window.
    HWND hTop = pMsg->hwnd;
    while (hTop && (::GetWindowLongA(hTop, GWL_STYLE) & WS_CHILD)) hTop = ::GetParent(hTop);
    // If the top-level window is the main window, the walk above has already offered it the
    // message.
    if (hTop != pMainWnd->m_hWnd) return pMainWnd->PreTranslateMessage(pMsg);
  }
  return FALSE;
}

void DispatchHook(const MSG* pMsg)
{
  ::TranslateMessage(pMsg);
  ::DispatchMessageA(pMsg);
}

// A deque keeps its elements in place when it grows at the end, so the c_str pointers that
// AfxRegisterWndClass has handed out stay valid. A vector would move them.
std::deque<std::string>& ClassNames()
{
  static std::deque<std::string> names;
  return names;
}

void RegisterFrameworkClass(LPCSTR name, UINT style, HBRUSH hbr)
{
  WNDCLASSA wc;
  if (::GetClassInfoA(nullptr, name, &wc)) return;
  wc = WNDCLASSA{
    style, ::DefWindowProcA, 0,   0, OrvaGetInstanceHandle(), nullptr, ::LoadCursorA(nullptr, IDC_ARROW),
    hbr,   nullptr,          name};
  ::RegisterClassA(&wc);
}

}  // namespace

// Installs the hooks once per process, however many callers ask. CreateEx and SubclassWindow call
// it themselves, so they do not depend on an application object.
void AfxInitWindowLayer()
{
  static std::once_flag once;
  std::call_once(once, [] {
    OrvaSetWindowCreateHooks(ORVA_WINDOW_CREATE_HOOKS{CreatingHook, DestroyedHook});
    AfxSetWindowHooks(AFX_WINDOW_HOOKS{PreTranslateHook, DispatchHook});
  });
}

// Names a class after its parameters, so equal requests share one class. With style CS_DBLCLKS,
// which is 8, and no cursor, brush or icon, the name is Afx:8:0:0:0. The returned pointer belongs
// to ClassNames and must not be freed.
LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
  char name[128];
  std::snprintf(name, sizeof name, "Afx:%x:%llx:%llx:%llx", nClassStyle,
                (unsigned long long)(UINT_PTR)hCursor, (unsigned long long)(UINT_PTR)hbrBackground,
                (unsigned long long)(UINT_PTR)hIcon);
  for (const std::string& n : ClassNames())
    if (n == name) return n.c_str();
  WNDCLASSA wc = {nClassStyle, ::DefWindowProcA, 0,       0,   OrvaGetInstanceHandle(), hIcon,
                  hCursor,     hbrBackground,    nullptr, name};
  ClassNames().push_back(name);
  ::RegisterClassA(&wc);
  return ClassNames().back().c_str();
}

// Window procedure for windows with a permanent object; others fall through to the system default.
// The message is kept in t_current for Default and restored afterwards, because a handler that
// sends another message re-enters here and would otherwise lose its own.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
  CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
  if (!pWnd) return ::DefWindowProcA(hWnd, nMsg, wParam, lParam);
  MSG saved = t_current;
  t_current = MSG{hWnd, nMsg, wParam, lParam, 0, {0, 0}};
  LRESULT result = pWnd->WindowProc(nMsg, wParam, lParam);
  // pWnd may have been deleted by now, as after WM_NCDESTROY, so it is not used from here on.
  t_current = saved;
  return result;
}

// Stores the handle without entering it in a map, so an object made this way does not own the
// window.
CWnd::CWnd(HWND hWnd) : m_hWnd(hWnd) {}

// Destroys the window only when the map says this object is its permanent one. Derived parts are
// already gone here, so virtual calls made during the destruction reach CWnd's versions; a class
// that needs its own overrides then must destroy the window earlier.
CWnd::~CWnd()
{
  if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
    if (::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
    Detach();
  }
}

CWnd* PASCAL CWnd::FromHandlePermanent(HWND hWnd)
{
  if (!hWnd) return nullptr;
  HandleMaps& maps = Maps();
  std::lock_guard<std::recursive_mutex> guard(maps.lock);
  auto it = maps.permanent.find(hWnd);
  return it == maps.permanent.end() ? nullptr : it->second;
}

// Returns the permanent object if there is one, else a temporary wrapper kept until the window is
// destroyed. Callers must not delete the wrapper, nor expect it to be of a derived class.
CWnd* PASCAL CWnd::FromHandle(HWND hWnd)
{
  if (!hWnd || !::IsWindow(hWnd)) return nullptr;
  HandleMaps& maps = Maps();
  std::lock_guard<std::recursive_mutex> guard(maps.lock);
  auto it = maps.permanent.find(hWnd);
  if (it != maps.permanent.end()) return it->second;
  auto tt = maps.temporary.find(hWnd);
  if (tt != maps.temporary.end()) return tt->second;
  CWnd* p = new CWnd;
  p->m_hWnd = hWnd;
  maps.temporary[hWnd] = p;
  return p;
}

// Fails on a null handle or when the object already holds a window, so an object must be detached
// before it is reused.
BOOL CWnd::Attach(HWND hWndNew)
{
  if (!hWndNew || m_hWnd) return FALSE;
  HandleMaps& maps = Maps();
  std::lock_guard<std::recursive_mutex> guard(maps.lock);
  m_hWnd = hWndNew;
  maps.permanent[hWndNew] = this;
  return TRUE;
}

HWND CWnd::Detach()
{
  HWND h = m_hWnd;
  if (h) {
    HandleMaps& maps = Maps();
    std::lock_guard<std::recursive_mutex> guard(maps.lock);
    auto it = maps.permanent.find(h);
    // Another object may be the permanent one for this handle; its entry stays.
    if (it != maps.permanent.end() && it->second == this) maps.permanent.erase(it);
  }
  m_hWnd = nullptr;
  return h;
}

// Takes over an existing window. PreSubclassWindow runs after the object has its handle but before
// the procedure is swapped, so messages sent from it still go to the old procedure.
BOOL CWnd::SubclassWindow(HWND hWnd)
{
  AfxInitWindowLayer();
  if (!Attach(hWnd)) return FALSE;
  PreSubclassWindow();
  WNDPROC old = (WNDPROC)::SetWindowLongPtrA(hWnd, GWL_WNDPROC, (LONG_PTR)AfxWndProc);
  if (old != AfxWndProc) m_pfnSuper = old;
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
  HWND hWnd = ::GetDlgItem((pParent ? pParent->m_hWnd : nullptr), int(nID));
  return hWnd && SubclassWindow(hWnd);
}

HWND CWnd::UnsubclassWindow()
{
  // Put back while m_hWnd is still set, as Detach clears it.
  if (m_pfnSuper) ::SetWindowLongPtrA(m_hWnd, GWL_WNDPROC, (LONG_PTR)m_pfnSuper);
  m_pfnSuper = nullptr;
  return Detach();
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID,
                  (LPVOID)pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
  return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top, (pParentWnd ? pParentWnd->m_hWnd : nullptr),
                  (HMENU)(UINT_PTR)nID, lpParam);
}

// Creates the window from a CREATESTRUCT that PreCreateWindow may change first. On FALSE,
// PostNcDestroy may already have deleted the object, so a caller with a self-deleting class must
// not touch it or delete it again.
BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
  AfxInitWindowLayer();
  // The fields run opposite to CreateWindowExA's parameters: height before width, y before x.
  CREATESTRUCT cs = {lpParam, OrvaGetInstanceHandle(), nIDorHMenu,     hWndParent,    nHeight,  nWidth, y,
                     x,       LONG(dwStyle),           lpszWindowName, lpszClassName, dwExStyle};
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return FALSE;
  }
  t_pWndInit = this;
  HWND hWnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, DWORD(cs.style), cs.x, cs.y, cs.cx,
                                cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  // If creation failed before the hook ran, a leftover pointer would attach the next window on
  // this thread to this object.
  t_pWndInit = nullptr;
  // When creation failed after WM_NCCREATE, PostNcDestroy has run and the object may be gone.
  return hWnd != nullptr;
}

// For windows created by other means than CreateEx: the next one created on this thread attaches
// to pWnd. Follow it with AfxUnhookWindowCreate, in case no window was created.
void AfxHookWindowCreate(CWnd* pWnd)
{
  AfxInitWindowLayer();
  t_pWndInit = pWnd;
}

void AfxUnhookWindowCreate()
{
  t_pWndInit = nullptr;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
  if (!cs.lpszClass) {
    RegisterFrameworkClass(AFX_WND_CLASS, CS_DBLCLKS, nullptr);
    cs.lpszClass = AFX_WND_CLASS;
  }
  return TRUE;
}

BOOL CWnd::DestroyWindow()
{
  return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE;
}

// Tries the message map first and the default procedure last. WM_HELP on a child is left to the
// default procedure, which passes it to the parent, so the help command is sent from a top-level
// window.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
  LRESULT result = 0;
  if (OnWndMsg(message, wParam, lParam, &result)) return result;
  if (message == WM_HELP && !(GetStyle() & WS_CHILD)) {
    // F1 that nothing handled becomes the help command of the main window.
    CWnd* pMainWnd = AfxGetMainWnd();
    if (pMainWnd && pMainWnd->m_hWnd) {
      pMainWnd->SendMessage(WM_COMMAND, ID_HELP, 0);
      return TRUE;
    }
  }
  return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
  if (m_pfnSuper) return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Passes on the message as it arrived, so changed handler arguments have no effect on it. Call it
// while a message is being handled, as it reads t_current.
LRESULT CWnd::Default()
{
  const MSG& m = t_current;
  return DefWindowProc(m.message, m.wParam, m.lParam);
}

const MSG* PASCAL CWnd::GetCurrentMessage()
{
  return &t_current;
}

namespace {

// Collects the enabled state that a command's update handlers give, touching no item.
class CTestCmdUI : public CCmdUI {
 public:
  void Enable(BOOL bOn) override
  {
    m_bEnabled = bOn;
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int) override {}
  void SetText(LPCSTR) override {}
  BOOL m_bEnabled = TRUE;
};

}  // namespace

// Runs the command's update handlers against a CTestCmdUI and reads what they set. A command with
// no update handler stays enabled, the starting value.
BOOL CWnd::IsCommandEnabled(UINT nID)
{
  CTestCmdUI state;
  state.m_nID = nID;
  OnCmdMsg(nID, int(CN_UPDATE_COMMAND_UI), &state, nullptr);
  return state.m_bEnabled;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
  UINT nID = LOWORD(wParam);
  if (lParam == 0) {
    // A menu item or an accelerator: a command its update handler disables is dropped, as the
    // greyed item it stands for cannot be chosen.
    if (nID == 0) return FALSE;
    // TRUE counts as handled, so the dropped command does not go on to the default procedure.
    if (!IsCommandEnabled(nID)) return TRUE;
    return OnCmdMsg(nID, CN_COMMAND, nullptr, nullptr);
  }
  // From a control: the high word holds the notification code, so 0x00010064 is code 1 from
  // control 100.
  return OnCmdMsg(nID, int(HIWORD(wParam)), nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
  NMHDR* pNMHDR = (NMHDR*)lParam;
  if (!pNMHDR) return FALSE;
  const AFX_MSGMAP_ENTRY* lpEntry = FindEntry(WM_NOTIFY, pNMHDR->code, UINT(pNMHDR->idFrom));
  if (!lpEntry) return FALSE;
  // One range entry serves several controls, so its handler is also told the ID.
  if (lpEntry->nSig == AfxSig_notify_range) {
    (this->*AfxCastHandler<void (CWnd::*)(UINT, NMHDR*, LRESULT*)>(lpEntry->pfn))(UINT(pNMHDR->idFrom),
                                                                                  pNMHDR, pResult);
    return TRUE;
  }
  if (lpEntry->nSig != AfxSig_notify) return FALSE;
  (this->*AfxCastHandler<void (CWnd::*)(NMHDR*, LRESULT*)>(lpEntry->pfn))(pNMHDR, pResult);
  return TRUE;
}

// Finds the handler and calls it with the parameters unpacked for its signature. TRUE means
// handled, with the answer in pResult; on FALSE pResult is left alone and WindowProc goes on to
// the default.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
  LRESULT r = 0;
  if (message == WM_COMMAND) {
    if (!OnCommand(wParam, lParam)) return FALSE;
    *pResult = 1;
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    LRESULT notifyResult = 0;
    if (!OnNotify(wParam, lParam, &notifyResult)) return FALSE;
    *pResult = notifyResult;
    return TRUE;
  }
  UINT lookup = message;
  UINT nCtlColor = 0;
  // The separate colour messages share one map entry, and the offset tells the handler the kind of
  // control. WM_CTLCOLORSTATIC, 0x0138, less WM_CTLCOLORMSGBOX, 0x0132, gives 6, which is
  // CTLCOLOR_STATIC.
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
    lookup = WM_CTLCOLOR;
    nCtlColor = message - WM_CTLCOLORMSGBOX;
  }
  const AFX_MSGMAP_ENTRY* lpEntry = FindEntry(lookup, 0, 0);
  if (!lpEntry) return FALSE;
  AFX_PMSG pfn = lpEntry->pfn;
  CPoint pt(lParam);
  // nSig states the real type of the handler. A case has to cast to that same type and unpack what
  // the message carries; a void handler leaves the result 0 unless the case sets one.
  switch (lpEntry->nSig) {
    case AfxSig_vv:
      (this->*AfxCastHandler<void (CWnd::*)()>(pfn))();
      break;
    case AfxSig_lwl:
      r = (this->*AfxCastHandler<LRESULT (CWnd::*)(WPARAM, LPARAM)>(pfn))(wParam, lParam);
      break;
    case AfxSig_is:
      r = (this->*AfxCastHandler<int (CWnd::*)(LPCREATESTRUCT)>(pfn))((LPCREATESTRUCT)lParam);
      break;
    case AfxSig_bs:
      r = (this->*AfxCastHandler<BOOL (CWnd::*)(LPCREATESTRUCT)>(pfn))((LPCREATESTRUCT)lParam);
      break;
    case AfxSig_vwii:
      (this->*AfxCastHandler<void (CWnd::*)(UINT, int, int)>(pfn))(UINT(wParam), GET_X_LPARAM(lParam),
                                                                   GET_Y_LPARAM(lParam));
      break;
    case AfxSig_vii:
      (this->*AfxCastHandler<void (CWnd::*)(int, int)>(pfn))(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      break;
    case AfxSig_vwp:
      (this->*AfxCastHandler<void (CWnd::*)(UINT, CPoint)>(pfn))(UINT(wParam), pt);
      break;
    case AfxSig_vwWb:
      (this->*AfxCastHandler<void (CWnd::*)(UINT, CWnd*, BOOL)>(pfn))(
        LOWORD(wParam), FromHandle((HWND)lParam), HIWORD(wParam));
      break;
    case AfxSig_vbt:
      (this->*AfxCastHandler<void (CWnd::*)(BOOL, DWORD)>(pfn))(BOOL(wParam), DWORD(lParam));
      break;
    case AfxSig_bb:
      r = (this->*AfxCastHandler<BOOL (CWnd::*)(BOOL)>(pfn))(BOOL(wParam));
      break;
    // WM_CAPTURECHANGED names the other window in lParam, where WM_SETFOCUS has it in wParam.
    case AfxSig_vW:
      (this->*AfxCastHandler<void (CWnd::*)(CWnd*)>(pfn))(
        FromHandle(message == WM_CAPTURECHANGED ? (HWND)lParam : (HWND)wParam));
      break;
    case AfxSig_vwww:
      (this->*AfxCastHandler<void (CWnd::*)(UINT, UINT, UINT)>(pfn))(UINT(wParam), LOWORD(lParam),
                                                                     HIWORD(lParam));
      break;
    case AfxSig_vt:
      (this->*AfxCastHandler<void (CWnd::*)(UINT_PTR)>(pfn))(UINT_PTR(wParam));
      break;
    case AfxSig_bD:
      r = (this->*AfxCastHandler<BOOL (CWnd::*)(CDC*)>(pfn))(CDC::FromHandle((HDC)wParam));
      break;
    // A window's own scroll bars send a null lParam, which gives the handler a null scroll bar.
    case AfxSig_vwwS:
      (this->*AfxCastHandler<void (CWnd::*)(UINT, UINT, CScrollBar*)>(pfn))(
        LOWORD(wParam), (SHORT)HIWORD(wParam), ScrollBarFromHandle((HWND)lParam));
      break;
    // WM_DRAWITEM and WM_MEASUREITEM expect TRUE once processed, and their handlers return
    // nothing.
    case AfxSig_vOWNER:
      (this->*AfxCastHandler<void (CWnd::*)(int, void*)>(pfn))(int(wParam), (void*)lParam);
      r = TRUE;
      break;
    case AfxSig_hDWw:
      r = (LRESULT)(this->*AfxCastHandler<HBRUSH (CWnd::*)(CDC*, CWnd*, UINT)>(pfn))(
        CDC::FromHandle((HDC)wParam), FromHandle((HWND)lParam), nCtlColor);
      break;
    // The hit-test code is sign-extended, so a negative one such as HTERROR, -2, still compares
    // equal after the trip through 16 bits.
    case AfxSig_bWww:
      r = (this->*AfxCastHandler<BOOL (CWnd::*)(CWnd*, UINT, UINT)>(pfn))(
        FromHandle((HWND)wParam), (UINT)(SHORT)LOWORD(lParam), HIWORD(lParam));
      break;
    case AfxSig_lp:
      r = (this->*AfxCastHandler<LRESULT (CWnd::*)(CPoint)>(pfn))(pt);
      break;
    case AfxSig_vs:
      (this->*AfxCastHandler<void (CWnd::*)(void*)>(pfn))((void*)lParam);
      break;
    case AfxSig_vwl_w:
      (this->*AfxCastHandler<void (CWnd::*)(UINT, LPARAM)>(pfn))(UINT(wParam), lParam);
      break;
    case AfxSig_vD:
      (this->*AfxCastHandler<void (CWnd::*)(HDROP)>(pfn))((HDROP)wParam);
      break;
    case AfxSig_iWww:
      r = (this->*AfxCastHandler<int (CWnd::*)(CWnd*, UINT, UINT)>(pfn))(
        FromHandle((HWND)wParam), (UINT)(SHORT)LOWORD(lParam), HIWORD(lParam));
      break;
    case AfxSig_vb:
      (this->*AfxCastHandler<void (CWnd::*)(BOOL)>(pfn))(BOOL(wParam));
      break;
    case AfxSig_vbw:
      (this->*AfxCastHandler<void (CWnd::*)(BOOL, UINT)>(pfn))(BOOL(wParam), UINT(lParam));
      break;
    case AfxSig_vWp:
      (this->*AfxCastHandler<void (CWnd::*)(CWnd*, CPoint)>(pfn))(FromHandle((HWND)wParam), pt);
      break;
    // The wheel distance is signed: 0xFF88 in the high word is -120, one notch towards the user.
    case AfxSig_bwsp:
      r = (this->*AfxCastHandler<BOOL (CWnd::*)(UINT, short, CPoint)>(pfn))(LOWORD(wParam),
                                                                            (short)HIWORD(wParam), pt);
      break;
    case AfxSig_wv:
      r = (this->*AfxCastHandler<UINT (CWnd::*)()>(pfn))();
      break;
    case AfxSig_vM:
      (this->*AfxCastHandler<void (CWnd::*)(CMenu*)>(pfn))(CMenu::FromHandle((HMENU)wParam));
      break;
    case AfxSig_vMwb:
      (this->*AfxCastHandler<void (CWnd::*)(CMenu*, UINT, BOOL)>(pfn))(CMenu::FromHandle((HMENU)wParam),
                                                                       LOWORD(lParam), BOOL(HIWORD(lParam)));
      break;
    case AfxSig_vwwh:
      (this->*AfxCastHandler<void (CWnd::*)(UINT, UINT, HMENU)>(pfn))(LOWORD(wParam), HIWORD(wParam),
                                                                      (HMENU)lParam);
      break;
    case AfxSig_vbWW: {
      // Sent to the child being activated (lParam) and to the one being deactivated (wParam).
      CWnd* pActivate = FromHandle((HWND)lParam);
      CWnd* pDeactivate = FromHandle((HWND)wParam);
      (this->*AfxCastHandler<void (CWnd::*)(BOOL, CWnd*, CWnd*)>(pfn))((HWND)lParam == m_hWnd, pActivate,
                                                                       pDeactivate);
      break;
    }
    // When the flag is FALSE, lParam points to a single RECT, so a handler may use just rgrc[0],
    // which lies at the same place.
    case AfxSig_vbn:
      (this->*AfxCastHandler<void (CWnd::*)(BOOL, NCCALCSIZE_PARAMS*)>(pfn))(BOOL(wParam),
                                                                             (NCCALCSIZE_PARAMS*)lParam);
      break;
    default:
      return FALSE;
  }
  *pResult = r;
  return TRUE;
}

BOOL CWnd::PreTranslateMessage(MSG* pMsg)
{
  return FALSE;
}

// Offers the message to the target window first, then to its parents up to and including hWndStop.
// Windows without a permanent object are passed over, so no wrappers are created on the way. A
// null hWndStop walks to the end of the chain.
BOOL PASCAL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
  for (HWND hWnd = pMsg->hwnd; hWnd; hWnd = ::GetParent(hWnd)) {
    CWnd* pWnd = FromHandlePermanent(hWnd);
    if (pWnd && pWnd->PreTranslateMessage(pMsg)) return TRUE;
    if (hWnd == hWndStop) break;
  }
  return FALSE;
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep)
{
  // The children are listed before sending, as a handler may destroy or reorder them. One
  // destroyed by its own message is not descended into.
  std::vector<HWND> children;
  for (HWND h = ::GetTopWindow(m_hWnd); h; h = ::GetWindow(h, GW_HWNDNEXT)) children.push_back(h);
  for (HWND h : children) {
    ::SendMessageA(h, message, wParam, lParam);
    if (bDeep && ::IsWindow(h))
      if (CWnd* p = FromHandle(h)) p->SendMessageToDescendants(message, wParam, lParam, TRUE);
  }
}

// A bit in both masks ends up set. FALSE means the style was already as asked and nothing was
// done. Non-zero nFlags, such as SWP_FRAMECHANGED, refresh the window without moving or resizing
// it.
BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
  DWORD style = GetStyle();
  DWORD now = (style & ~dwRemove) | dwAdd;
  if (now == style) return FALSE;
  ::SetWindowLongA(m_hWnd, GWL_STYLE, LONG(now));
  if (nFlags)
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
  return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
  DWORD style = GetExStyle();
  DWORD now = (style & ~dwRemove) | dwAdd;
  if (now == style) return FALSE;
  ::SetWindowLongA(m_hWnd, GWL_EXSTYLE, LONG(now));
  if (nFlags)
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
  return TRUE;
}

void CWnd::GetWindowText(CString& rString) const
{
  int n = GetWindowTextLength();
  std::vector<char> buffer(size_t(n) + 1, 0);
  ::GetWindowTextA(m_hWnd, buffer.data(), n + 1);
  rString = buffer.data();
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
  SendMessage(WM_SETFONT, (WPARAM)(pFont ? pFont->m_hObject : nullptr), bRedraw);
}

CFont* CWnd::GetFont() const
{
  return CFont::FromHandle((HFONT)SendMessage(WM_GETFONT));
}

CWnd* CWnd::GetOwner() const
{
  HWND h = ::GetWindow(m_hWnd, GW_OWNER);
  return FromHandle(h ? h : ::GetParent(m_hWnd));
}

CWnd* CWnd::GetTopLevelParent() const
{
  HWND h = m_hWnd;
  while (h && (::GetWindowLongA(h, GWL_STYLE) & WS_CHILD)) h = ::GetParent(h);
  return FromHandle(h);
}

// Starts at the parent, so a frame does not find itself. Permanent objects alone can match, as a
// temporary wrapper is a plain CWnd.
CFrameWnd* CWnd::GetParentFrame() const
{
  for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h)) {
    CWnd* p = FromHandlePermanent(h);
    if (p && p->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return static_cast<CFrameWnd*>(p);
  }
  return nullptr;
}

CFrameWnd* CWnd::GetTopLevelFrame() const
{
  CFrameWnd* pFrame =
    IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(const_cast<CWnd*>(this)) : GetParentFrame();
  while (pFrame) {
    CFrameWnd* pNext = pFrame->GetParentFrame();
    if (!pNext) break;
    pFrame = pNext;
  }
  return pFrame;
}

// Searches depth first: a child, then that child's descendants, then its next sibling. With
// bOnlyPerm, a matching window without a permanent object does not end the search.
CWnd* CWnd::GetDescendantWindow(int nID, BOOL bOnlyPerm) const
{
  for (HWND h = ::GetTopWindow(m_hWnd); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    if (::GetDlgCtrlID(h) == nID) {
      CWnd* p = bOnlyPerm ? FromHandlePermanent(h) : FromHandle(h);
      if (p) return p;
    }
    // An object on the stack just for the recursive call, in neither map. Its handle is cleared
    // again so the destructor has nothing to act on.
    CWnd child(h);
    CWnd* found = child.GetDescendantWindow(nID, bOnlyPerm);
    child.m_hWnd = nullptr;
    if (found) return found;
  }
  return nullptr;
}

// Treats the rectangle as two points, left-top and right-bottom, and converts them one after the
// other.
void CWnd::ClientToScreen(LPRECT lpRect) const
{
  ::ClientToScreen(m_hWnd, (LPPOINT)lpRect);
  ::ClientToScreen(m_hWnd, ((LPPOINT)lpRect) + 1);
}

void CWnd::ScreenToClient(LPRECT lpRect) const
{
  ::ScreenToClient(m_hWnd, (LPPOINT)lpRect);
  ::ScreenToClient(m_hWnd, ((LPPOINT)lpRect) + 1);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
  return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
}

// Centres on the given owner, else on the parent or owner, else on the work area. In an area 1000
// wide, a window 300 wide starts 350 from the left.
void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
  CRect area;
  HWND hOwner = pAlternateOwner ? pAlternateOwner->m_hWnd : nullptr;
  if (!hOwner) hOwner = (GetStyle() & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
  CRect work;
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  if (hOwner && !::IsIconic(hOwner) && ::IsWindowVisible(hOwner))
    ::GetWindowRect(hOwner, &area);
  else
    area = work;
  CRect rc;
  GetWindowRect(&rc);
  int x = area.left + (area.Width() - rc.Width()) / 2;
  int y = area.top + (area.Height() - rc.Height()) / 2;
  if (!(GetStyle() & WS_CHILD)) {
    // The lower bound is applied last: a window 1000 wide in a work area from 0 to 800 would get
    // -200 and ends at 0, keeping its left edge in view.
    x = std::max<int>(work.left, std::min<int>(x, work.right - rc.Width()));
    y = std::max<int>(work.top, std::min<int>(y, work.bottom - rc.Height()));
  } else {
    // SetWindowPos places a child relative to its parent's client area, so the screen position is
    // converted.
    POINT p = {x, y};
    ::ScreenToClient(::GetParent(m_hWnd), &p);
    x = p.x;
    y = p.y;
  }
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::DragAcceptFiles(BOOL bAccept)
{
  ::DragAcceptFiles(m_hWnd, bAccept);
}

int CWnd::ReleaseDC(CDC* pDC)
{
  return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0;
}

// ---- default handlers

int CWnd::OnCreate(LPCREATESTRUCT)
{
  // This and the plain handlers below pass the message on through Default, so an override that
  // calls its base version gets the normal behaviour. Here -1 makes the creation fail.
  return int(Default());
}
BOOL CWnd::OnNcCreate(LPCREATESTRUCT)
{
  return BOOL(Default());
}
void CWnd::OnDestroy()
{
  Default();
}
// The default procedure validates the window. An override has to do so too, as CPaintDC does, or
// WM_PAINT keeps coming.
void CWnd::OnPaint()
{
  Default();
}
void CWnd::OnNcPaint()
{
  Default();
}
void CWnd::OnClose()
{
  Default();
}
void CWnd::OnSysColorChange()
{
  Default();
}
void CWnd::OnCancelMode()
{
  Default();
}
void CWnd::OnSize(UINT, int, int)
{
  Default();
}
void CWnd::OnMove(int, int)
{
  Default();
}
void CWnd::OnTimer(UINT_PTR)
{
  Default();
}
void CWnd::OnMouseMove(UINT, CPoint)
{
  Default();
}
void CWnd::OnLButtonDown(UINT, CPoint)
{
  Default();
}
void CWnd::OnLButtonUp(UINT, CPoint)
{
  Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint)
{
  Default();
}
void CWnd::OnRButtonDown(UINT, CPoint)
{
  Default();
}
void CWnd::OnRButtonUp(UINT, CPoint)
{
  Default();
}
void CWnd::OnRButtonDblClk(UINT, CPoint)
{
  Default();
}
void CWnd::OnMButtonDown(UINT, CPoint)
{
  Default();
}
void CWnd::OnMButtonUp(UINT, CPoint)
{
  Default();
}
void CWnd::OnNcMouseMove(UINT, CPoint)
{
  Default();
}
void CWnd::OnNcLButtonDown(UINT, CPoint)
{
  Default();
}
void CWnd::OnNcLButtonUp(UINT, CPoint)
{
  Default();
}
void CWnd::OnNcLButtonDblClk(UINT, CPoint)
{
  Default();
}
void CWnd::OnNcRButtonDown(UINT, CPoint)
{
  Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT)
{
  Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT)
{
  Default();
}
void CWnd::OnChar(UINT, UINT, UINT)
{
  Default();
}
void CWnd::OnSysKeyDown(UINT, UINT, UINT)
{
  Default();
}
void CWnd::OnSysKeyUp(UINT, UINT, UINT)
{
  Default();
}
void CWnd::OnSysChar(UINT, UINT, UINT)
{
  Default();
}
void CWnd::OnSetFocus(CWnd*)
{
  Default();
}
void CWnd::OnKillFocus(CWnd*)
{
  Default();
}
void CWnd::OnCaptureChanged(CWnd*)
{
  Default();
}
void CWnd::OnActivate(UINT, CWnd*, BOOL)
{
  Default();
}
void CWnd::OnActivateApp(BOOL, DWORD)
{
  Default();
}
BOOL CWnd::OnNcActivate(BOOL)
{
  return BOOL(Default());
}
BOOL CWnd::OnEraseBkgnd(CDC*)
{
  return BOOL(Default());
}
void CWnd::OnHScroll(UINT, UINT, CScrollBar*)
{
  Default();
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar*)
{
  Default();
}
void CWnd::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDIS)
{
  // Owner-drawn controls with an object of their own draw themselves.
  CWnd* pChild = lpDIS && lpDIS->CtlType != ODT_MENU ? FromHandlePermanent(lpDIS->hwndItem) : nullptr;
  LRESULT result = 0;
  if (pChild && pChild != this && pChild->OnChildNotify(WM_DRAWITEM, WPARAM(nIDCtl), (LPARAM)lpDIS, &result))
    return;
  Default();
}

// WM_MEASUREITEM carries no window handle, so the control is found by its ID, unlike in
// OnDrawItem. It must already have a permanent object to be asked.
void CWnd::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMIS)
{
  CWnd* pChild = lpMIS && lpMIS->CtlType != ODT_MENU
                   ? FromHandlePermanent(::GetDlgItem(m_hWnd, int(lpMIS->CtlID)))
                   : nullptr;
  LRESULT result = 0;
  if (pChild && pChild != this &&
      pChild->OnChildNotify(WM_MEASUREITEM, WPARAM(nIDCtl), (LPARAM)lpMIS, &result))
    return;
  Default();
}
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT)
{
  return (HBRUSH)Default();
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT)
{
  return BOOL(Default());
}
LRESULT CWnd::OnNcHitTest(CPoint)
{
  return Default();
}
void CWnd::OnGetMinMaxInfo(MINMAXINFO*)
{
  Default();
}
void CWnd::OnWindowPosChanging(WINDOWPOS*)
{
  Default();
}
// WM_SIZE and WM_MOVE are sent by the default procedure from here, so OnSize and OnMove stop when
// an override skips the base call.
void CWnd::OnWindowPosChanged(WINDOWPOS*)
{
  Default();
}
void CWnd::OnSysCommand(UINT, LPARAM)
{
  Default();
}
void CWnd::OnParentNotify(UINT, LPARAM)
{
  Default();
}
void CWnd::OnDropFiles(HDROP)
{
  Default();
}
int CWnd::OnMouseActivate(CWnd*, UINT, UINT)
{
  return int(Default());
}
void CWnd::OnEnable(BOOL)
{
  Default();
}
void CWnd::OnShowWindow(BOOL, UINT)
{
  Default();
}
void CWnd::OnContextMenu(CWnd*, CPoint)
{
  Default();
}
void CWnd::OnInitMenu(CMenu*)
{
  Default();
}
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL)
{
  Default();
}
void CWnd::OnMenuSelect(UINT, UINT, HMENU)
{
  Default();
}
void CWnd::OnMDIActivate(BOOL, CWnd*, CWnd*)
{
  Default();
}

CMenu* CWnd::GetMenu() const
{
  return CMenu::FromHandle(::GetMenu(m_hWnd));
}

BOOL CWnd::SetMenu(CMenu* pMenu)
{
  return ::SetMenu(m_hWnd, (pMenu ? pMenu->m_hMenu : nullptr));
}

CMenu* CWnd::GetSystemMenu(BOOL bRevert) const
{
  return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert));
}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint)
{
  return BOOL(Default());
}
UINT CWnd::OnGetDlgCode()
{
  return UINT(Default());
}
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*)
{
  Default();
}

// Ends the tie between object and window. The order matters: Default needs the handle and
// m_pfnSuper, Detach clears the handle, and PostNcDestroy comes last because it may delete the
// object. With the object detached here, DestroyedHook does not find it, and PostNcDestroy is not
// run twice.
void CWnd::OnNcDestroy()
{
  if (CWinThread* pThread = AfxGetThread()) {
    if (pThread->m_pMainWnd == this) {
      ::PostQuitMessage(0);
      pThread->m_pMainWnd = nullptr;
    }
    if (pThread->m_pActiveWnd == this) pThread->m_pActiveWnd = nullptr;
  }
  Default();
  WNDPROC super = m_pfnSuper;
  m_pfnSuper = nullptr;
  // Messages arriving after the object is gone go straight to the original procedure.
  if (super && m_hWnd) ::SetWindowLongPtrA(m_hWnd, GWL_WNDPROC, (LONG_PTR)super);
  Detach();
  PostNcDestroy();
}
