// Window classes, the handle table, creation and destruction, window words, text and properties,
// and the queries of the window tree.
#include "platform/user/MenuPrivate.h"
#include "platform/user/UserPrivate.h"
#include "platform/user/Controls.h"

#include <algorithm>
#include <functional>
#include <cstring>
#include <strings.h>
#include <unordered_map>

namespace user {

namespace {

// Maps window handles to Wnd objects and keeps those objects in a tree of parents and children
// under one desktop window. The window calls below look a handle up in the table and then read or
// change the object or its place in the tree. Creation enters a window in the table and in its
// parent's child list before it sends a message; destruction takes it out of both and parks the
// object in a graveyard until CallProc has unwound. Since a window procedure can destroy windows,
// creation and destruction look the handle up again after sending. A child list is kept in
// z-order, front first.
std::unordered_map<HWND, Wnd*> g_windows;
// The counter only goes up, by 4 for each window, so a stale handle is not found rather than
// naming a newer window.
UINT_PTR g_nextHandle = 0x10020;
// Held by pointer so that a WndClass keeps its address when the vector grows; Wnd::cls points
// straight at it.
std::vector<std::unique_ptr<WndClass>> g_classes;
// Counts up for each class registered by RegisterClassCommon. The desktop class has the fixed atom
// 32769 (0x8001), which lies below this start.
ATOM g_nextAtom = 0xC000;
// Starts out empty, so each hook pointer is tested before it is called.
ORVA_WINDOW_CREATE_HOOKS g_createHooks = {};
std::vector<Wnd*> g_graveyard;  // freed when no window procedure of the thread is running
// How many CallProc calls are nested on this thread.
thread_local int t_procDepth = 0;

// Case is ignored, so "Edit" and "EDIT" name the same class.
bool SameName(const std::string& a, LPCSTR b)
{
  return strcasecmp(a.c_str(), b) == 0;
}

// The name may be a string or an atom packed into the pointer. An atom is compared as a number,
// since the pointer must not be read as text.
WndClass* FindClass(LPCSTR name)
{
  if (!name) return nullptr;
  for (auto& c : g_classes) {
    if (IS_INTRESOURCE(name) ? c->atom == (ATOM)(UINT_PTR)name : SameName(c->name, name)) return c.get();
  }
  return nullptr;
}

// Returning 1 for WM_ERASEBKGND tells the sender that the background is already painted.
LRESULT CALLBACK DesktopProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (msg == WM_ERASEBKGND) {
    RECT rc;
    GetClientRect(hWnd, &rc);
    FillRect((HDC)wParam, &rc, GetSysColorBrush(COLOR_DESKTOP));
    return 1;
  }
  return DefWindowProcA(hWnd, msg, wParam, lParam);
}

Wnd* g_desktop = nullptr;

void FreeGraveyard()
{
  // A procedure further up this thread's stack may still be working on a window that has left the
  // table, so nothing is deleted until the outermost one has returned.
  if (t_procDepth != 0) return;
  std::vector<Wnd*> dead;
  {
    // The list is swapped out under the lock, and the deletes then run without holding it.
    std::lock_guard<std::recursive_mutex> guard(TableLock());
    dead.swap(g_graveyard);
  }
  for (Wnd* w : dead) delete w;
}

// WM_DESTROY to a window and then to its children.
void SendDestroy(HWND hwnd)
{
  Wnd* w = FromHandle(hwnd);
  if (!w) return;
  Send(w, WM_DESTROY, 0, 0);
  // The WM_DESTROY handler may itself have destroyed the window, so the old pointer is not used
  // again.
  w = FromHandle(hwnd);
  if (!w) return;
  // Handles are copied, not pointers: a handler may destroy a sibling, and the lookup at the top
  // of the next call then skips it.
  std::vector<HWND> kids;
  for (Wnd* c : w->children) kids.push_back(c->hwnd);
  for (HWND c : kids) SendDestroy(c);
}

// WM_NCDESTROY to the children and then to the window, which then leaves the table.
void FreeTree(HWND hwnd)
{
  Wnd* w = FromHandle(hwnd);
  if (!w) return;
  // Each FreeTree call removes a child from w->children, so the loop runs over a copy.
  std::vector<HWND> kids;
  for (Wnd* c : w->children) kids.push_back(c->hwnd);
  for (HWND c : kids) FreeTree(c);
  w = FromHandle(hwnd);
  if (!w) return;
  // Timers and window state go before WM_NCDESTROY, the last message sent here, while the handle
  // is still valid.
  DestroyTimers(hwnd);
  DropWindowState(w);
  Send(w, WM_NCDESTROY, 0, 0);
  // The hook runs while the handle is still in the table, so it can still query the window.
  if (g_createHooks.pfnDestroyed) g_createHooks.pfnDestroyed(hwnd);
  w = FromHandle(hwnd);
  if (!w) return;
  OnWindowGone(w);
  std::lock_guard<std::recursive_mutex> guard(TableLock());
  // Windows owned by this one lose their owner.
  for (auto& entry : g_windows)
    if (entry.second->owner == w) entry.second->owner = nullptr;
  Unlink(w);
  // Children can still be listed here, for instance ones made by a handler during the teardown.
  // They must not keep a pointer to the freed parent.
  for (Wnd* c : w->children) c->parent = nullptr;
  w->children.clear();
  // UnregisterClassA refuses a class while this count is above zero.
  if (w->cls) --w->cls->windows;
  g_windows.erase(hwnd);
  // Not deleted here, because this may be running inside the window's own procedure. FreeGraveyard
  // deletes it once the depth is back to 0.
  g_graveyard.push_back(w);
}

}  // namespace

// Recursive because holders of the lock, such as IsChild, call FromHandle, which takes it again.
// The local static is built on first use, so it does not depend on the order of static
// initialisation.
std::recursive_mutex& TableLock()
{
  static std::recursive_mutex lock;
  return lock;
}

