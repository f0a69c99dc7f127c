/*
 * Provides Win32 file calls on top of Linux system calls: files, folders, searches, locks, paths,
 * disk space and cached or batched reads. CreateFileA and FindFirstFileA register an object behind
 * a handle, and later calls look that object up. A file object holds its own position, shared by
 * ReadFile, WriteFile, SetFilePointer and SetEndOfFile. Failures turn errno into a Win32 last
 * error, with ENOENT split into a missing file or a missing folder. One shared FaultState, set by
 * OrvaSetFileFaults, can make calls fail, end the process or imitate a full disk.
 */
#include "platform/base/Files.h"
#include "platform/base/FileMapping.h"
#include "platform/base/Prefetch.h"
#include "platform/base/IoRing.h"

#include <dirent.h>
#include <fcntl.h>
#include <csignal>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/Text.h"

namespace {

// The byte ranges of a file that hold disk space, as the fault hook's disk counts them.
class SpaceMap {
 public:
  // The bytes of [a, b) that no range holds. The ranges never overlap, so their shares can simply
  // be added. With [0, 100) and [200, 300) held, Missing(50, 250) is 200 - (50 + 50) = 100.
  LONGLONG Missing(LONGLONG a, LONGLONG b) const
  {
    LONGLONG nHeld = 0;
    for (auto it = m_ranges.begin(); it != m_ranges.end() && it->first < b; ++it)
      nHeld += std::max<LONGLONG>(0, std::min(b, it->second) - std::max(a, it->first));
    return std::max<LONGLONG>(0, b - a) - nHeld;
  }
  // Merges the new range with those it overlaps or touches, which keeps the map's ranges apart as
  // Missing needs. With [0, 100) held, Add(100, 150) leaves the single range [0, 150).
  void Add(LONGLONG a, LONGLONG b)
  {
    if (a >= b) return;
    auto it = m_ranges.lower_bound(a);
    // The range that starts before a may still reach a, so the merge has to begin there.
    if (it != m_ranges.begin() && std::prev(it)->second >= a) --it;
    while (it != m_ranges.end() && it->first <= b) {
      a = std::min(a, it->first);
      b = std::max(b, it->second);
      it = m_ranges.erase(it);
    }
    m_ranges[a] = b;
  }
  LONGLONG Cut(LONGLONG nSize)  // returns the bytes freed
  {
    // At this point the value is the count of bytes not held before the cut; the growth of that
    // count is what the cut freed. With [0, 300) held, Cut(100) returns 200.
    LONGLONG nFreed = Missing(0, INT64_MAX);
    std::map<LONGLONG, LONGLONG> kept;
    for (auto [a, b] : m_ranges)
      if (a < nSize) kept[a] = std::min(b, nSize);
    m_ranges.swap(kept);
    return Missing(0, INT64_MAX) - nFreed;
  }

 private:
  // Start to end of each held range, end exclusive. The ranges do not overlap or touch.
  std::map<LONGLONG, LONGLONG> m_ranges;
};

// The state of the fault hooks, shared by all files and threads. The lock guards everything but
// bArmed, which is atomic so that the hooks can turn back without the lock while no faults are
// set. The counters run from the last OrvaSetFileFaults.
struct FaultState {
  std::mutex lock;
  std::atomic<bool> bArmed{false};
  OrvaFileFaults faults;
  int nEpoch = 0, nWrites = 0, nReads = 0, nCloses = 0, nMoves = 0;
  std::vector<std::pair<dev_t, ino_t>> protectedFiles;  // the identities of faults.writeProtected
  // The byte ranges [first, second) of files asked to be read ahead while the cache is to hold nothing.
  std::vector<std::pair<std::string, std::pair<LONGLONG, LONGLONG>>> prefetched;
};

// Built on first use, so file calls made by static initializers find it ready.
FaultState& Faults()
{
  static FaultState state;
  return state;
}

// Fault hook: TRUE when the path is the write-protected folder itself.
bool IsRefusedFolder(const std::string& path)
{
  FaultState& f = Faults();
  if (!f.bArmed.load()) return false;
  std::lock_guard<std::mutex> guard(f.lock);
  if (f.faults.strRefuseNewFilesIn.empty()) return false;
  std::error_code error;
  std::filesystem::path folder = std::filesystem::absolute(path, error).lexically_normal();
  std::filesystem::path refused =
    std::filesystem::absolute(f.faults.strRefuseNewFilesIn, error).lexically_normal();
  // A trailing slash leaves an empty last part, which would make "/a/b/" differ from "/a/b"; both
  // sides drop it before they are compared. Symbolic links are not resolved, only the text of the
  // paths is put in normal form.
  if (!folder.has_filename()) folder = folder.parent_path();
  if (!refused.has_filename()) refused = refused.parent_path();
  return folder == refused;
}

// Fault hook: TRUE (with the error set) when the path lies directly in the write-protected folder.
bool RefusedInFolder(const std::string& path)
{
  std::error_code error;
  if (!IsRefusedFolder(std::filesystem::absolute(path, error).lexically_normal().parent_path())) return false;
  SetLastError(ERROR_ACCESS_DENIED);
  return true;
}

// Fault hook: TRUE (with the error set) when the existing file is one the user may not write.
bool WriteProtected(const std::string& path)
{
  FaultState& f = Faults();
  if (!f.bArmed.load()) return false;
  // Files are compared by device and inode, so a protected file is recognized under another name
  // or through a link as well.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  std::lock_guard<std::mutex> guard(f.lock);
  for (auto [dev, ino] : f.protectedFiles)
    if (st.st_dev == dev && st.st_ino == ino) {
      SetLastError(ERROR_ACCESS_DENIED);
      // errno is set beside the last error for callers such as _access, which report through
      // errno.
      errno = EACCES;
      return true;
    }
  return false;
}

// A new file is refused there; an existing one may still be opened.
bool RefusedAsNew(const std::string& path)
{
  struct stat st;
  // Only ENOENT counts as new. After another lstat failure the real call runs and reports its own
  // error. RefusedInFolder comes last, so the last error is set only when the file is refused.
  return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT && RefusedInFolder(path);
}

// Fault hook: ends the process at the counted rename of a path that holds the part.
void KillAtMove(const std::string& from, const std::string& to)
{
  FaultState& f = Faults();
  if (!f.bArmed.load()) return;
  std::lock_guard<std::mutex> guard(f.lock);
  if (f.faults.nKillAtMove <= 0) return;
  if (from.find(f.faults.strPathPart) == std::string::npos &&
      to.find(f.faults.strPathPart) == std::string::npos)
    return;
  // Runs before the rename, so with nKillAtMove = 2 the first matching move is done and the
  // process ends with the second one not begun. SIGKILL cannot be caught, so no cleanup code runs,
  // as in a sudden end of the process.
  if (++f.nMoves == f.faults.nKillAtMove) ::kill(::getpid(), SIGKILL);
}

// An open file behind a handle. It owns fd, which CloseObject closes. Reads and writes go through
// pread and pwrite at nPosition, so the kernel's own file offset is not used.
struct FileObject : OrvaKernelObject {
  int fd = -1;
  std::string path;
  bool bDeleteOnClose = false;
  LONGLONG nPosition = 0;
  // Tells whether space was built for the current set of faults. OrvaSetFileFaults raises the
  // shared epoch above 0 before it arms the hooks, so a new object's 0 makes CheckFault build the
  // map first.
  int nSpaceEpoch = 0;
  SpaceMap space;

