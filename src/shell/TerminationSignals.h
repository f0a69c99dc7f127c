// CTerminationSignals: SIGTERM, SIGINT and SIGHUP end the program as a quit request: every box,
// dialog, progress and play loop that runs ends (as cancelled) and passes the quit outwards, and
// the program's own loop then closes the main window as File > Exit does, so nothing runs on in a
// window that is going away and the program removes its own temporary files.
// The handler only writes the signal number to a pipe (async-signal-safe); a watcher thread reads it
// and posts WM_QUIT to the window's thread. A second signal while the first is being handled ends
// the process at once.
#pragma once

#include "platform/base/WinTypes.h"

class CTerminationSignals {
 public:
  // UI thread. Installs the handlers and the watcher (once) and makes hWnd's thread the one to quit.
  static BOOL Install(HWND hWnd);
  // UI thread. Restores the previous handlers and ends the watcher.
  static void Remove();
};
