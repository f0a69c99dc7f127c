// Starting another program: the program file and its arguments are passed as a list, never through a
// shell, so that no character of an argument is interpreted.
#pragma once

#include "platform/base/WinTypes.h"

#include <string>
#include <vector>

// Starts lpszProgram (a path) with argv[0] the path and the arguments after it, in the current
// folder, without waiting for it; the child is reaped when it ends. FALSE when the file is not an
// executable program or could not be started.
BOOL OrvaStartProgram(LPCSTR lpszProgram, const std::vector<std::string>& args);

// A running process named so that a later process with the same number is not taken for it: its id
// and the time it started (clock ticks since the system started).
struct OrvaProcessId {
  DWORD dwId = 0;
  ULONGLONG nStart = 0;
};
// This process.
OrvaProcessId OrvaThisProcess();
// TRUE while the process named runs (a process that has ended but is not yet reaped does not).
BOOL OrvaProcessRuns(const OrvaProcessId& process);
