/*
 * Keeps the range, page and position of scroll bars, draws them and turns mouse and key input into
 * WM_HSCROLL and WM_VSCROLL. Bars in a window's frame have their state in a map by window handle,
 * created on demand and dropped by ScrollForget, while a scroll bar control carries the same kind
 * of state in its control data. AnyBar chooses between the two, so one set of functions serves
 * both. Drawing and hit testing share one measurement. Scrolling input leaves the stored position
 * alone: the receiver of the message must set the new one, or the thumb returns to its old place.
 */
#include "platform/user/ControlsPrivate.h"

#include <algorithm>
#include <map>

namespace user {

namespace {

struct BarInfo {
  // Both ends belong to the range, so 0 to 100 has 101 positions.
  int min = 0, max = 100;
  // With 0 there is no page size: the thumb gets a fixed size and the position may go up to max.
  UINT page = 0;
  int pos = 0;
  // Where a drag has brought the thumb. It is separate from pos, which stays as the program set it
  // until the program changes it.
  int trackPos = 0;
  bool tracking = false;
  bool disabled = false;
  bool hidden = false;  // window bars: hidden by ShowScrollBar(FALSE) or by an empty range
};

struct WindowBars {
  // Indexed by SB_HORZ (0) and SB_VERT (1).
  BarInfo bar[2];
};

std::map<HWND, WindowBars> g_windowBars;  // SB_HORZ / SB_VERT of windows (UI thread)

struct ScrollCtlState {
  BarInfo info;
  int hit = -1;  // the part being pressed
  // Distance from the start of the thumb to the point where it was taken hold of.
  int dragOffset = 0;
  bool focus = false;
};

// Parts of a bar along its length.
enum Part { kArrowUp, kPageUp, kThumb, kPageDown, kArrowDown, kNone };

struct Geometry {
  int length;     // the whole bar
  int arrow;      // each arrow button
  int thumbPos;   // from the start of the bar
  int thumbSize;  // 0 without a thumb
};

Geometry Measure(const BarInfo& b, int length, int thickness)
{
  Geometry g;
  g.length = length;
  // On a short bar the arrows share the length: 20 long and 16 thick gives two arrows of 10 and no
  // track.
  g.arrow = std::min(thickness, length / 2);
  int track = length - 2 * g.arrow;
  int range = b.max - b.min + 1;
  // Size 0 means no thumb. It stays so for a track under 8 pixels, a disabled bar, a range of a
  // single position or a page that covers the whole range.
  g.thumbSize = 0;
  g.thumbPos = g.arrow;
  // The thumb's length is the page's share of the track, rounded.
  if (track >= 8 && range > 0 && !b.disabled && b.max > b.min && (b.page == 0 || int(b.page) < range)) {
    // Adding half the divisor rounds to nearest: a track of 100, a range of 30 and a page of 11
    // give 2230 / 60 = 37, where the exact share is 36.67. The product is taken in 64 bits so
    // large ranges do not overflow, and 8 pixels is the least size.
    int size =
      b.page ? std::max(8, int((2LL * track * b.page + range) / (2LL * range))) : std::min(thickness, track);
    size = std::min(size, track);
    int span = range - std::max(1, int(b.page)) + (b.page ? 0 : 0);
    // The last position is the one where the page ends at max: with 0 to 99 and a page of 25 it is
    // 75.
    int maxPos = b.page ? b.max - int(b.page) + 1 : b.max;
    span = std::max(1, maxPos - b.min);
    int pos = b.tracking ? b.trackPos : b.pos;
    g.thumbSize = size;
    // The free part of the track stands for the positions. A bar of 200 by 16 with range 0 to 99,
    // page 25 and pos 30 has a track of 168 and a thumb of 42, so the thumb starts at 16 + 126 *
    // 30 / 75 = 66.
    g.thumbPos = g.arrow + int((long long)(track - size) * (std::clamp(pos, b.min, maxPos) - b.min) / span);
  }
  return g;
}

// Offsets count from the start of the bar. With arrows of 16 on a length of 200 and a thumb of 42
// at 66: 0 to 15 is the first arrow, 66 to 107 the thumb, 184 to 199 the last arrow, and the rest
// the page parts.
Part HitPart(const Geometry& g, int at)
{
  if (at < 0 || at >= g.length) return kNone;
  if (at < g.arrow) return kArrowUp;
  if (at >= g.length - g.arrow) return kArrowDown;
  // Without a thumb there is nothing to divide the track, so its halves serve as the page parts.
  if (g.thumbSize == 0) return at < g.length / 2 ? kPageUp : kPageDown;
  if (at < g.thumbPos) return kPageUp;
  if (at < g.thumbPos + g.thumbSize) return kThumb;
  return kPageDown;
}

// The same upper limit as in Measure, but not below min.
int MaxPos(const BarInfo& b)
{
  return b.page ? std::max(b.min, b.max - int(b.page) + 1) : b.max;
}

// Turns a thumb start back into a position, the reverse of Measure. On a bar of 200 with arrows of
// 16, a thumb of 42 and positions 0 to 75, a start of 79 gives 63 * 75 / 126 = 37.5, cut to 37.
int PosFromThumb(const BarInfo& b, const Geometry& g, int thumbStart)
{
  int track = g.length - 2 * g.arrow - g.thumbSize;
  if (track <= 0) return b.min;
  int v = b.min + int((long long)(thumbStart - g.arrow) * (MaxPos(b) - b.min) / track);
  // The mouse can be dragged past either end of the bar, so the result is held within the range.
  return std::clamp(v, b.min, MaxPos(b));
}

// The 50 % checker of the track, made again when the system colours change.
HBRUSH TrackBrush()
{
  static HBRUSH brush = nullptr;
  // The colours the brush was made from. CLR_INVALID matches no real colour, so the first call
  // builds the brush.
  static COLORREF made[2] = {CLR_INVALID, CLR_INVALID};
  COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), face = GetSysColor(COLOR_BTNFACE);
  if (brush && made[0] == light && made[1] == face) return brush;
  // A COLORREF has red in its lowest byte, while a 32-bit bitmap pixel has blue there, so the two
  // trade places.
  auto pixel = [](COLORREF c) { return DWORD(GetRValue(c)) << 16 | DWORD(GetGValue(c)) << 8 | GetBValue(c); };
  DWORD bits[64];
  for (int i = 0; i < 64; ++i) bits[i] = ((i / 8 + i % 8) & 1) ? pixel(face) : pixel(light);
  HBITMAP bm = CreateBitmap(8, 8, 1, 32, bits);
  if (brush) DeleteObject(brush);
  brush = CreatePatternBrush(bm);
  DeleteObject(bm);
  made[0] = light;
  made[1] = face;
  return brush;
}

// Draws a bar in rc (vertical when vert) on a DC.
void DrawBar(HDC hdc, RECT rc, bool vert, const BarInfo& b, int pressed)
{
  int length = vert ? rc.bottom - rc.top : rc.right - rc.left;
  int thickness = vert ? rc.right - rc.left : rc.bottom - rc.top;
  Geometry g = Measure(b, length, thickness);
  // Turns a stretch along the bar into a rectangle over its full thickness, so the drawing below
  // needs no separate code for the two directions.
  auto partRect = [&](int from, int to) {
    return vert ? RECT{rc.left, rc.top + from, rc.right, rc.top + to}
                : RECT{rc.left + from, rc.top, rc.left + to, rc.bottom};
  };
  // The track: a checker of highlight and face; the page part being pressed is inverted.
  RECT track = partRect(g.arrow, g.length - g.arrow);
  FillRect(hdc, &track, TrackBrush());
  if (pressed == kPageUp && g.thumbSize) {
    RECT r = partRect(g.arrow, g.thumbPos);
    InvertRect(hdc, &r);
  } else if (pressed == kPageDown && g.thumbSize) {
    RECT r = partRect(g.thumbPos + g.thumbSize, g.length - g.arrow);
    InvertRect(hdc, &r);
  }
  // The arrows are greyed for an empty range too, not just for a disabled bar.
  bool enabled = !b.disabled && b.max > b.min;
  RECT up = partRect(0, g.arrow), down = partRect(g.length - g.arrow, g.length);
  DrawButtonFace(hdc, up, pressed == kArrowUp);
  DrawButtonFace(hdc, down, pressed == kArrowDown);
  RECT ua = up, da = down;
  if (pressed == kArrowUp) OffsetRect(&ua, 1, 1);
  if (pressed == kArrowDown) OffsetRect(&da, 1, 1);
  DrawArrow(hdc, ua, vert ? 0 : 2, enabled);
  DrawArrow(hdc, da, vert ? 1 : 3, enabled);
  if (g.thumbSize) {
    RECT t = partRect(g.thumbPos, g.thumbPos + g.thumbSize);
    DrawButtonFace(hdc, t, false);
  }
}

// Sends a scroll code to the window that takes the bar's messages.
void SendScroll(HWND target, bool vert, int code, int pos, HWND ctl)
{
  // The message has 16 bits for the position, so 70000 arrives as 4464. During SB_THUMBTRACK the
  // receiver can get the full value from GetScrollInfo with SIF_TRACKPOS. ctl is null for a
  // window's own bar.
  SendMessageA(target, vert ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos & 0xFFFF), (LPARAM)ctl);
}

