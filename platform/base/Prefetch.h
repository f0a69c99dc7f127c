// Reading ahead into the system's cache.
#pragma once

#include "platform/base/WinTypes.h"

// Asks the system to start reading a byte range of a file into its cache (no wait); FALSE when it
// cannot be asked.
BOOL OrvaPrefetchFile(HANDLE hFile, LONGLONG nOffset, LONGLONG nBytes);

// How many bytes of a file from nOffset on (up to nBytes) lie in the system's cache, so that reading
// them waits for no disk; nBytes when that cannot be told, 0 for a handle that is not a file's.
LONGLONG OrvaCachedBytes(HANDLE hFile, LONGLONG nOffset, LONGLONG nBytes);

// A byte range of a file to read into a buffer; nRead is set to the bytes read (fewer only at the end
// of the file).
struct OrvaFileRange {
  LONGLONG nOffset;
  DWORD nBytes;
  void* pBuffer;
  DWORD nRead;
};

// Reads many ranges of a file (the file position is not used or moved). The system is given all of
// them at once where it can take them so, so that scattered ranges of a file out of the cache are not
// read one seek at a time and cost one request each. FALSE (with the error set) when a read failed.
BOOL OrvaReadRanges(HANDLE hFile, OrvaFileRange* pRanges, int nCount);
// Sets pCached[i] to 1 when the whole of range i lies in the system's cache (or that cannot be told),
// else 0 (the ranges' buffers are not used). FALSE for a handle that is not a file's.
BOOL OrvaCachedRanges(HANDLE hFile, const OrvaFileRange* pRanges, int nCount, BYTE* pCached);
// Whether OrvaReadRanges may give the ranges to the system at once (on at start); returns the previous
// setting. Off, each range is asked for ahead and then read by itself.
BOOL OrvaSetBatchedReads(BOOL bOn);
