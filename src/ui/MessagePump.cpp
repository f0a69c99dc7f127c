/*
 * Keeps windows responding during long work by draining the thread's queue through TakeMessage,
 * which picks the message ranges for the input mode. Messages outside those ranges are not
 * removed, so they wait for the outer loop.
 */
#include "ui/MessagePump.h"

#include <climits>

void RepostQuit(const MSG& msg)
{
  PostQuitMessage(int(msg.wParam));
}

BOOL IsQuitPending()
{
  MSG msg;
  return PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE);
}

namespace {

// A count rather than a flag, so scopes can nest.
thread_local int t_nInputHeld = 0;

// The next waiting message the program posted or a paint: no input of any kind and no timer.
BOOL TakePostedMessage(MSG& msg)
{
  // The ranges are tried in turn, so a message in a lower range can overtake an older one in a
  // higher range.
  const UINT kRanges[][2] = {{0, WM_NCMOUSEMOVE - 1},
                             {WM_NCMBUTTONDBLCLK + 1, WM_KEYFIRST - 1},
                             {WM_KEYLAST + 1, WM_TIMER - 1},
                             {WM_TIMER + 1, WM_MOUSEFIRST - 1},
                             {WM_MOUSELAST + 1, UINT_MAX}};
  for (const auto& range : kRanges)
    if (PeekMessageA(&msg, nullptr, range[0], range[1], PM_REMOVE)) return TRUE;
  return FALSE;
}

// The next waiting message; with PumpInput::leave, none of the key (Alt keys and characters too)
// and button messages.
BOOL TakeMessage(MSG& msg, PumpInput input)
{
  if (input == PumpInput::dispatch) return PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
  if (input == PumpInput::postedOnly) return TakePostedMessage(msg);
  // Mouse moves and timers fall inside these ranges and are still dispatched.
  return PeekMessageA(&msg, nullptr, 0, WM_KEYFIRST - 1, PM_REMOVE) ||
         PeekMessageA(&msg, nullptr, WM_KEYLAST + 1, WM_LBUTTONDOWN - 1, PM_REMOVE) ||
         PeekMessageA(&msg, nullptr, WM_RBUTTONUP + 1, UINT_MAX, PM_REMOVE);
}

}  // namespace

void PumpMessages()
{
  PumpMessages(PumpInput::dispatch);
}

CHeldInputScope::CHeldInputScope()
{
  ++t_nInputHeld;
}

CHeldInputScope::~CHeldInputScope()
{
  --t_nInputHeld;
}

void PumpMessages(PumpInput input)
{
  if (t_nInputHeld > 0 && input == PumpInput::dispatch) input = PumpInput::leave;
  MSG msg;
  int nCount = 0;
  while (TakeMessage(msg, input)) {
    if (msg.message == WM_QUIT) {
      // Must return at once: the next peek would fetch the same quit again.
      RepostQuit(msg);
      return;
    }
    if (msg.message == WM_PAINT) {
      UpdateWindow(msg.hwnd);
    } else {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    // A WM_PAINT returns while its window has an update region, so the cap also stops a window
    // that never validates.
    if (++nCount > 1000) return;
  }
}

void PumpDialogMessages(HWND hDlg)
{
  MSG msg;
  while (PeekMessageA(&msg, hDlg, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  // Looked up after the first drain, whose handlers may have destroyed the dialog.
  HWND hItem = GetDlgItem(hDlg, 1);
  if (hItem)
    while (PeekMessageA(&msg, hItem, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}