  // Fault hook: FALSE (with the error set) when this call is to fail. Takes the space of growth.
  BOOL CheckFault(int FaultState::*pCounter, int OrvaFileFaults::*pNth, DWORD dwError, LONGLONG nFrom = 0,
                  LONGLONG nTo = 0)
  {
    FaultState& f = Faults();
    if (!f.bArmed.load()) return TRUE;
    std::lock_guard<std::mutex> guard(f.lock);
    // Only files whose path holds the given part are counted, so other files do not shift which
    // call is the nth.
    if (path.find(f.faults.strPathPart) == std::string::npos) return TRUE;
    const bool bWrite = pNth == &OrvaFileFaults::nFailWrite;
    // With no counter, as SetEndOfFile calls it, nCount stays 0 and the tests below skip pNth,
    // which is then null as well. Only the space check remains.
    const int nCount = pCounter ? ++(f.*pCounter) : 0;
    if (bWrite && nCount > 0 && nCount == f.faults.nKillAtWrite) ::kill(::getpid(), SIGKILL);
    const bool bFailsFromNth = bWrite && f.faults.bLaterWritesFail;
    // With nFailWrite = 3 the third matching write fails and the fourth works again; with
    // bLaterWritesFail the fourth and later ones fail too. Reads and closes fail only at the exact
    // count.
    if (nCount > 0 && f.faults.*pNth > 0 &&
        (bFailsFromNth ? nCount >= f.faults.*pNth : nCount == f.faults.*pNth)) {
      SetLastError(pNth == &OrvaFileFaults::nFailWrite ? f.faults.dwWriteError : dwError);
      return FALSE;
    }
    // A negative nFreeBytes means that the disk's space is not limited. A call that covers no
    // bytes takes no space either.
    if (f.faults.nFreeBytes < 0 || nTo <= nFrom) return TRUE;
    if (nSpaceEpoch != f.nEpoch) {
      struct stat st;
      space = SpaceMap();
      // The file's present size counts as held in full, so writing over old contents costs nothing
      // and only growth or a gap is charged.
      if (::fstat(fd, &st) == 0) space.Add(0, st.st_size);
      nSpaceEpoch = f.nEpoch;
    }
    LONGLONG nNeeded = space.Missing(nFrom, nTo);
    // All or nothing: a range that does not fit takes no space. With 100 bytes free, a write of
    // 150 that overlaps 60 held bytes needs 90 and passes.
    if (nNeeded > f.faults.nFreeBytes) {
      SetLastError(ERROR_DISK_FULL);
      return FALSE;
    }
    f.faults.nFreeBytes -= nNeeded;
    space.Add(nFrom, nTo);
    return TRUE;
  }
  // Fault hook: the system's cache is to hold nothing of this file but what was asked to be read
  // ahead (through any handle). The bytes from nOffset on (up to nBytes) that it holds, or -1 when the
  // hook is not armed for the file.
  LONGLONG HookCachedBytes(LONGLONG nOffset, LONGLONG nBytes) const
  {
    FaultState& f = Faults();
    if (!f.bArmed.load()) return -1;
    std::lock_guard<std::mutex> guard(f.lock);
    if (!f.faults.bUncached || path.find(f.faults.strPathPart) == std::string::npos) return -1;
    LONGLONG nAt = nOffset;
    // Ranges may lie in any order, so the passes repeat until one of them moves nAt no further.
    // With [0, 100) and [50, 200) prefetched, 150 bytes asked from 20 go to 100, then to 200, and
    // the answer is 150.
    for (bool bGrew = true; bGrew && nAt < nOffset + nBytes;) {
      bGrew = false;
      for (const auto& [strPath, range] : f.prefetched)
        if (strPath == path && range.first <= nAt && nAt < range.second) {
          nAt = range.second;
          bGrew = true;
        }
    }
    return std::min(nBytes, nAt - nOffset);
  }
  void NotePrefetched(LONGLONG nOffset, LONGLONG nBytes)
  {
    FaultState& f = Faults();
    if (!f.bArmed.load()) return;
    std::lock_guard<std::mutex> guard(f.lock);
    // With bPrefetchLost the request is not noted, so HookCachedBytes goes on reporting those
    // bytes as not cached.
    if (f.faults.bUncached && !f.faults.bPrefetchLost && path.find(f.faults.strPathPart) != std::string::npos)
      f.prefetched.push_back({path, {nOffset, nOffset + nBytes}});
  }
  void FreeSpaceBeyond(LONGLONG nSize)
  {
    FaultState& f = Faults();
    if (!f.bArmed.load()) return;
    std::lock_guard<std::mutex> guard(f.lock);
    // Gives the space beyond nSize back to the counted disk. A map from an earlier epoch is left
    // alone: its ranges were never charged against the present nFreeBytes.
    if (nSpaceEpoch == f.nEpoch && f.faults.nFreeBytes >= 0) f.faults.nFreeBytes += space.Cut(nSize);
  }

