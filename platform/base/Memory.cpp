/*
 * Serves Windows-style heap and page allocation from malloc and mmap, and reports the machine's
 * memory. A block from GlobalAlloc is either fixed, its handle being the data pointer with a size
 * header before it, or moveable, its handle being a MoveableBlock listed in a table. Calls that
 * take a handle search that table first and treat what is not there as fixed. The Local calls
 * forward to the Global ones. A second table keeps the mapped length of blocks from VirtualAlloc
 * and OrvaMapFileCopy, which VirtualFree needs to unmap them.
 */
#include "platform/base/Memory.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/base/FileMapping.h"
#include "platform/base/Handle.h"
#include "platform/base/MemoryFaults.h"

namespace {

// A fixed block is preceded by its size; the pointer handed out is the block itself.
struct FixedHeader {
  SIZE_T size;
  SIZE_T pad;  // keeps the data 16-byte aligned
};

// The address of this struct is the handle, so the handle stays the same when data moves.
struct MoveableBlock {
  void* data = nullptr;
  SIZE_T size = 0;
  UINT lockCount = 0;
};

// Both maps change together under the lock: blocks goes from handle to block, byData from the
// current data address back to the handle.
struct MoveableTable {
  std::mutex lock;
  std::unordered_map<HGLOBAL, MoveableBlock*> blocks;
  std::unordered_map<const void*, HGLOBAL> byData;
};

MoveableTable& Moveables()
{
  // Never deleted, so that calls made while static objects are destroyed still find it.
  static MoveableTable* table = new MoveableTable;
  return *table;
}

void* AllocData(SIZE_T size, bool bZero)
{
  // A size of 0 asks for one byte, so null can only mean failure.
  void* p = bZero ? std::calloc(size ? size : 1, 1) : std::malloc(size ? size : 1);
  if (!p) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return p;
}

// The length of each block VirtualAlloc mapped, by address.
struct VirtualTable {
  std::mutex lock;
  std::unordered_map<const void*, SIZE_T> lengths;
};

VirtualTable& Virtuals()
{
  static VirtualTable* table = new VirtualTable;
  return *table;
}

// Lets VirtualFree release the block.
void* KeepVirtual(void* p, SIZE_T nLength)
{
  VirtualTable& table = Virtuals();
  std::lock_guard<std::mutex> guard(table.lock);
  table.lengths[p] = nLength;
  return p;
}

const SIZE_T kLargePage = SIZE_T(2) << 20;

// The length to map for a block of nSize bytes: whole pages, and whole large pages from half a large
// page on, so that a big block starts on a large page.
SIZE_T MappedLength(SIZE_T nSize)
{
  // With 4 KB pages, 5000 bytes map as 8192. From 1 MB on the unit is 2 MB: 1 MB maps as 2 MB, and
  // 3 MB as 4 MB.
  const SIZE_T nPage = nSize >= kLargePage / 2 ? kLargePage : SIZE_T(::sysconf(_SC_PAGESIZE));
  return (nSize + nPage - 1) / nPage * nPage;
}

// An anonymous mapping of nLength bytes for a block of nSize; one of whole large pages starts on a
// large page boundary (the slack around it unmapped) and is offered to the system for large pages
// where the block fills them. The block's last part, short of a large page, keeps small pages: a
// large page there would hold memory past the block's end that no one uses.
void* MapZeroed(SIZE_T nLength, SIZE_T nSize)
{
  const bool bLarge = nLength % kLargePage == 0;
  // mmap aligns only to small pages; one large page more leaves room for an aligned start with
  // nLength bytes after it.
  const SIZE_T nMap = bLarge ? nLength + kLargePage : nLength;
  void* p = ::mmap(nullptr, nMap, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  if (!bLarge) return p;
  char* pMap = static_cast<char*>(p);
  char* pStart =
    reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(pMap) + kLargePage - 1) & ~(kLargePage - 1));
  if (pStart > pMap) ::munmap(pMap, SIZE_T(pStart - pMap));
  if (SIZE_T tail = SIZE_T(pMap + nMap - (pStart + nLength))) ::munmap(pStart + nLength, tail);
#if defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE)
  // A 3 MB block mapped as 4 MB gets large pages for its first 2 MB and small ones for the rest; a
  // 1 MB block has nWhole 0 and small pages throughout. The advice is only a hint, so its result
  // is not checked.
  const SIZE_T nWhole = nSize / kLargePage * kLargePage;
  if (nWhole) ::madvise(pStart, nWhole, MADV_HUGEPAGE);
  if (nWhole < nLength) ::madvise(pStart + nWhole, nLength - nWhole, MADV_NOHUGEPAGE);
#endif
  return pStart;
}

