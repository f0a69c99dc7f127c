// Positions, sizes, z-order, showing, minimising and maximising, coordinates and metrics.
#include "platform/user/UserPrivate.h"
#include "platform/backends/DisplayBackend.h"

#include <algorithm>

namespace user {

namespace {

// The size of one slot in MinimizedRect. GetSystemMetrics reports the same 160 and 24 for
// SM_CXMINIMIZED and SM_CYMINIMIZED, so change them together.
const int kMinimizedWidth = 160;
const int kMinimizedHeight = 24;

int Width(const RECT& r)
{
  return r.right - r.left;
}
int Height(const RECT& r)
{
  return r.bottom - r.top;
}

}  // namespace

// Picks who becomes active when w is hidden or minimised. A visible, enabled owner comes first;
// otherwise the frontmost usable top-level window of the same thread, as the children are kept
// front to back. Null means nobody qualifies.
Wnd* NextToActivate(Wnd* w)
{
  if (w->owner && w->owner->Visible() && !(w->owner->style & WS_DISABLED)) return w->owner;
  for (Wnd* t : Desktop()->children)
    if (t != w && t->Visible() && !(t->style & WS_DISABLED) && !(t->style & WS_MINIMIZE) &&
        t->threadId == w->threadId)
      return t;
  return nullptr;
}

// The whole screen, with nothing set aside for a task bar.
void WorkArea(RECT* rc)
{
  OrvaSurface* s = Screen();
  *rc = RECT{0, 0, s->width, s->height};
}

void RecalcClient(Wnd* w)
{
  RECT rc = w->rcWindow;
  // The rectangle goes in as the window's and comes back as its client area, both relative to the
  // parent's client area. The handler may destroy the window, so w is not used after this call.
  SendMessageA(w->hwnd, WM_NCCALCSIZE, FALSE, (LPARAM)&rc);
  if (Wnd* again = FromHandle(w->hwnd)) {
    // A window smaller than its borders gets an empty client area, never a negative one.
    if (rc.right < rc.left) rc.right = rc.left;
    if (rc.bottom < rc.top) rc.bottom = rc.top;
    again->rcClient = rc;
  }
}

// Fills in the default maximised place and tracking limits, then lets the window change them
// through WM_GETMINMAXINFO.
void GetMinMax(Wnd* w, MINMAXINFO* mmi)
{
  RECT area;
  if (w->Child() && w->parent) {
    area = RECT{0, 0, Width(w->parent->rcClient), Height(w->parent->rcClient)};
  } else {
    WorkArea(&area);
  }
  // A maximised window's borders lie outside the area.
  RECT inner = {0, 0, 100, 100};
  // The border is measured by running NcCalcSize on a sample rectangle and a copy of the window
  // without its minimised and maximised bits, so w itself stays unchanged.
  RECT outer = inner;
  DWORD style = w->style & ~(WS_MINIMIZE | WS_MAXIMIZE);
  Wnd probe = *w;
  probe.style = style;
  probe.children.clear();
  RECT client = outer;
  NcCalcSize(&probe, &client);
  int border = client.left - outer.left;
  // NcCalcSize may count more than the frame, so a captioned window hangs over by no more than the
  // frame's 4 or 3 pixels.
  if (style & WS_CAPTION)
    border = std::min<int>(border, GetSystemMetrics((style & WS_THICKFRAME) ? SM_CXFRAME : SM_CXDLGFRAME));
  // With an 800 by 600 area and a border of 4, the window is 808 by 608 at (-4, -4), and its
  // borders fall just outside the area.
  mmi->ptMaxSize = POINT{Width(area) + 2 * border, Height(area) + 2 * border};
  mmi->ptMaxPosition = POINT{area.left - border, area.top - border};
  mmi->ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  mmi->ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  SendMessageA(w->hwnd, WM_GETMINMAXINFO, 0, (LPARAM)mmi);
}

void MinimizedRect(Wnd* w, RECT* rc)
{
  RECT area = w->Child() && w->parent ? RECT{0, 0, Width(w->parent->rcClient), Height(w->parent->rcClient)}
                                      : RECT{0, 0, Screen()->width, Screen()->height};
  // The first free slot along the bottom, left to right, then rows above.
  for (int row = 0;; ++row) {
    // The max keeps one slot per row even when the area is narrower than 160. A width of 640 gives
    // four slots, at 0, 160, 320 and 480; with a height of 480, row 0 spans 456 to 480 and row 1
    // spans 432 to 456.
    for (int x = area.left; x + kMinimizedWidth <= std::max<LONG>(area.right, kMinimizedWidth);
         x += kMinimizedWidth) {
      RECT slot = {x, area.bottom - (row + 1) * kMinimizedHeight, x + kMinimizedWidth,
                   area.bottom - row * kMinimizedHeight};
      bool taken = false;
      // A slot counts as taken only by a visible minimised sibling lying exactly on it, so one
      // that was dragged away or hidden frees its slot.
      for (Wnd* s : w->parent->children)
        if (s != w && (s->style & WS_MINIMIZE) && s->Visible() && EqualRect(&s->rcWindow, &slot))
          taken = true;
      // The row limit ends the search on a crowded screen: the first slot of row 21 is used even
      // if it is taken.
      if (!taken || row > 20) {
        *rc = slot;
        return;
      }
    }
  }
}

// The central path for moving, sizing, ordering, showing and hiding. It announces the change,
// applies it, marks the affected areas for redrawing, reports it and only then activates. Each
// message can destroy the window, so w is looked up again from hwnd after it. FALSE means the
// window vanished before the change was complete.
BOOL SetPos(Wnd* w, Wnd* after, int x, int y, int cx, int cy, UINT flags)
{
  HWND hwnd = w->hwnd;
  // after may be HWND_BOTTOM cast to a pointer. It is a marker, not a window, and must not be
  // dereferenced.
  WINDOWPOS wp = {hwnd, after && after != (Wnd*)HWND_BOTTOM ? after->hwnd : nullptr, x, y, cx, cy, flags};
  if (after == (Wnd*)HWND_BOTTOM) wp.hwndInsertAfter = HWND_BOTTOM;
  // The current position and size stand in for the ignored arguments, so the handler of
  // WM_WINDOWPOSCHANGING sees real values and rcNew below is right.
  if (flags & SWP_NOMOVE) {
    wp.x = w->rcWindow.left;
    wp.y = w->rcWindow.top;
  }
  if (flags & SWP_NOSIZE) {
    wp.cx = Width(w->rcWindow);
    wp.cy = Height(w->rcWindow);
  }
  if (!(flags & SWP_NOSENDCHANGING)) {
    // The handler may alter the rectangle and hwndInsertAfter, which are read back. The steps
    // below go by the caller's flags, not by wp.flags.
    SendMessageA(hwnd, WM_WINDOWPOSCHANGING, 0, (LPARAM)&wp);
    if (!(w = FromHandle(hwnd))) return FALSE;
  }
  wp.cx = std::max(wp.cx, 0);
  wp.cy = std::max(wp.cy, 0);
  // The old state is recorded before anything changes; the redraw and the WM_WINDOWPOSCHANGED
  // flags are worked out from the difference.
  bool wasVisible = IsVisibleOnScreen(w);
  RECT oldScreen = ScreenWindowRect(w);
  RECT oldWindow = w->rcWindow;
  RECT oldClient = w->rcClient;

  RECT rcNew = {wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
  bool moved = rcNew.left != oldWindow.left || rcNew.top != oldWindow.top;
  bool sized = Width(rcNew) != Width(oldWindow) || Height(rcNew) != Height(oldWindow);
  w->rcWindow = rcNew;
  // Children keep their place in the client area.
  if (moved || sized || (flags & SWP_FRAMECHANGED)) RecalcClient(w);
  // RecalcClient sends WM_NCCALCSIZE, and its handler may have destroyed the window.
  if (!(w = FromHandle(hwnd))) return FALSE;

  bool zChanged = false;
  if (!(flags & SWP_NOZORDER) && w->parent) {
    Wnd* parent = w->parent;
    HWND insertAfter = wp.hwndInsertAfter;
    // Stays null for HWND_TOP, for both topmost requests, and for a handle that is not a sibling.
    Wnd* target = nullptr;
    if (insertAfter == HWND_TOPMOST) {
      w->exStyle |= WS_EX_TOPMOST;
    } else if (insertAfter == HWND_NOTOPMOST) {
      w->exStyle &= ~WS_EX_TOPMOST;
    } else if (insertAfter == HWND_BOTTOM) {
      target = (Wnd*)HWND_BOTTOM;
    } else if (insertAfter != HWND_TOP) {
      target = FromHandle(insertAfter);
      if (target && (target->parent != parent || target == w)) target = nullptr;
    }
    auto& v = parent->children;
    // Comparing the index before and after relinking shows whether the order really changed. In
    // [A, B, C], bringing B to the front moves it from 1 to 0 and needs a redraw; bringing A to
    // the front does not.
    size_t before = size_t(std::find(v.begin(), v.end(), w) - v.begin());
    Unlink(w);
    LinkAfter(w, parent, target);
    zChanged = size_t(std::find(v.begin(), v.end(), w) - v.begin()) != before;
  }
  if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
  bool isVisible = IsVisibleOnScreen(w);

  RECT newClient = w->rcClient;
  // The client area can change while the outer size does not, for example when SWP_FRAMECHANGED
  // follows a change of style.
  bool clientSized = Width(newClient) != Width(oldClient) || Height(newClient) != Height(oldClient);
  if (!(flags & SWP_NOREDRAW) &&
      (moved || sized || zChanged || wasVisible != isVisible || (flags & SWP_FRAMECHANGED))) {
    // What was under the old place is drawn again, and the window at its new place. A child
    // moves within its parent: windows outside the parent are not touched, so an ancestor
    // never paints over descendants that have already been drawn.
    Wnd* scope = w->Child() ? w->parent : nullptr;
    if (wasVisible) InvalidateScreenRectIn(oldScreen, scope);
    if (isVisible) {
      RECT now = ScreenWindowRect(w);
      InvalidateScreenRectIn(now, scope);
    }
  }
  // Either class style asks for a full repaint here, whichever of the two dimensions changed.
  if (clientSized && (w->cls->style & (CS_HREDRAW | CS_VREDRAW)))
    InvalidateWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);

  // The flags tell the receiver what really happened: a move to the same place is reported as no
  // move. A changed client area counts as sizing even if the outer size stayed the same.
  wp.flags = flags;
  if (!moved) wp.flags |= SWP_NOMOVE;
  if (!sized && !clientSized) wp.flags |= SWP_NOSIZE;
  SendMessageA(hwnd, WM_WINDOWPOSCHANGED, 0, (LPARAM)&wp);
  // The change was carried out, so this is still a success.
  if (!(w = FromHandle(hwnd))) return TRUE;

  // Children are never activated here. Hiding the active window passes activation on even with
  // SWP_NOACTIVATE, as otherwise a hidden window would stay active.
  if (!w->Child()) {
    if ((flags & SWP_SHOWWINDOW) && !(flags & SWP_NOACTIVATE) && !(w->style & WS_DISABLED))
      ActivateWindow(w, WA_ACTIVE);
    else if ((flags & SWP_HIDEWINDOW) && ActiveWindow() == w)
      ActivateWindow(NextToActivate(w), WA_ACTIVE);
  }
  return TRUE;
}

// Fits the desktop to a new screen size: maximised windows are sized again, minimised ones find
// new slots along the new bottom edge, and the others stay where they are.
void ScreenResized(int width, int height)
{
  Wnd* d = Desktop();
  d->rcWindow = d->rcClient = RECT{0, 0, width, height};
  // Handles are collected first because the messages sent below can create, destroy or reorder
  // windows while the loop runs.
  std::vector<HWND> tops;
  for (Wnd* t : d->children) tops.push_back(t->hwnd);
  for (HWND h : tops) {
    Wnd* t = FromHandle(h);
    // Handling an earlier window may have destroyed this one.
    if (!t) continue;
    if (t->style & WS_MAXIMIZE) {
      MINMAXINFO mmi = {};
      GetMinMax(t, &mmi);
      SetPos(t, nullptr, mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxSize.x, mmi.ptMaxSize.y,
             SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (t->style & WS_MINIMIZE) {
      RECT rc;
      MinimizedRect(t, &rc);
      SetPos(t, nullptr, rc.left, rc.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  InvalidateScreenRect(d->rcWindow, nullptr);
  // Sent after all windows have been placed. wParam is the colour depth in bits per pixel, and
  // lParam packs the width in the low word and the height in the high word.
  for (HWND h : tops) SendMessageA(h, WM_DISPLAYCHANGE, 32, MAKELPARAM(width, height));
}

}  // namespace user

using namespace user;

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect)
{
  // rcWindow is stored relative to the parent's client area, so it has to be converted to screen
  // coordinates for the caller.
  Wnd* w = FromHandle(hWnd);
  if (!w || !lpRect) return FALSE;
  *lpRect = ScreenWindowRect(w);
  return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect)
{
  // The client area is reported in its own coordinates, so the origin is (0, 0) and right and
  // bottom are its width and height.
  Wnd* w = FromHandle(hWnd);
  if (!w || !lpRect) return FALSE;
  *lpRect = RECT{0, 0, Width(w->rcClient), Height(w->rcClient)};
  return TRUE;
}

// Turns the handles into what SetPos takes. The desktop cannot be moved. An insert-after handle
// that matches no window becomes null, which SetPos treats like HWND_TOP.
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags)
{
  Wnd* w = FromHandle(hWnd);
  if (!w || w == Desktop()) return FALSE;
  Wnd* after = nullptr;
  if (hWndInsertAfter == HWND_BOTTOM)
    after = (Wnd*)HWND_BOTTOM;
  else if (hWndInsertAfter == HWND_TOPMOST || hWndInsertAfter == HWND_NOTOPMOST)
    after = nullptr;
  else if (hWndInsertAfter)
    after = FromHandle(hWndInsertAfter);
  // SetPos receives a null pointer for both topmost requests and cannot tell them apart, so the
  // style bit is set or cleared here.
  if (hWndInsertAfter == HWND_TOPMOST || hWndInsertAfter == HWND_NOTOPMOST) {
    if (hWndInsertAfter == HWND_TOPMOST)
      w->exStyle |= WS_EX_TOPMOST;
    else
      w->exStyle &= ~WS_EX_TOPMOST;
  }
  return SetPos(w, after, X, Y, cx, cy, uFlags);
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint)
{
  return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight,
                      SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hWnd)
{
  return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Returns whether the window was visible before, not whether the call succeeded. All changes go
// through SetPos; this function picks the rectangle, the style bits and the flags for each
// command.
BOOL ShowWindow(HWND hWnd, int nCmdShow)
{
  Wnd* w = FromHandle(hWnd);
  if (!w || w == Desktop()) return FALSE;
  BOOL wasVisible = w->Visible();
  bool top = !w->Child();
  // Children keep their place among their siblings; top-level windows come up when activated.
  UINT activate = top ? 0 : SWP_NOACTIVATE | SWP_NOZORDER;
  // Records the place to restore to, and only while the window is neither minimised nor maximised.
  // Going from maximised to minimised therefore keeps the earlier normal place. It must run before
  // the style bits are changed.
  auto saveNormal = [&]() {
    if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) {
      w->rcNormal = w->rcWindow;
      w->hasNormal = true;
    }
  };
  // WM_SHOWWINDOW is sent only when the visibility is about to change. It refreshes the captured w
  // and returns false if the handler destroyed the window.
  auto showMessage = [&](BOOL show) {
    if (bool(show) != bool(wasVisible)) {
      SendMessageA(hWnd, WM_SHOWWINDOW, show, 0);
      w = FromHandle(hWnd);
    }
    return w != nullptr;
  };
  switch (nCmdShow) {
    case SW_HIDE:
      if (!wasVisible) return FALSE;
      if (!showMessage(FALSE)) return wasVisible;
      SetPos(w, nullptr, 0, 0, 0, 0,
             SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      if ((w = FromHandle(hWnd))) {
        // A hidden window must not keep the keyboard focus. It goes to the parent of a hidden
        // child, and to nobody for a top-level window.
        HWND focus = GetFocus();
        if (focus == hWnd || IsChild(hWnd, focus))
          SetFocus(w->Child() && w->parent ? w->parent->hwnd : nullptr);
      }
      return wasVisible;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE: {
      if (!showMessage(TRUE)) return wasVisible;
      if (!(w->style & WS_MINIMIZE)) {
        saveNormal();
        w->style |= WS_MINIMIZE;
        // Restoring brings a maximised window back maximised.
        w->restoreToMax = (w->style & WS_MAXIMIZE) != 0;
        w->style &= ~WS_MAXIMIZE;
        RECT rc;
        MinimizedRect(w, &rc);
        HWND focus = GetFocus();
        // The focus is dropped before the window shrinks, also when one of its descendants has it.
        if (focus && (focus == hWnd || IsChild(hWnd, focus))) SetFocus(nullptr);
        SetPos(w, nullptr, rc.left, rc.top, Width(rc), Height(rc),
               SWP_SHOWWINDOW | SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER);
      } else {
        SetPos(w, nullptr, 0, 0, 0, 0,
               SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      if (!(w = FromHandle(hWnd))) return wasVisible;
      // SW_SHOWMINIMIZED makes the icon the active window. The other minimising commands hand
      // activation on, but only if this window had it.
      if (top && nCmdShow == SW_SHOWMINIMIZED)
        ActivateWindow(w, WA_ACTIVE);
      else if (top && ActiveWindow() == w)
        ActivateWindow(NextToActivate(w), WA_ACTIVE);
      return wasVisible;
    }
    case SW_SHOWMAXIMIZED: {
      if (!showMessage(TRUE)) return wasVisible;
      saveNormal();
      // Both bits are settled before SetPos runs, since the client area is recalculated from the
      // style.
      w->style &= ~WS_MINIMIZE;
      w->style |= WS_MAXIMIZE;
      MINMAXINFO mmi = {};
      GetMinMax(w, &mmi);
      // The WM_GETMINMAXINFO handler inside GetMinMax may have destroyed the window.
      if (!(w = FromHandle(hWnd))) return wasVisible;
      SetPos(w, nullptr, mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxSize.x, mmi.ptMaxSize.y,
             SWP_SHOWWINDOW | SWP_FRAMECHANGED | activate);
      return wasVisible;
    }
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT: {
      if (!showMessage(TRUE)) return wasVisible;
      if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
        // Only SW_RESTORE on a minimised window returns to the maximised state. SW_SHOWNORMAL and
        // SW_SHOWDEFAULT go straight to the normal place.
        bool backToMax = (w->style & WS_MINIMIZE) && nCmdShow == SW_RESTORE && w->restoreToMax;
        if (backToMax) {
          w->restoreToMax = false;
          ShowWindow(hWnd, SW_SHOWMAXIMIZED);
          return wasVisible;
        }
        w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
        // A window that was never seen in its normal state, such as one created maximised, has no
        // recorded place and keeps its current rectangle.
        RECT rc = w->hasNormal ? w->rcNormal : w->rcWindow;
        SetPos(w, nullptr, rc.left, rc.top, Width(rc), Height(rc),
               SWP_SHOWWINDOW | SWP_FRAMECHANGED | activate);
      } else {
        SetPos(w, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | activate);
      }
      return wasVisible;
    }
    case SW_SHOW:
      if (!showMessage(TRUE)) return wasVisible;
      SetPos(w, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | activate);
      return wasVisible;
    // Neither command activates. SW_SHOWNA also keeps the z-order, while SW_SHOWNOACTIVATE brings
    // a top-level window to the front.
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
      if (!showMessage(TRUE)) return wasVisible;
      SetPos(w, nullptr, 0, 0, 0, 0,
             SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE |
               (nCmdShow == SW_SHOWNA || !top ? SWP_NOZORDER : 0));
      return wasVisible;
    default:
      return wasVisible;
  }
}

BOOL ShowOwnedPopups(HWND hWnd, BOOL fShow)
{
  Wnd* w = FromHandle(hWnd);
  if (!w) return FALSE;
  // Collected before any call to ShowWindow, whose messages can change the desktop's list of
  // children.
  std::vector<HWND> owned;
  for (Wnd* t : Desktop()->children)
    if (t->owner == w) owned.push_back(t->hwnd);
  for (HWND h : owned) ShowWindow(h, fShow ? SW_SHOWNA : SW_HIDE);
  return TRUE;
}

BOOL OpenIcon(HWND hWnd)
{
  // ShowWindow returns the former visibility, which is never negative, so the comparison keeps a
  // previously hidden window from counting as a failure.
  return IsIconic(hWnd) && ShowWindow(hWnd, SW_RESTORE) >= 0;
}

BOOL CloseWindow(HWND hWnd)
{
  return ShowWindow(hWnd, SW_MINIMIZE) >= 0;
}

// Reports the place the window would be restored to, even while it is minimised or maximised. A
// position of (-1, -1) means none is given; the maximised position is reported that way in every
// case.
BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* lpwndpl)
{
  Wnd* w = FromHandle(hWnd);
  if (!w || !lpwndpl) return FALSE;
  lpwndpl->length = sizeof(WINDOWPLACEMENT);
  lpwndpl->flags = (w->style & WS_MINIMIZE) && w->restoreToMax ? WPF_RESTORETOMAXIMIZED : 0;
  // Hidden is tested first, so a hidden minimised window reports SW_HIDE.
  lpwndpl->showCmd = !w->Visible()              ? SW_HIDE
                     : (w->style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                     : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                                : SW_SHOWNORMAL;
  RECT normal = (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) && w->hasNormal ? w->rcNormal : w->rcWindow;
  lpwndpl->rcNormalPosition = normal;
  lpwndpl->ptMinPosition =
    (w->style & WS_MINIMIZE) ? POINT{w->rcWindow.left, w->rcWindow.top} : POINT{-1, -1};
  lpwndpl->ptMaxPosition = POINT{-1, -1};
  return TRUE;
}

BOOL SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* lpwndpl)
{
  Wnd* w = FromHandle(hWnd);
  if (!w || !lpwndpl) return FALSE;
  const RECT& rc = lpwndpl->rcNormalPosition;
  // While minimised or maximised, the rectangle is only stored for a later restore; moving the
  // window now would disturb its present state. ShowWindow then applies showCmd.
  if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
    w->rcNormal = rc;
    w->hasNormal = true;
  } else {
    SetPos(w, nullptr, rc.left, rc.top, Width(rc), Height(rc), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return ShowWindow(hWnd, int(lpwndpl->showCmd)) >= 0;
}

// Grows a client rectangle to the window rectangle that would hold it, without needing a window:
// NcCalcSize measures the borders on a sample of 1000 by 1000.
BOOL AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle)
{
  if (!lpRect) return FALSE;
  Wnd probe;
  probe.style = dwStyle & ~(WS_MINIMIZE | WS_MAXIMIZE);
  probe.exStyle = dwExStyle;
  RECT outer = {0, 0, 1000, 1000};
  RECT inner = outer;
  NcCalcSize(&probe, &inner);
  // If the sample's client area comes back as (4, 23, 996, 996), a wanted area of (0, 0, 300, 200)
  // becomes (-4, -23, 304, 204). A menu adds 19 more at the top, giving -42.
  lpRect->left -= inner.left - outer.left;
  lpRect->top -= inner.top - outer.top + (bMenu ? GetSystemMetrics(SM_CYMENU) : 0);
  lpRect->right += outer.right - inner.right;
  lpRect->bottom += outer.bottom - inner.bottom;
  return TRUE;
}

BOOL AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu)
{
  return AdjustWindowRectEx(lpRect, dwStyle, bMenu, 0);
}

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint)
{
  Wnd* w = FromHandle(hWnd);
  if (!w || !lpPoint) return FALSE;
  POINT o = ClientOrigin(w);
  lpPoint->x += o.x;
  lpPoint->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint)
{
  Wnd* w = FromHandle(hWnd);
  if (!w || !lpPoint) return FALSE;
  POINT o = ClientOrigin(w);
  lpPoint->x -= o.x;
  lpPoint->y -= o.y;
  return TRUE;
}

int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints)
{
  // A null handle stands for the screen, whose origin is (0, 0).
  POINT from = {0, 0}, to = {0, 0};
  if (hWndFrom) {
    Wnd* w = FromHandle(hWndFrom);
    if (!w) return 0;
    from = ClientOrigin(w);
  }
  if (hWndTo) {
    Wnd* w = FromHandle(hWndTo);
    if (!w) return 0;
    to = ClientOrigin(w);
  }
  // One shift serves all points. From an origin of (100, 50) to one of (30, 20) it is (70, 30), so
  // the point (5, 5) becomes (75, 35).
  int dx = from.x - to.x, dy = from.y - to.y;
  for (UINT i = 0; i < cPoints; ++i) {
    lpPoints[i].x += dx;
    lpPoints[i].y += dy;
  }
  // The shift is packed as two signed 16-bit halves, horizontal in the low word. An unknown handle
  // returns 0 earlier and leaves the points unchanged.
  return MAKELONG((WORD)(SHORT)dx, (WORD)(SHORT)dy);
}

// The deepest visible window at a screen point; disabled children give way to their parent.
static Wnd* DeepestAt(Wnd* w, POINT pt)
{
  RECT cli = ScreenClientRect(w);
  // A point on the border or caption belongs to the window itself, and a minimised window shows no
  // children.
  if (!PtInRect(&cli, pt) || (w->style & WS_MINIMIZE)) return w;
  for (Wnd* c : w->children) {
    if (!c->Visible()) continue;
    RECT rc = ScreenWindowRect(c);
    if (!PtInRect(&rc, pt)) continue;
    // The search stops here: siblings behind a disabled child are not considered.
    if (c->style & WS_DISABLED) return w;
    if (c->exStyle & WS_EX_TRANSPARENT) continue;
    // Windows of this thread that answer HTTRANSPARENT (group boxes, labels) let the point through.
    if (c->threadId == GetCurrentThreadId() &&
        Send(c, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)) == HTTRANSPARENT)
      continue;
    // The frontmost child that accepts the point decides; the search does not come back to the
    // siblings behind it.
    return DeepestAt(c, pt);
  }
  return w;
}

