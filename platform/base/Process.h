// Starting another program: by its path and an argument vector, without a shell, not waiting for it
// (the platform's counterpart of WinExec for the program's sibling programs).
#pragma once

#include "platform/base/WinTypes.h"

#include <string>
#include <vector>

// Starts the executable at lpszPath with args as its arguments after the program name, in the current
// folder. FALSE when it could not be started (missing, not executable); the child is reaped when it
// ends.
BOOL OrvaStartProgram(LPCSTR lpszPath, const std::vector<std::string>& args);