// Gives null for a null, unknown or destroyed handle. The lock covers only the lookup, so after
// running code that may destroy windows a caller must look up again instead of keeping the
// pointer.
Wnd* FromHandle(HWND hwnd)
{
  if (!hwnd) return nullptr;
  std::lock_guard<std::recursive_mutex> guard(TableLock());
  auto it = g_windows.find(hwnd);
  return it == g_windows.end() ? nullptr : it->second;
}

Wnd* Desktop()
{
  EnsureStarted();
  return g_desktop;
}

const ORVA_WINDOW_CREATE_HOOKS& CreateHooks()
{
  return g_createHooks;
}

// Counts the nesting around the call. If a procedure at depth 1 sends a message that destroys a
// window, the inner return brings the depth from 2 to 1 and frees nothing; the outer return
// reaches 0 and frees it. After a call at the outermost level, w itself may be gone.
LRESULT CallProc(Wnd* w, WNDPROC proc, UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (!proc) return 0;
  HWND hwnd = w->hwnd;
  ++t_procDepth;
  LRESULT result = proc(hwnd, msg, wParam, lParam);
  --t_procDepth;
  FreeGraveyard();
  return result;
}

// Creates the desktop window; called once the display is up.
void CreateDesktop(int width, int height)
{
  // The class outlives the desktop window, so a second CreateDesktop after DestroyAllWindows must
  // not register it again.
  static bool registered = false;
  if (!registered) {
    auto c = std::make_unique<WndClass>();
    c->name = "#32769";
    c->atom = 32769;
    c->proc = DesktopProc;
    // Keeps UnregisterClassA from removing the class.
    c->system = true;
    g_classes.push_back(std::move(c));
    registered = true;
  }
  Wnd* w = new Wnd;
  w->hwnd = (HWND)g_nextHandle;
  g_nextHandle += 4;
  w->cls = FindClass("#32769");
  w->cls->windows++;
  w->threadId = GetCurrentThreadId();
  w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  w->proc = w->cls->proc;
  // The desktop has no parent and starts at 0,0, so coordinates summed up the tree end as screen
  // coordinates.
  w->rcWindow = RECT{0, 0, width, height};
  w->rcClient = w->rcWindow;
  // Set directly, since the desktop gets no WM_NCCREATE or WM_CREATE.
  w->created = true;
  {
    std::lock_guard<std::recursive_mutex> guard(TableLock());
    g_windows[w->hwnd] = w;
  }
  g_desktop = w;
  InvalidateWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
  OrvaRegisterControlClasses();
}

// Destroys every window and the desktop (the display is being closed).
void DestroyAllWindows()
{
  if (!g_desktop) return;
  // DestroyWindow edits the child list, so handles are copied first. An owned window that has
  // already gone with its owner just makes DestroyWindow return FALSE.
  std::vector<HWND> tops;
  for (Wnd* c : g_desktop->children) tops.push_back(c->hwnd);
  for (HWND h : tops) DestroyWindow(h);
  // Windows of other threads, if any, are cut loose.
  std::lock_guard<std::recursive_mutex> guard(TableLock());
  for (auto& entry : g_windows) {
    if (entry.second != g_desktop) entry.second->parent = nullptr;
  }
  OnWindowGone(g_desktop);
  g_windows.erase(g_desktop->hwnd);
  g_desktop->cls->windows--;
  g_graveyard.push_back(g_desktop);
  g_desktop = nullptr;
  FreeGraveyard();
}

namespace {

// Reads or writes a value in a window's or class's extra bytes; false when it does not fit there.
template <class T>
bool ReadExtra(const std::vector<BYTE>& extra, int nIndex, T& v)
{
  // The whole value must fit. With 8 extra bytes, a 4-byte value fits at index 4 (4 + 4 = 8) but
  // not at 5.
  if (nIndex < 0 || size_t(nIndex) + sizeof(T) > extra.size()) return false;
  // Copied bytewise because the index need not be aligned for T.
  std::memcpy(&v, &extra[size_t(nIndex)], sizeof v);
  return true;
}
// Applies the same range check as ReadExtra; T decides how many bytes are replaced.
template <class T>
bool WriteExtra(std::vector<BYTE>& extra, int nIndex, T v)
{
  if (nIndex < 0 || size_t(nIndex) + sizeof(T) > extra.size()) return false;
  std::memcpy(&extra[size_t(nIndex)], &v, sizeof v);
  return true;
}

// A point in w's parent's client coordinates, on the screen.
POINT ParentClientToScreen(const Wnd* w, LONG x, LONG y)
{
  // Both rectangles of a window are relative to its parent's client area, so the client origin of
  // each ancestor is added. A point 10,20 in a top-level window whose client area starts at 100,50
  // comes out as 110,70.
  POINT pt = {x, y};
  for (const Wnd* p = w->parent; p; p = p->parent) {
    pt.x += p->rcClient.left;
    pt.y += p->rcClient.top;
  }
  return pt;
}

}  // namespace

POINT ClientOrigin(const Wnd* w)
{
  return ParentClientToScreen(w, w->rcClient.left, w->rcClient.top);
}

POINT WindowOrigin(const Wnd* w)
{
  return ParentClientToScreen(w, w->rcWindow.left, w->rcWindow.top);
}

RECT ScreenWindowRect(const Wnd* w)
{
  POINT o = WindowOrigin(w);
  return RECT{o.x, o.y, o.x + (w->rcWindow.right - w->rcWindow.left),
              o.y + (w->rcWindow.bottom - w->rcWindow.top)};
}

RECT ScreenClientRect(const Wnd* w)
{
  POINT o = ClientOrigin(w);
  return RECT{o.x, o.y, o.x + (w->rcClient.right - w->rcClient.left),
              o.y + (w->rcClient.bottom - w->rcClient.top)};
}