// Right only for a live fixed block; for any other pointer the bytes before it are no header.
FixedHeader* HeaderOf(HGLOBAL h)
{
  return reinterpret_cast<FixedHeader*>(h) - 1;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes)
{
  bool bZero = (uFlags & GMEM_ZEROINIT) != 0;
  if (uFlags & GMEM_MOVEABLE) {
    MoveableBlock* block = new MoveableBlock;
    block->size = dwBytes;
    block->data = AllocData(dwBytes, bZero);
    if (!block->data) {
      delete block;
      return nullptr;
    }
    MoveableTable& table = Moveables();
    std::lock_guard<std::mutex> guard(table.lock);
    table.blocks[block] = block;
    table.byData[block->data] = block;
    return block;
  }
  // Without this test, adding the header could wrap and a huge request would get a tiny block.
  if (dwBytes > (SIZE_T)-1 - sizeof(FixedHeader)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  FixedHeader* header = static_cast<FixedHeader*>(AllocData(sizeof(FixedHeader) + dwBytes, bZero));
  if (!header) return nullptr;
  header->size = dwBytes;
  return header + 1;
}

// A moveable block keeps its handle even when its data moves. A fixed block that grows may come
// back at a new address, and the old handle is then dead, so callers must go on with the returned
// one. On failure the old block stays as it was.
HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags)
{
  if (!hMem) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  bool bZero = (uFlags & GMEM_ZEROINIT) != 0;
  MoveableTable& table = Moveables();
  {
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.blocks.find(hMem);
    if (it != table.blocks.end()) {
      MoveableBlock* block = it->second;
      if (uFlags & GMEM_MODIFY) return hMem;
      // A locked block's data pointer is in use by the caller, and growing could move the data.
      if (block->lockCount > 0 && dwBytes > block->size) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
      }
      void* p = std::realloc(block->data, dwBytes ? dwBytes : 1);
      if (!p) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
      }
      // realloc leaves the added bytes undefined, so just those are cleared: growing from 100 to
      // 160 clears bytes 100 to 159.
      if (bZero && dwBytes > block->size)
        std::memset(static_cast<char*>(p) + block->size, 0, dwBytes - block->size);
      // Still under the lock, so another thread that was given the old address cannot register it
      // before this entry is gone.
      table.byData.erase(block->data);
      block->data = p;
      block->size = dwBytes;
      table.byData[p] = hMem;
      return hMem;
    }
  }
  FixedHeader* header = HeaderOf(hMem);
  SIZE_T oldSize = header->size;
  // Shrinking a fixed block only records the smaller size and keeps the memory and the address.
  if (dwBytes <= oldSize) {
    header->size = dwBytes;
    return hMem;
  }
  // The handle is the address, so growth that may move the block needs the caller's consent
  // through GMEM_MOVEABLE.
  if (!(uFlags & GMEM_MOVEABLE) || dwBytes > (SIZE_T)-1 - sizeof(FixedHeader)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  FixedHeader* p = static_cast<FixedHeader*>(std::realloc(header, sizeof(FixedHeader) + dwBytes));
  if (!p) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (bZero) std::memset(reinterpret_cast<char*>(p + 1) + oldSize, 0, dwBytes - oldSize);
  p->size = dwBytes;
  return p + 1;
}