// The codes serve both directions, as left and up share a value. The thumb and kNone have no code
// of their own and give -1.
int PartCode(Part p)
{
  switch (p) {
    case kArrowUp:
      return SB_LINEUP;
    case kPageUp:
      return SB_PAGEUP;
    case kPageDown:
      return SB_PAGEDOWN;
    case kArrowDown:
      return SB_LINEDOWN;
    default:
      return -1;
  }
}

// Without create, a window that has no entry gives null. The pointer holds until ScrollForget,
// since a map does not move its elements when others come or go.
BarInfo* WindowBar(HWND h, int nBar, bool create)
{
  if (nBar != SB_HORZ && nBar != SB_VERT) return nullptr;
  auto it = g_windowBars.find(h);
  if (it == g_windowBars.end()) {
    if (!create) return nullptr;
    it = g_windowBars.emplace(h, WindowBars{}).first;
  }
  return &it->second.bar[nBar];
}

// The style bit decides whether a bar is there; an entry in the map does not.
bool HasBar(HWND h, int nBar)
{
  DWORD style = StyleOf(h);
  return (nBar == SB_VERT ? (style & WS_VSCROLL) : (style & WS_HSCROLL)) != 0;
}

void RedrawBars(HWND h)
{
  // Only the non-client area: an empty client rectangle leaves the client's update region and its
  // pending erase as they are.
  RECT none = {0, 0, 0, 0};
  if (Wnd* w = FromHandle(h))
    if (w->Visible()) RedrawWindow(h, &none, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
}

// Bar rectangles of a window, in window coordinates.
bool BarRect(HWND h, int nBar, RECT* rc)
{
  Wnd* w = FromHandle(h);
  if (!w || !HasBar(h, nBar)) return false;
  RECT cli = w->rcClient;
  OffsetRect(&cli, -w->rcWindow.left, -w->rcWindow.top);
  // The bars lie just outside the client area, in the room that ScrollCalcSize took from it.
  if (nBar == SB_VERT)
    *rc = RECT{cli.right, cli.top, cli.right + GetSystemMetrics(SM_CXVSCROLL), cli.bottom};
  else
    *rc = RECT{cli.left, cli.bottom, cli.right, cli.bottom + GetSystemMetrics(SM_CYHSCROLL)};
  return true;
}

BarInfo* ControlBar(HWND h)
{
  ScrollCtlState* s = CtlState<ScrollCtlState>(h);
  return s ? &s->info : nullptr;
}

BarInfo* AnyBar(HWND h, int nBar, bool create)
{
  if (nBar == SB_CTL) return ControlBar(h);
  return WindowBar(h, nBar, create);
}

// The scroll code of a key of the bar (-1: none).
int KeyScrollCode(WPARAM vk)
{
  switch (vk) {
    case VK_UP:
    case VK_LEFT:
      return SB_LINEUP;
    case VK_DOWN:
    case VK_RIGHT:
      return SB_LINEDOWN;
    case VK_PRIOR:
      return SB_PAGEUP;
    case VK_NEXT:
      return SB_PAGEDOWN;
    case VK_HOME:
      return SB_TOP;
    case VK_END:
      return SB_BOTTOM;
    default:
      return -1;
  }
}

}  // namespace