// Each ancestor must be visible too, and the chain must end at the desktop. A window cut loose
// from the tree therefore counts as hidden.
bool IsVisibleOnScreen(const Wnd* w)
{
  for (; w; w = w->parent) {
    if (!w->Visible()) return false;
    if (!w->parent) return w == g_desktop;
  }
  return false;
}

// The walk starts at w's parent, so a window is not its own descendant.
bool IsDescendant(const Wnd* ancestor, const Wnd* w)
{
  for (w = w ? w->parent : nullptr; w; w = w->parent)
    if (w == ancestor) return true;
  return false;
}

// Follows parents, not owners. Gives null for the desktop, and the window itself when it has no
// parent.
Wnd* TopLevelOf(Wnd* w)
{
  while (w && w->parent && w->parent != g_desktop) w = w->parent;
  return w == g_desktop ? nullptr : w;
}

// Takes w out of the child list but leaves w->parent set; SetParent links it again afterwards, and
// FreeTree discards it.
void Unlink(Wnd* w)
{
  if (!w->parent) return;
  auto& v = w->parent->children;
  v.erase(std::remove(v.begin(), v.end(), w), v.end());
}

// Puts w at the bottom, on top (null), or directly behind a given sibling. A window already in a
// child list must be unlinked first, or it would be listed twice.
void LinkAfter(Wnd* w, Wnd* parent, Wnd* after)
{
  w->parent = parent;
  auto& v = parent->children;
  // HWND_BOTTOM is a marker value, only compared and never dereferenced.
  if (after == (Wnd*)HWND_BOTTOM) {
    v.push_back(w);
    return;
  }
  if (!after) {
    // On top; top-level windows that are not topmost stay below the topmost ones.
    auto it = v.begin();
    // With topmost windows T1 and T2 above A, a new ordinary window goes to index 2, giving T1,
    // T2, w, A.
    if (parent == g_desktop && !(w->exStyle & WS_EX_TOPMOST))
      while (it != v.end() && ((*it)->exStyle & WS_EX_TOPMOST)) ++it;
    v.insert(it, w);
    return;
  }
  // If the sibling is not among the parent's children, w goes to the end.
  auto it = std::find(v.begin(), v.end(), after);
  v.insert(it == v.end() ? v.end() : it + 1, w);
}

std::vector<Wnd*> ThreadTopLevels(DWORD threadId)
{
  std::vector<Wnd*> out;
  if (!g_desktop) return out;
  for (Wnd* c : g_desktop->children)
    if (c->threadId == threadId) out.push_back(c);
  return out;
}

}  // namespace user

using namespace user;

void OrvaSetWindowCreateHooks(const ORVA_WINDOW_CREATE_HOOKS& hooks)
{
  g_createHooks = hooks;
}

// ---- classes

static ATOM RegisterClassCommon(const WNDCLASSEXA& wc)
{
  EnsureStarted();
  if (!wc.lpszClassName || !wc.lpfnWndProc || wc.cbClsExtra < 0 || wc.cbWndExtra < 0 ||
      wc.cbClsExtra > 4096 || wc.cbWndExtra > 4096)
    return 0;
  // A new class needs a real string as its name. The match ignores case and the instance, so a
  // second "MYCLASS" fails after "MyClass".
  if (IS_INTRESOURCE(wc.lpszClassName) || FindClass(wc.lpszClassName)) return 0;  // already registered
  auto c = std::make_unique<WndClass>();
  c->name = wc.lpszClassName;
  c->atom = g_nextAtom++;
  c->style = wc.style;
  c->proc = wc.lpfnWndProc;
  c->cbClsExtra = wc.cbClsExtra;
  c->cbWndExtra = wc.cbWndExtra;
  c->hInstance = wc.hInstance;
  c->hIcon = wc.hIcon;
  c->hIconSm = wc.hIconSm;
  c->hCursor = wc.hCursor;
  c->hbrBackground = wc.hbrBackground;
  // Only the pointer is stored, unlike the name, which is copied. A menu name given as a string
  // must stay alive as long as the class.
  c->lpszMenuName = wc.lpszMenuName;
  c->extra.assign(size_t(wc.cbClsExtra), 0);
  // Read now, because c is empty after the move.
  ATOM atom = c->atom;
  g_classes.push_back(std::move(c));
  return atom;
}

ATOM RegisterClassA(const WNDCLASSA* lpWndClass)
{
  if (!lpWndClass) return 0;
  // Converted to the extended form, with null for the small icon, so that both calls share one
  // path.
  WNDCLASSEXA wc = {sizeof(WNDCLASSEXA),      lpWndClass->style,         lpWndClass->lpfnWndProc,
                    lpWndClass->cbClsExtra,   lpWndClass->cbWndExtra,    lpWndClass->hInstance,
                    lpWndClass->hIcon,        lpWndClass->hCursor,       lpWndClass->hbrBackground,
                    lpWndClass->lpszMenuName, lpWndClass->lpszClassName, nullptr};
  return RegisterClassCommon(wc);
}

ATOM RegisterClassExA(const WNDCLASSEXA* lpWndClass)
{
  return lpWndClass ? RegisterClassCommon(*lpWndClass) : 0;
}

BOOL UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance)
{
  WndClass* c = FindClass(lpClassName);
  // Live windows hold a raw pointer to their class, so a class in use must stay.
  if (!c || c->system || c->windows > 0) return FALSE;
  g_classes.erase(std::find_if(g_classes.begin(), g_classes.end(), [&](auto& p) { return p.get() == c; }));
  return TRUE;
}

