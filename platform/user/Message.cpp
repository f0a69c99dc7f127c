// Sending, posting and dispatching window messages, the default window procedure, timers and the
// per-thread sources of WM_PAINT and WM_TIMER.
#include "platform/user/MenuPrivate.h"
#include "platform/user/DispatchDepth.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <cstring>
#include <strings.h>

namespace user {

namespace {

// WM_PAINT for the windows of one thread that have something to paint.
class PaintSource : public CMessageSource {
 public:
  // The bRemove flag plays no part here: fetching changes nothing in the window, so the same
  // window is found again until NeedsPaint turns false for it.
  BOOL FetchMessage(MSG* pMsg, HWND hWndFilter, UINT wMsgFilterMin, UINT wMsgFilterMax, BOOL bRemove) override
  {
    // A range of 0 to 0 means no range at all. Any other range that leaves out WM_PAINT ends the
    // call before the window tree is walked.
    if (!(wMsgFilterMin == 0 && wMsgFilterMax == 0) && (WM_PAINT < wMsgFilterMin || WM_PAINT > wMsgFilterMax))
      return FALSE;
    Wnd* desktop = Desktop();
    DWORD self = GetCurrentThreadId();
    Wnd* found = nullptr;
    // Parents before their children, windows on top first.
    std::function<bool(Wnd*)> visit = [&](Wnd* w) {
      // A hidden window cuts off its whole subtree, so a visible child below it gets no WM_PAINT
      // either.
      if (!w->Visible()) return false;
      // Windows of other threads are passed over but still descended into, since a child may
      // belong to this thread when its parent does not.
      if (w->threadId == self && NeedsPaint(w)) {
        MSG probe = {w->hwnd, WM_PAINT};
        if (CMessageQueue::PassesFilter(probe, hWndFilter, wMsgFilterMin, wMsgFilterMax)) {
          found = w;
          return true;
        }
      }
      for (Wnd* c : w->children)
        if (visit(c)) return true;
      return false;
    };
    if (!visit(desktop)) return FALSE;
    POINT pt;
    GetCursorPos(&pt);
    *pMsg = MSG{found->hwnd, WM_PAINT, 0, 0, GetTickCount(), pt};
    return TRUE;
  }
};

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT elapse;
  // Tick count at which the timer fires next. It wraps around with GetTickCount, so compare it by
  // signed difference and not with a plain less-than.
  DWORD due;
  TIMERPROC proc;
};

// Makes up WM_TIMER messages on demand from the timers of one thread. Ticks are not queued: a due
// timer yields a message when the queue asks, and GetWakeTimeout says how long the queue may sleep
// before asking again.
class TimerSource : public CMessageSource {
 public:
  std::vector<Timer> timers;

  BOOL FetchMessage(MSG* pMsg, HWND hWndFilter, UINT wMsgFilterMin, UINT wMsgFilterMax, BOOL bRemove) override
  {
    DWORD now = GetTickCount();
    Timer* best = nullptr;
    for (Timer& t : timers) {
      // The signed difference survives the wrap of the tick count: due 0xFFFFFFF0 and now 0x10
      // give 0x20, so the timer is 32 ms late, where a plain comparison would call it not yet due.
      if (LONG(now - t.due) < 0) continue;
      MSG probe = {t.hwnd, WM_TIMER};
      if (!CMessageQueue::PassesFilter(probe, hWndFilter, wMsgFilterMin, wMsgFilterMax)) continue;
      // Among due timers the one waiting longest wins, so a fast timer cannot keep a slow one from
      // its turn.
      if (!best || LONG(t.due - best->due) < 0) best = &t;
    }
    if (!best) return FALSE;
    POINT pt;
    GetCursorPos(&pt);
    *pMsg = MSG{best->hwnd, WM_TIMER, best->id, (LPARAM)best->proc, now, pt};
    // The next time counts from now, not from the old due time, so missed ticks are dropped:
    // elapse 100, due 1000, fetched at 1350 gives one message and a next due time of 1450. A mere
    // peek leaves the timer due.
    if (bRemove) best->due = now + std::max<UINT>(best->elapse, 1);
    return TRUE;
  }