// Takes the room for the bars off the right and the bottom of the proposed client rectangle,
// without letting a small window end up with a negative size.
void ScrollCalcSize(HWND hWnd, RECT* prcClient)
{
  DWORD style = StyleOf(hWnd);
  if (style & WS_VSCROLL)
    prcClient->right = std::max(prcClient->left, prcClient->right - GetSystemMetrics(SM_CXVSCROLL));
  if (style & WS_HSCROLL)
    prcClient->bottom = std::max(prcClient->top, prcClient->bottom - GetSystemMetrics(SM_CYHSCROLL));
}

void ScrollPaint(HWND hWnd, HDC hdcWindow)
{
  RECT rv, rh;
  bool v = BarRect(hWnd, SB_VERT, &rv), hz = BarRect(hWnd, SB_HORZ, &rh);
  // Stands in for a bar that has its style bit but no stored state yet, so it is drawn with the
  // defaults.
  BarInfo none;
  if (v) {
    BarInfo* b = WindowBar(hWnd, SB_VERT, false);
    DrawBar(hdcWindow, rv, true, b ? *b : none, kNone);
  }
  if (hz) {
    BarInfo* b = WindowBar(hWnd, SB_HORZ, false);
    DrawBar(hdcWindow, rh, false, b ? *b : none, kNone);
  }
  // With both bars shown, the corner where they meet belongs to neither and is filled separately.
  if (v && hz) FillSys(hdcWindow, rv.left, rh.top, rv.right, rh.bottom, COLOR_BTNFACE);
}

