// Files mapped where they lie.
#pragma once

#include "platform/base/Memory.h"
#include "platform/base/WinTypes.h"

// Offsets in a file that can be mapped are multiples of this.
constexpr ULONGLONG kOrvaMapAlign = 1 << 16;

// nBytes of the file from nOffset (a multiple of kOrvaMapAlign) where they lie, read from the file as
// they are first touched and copied on write, followed by zeroed pages up to dwSize bytes in all;
// VirtualFree(p, 0, MEM_RELEASE) frees the whole. The file must not change in place while mapped
// (replacing it by a rename is safe). NULL when the file cannot be mapped.
LPVOID OrvaMapFileCopy(HANDLE hFile, ULONGLONG nOffset, SIZE_T nBytes, SIZE_T dwSize);

// The system's descriptor of an open file, -1 for any other handle (for the platform's own use).
int OrvaFileDescriptor(HANDLE hFile);