  DWORD GetWakeTimeout() override
  {
    if (timers.empty()) return INFINITE;
    DWORD now = GetTickCount();
    LONG best = LONG(0x7FFFFFFF);
    for (const Timer& t : timers) best = std::min(best, LONG(t.due - now));
    // A timer that is already due gives 0, so the queue wakes at once; otherwise this is the time
    // in milliseconds to the nearest one.
    return best <= 0 ? 0 : DWORD(best);
  }
};

// Owns the two sources of a thread. The queue is given plain pointers to them, so the object must
// stay at its address while it is attached.
struct ThreadState {
  PaintSource paint;
  TimerSource timers;
  bool attached = false;
  // The last id given to a timer without a window. It is raised before use, so the first id handed
  // out is 0x7FF1.
  UINT_PTR nextTimerId = 0x7FF0;
  ~ThreadState()
  {
    // The queue may outlive this object; it must not keep pointers to it.
    if (attached) {
      if (std::shared_ptr<CMessageQueue> q = CMessageQueue::FromThreadId(GetCurrentThreadId())) {
        // A source is taken out only if it is still the one from this object; one set by other
        // code stays in place.
        if (q->GetSource(CMessageQueue::sourcePaint) == &paint)
          q->SetSource(CMessageQueue::sourcePaint, nullptr);
        if (q->GetSource(CMessageQueue::sourceTimer) == &timers)
          q->SetSource(CMessageQueue::sourceTimer, nullptr);
      }
    }
  }
};

thread_local ThreadState t_state;
// How many messages sent from other threads are being handled on this thread right now, nested
// ones included.
thread_local int t_inSend = 0;
thread_local int t_dispatchDepth = 0;

// The first call on a thread registers its sources with the queue. Timer code must come through
// here rather than use t_state directly, or a timer could be stored that the queue does not know
// to ask for.
ThreadState& State()
{
  if (!t_state.attached) {
    CMessageQueue* q = CMessageQueue::GetCurrent();
    q->SetSource(CMessageQueue::sourcePaint, &t_state.paint);
    q->SetSource(CMessageQueue::sourceTimer, &t_state.timers);
    t_state.attached = true;
  }
  return t_state;
}

// The position of a name is its message id minus 0xC000, so entries must not be removed or
// reordered.
std::vector<std::string> g_registered;
std::mutex g_registeredLock;

}  // namespace

void AttachThreadSources()
{
  State();
}

void DestroyTimers(HWND hwnd)
{
  // Only the calling thread's list is searched. On the window's own thread that covers its timers,
  // because SetTimer refuses a window that belongs to another thread.
  auto& v = State().timers.timers;
  v.erase(std::remove_if(v.begin(), v.end(), [&](const Timer& t) { return t.hwnd == hwnd; }), v.end());
}

LRESULT Send(Wnd* w, UINT msg, WPARAM wParam, LPARAM lParam)
{
  // The pointer is enough on the window's own thread and saves the table lookup. For any other
  // thread the message goes by handle, so that the owning thread runs the procedure.
  if (w->threadId != GetCurrentThreadId()) return SendMessageA(w->hwnd, msg, wParam, lParam);
  return CallProc(w, w->proc, msg, wParam, lParam);
}

// Delivers a message sent from another thread.
LRESULT DeliverSent(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  Wnd* w = FromHandle(hWnd);
  if (!w) return 0;
  // This is the one place that raises the count, so InSendMessage stays FALSE for messages a
  // thread sends to its own windows.
  ++t_inSend;
  LRESULT r = CallProc(w, w->proc, message, wParam, lParam);
  --t_inSend;
  return r;
}

}  // namespace user

using namespace user;

LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
  if (hWnd == HWND_BROADCAST) {
    // The handles are copied first because a window procedure may create, destroy or reorder
    // top-level windows while the loop runs. A window destroyed in the meantime is no longer found
    // by its handle and is skipped.
    std::vector<HWND> tops;
    for (Wnd* w : Desktop()->children) tops.push_back(w->hwnd);
    for (HWND h : tops) SendMessageA(h, Msg, wParam, lParam);
    return 0;
  }
  DWORD thread;
  WNDPROC proc;
  Wnd* w;
  {
    // The lock covers only the lookup, which reads owner and procedure together. It is released
    // before the procedure runs or the other thread is waited for, so this call does not hold the
    // table during either.
    std::lock_guard<std::recursive_mutex> guard(TableLock());
    w = FromHandle(hWnd);
    if (!w) return 0;
    thread = w->threadId;
    proc = w->proc;
  }
  if (thread == GetCurrentThreadId()) return CallProc(w, proc, Msg, wParam, lParam);
  std::shared_ptr<CMessageQueue> q = CMessageQueue::FromThreadId(thread);
  // This stays the answer when the owning thread has no queue any more.
  LRESULT result = 0;
  if (q) q->Send(hWnd, Msg, wParam, lParam, &result);
  return result;
}