LRESULT ScrollHitTest(HWND hWnd, POINT ptScreen)
{
  Wnd* w = FromHandle(hWnd);
  if (!w) return HTNOWHERE;
  POINT o = WindowOrigin(w);
  POINT p = {ptScreen.x - o.x, ptScreen.y - o.y};
  RECT r;
  if (BarRect(hWnd, SB_VERT, &r) && PtInRect(&r, p)) return HTVSCROLL;
  if (BarRect(hWnd, SB_HORZ, &r) && PtInRect(&r, p)) return HTHSCROLL;
  return HTNOWHERE;
}

// Runs its own message loop from the press to the release. TRUE means the press was dealt with
// here, which includes a bar that cannot scroll.
BOOL ScrollButtonDown(HWND hWnd, WPARAM nHitTest, POINT ptScreen)
{
  if (nHitTest != HTVSCROLL && nHitTest != HTHSCROLL) return FALSE;
  bool vert = nHitTest == HTVSCROLL;
  int nBar = vert ? SB_VERT : SB_HORZ;
  RECT r;
  if (!BarRect(hWnd, nBar, &r)) return FALSE;
  BarInfo* b = WindowBar(hWnd, nBar, true);
  if (b->disabled || b->max <= b->min) return TRUE;
  Wnd* w = FromHandle(hWnd);
  POINT o = WindowOrigin(w);
  auto along = [&](POINT sp) { return vert ? sp.y - o.y - r.top : sp.x - o.x - r.left; };
  int thickness = vert ? r.right - r.left : r.bottom - r.top;
  int length = vert ? r.bottom - r.top : r.right - r.left;
  Geometry g = Measure(*b, length, thickness);
  Part part = HitPart(g, along(ptScreen));
  // Kept for the whole drag and subtracted from the pointer, so the thumb does not jump to put its
  // start under the mouse.
  int grab = along(ptScreen) - g.thumbPos;
  if (part == kThumb) {
    b->tracking = true;
    b->trackPos = b->pos;
  } else {
    SendScroll(hWnd, vert, PartCode(part), 0, nullptr);
  }
  // Follows the mouse until the button comes up.
  SetCapture(hWnd);
  for (;;) {
    MSG msg;
    if (!GetMessageA(&msg, nullptr, 0, 0)) {
      // GetMessageA has taken WM_QUIT off the queue, so it is posted again for the program's main
      // loop to see.
      PostQuitMessage(int(msg.wParam));
      break;
    }
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
      // A scroll handler or a dispatched message may have destroyed the window; the bar is looked
      // up again below for the same reason.
      if (!IsWindow(hWnd)) break;
      POINT sp;
      GetCursorPos(&sp);
      if ((b = WindowBar(hWnd, nBar, false)) && b->tracking) {
        g = Measure(*b, length, thickness);
        int pos = PosFromThumb(*b, g, along(sp) - grab);
        // The receiver hears of a drag only when the position changes, not at each mouse movement.
        if (pos != b->trackPos) {
          b->trackPos = pos;
          SendScroll(hWnd, vert, SB_THUMBTRACK, pos, nullptr);
        }
      }
      if (msg.message == WM_LBUTTONUP) {
        b = WindowBar(hWnd, nBar, false);
        if (b && b->tracking) {
          // Cleared before sending, so that a position set by the SB_THUMBPOSITION handler is the
          // one drawn.
          b->tracking = false;
          SendScroll(hWnd, vert, SB_THUMBPOSITION, b->trackPos, nullptr);
        }
        break;
      }
      continue;
    }
    // Escape leaves without SB_THUMBPOSITION, and the thumb goes back to pos. Other messages are
    // still dispatched, so painting goes on during the drag.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) break;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    if (GetCapture() != hWnd) break;
  }
  if (GetCapture() == hWnd) ReleaseCapture();
  if (IsWindow(hWnd)) {
    if ((b = WindowBar(hWnd, nBar, false))) b->tracking = false;
    // Closes the sequence however the loop ended, provided the window still exists.
    SendScroll(hWnd, vert, SB_ENDSCROLL, 0, nullptr);
    RedrawBars(hWnd);
  }
  return TRUE;
}

