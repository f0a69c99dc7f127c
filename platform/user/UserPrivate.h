// Objects behind the window handles; shared by the files of this folder only.
#pragma once

#include "platform/user/WinUser.h"
#include "platform/user/WindowHooks.h"
#include "platform/gdi/Surface.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CDisplayBackend;

namespace user {

// The property a dialog carries while its modal loop runs.
inline constexpr char kModalProp[] = "OrvaModalLoop";

struct WndClass {
  std::string name;  // as registered; compared without case
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HICON hIconSm = nullptr;
  HCURSOR hCursor = nullptr;
  HBRUSH hbrBackground = nullptr;
  LPCSTR lpszMenuName = nullptr;
  std::vector<BYTE> extra;
  int windows = 0;      // windows of the class alive; such a class cannot be unregistered
  bool system = false;  // built in; never unregistered
};

struct Wnd {
  HWND hwnd = nullptr;
  WndClass* cls = nullptr;
  DWORD threadId = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  WNDPROC proc = nullptr;
  std::string text;
  Wnd* parent = nullptr;  // the desktop for top-level windows; NULL only for the desktop
  Wnd* owner = nullptr;
  std::vector<Wnd*> children;  // z-order, topmost first
  RECT rcWindow = {};          // in the parent's client coordinates
  RECT rcClient = {};          // in the parent's client coordinates
  RECT rcNormal = {};          // restored position while minimised or maximised
  bool hasNormal = false;
  bool restoreToMax = false;  // minimised from maximised
  UINT_PTR id = 0;            // child id, or the menu of a top-level window
  HINSTANCE hInstance = nullptr;
  std::vector<BYTE> extra;
  LONG_PTR userData = 0;
  std::map<std::string, HANDLE> props;
  // Class words this window has changed.
  HCURSOR hCursor = nullptr;
  HBRUSH hbrBackground = nullptr;
  bool ownCursor = false;
  bool ownBackground = false;
  HICON iconBig = nullptr;  // WM_SETICON
  HICON iconSmall = nullptr;
  // Painting.
  HRGN hrgnUpdate = nullptr;  // client coordinates; NULL when valid
  bool erasePending = false;
  bool ncPaintPending = false;
  bool internalPaint = false;
  bool inPaint = false;
  // Life.
  bool created = false;  // WM_NCCREATE has been answered
  bool destroying = false;
  bool activeFrame = false;  // the caption shows active (WM_NCACTIVATE)
  int sendDepth = 0;

  bool Visible() const { return (style & WS_VISIBLE) != 0; }
  bool Child() const { return (style & (WS_CHILD | WS_POPUP)) == WS_CHILD; }
};

// The lock over the handle table; lookups from any thread take it.
std::recursive_mutex& TableLock();
Wnd* FromHandle(HWND hwnd);  // NULL for a handle that is not a live window
Wnd* Desktop();
void EnsureStarted();
// The mnemonic of a text (the character after a single '&'), lower case; 0 without one. Menu texts
// end their label at a tab or "\b" (the accelerator text follows).
char Mnemonic(const std::string& text, bool bMenuText = true);

// Tree and coordinates.
POINT ClientOrigin(const Wnd* w);  // screen position of the client area's (0, 0)
POINT WindowOrigin(const Wnd* w);  // screen position of the window's top-left corner
RECT ScreenWindowRect(const Wnd* w);
RECT ScreenClientRect(const Wnd* w);
bool IsVisibleOnScreen(const Wnd* w);  // it and all its parents are visible
bool IsDescendant(const Wnd* ancestor, const Wnd* w);
Wnd* TopLevelOf(Wnd* w);  // the child of the desktop that holds w
void Unlink(Wnd* w);
void LinkAfter(Wnd* w, Wnd* parent, Wnd* after);  // after NULL: on top
std::vector<Wnd*> ThreadTopLevels(DWORD threadId);

// Messages.
LRESULT Send(Wnd* w, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallProc(Wnd* w, WNDPROC proc, UINT msg, WPARAM wParam, LPARAM lParam);

// Painting.
void InvalidateScreenRect(const RECT& rc, Wnd* except);
// The same for the windows of one subtree only (the whole screen for the desktop or NULL).
void InvalidateScreenRectIn(const RECT& rc, Wnd* scope);
void InvalidateWindow(Wnd* w, const RECT* rcClient, HRGN hrgn, UINT flags);
void OnWindowGone(Wnd* w);                                   // drops the update state of a destroyed window
HRGN VisibleRegion(Wnd* w, bool client, bool clipChildren);  // screen coordinates; caller deletes
void MarkScreenDirty();
void PaintDesktop(HDC hdc, const RECT& rc);
bool NeedsPaint(const Wnd* w);

// Geometry.
void RecalcClient(Wnd* w);  // WM_NCCALCSIZE
void GetMinMax(Wnd* w, MINMAXINFO* mmi);
void WorkArea(RECT* rc);
void ScreenResized(int width, int height);
BOOL SetPos(Wnd* w, Wnd* after, int x, int y, int cx, int cy, UINT flags);
void DestroyTimers(HWND hwnd);

// Input, focus and activation.
void DropWindowState(Wnd* w);          // capture, focus, activation pointing at a window being destroyed
void ActivateWindow(Wnd* w, int how);  // WA_ACTIVE or WA_CLICKACTIVE; NULL deactivates
Wnd* ActiveWindow();
// The next top-level window to activate when w hides or goes: its owner, else the topmost visible
// enabled one of its thread.
Wnd* NextToActivate(Wnd* w);
HCURSOR StandardCursor(int id);
int CursorShapeOf(HCURSOR h);

// Non-client area.
void NcCalcSize(Wnd* w, RECT* rc);  // window rectangle to client rectangle, both in parent coordinates
LRESULT NcHitTest(Wnd* w, POINT ptScreen);
void NcPaint(Wnd* w, HRGN hrgn);
void NcActivate(Wnd* w, bool active);
LRESULT NcButtonDown(Wnd* w, UINT msg, WPARAM hit, POINT pt);
bool TrackerActive();
// Mouse input taken by a window move, size or caption-button press in progress; TRUE when it was.
// A button released over its caption button gives the WM_SYSCOMMAND to deliver in *pMsg (hwnd set).
bool TrackerInput(UINT msg, POINT ptScreen, MSG* pMsg);
void TrackerCancel();
void MinimizedRect(Wnd* w, RECT* rc);

// Window scroll bars and the standard controls (ScrollBar.cpp, ControlClasses.cpp).
// Icons (Icon.cpp): the picture of an icon loaded from resources at cx x cy; false for the standard
// icons, which have no picture here.
bool DrawIconImage(HDC hdc, int x, int y, HICON hIcon, int cx, int cy);
void ScrollCalcSize(HWND hWnd, RECT* prcClient);
void ScrollPaint(HWND hWnd, HDC hdcWindow);
LRESULT ScrollHitTest(HWND hWnd, POINT ptScreen);
BOOL ScrollButtonDown(HWND hWnd, WPARAM nHitTest, POINT ptScreen);
void ScrollForget(HWND hWnd);

// Display.
CDisplayBackend* Backend();
OrvaSurface* Screen();
void PresentIfDirty();

// Hooks installed by the framework layer.
const ORVA_WINDOW_CREATE_HOOKS& CreateHooks();
const ORVA_NONCLIENT_HOOKS& NonClientHooks();

}  // namespace user