BOOL SendNotifyMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
  DWORD thread = GetWindowThreadProcessId(hWnd, nullptr);
  if (!thread) return FALSE;
  // On the window's own thread the message is handled before the call returns; for another thread
  // it is posted, so the caller does not wait.
  if (thread == GetCurrentThreadId()) {
    SendMessageA(hWnd, Msg, wParam, lParam);
    return TRUE;
  }
  return PostMessageA(hWnd, Msg, wParam, lParam);
}

BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
  // Without a window the message goes to the calling thread itself.
  if (!hWnd) return PostThreadMessageA(GetCurrentThreadId(), Msg, wParam, lParam);
  if (hWnd == HWND_BROADCAST) {
    for (Wnd* w : Desktop()->children) PostMessageA(w->hwnd, Msg, wParam, lParam);
    return TRUE;
  }
  DWORD thread = GetWindowThreadProcessId(hWnd, nullptr);
  if (!thread) return FALSE;
  std::shared_ptr<CMessageQueue> q = CMessageQueue::FromThreadId(thread);
  return q && q->Post(hWnd, Msg, wParam, lParam);
}

BOOL InSendMessage()
{
  return t_inSend > 0;
}

LRESULT DispatchMessageA(const MSG* lpMsg)
{
  if (!lpMsg) return 0;
  // Raises the dispatch depth until the function returns by whichever path, timer procedures
  // included.
  OrvaDispatchLevel level;
  // This must come before the window lookup: a timer set without a window has a null hwnd, and its
  // procedure travels in lParam as TimerSource put it there.
  if ((lpMsg->message == WM_TIMER || lpMsg->message == WM_SYSTIMER) && lpMsg->lParam) {
    ((TIMERPROC)lpMsg->lParam)(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, GetTickCount());
    return 0;
  }
  Wnd* w = FromHandle(lpMsg->hwnd);
  // A message whose window was destroyed while it waited is dropped here, as is one for a window
  // of another thread.
  if (!w || w->threadId != GetCurrentThreadId()) return 0;
  return CallProc(w, w->proc, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

int OrvaDispatchDepth()
{
  return t_dispatchDepth;
}

OrvaDispatchLevel::OrvaDispatchLevel()
{
  ++t_dispatchDepth;
}

OrvaDispatchLevel::~OrvaDispatchLevel()
{
  --t_dispatchDepth;
}

LRESULT CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
  Wnd* w = FromHandle(hWnd);
  if (!lpPrevWndFunc) return 0;
  // A handle that names no window still reaches the given procedure, only without going through
  // CallProc.
  if (!w) return lpPrevWndFunc(hWnd, Msg, wParam, lParam);
  return CallProc(w, lpPrevWndFunc, Msg, wParam, lParam);
}

UINT RegisterWindowMessageA(LPCSTR lpString)
{
  if (!lpString || !*lpString) return 0;
  std::lock_guard<std::mutex> guard(g_registeredLock);
  // Names are compared without regard to case, so "MyMsg" and "MYMSG" share one id.
  for (size_t i = 0; i < g_registered.size(); ++i)
    if (strcasecmp(g_registered[i].c_str(), lpString) == 0) return UINT(0xC000 + i);
  // Keeps ids inside 16 bits: the last name accepted is at index 0x3FFE and gets 0xFFFE. After
  // that new names fail with 0, while known ones are still found above.
  if (g_registered.size() >= 0x3FFF) return 0;
  g_registered.push_back(lpString);
  return UINT(0xC000 + g_registered.size() - 1);
}

// ---- timers

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc)
{
  if (hWnd) {
    Wnd* w = FromHandle(hWnd);
    // The timer goes on the calling thread's list, so only the thread that owns the window may set
    // one for it.
    if (!w || w->threadId != GetCurrentThreadId()) return 0;
  }
  ThreadState& s = State();
  // Shorter intervals, 0 included, are raised to 10 ms.
  uElapse = std::max<UINT>(uElapse, 10);
  if (!hWnd) {
    // Timers without a window get an id of their own.
    do {
      // The id passed in is ignored here. The loop goes on past ids that earlier timers without a
      // window still use.
      nIDEvent = ++s.nextTimerId;
    } while (std::any_of(s.timers.timers.begin(), s.timers.timers.end(),
                         [&](const Timer& t) { return !t.hwnd && t.id == nIDEvent; }));
  }
  DWORD due = GetTickCount() + uElapse;
  // Setting a timer that exists restarts it with the new interval and procedure instead of adding
  // a second one. Timers without a window do not match here, as their id is fresh.
  for (Timer& t : s.timers.timers) {
    if (t.hwnd == hWnd && t.id == nIDEvent) {
      t.elapse = uElapse;
      t.due = due;
      t.proc = lpTimerFunc;
      return hWnd ? (nIDEvent ? nIDEvent : 1) : nIDEvent;
    }
  }
  s.timers.timers.push_back(Timer{hWnd, nIDEvent, uElapse, due, lpTimerFunc});
  return hWnd ? (nIDEvent ? nIDEvent : 1) : nIDEvent;
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent)
{
  auto& v = State().timers.timers;
  // A timer without a window is found by a null handle and the id that SetTimer returned. A
  // WM_TIMER that was already fetched is not called back.
  auto it =
    std::find_if(v.begin(), v.end(), [&](const Timer& t) { return t.hwnd == hWnd && t.id == uIDEvent; });
  if (it == v.end()) return FALSE;
  v.erase(it);
  return TRUE;
}

