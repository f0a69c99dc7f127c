/*
 * Injects synthetic mouse, keyboard and file-drop input at screen positions and checks which
 * window gets which message and where windows end up. Most tests make windows, pump with
 * OrvaRunUntilIdle, clear the log, inject, pump again and then read the messages with LogOf.
 * Clearing after the first pump keeps the traffic of creation and first activation out of the
 * counts. Injection takes screen coordinates but logged client mouse messages carry client ones,
 * so ScreenPoint does the conversion.
 */
#include "UiTest.h"
#include "platform/user/DragDrop.h"
#include "platform/user/WindowHooks.h"

namespace {

// The result holds only while the window stays put, so take the point again after a move.
POINT ScreenPoint(HWND hwnd, int x, int y)
{
  POINT pt = {x, y};
  ClientToScreen(hwnd, &pt);
  return pt;
}

}  // namespace

using InputTest = UiTest;

TEST_F(InputTest, ClickGoesToTheChildUnderThePointInItsClientCoordinates)
{
  HWND top = MakeWindow("Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 40, 320, 220);
  HWND a = MakeWindow("A", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 100, 60, top, 1);
  // The border sets the client origin inside the window rectangle, so mixing up window and client
  // coordinates would show as an offset from the 5, 7 checked below.
  HWND b = MakeWindow("B", WS_CHILD | WS_VISIBLE | WS_BORDER, 130, 10, 100, 60, top, 2);
  OrvaRunUntilIdle();
  Log().clear();

  POINT pt = ScreenPoint(b, 5, 7);
  OrvaClick(pt.x, pt.y);
  // The children end at y = 70 in the parent's client area, so y = 150 lies below both and the
  // click belongs to the parent itself.
  POINT inTop = ScreenPoint(top, 50, 150);
  OrvaClick(inTop.x, inTop.y);
  OrvaRunUntilIdle();

  auto downs = LogOf(b, WM_LBUTTONDOWN);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), 5);
  EXPECT_EQ(GET_Y_LPARAM(downs[0].lParam), 7);
  EXPECT_EQ(downs[0].wParam, WPARAM(MK_LBUTTON));
  EXPECT_EQ(LogOf(b, WM_LBUTTONUP).size(), 1u);
  EXPECT_TRUE(LogOf(a, WM_LBUTTONDOWN).empty());
  auto topDowns = LogOf(top, WM_LBUTTONDOWN);
  ASSERT_EQ(topDowns.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(topDowns[0].lParam), 50);
  EXPECT_EQ(GET_Y_LPARAM(topDowns[0].lParam), 150);
}

TEST_F(InputTest, CaptureKeepsMouseMessagesWhileDraggingOutside)
{
  HWND top = MakeWindow("Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 40, 320, 220);
  HWND grab = MakeWindow("Grab", WS_CHILD | WS_VISIBLE, 10, 10, 100, 60, top, 1);
  HWND plain = MakeWindow("Plain", WS_CHILD | WS_VISIBLE, 130, 10, 100, 60, top, 2);
  // The two children differ in this property and their position, and both get the same kind of
  // drag, so plain serves as the control.
  SetPropA(grab, "capture", (HANDLE)1);
  OrvaRunUntilIdle();
  Log().clear();

  POINT from = ScreenPoint(grab, 20, 20);
  // The top window spans 50 to 370 across and 40 to 260 down, so the drag ends well outside it.
  OrvaDrag(from.x, from.y, 600, 400);
  POINT from2 = ScreenPoint(plain, 20, 20);
  OrvaDrag(from2.x, from2.y, 600, 400);
  OrvaRunUntilIdle();

  // The capturing window follows the mouse out of the window, in its own coordinates.
  auto moves = LogOf(grab, WM_MOUSEMOVE);
  ASSERT_FALSE(moves.empty());
  // Client (0, 0) in screen coordinates is what must be subtracted from the drag's end to get the
  // client position grab should report.
  POINT far = ScreenPoint(grab, 0, 0);
  EXPECT_EQ(GET_X_LPARAM(moves.back().lParam), 600 - far.x);
  EXPECT_EQ(GET_Y_LPARAM(moves.back().lParam), 400 - far.y);
  EXPECT_EQ(moves.back().wParam & MK_LBUTTON, WPARAM(MK_LBUTTON));
  auto ups = LogOf(grab, WM_LBUTTONUP);
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(ups[0].lParam), 600 - far.x);
  EXPECT_EQ(GetCapture(), nullptr);
  // Without capture the window hears nothing once the mouse has left it.
  EXPECT_TRUE(LogOf(plain, WM_LBUTTONUP).empty());
  RECT rc;
  GetClientRect(plain, &rc);
  // The drag leaves to the right and downwards, so these are the two sides to check. Client right
  // and bottom are exclusive, hence the strict comparison.
  for (const LoggedMessage& m : LogOf(plain, WM_MOUSEMOVE)) {
    EXPECT_LT(GET_X_LPARAM(m.lParam), rc.right);
    EXPECT_LT(GET_Y_LPARAM(m.lParam), rc.bottom);
  }
}