// Handle values can be used again, and a new window must not start with the bars of an old one.
// Pointers got from WindowBar for this window end here.
void ScrollForget(HWND hWnd)
{
  g_windowBars.erase(hWnd);
}

LRESULT CALLBACK ScrollBarProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
  ScrollCtlState* s = CtlStateFor<ScrollCtlState>(h, msg);
  if (!s) return DefWindowProcA(h, msg, wParam, lParam);
  bool vert = (StyleOf(h) & SBS_VERT) != 0;
  auto geometry = [&]() {
    RECT rc;
    GetClientRect(h, &rc);
    return Measure(s->info, vert ? rc.bottom : rc.right, vert ? rc.right : rc.bottom);
  };
  auto along = [&](LPARAM lp) { return vert ? GET_Y_LPARAM(lp) : GET_X_LPARAM(lp); };
  HWND parent = GetParent(h);
  LRESULT handled = 0;
  auto paint = [&](HDC hdc) {
    RECT rc;
    GetClientRect(h, &rc);
    // A copy, so that a disabled window draws its bar greyed without touching the flag kept for
    // SBM_ENABLE_ARROWS.
    BarInfo shown = s->info;
    if (!IsWindowEnabled(h)) shown.disabled = true;
    DrawBar(hdc, rc, vert, shown, s->hit);
    if (s->focus && shown.max > shown.min) {
      Geometry g = geometry();
      if (g.thumbSize) {
        RECT t = vert ? RECT{rc.left, g.thumbPos, rc.right, g.thumbPos + g.thumbSize}
                      : RECT{g.thumbPos, rc.top, g.thumbPos + g.thumbSize, rc.bottom};
        InflateRect(&t, -3, -3);
        DrawFocusRect(hdc, &t);
      }
    }
  };
  if (CtlPaintMessage(h, msg, handled, paint)) return handled;
  switch (msg) {
    case WM_NCDESTROY:
      FreeCtlState<ScrollCtlState>(h);
      return DefWindowProcA(h, msg, wParam, lParam);
    case WM_GETDLGCODE:
      // Without this a dialog would take the arrow keys to move the focus and WM_KEYDOWN would not
      // see them.
      return DLGC_WANTARROWS;
    case WM_ENABLE:
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      s->focus = msg == WM_SETFOCUS;
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (StyleOf(h) & WS_TABSTOP) SetFocus(h);
      if (s->info.max <= s->info.min) return 0;
      Geometry g = geometry();
      Part part = HitPart(g, along(lParam));
      s->hit = part;
      SetCapture(h);
      if (part == kThumb) {
        // Like the grab distance of a window bar, but kept in the state, as the control handles
        // its drag over separate messages instead of in a loop.
        s->dragOffset = along(lParam) - g.thumbPos;
        s->info.tracking = true;
        s->info.trackPos = s->info.pos;
      } else if (parent && part != kNone) {
        SendScroll(parent, vert, PartCode(part), 0, h);
      }
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->info.tracking && GetCapture() == h) {
        Geometry g = geometry();
        int pos = PosFromThumb(s->info, g, along(lParam) - s->dragOffset);
        if (pos != s->info.trackPos) {
          s->info.trackPos = pos;
          InvalidateRect(h, nullptr, FALSE);
          if (parent) SendScroll(parent, vert, SB_THUMBTRACK, pos, h);
        }
      }
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == h) {
        ReleaseCapture();
        if (s->info.tracking) {
          s->info.tracking = false;
          if (parent) SendScroll(parent, vert, SB_THUMBPOSITION, s->info.trackPos, h);
        }
        s->hit = -1;
        if (parent) SendScroll(parent, vert, SB_ENDSCROLL, 0, h);
        InvalidateRect(h, nullptr, FALSE);
      }
      return 0;
    case WM_CAPTURECHANGED:
      s->hit = -1;
      s->info.tracking = false;
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_KEYDOWN:
      // SB_LINEUP is 0, so the test must be for 0 or more. A key press is a whole action and sends
      // SB_ENDSCROLL at once.
      if (int code = KeyScrollCode(wParam); code >= 0 && parent) {
        SendScroll(parent, vert, code, 0, h);
        SendScroll(parent, vert, SB_ENDSCROLL, 0, h);
      }
      return 0;
    case SBM_SETPOS: {
      // Setting goes through SetScrollInfo so that the position is clamped there; the answer is
      // the position from before.
      SCROLLINFO si = {sizeof si, SIF_POS, 0, 0, 0, int(wParam), 0};
      int old = s->info.pos;
      SetScrollInfo(h, SB_CTL, &si, BOOL(lParam));
      return old;
    }
    case SBM_GETPOS:
      return s->info.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      SCROLLINFO si = {sizeof si, SIF_RANGE, int(wParam), int(lParam), 0, 0, 0};
      int old = s->info.pos;
      SetScrollInfo(h, SB_CTL, &si, msg == SBM_SETRANGEREDRAW);
      return old;
    }
    case SBM_GETRANGE:
      if (wParam) *(int*)wParam = s->info.min;
      if (lParam) *(int*)lParam = s->info.max;
      return 0;
    case SBM_ENABLE_ARROWS:
      // The bar is disabled as a whole: naming a single arrow does not disable it, and clears an
      // earlier disabling.
      s->info.disabled = wParam == ESB_DISABLE_BOTH;
      InvalidateRect(h, nullptr, FALSE);
      return TRUE;
    case SBM_SETSCROLLINFO:
      return SetScrollInfo(h, SB_CTL, (LPCSCROLLINFO)lParam, BOOL(wParam));
    case SBM_GETSCROLLINFO:
      return GetScrollInfo(h, SB_CTL, (LPSCROLLINFO)lParam);
    default:
      return DefWindowProcA(h, msg, wParam, lParam);
  }
}

}  // namespace user

