// Reading ahead into the system's cache.
#pragma once

#include "platform/base/WinTypes.h"

// Asks the system to start reading a byte range of a file into its cache (no wait); FALSE when it
// cannot be asked.
BOOL OrvaPrefetchFile(HANDLE hFile, LONGLONG nOffset, LONGLONG nBytes);
