// The pending return command: the Test button of a run form remembers the command of the form it
// leaves; the other form posts it to the main frame when it closes with OK. One for the program,
// -1 when none.
#pragma once

#include "platform/base/WinTypes.h"

class CPendingCommand {
 public:
  static int Get() { return s_nCommand; }
  static void Set(int nCommand) { s_nCommand = nCommand; }
  static void Clear() { s_nCommand = -1; }
  // Posts the pending command to the main frame (when there is one) and clears it.
  static void PostAndClear();
  // Leaving a form for the other: this form's command becomes pending, the frame asks nothing about
  // registering the source, and the other form's command is posted.
  static void Switch(int nThisCommand, int nOtherCommand);
  // Posts a run command to the main frame, which then asks nothing about registering the source: the
  // user was asked by the command that opened the form.
  static void PostRun(int nCommand);

 private:
  static inline int s_nCommand = -1;
};
