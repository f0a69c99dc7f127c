// CTerminationSignals: SIGTERM, SIGINT and SIGHUP close the main window as File > Exit does, so the
// program ends through its message loop and removes its own temporary files.
// The handler only writes the signal number to a pipe (async-signal-safe); a watcher thread reads it
// and posts WM_CLOSE to the window. A second signal while the first is being handled ends the
// process at once.
#pragma once

#include "platform/base/WinTypes.h"

class CTerminationSignals {
 public:
  // UI thread. Installs the handlers and the watcher (once) and makes hWnd the window to close.
  static BOOL Install(HWND hWnd);
  // UI thread. Restores the previous handlers and ends the watcher.
  static void Remove();
};
