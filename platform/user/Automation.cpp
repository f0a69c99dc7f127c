/*
 * Turns a test's calls into input events for the display's sink, then pumps the thread's message
 * queue so the windows react. Clicks, drags and typed text are built from the single-event
 * functions, none of which pumps messages itself, so a caller injects first and then calls
 * OrvaRunUntilIdle or OrvaRunFor. The window finders share one search over the window tree, and
 * the last functions read the screen surface directly.
 */
#include "platform/user/Automation.h"
#include "platform/backends/DisplayBackend.h"
#include "platform/user/Dialog.h"
#include "platform/user/Display.h"
#include "platform/user/UserPrivate.h"

#include <cctype>
#include <cstring>
#include <functional>
#include <strings.h>

namespace user {
CDisplayInputSink* InputSink();
}

using namespace user;

namespace {

void Post(const ORVA_INPUT_EVENT& e)
{
  // Has to come before InputSink(), whose result is used at once without a check.
  EnsureStarted();
  InputSink()->PostInput(e);
}

// A code other than VK_RBUTTON or VK_MBUTTON, 0 included, counts as the left button.
int ButtonOf(int vk)
{
  return vk == VK_RBUTTON ? ORVA_BUTTON_RIGHT : vk == VK_MBUTTON ? ORVA_BUTTON_MIDDLE : ORVA_BUTTON_LEFT;
}

}  // namespace

BOOL OrvaStartHeadless(int width, int height)
{
  std::string error;
  // The error text is dropped; the caller learns only whether the start succeeded.
  return OrvaStartDisplay("headless", width, height, &error);
}

void OrvaInjectMouseMove(int x, int y)
{
  ORVA_INPUT_EVENT e;
  e.kind = ORVA_INPUT_MOUSEMOVE;
  e.pt = POINT{x, y};
  Post(e);
}

void OrvaInjectMouseButton(int x, int y, int vkButton, BOOL bDown)
{
  // The move is posted first, so the pointer is already at the point when the button changes.
  OrvaInjectMouseMove(x, y);
  ORVA_INPUT_EVENT e;
  e.kind = bDown ? ORVA_INPUT_BUTTONDOWN : ORVA_INPUT_BUTTONUP;
  e.pt = POINT{x, y};
  e.button = ButtonOf(vkButton);
  Post(e);
}

void OrvaInjectWheel(int x, int y, int delta)
{
  ORVA_INPUT_EVENT e;
  e.kind = ORVA_INPUT_WHEEL;
  e.pt = POINT{x, y};
  e.wheelDelta = delta;
  Post(e);
}

void OrvaInjectKey(UINT vk, BOOL bDown)
{
  ORVA_INPUT_EVENT e;
  e.kind = bDown ? ORVA_INPUT_KEYDOWN : ORVA_INPUT_KEYUP;
  e.vk = vk;
  Post(e);
}

void OrvaInjectChar(char ch)
{
  ORVA_INPUT_EVENT e;
  e.kind = ORVA_INPUT_CHAR;
  e.ch = ch;
  Post(e);
}

void OrvaInjectCodePoint(DWORD code)
{
  ORVA_INPUT_EVENT e;
  e.kind = ORVA_INPUT_CHAR;
  // Same event kind as OrvaInjectChar, but the value goes in code, because a char could not hold
  // it.
  e.code = code;
  Post(e);
}

void OrvaInjectDropFiles(int x, int y, const char* const* files, int count)
{
  ORVA_INPUT_EVENT e;
  e.kind = ORVA_INPUT_DROPFILES;
  e.pt = POINT{x, y};
  for (int i = 0; i < count; ++i) e.files.push_back(files[i]);
  Post(e);
}

void OrvaInjectScreenResize(int width, int height)
{
  ORVA_INPUT_EVENT e;
  e.kind = ORVA_INPUT_RESIZE;
  // For this kind pt carries the new size, not a position.
  e.pt = POINT{width, height};
  Post(e);
}