  // An injected close failure changes only the result. The file is still deleted if asked for, and
  // the descriptor is still closed, so nothing leaks.
  BOOL CloseObject() override
  {
    BOOL bOk = CheckFault(&FaultState::nCloses, &OrvaFileFaults::nFailClose, ERROR_WRITE_FAULT);
    // Only the file itself: another file that took its name since is left alone.
    struct stat own, named;
    // The comparison needs the open descriptor, so it comes before close.
    if (bDeleteOnClose && ::fstat(fd, &own) == 0 && ::stat(path.c_str(), &named) == 0 &&
        own.st_dev == named.st_dev && own.st_ino == named.st_ino)
      ::unlink(path.c_str());
    // On Linux the descriptor is gone even when close reports EINTR. Calling it again could close
    // a descriptor that another thread has just been given, so EINTR counts as closed.
    if (::close(fd) != 0 && errno != EINTR) bOk = OrvaFailErrno();
    return bOk;
  }
};

// A search in progress. The names are collected once by FindFirstFileA, and nNext is the next one
// to hand out.
struct FindObject : OrvaKernelObject {
  std::string folder;
  std::vector<std::string> names;
  size_t nNext = 0;
  // Search handles are closed by FindClose.
  BOOL IsClosedByCloseHandle() const override { return FALSE; }
};

FileObject* FileFromHandle(HANDLE h)
{
  return OrvaLookupHandleAs<FileObject>(h);
}

// Refuses a null or empty path with the error set, so that the callers can hand the pointer to the
// system or to std::string.
bool IsValidPath(LPCSTR p)
{
  if (!p || !*p) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  return true;
}

// ENOENT means a missing file when its folder exists, else a missing path.
DWORD MissingError(const std::string& path)
{
  std::string dir;
  OrvaSplitPath(path.c_str(), &dir, nullptr, nullptr);
  if (dir.empty()) return ERROR_FILE_NOT_FOUND;
  struct stat st;
  // The folder may also exist as something other than a folder, which counts as a missing path
  // too.
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
  return ERROR_FILE_NOT_FOUND;
}

BOOL FailPath(const std::string& path)
{
  // Read first, because the stat in MissingError overwrites errno.
  int e = errno;
  SetLastError(e == ENOENT ? MissingError(path) : OrvaErrnoToWin32(e));
  return FALSE;
}

// statx counts nanoseconds and FILETIME steps of 100 ns, so the last two digits are lost.
FILETIME ToFileTime(const struct statx_timestamp& t)
{
  return OrvaUnixTimeToFileTime(t.tv_sec, (LONG)t.tv_nsec);
}

// A file is read-only when this process may not write it, judged by access and not by the mode
// bits alone. Only EACCES counts; other failures of access leave the file normal.
DWORD AttributesOf(const std::string& path, mode_t mode)
{
  if (S_ISDIR(mode)) return FILE_ATTRIBUTE_DIRECTORY;
  if (WriteProtected(path) || (::access(path.c_str(), W_OK) != 0 && errno == EACCES))
    return FILE_ATTRIBUTE_READONLY;
  return FILE_ATTRIBUTE_NORMAL;
}

// Wildcard match of '*' and '?' without regard to case.
bool MatchWildcard(const char* pattern, const char* name)
{
  const char* starP = nullptr;
  const char* starN = nullptr;
  while (*name) {
    if (*pattern == '*') {
      // Remembers the place after the star and where its match began, at first with the star
      // matching nothing.
      starP = ++pattern;
      starN = name;
    } else if (*pattern == '?' ||
               (*pattern && OrvaToLower1252((BYTE)*pattern) == OrvaToLower1252((BYTE)*name))) {
      ++pattern;
      ++name;
    } else if (starP) {
      // On a mismatch the last star takes one more character and the match resumes behind it. For
      // "*ab" and "aab" the star first takes nothing, fails at the second "a", then takes one "a"
      // and matches. Going back to the last star is enough, since a later star can take up
      // whatever an earlier one would have.
      pattern = starP;
      name = ++starN;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  // The name is used up, so what is left of the pattern may only be stars.
  return *pattern == 0;
}

// folder must be empty or end in '/', as OrvaSplitPath gives it, because the name is appended
// directly.
void FillFindData(const std::string& folder, const std::string& name, LPWIN32_FIND_DATAA p)
{
  std::memset(p, 0, sizeof(*p));
  std::string full = folder + name;
  struct statx sx;
  // If the file went away after its folder was listed, or is a link to nothing, the entry still
  // carries its name, with attributes, times and sizes of zero.
  if (::statx(AT_FDCWD, full.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0) {
    p->dwFileAttributes = AttributesOf(full, sx.stx_mode);
    // Not every file system records a creation time. The returned mask says whether one came; the
    // time of the last write stands in for it.
    p->ftCreationTime = ToFileTime((sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime);
    p->ftLastAccessTime = ToFileTime(sx.stx_atime);
    p->ftLastWriteTime = ToFileTime(sx.stx_mtime);
    p->nFileSizeHigh = (DWORD)(sx.stx_size >> 32);
    p->nFileSizeLow = (DWORD)sx.stx_size;
  }
  std::snprintf(p->cFileName, sizeof(p->cFileName), "%s", name.c_str());
}

// Follows the Win32 rule for lengths: the count without the terminator on success, the size needed
// with the terminator when the buffer is too small. "/tmp/" returns 6 for a buffer of 5 and
// returns 5 for a buffer of 6.
DWORD CopyOut(const std::string& s, DWORD nBufferLength, LPSTR lpBuffer)
{
  if (!lpBuffer || nBufferLength < s.size() + 1) return (DWORD)s.size() + 1;
  std::memcpy(lpBuffer, s.c_str(), s.size() + 1);
  return (DWORD)s.size();
}

// Repeats write until all n bytes are out, since one call may take fewer. On failure errno holds
// the reason and *pWritten the bytes already written.
bool WriteAll(int fd, const char* p, size_t n, size_t* pWritten)
{
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::write(fd, p + done, n - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      *pWritten = done;
      return false;
    }
    if (r == 0) {
      // A write of no bytes sets no errno and would repeat for ever, so it is reported as a full
      // disk.
      errno = ENOSPC;
      *pWritten = done;
      return false;
    }
    done += (size_t)r;
  }
  *pWritten = done;
  return true;
}

// Copies through a buffer of 64 KB. The target takes over the source's permission bits, less the
// umask; a read-only source can still be copied, since the mode of a new file does not bind the
// open that creates it.
BOOL CopyContents(LPCSTR src, LPCSTR dst, bool bFailIfExists)
{
  if (RefusedAsNew(dst)) return FALSE;
  int in = ::open(src, O_RDONLY | O_CLOEXEC);
  if (in < 0) return FailPath(src);
  struct stat st;
  // Opening a folder for reading succeeds, so folders have to be caught here.
  if (::fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
    SetLastError(S_ISDIR(st.st_mode) ? ERROR_DIRECTORY : OrvaErrnoToWin32(errno));
    ::close(in);
    return FALSE;
  }
  int out =
    ::open(dst, O_WRONLY | O_CREAT | O_CLOEXEC | (bFailIfExists ? O_EXCL : O_TRUNC), st.st_mode & 0777);
  if (out < 0) {
    int e = errno;
    ::close(in);
    // Closing the source may have changed errno, so the saved value of the failed open is put
    // back.
    errno = e;
    SetLastError(e == EEXIST ? ERROR_FILE_EXISTS : (e == ENOENT ? MissingError(dst) : OrvaErrnoToWin32(e)));
    return FALSE;
  }
  std::vector<char> buf(1 << 16);
  bool ok = true;
  int e = 0;
  for (;;) {
    ssize_t r = ::read(in, buf.data(), buf.size());
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      if (r < 0) {
        ok = false;
        e = errno;
      }
      break;
    }
    size_t written;
    if (!WriteAll(out, buf.data(), (size_t)r, &written)) {
      ok = false;
      e = errno;
      break;
    }
  }
  // Some file systems report a failed write only at close, so the copy counts as complete only
  // after this. An earlier error is kept in preference to this one.
  if (::close(out) != 0 && ok) {
    ok = false;
    e = errno;
  }
  ::close(in);
  if (!ok) {
    ::unlink(dst);  // an incomplete copy is no copy
    SetLastError(OrvaErrnoToWin32(e));
    return FALSE;
  }
  return TRUE;
}

std::atomic<unsigned> g_nTempSeed{0};

}  // namespace

// FILETIME counts steps of 100 ns from 1601, and 11644473600 seconds lie between then and 1970.
// Unix time 0 thus becomes 116444736000000000 ticks.
FILETIME OrvaUnixTimeToFileTime(LONGLONG nSeconds, LONG nNanoseconds)
{
  ULONGLONG ticks = (ULONGLONG)(nSeconds + 11644473600LL) * 10000000ULL + (ULONGLONG)(nNanoseconds / 100);
  FILETIME ft;
  ft.dwLowDateTime = (DWORD)ticks;
  ft.dwHighDateTime = (DWORD)(ticks >> 32);
  return ft;
}

// The reverse of the function above, with the fraction of a second dropped.
LONGLONG OrvaFileTimeToUnixTime(const FILETIME& ft)
{
  ULONGLONG ticks = ((ULONGLONG)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
  return (LONGLONG)(ticks / 10000000ULL) - 11644473600LL;
}

// Maps the disposition to open flags and registers a FileObject. The last error is also set on
// success, because callers of CREATE_ALWAYS and OPEN_ALWAYS learn from it whether the file was
// there before.
HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPSECURITY_ATTRIBUTES,
                   DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE)
{
  // A write past the process's file-size limit fails with EFBIG, reported as that limit, instead of
  // ending the process.
  static const bool bSizeSignalIgnored = ::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
  (void)bSizeSignalIgnored;
  if (!IsValidPath(lpFileName)) return INVALID_HANDLE_VALUE;
  std::string path = lpFileName;
  bool bRead = (dwDesiredAccess & GENERIC_READ) != 0;
  bool bWrite = (dwDesiredAccess & GENERIC_WRITE) != 0;
  int flags = O_CLOEXEC | (bWrite ? (bRead ? O_RDWR : O_WRONLY) : O_RDONLY);
  mode_t mode = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  DWORD dwExistsError = ERROR_SUCCESS;
  int fd = -1;
  const bool bMayCreate = dwCreationDisposition == CREATE_NEW || dwCreationDisposition == CREATE_ALWAYS ||
                          dwCreationDisposition == OPEN_ALWAYS;
  // The hooks are asked before open, because O_CREAT or O_TRUNC would already have changed the
  // disk.
  if (bMayCreate && RefusedAsNew(path)) return INVALID_HANDLE_VALUE;
  if (bWrite && WriteProtected(path)) return INVALID_HANDLE_VALUE;
  switch (dwCreationDisposition) {
    case CREATE_NEW:
      fd = ::open(lpFileName, flags | O_CREAT | O_EXCL, mode);
      if (fd < 0 && errno == EEXIST) {
        SetLastError(ERROR_FILE_EXISTS);
        return INVALID_HANDLE_VALUE;
      }
      break;
    case CREATE_ALWAYS:
    case OPEN_ALWAYS:
      // Tell an existing file from a new one, as callers read ERROR_ALREADY_EXISTS.
      for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // First tries the file as an existing one, without O_CREAT, so success proves that it was
        // there.
        fd = ::open(lpFileName, flags | (dwCreationDisposition == CREATE_ALWAYS ? O_TRUNC : 0));
        if (fd >= 0) {
          dwExistsError = ERROR_ALREADY_EXISTS;
          break;
        }
        if (errno != ENOENT) break;
        // O_EXCL makes success prove that the file is new. If another process creates it between
        // the two opens, EEXIST leads to another round. A link to nothing answers ENOENT and then
        // EEXIST each time, which is why the rounds are limited.
        fd = ::open(lpFileName, flags | O_CREAT | O_EXCL, mode);
        if (fd < 0 && errno != EEXIST) break;
      }
      break;
    case OPEN_EXISTING:
      fd = ::open(lpFileName, flags);
      break;
    case TRUNCATE_EXISTING:
      if (!bWrite) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
      }
      fd = ::open(lpFileName, flags | O_TRUNC);
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
  }
  if (fd < 0) {
    FailPath(path);
    return INVALID_HANDLE_VALUE;
  }
  struct stat st;
  // The system lets a folder be opened for reading, but a file handle must not stand for one.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    SetLastError(ERROR_DIRECTORY);
    return INVALID_HANDLE_VALUE;
  }
  FileObject* pFile = new FileObject;
  pFile->fd = fd;
  pFile->path = path;
  pFile->bDeleteOnClose = (dwFlagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) != 0;
  HANDLE h = OrvaRegisterHandle(pFile);
  // Set last, so that nothing the steps above did to the last error reaches the caller.
  SetLastError(dwExistsError);
  return h;
}

