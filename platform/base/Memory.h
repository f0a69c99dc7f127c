// Global and local memory blocks. Fixed blocks are their own pointers; moveable blocks are handles that
// GlobalLock turns into pointers. Both live on the C heap.
#pragma once

#include "platform/base/WinTypes.h"

typedef size_t SIZE_T;

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_ZEROINIT 0x0040
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
// A moveable block moves only while unlocked; a fixed block moves only with GMEM_MOVEABLE in uFlags.
HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags);
LPVOID GlobalLock(HGLOBAL hMem);
// TRUE while the block stays locked; FALSE with last error NO_ERROR when it is unlocked.
BOOL GlobalUnlock(HGLOBAL hMem);
// NULL on success, the handle on failure.
HGLOBAL GlobalFree(HGLOBAL hMem);
SIZE_T GlobalSize(HGLOBAL hMem);
HGLOBAL GlobalHandle(LPCVOID pMem);

HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes);
HLOCAL LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags);
LPVOID LocalLock(HLOCAL hMem);
BOOL LocalUnlock(HLOCAL hMem);
HLOCAL LocalFree(HLOCAL hMem);
SIZE_T LocalSize(HLOCAL hMem);

#define MEM_COMMIT 0x1000
#define MEM_RESERVE 0x2000
#define MEM_RELEASE 0x8000
#define PAGE_READWRITE 0x04

// Zeroed pages the system gives as they are first touched, at an address of its choice (lpAddress
// NULL, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE). Blocks of 1 MB and more lie on whole 2 MB pages
// where the system offers them, so filling one faults once per 2 MB instead of per 4 KB.
LPVOID VirtualAlloc(LPVOID lpAddress, SIZE_T dwSize, DWORD flAllocationType, DWORD flProtect);
// MEM_RELEASE with dwSize 0 frees a whole block VirtualAlloc gave.
BOOL VirtualFree(LPVOID lpAddress, SIZE_T dwSize, DWORD dwFreeType);
// Gives the pages of [p, p + nBytes), inside a block from VirtualAlloc, their memory now, as a first
// write to each does, keeping what they hold: a thread that writes them later (one holding a lock that
// others wait for) does not stop while the system finds and clears a page. The bytes are written, so
// no other thread may use them meanwhile; other threads' calls on the address space do not wait.
BOOL OrvaPopulateMemory(LPVOID p, SIZE_T nBytes);

struct MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;
  SIZE_T dwTotalPhys;
  SIZE_T dwAvailPhys;
  SIZE_T dwTotalPageFile;
  SIZE_T dwAvailPageFile;
  SIZE_T dwTotalVirtual;
  SIZE_T dwAvailVirtual;
};
typedef MEMORYSTATUS* LPMEMORYSTATUS;
void GlobalMemoryStatus(LPMEMORYSTATUS lpBuffer);