TEST_F(InputTest, DraggingTheCaptionMovesTheWindow)
{
  HWND top = MakeWindow("Move me", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 40, 300, 200);
  OrvaRunUntilIdle();
  RECT cap;
  ASSERT_TRUE(OrvaGetCaptionRect(top, &cap));
  // The grab point is halfway down the caption and away from its ends, clear of the sizing border
  // and the buttons.
  int x = cap.left + 40, y = (cap.top + cap.bottom) / 2;
  OrvaDrag(x, y, x + 100, y + 60, 5);
  OrvaRunUntilIdle();

  RECT rc;
  GetWindowRect(top, &rc);
  // The origin moves by exactly the drag distance: 50 + 100 = 150 and 40 + 60 = 100, with the
  // width unchanged.
  EXPECT_EQ(rc.left, 150);
  EXPECT_EQ(rc.top, 100);
  EXPECT_EQ(rc.right - rc.left, 300);
  // The screen shows it there: its caption where it went, the desktop where it was.
  RECT moved;
  ASSERT_TRUE(OrvaGetCaptionRect(top, &moved));
  // (55, 45) was inside the old rectangle and is outside the new one, which starts at (150, 100),
  // so a vacated area left unpainted would fail here.
  EXPECT_EQ(OrvaScreenPixel(moved.left, moved.top), 0x000080u);
  EXPECT_EQ(OrvaScreenPixel(55, 45), 0x008080u);
  // The drag itself did not reach the window as client mouse input.
  EXPECT_TRUE(LogOf(top, WM_LBUTTONUP).empty());
}

TEST_F(InputTest, SizingBorderAndEscapeCancel)
{
  HWND top = MakeWindow("Size me", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 40, 300, 200);
  OrvaRunUntilIdle();
  // Bottom-right corner grows the window.
  OrvaDrag(50 + 298, 40 + 198, 50 + 298 + 40, 40 + 198 + 30);
  OrvaRunUntilIdle();
  RECT rc;
  GetWindowRect(top, &rc);
  // The drag began 2 pixels inside the far corner and went 40 right and 30 down. The size grows by
  // that distance, 300 to 340 and 200 to 230, wherever in the border it was grabbed.
  EXPECT_EQ(rc.right - rc.left, 340);
  EXPECT_EQ(rc.bottom - rc.top, 230);
  // Esc during a move puts the window back.
  RECT cap;
  OrvaGetCaptionRect(top, &cap);
  // Press, move and release are injected one by one, because Esc has to arrive while the button is
  // still down.
  OrvaInjectMouseButton(cap.left + 30, cap.top + 5, VK_LBUTTON, TRUE);
  OrvaInjectMouseMove(cap.left + 130, cap.top + 105);
  // The press and the move must be handled before Esc, or there would be no move in progress to
  // cancel.
  OrvaRunUntilIdle();
  OrvaPressKey(VK_ESCAPE);
  // The release comes at the moved position, so it also shows that a cancelled move is not applied
  // after all.
  OrvaInjectMouseButton(cap.left + 130, cap.top + 105, VK_LBUTTON, FALSE);
  OrvaRunUntilIdle();
  GetWindowRect(top, &rc);
  EXPECT_EQ(rc.left, 50);
  EXPECT_EQ(rc.top, 40);
}

