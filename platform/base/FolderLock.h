// Advisory locks on a folder itself, so that running programs can tell each other apart without a
// file of their own in it. The lock is held by the handle until CloseHandle, or until its process ends
// however it ends (also by a kill).
#pragma once

#include "platform/base/Files.h"

// Locks the folder: shared, or exclusive with LOCKFILE_EXCLUSIVE_LOCK. A conflict waits, or with
// LOCKFILE_FAIL_IMMEDIATELY fails with ERROR_LOCK_VIOLATION. Every handle conflicts with the others,
// in this process or another. The handle, or INVALID_HANDLE_VALUE with the last error set.
HANDLE OrvaLockFolder(LPCSTR lpPathName, DWORD dwFlags);