BOOL GetClassInfoA(HINSTANCE hInstance, LPCSTR lpClassName, LPWNDCLASSA lpWndClass)
{
  EnsureStarted();
  WndClass* c = FindClass(lpClassName);
  if (!c || !lpWndClass) return FALSE;
  lpWndClass->style = c->style;
  lpWndClass->lpfnWndProc = c->proc;
  lpWndClass->cbClsExtra = c->cbClsExtra;
  lpWndClass->cbWndExtra = c->cbWndExtra;
  lpWndClass->hInstance = c->hInstance;
  lpWndClass->hIcon = c->hIcon;
  lpWndClass->hCursor = c->hCursor;
  lpWndClass->hbrBackground = c->hbrBackground;
  lpWndClass->lpszMenuName = c->lpszMenuName;
  // Points into the class's own storage, so it is valid only while the class is registered.
  lpWndClass->lpszClassName = c->name.c_str();
  return TRUE;
}

int GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount)
{
  Wnd* w = FromHandle(hWnd);
  if (!w || !lpClassName || nMaxCount <= 0) return 0;
  // nMaxCount includes the terminator: "Button" with a count of 4 gives "But" and returns 3.
  int n = std::min<int>(int(w->cls->name.size()), nMaxCount - 1);
  std::memcpy(lpClassName, w->cls->name.data(), size_t(n));
  lpClassName[n] = 0;
  return n;
}

ULONG_PTR GetClassLongPtrA(HWND hWnd, int nIndex)
{
  Wnd* w = FromHandle(hWnd);
  if (!w) return 0;
  WndClass* c = w->cls;
  switch (nIndex) {
    case GCL_HCURSOR:
      // A cursor set through SetClassLongPtrA belongs to that window and hides the one in the
      // class.
      return (ULONG_PTR)(w->ownCursor ? w->hCursor : c->hCursor);
    case GCL_HBRBACKGROUND:
      return (ULONG_PTR)(w->ownBackground ? w->hbrBackground : c->hbrBackground);
    case GCL_HICON:
      return (ULONG_PTR)c->hIcon;
    case GCL_HICONSM:
      return (ULONG_PTR)c->hIconSm;
    case GCL_HMODULE:
      return (ULONG_PTR)c->hInstance;
    case GCL_CBWNDEXTRA:
      return ULONG_PTR(c->cbWndExtra);
    case GCL_CBCLSEXTRA:
      return ULONG_PTR(c->cbClsExtra);
    case GCL_WNDPROC:
      return (ULONG_PTR)c->proc;
    case GCL_STYLE:
      return c->style;
    case GCW_ATOM:
      return c->atom;
    case GCL_MENUNAME:
      return (ULONG_PTR)c->lpszMenuName;
    default:
      // Other indexes are byte offsets into the class's extra bytes. Negative ones not handled
      // above fail the range check and give 0.
      if (LONG v; ReadExtra(c->extra, nIndex, v)) return ULONG_PTR(v);
      return 0;
  }
}

ULONG_PTR SetClassLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
  Wnd* w = FromHandle(hWnd);
  if (!w) return 0;
  ULONG_PTR old = GetClassLongPtrA(hWnd, nIndex);
  WndClass* c = w->cls;
  switch (nIndex) {
    case GCL_HCURSOR:
      // Cursor and background are stored on this window, so other windows of the class keep
      // theirs. The cases from GCL_HICON on change the shared class.
      w->hCursor = (HCURSOR)dwNewLong;
      w->ownCursor = true;
      break;
    case GCL_HBRBACKGROUND:
      w->hbrBackground = (HBRUSH)dwNewLong;
      w->ownBackground = true;
      break;
    case GCL_HICON:
      c->hIcon = (HICON)dwNewLong;
      break;
    case GCL_HICONSM:
      c->hIconSm = (HICON)dwNewLong;
      break;
    case GCL_WNDPROC:
      // Existing windows keep the procedure they copied at creation; only windows created later
      // get this one.
      c->proc = (WNDPROC)dwNewLong;
      break;
    case GCL_STYLE:
      c->style = UINT(dwNewLong);
      break;
    default:
      // Negative indexes without a case here, such as GCW_ATOM, fail the range check, so nothing
      // changes and 0 is returned.
      if (WriteExtra(c->extra, nIndex, LONG(dwNewLong))) break;
      return 0;
  }
  return old;
}

DWORD GetClassLongA(HWND hWnd, int nIndex)
{
  return DWORD(GetClassLongPtrA(hWnd, nIndex));
}

DWORD SetClassLongA(HWND hWnd, int nIndex, LONG dwNewLong)
{
  return DWORD(SetClassLongPtrA(hWnd, nIndex, dwNewLong));
}

// ---- creation and destruction

HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                     LPVOID lpParam)
{
  EnsureStarted();
  RegisterMenuClasses();
  WndClass* c = FindClass(lpClassName);
  if (!c) return nullptr;
  Wnd* parent = nullptr;
  Wnd* owner = nullptr;
  // WS_CHILD together with WS_POPUP counts as a top-level window.
  bool child = (dwStyle & (WS_CHILD | WS_POPUP)) == WS_CHILD;
  if (child) {
    parent = FromHandle(hWndParent);
    if (!parent) return nullptr;
  } else {
    parent = g_desktop;
    if (hWndParent && hWndParent != HWND_DESKTOP) {
      owner = FromHandle(hWndParent);
      if (!owner) return nullptr;
      // Only a top-level window is made owner: passing a button in a dialog makes the dialog the
      // owner.
      if (Wnd* top = TopLevelOf(owner)) owner = top;
    }
  }

  if (dwExStyle & WS_EX_MDICHILD) {
    // May change the style, position, size and menu, so it runs before any of them is used.
    if (!child || !MdiPrepareChild(parent->hwnd, &dwStyle, &X, &Y, &nWidth, &nHeight, &hMenu)) return nullptr;
  }
  // Top-level windows: overlapped ones always have a caption; all clip their siblings.
  if (!child) {
    if (!(dwStyle & WS_POPUP)) dwStyle |= WS_CAPTION;
    dwStyle |= WS_CLIPSIBLINGS;
  }
  RECT rcParent = parent->rcClient;
  int pw = rcParent.right - rcParent.left, ph = rcParent.bottom - rcParent.top;
  // A default X replaces Y as well, whatever Y holds.
  if (X == CW_USEDEFAULT) {
    if (child) {
      X = Y = 0;
    } else {
      static int cascade = 0;
      // Steps through 16, 40, 64 and so on up to 184, and starts again at 16 with the ninth
      // window.
      X = Y = 16 + 24 * (cascade++ % 8);
    }
  }
  if (nWidth == CW_USEDEFAULT) {
    // A default width replaces the height too. On an 800 by 600 desktop the window becomes 600 by
    // 450.
    nWidth = child ? 0 : pw * 3 / 4;
    nHeight = child ? 0 : ph * 3 / 4;
  }
  if (nWidth < 0) nWidth = 0;
  if (nHeight < 0) nHeight = 0;

  Wnd* w = new Wnd;
  {
    std::lock_guard<std::recursive_mutex> guard(TableLock());
    w->hwnd = (HWND)g_nextHandle;
    g_nextHandle += 4;
    // Entered before the first message, so that handlers can already use the handle.
    g_windows[w->hwnd] = w;
  }
  HWND hwnd = w->hwnd;
  w->cls = c;
  c->windows++;
  w->threadId = GetCurrentThreadId();
  // Visibility is held back until ShowWindow at the end, so the window does not count as visible
  // while its creation messages run.
  w->style = dwStyle & ~WS_VISIBLE;
  w->exStyle = dwExStyle;
  w->proc = c->proc;
  w->owner = owner;
  // One field with two meanings: the control ID of a child, the menu handle of a top-level window.
  w->id = (UINT_PTR)hMenu;
  w->hInstance = hInstance;
  w->extra.assign(size_t(c->cbWndExtra), 0);
  w->rcWindow = RECT{X, Y, X + nWidth, Y + nHeight};
  w->rcClient = w->rcWindow;
  // Children go to the bottom, so they are enumerated in the order of creation; top-level windows
  // start on top.
  LinkAfter(w, parent, child ? (Wnd*)HWND_BOTTOM : nullptr);

  CREATESTRUCTA cs = {lpParam, hInstance, hMenu,         hWndParent,   nHeight,     nWidth,
                      Y,       X,         LONG(dwStyle), lpWindowName, lpClassName, dwExStyle};
  if (g_createHooks.pfnCreating) g_createHooks.pfnCreating(hwnd, &cs);
  // The hook and each message below may destroy the window, hence the repeated lookups.
  w = FromHandle(hwnd);
  if (!w) return nullptr;
  if (!Send(w, WM_NCCREATE, 0, (LPARAM)&cs)) {
    // A refused WM_NCCREATE ends in FreeTree alone, so the window gets WM_NCDESTROY but no
    // WM_DESTROY.
    FreeTree(hwnd);
    return nullptr;
  }
  if (!(w = FromHandle(hwnd))) return nullptr;
  w->created = true;
  RecalcClient(w);
  // By now creation counts as begun, so -1 takes the full DestroyWindow path, including
  // WM_DESTROY.
  if (Send(w, WM_CREATE, 0, (LPARAM)&cs) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (!(w = FromHandle(hwnd))) return nullptr;
  Send(w, WM_SIZE, SIZE_RESTORED,
       MAKELPARAM(w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top));
  if (!(w = FromHandle(hwnd))) return nullptr;
  Send(w, WM_MOVE, 0, MAKELPARAM(w->rcClient.left, w->rcClient.top));
  if (!(w = FromHandle(hwnd))) return nullptr;
  if (child && !(w->exStyle & WS_EX_NOPARENTNOTIFY))
    Send(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, w->id), (LPARAM)hwnd);
  if (!(w = FromHandle(hwnd))) return nullptr;
  // Tests the requested style, since w->style had WS_VISIBLE removed above.
  if (dwStyle & WS_VISIBLE) {
    int cmd = (dwStyle & WS_MAXIMIZE)   ? SW_SHOWMAXIMIZED
              : (dwStyle & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                                        : SW_SHOW;
    // The state is passed to ShowWindow as a command instead, so the window starts out restored.
    // Maximized wins if both bits are given.
    w->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
    ShowWindow(hwnd, cmd);
  }
  if (IsWindow(hwnd) && (dwExStyle & WS_EX_MDICHILD)) MdiChildCreated(hwnd, dwStyle);
  return IsWindow(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hWnd)
{
  Wnd* w = FromHandle(hWnd);
  // The destroying flag stops re-entry: a WM_DESTROY handler that calls DestroyWindow on its own
  // window gets FALSE.
  if (!w || w == g_desktop || w->destroying) return FALSE;
  // Only the thread that created a window may destroy it.
  if (w->threadId != GetCurrentThreadId()) return FALSE;
  w->destroying = true;
  bool child = w->Child();
  // The parent is told first, while the child is still complete and can be queried.
  if (child && !(w->exStyle & WS_EX_NOPARENTNOTIFY) && w->parent)
    Send(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, w->id), (LPARAM)hWnd);
  if (!(w = FromHandle(hWnd))) return TRUE;
  // Owned windows go first.
  if (!child) {
    // Collected under the lock and destroyed after releasing it, as destruction sends messages and
    // edits the list.
    std::vector<HWND> owned;
    {
      std::lock_guard<std::recursive_mutex> guard(TableLock());
      for (Wnd* t : g_desktop->children)
        if (t->owner == w) owned.push_back(t->hwnd);
    }
    for (HWND h : owned) DestroyWindow(h);
  }
  if (!(w = FromHandle(hWnd))) return TRUE;
  if (w->Visible())
    SetPos(w, nullptr, 0, 0, 0, 0,
           SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
  if (!(w = FromHandle(hWnd))) return TRUE;
  DropWindowState(w);
  SendDestroy(hWnd);
  // The window's menu bar and window menu go with it.
  if ((w = FromHandle(hWnd)) && !child) {
    // Skipped for children, whose id is a control ID and not a menu.
    if (w->id) DestroyMenu((HMENU)w->id);
    w->id = 0;
  }
  GetSystemMenu(hWnd, TRUE);
  FreeTree(hWnd);
  return TRUE;
}

BOOL IsWindow(HWND hWnd)
{
  return FromHandle(hWnd) != nullptr;
}

DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId)
{
  std::lock_guard<std::recursive_mutex> guard(TableLock());
  Wnd* w = FromHandle(hWnd);
  // Every live window reports process 1; an unknown handle gives 0.
  if (lpdwProcessId) *lpdwProcessId = w ? 1 : 0;
  return w ? w->threadId : 0;
}

// ---- window words

LONG_PTR GetWindowLongPtrA(HWND hWnd, int nIndex)
{
  Wnd* w = FromHandle(hWnd);
  if (!w) return 0;
  switch (nIndex) {
    case GWL_WNDPROC:
      return (LONG_PTR)w->proc;
    case GWL_HINSTANCE:
      return (LONG_PTR)w->hInstance;
    case GWL_HWNDPARENT:
      // One index, two relations: a child reports its parent, any other window its owner.
      return (LONG_PTR)(w->Child() ? (w->parent ? w->parent->hwnd : nullptr)
                                   : (w->owner ? w->owner->hwnd : nullptr));
    case GWL_ID:
      return LONG_PTR(w->id);
    case GWL_STYLE:
      return LONG_PTR(DWORD(w->style));
    case GWL_EXSTYLE:
      return LONG_PTR(DWORD(w->exStyle));
    case GWL_USERDATA:
      return w->userData;
    default:
      // Reads a pointer-sized value, so all of its bytes must lie within the extra bytes.
      if (LONG_PTR v; ReadExtra(w->extra, nIndex, v)) return v;
      return 0;
  }
}

LONG_PTR SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
  Wnd* w = FromHandle(hWnd);
  if (!w) return 0;
  LONG_PTR old = GetWindowLongPtrA(hWnd, nIndex);
  switch (nIndex) {
    case GWL_WNDPROC:
      w->proc = (WNDPROC)dwNewLong;
      break;
    case GWL_HINSTANCE:
      w->hInstance = (HINSTANCE)dwNewLong;
      break;
    case GWL_HWNDPARENT:
      // For a child nothing changes here, though the old value is still returned; SetParent is
      // what moves a child.
      if (!w->Child()) {
        Wnd* o = FromHandle((HWND)dwNewLong);
        // As in CreateWindowExA, the owner is raised to its top-level window. A null or unknown
        // handle clears the owner.
        w->owner = o ? (TopLevelOf(o) ? TopLevelOf(o) : o) : nullptr;
      }
      break;
    case GWL_ID:
      w->id = UINT_PTR(dwNewLong);
      break;
    case GWL_USERDATA:
      w->userData = dwNewLong;
      break;
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      // The handler gets a pointer to ss and may edit styleNew; the edited value is what gets
      // stored.
      STYLESTRUCT ss = {DWORD(old), DWORD(dwNewLong)};
      Send(w, WM_STYLECHANGING, WPARAM(nIndex), (LPARAM)&ss);
      if (!(w = FromHandle(hWnd))) return old;
      if (nIndex == GWL_STYLE)
        w->style = ss.styleNew;
      else
        w->exStyle = ss.styleNew;
      Send(w, WM_STYLECHANGED, WPARAM(nIndex), (LPARAM)&ss);
      break;
    }
    default:
      if (WriteExtra(w->extra, nIndex, dwNewLong)) break;
      return 0;
  }
  return old;
}