void OrvaClick(int x, int y, int vkButton)
{
  OrvaInjectMouseButton(x, y, vkButton, TRUE);
  OrvaInjectMouseButton(x, y, vkButton, FALSE);
}

void OrvaDoubleClick(int x, int y)
{
  OrvaClick(x, y);
  OrvaClick(x, y);
}

void OrvaDrag(int x0, int y0, int x1, int y1, int nSteps)
{
  OrvaInjectMouseButton(x0, y0, VK_LBUTTON, TRUE);
  // At least one step, which also keeps the division below away from zero.
  if (nSteps < 1) nSteps = 1;
  // Multiplying before dividing makes the last step land exactly on the end point: from 10 to 50
  // in 4 steps gives 20, 30, 40, 50.
  for (int i = 1; i <= nSteps; ++i)
    OrvaInjectMouseMove(x0 + (x1 - x0) * i / nSteps, y0 + (y1 - y0) * i / nSteps);
  OrvaInjectMouseButton(x1, y1, VK_LBUTTON, FALSE);
}

void OrvaPressKey(UINT vk, BOOL bShift, BOOL bControl)
{
  // Modifiers nest around the key: Shift goes down first and comes up last.
  if (bShift) OrvaInjectKey(VK_SHIFT, TRUE);
  if (bControl) OrvaInjectKey(VK_CONTROL, TRUE);
  OrvaInjectKey(vk, TRUE);
  OrvaInjectKey(vk, FALSE);
  if (bControl) OrvaInjectKey(VK_CONTROL, FALSE);
  if (bShift) OrvaInjectKey(VK_SHIFT, FALSE);
}

void OrvaType(const char* text)
{
  // The index in this string is the digit whose key gives the character with Shift held (US
  // layout).
  static const char shiftedDigits[] = ")!@#$%^&*(";
  static const struct {
    char plain, shifted;
    UINT vk;
  } punct[] = {{';', ':', VK_OEM_1},     {'=', '+', VK_OEM_PLUS},   {',', '<', VK_OEM_COMMA},
               {'-', '_', VK_OEM_MINUS}, {'.', '>', VK_OEM_PERIOD}, {'/', '?', VK_OEM_2},
               {'`', '~', VK_OEM_3},     {'[', '{', VK_OEM_4},      {'\\', '|', VK_OEM_5},
               {']', '}', VK_OEM_6},     {'\'', '"', VK_OEM_7}};
  for (const char* p = text; p && *p; ++p) {
    // Unsigned, because the cctype functions are undefined for negative char values.
    unsigned char c = (unsigned char)*p;
    if (std::isalpha(c)) {
      // A letter's key code is its capital: 'a' presses 'A' without Shift, 'A' presses it with
      // Shift.
      OrvaPressKey(UINT(std::toupper(c)), std::isupper(c) != 0);
    } else if (std::isdigit(c)) {
      OrvaPressKey(c);
    } else if (c == ' ') {
      OrvaPressKey(VK_SPACE);
    } else if (c == '\n' || c == '\r') {
      // Each character counts on its own, so "\r\n" presses Return twice.
      OrvaPressKey(VK_RETURN);
    } else if (c == '\t') {
      OrvaPressKey(VK_TAB);
    } else if (const char* d = std::strchr(shiftedDigits, c)) {
      // '%' stands at index 5, so it becomes the key '5' with Shift.
      OrvaPressKey(UINT('0' + (d - shiftedDigits)), TRUE);
    } else {
      bool done = false;
      for (const auto& k : punct)
        if (k.plain == char(c) || k.shifted == char(c)) {
          OrvaPressKey(k.vk, k.shifted == char(c));
          done = true;
          break;
        }
      // A character without a key in these tables goes in as a bare character event, with no key
      // down or up.
      if (!done) OrvaInjectChar(char(c));
    }
  }
}

