/*
 * Checks window management through the Win32 calls: creation and destruction, window data, message
 * order, timers, cross-thread sends, geometry, stacking and screen resizing. Most tests open
 * TestWnd windows through the fixture, act on them, run the loop with OrvaRunUntilIdle or
 * OrvaRunFor, and then look at the fixture's message log. Sent messages are logged at once, while
 * posted messages, timers and painting appear only when the loop runs, so where a test clears the
 * log and where it runs the loop decide what it proves.
 */
#include "UiTest.h"

#include <atomic>
#include <thread>

using WindowTest = UiTest;

namespace {

// Must hold the replaced procedure before SubclassProc sees any message other than WM_APP + 7,
// since all others are forwarded through it.
WNDPROC g_oldProc = nullptr;

LRESULT CALLBACK SubclassProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (msg == WM_APP + 7) return 77;
  return CallWindowProcA(g_oldProc, hWnd, msg, wParam, lParam);
}

}  // namespace

TEST_F(WindowTest, CreationAndDestructionMessagesInOrder)
{
  // Created without WS_VISIBLE, which is why the child counts as invisible further down in spite
  // of its own WS_VISIBLE style.
  HWND top = MakeWindow("Top", WS_OVERLAPPEDWINDOW, 10, 10, 200, 150);
  HWND child = MakeWindow("Child", WS_CHILD | WS_VISIBLE, 5, 5, 50, 30, top, 7);
  ASSERT_TRUE(top && child);
  EXPECT_LT(FirstIndex(top, WM_NCCREATE), FirstIndex(top, WM_NCCALCSIZE));
  EXPECT_LT(FirstIndex(top, WM_NCCALCSIZE), FirstIndex(top, WM_CREATE));
  EXPECT_LT(FirstIndex(top, WM_CREATE), FirstIndex(top, WM_SIZE));
  auto notify = LogOf(top, WM_PARENTNOTIFY);
  ASSERT_EQ(notify.size(), 1u);
  // The low word is the event and the high word the child's id, here the 7 given to MakeWindow.
  EXPECT_EQ(notify[0].wParam, MAKEWPARAM(WM_CREATE, 7));
  EXPECT_EQ((HWND)notify[0].lParam, child);
  EXPECT_FALSE(IsWindowVisible(top));
  EXPECT_FALSE(IsWindowVisible(child));  // its parent is hidden
  EXPECT_EQ(GetParent(child), top);
  EXPECT_TRUE(IsChild(top, child));
  EXPECT_EQ(GetDlgItem(top, 7), child);
  EXPECT_EQ(GetDlgCtrlID(child), 7);

  // Drops the creation messages, so the indices below cover the destruction alone.
  Log().clear();
  EXPECT_TRUE(DestroyWindow(top));
  EXPECT_FALSE(IsWindow(top));
  EXPECT_FALSE(IsWindow(child));
  // WM_DESTROY parent first, WM_NCDESTROY child first.
  EXPECT_LT(FirstIndex(top, WM_DESTROY), FirstIndex(child, WM_DESTROY));
  EXPECT_LT(FirstIndex(child, WM_NCDESTROY), FirstIndex(top, WM_NCDESTROY));
  EXPECT_LT(FirstIndex(child, WM_DESTROY), FirstIndex(child, WM_NCDESTROY));
}