LONG GetWindowLongA(HWND hWnd, int nIndex)
{
  // Extra bytes are read here as a LONG and not through the pointer-sized call, which would refuse
  // a 4-byte slot at the very end of the extra bytes.
  if (nIndex >= 0) {
    Wnd* w = FromHandle(hWnd);
    LONG v = 0;
    return w && ReadExtra(w->extra, nIndex, v) ? v : 0;
  }
  return LONG(GetWindowLongPtrA(hWnd, nIndex));
}

LONG SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong)
{
  if (nIndex >= 0) {
    Wnd* w = FromHandle(hWnd);
    LONG old = 0;
    // The old value must be readable before anything is written. A return of 0 can mean failure or
    // an old value of 0.
    return w && ReadExtra(w->extra, nIndex, old) && WriteExtra(w->extra, nIndex, dwNewLong) ? old : 0;
  }
  // Negative indexes of handles and procedures keep their full width.
  if (nIndex == GWL_WNDPROC || nIndex == GWL_HINSTANCE || nIndex == GWL_HWNDPARENT || nIndex == GWL_USERDATA)
    return LONG(SetWindowLongPtrA(hWnd, nIndex, dwNewLong));
  // Going through DWORD prevents sign extension: a style of 0x80000000 stays that value instead of
  // filling the upper half with ones.
  return LONG(SetWindowLongPtrA(hWnd, nIndex, LONG_PTR(DWORD(dwNewLong))));
}

// Reaches only the extra bytes; a negative or too large index gives 0.
WORD GetWindowWord(HWND hWnd, int nIndex)
{
  Wnd* w = FromHandle(hWnd);
  WORD v = 0;
  return w && ReadExtra(w->extra, nIndex, v) ? v : 0;
}