TEST_F(InputTest, DoubleClicksOnlyForClassesThatAskForThem)
{
  HWND top = MakeWindow("Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 400, 300);
  HWND dbl = MakeWindow("Dbl", WS_CHILD | WS_VISIBLE, 10, 10, 80, 40, top, 1);
  HWND plain = CreateWindowExA(0, "TestWndNoDbl", "Plain", WS_CHILD | WS_VISIBLE, 110, 10, 80, 40, top,
                               (HMENU)2, nullptr, nullptr);
  OrvaRunUntilIdle();
  Log().clear();
  // The second press of a double click replaces WM_LBUTTONDOWN with WM_LBUTTONDBLCLK for a class
  // that has CS_DBLCLKS, giving one of each. Otherwise both presses are plain downs, so the two
  // counts add up to 2 in either case.
  struct Case {
    HWND hwnd;
    size_t downs;
    size_t doubles;
  } cases[] = {{dbl, 1, 1}, {plain, 2, 0}};
  for (const Case& c : cases) {
    POINT pt = ScreenPoint(c.hwnd, 10, 10);
    OrvaDoubleClick(pt.x, pt.y);
    OrvaRunUntilIdle();
    EXPECT_EQ(LogOf(c.hwnd, WM_LBUTTONDOWN).size(), c.downs);
    EXPECT_EQ(LogOf(c.hwnd, WM_LBUTTONDBLCLK).size(), c.doubles);
  }
}

TEST_F(InputTest, KeysGoToTheFocusAndMakeCharacters)
{
  HWND top = MakeWindow("Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 400, 300);
  HWND a = MakeWindow("A", WS_CHILD | WS_VISIBLE, 10, 10, 80, 40, top, 1);
  HWND b = MakeWindow("B", WS_CHILD | WS_VISIBLE, 110, 10, 80, 40, top, 2);
  OrvaRunUntilIdle();
  // Gives the next SetFocus a known window to take the focus from. Its own messages are cleared
  // before the change under test.
  SetFocus(a);
  Log().clear();
  EXPECT_EQ(SetFocus(b), a);
  ASSERT_EQ(LogOf(a, WM_KILLFOCUS).size(), 1u);
  // Each focus message names the other window: the one gaining the focus in WM_KILLFOCUS, the one
  // losing it in WM_SETFOCUS.
  EXPECT_EQ((HWND)LogOf(a, WM_KILLFOCUS)[0].wParam, b);
  ASSERT_EQ(LogOf(b, WM_SETFOCUS).size(), 1u);
  EXPECT_EQ((HWND)LogOf(b, WM_SETFOCUS)[0].wParam, a);

  OrvaType("aB1");
  // An arrow key makes no WM_CHAR, so the typed text must stay "aB1" while the last key-down
  // becomes VK_LEFT.
  OrvaPressKey(VK_LEFT);
  OrvaRunUntilIdle();
  std::string typed;
  for (const LoggedMessage& m : LogOf(b, WM_CHAR)) typed += char(m.wParam);
  EXPECT_EQ(typed, "aB1");
  EXPECT_TRUE(LogOf(a, WM_KEYDOWN).empty());
  auto downs = LogOf(b, WM_KEYDOWN);
  ASSERT_FALSE(downs.empty());
  EXPECT_EQ(downs.back().wParam, WPARAM(VK_LEFT));
  // The low word of lParam is the repeat count, 1 for a single press.
  EXPECT_EQ(downs.back().lParam & 0xFFFF, 1);
  auto ups = LogOf(b, WM_KEYUP);
  ASSERT_FALSE(ups.empty());
  // Bit 31 is the transition state, set when the key is being released.
  EXPECT_NE(ups.back().lParam & LPARAM(0x80000000u), 0);
  // GetKeyState is negative while a key is down, so this checks that Shift is not left held after
  // the capital B.
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

// Shift+F10 and the menu key ask the focus for its context menu with no point; a window that does not
// answer passes the request to its parent. F10 alone is the menu bar's, and asks no window.
TEST_F(InputTest, ContextMenuKeysAskTheFocusForItsMenuWithNoPoint)
{
  HWND top = MakeWindow("Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 400, 300);
  HWND child = MakeWindow("Child", WS_CHILD | WS_VISIBLE, 10, 10, 80, 40, top, 1);
  OrvaRunUntilIdle();
  // VK_APPS with Shift shows that Shift makes no difference to the menu key; 'A' with Shift shows
  // that Shift alone asks for nothing.
  const struct {
    UINT vk;
    BOOL bShift;
    size_t nAsked;
  } rows[] = {{VK_F10, TRUE, 1}, {VK_APPS, FALSE, 1}, {VK_APPS, TRUE, 1}, {VK_F10, FALSE, 0}, {'A', TRUE, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.vk);
    SetFocus(child);
    Log().clear();
    OrvaPressKey(row.vk, row.bShift);
    OrvaRunUntilIdle();
    const auto asked = LogOf(child, WM_CONTEXTMENU);
    ASSERT_EQ(asked.size(), row.nAsked);
    EXPECT_EQ(LogOf(top, WM_CONTEXTMENU).size(), row.nAsked);
    // Rows that expect no request have no logged message, so asked[0] must not be read for them.
    if (!row.nAsked) continue;
    EXPECT_EQ((HWND)asked[0].wParam, child);
    EXPECT_EQ(asked[0].lParam, LPARAM(MAKELPARAM(-1, -1)));
  }
}

TEST_F(InputTest, ClickingAnotherWindowActivatesAndRaisesIt)
{
  HWND first = MakeWindow("First", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200);
  // Overlaps the first window from (200, 100) to (320, 220). Being created last, it starts out
  // active and on top.
  HWND second = MakeWindow("Second", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 100, 300, 200);
  OrvaRunUntilIdle();
  EXPECT_EQ(GetActiveWindow(), second);
  EXPECT_EQ(GetTopWindow(nullptr), second);
  Log().clear();

  OrvaClick(40, 100);  // only the first window is there
  OrvaRunUntilIdle();
  EXPECT_EQ(GetActiveWindow(), first);
  EXPECT_EQ(GetTopWindow(nullptr), first);
  EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
  auto act = LogOf(first, WM_ACTIVATE);
  ASSERT_EQ(act.size(), 1u);
  EXPECT_EQ(LOWORD(act[0].wParam), WA_CLICKACTIVE);
  auto deact = LogOf(second, WM_ACTIVATE);
  ASSERT_EQ(deact.size(), 1u);
  EXPECT_EQ(LOWORD(deact[0].wParam), WA_INACTIVE);
  // The window losing activation is told before the one gaining it.
  EXPECT_LT(FirstIndex(second, WM_ACTIVATE), FirstIndex(first, WM_ACTIVATE));
  // The click that activates the window is also delivered to it as ordinary input.
  EXPECT_EQ(LogOf(first, WM_LBUTTONDOWN).size(), 1u);
  EXPECT_EQ(GetFocus(), first);
  // The part of the first window that was covered is drawn again.
  EXPECT_FALSE(LogOf(first, WM_PAINT).empty());
}

TEST_F(InputTest, DisabledWindowsTakeNoMouseInput)
{
  HWND top = MakeWindow("Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200);
  HWND child = MakeWindow("Child", WS_CHILD | WS_VISIBLE, 10, 10, 80, 40, top, 1);
  OrvaRunUntilIdle();
  // EnableWindow returns whether the window was disabled before the call, so FALSE here means it
  // was enabled and TRUE at the end means it was disabled.
  EXPECT_FALSE(EnableWindow(child, FALSE));
  Log().clear();
  POINT pt = ScreenPoint(child, 5, 5);
  OrvaClick(pt.x, pt.y);
  OrvaRunUntilIdle();
  EXPECT_TRUE(LogOf(child, WM_LBUTTONDOWN).empty());
  EXPECT_EQ(LogOf(top, WM_LBUTTONDOWN).size(), 1u);  // the parent gets it

  // The child is still disabled, so with its parent disabled too the same click has no window left
  // in this tree to go to.
  EnableWindow(top, FALSE);
  Log().clear();
  OrvaClick(pt.x, pt.y);
  OrvaRunUntilIdle();
  EXPECT_TRUE(LogOf(top, WM_LBUTTONDOWN).empty());
  EXPECT_TRUE(EnableWindow(top, TRUE));
}

TEST_F(InputTest, DroppedFilesReachTheWindowThatAcceptsThem)
{
  HWND top = MakeWindow("Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200);
  HWND child = MakeWindow("Child", WS_CHILD | WS_VISIBLE, 10, 10, 80, 40, top, 1);
  DragAcceptFiles(top, TRUE);
  OrvaRunUntilIdle();
  Log().clear();
  const char* files[] = {"/tmp/one.wav", "/tmp/two.wav"};
  // The drop lands on the child, which never asked for files, so it has to go up to the parent
  // that did.
  POINT pt = ScreenPoint(child, 3, 4);
  OrvaInjectDropFiles(pt.x, pt.y, files, 2);
  OrvaRunUntilIdle();
  auto drops = LogOf(top, WM_DROPFILES);
  ASSERT_EQ(drops.size(), 1u);
  HDROP hDrop = (HDROP)drops[0].wParam;
  ASSERT_EQ(DragQueryFileA(hDrop, 0xFFFFFFFF, nullptr, 0), 2u);
  char name[8];
  // An 8-byte buffer holds 7 characters and the terminator, and the return value is the number
  // copied. With a null buffer the call gives the full length instead, 12 for "/tmp/two.wav",
  // again without the terminator.
  EXPECT_EQ(DragQueryFileA(hDrop, 1, name, sizeof name), 7u);  // cut to the buffer
  EXPECT_STREQ(name, "/tmp/tw");
  EXPECT_EQ(DragQueryFileA(hDrop, 1, nullptr, 0), 12u);
  POINT dropPt;
  EXPECT_TRUE(DragQueryPoint(hDrop, &dropPt));
  POINT expected = ScreenPoint(child, 3, 4);
  // The drop point is relative to the window that receives the message, not to the child under the
  // pointer.
  ScreenToClient(top, &expected);
  EXPECT_EQ(dropPt.x, expected.x);
  EXPECT_EQ(dropPt.y, expected.y);
  DragFinish(hDrop);
  EXPECT_EQ(DragQueryFileA(hDrop, 0xFFFFFFFF, nullptr, 0), 0u);
}

TEST_F(InputTest, CaptionButtonsMinimiseMaximiseAndClose)
{
  HWND top = MakeWindow("Buttons", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 50, 300, 200);
  OrvaRunUntilIdle();
  RECT rc;
  ASSERT_TRUE(OrvaGetCaptionButtonRect(top, HTMAXBUTTON, &rc));
  OrvaClick((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  OrvaRunUntilIdle();
  EXPECT_TRUE(IsZoomed(top));
  RECT win;
  GetWindowRect(top, &win);
  RECT client;
  GetClientRect(top, &client);
  EXPECT_EQ(client.right, 640);  // the borders lie outside the screen
  EXPECT_LT(win.left, 0);

  // The buttons move with the caption, so their rectangle is fetched again after each change of
  // window state.
  ASSERT_TRUE(OrvaGetCaptionButtonRect(top, HTMINBUTTON, &rc));
  OrvaClick((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  OrvaRunUntilIdle();
  EXPECT_TRUE(IsIconic(top));
  EXPECT_FALSE(IsZoomed(top));
  auto sizes = LogOf(top, WM_SIZE);
  // The log is not cleared in this test and also holds the sizes from creating and maximising, so
  // only the last entry counts.
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.back().wParam, WPARAM(SIZE_MINIMIZED));

  // Restoring a window minimised from maximised maximises it again; a second restore gives the old place.
  ShowWindow(top, SW_RESTORE);
  EXPECT_TRUE(IsZoomed(top));
  ShowWindow(top, SW_RESTORE);
  GetWindowRect(top, &win);
  EXPECT_EQ(win.left, 60);
  EXPECT_EQ(win.right - win.left, 300);

  ASSERT_TRUE(OrvaGetCaptionButtonRect(top, HTCLOSE, &rc));
  // Pressing and leaving the button does nothing.
  OrvaDrag(rc.left + 3, rc.top + 3, rc.left - 30, rc.top + 3);
  OrvaRunUntilIdle();
  EXPECT_TRUE(IsWindow(top));
  OrvaClick(rc.left + 3, rc.top + 3);
  OrvaRunUntilIdle();
  EXPECT_FALSE(IsWindow(top));
  // The log can still be read by handle after the window is gone. A single WM_CLOSE shows that the
  // abandoned press sent none.
  EXPECT_EQ(LogOf(top, WM_CLOSE).size(), 1u);
}

TEST_F(InputTest, KeyStateFollowsRetrievalAndTheAsyncStateFollowsTheDevice)
{
  HWND w = MakeWindow("W", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 200, 100);
  OrvaRunUntilIdle();
  SetFocus(w);
  OrvaInjectKey(VK_SHIFT, TRUE);
  EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);  // not yet taken from the queue
  // Pumping takes the key message from the queue, and that is what brings GetKeyState up to date.
  OrvaRunUntilIdle();
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  OrvaInjectKey(VK_SHIFT, FALSE);
  OrvaRunUntilIdle();
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  EXPECT_GE(GetAsyncKeyState(VK_SHIFT), 0);
  // Toggle keys keep their toggle in the low bit.
  OrvaPressKey(VK_CAPITAL);
  OrvaRunUntilIdle();
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
  Log().clear();
  OrvaType("a");
  OrvaRunUntilIdle();
  auto chars = LogOf(w, WM_CHAR);
  ASSERT_EQ(chars.size(), 1u);
  // The unshifted key gives a capital because the Caps Lock toggle outlasts the key's release.
  EXPECT_EQ(chars[0].wParam, WPARAM('A'));
}

TEST_F(InputTest, ClipCursorKeepsThePointerInside)
{
  HWND w = MakeWindow("W", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100);
  OrvaRunUntilIdle();
  // Matches the popup's screen rectangle. Right and bottom are exclusive, so a move to (500, 20)
  // is held at (299, 100), which is client x 299 - 100 = 199.
  RECT clip = {100, 100, 300, 200};
  ClipCursor(&clip);
  OrvaInjectMouseMove(500, 20);
  OrvaRunUntilIdle();
  POINT pt;
  GetCursorPos(&pt);
  EXPECT_EQ(pt.x, 299);
  EXPECT_EQ(pt.y, 100);
  auto moves = LogOf(w, WM_MOUSEMOVE);
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(GET_X_LPARAM(moves.back().lParam), 199);
  // Passing null lifts the limit, and the same move now reaches x = 500.
  ClipCursor(nullptr);
  OrvaInjectMouseMove(500, 20);
  OrvaRunUntilIdle();
  GetCursorPos(&pt);
  EXPECT_EQ(pt.x, 500);
  // ShowCursor returns the new display count, so hiding takes 0 to -1 and the matching show
  // restores it for later tests.
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(ShowCursor(TRUE), 0);
}