// Finds the frontmost visible top-level window under the point and descends from there. The
// desktop is the answer where no window lies.
HWND WindowFromPoint(POINT Point)
{
  Wnd* d = Desktop();
  for (Wnd* t : d->children) {
    if (!t->Visible()) continue;
    RECT rc = ScreenWindowRect(t);
    if (PtInRect(&rc, Point)) return DeepestAt(t, Point)->hwnd;
  }
  return d->hwnd;
}

// Looks at direct children only, with pt in the client coordinates of hwnd. These are the
// coordinates rcWindow is stored in, so no conversion is needed. A point outside gives null, and a
// point on no child gives hwnd itself.
HWND ChildWindowFromPointEx(HWND hwnd, POINT pt, UINT flags)
{
  Wnd* w = FromHandle(hwnd);
  if (!w) return nullptr;
  RECT cli = {0, 0, Width(w->rcClient), Height(w->rcClient)};
  if (!PtInRect(&cli, pt)) return nullptr;
  for (Wnd* c : w->children) {
    if ((flags & CWP_SKIPINVISIBLE) && !c->Visible()) continue;
    if ((flags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED)) continue;
    if ((flags & CWP_SKIPTRANSPARENT) && (c->exStyle & WS_EX_TRANSPARENT)) continue;
    if (PtInRect(&c->rcWindow, pt)) return c->hwnd;
  }
  return hwnd;
}