using namespace user;

// Range, page and position must be applied in this order, since the page is limited by the range
// and the position by both. Returns the position after clamping.
int SetScrollInfo(HWND hwnd, int nBar, LPCSCROLLINFO lpsi, BOOL redraw)
{
  if (!lpsi || !IsWindow(hwnd)) return 0;
  BarInfo* b = AnyBar(hwnd, nBar, true);
  if (!b) return 0;
  if (lpsi->fMask & SIF_RANGE) {
    b->min = lpsi->nMin;
    // A maximum below the minimum is raised to it, which leaves one position and no thumb.
    b->max = std::max(lpsi->nMin, lpsi->nMax);
  }
  if (lpsi->fMask & SIF_PAGE) b->page = std::min<UINT>(lpsi->nPage, UINT(b->max - b->min + 1));
  if (lpsi->fMask & SIF_POS) b->pos = lpsi->nPos;
  // Runs even if no position was given, because a new range or page can push out the old one: pos
  // 80 in 0 to 99 becomes 75 once the page is 25.
  b->pos = std::clamp(b->pos, b->min, MaxPos(*b));
  if (nBar == SB_CTL) {
    if (redraw) InvalidateRect(hwnd, nullptr, FALSE);
  } else if (redraw) {
    RedrawBars(hwnd);
  }
  return b->pos;
}

