// Dispatching the waiting messages of the calling thread inside long loops.
#pragma once

#include "platform/user/WinUser.h"

// Removes and dispatches the thread's waiting messages, at most 1001 a call (the count is tested after
// each message). A WM_PAINT only updates its window. A WM_QUIT is put back into the queue and ends the
// call, so the loop that owns the thread still sees it. With PumpInput::leave, key and mouse-button
// messages stay queued for the caller's own loop; with PumpInput::postedOnly every key and mouse
// message (also over frames) and the timers stay queued too, so no command starts from in there.
enum class PumpInput { dispatch, leave, postedOnly };
void PumpMessages(PumpInput input);
void PumpMessages();
// While one lasts on the thread, PumpMessages leaves the key and button messages queued whatever it
// is asked (as PumpInput::leave): the program is starting, and what the user typed waits until the
// files it starts with are open. Boxes and dialogs still take their own input.
class CHeldInputScope {
 public:
  CHeldInputScope();
  ~CHeldInputScope();
  CHeldInputScope(const CHeldInputScope&) = delete;
  CHeldInputScope& operator=(const CHeldInputScope&) = delete;
};
// Dispatches the waiting messages of the dialog's own window, then those of its item 1 (no
// translation). Other windows' messages stay queued.
void PumpDialogMessages(HWND hDlg);
// Puts a WM_QUIT taken out of the queue back (with its exit code); every private pump calls it.
void RepostQuit(const MSG& msg);
// TRUE while a WM_QUIT waits for the thread's own loop: the program is ending (a termination signal),
// and a run that meets it stops.
BOOL IsQuitPending();