HWND ChildWindowFromPoint(HWND hWndParent, POINT Point)
{
  // CWP_ALL skips nothing, so hidden and disabled children are found too.
  return ChildWindowFromPointEx(hWndParent, Point, CWP_ALL);
}

// The screen's size is read afresh on each call; the other values are fixed. Unknown indexes give
// 0.
int GetSystemMetrics(int nIndex)
{
  switch (nIndex) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXMAXIMIZED:
    case SM_CXMAXTRACK:
      // The extra 8 is a 4-pixel frame on both sides, the same overhang GetMinMax gives a
      // maximised window with a sizing frame.
      return Screen()->width + (nIndex == SM_CXMAXIMIZED || nIndex == SM_CXMAXTRACK ? 8 : 0);
    case SM_CYSCREEN:
    case SM_CYMAXIMIZED:
    case SM_CYMAXTRACK:
      return Screen()->height + (nIndex == SM_CYMAXIMIZED || nIndex == SM_CYMAXTRACK ? 8 : 0);
    case SM_CYFULLSCREEN:
      // The screen's height less the 19 pixels of a caption.
      return Screen()->height - 19;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
      return 16;
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
      return 16;
    case SM_CYCAPTION:
      return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16;
    case SM_CYMENU:
      return 19;
    case SM_CXSIZE:
    case SM_CYSIZE:
      return 18;
    case SM_CYSMCAPTION:
      return 16;
    case SM_CXSMSIZE:
    case SM_CYSMSIZE:
      return 15;
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE:
      return 18;
    case SM_CXMIN:
      return 112;
    case SM_CYMIN:
      return 27;
    case SM_CXMINTRACK:
      return 112;
    // 27 equals the caption's 19 plus two frames of 4.
    case SM_CYMINTRACK:
      return 27;
    case SM_CXMINIMIZED:
      return 160;
    case SM_CYMINIMIZED:
      return 24;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return 4;
    case SM_CXDRAG:
    case SM_CYDRAG:
      return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING:
      return 75;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
      return 13;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
    case SM_CMONITORS:
      return 1;
    case SM_CMOUSEBUTTONS:
      return 3;
    case SM_SWAPBUTTON:
      return 0;
    default:
      return 0;
  }
}

// Handles the work area and the screen saver switch; for any other action it returns FALSE and
// changes nothing. Without a display backend the screen saver actions fail too.
BOOL SystemParametersInfoA(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni)
{
  if (uiAction == SPI_GETWORKAREA && pvParam) {
    WorkArea((RECT*)pvParam);
    return TRUE;
  }
  // The desktop's screen saver: the display backend's switch.
  CDisplayBackend* pBackend = Backend();
  if (uiAction == SPI_SETSCREENSAVEACTIVE && pBackend) {
    pBackend->SetScreenSaverActive(uiParam != 0);
    return TRUE;
  }
  if (uiAction == SPI_GETSCREENSAVEACTIVE && pvParam && pBackend) {
    *(BOOL*)pvParam = pBackend->IsScreenSaverActive();
    return TRUE;
  }
  return FALSE;
}