// ---- translation of keys into characters

namespace {

// The character a key makes on a US keyboard, 0 for none.
char CharOfKey(UINT vk, bool shift, bool control, bool caps)
{
  if (vk >= 'A' && vk <= 'Z') {
    // Ctrl with a letter gives its place in the alphabet, whatever Shift and Caps Lock say: Ctrl+A
    // is 1, Ctrl+Z is 26.
    if (control) return char(vk - 'A' + 1);
    // Shift and Caps Lock cancel each other out, and this holds for letters only; the keys below
    // look at Shift alone.
    bool upper = shift != caps;
    return char(upper ? vk : vk + 32);
  }
  // With Ctrl held, a key outside this list makes no character, so Ctrl+1 produces no WM_CHAR.
  if (control) {
    switch (vk) {
      case VK_BACK:
        return 0x7F;
      case VK_RETURN:
        return '\n';
      case VK_OEM_4:
        return 0x1B;
      case VK_OEM_5:
        return 0x1C;
      case VK_OEM_6:
        return 0x1D;
      default:
        return 0;
    }
  }
  if (vk >= '0' && vk <= '9') {
    static const char shifted[] = ")!@#$%^&*(";
    return shift ? shifted[vk - '0'] : char(vk);
  }
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return char('0' + (vk - VK_NUMPAD0));
  switch (vk) {
    case VK_SPACE:
      return ' ';
    case VK_RETURN:
      return '\r';
    case VK_BACK:
      return 0x08;
    case VK_TAB:
      return '\t';
    case VK_ESCAPE:
      return 0x1B;
    case VK_MULTIPLY:
      return '*';
    case VK_ADD:
      return '+';
    case VK_SUBTRACT:
      return '-';
    case VK_DECIMAL:
      return '.';
    case VK_DIVIDE:
      return '/';
    case VK_OEM_1:
      return shift ? ':' : ';';
    case VK_OEM_PLUS:
      return shift ? '+' : '=';
    case VK_OEM_COMMA:
      return shift ? '<' : ',';
    case VK_OEM_MINUS:
      return shift ? '_' : '-';
    case VK_OEM_PERIOD:
      return shift ? '>' : '.';
    case VK_OEM_2:
      return shift ? '?' : '/';
    case VK_OEM_3:
      return shift ? '~' : '`';
    case VK_OEM_4:
      return shift ? '{' : '[';
    case VK_OEM_5:
      return shift ? '|' : '\\';
    case VK_OEM_6:
      return shift ? '}' : ']';
    case VK_OEM_7:
      return shift ? '"' : '\'';
    default:
      return 0;
  }
}

}  // namespace