LPVOID GlobalLock(HGLOBAL hMem)
{
  if (!hMem) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  MoveableTable& table = Moveables();
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.blocks.find(hMem);
  // A fixed block does not move by itself, so it needs no count and its handle already is the
  // pointer.
  if (it == table.blocks.end()) return hMem;
  ++it->second->lockCount;
  return it->second->data;
}

BOOL GlobalUnlock(HGLOBAL hMem)
{
  MoveableTable& table = Moveables();
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.blocks.find(hMem);
  if (it == table.blocks.end() || it->second->lockCount == 0) {
    SetLastError(it == table.blocks.end() ? NO_ERROR : ERROR_NOT_LOCKED);
    return FALSE;
  }
  // TRUE means that locks remain. After two GlobalLock calls the first unlock returns TRUE and the
  // second FALSE with NO_ERROR, so callers must read the last error to tell the final unlock from
  // a failure.
  if (--it->second->lockCount > 0) return TRUE;
  SetLastError(NO_ERROR);
  return FALSE;
}

// Null is the success result, and freeing null does nothing.
HGLOBAL GlobalFree(HGLOBAL hMem)
{
  if (!hMem) return nullptr;
  MoveableTable& table = Moveables();
  {
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.blocks.find(hMem);
    if (it != table.blocks.end()) {
      MoveableBlock* block = it->second;
      table.byData.erase(block->data);
      table.blocks.erase(it);
      std::free(block->data);
      delete block;
      return nullptr;
    }
  }
  std::free(HeaderOf(hMem));
  return nullptr;
}

SIZE_T GlobalSize(HGLOBAL hMem)
{
  if (!hMem) return 0;
  MoveableTable& table = Moveables();
  {
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.blocks.find(hMem);
    if (it != table.blocks.end()) return it->second->size;
  }
  return HeaderOf(hMem)->size;
}

HGLOBAL GlobalHandle(LPCVOID pMem)
{
  MoveableTable& table = Moveables();
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.byData.find(pMem);
  // Only the start of a moveable block's data is known here. Any other pointer comes back
  // unchanged, which is right for a fixed block.
  return it != table.byData.end() ? it->second : const_cast<LPVOID>(pMem);
}

HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes)
{
  return GlobalAlloc(uFlags, uBytes);
}
HLOCAL LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags)
{
  return GlobalReAlloc(hMem, uBytes, uFlags);
}
LPVOID LocalLock(HLOCAL hMem)
{
  return GlobalLock(hMem);
}
BOOL LocalUnlock(HLOCAL hMem)
{
  return GlobalUnlock(hMem);
}
HLOCAL LocalFree(HLOCAL hMem)
{
  return GlobalFree(hMem);
}
SIZE_T LocalSize(HLOCAL hMem)
{
  return GlobalSize(hMem);
}