WORD SetWindowWord(HWND hWnd, int nIndex, WORD wNewWord)
{
  Wnd* w = FromHandle(hWnd);
  WORD old = 0;
  return w && ReadExtra(w->extra, nIndex, old) && WriteExtra(w->extra, nIndex, wNewWord) ? old : 0;
}

// ---- text and properties

int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount)
{
  if (!lpString || nMaxCount <= 0) return 0;
  // The buffer is emptied first, so it holds a valid string even if the handle is bad or the
  // procedure writes nothing.
  lpString[0] = 0;
  if (!IsWindow(hWnd)) return 0;
  // Asks the window procedure, so a window that handles WM_GETTEXT itself decides what is
  // returned.
  return int(SendMessageA(hWnd, WM_GETTEXT, WPARAM(nMaxCount), (LPARAM)lpString));
}

int GetWindowTextLengthA(HWND hWnd)
{
  return IsWindow(hWnd) ? int(SendMessageA(hWnd, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString)
{
  if (!IsWindow(hWnd)) return FALSE;
  // Null becomes an empty string, so the procedure does not get a null pointer from this call.
  return BOOL(SendMessageA(hWnd, WM_SETTEXT, 0, (LPARAM)(lpString ? lpString : "")));
}

// Copies the stored text without sending a message, so the window procedure is not involved.
int InternalGetWindowText(HWND hWnd, LPSTR pString, int cchMaxCount)
{
  Wnd* w = FromHandle(hWnd);
  if (!w || !pString || cchMaxCount <= 0) return 0;
  int n = std::min<int>(int(w->text.size()), cchMaxCount - 1);
  std::memcpy(pString, w->text.data(), size_t(n));
  pString[n] = 0;
  return n;
}

// Builds one key for both kinds of name: atom 123 becomes "#123", and "MyProp" becomes "MYPROP",
// which makes lookups ignore case.
static std::string PropKey(LPCSTR lpString)
{
  if (IS_INTRESOURCE(lpString)) return "#" + std::to_string((UINT_PTR)lpString);
  std::string key = lpString;
  for (char& ch : key) ch = char(toupper((unsigned char)ch));
  return key;
}

BOOL SetPropA(HWND hWnd, LPCSTR lpString, HANDLE hData)
{
  Wnd* w = FromHandle(hWnd);
  if (!w || !lpString) return FALSE;
  // An existing property of the same name is overwritten, and its old handle is not reported.
  w->props[PropKey(lpString)] = hData;
  return TRUE;
}

HANDLE GetPropA(HWND hWnd, LPCSTR lpString)
{
  Wnd* w = FromHandle(hWnd);
  if (!w || !lpString) return nullptr;
  auto it = w->props.find(PropKey(lpString));
  return it == w->props.end() ? nullptr : it->second;
}

HANDLE RemovePropA(HWND hWnd, LPCSTR lpString)
{
  Wnd* w = FromHandle(hWnd);
  if (!w || !lpString) return nullptr;
  auto it = w->props.find(PropKey(lpString));
  if (it == w->props.end()) return nullptr;
  // Only the entry is removed; the data behind the handle is left to the caller.
  HANDLE h = it->second;
  w->props.erase(it);
  return h;
}

// ---- the tree

HWND GetDesktopWindow()
{
  return Desktop()->hwnd;
}

HWND GetParent(HWND hWnd)
{
  Wnd* w = FromHandle(hWnd);
  if (!w) return nullptr;
  if (w->Child()) return w->parent ? w->parent->hwnd : nullptr;
  // The owner is reported only for popups. For an owned window without WS_POPUP this gives null,
  // while GW_OWNER still finds the owner.
  return (w->style & WS_POPUP) && w->owner ? w->owner->hwnd : nullptr;
}

HWND SetParent(HWND hWndChild, HWND hWndNewParent)
{
  Wnd* w = FromHandle(hWndChild);
  if (!w || w == g_desktop) return nullptr;
  Wnd* np = hWndNewParent ? FromHandle(hWndNewParent) : g_desktop;
  // Moving a window under itself or one of its descendants would make a loop, and walks up the
  // parents would not end.
  if (!np || np == w || IsDescendant(w, np)) return nullptr;
  Wnd* old = w->parent;
  bool visible = w->Visible();
  // Hidden during the move and shown again in its new place without being activated.
  if (visible) ShowWindow(hWndChild, SW_HIDE);
  Unlink(w);
  // Lands on top of its new siblings. The style is left alone, so WS_CHILD is neither added nor
  // removed.
  LinkAfter(w, np, nullptr);
  RecalcClient(w);
  if (visible) ShowWindow(hWndChild, SW_SHOWNA);
  return old ? old->hwnd : nullptr;
}

HWND GetWindow(HWND hWnd, UINT uCmd)
{
  Wnd* w = FromHandle(hWnd);
  if (!w) return nullptr;
  std::lock_guard<std::recursive_mutex> guard(TableLock());
  // Steps to a neighbour in z-order: +1 is the window just below, -1 the one just above. Gives
  // null at either end.
  auto sibling = [&](int delta) -> HWND {
    if (!w->parent) return nullptr;
    auto& v = w->parent->children;
    auto it = std::find(v.begin(), v.end(), w);
    if (it == v.end()) return nullptr;
    if (delta > 0) return it + 1 == v.end() ? nullptr : (*(it + 1))->hwnd;
    return it == v.begin() ? nullptr : (*(it - 1))->hwnd;
  };
  switch (uCmd) {
    case GW_HWNDFIRST:
      return w->parent && !w->parent->children.empty() ? w->parent->children.front()->hwnd : nullptr;
    case GW_HWNDLAST:
      return w->parent && !w->parent->children.empty() ? w->parent->children.back()->hwnd : nullptr;
    case GW_HWNDNEXT:
      return sibling(1);
    case GW_HWNDPREV:
      return sibling(-1);
    case GW_OWNER:
      return w->owner ? w->owner->hwnd : nullptr;
    case GW_CHILD:
      return w->children.empty() ? nullptr : w->children.front()->hwnd;
    // The topmost owned window that is visible and enabled.
    case GW_ENABLEDPOPUP:
      if (g_desktop)
        for (Wnd* t : g_desktop->children)
          if (t->owner == w && t->Visible() && !(t->style & WS_DISABLED)) return t->hwnd;
      return nullptr;
    default:
      return nullptr;
  }
}

HWND GetTopWindow(HWND hWnd)
{
  return GetWindow(hWnd ? hWnd : GetDesktopWindow(), GW_CHILD);
}

BOOL IsChild(HWND hWndParent, HWND hWnd)
{
  std::lock_guard<std::recursive_mutex> guard(TableLock());
  Wnd* p = FromHandle(hWndParent);
  Wnd* w = FromHandle(hWnd);
  if (!p || !w) return FALSE;
  // Climbs only while the window is a child, so the search stops at a top-level window and does
  // not reach the desktop through it.
  for (Wnd* c = w; c && c->Child(); c = c->parent)
    if (c->parent == p) return TRUE;
  return FALSE;
}

HWND GetAncestor(HWND hwnd, UINT gaFlags)
{
  Wnd* w = FromHandle(hwnd);
  if (!w || w == g_desktop) return nullptr;
  switch (gaFlags) {
    case GA_PARENT:
      return w->parent ? w->parent->hwnd : nullptr;
    case GA_ROOT:
      return TopLevelOf(w) ? TopLevelOf(w)->hwnd : nullptr;
    case GA_ROOTOWNER: {
      // Climbs parents to the top level first, then owners until a window has none.
      Wnd* t = TopLevelOf(w);
      while (t && t->owner) t = t->owner;
      return t ? t->hwnd : nullptr;
    }
    default:
      return nullptr;
  }
}

static BOOL EnumList(const std::vector<Wnd*>& list, WNDENUMPROC fn, LPARAM lParam, bool deep)
{
  // Handles are gathered before the first callback, so a callback may create or destroy windows.
  // Destroyed ones are skipped and new ones not visited. In a deep listing a window comes before
  // its children: A, A1, B.
  std::vector<HWND> handles;
  std::function<void(const std::vector<Wnd*>&)> collect = [&](const std::vector<Wnd*>& v) {
    for (Wnd* w : v) {
      handles.push_back(w->hwnd);
      if (deep) collect(w->children);
    }
  };
  collect(list);
  for (HWND h : handles)
    if (IsWindow(h) && !fn(h, lParam)) return FALSE;
  return TRUE;
}

BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
  return lpEnumFunc && EnumList(Desktop()->children, lpEnumFunc, lParam, false);
}

BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
  // A null parent stands for the desktop, which lists the whole tree below it.
  Wnd* p = hWndParent ? FromHandle(hWndParent) : Desktop();
  return p && lpEnumFunc && EnumList(p->children, lpEnumFunc, lParam, true);
}