BOOL TranslateMessage(const MSG* lpMsg)
{
  if (!lpMsg || (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN)) return FALSE;
  bool shift = GetKeyState(VK_SHIFT) < 0;
  bool control = GetKeyState(VK_CONTROL) < 0;
  bool alt = GetKeyState(VK_MENU) < 0;
  bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
  // Ctrl together with Alt does not count as Ctrl, so Ctrl+Alt+A gives 'a' rather than 1.
  char ch = CharOfKey(UINT(lpMsg->wParam), shift, control && !alt, caps);
  if (!ch) return FALSE;
  UINT msg = lpMsg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  // The character is posted, not sent, so the window gets it through its message loop. It carries
  // the lParam of the key message, with the same repeat count and scan code.
  return PostMessageA(lpMsg->hwnd, msg, WPARAM((unsigned char)ch), lpMsg->lParam);
}

// ---- the default window procedure

namespace {

POINT PointOf(LPARAM lParam)
{
  // The macros read each half as a signed 16-bit number, so a point left of the primary screen
  // survives: 0xFFFB becomes -5.
  return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

LRESULT DefNcCreate(Wnd* w, LPARAM lParam)
{
  const CREATESTRUCTA* cs = (const CREATESTRUCTA*)lParam;
  // A resource id in place of a name is not a pointer to text and must not be read as one.
  if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
  return TRUE;
}

LRESULT DefGetText(Wnd* w, WPARAM wParam, LPARAM lParam)
{
  if (!lParam || wParam == 0) return 0;
  LPSTR buffer = (LPSTR)lParam;
  // One place is kept for the closing zero: "hello" with room for 4 copies "hel" and returns 3.
  size_t n = std::min(w->text.size(), size_t(wParam) - 1);
  std::memcpy(buffer, w->text.data(), n);
  buffer[n] = 0;
  return LRESULT(n);
}

// A caption shows the text and the small icon: it is drawn again when either changes.
// Only the frame is drawn again: the client keeps its picture (a window that draws over its own
// picture, an XOR block, would be drawn twice).
void InvalidateCaption(Wnd* w)
{
  static const RECT kNoClient = {0, 0, 0, 0};
  // WS_CAPTION is made of two style bits, so both must be set; a window with only a border has no
  // caption to redraw.
  if ((w->style & WS_CAPTION) == WS_CAPTION)
    InvalidateWindow(w, &kNoClient, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
}

LRESULT DefSetIcon(Wnd* w, WPARAM wParam, LPARAM lParam)
{
  // Anything other than ICON_BIG sets the small icon. The old handle goes back to the caller and
  // is not destroyed here.
  HICON& slot = wParam == ICON_BIG ? w->iconBig : w->iconSmall;
  HICON old = slot;
  slot = (HICON)lParam;
  InvalidateCaption(w);
  return (LRESULT)old;
}

LRESULT DefGetIcon(Wnd* w, WPARAM wParam)
{
  if (wParam == ICON_BIG) return (LRESULT)w->iconBig;
  if (wParam == ICON_SMALL) return (LRESULT)w->iconSmall;
  // Other values of wParam ask for the best small icon there is: the window's small one, its big
  // one, then the class's small and big ones. The two cases above return just their own slot, even
  // when it is empty.
  return (LRESULT)(w->iconSmall      ? w->iconSmall
                   : w->iconBig      ? w->iconBig
                   : w->cls->hIconSm ? w->cls->hIconSm
                                     : w->cls->hIcon);
}

LRESULT DefSetText(Wnd* w, LPARAM lParam)
{
  w->text = lParam ? (LPCSTR)lParam : "";
  InvalidateCaption(w);
  return TRUE;
}

LRESULT DefPaint(HWND hWnd)
{
  PAINTSTRUCT ps;
  // Beginning and ending a paint validates the window even though nothing is drawn. Without it
  // PaintSource would return the same window again and again.
  BeginPaint(hWnd, &ps);
  EndPaint(hWnd, &ps);
  return 0;
}

LRESULT DefEraseBackground(HWND hWnd, HDC hdc)
{
  HBRUSH hbr = (HBRUSH)GetClassLongPtrA(hWnd, GCL_HBRBACKGROUND);
  if (!hbr) return 0;
  // A class may give a system colour plus one instead of a brush: COLOR_WINDOW is 5, so the value
  // 6 is turned back into index 5.
  if ((UINT_PTR)hbr <= 31) hbr = GetSysColorBrush(int((UINT_PTR)hbr - 1));
  RECT rc;
  GetClientRect(hWnd, &rc);
  FillRect(hdc, &rc, hbr);
  return 1;
}

// Drawing is switched off by clearing the visible style, without hiding the window.
LRESULT DefSetRedraw(Wnd* w, WPARAM wParam)
{
  if (wParam)
    w->style |= WS_VISIBLE;
  else
    w->style &= ~WS_VISIBLE;
  return 0;
}

LRESULT DefSysCommand(HWND hWnd, Wnd* w, WPARAM wParam, LPARAM lParam)
{
  // The low four bits of a system command carry extra detail and are masked off to choose the
  // case: 0xF012 is handled as SC_MOVE, 0xF010. The full wParam is still passed on below.
  switch (wParam & 0xFFF0) {
    case SC_CLOSE:
      SendMessageA(hWnd, WM_CLOSE, 0, 0);
      return 0;
    case SC_MINIMIZE:
      ShowWindow(hWnd, SW_MINIMIZE);
      return 0;
    case SC_MAXIMIZE:
      ShowWindow(hWnd, SW_MAXIMIZE);
      return 0;
    case SC_RESTORE:
      ShowWindow(hWnd, SW_RESTORE);
      return 0;
    case SC_MOVE:
    case SC_SIZE:
      NcButtonDown(w, WM_SYSCOMMAND, wParam, PointOf(lParam));
      return 0;
    case SC_KEYMENU:
    case SC_MOUSEMENU:
      return MenuSysCommand(w, wParam, lParam);
    default:
      return 0;
  }
}

// WM_MOVE and WM_SIZE follow from a changed position, as long as the window lives.
LRESULT DefWindowPosChanged(HWND hWnd, Wnd* w, const WINDOWPOS* wp)
{
  if (!wp) return 0;
  if (!(wp->flags & SWP_NOMOVE))
    SendMessageA(hWnd, WM_MOVE, 0, MAKELPARAM(w->rcClient.left, w->rcClient.top));
  // The WM_MOVE handler may have destroyed the window, so the pointer is looked up again before
  // its style and client size are read.
  if (!(w = FromHandle(hWnd))) return 0;
  // A changed frame can alter the client area while the window keeps its size, so it brings a
  // WM_SIZE too.
  if (!(wp->flags & SWP_NOSIZE) || (wp->flags & SWP_FRAMECHANGED)) {
    WPARAM type = (w->style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                  : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                             : SIZE_RESTORED;
    SendMessageA(hWnd, WM_SIZE, type,
                 MAKELPARAM(w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top));
  }
  return 0;
}

LRESULT DefMouseActivate(Wnd* w, WPARAM wParam, LPARAM lParam)
{
  if (w->Child() && w->parent) {
    // The parent is asked first, and if it also leaves this to the default procedure the question
    // climbs on to the top-level window. Any answer but 0 is final.
    LRESULT r = SendMessageA(w->parent->hwnd, WM_MOUSEACTIVATE, wParam, lParam);
    if (r) return r;
  }
  return MA_ACTIVATE;
}

LRESULT DefActivate(HWND hWnd, WPARAM wParam)
{
  // The high word is set for a minimized window, which does not take the focus.
  if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) {
    HWND focus = GetFocus();
    // A focus already on the window or inside it is kept, so activating a dialog does not take it
    // away from the control that has it.
    if (focus != hWnd && !IsChild(hWnd, focus)) SetFocus(hWnd);
  }
  return 0;
}

// The class cursor in the client area, the sizing arrows on the borders.
LRESULT DefSetCursor(HWND hWnd, Wnd* w, WPARAM wParam, LPARAM lParam)
{
  // The parent may choose the cursor first; if it returns nonzero, the child's own cursor is not
  // set.
  if (w->Child() && w->parent && SendMessageA(w->parent->hwnd, WM_SETCURSOR, wParam, lParam)) return TRUE;
  // Hit codes are signed: HTERROR is -2 and would not match if the low word were widened without
  // its sign.
  int hit = (short)LOWORD(lParam);
  LPCSTR id = IDC_ARROW;
  switch (hit) {
    case HTCLIENT: {
      HCURSOR h = (HCURSOR)GetClassLongPtrA(hWnd, GCL_HCURSOR);
      // A class without a cursor leaves the current one as it is, which lets the window set its
      // own.
      if (!h) return FALSE;
      SetCursor(h);
      return TRUE;
    }
    case HTLEFT:
    case HTRIGHT:
      id = IDC_SIZEWE;
      break;
    case HTTOP:
    case HTBOTTOM:
      id = IDC_SIZENS;
      break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
      id = IDC_SIZENWSE;
      break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
      id = IDC_SIZENESW;
      break;
    case HTERROR:
      if (HIWORD(lParam) == WM_LBUTTONDOWN) MessageBeep(0);
      break;
    default:
      break;
  }
  SetCursor(LoadCursorA(nullptr, id));
  return hit != HTCLIENT;
}

// Shift+F10 and the menu key ask the window with the focus for its context menu, with no point
// (-1, -1): the window places it at what it has selected.
bool DefContextMenuKey(HWND hWnd, WPARAM wParam)
{
  if (wParam != VK_APPS && !(wParam == VK_F10 && GetKeyState(VK_SHIFT) < 0)) return false;
  SendMessageA(hWnd, WM_CONTEXTMENU, (WPARAM)hWnd, MAKELPARAM(-1, -1));
  return true;
}

LRESULT DefKeyDown(HWND hWnd, Wnd* w, WPARAM wParam, LPARAM lParam)
{
  // Ctrl+F1 is left out and goes on to the menu code like other keys.
  if (wParam == VK_F1 && GetKeyState(VK_CONTROL) >= 0) {
    OrvaSendHelp(hWnd, HELPINFO_WINDOW);
    return 0;
  }
  // DefSysKeyDown makes the same check, because F10 arrives as a system key while the menu key is
  // an ordinary one.
  if (DefContextMenuKey(hWnd, wParam)) return 0;
  MenuKeyMessage(w, WM_KEYDOWN, wParam, lParam);
  return 0;
}

// Unhandled, help and context menu requests go up to the parent; a top-level window ends them.
LRESULT ToParent(Wnd* w, UINT Msg, WPARAM wParam, LPARAM lParam)
{
  if (w->Child() && w->parent && w->parent->hwnd) return SendMessageA(w->parent->hwnd, Msg, wParam, lParam);
  return 0;
}

// A right click asks for a context menu, at the screen point.
LRESULT DefRButtonUp(HWND hWnd, LPARAM lParam)
{
  POINT pt = PointOf(lParam);
  ClientToScreen(hWnd, &pt);
  // The window goes along in wParam, so a parent that receives the request through ToParent can
  // still tell where the click was.
  SendMessageA(hWnd, WM_CONTEXTMENU, (WPARAM)hWnd, MAKELPARAM(pt.x, pt.y));
  return 0;
}

LRESULT DefSysKeyDown(Wnd* w, WPARAM wParam, LPARAM lParam)
{
  if (DefContextMenuKey(w->hwnd, wParam)) return 0;
  if (MenuKeyMessage(w, WM_SYSKEYDOWN, wParam, lParam)) return 0;
  // Bit 29 of lParam says that Alt was down when the key was pressed.
  if (wParam == VK_F4 && (lParam & (1 << 29))) {
    Wnd* top = TopLevelOf(w);
    // With the focus in a child, Alt+F4 closes the top-level window around it. The command is
    // posted, so the closing starts from the message loop and not inside this key message.
    if (top) PostMessageA(top->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  }
  return 0;
}

LRESULT DefCtlColor(UINT Msg, HDC hdc)
{
  SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
  // Fields that hold text or lists get the window colour, the other controls the button face. Text
  // background and returned brush match, except for scroll bars, which have a brush of their own.
  if (Msg == WM_CTLCOLOREDIT || Msg == WM_CTLCOLORLISTBOX) {
    SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
    return (LRESULT)GetSysColorBrush(COLOR_WINDOW);
  }
  SetBkColor(hdc, GetSysColor(COLOR_BTNFACE));
  return (LRESULT)GetSysColorBrush(Msg == WM_CTLCOLORSCROLLBAR ? COLOR_SCROLLBAR : COLOR_BTNFACE);
}

}  // namespace

LRESULT DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
  Wnd* w = FromHandle(hWnd);
  if (!w) return 0;
  switch (Msg) {
    case WM_NCCREATE:
      return DefNcCreate(w, lParam);
    case WM_NCCALCSIZE:
      // Both forms of this message have the proposed window rectangle first at lParam, so one cast
      // serves for either.
      if (lParam) NcCalcSize(w, (RECT*)lParam);
      return 0;
    case WM_NCHITTEST:
      return NcHitTest(w, PointOf(lParam));
    case WM_NCPAINT:
      // A wParam of 1 stands for the whole frame and is not a region handle, so it becomes null.
      NcPaint(w, wParam == 1 ? nullptr : (HRGN)wParam);
      return 0;
    case WM_NCACTIVATE:
      NcActivate(w, wParam != 0);
      return TRUE;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      return NcButtonDown(w, Msg, wParam, PointOf(lParam));
    case WM_GETTEXT:
      return DefGetText(w, wParam, lParam);
    case WM_GETTEXTLENGTH:
      return LRESULT(w->text.size());
    case WM_SETICON:
      return DefSetIcon(w, wParam, lParam);
    case WM_GETICON:
      return DefGetIcon(w, wParam);
    case WM_SETTEXT:
      return DefSetText(w, lParam);
    case WM_PAINT:
      return DefPaint(hWnd);
    case WM_ERASEBKGND:
      return DefEraseBackground(hWnd, (HDC)wParam);
    case WM_SETREDRAW:
      return DefSetRedraw(w, wParam);
    case WM_CLOSE:
      DestroyWindow(hWnd);
      return 0;
    case WM_SYSCOMMAND:
      return DefSysCommand(hWnd, w, wParam, lParam);
    case WM_WINDOWPOSCHANGED:
      return DefWindowPosChanged(hWnd, w, (const WINDOWPOS*)lParam);
    case WM_GETMINMAXINFO:
      return 0;
    case WM_MOUSEACTIVATE:
      return DefMouseActivate(w, wParam, lParam);
    case WM_ACTIVATE:
      return DefActivate(hWnd, wParam);
    case WM_SETCURSOR:
      return DefSetCursor(hWnd, w, wParam, lParam);
    case WM_KEYDOWN:
      return DefKeyDown(hWnd, w, wParam, lParam);
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
      MenuKeyMessage(w, Msg, wParam, lParam);
      return 0;
    case WM_HELP:
    case WM_CONTEXTMENU:
      return ToParent(w, Msg, wParam, lParam);
    case WM_RBUTTONUP:
      return DefRButtonUp(hWnd, lParam);
    case WM_SYSKEYDOWN:
      return DefSysKeyDown(w, wParam, lParam);
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORSCROLLBAR:
      return DefCtlColor(Msg, (HDC)wParam);
    case WM_SHOWWINDOW:
    case WM_DROPFILES:
    default:
      return 0;
  }
}

DWORD GetQueueStatus(UINT flags)
{
  MSG msg;
  DWORD status = 0;
  // Each group is tested by peeking with its own message range, and nothing is removed. For paint
  // and timers this asks the two sources above whether they have something to offer.
  if ((flags & QS_PAINT) && PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE)) status |= QS_PAINT;
  if ((flags & QS_TIMER) && PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE)) status |= QS_TIMER;
  if ((flags & QS_KEY) && PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE)) status |= QS_KEY;
  if ((flags & QS_MOUSE) && PeekMessageA(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE))
    status |= QS_MOUSEBUTTON;
  // The same flags go into both halves, so a pending paint alone (0x20) returns 0x00200020.
  return status << 16 | status;
}

BOOL GetInputState()
{
  return (GetQueueStatus(QS_INPUT) & 0xFFFF) != 0;
}

namespace {
std::atomic<int> g_nBeeps{0};
}  // namespace

BOOL MessageBeep(UINT uType)
{
  // No sound: the beeps are counted for the automation interface.
  ++g_nBeeps;
  return TRUE;
}

int OrvaBeepCount()
{
  return g_nBeeps.load();
}

void OrvaSendHelp(HWND hWnd, int nContextType)
{
  if (!IsWindow(hWnd)) return;
  // The structure lives on this stack, which is why the message is sent and not posted; a handler
  // must not keep the pointer.
  HELPINFO info{};
  info.cbSize = sizeof info;
  info.iContextType = nContextType;
  info.iCtrlId = nContextType == HELPINFO_WINDOW ? GetDlgCtrlID(hWnd) : 0;
  info.hItemHandle = hWnd;
  GetCursorPos(&info.MousePos);
  SendMessageA(hWnd, WM_HELP, 0, (LPARAM)&info);
}