int OrvaRunUntilIdle(int nMaxMessages)
{
  EnsureStarted();
  int n = 0;
  MSG msg;
  // The limit is tested before the peek, so no message is removed without being dispatched once
  // the limit is reached.
  while (n < nMaxMessages && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The peek has removed WM_QUIT, so it is posted again with its exit code; it is not counted.
      PostQuitMessage(int(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    ++n;
  }
  OrvaPresentScreen();
  return n;
}

int OrvaRunFor(DWORD dwMilliseconds)
{
  // Elapsed time is an unsigned difference, so it stays right when the tick count wraps: from
  // 0xFFFFFFF0 to 0x10 is 32 ms.
  DWORD start = GetTickCount();
  int n = 0;
  do {
    n += OrvaRunUntilIdle();
    MSG msg;
    // Only looks for the WM_QUIT that OrvaRunUntilIdle has put back, and leaves it queued for the
    // caller.
    if (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) break;
    Sleep(1);
  } while (GetTickCount() - start < dwMilliseconds);
  // Picks up what came due during the last sleep.
  n += OrvaRunUntilIdle();
  return n;
}

namespace {

// The first window below the parent (the desktop for NULL) that matches: each level's children are
// looked at before their descendants.
HWND FindBelow(HWND hWndParent, const std::function<bool(Wnd*)>& match)
{
  // The root itself is never tested, only what lies below it.
  Wnd* root = hWndParent ? FromHandle(hWndParent) : Desktop();
  if (!root) return nullptr;
  std::function<Wnd*(Wnd*)> search = [&](Wnd* p) -> Wnd* {
    for (Wnd* c : p->children)
      if (match(c)) return c;
    for (Wnd* c : p->children)
      if (Wnd* found = search(c)) return found;
    return nullptr;
  };
  Wnd* found = search(root);
  return found ? found->hwnd : nullptr;
}

}  // namespace

HWND OrvaFindWindow(HWND hWndParent, LPCSTR lpszClass, LPCSTR lpszText)
{
  // The class is compared without case, but the text must be equal in full and in case.
  return FindBelow(hWndParent, [&](Wnd* c) {
    return (!lpszClass || strcasecmp(c->cls->name.c_str(), lpszClass) == 0) &&
           (!lpszText || c->text == lpszText);
  });
}

int OrvaDialogTemplateId(HWND hDlg)
{
  return IsWindow(hDlg) ? int(OrvaDialogResourceId(hDlg)) : 0;
}

HWND OrvaFindDialog(int nTemplateId)
{
  // Id 0 stands for "not a dialog", so searching for it would match ordinary windows.
  if (nTemplateId <= 0) return nullptr;
  return FindBelow(nullptr, [&](Wnd* c) {
    return int(OrvaDialogResourceId(c->hwnd)) == nTemplateId && IsWindowVisible(c->hwnd);
  });
}

HWND OrvaFindControl(HWND hWndParent, int nID)
{
  // Control ids may repeat between dialogs; with a NULL parent the first match on the whole
  // desktop wins, so pass the dialog to be exact.
  return FindBelow(hWndParent, [&](Wnd* c) { return c->Child() && int(c->id) == nID; });
}

POINT OrvaClientCenter(HWND hWnd)
{
  RECT rc = {0, 0, 0, 0};
  GetClientRect(hWnd, &rc);
  POINT pt = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  ClientToScreen(hWnd, &pt);
  return pt;
}

BOOL OrvaSaveScreen(const char* path)
{
  return OrvaSaveSurfacePng(Screen(), path, nullptr);
}

DWORD OrvaScreenPixel(int x, int y)
{
  OrvaSurface* s = Screen();
  // A point off the screen gives 0, the same value as a black pixel.
  if (x < 0 || y < 0 || x >= s->width || y >= s->height) return 0;
  return s->Row(y)[x];
}