// Reads at the object's position and moves it by what was read. The end of the file is no error:
// the result is TRUE with a smaller count, 0 when the position is at or past the end.
BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED)
{
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
  FileObject* pFile = FileFromHandle(hFile);
  if (!pFile) return FALSE;
  if (!pFile->CheckFault(&FaultState::nReads, &OrvaFileFaults::nFailRead, ERROR_READ_FAULT)) return FALSE;
  DWORD done = 0;
  while (done < nNumberOfBytesToRead) {
    ssize_t r = ::pread(pFile->fd, (char*)lpBuffer + done, nNumberOfBytesToRead - done, pFile->nPosition);
    if (r < 0) {
      if (errno == EINTR) continue;
      if (lpNumberOfBytesRead) *lpNumberOfBytesRead = done;
      // EBADF here means a descriptor that was opened without read access, as the handle itself
      // was found.
      SetLastError(errno == EBADF ? ERROR_ACCESS_DENIED : OrvaErrnoToWin32(errno));
      return FALSE;
    }
    if (r == 0) break;
    done += (DWORD)r;
    pFile->nPosition += r;
  }
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = done;
  return TRUE;
}

// Writes at the object's position and moves it with each part written. After a failure, the count
// and the position include the parts that reached the file.
BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED)
{
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
  FileObject* pFile = FileFromHandle(hFile);
  if (!pFile) return FALSE;
  // The hook sees the whole range before the first byte goes out, so an injected failure leaves
  // the file and the position unchanged.
  if (!pFile->CheckFault(&FaultState::nWrites, &OrvaFileFaults::nFailWrite, ERROR_WRITE_FAULT,
                         pFile->nPosition, pFile->nPosition + nNumberOfBytesToWrite))
    return FALSE;
  DWORD done = 0;
  BOOL bOk = TRUE;
  while (done < nNumberOfBytesToWrite) {
    ssize_t r =
      ::pwrite(pFile->fd, (const char*)lpBuffer + done, nNumberOfBytesToWrite - done, pFile->nPosition);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      // A write of no bytes leaves errno unset; it is treated as a full disk, as in WriteAll.
      int e = r == 0 ? ENOSPC : errno;
      SetLastError(e == EBADF ? ERROR_ACCESS_DENIED : OrvaErrnoToWin32(e));
      bOk = FALSE;
      break;
    }
    done += (DWORD)r;
    pFile->nPosition += r;
  }
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = done;
  return bOk;
}

DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod)
{
  FileObject* pFile = FileFromHandle(hFile);
  if (!pFile) return INVALID_SET_FILE_POINTER;
  // With a high half, the low half is taken without sign: high -1 and low -16 give -16, but high 0
  // and low -16 give 4294967280. Without a high half, the low one is a signed distance, and -16
  // moves back by 16.
  LONGLONG distance = lpDistanceToMoveHigh
                        ? (LONGLONG)(((ULONGLONG)(DWORD)*lpDistanceToMoveHigh << 32) | (DWORD)lDistanceToMove)
                        : (LONGLONG)lDistanceToMove;
  LONGLONG base;
  switch (dwMoveMethod) {
    case FILE_BEGIN:
      base = 0;
      break;
    case FILE_CURRENT:
      base = pFile->nPosition;
      break;
    case FILE_END: {
      struct stat st;
      if (::fstat(pFile->fd, &st) != 0) {
        OrvaFailErrno();
        return INVALID_SET_FILE_POINTER;
      }
      base = st.st_size;
      break;
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_SET_FILE_POINTER;
  }
  LONGLONG pos = base + distance;
  if (pos < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return INVALID_SET_FILE_POINTER;
  }
  // Without a high half to return, the position must fit the result, and 0xFFFFFFFF is kept for
  // failure. The largest position allowed is therefore 0xFFFFFFFE.
  if (!lpDistanceToMoveHigh && pos > 0xFFFFFFFELL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // Only the object changes. A position past the end is allowed and leaves the file's size as it
  // is until a write or SetEndOfFile.
  pFile->nPosition = pos;
  if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = (LONG)(pos >> 32);
  // With a high half the low one may properly be 0xFFFFFFFF, the same as the failure value. The
  // cleared last error lets callers tell the two apart.
  SetLastError(NO_ERROR);
  return (DWORD)pos;
}

// Makes the object's position the end of the file, so callers move there first with
// SetFilePointer.
BOOL SetEndOfFile(HANDLE hFile)
{
  FileObject* pFile = FileFromHandle(hFile);
  if (!pFile) return FALSE;
  // A handle opened for reading only may not change the file's size (ftruncate would say EINVAL).
  const int nFlags = ::fcntl(pFile->fd, F_GETFL);
  if (nFlags >= 0 && (nFlags & O_ACCMODE) == O_RDONLY) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Growth takes its space now, as on Windows, so that a full disk fails here and not in later writes.
  struct stat st;
  if (::fstat(pFile->fd, &st) != 0) return OrvaFailErrno();
  if (pFile->nPosition > st.st_size) {
    // No counter is passed: this call is not counted as a write, and only the hook's free space is
    // checked and charged.
    if (!pFile->CheckFault(nullptr, nullptr, 0, st.st_size, pFile->nPosition)) return FALSE;
    int e = ::fallocate(pFile->fd, 0, st.st_size, pFile->nPosition - st.st_size) == 0 ? 0 : errno;
    // Where the file system cannot reserve space, the ftruncate below still sets the size, without
    // the promise that the space is there.
    if (e != 0 && e != EOPNOTSUPP && e != ENOSYS) {
      // A failed reservation may have lengthened the file in part. It is put back to its old size,
      // and the space charged by the hook is returned with it.
      if (::ftruncate(pFile->fd, st.st_size) == 0) pFile->FreeSpaceBeyond(st.st_size);
      SetLastError(OrvaErrnoToWin32(e));
      return FALSE;
    }
  }
  if (::ftruncate(pFile->fd, pFile->nPosition) != 0) {
    int e = errno;
    SetLastError(OrvaErrnoToWin32(e));
    return FALSE;
  }
  pFile->FreeSpaceBeyond(pFile->nPosition);
  return TRUE;
}

// Without a place for the high half, sizes from 0xFFFFFFFF on are refused, since the low half
// alone would mislead or look like a failure. With one, a low half of 0xFFFFFFFF is valid, and the
// cleared last error marks it as such.
DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh)
{
  FileObject* pFile = FileFromHandle(hFile);
  struct stat st;
  if (!pFile || ::fstat(pFile->fd, &st) != 0) {
    if (pFile) OrvaFailErrno();
    if (lpFileSizeHigh) *lpFileSizeHigh = 0;
    return INVALID_FILE_SIZE;
  }
  if (lpFileSizeHigh)
    *lpFileSizeHigh = (DWORD)((ULONGLONG)st.st_size >> 32);
  else if ((ULONGLONG)st.st_size >= 0xFFFFFFFFULL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_FILE_SIZE;
  }
  SetLastError(NO_ERROR);
  return (DWORD)st.st_size;
}

int OrvaFileDescriptor(HANDLE hFile)
{
  FileObject* pFile = FileFromHandle(hFile);
  return pFile ? pFile->fd : -1;
}

// Size, times and identity come from the descriptor itself, while write access is asked of the
// path kept at open.
BOOL GetFileInformationByHandle(HANDLE hFile, LPBY_HANDLE_FILE_INFORMATION p)
{
  FileObject* pFile = FileFromHandle(hFile);
  if (!pFile) return FALSE;
  struct statx sx;
  if (::statx(pFile->fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
    return OrvaFailErrno();
  std::memset(p, 0, sizeof(*p));
  p->dwFileAttributes = AttributesOf(pFile->path, sx.stx_mode);
  p->ftCreationTime = ToFileTime((sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime);
  p->ftLastAccessTime = ToFileTime(sx.stx_atime);
  p->ftLastWriteTime = ToFileTime(sx.stx_mtime);
  // Puts the device numbers into one value: major 8 and minor 1 give 0x800001. Together with the
  // file index it tells whether two handles are the same file.
  p->dwVolumeSerialNumber = (DWORD)((sx.stx_dev_major << 20) | sx.stx_dev_minor);
  p->nFileSizeHigh = (DWORD)(sx.stx_size >> 32);
  p->nFileSizeLow = (DWORD)sx.stx_size;
  p->nNumberOfLinks = sx.stx_nlink;
  p->nFileIndexHigh = (DWORD)(sx.stx_ino >> 32);
  p->nFileIndexLow = (DWORD)sx.stx_ino;
  return TRUE;
}

BOOL OrvaPrefetchFile(HANDLE hFile, LONGLONG nOffset, LONGLONG nBytes)
{
  FileObject* pFile = FileFromHandle(hFile);
  if (!pFile || nOffset < 0 || nBytes <= 0) return FALSE;
  pFile->NotePrefetched(nOffset, nBytes);
  // The advice starts the reading and does not wait for the data. posix_fadvise returns its error
  // number and leaves errno alone.
  return ::posix_fadvise(pFile->fd, nOffset, nBytes, POSIX_FADV_WILLNEED) == 0;
}

namespace {

// The resident pages of a mapping of a file's bytes [nStart, nStart + nLength), nStart on a page
// (never touched: only the system's cache is looked at). Empty when the file cannot be mapped.
class CResidency {
 public:
  CResidency(int fd, LONGLONG nStart, LONGLONG nLength) : m_nStart(nStart), m_nLength(nLength)
  {
    // Mapping the file reads nothing by itself. MAP_SHARED makes the pages those of the system's
    // cache, which is what mincore reports on.
    m_p = ::mmap(nullptr, size_t(nLength), PROT_READ, MAP_SHARED, fd, off_t(nStart));
  }
  ~CResidency()
  {
    if (m_p != MAP_FAILED) ::munmap(m_p, size_t(m_nLength));
  }
  CResidency(const CResidency&) = delete;
  CResidency& operator=(const CResidency&) = delete;
  bool Mapped() const { return m_p != MAP_FAILED; }
  // The bytes from nOffset on (up to nBytes, inside the mapping) that the cache holds.
  LONGLONG CachedFrom(LONGLONG nOffset, LONGLONG nBytes)
  {
    // mincore wants an address on a page, so the look begins at the page that holds nOffset,
    // counted from the start of the mapping.
    const LONGLONG nFirst = (nOffset - m_nStart) / kPage * kPage, nEnd = nOffset - m_nStart + nBytes;
    m_resident.resize(size_t((nEnd - nFirst + kPage - 1) / kPage));
    // When the system gives no answer, the bytes count as cached.
    if (::mincore((char*)m_p + nFirst, size_t(nEnd - nFirst), m_resident.data()) != 0) return nBytes;
    const auto gap =
      std::find_if(m_resident.begin(), m_resident.end(), [](unsigned char c) { return !(c & 1); });
    if (gap == m_resident.end()) return nBytes;
    // With pages of 4096 and a mapping from 0, 8000 bytes from 5000 cover three pages from 4096
    // on. If the second one is missing, 4096 + 4096 - 5000 = 3192 bytes are cached; if the first
    // is, the sum is negative and becomes 0.
    return std::max<LONGLONG>(0, m_nStart + nFirst + LONGLONG(gap - m_resident.begin()) * kPage - nOffset);
  }
  // The system's page size, asked for once. Callers round the start of a mapping down to a
  // multiple of it, as mmap requires.
  static inline const LONGLONG kPage = ::sysconf(_SC_PAGESIZE);

 private:
  const LONGLONG m_nStart, m_nLength;
  void* m_p;
  std::vector<unsigned char> m_resident;
};

}  // namespace

LONGLONG OrvaCachedBytes(HANDLE hFile, LONGLONG nOffset, LONGLONG nBytes)
{
  FileObject* pFile = FileFromHandle(hFile);
  if (!pFile || nOffset < 0 || nBytes <= 0) return 0;
  // An answer of the fault hook, 0 included, stands in place of the real cache; only -1 lets the
  // real one be asked.
  if (const LONGLONG nHook = pFile->HookCachedBytes(nOffset, nBytes); nHook >= 0) return nHook;
  const LONGLONG nStart = nOffset / CResidency::kPage * CResidency::kPage;
  CResidency residency(pFile->fd, nStart, nOffset + nBytes - nStart);
  // A file that cannot be mapped counts as cached in full.
  return residency.Mapped() ? residency.CachedFrom(nOffset, nBytes) : nBytes;
}

// Sets pCached[i] to 1 when the whole range i is in the cache, else to 0. Ranges that are empty or
// begin below 0 keep the 1 and take no part in the mapping.
BOOL OrvaCachedRanges(HANDLE hFile, const OrvaFileRange* pRanges, int nCount, BYTE* pCached)
{
  FileObject* pFile = FileFromHandle(hFile);
  if (!pFile || nCount < 0) return FALSE;
  LONGLONG nFrom = LLONG_MAX, nTo = 0;
  for (int i = 0; i < nCount; ++i) {
    pCached[i] = 1;
    if (pRanges[i].nBytes == 0 || pRanges[i].nOffset < 0) continue;
    nFrom = std::min(nFrom, pRanges[i].nOffset);
    nTo = std::max(nTo, pRanges[i].nOffset + LONGLONG(pRanges[i].nBytes));
  }
  // Also true when no range took part: nFrom is then still LLONG_MAX and nTo still 0.
  if (nTo <= nFrom) return TRUE;
  // One mapping over all of them, looked at range by range.
  const LONGLONG nStart = nFrom / CResidency::kPage * CResidency::kPage;
  std::unique_ptr<CResidency> pResidency;
  for (int i = 0; i < nCount; ++i) {
    const LONGLONG nOffset = pRanges[i].nOffset, nBytes = pRanges[i].nBytes;
    if (nBytes == 0 || nOffset < 0) continue;
    LONGLONG nCached = pFile->HookCachedBytes(nOffset, nBytes);
    if (nCached < 0) {
      // Made only when a range first needs it, so no mapping is set up when the hook answers for
      // all of them.
      if (!pResidency) pResidency = std::make_unique<CResidency>(pFile->fd, nStart, nTo - nStart);
      nCached = pResidency->Mapped() ? pResidency->CachedFrom(nOffset, nBytes) : nBytes;
    }
    pCached[i] = nCached >= nBytes;
  }
  return TRUE;
}

namespace {
std::atomic<bool> g_bBatchedReads{true};
}  // namespace

BOOL OrvaSetBatchedReads(BOOL bOn)
{
  // The exchange returns the earlier setting in the same step, so a caller can put it back
  // afterwards.
  return g_bBatchedReads.exchange(bOn != FALSE) ? TRUE : FALSE;
}

// Fills each range's buffer and nRead without using or moving the object's position. The end of
// the file is no error, so callers compare nRead with nBytes.
BOOL OrvaReadRanges(HANDLE hFile, OrvaFileRange* pRanges, int nCount)
{
  FileObject* pFile = FileFromHandle(hFile);
  if (!pFile) return FALSE;
  if (nCount < 0 || (nCount > 0 && !pRanges)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  for (int i = 0; i < nCount; ++i) {
    pRanges[i].nRead = 0;
    if (pRanges[i].nOffset < 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // Each range counts as one read for the fault hook, and all of them are checked before any
    // data is read.
    if (!pFile->CheckFault(&FaultState::nReads, &OrvaFileFaults::nFailRead, ERROR_READ_FAULT)) return FALSE;
  }
  // One range gains nothing from a batch. A null ring, for whatever reason, leads to the plain
  // reads below.
  OrvaIoRing* pRing = nCount > 1 && g_bBatchedReads.load() ? OrvaIoRing::ForThisThread() : nullptr;
  if (pRing) {
    std::vector<OrvaIoRing::Read> reads(nCount);
    for (int i = 0; i < nCount; ++i)
      reads[i] = {pFile->fd, pRanges[i].nOffset, pRanges[i].pBuffer, pRanges[i].nBytes, 0};
    // If the batch fails as a whole, each nRead stays 0 and the loop at the end reads everything.
    if (pRing->ReadAll(reads.data(), reads.size())) {
      for (int i = 0; i < nCount; ++i)
        if (reads[i].nResult > 0)
          pRanges[i].nRead = (DWORD)std::min<int>(reads[i].nResult, pRanges[i].nBytes);
    }
  } else {
    // Asks for all the ranges first, so the system can fetch the later ones while the earlier ones
    // are being read.
    for (int i = 0; i < nCount; ++i)
      if (pRanges[i].nBytes)
        ::posix_fadvise(pFile->fd, pRanges[i].nOffset, pRanges[i].nBytes, POSIX_FADV_WILLNEED);
  }
  // What is left: everything without the ring, a read that failed or stopped short with it.
  for (int i = 0; i < nCount; ++i) {
    OrvaFileRange& range = pRanges[i];
    while (range.nRead < range.nBytes) {
      // Goes on behind what the ring already delivered: with 4096 of 10000 bytes read, it asks for
      // the other 5904 from nOffset + 4096.
      const ssize_t r = ::pread(pFile->fd, (char*)range.pBuffer + range.nRead, range.nBytes - range.nRead,
                                range.nOffset + range.nRead);
      if (r < 0) {
        if (errno == EINTR) continue;
        SetLastError(errno == EBADF ? ERROR_ACCESS_DENIED : OrvaErrnoToWin32(errno));
        return FALSE;
      }
      if (r == 0) break;
      range.nRead += (DWORD)r;
    }
  }
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE hFile)
{
  FileObject* pFile = FileFromHandle(hFile);
  if (!pFile) return FALSE;
  // fsync answers EINVAL for special files that cannot be synchronized; there is nothing to flush
  // then, so this counts as success.
  if (::fsync(pFile->fd) != 0 && errno != EINVAL) return OrvaFailErrno();
  return TRUE;
}

namespace {

// An open-file-description lock: owned by the handle, not the process, as a handle's lock is.
BOOL SetRangeLock(HANDLE hFile, short nType, bool bWait, DWORD nLow, DWORD nHigh, LPOVERLAPPED lpOverlapped)
{
  FileObject* pFile = FileFromHandle(hFile);
  if (!pFile) return FALSE;
  const ULONGLONG nStart =
    lpOverlapped ? (ULONGLONG(lpOverlapped->OffsetHigh) << 32) | lpOverlapped->Offset : 0;
  const ULONGLONG nLength = (ULONGLONG(nHigh) << 32) | nLow;
  // A length of 0 would mean "to the end of the file" to fcntl, so it is refused. The start is
  // tested before the subtraction, which therefore cannot wrap; start plus length then fits a
  // signed 64-bit offset.
  if (nLength == 0 || nStart > ULONGLONG(INT64_MAX) || nLength > ULONGLONG(INT64_MAX) - nStart) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Zeroed as a whole because these locks require l_pid to be 0.
  struct flock range = {};
  range.l_type = nType;
  range.l_whence = SEEK_SET;
  range.l_start = off_t(nStart);
  range.l_len = off_t(nLength);
  while (::fcntl(pFile->fd, bWait ? F_OFD_SETLKW : F_OFD_SETLK, &range) != 0) {
    if (errno == EINTR) continue;
    // Both codes mean that another handle holds a conflicting lock, which may belong to this same
    // process.
    if (errno == EAGAIN || errno == EACCES) {
      SetLastError(ERROR_LOCK_VIOLATION);
      return FALSE;
    }
    return OrvaFailErrno();
  }
  return TRUE;
}

}  // namespace

BOOL LockFileEx(HANDLE hFile, DWORD dwFlags, DWORD, DWORD nNumberOfBytesToLockLow,
                DWORD nNumberOfBytesToLockHigh, LPOVERLAPPED lpOverlapped)
{
  // The system grants a shared lock only on a descriptor open for reading and an exclusive one
  // only on a descriptor open for writing.
  const short nType = (dwFlags & LOCKFILE_EXCLUSIVE_LOCK) ? F_WRLCK : F_RDLCK;
  return SetRangeLock(hFile, nType, !(dwFlags & LOCKFILE_FAIL_IMMEDIATELY), nNumberOfBytesToLockLow,
                      nNumberOfBytesToLockHigh, lpOverlapped);
}

BOOL UnlockFileEx(HANDLE hFile, DWORD, DWORD nNumberOfBytesToUnlockLow, DWORD nNumberOfBytesToUnlockHigh,
                  LPOVERLAPPED lpOverlapped)
{
  return SetRangeLock(hFile, F_UNLCK, false, nNumberOfBytesToUnlockLow, nNumberOfBytesToUnlockHigh,
                      lpOverlapped);
}

// Looks with lstat, so a link to a folder is not taken for the folder: unlink removes the link and
// leaves its target.
BOOL DeleteFileA(LPCSTR lpFileName)
{
  if (!IsValidPath(lpFileName)) return FALSE;
  struct stat st;
  if (::lstat(lpFileName, &st) == 0 && S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_DIRECTORY);
    return FALSE;
  }
  // The hook refuses only what exists. A missing file goes on to unlink and gets the error for a
  // missing file.
  if (::lstat(lpFileName, &st) == 0 && RefusedInFolder(lpFileName)) return FALSE;
  if (::unlink(lpFileName) != 0) return FailPath(lpFileName);
  return TRUE;
}

BOOL MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags)
{
  if (!IsValidPath(lpExistingFileName) || !IsValidPath(lpNewFileName)) return FALSE;
  struct stat st;
  // Checked first, so that a later ENOENT can only be about the target, unless the source vanishes
  // in between.
  if (::lstat(lpExistingFileName, &st) != 0) return FailPath(lpExistingFileName);
  KillAtMove(lpExistingFileName, lpNewFileName);
  if (RefusedInFolder(lpExistingFileName) || RefusedInFolder(lpNewFileName)) return FALSE;
  bool bReplace = (dwFlags & MOVEFILE_REPLACE_EXISTING) != 0;
  if (!bReplace) {
    // The system checks for the target and renames in one step, so a file that appears at the last
    // moment is not overwritten.
    if (::renameat2(AT_FDCWD, lpExistingFileName, AT_FDCWD, lpNewFileName, RENAME_NOREPLACE) == 0)
      return TRUE;
    if (errno == EEXIST) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return FALSE;
    }
    if (errno == EINVAL || errno == ENOSYS) {
      // The file system cannot refuse the replacement itself: check first.
      struct stat st2;
      if (::lstat(lpNewFileName, &st2) == 0) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
      }
      if (::rename(lpExistingFileName, lpNewFileName) == 0) return TRUE;
    }
  } else {
    struct stat st2;
    if (::stat(lpNewFileName, &st2) == 0 && S_ISDIR(st2.st_mode)) {
      SetLastError(ERROR_DIRECTORY);
      return FALSE;
    }
    if (::rename(lpExistingFileName, lpNewFileName) == 0) return TRUE;
  }
  // errno is still that of the failed rename. Files on another file system are copied and then
  // deleted if the caller allows it; folders are not.
  if (errno == EXDEV && (dwFlags & MOVEFILE_COPY_ALLOWED) && !S_ISDIR(st.st_mode)) {
    if (!CopyContents(lpExistingFileName, lpNewFileName, !bReplace)) return FALSE;
    // If the source cannot be removed, the call fails although the copy is complete, and both
    // files remain.
    if (::unlink(lpExistingFileName) != 0) return OrvaFailErrno();
    return TRUE;
  }
  // The source was found above, so ENOENT points to the target's folder; FailPath is given the
  // path at fault to tell the two kinds of missing apart.
  return FailPath(errno == ENOENT ? lpNewFileName : lpExistingFileName);
}

BOOL MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName)
{
  // May copy to another file system, but does not replace an existing target.
  return MoveFileExA(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists)
{
  if (!IsValidPath(lpExistingFileName) || !IsValidPath(lpNewFileName)) return FALSE;
  // Needed before CopyContents, which empties the target when it opens it: with one file under
  // both names the contents would be lost before they were read.
  if (OrvaSameFile(lpExistingFileName, lpNewFileName)) {
    SetLastError(bFailIfExists ? ERROR_FILE_EXISTS : ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  return CopyContents(lpExistingFileName, lpNewFileName, bFailIfExists);
}

DWORD GetFileAttributesA(LPCSTR lpFileName)
{
  if (!IsValidPath(lpFileName)) return INVALID_FILE_ATTRIBUTES;
  struct stat st;
  if (::stat(lpFileName, &st) != 0) {
    FailPath(lpFileName);
    return INVALID_FILE_ATTRIBUTES;
  }
  return AttributesOf(lpFileName, st.st_mode);
}

BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES)
{
  if (!IsValidPath(lpPathName) || RefusedAsNew(lpPathName)) return FALSE;
  if (::mkdir(lpPathName, 0777) != 0)
    return errno == ENOENT ? (SetLastError(ERROR_PATH_NOT_FOUND), FALSE) : OrvaFailErrno();
  return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR lpPathName)
{
  if (!IsValidPath(lpPathName)) return FALSE;
  if (::rmdir(lpPathName) != 0) return FailPath(lpPathName);
  return TRUE;
}

// Serves the two styles that need no open file, OF_DELETE and OF_EXIST; other styles end in
// ERROR_NOT_SUPPORTED. The 1 returned on success only says yes and is not a handle to read from or
// close.
HFILE OpenFile(LPCSTR lpFileName, LPOFSTRUCT lpReOpenBuff, UINT uStyle)
{
  if (lpReOpenBuff) {
    std::memset(lpReOpenBuff, 0, sizeof(*lpReOpenBuff));
    lpReOpenBuff->cBytes = (BYTE)sizeof(OFSTRUCT);
    lpReOpenBuff->fFixedDisk = 1;
  }
  // Copies the last error into the caller's struct, so it has to run straight after the call that
  // failed.
  auto fail = [&]() {
    if (lpReOpenBuff) lpReOpenBuff->nErrCode = (WORD)GetLastError();
    return HFILE_ERROR;
  };
  if (!IsValidPath(lpFileName)) return fail();
  std::error_code ec;
  std::string full = std::filesystem::absolute(lpFileName, ec).lexically_normal().string();
  if (lpReOpenBuff && !ec && full.size() < OFS_MAXPATHNAME)
    std::memcpy(lpReOpenBuff->szPathName, full.c_str(), full.size() + 1);
  if (uStyle & OF_DELETE) return DeleteFileA(lpFileName) ? 1 : fail();
  if (uStyle & OF_EXIST) {
    struct stat st;
    if (::stat(lpFileName, &st) != 0) {
      FailPath(lpFileName);
      return fail();
    }
    return 1;
  }
  SetLastError(ERROR_NOT_SUPPORTED);
  return fail();
}

DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer)
{
  const char* env = std::getenv("TMPDIR");
  std::string path = (env && *env) ? env : "/tmp";
  // The result ends in '/', so callers can append a name directly.
  if (path.back() != '/') path += '/';
  return CopyOut(path, nBufferLength, lpBuffer);
}

// Creates an empty file to reserve the name and returns its number, or 0 on failure. The prefix
// "abc" and the number 0x1F give "abc001F.TMP". A given uUnique is only the first number tried; if
// that name is taken, the next ones follow.
UINT OrvaCreateTempFile(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, std::string& strName)
{
  std::string folder = (lpPathName && *lpPathName) ? lpPathName : ".";
  if (folder.back() != '/') folder += '/';
  std::string prefix = lpPrefixString ? std::string(lpPrefixString).substr(0, 3) : std::string();
  unsigned number = uUnique & 0xFFFF;
  if (number == 0) {
    // Start somewhere that other running programs are unlikely to use.
    unsigned seed = (unsigned)::getpid() * 2654435761u +
                    (unsigned)std::chrono::steady_clock::now().time_since_epoch().count() +
                    g_nTempSeed.fetch_add(1);
    number = seed & 0xFFFF;
  }
  // Goes once through all the 16-bit numbers, from 0xFFFF round to 0. The number 0 is passed over
  // because it is the result for failure.
  for (unsigned attempt = 0; attempt < 0x10000; ++attempt, number = (number + 1) & 0xFFFF) {
    if (number == 0) continue;
    char tail[16];
    std::snprintf(tail, sizeof(tail), "%04X.TMP", number);
    std::string name = folder + prefix + tail;
    if (RefusedAsNew(name)) return 0;
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      strName = name;
      SetLastError(NO_ERROR);
      return number;
    }
    // Only a name already taken leads to the next number. Another error, such as a missing folder,
    // would meet every name alike.
    if (errno != EEXIST) {
      FailPath(name);
      return 0;
    }
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

UINT GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName)
{
  std::string name;
  UINT number = OrvaCreateTempFile(lpPathName, lpPrefixString, uUnique, name);
  if (number == 0) return 0;
  // The caller's buffer is taken to hold MAX_PATH characters with the terminator. The file already
  // exists by now, so it is removed when its name cannot be returned.
  if (name.size() >= MAX_PATH) {
    ::unlink(name.c_str());
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return 0;
  }
  std::memcpy(lpTempFileName, name.c_str(), name.size() + 1);
  return number;
}

namespace {
// 0 means no limit. It lowers only the free space that is reported; writes are not held to it.
std::atomic<ULONGLONG> g_nDiskFreeLimit{0};
}

void OrvaSetDiskFreeLimit(ULONGLONG nBytes)
{
  g_nDiskFreeLimit = nBytes;
}

BOOL GetDiskFreeSpaceExA(LPCSTR lpDirectoryName, PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                         PULARGE_INTEGER lpTotalNumberOfBytes, PULARGE_INTEGER lpTotalNumberOfFreeBytes)
{
  struct statvfs vfs;
  const char* path = (lpDirectoryName && *lpDirectoryName) ? lpDirectoryName : ".";
  if (::statvfs(path, &vfs) != 0) return FailPath(path);
  // statvfs counts blocks in units of f_frsize; f_bsize stands in when that is 0.
  ULONGLONG unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  // f_bavail leaves out the blocks kept for the superuser, which f_bfree includes, so the caller's
  // share may be smaller than the total free space.
  if (lpFreeBytesAvailableToCaller) lpFreeBytesAvailableToCaller->QuadPart = (ULONGLONG)vfs.f_bavail * unit;
  if (lpTotalNumberOfBytes) lpTotalNumberOfBytes->QuadPart = (ULONGLONG)vfs.f_blocks * unit;
  if (lpTotalNumberOfFreeBytes) lpTotalNumberOfFreeBytes->QuadPart = (ULONGLONG)vfs.f_bfree * unit;
  if (const ULONGLONG nLimit = g_nDiskFreeLimit) {
    if (lpFreeBytesAvailableToCaller)
      lpFreeBytesAvailableToCaller->QuadPart = std::min(lpFreeBytesAvailableToCaller->QuadPart, nLimit);
    if (lpTotalNumberOfFreeBytes)
      lpTotalNumberOfFreeBytes->QuadPart = std::min(lpTotalNumberOfFreeBytes->QuadPart, nLimit);
  }
  return TRUE;
}

BOOL GetDiskFreeSpaceA(LPCSTR lpRootPathName, LPDWORD lpSectorsPerCluster, LPDWORD lpBytesPerSector,
                       LPDWORD lpNumberOfFreeClusters, LPDWORD lpTotalNumberOfClusters)
{
  ULARGE_INTEGER avail, total;
  if (!GetDiskFreeSpaceExA(lpRootPathName, &avail, &total, nullptr)) return FALSE;
  // 512-byte sectors; clusters grow until the counts fit 32 bits.
  ULONGLONG cluster = 4096;
  while (total.QuadPart / cluster > 0xFFFFFFFFULL) cluster *= 2;
  // A disk of 20 TiB has too many clusters of 4096 bytes for 32 bits, so the size doubles once to
  // 8192 and 16 sectors per cluster are reported. The free count fits when the total does.
  if (lpSectorsPerCluster) *lpSectorsPerCluster = (DWORD)(cluster / 512);
  if (lpBytesPerSector) *lpBytesPerSector = 512;
  if (lpNumberOfFreeClusters) *lpNumberOfFreeClusters = (DWORD)(avail.QuadPart / cluster);
  if (lpTotalNumberOfClusters) *lpTotalNumberOfClusters = (DWORD)(total.QuadPart / cluster);
  return TRUE;
}

DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer)
{
  std::error_code ec;
  std::string dir = std::filesystem::current_path(ec).string();
  if (ec) {
    SetLastError(OrvaErrnoToWin32(ec.value()));
    return 0;
  }
  return CopyOut(dir, nBufferLength, lpBuffer);
}

BOOL SetCurrentDirectoryA(LPCSTR lpPathName)
{
  if (!IsValidPath(lpPathName)) return FALSE;
  if (::chdir(lpPathName) != 0)
    return errno == ENOENT ? (SetLastError(ERROR_PATH_NOT_FOUND), FALSE) : OrvaFailErrno();
  return TRUE;
}

// Lists the folder once, sorts the names and returns the first; FindNextFileA walks the same list.
// Files created later do not appear, but the details of each are read only when its turn comes.
// Wildcards work in the last part of the path only.
HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData)
{
  if (!IsValidPath(lpFileName)) return INVALID_HANDLE_VALUE;
  std::string dir, name, ext;
  OrvaSplitPath(lpFileName, &dir, &name, &ext);
  std::string pattern = name + ext;
  // By Windows custom "*.*" means every file, while MatchWildcard would demand a dot in the name.
  if (pattern == "*.*") pattern = "*";
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) {
    SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : OrvaErrnoToWin32(errno));
    return INVALID_HANDLE_VALUE;
  }
  FindObject* pFind = new FindObject;
  pFind->folder = dir;
  while (struct dirent* e = ::readdir(d))
    if (MatchWildcard(pattern.c_str(), e->d_name)) pFind->names.push_back(e->d_name);
  ::closedir(d);
  if (pFind->names.empty()) {
    delete pFind;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // readdir gives names in no fixed order; sorting without regard to case makes the order steady.
  std::sort(pFind->names.begin(), pFind->names.end(), [](const std::string& a, const std::string& b) {
    return OrvaCompareNoCase(a.c_str(), b.c_str()) < 0;
  });
  FillFindData(dir, pFind->names[0], lpFindFileData);
  pFind->nNext = 1;
  return OrvaRegisterHandle(pFind);
}

BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData)
{
  FindObject* pFind = OrvaLookupHandleAs<FindObject>(hFindFile);
  if (!pFind) return FALSE;
  if (pFind->nNext >= pFind->names.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  FillFindData(pFind->folder, pFind->names[pFind->nNext++], lpFindFileData);
  return TRUE;
}

BOOL FindClose(HANDLE hFindFile)
{
  // Only a handle that is found as a search is closed here.
  if (!OrvaLookupHandleAs<FindObject>(hFindFile)) return FALSE;
  return OrvaCloseHandleObject(hFindFile);
}

// Always gives the path of the running program, read from the link that the kernel keeps.
DWORD GetModuleFileNameA(HMODULE, LPSTR lpFilename, DWORD nSize)
{
  std::error_code ec;
  std::string path = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  if (ec) {
    SetLastError(OrvaErrnoToWin32(ec.value()));
    return 0;
  }
  // Has to come before the cut below, where nSize - 1 would wrap round for 0.
  if (nSize == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // A path that is too long is cut and still ended with a zero. The result is then nSize itself,
  // by which callers know that it was cut.
  if (path.size() + 1 > nSize) {
    std::memcpy(lpFilename, path.c_str(), nSize - 1);
    lpFilename[nSize - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
  }
  std::memcpy(lpFilename, path.c_str(), path.size() + 1);
  SetLastError(NO_ERROR);
  return (DWORD)path.size();
}

char* _getcwd(char* buffer, int maxlen)
{
  // A negative length would become a huge size_t; as 0 it is refused by getcwd when a buffer is
  // given.
  return ::getcwd(buffer, (size_t)std::max(maxlen, 0));
}

int _chdir(const char* dirname)
{
  return ::chdir(dirname);
}

// The mode uses the C runtime's bits, 2 for writing and 4 for reading, which are turned into W_OK
// and R_OK. The hooks are asked only about writing, for a protected file as well as for the
// refused folder itself.
int _access(const char* path, int mode)
{
  if ((mode & 2) && (WriteProtected(path) || IsRefusedFolder(path))) {
    errno = EACCES;
    return -1;
  }
  return ::access(path, ((mode & 2) ? W_OK : 0) | ((mode & 4) ? R_OK : 0) | F_OK);
}

// Cuts the path into three parts that make up the whole again when joined. "/data/x.tar.gz" gives
// "/data/", "x.tar" and ".gz"; ".profile" gives an empty name and the extension ".profile". Null
// outputs are skipped.
void OrvaSplitPath(LPCSTR lpPath, std::string* pDir, std::string* pName, std::string* pExt)
{
  std::string path = lpPath ? lpPath : "";
  size_t slash = path.rfind('/');
  size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = path.rfind('.');
  // A dot in a folder's name, as in "a.b/c", starts no extension.
  if (dot == std::string::npos || dot < nameStart) dot = path.size();
  if (pDir) *pDir = path.substr(0, nameStart);
  if (pName) *pName = path.substr(nameStart, dot - nameStart);
  if (pExt) *pExt = path.substr(dot);
}

// Adds the slash and the dot only where they are lacking: "dir", "x" and "txt" give "dir/x.txt".
// An empty folder gets no slash, which would turn a relative path into one from the root.
std::string OrvaMakePath(LPCSTR lpDir, LPCSTR lpName, LPCSTR lpExt)
{
  std::string path = lpDir ? lpDir : "";
  if (!path.empty() && path.back() != '/') path += '/';
  if (lpName) path += lpName;
  if (lpExt && *lpExt) {
    if (*lpExt != '.') path += '.';
    path += lpExt;
  }
  return path;
}

// Splits as OrvaSplitPath does and cuts each part to the C runtime's buffer size. The drive is
// always empty, as paths here have none.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext)
{
  std::string d, n, e;
  OrvaSplitPath(path, &d, &n, &e);
  auto put = [](char* out, const std::string& s, size_t cap) {
    if (!out) return;
    size_t len = std::min(s.size(), cap - 1);
    std::memcpy(out, s.data(), len);
    out[len] = 0;
  };
  if (drive) drive[0] = 0;
  put(dir, d, _MAX_DIR);
  put(fname, n, _MAX_FNAME);
  put(ext, e, _MAX_EXT);
}

// path must have room for _MAX_PATH characters; a longer result is cut to fit with its terminator.
void _makepath(char* path, const char*, const char* dir, const char* fname, const char* ext)
{
  std::string s = OrvaMakePath(dir, fname, ext);
  size_t len = std::min(s.size(), (size_t)_MAX_PATH - 1);
  std::memcpy(path, s.data(), len);
  path[len] = 0;
}

// Finds a file whose name may be written in other case, as when "Demo.DAT" lies on the disk as
// "demo.dat". The exact name wins. Only the last part of the path is matched this way; the folder
// has to be spelled as it is.
BOOL OrvaFindCompanionFile(LPCSTR lpPath, std::string& strFound)
{
  if (!IsValidPath(lpPath)) return FALSE;
  struct stat st;
  if (::stat(lpPath, &st) == 0) {
    strFound = lpPath;
    return TRUE;
  }
  std::string dir, name, ext;
  OrvaSplitPath(lpPath, &dir, &name, &ext);
  std::string wanted = name + ext;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  std::vector<std::string> matches;
  while (struct dirent* e = ::readdir(d))
    if (OrvaCompareNoCase(e->d_name, wanted.c_str()) == 0) matches.push_back(e->d_name);
  ::closedir(d);
  if (matches.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  std::sort(matches.begin(), matches.end());  // one answer every time when several differ by case
  strFound = dir + matches.front();
  return TRUE;
}

BOOL OrvaSameDisk(LPCSTR lpPath1, LPCSTR lpPath2)
{
  if (!lpPath1 || !lpPath2) return FALSE;
  // For a path that does not exist yet, its folder tells the disk, so the target of a planned move
  // or copy can be asked about.
  auto device = [](LPCSTR lpPath, dev_t& dev) {
    struct stat st;
    std::string path = lpPath, folder;
    if (::stat(path.c_str(), &st) != 0) {
      OrvaSplitPath(path.c_str(), &folder, nullptr, nullptr);
      if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0) return false;
    }
    dev = st.st_dev;
    return true;
  };
  dev_t dev1, dev2;
  return device(lpPath1, dev1) && device(lpPath2, dev2) && dev1 == dev2;
}

BOOL OrvaSameFile(LPCSTR lpPath1, LPCSTR lpPath2)
{
  if (!lpPath1 || !lpPath2) return FALSE;
  struct stat a, b;
  bool bHave1 = ::stat(lpPath1, &a) == 0;
  bool bHave2 = ::stat(lpPath2, &b) == 0;
  // Device and inode together name one file, so hard links and paths through symbolic links count
  // as the same.
  if (bHave1 && bHave2) return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  // One exists and the other does not, so they cannot be the same file.
  if (bHave1 || bHave2) return FALSE;
  std::error_code ec1, ec2;
  // When neither can be found, the paths are compared with the existing part resolved and the rest
  // put in normal form, so "a/../b" and "b" are equal if neither exists.
  auto p1 = std::filesystem::weakly_canonical(lpPath1, ec1);
  auto p2 = std::filesystem::weakly_canonical(lpPath2, ec2);
  return !ec1 && !ec2 && p1 == p2;
}

// Replaces all faults and starts the counts again at 0. Default values with no protected files and
// no path part disarm the hooks.
void OrvaSetFileFaults(const OrvaFileFaults& faults)
{
  FaultState& f = Faults();
  std::lock_guard<std::mutex> guard(f.lock);
  f.faults = faults;
  // Open files notice the new epoch and build their space maps again before they next take space.
  ++f.nEpoch;
  f.nWrites = f.nReads = f.nCloses = f.nMoves = 0;
  f.prefetched.clear();
  f.protectedFiles.clear();
  // The identities are taken now: a protected file stays protected after a rename, while a path
  // that does not exist at this moment adds nothing.
  for (const std::string& path : faults.writeProtected) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) f.protectedFiles.push_back({st.st_dev, st.st_ino});
  }
  // Set last, when the rest is in place, because the hooks read it before they take the lock.
  f.bArmed = !f.protectedFiles.empty() || !faults.strPathPart.empty() || faults.nFreeBytes >= 0 ||
             faults.nFailWrite > 0 || faults.nFailRead > 0 || faults.nFailClose > 0 ||
             faults.nKillAtWrite > 0 || faults.nKillAtMove > 0 || !faults.strRefuseNewFilesIn.empty() ||
             faults.bUncached;
}