LPVOID VirtualAlloc(LPVOID lpAddress, SIZE_T dwSize, DWORD flAllocationType, DWORD flProtect)
{
  // One use is offered: new read-write memory, reserved and committed in one call, at an address
  // the system picks. The size limit keeps the rounding and the extra large page from overflowing.
  if (lpAddress || dwSize == 0 || dwSize > (SIZE_T)-1 / 2 || flProtect != PAGE_READWRITE ||
      (flAllocationType & (MEM_COMMIT | MEM_RESERVE)) != (MEM_COMMIT | MEM_RESERVE)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const SIZE_T nLength = MappedLength(dwSize);
  void* p = MapZeroed(nLength, dwSize);
  if (!p) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  OrvaWatchNewBlock(p, nLength);
  return KeepVirtual(p, nLength);
}

BOOL OrvaPopulateMemory(LPVOID p, SIZE_T nBytes)
{
  // Each page is written where it is (its byte kept): the faults take only the block's own lock,
  // where the system's populate would hold the whole address space's for all of them.
  if (!p || nBytes == 0) return TRUE;
  const uintptr_t nPage = uintptr_t(::sysconf(_SC_PAGESIZE));
  volatile BYTE* const pFirst = static_cast<BYTE*>(p);
  // Steps from page start to page start even if the block begins inside a page: with 4096-byte
  // pages and a start 100 bytes into one, i runs 0, 3996, 8092.
  for (uintptr_t i = 0; i < nBytes; i = (reinterpret_cast<uintptr_t>(pFirst + i) / nPage + 1) * nPage -
                                        reinterpret_cast<uintptr_t>(pFirst))
    pFirst[i] = pFirst[i];
  return TRUE;
}

BOOL VirtualFree(LPVOID lpAddress, SIZE_T dwSize, DWORD dwFreeType)
{
  SIZE_T nLength = 0;
  // Only whole blocks can be released, named by the address they were given out at.
  if (dwSize == 0 && dwFreeType == MEM_RELEASE) {
    VirtualTable& table = Virtuals();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.lengths.find(lpAddress);
    if (it != table.lengths.end()) {
      nLength = it->second;
      // Removed before the unmapping: afterwards another thread could be given the same address,
      // and its new entry would be the one erased.
      table.lengths.erase(it);
    }
  }
  if (nLength == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ::munmap(lpAddress, nLength);
  return TRUE;
}

// The file's bytes are loaded as they are touched, and writes to the block stay in memory and
// never reach the file. VirtualFree releases the whole block.
LPVOID OrvaMapFileCopy(HANDLE hFile, ULONGLONG nOffset, SIZE_T nBytes, SIZE_T dwSize)
{
  const int fd = OrvaFileDescriptor(hFile);
  const SIZE_T nPage = SIZE_T(::sysconf(_SC_PAGESIZE));
  // A page wholly past the file's end would fault when touched.
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0 || ULONGLONG(st.st_size) < nOffset + nBytes || nBytes == 0 ||
      dwSize < nBytes || dwSize > (SIZE_T)-1 / 2 || nOffset % kOrvaMapAlign != 0 ||
      kOrvaMapAlign % nPage != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The whole length reserved as zeroed pages, the file's part then mapped over its start.
  const SIZE_T nLength = (dwSize + nPage - 1) / nPage * nPage;
  void* p =
    ::mmap(nullptr, nLength, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // MAP_FIXED replaces the pages just reserved, so no other mapping is hit. With 4 KB pages, 5000
  // file bytes in a 20000-byte block take the first 8192 of 20480 bytes; the other pages stay
  // zero.
  if (::mmap(p, nBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, fd, off_t(nOffset)) == MAP_FAILED) {
    ::munmap(p, nLength);
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return KeepVirtual(p, nLength);
}

void GlobalMemoryStatus(LPMEMORYSTATUS p)
{
  struct sysinfo info;
  std::memset(p, 0, sizeof(*p));
  p->dwLength = sizeof(*p);
  // The fields were cleared first, so on failure all but dwLength read 0.
  if (::sysinfo(&info) != 0) return;
  // sysinfo counts in units of mem_unit bytes, and 0 is taken as 1.
  SIZE_T unit = info.mem_unit ? info.mem_unit : 1;
  p->dwTotalPhys = (SIZE_T)info.totalram * unit;
  p->dwAvailPhys = (SIZE_T)(info.freeram + info.bufferram) * unit;
  p->dwTotalPageFile = (SIZE_T)(info.totalram + info.totalswap) * unit;
  p->dwAvailPageFile = (SIZE_T)(info.freeram + info.bufferram + info.freeswap) * unit;
  p->dwTotalVirtual = (SIZE_T)1 << 47;
  p->dwAvailVirtual = p->dwTotalVirtual;
  // The percentage in use: with 8 GB in total and 2 GB available, 100 - 25 = 75. The test avoids a
  // division by zero.
  p->dwMemoryLoad = p->dwTotalPhys ? (DWORD)(100 - p->dwAvailPhys * 100 / p->dwTotalPhys) : 0;
}