BOOL GetScrollInfo(HWND hwnd, int nBar, LPSCROLLINFO lpsi)
{
  if (!lpsi) return FALSE;
  BarInfo* b = AnyBar(hwnd, nBar, false);
  BarInfo none;
  if (!b) {
    // A window with the bar's style but no stored state answers with the defaults, matching what
    // ScrollPaint draws; without the style the call fails.
    if (nBar == SB_CTL || !HasBar(hwnd, nBar)) return FALSE;
    b = &none;
  }
  if (lpsi->fMask & SIF_RANGE) {
    lpsi->nMin = b->min;
    lpsi->nMax = b->max;
  }
  if (lpsi->fMask & SIF_PAGE) lpsi->nPage = b->page;
  if (lpsi->fMask & SIF_POS) lpsi->nPos = b->pos;
  // Outside a drag the track position is simply the current one.
  if (lpsi->fMask & SIF_TRACKPOS) lpsi->nTrackPos = b->tracking ? b->trackPos : b->pos;
  return TRUE;
}

int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw)
{
  BarInfo* b = AnyBar(hWnd, nBar, true);
  if (!b) return 0;
  // Read before the update, since SetScrollInfo returns the new position and this call the old
  // one.
  int old = b->pos;
  SCROLLINFO si = {sizeof si, SIF_POS, 0, 0, 0, nPos, 0};
  SetScrollInfo(hWnd, nBar, &si, bRedraw);
  return old;
}

int GetScrollPos(HWND hWnd, int nBar)
{
  BarInfo* b = AnyBar(hWnd, nBar, false);
  return b ? b->pos : 0;
}

BOOL SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw)
{
  SCROLLINFO si = {sizeof si, SIF_RANGE, nMinPos, nMaxPos, 0, 0, 0};
  return AnyBar(hWnd, nBar, true) && SetScrollInfo(hWnd, nBar, &si, bRedraw) >= 0;
}

BOOL GetScrollRange(HWND hWnd, int nBar, LPINT lpMinPos, LPINT lpMaxPos)
{
  BarInfo* b = AnyBar(hWnd, nBar, false);
  BarInfo none;
  // A missing bar reports 0 to 0 here, not the default range of 0 to 100.
  if (!b) b = &none, none.max = 0;
  if (lpMinPos) *lpMinPos = b->min;
  if (lpMaxPos) *lpMaxPos = b->max;
  return TRUE;
}

// For window bars only the style bits change; range and position stay in the map and are there
// again when the bar comes back.
BOOL ShowScrollBar(HWND hWnd, int wBar, BOOL bShow)
{
  if (wBar == SB_CTL) return ShowWindow(hWnd, bShow ? SW_SHOW : SW_HIDE), TRUE;
  DWORD style = StyleOf(hWnd);
  DWORD bits = wBar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : wBar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
  DWORD next = bShow ? (style | bits) : (style & ~bits);
  if (next != style) {
    if (Wnd* w = FromHandle(hWnd)) w->style = next;
    // The client area must be worked out anew, because the bar takes its room from it;
    // SWP_FRAMECHANGED asks for that without moving or resizing the window.
    SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  return TRUE;
}

BOOL EnableScrollBar(HWND hWnd, UINT wSBflags, UINT wArrows)
{
  // Goes through SB_HORZ, SB_VERT and SB_CTL, which are 0 to 2; SB_BOTH takes the first two.
  for (int bar = 0; bar < 3; ++bar) {
    if (!(wSBflags == UINT(bar) || (wSBflags == SB_BOTH && bar < 2))) continue;
    if (BarInfo* b = AnyBar(hWnd, bar, true)) b->disabled = wArrows == ESB_DISABLE_BOTH;
  }
  if (wSBflags == SB_CTL)
    InvalidateRect(hWnd, nullptr, FALSE);
  else
    RedrawBars(hWnd);
  return TRUE;
}