TEST_F(WindowTest, CreationRefusedByTheWindowFails)
{
  // Static because the window procedure is a lambda converted to a plain function pointer, which
  // may not capture a local variable.
  static int refusals = 0;
  WNDCLASSA wc = {0,
                  [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                    if (m == WM_CREATE) {
                      ++refusals;
                      // Returning -1 from WM_CREATE makes the system destroy the window and
                      // CreateWindowExA return null.
                      return -1;
                    }
                    return DefWindowProcA(h, m, w, l);
                  },
                  0,
                  0,
                  nullptr,
                  nullptr,
                  nullptr,
                  nullptr,
                  nullptr,
                  "Refuser"};
  RegisterClassA(&wc);
  EXPECT_EQ(CreateWindowExA(0, "Refuser", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(refusals, 1);
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  // The class is registered this time; the call fails because a WS_CHILD window needs a parent.
  EXPECT_EQ(CreateWindowExA(0, "TestWnd", "", WS_CHILD, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  // A class with windows cannot be unregistered.
  HWND w = MakeWindow("", WS_POPUP, 0, 0, 10, 10);
  EXPECT_FALSE(UnregisterClassA("TestWnd", nullptr));
  DestroyWindow(w);
}

TEST_F(WindowTest, WordsTextPropertiesAndSubclassing)
{
  HWND w = MakeWindow("Hello", WS_POPUP, 0, 0, 100, 100);
  char text[16];
  EXPECT_EQ(GetWindowTextA(w, text, sizeof text), 5);
  EXPECT_STREQ(text, "Hello");
  // A buffer of 3 has room for two characters and the terminator, and the count returned leaves
  // the terminator out.
  EXPECT_EQ(GetWindowTextA(w, text, 3), 2);  // cut, terminated
  EXPECT_STREQ(text, "He");
  SetWindowTextA(w, "Renamed");
  EXPECT_EQ(GetWindowTextLengthA(w), 7);

  // The call returns the previous value, 0 because extra bytes start zeroed. Offset 8 with an
  // 8-byte value uses up the last of the class's 16 bytes.
  EXPECT_EQ(SetWindowLongPtrA(w, 8, 1234), 0);
  EXPECT_EQ(GetWindowLongPtrA(w, 8), 1234);
  EXPECT_EQ(GetWindowLongA(w, 16), 0);  // past the 16 extra bytes
  SetWindowLongPtrA(w, GWL_USERDATA, 99);
  EXPECT_EQ(GetWindowLongPtrA(w, GWL_USERDATA), 99);

  EXPECT_TRUE(SetPropA(w, "Owner", (HANDLE)0x55));
  // Found under another case: property names are compared without regard to case.
  EXPECT_EQ(GetPropA(w, "owner"), (HANDLE)0x55);
  EXPECT_EQ(RemovePropA(w, "Owner"), (HANDLE)0x55);
  EXPECT_EQ(GetPropA(w, "Owner"), nullptr);

  // The return value is the procedure being replaced, which SubclassProc needs for forwarding.
  g_oldProc = (WNDPROC)SetWindowLongPtrA(w, GWL_WNDPROC, (LONG_PTR)SubclassProc);
  EXPECT_EQ(g_oldProc, TestWndProc);
  EXPECT_EQ(SendMessageA(w, WM_APP + 7, 0, 0), 77);
  Log().clear();
  SendMessageA(w, WM_APP + 8, 0, 0);
  EXPECT_EQ(LogOf(w, WM_APP + 8).size(), 1u);  // passed on to the old procedure
  DestroyWindow(w);
}

TEST_F(WindowTest, ClassWordsChangedForOneWindowOnly)
{
  HWND a = MakeWindow("A", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100);
  HWND b = MakeWindow("B", WS_POPUP | WS_VISIBLE, 200, 10, 100, 100);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  // Both windows are of the class TestWnd, yet the change is expected to show in a alone; b must
  // keep the white background and the arrow.
  SetClassLongPtrA(a, GCL_HBRBACKGROUND, (LONG_PTR)red);
  HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
  SetClassLongPtrA(a, GCL_HCURSOR, (LONG_PTR)wait);
  // TRUE asks for an erase, and it is the erase that brings the new brush to the screen.
  InvalidateRect(a, nullptr, TRUE);
  OrvaRunUntilIdle();
  EXPECT_EQ(OrvaScreenPixel(50, 50), 0xFF0000u);
  EXPECT_EQ(OrvaScreenPixel(250, 50), 0xFFFFFFu);
  EXPECT_EQ((HCURSOR)GetClassLongPtrA(b, GCL_HCURSOR), LoadCursorA(nullptr, IDC_ARROW));
  OrvaInjectMouseMove(50, 50);
  OrvaRunUntilIdle();
  // The cursor is chosen as the mouse moves over a window, hence the injected move and the loop
  // run before each check.
  EXPECT_EQ(GetCursor(), wait);
  OrvaInjectMouseMove(250, 50);
  OrvaRunUntilIdle();
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
  // The window goes first, as the brush is still its background.
  DestroyWindow(a);
  DeleteObject(red);
}

TEST_F(WindowTest, PostedMessagesComeBeforePaintAndTimers)
{
  HWND w = MakeWindow("W", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 150);
  OrvaRunUntilIdle();
  Log().clear();
  SetTimer(w, 260, 10, nullptr);
  // Twice the timer's 10 ms, so the timer is already due when the loop starts. Post, paint and
  // timer then wait together and the order comes from their priority alone.
  Sleep(20);
  InvalidateRect(w, nullptr, TRUE);
  PostMessageA(w, WM_APP, 0, 0);
  OrvaRunUntilIdle();
  int posted = FirstIndex(w, WM_APP), paint = FirstIndex(w, WM_PAINT), timer = FirstIndex(w, WM_TIMER);
  // A message that never came has index -1, which would satisfy the order checks below by
  // accident.
  ASSERT_GE(posted, 0);
  ASSERT_GE(paint, 0);
  ASSERT_GE(timer, 0);
  EXPECT_LT(posted, paint);
  EXPECT_LT(paint, timer);
  EXPECT_EQ(LogOf(w, WM_TIMER)[0].wParam, WPARAM(260));
  // Paint and erase came once; the window is valid now.
  EXPECT_EQ(LogOf(w, WM_PAINT).size(), 1u);
  EXPECT_EQ(LogOf(w, WM_ERASEBKGND).size(), 1u);
  RECT rc;
  EXPECT_FALSE(GetUpdateRect(w, &rc, FALSE));
  EXPECT_TRUE(KillTimer(w, 260));
  EXPECT_FALSE(KillTimer(w, 260));
}

TEST_F(WindowTest, TimersKeepTheirIdsAndStopWhenKilled)
{
  HWND w = MakeWindow("W", WS_POPUP, 10, 10, 20, 20);
  // Ids are the caller's; setting an id again restarts that timer.
  EXPECT_EQ(SetTimer(w, 1, 15, nullptr), UINT_PTR(1));
  EXPECT_EQ(SetTimer(w, 999, 15, nullptr), UINT_PTR(999));
  EXPECT_EQ(SetTimer(w, 1, 15, nullptr), UINT_PTR(1));
  // About eight periods of 15 ms. Asking for only two ticks of each leaves room for a slow
  // machine.
  OrvaRunFor(120);
  size_t ones = 0, others = 0;
  // The conditional picks the counter itself, so += 1 adds to ones or to others.
  for (const LoggedMessage& m : LogOf(w, WM_TIMER)) (m.wParam == 1 ? ones : others) += 1;
  EXPECT_GE(ones, 2u);
  EXPECT_GE(others, 2u);
  KillTimer(w, 1);
  KillTimer(w, 999);
  // Removes the ticks counted above, so anything logged from here on came from a timer that should
  // be dead.
  Log().clear();
  OrvaRunFor(50);
  EXPECT_TRUE(LogOf(w, WM_TIMER).empty());
  // A destroyed window's timers go with it.
  SetTimer(w, 5, 10, nullptr);
  DestroyWindow(w);
  EXPECT_FALSE(KillTimer(w, 5));
}

TEST_F(WindowTest, PeekMessageFilters)
{
  HWND top = MakeWindow("Top", WS_POPUP, 0, 0, 100, 100);
  HWND child = MakeWindow("Child", WS_CHILD, 0, 0, 10, 10, top, 1);
  HWND other = MakeWindow("Other", WS_POPUP, 0, 0, 100, 100);
  OrvaRunUntilIdle();
  PostMessageA(other, WM_APP + 1, 0, 0);
  PostMessageA(child, WM_APP + 2, 0, 0);
  PostMessageA(top, WM_USER + 5, 0, 0);
  MSG msg;
  // A window filter takes its descendants' messages too.
  ASSERT_TRUE(PeekMessageA(&msg, top, 0, 0, PM_REMOVE));
  // The message to other was posted first but does not match the filter on top, so the child's is
  // the first that does.
  EXPECT_EQ(msg.hwnd, child);
  // WM_APP lies far above WM_USER + 10, so only the post to top falls in this range. PM_NOREMOVE
  // leaves it queued, and the next call finds it again.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER, WM_USER + 10, PM_NOREMOVE));
  EXPECT_EQ(msg.message, UINT(WM_USER + 5));
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER, WM_USER + 10, PM_REMOVE));
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, other);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  // Messages to a window destroyed meanwhile are dropped at dispatch.
  PostMessageA(other, WM_APP + 3, 0, 0);
  DestroyWindow(other);
  // DestroyWindow has just logged messages of its own; only a dispatch of the stale post could now
  // add to the log.
  Log().clear();
  OrvaRunUntilIdle();
  EXPECT_TRUE(Log().empty());
}

TEST_F(WindowTest, SendFromAWorkerThreadIsServedOnTheWindowsThread)
{
  HWND w = MakeWindow("W", WS_POPUP, 0, 0, 10, 10);
  DWORD uiThread = GetCurrentThreadId();
  std::atomic<bool> done{false};
  LRESULT result = 0;
  DWORD worker = 0;
  std::thread t([&] {
    worker = GetCurrentThreadId();
    result = SendMessageA(w, WM_APP + 2, 0, 0);
    done = true;
  });
  DWORD start = GetTickCount();
  // The worker's SendMessageA blocks until this thread runs its loop, so joining straight away
  // would deadlock. The limit of 5000 ms ends the wait if the send is never served.
  while (!done && GetTickCount() - start < 5000) {
    OrvaRunUntilIdle();
    Sleep(1);
  }
  t.join();
  ASSERT_TRUE(done);
  // The result is the id of the thread on which TestWndProc ran, so it must be this one and not
  // the worker's.
  EXPECT_EQ(DWORD(result), uiThread);
  EXPECT_NE(worker, uiThread);
  ASSERT_EQ(LogOf(w, WM_APP + 2).size(), 1u);
  // A post from the worker waits for the loop.
  std::thread([&] { PostMessageA(w, WM_APP + 3, 5, 6); }).join();
  // The worker has been joined, so the message is already queued; it is unlogged because posting
  // alone never calls the procedure.
  EXPECT_TRUE(LogOf(w, WM_APP + 3).empty());
  OrvaRunUntilIdle();
  EXPECT_EQ(LogOf(w, WM_APP + 3).size(), 1u);
}

TEST_F(WindowTest, SetRedrawOffHoldsPaintingBack)
{
  HWND w = MakeWindow("W", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 150);
  OrvaRunUntilIdle();
  SendMessageA(w, WM_SETREDRAW, FALSE, 0);
  Log().clear();
  // Made while redrawing is off, so no paint may come until redrawing is switched on again.
  InvalidateRect(w, nullptr, TRUE);
  OrvaRunUntilIdle();
  EXPECT_TRUE(LogOf(w, WM_PAINT).empty());
  SendMessageA(w, WM_SETREDRAW, TRUE, 0);
  EXPECT_TRUE(IsWindowVisible(w));
  OrvaRunUntilIdle();
  EXPECT_EQ(LogOf(w, WM_PAINT).size(), 1u);
}

TEST_F(WindowTest, GeometryAndTree)
{
  HWND top = MakeWindow("Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 80, 300, 200);
  HWND a = MakeWindow("A", WS_CHILD | WS_VISIBLE, 10, 20, 50, 40, top, 1);
  HWND b = MakeWindow("B", WS_CHILD | WS_VISIBLE, 30, 30, 50, 40, top, 2);
  RECT client;
  GetClientRect(top, &client);
  // The classic frame: 4-pixel sizing border, 19-pixel caption.
  EXPECT_EQ(client.right, 300 - 8);
  EXPECT_EQ(client.bottom, 200 - 8 - 19);
  RECT adjusted = {0, 0, client.right, client.bottom};
  AdjustWindowRectEx(&adjusted, WS_OVERLAPPEDWINDOW, FALSE, 0);
  EXPECT_EQ(adjusted.right - adjusted.left, 300);
  EXPECT_EQ(adjusted.bottom - adjusted.top, 200);
  POINT pt = {0, 0};
  ClientToScreen(a, &pt);
  // The window's left edge, its border and the child's own offset make 114; downwards the caption
  // is added too, giving 123.
  EXPECT_EQ(pt.x, 100 + 4 + 10);
  EXPECT_EQ(pt.y, 80 + 4 + 19 + 20);
  POINT pts[2] = {{0, 0}, {5, 5}};
  MapWindowPoints(a, b, pts, 2);
  // a sits at (10, 20) and b at (30, 30), so a's origin is (-20, -10) seen from b, and (5, 5)
  // becomes (-15, -5).
  EXPECT_EQ(pts[0].x, -20);
  EXPECT_EQ(pts[1].y, -5);

  // Children in creation order, the first on top; a raised child comes first.
  EXPECT_EQ(GetWindow(top, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  // Inside both children: a covers x 10 to 59 and y 20 to 59, b covers x 30 to 79 and y 30 to 69.
  // Which one is hit depends on their stacking alone.
  POINT overlap = {40, 40};
  EXPECT_EQ(ChildWindowFromPoint(top, overlap), a);
  SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(top, GW_CHILD), b);
  EXPECT_EQ(ChildWindowFromPoint(top, overlap), b);
  // Converts the point in place, from (40, 40) to (144, 143), because WindowFromPoint expects
  // screen coordinates.
  ClientToScreen(top, &overlap);
  EXPECT_EQ(WindowFromPoint(overlap), b);
  ShowWindow(b, SW_HIDE);
  EXPECT_EQ(WindowFromPoint(overlap), a);
  POINT nowhere = {5, 470};
  EXPECT_EQ(WindowFromPoint(nowhere), GetDesktopWindow());

  MoveWindow(a, 1, 2, 30, 20, TRUE);
  RECT rc;
  GetWindowRect(a, &rc);
  EXPECT_EQ(rc.left, 100 + 4 + 1);
  EXPECT_EQ(rc.right - rc.left, 30);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
  RECT work;
  // The work area reaches the bottom of the 480-pixel screen, so no strip is set aside for a
  // taskbar.
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work.bottom, 480);
}

TEST_F(WindowTest, TopmostWindowsStayAbove)
{
  HWND topmost = MakeWindow("Topmost", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, 0, WS_EX_TOPMOST);
  HWND normal = MakeWindow("Normal", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  EXPECT_EQ(GetTopWindow(nullptr), topmost);
  // HWND_TOP raises a window only within its own group, so the ordinary one stays below the
  // topmost one.
  SetWindowPos(normal, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetTopWindow(nullptr), topmost);
  SetWindowPos(topmost, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // Leaving the topmost group puts that window above the other ordinary ones, so normal has to be
  // raised again before it can come first.
  SetWindowPos(normal, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetTopWindow(nullptr), normal);
}

TEST_F(WindowTest, ScreenResizeTellsTopLevelWindowsAndRefitsMaximisedOnes)
{
  HWND w = MakeWindow("W", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 150);
  ShowWindow(w, SW_MAXIMIZE);
  OrvaInjectScreenResize(800, 600);
  OrvaRunUntilIdle();
  auto changes = LogOf(w, WM_DISPLAYCHANGE);
  ASSERT_EQ(changes.size(), 1u);
  // WM_DISPLAYCHANGE carries the width in the low word and the height in the high word.
  EXPECT_EQ(LOWORD(changes[0].lParam), 800);
  EXPECT_EQ(HIWORD(changes[0].lParam), 600);
  RECT client;
  GetClientRect(w, &client);
  // The full screen width, so the sizing border of a maximised window takes none of it.
  EXPECT_EQ(client.right, 800);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
}