BOOL EnumThreadWindows(DWORD dwThreadId, WNDENUMPROC lpfn, LPARAM lParam)
{
  return lpfn && EnumList(ThreadTopLevels(dwThreadId), lpfn, lParam, false);
}

HWND FindWindowExA(HWND hWndParent, HWND hWndChildAfter, LPCSTR lpszClass, LPCSTR lpszWindow)
{
  Wnd* p = hWndParent ? FromHandle(hWndParent) : Desktop();
  if (!p) return nullptr;
  bool started = hWndChildAfter == nullptr;
  for (Wnd* c : p->children) {
    if (!started) {
      // The given sibling is itself skipped and matching begins with the next one. If it is not a
      // child of the parent, nothing is found.
      started = c->hwnd == hWndChildAfter;
      continue;
    }
    if (lpszClass && (IS_INTRESOURCE(lpszClass) ? c->cls->atom != (ATOM)(UINT_PTR)lpszClass
                                                : !SameName(c->cls->name, lpszClass)))
      continue;
    // Titles must match exactly, case included, unlike class names. The stored text is compared,
    // without WM_GETTEXT.
    if (lpszWindow && c->text != lpszWindow) continue;
    return c->hwnd;
  }
  return nullptr;
}

HWND FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName)
{
  // With a null parent only direct children of the desktop, the top-level windows, are searched.
  return FindWindowExA(nullptr, nullptr, lpClassName, lpWindowName);
}

int GetDlgCtrlID(HWND hWnd)
{
  Wnd* w = FromHandle(hWnd);
  // For a window that is not a child the id is a menu handle, so 0 is returned.
  return w && w->Child() ? int(w->id) : 0;
}

HWND GetDlgItem(HWND hDlg, int nIDDlgItem)
{
  Wnd* p = FromHandle(hDlg);
  if (!p) return nullptr;
  // Looks at direct children only; with duplicate IDs the one highest in z-order wins.
  for (Wnd* c : p->children)
    if (int(c->id) == nIDDlgItem) return c->hwnd;
  return nullptr;
}

BOOL IsWindowVisible(HWND hWnd)
{
  std::lock_guard<std::recursive_mutex> guard(TableLock());
  Wnd* w = FromHandle(hWnd);
  // A window whose own visible bit is set still gives FALSE when an ancestor is hidden.
  return w && IsVisibleOnScreen(w);
}

BOOL IsWindowEnabled(HWND hWnd)
{
  Wnd* w = FromHandle(hWnd);
  // Tests the window's own style only; a disabled parent makes no difference.
  return w && !(w->style & WS_DISABLED);
}

BOOL IsIconic(HWND hWnd)
{
  Wnd* w = FromHandle(hWnd);
  return w && (w->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND hWnd)
{
  Wnd* w = FromHandle(hWnd);
  return w && (w->style & WS_MAXIMIZE);
}
