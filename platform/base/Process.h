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
