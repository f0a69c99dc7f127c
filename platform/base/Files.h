// The kernel's file services over POSIX: file handles, paths, folders, temporary names and disk space.
// Paths use '/'. Share modes are accepted and not enforced. GetLastError tells why a call failed.
#pragma once

#include <string>
#include <vector>

#include "platform/base/Handle.h"

#define GENERIC_READ 0x80000000UL
#define GENERIC_WRITE 0x40000000UL

#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004

#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100
#define FILE_FLAG_WRITE_THROUGH 0x80000000UL
#define FILE_FLAG_RANDOM_ACCESS 0x10000000
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

#define INVALID_SET_FILE_POINTER ((DWORD)-1)
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)

#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_COPY_ALLOWED 0x00000002

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
typedef FILETIME* LPFILETIME;

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

// Asynchronous I/O is not offered: pass NULL, except to LockFileEx and UnlockFileEx, which read the
// range's offset from it.
struct OVERLAPPED {
  ULONG_PTR Internal;
  ULONG_PTR InternalHigh;
  DWORD Offset;
  DWORD OffsetHigh;
  HANDLE hEvent;
};
typedef OVERLAPPED* LPOVERLAPPED;

#define LOCKFILE_FAIL_IMMEDIATELY 0x00000001
#define LOCKFILE_EXCLUSIVE_LOCK 0x00000002

struct BY_HANDLE_FILE_INFORMATION {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;  // birth time where the file system keeps one, else the modification time
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD dwVolumeSerialNumber;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD nNumberOfLinks;
  DWORD nFileIndexHigh;
  DWORD nFileIndexLow;
};
typedef BY_HANDLE_FILE_INFORMATION* LPBY_HANDLE_FILE_INFORMATION;

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];  // Linux names are at most 255 bytes
  CHAR cAlternateFileName[14];
};
typedef WIN32_FIND_DATAA* LPWIN32_FIND_DATAA;
typedef WIN32_FIND_DATAA WIN32_FIND_DATA;

union ULARGE_INTEGER {
  struct {
    DWORD LowPart;
    DWORD HighPart;
  };
  ULONGLONG QuadPart;
};
typedef ULARGE_INTEGER* PULARGE_INTEGER;

// OpenFile: only the existence test and deletion are offered.
typedef int HFILE;
#define HFILE_ERROR ((HFILE)-1)
#define OFS_MAXPATHNAME 128
#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_DELETE 0x0200
#define OF_CREATE 0x1000
#define OF_EXIST 0x4000
struct OFSTRUCT {
  BYTE cBytes;
  BYTE fFixedDisk;
  WORD nErrCode;
  WORD Reserved1;
  WORD Reserved2;
  CHAR szPathName[OFS_MAXPATHNAME];  // empty when the path does not fit
};
typedef OFSTRUCT* LPOFSTRUCT;

HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
// Reads until nNumberOfBytesToRead or the end of the file; TRUE with a short count at the end.
BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped);
// Writes everything or returns FALSE (ERROR_DISK_FULL when the disk is full) with the count written.
BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped);
DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod);
BOOL SetEndOfFile(HANDLE hFile);
DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
BOOL GetFileInformationByHandle(HANDLE hFile, LPBY_HANDLE_FILE_INFORMATION lpFileInformation);
BOOL FlushFileBuffers(HANDLE hFile);
// Advisory byte-range locks held by the handle until it is unlocked or closed, or its process ends
// (also by a kill). Another handle, in this process or another, conflicts: with an exclusive lock on
// an overlapping range, or with any lock when an exclusive one is asked. A conflict waits, or with
// LOCKFILE_FAIL_IMMEDIATELY fails with ERROR_LOCK_VIOLATION. A shared lock needs a handle with read
// access, an exclusive one write access. The range starts at lpOverlapped's offset
// (NULL: at 0). Only programs that ask for locks see them: reads and writes are never refused.
BOOL LockFileEx(HANDLE hFile, DWORD dwFlags, DWORD dwReserved, DWORD nNumberOfBytesToLockLow,
                DWORD nNumberOfBytesToLockHigh, LPOVERLAPPED lpOverlapped);
BOOL UnlockFileEx(HANDLE hFile, DWORD dwReserved, DWORD nNumberOfBytesToUnlockLow,
                  DWORD nNumberOfBytesToUnlockHigh, LPOVERLAPPED lpOverlapped);
BOOL DeleteFileA(LPCSTR lpFileName);
// Fails with ERROR_ALREADY_EXISTS when the new name exists; moves files across file systems by copying.
BOOL MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName);
BOOL MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags);
BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists);
DWORD GetFileAttributesA(LPCSTR lpFileName);
BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
BOOL RemoveDirectoryA(LPCSTR lpPathName);
HFILE OpenFile(LPCSTR lpFileName, LPOFSTRUCT lpReOpenBuff, UINT uStyle);

// The buffer functions return the length without the terminator, or the size needed (with it) when the
// buffer is too small.
DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer);
// Creates "<path>/<first 3 chars of prefix><4 hex digits>.TMP" exclusively and returns its number. A
// number that is taken is skipped, so the name returned never belonged to another file. lpTempFileName
// takes MAX_PATH bytes; 0 on failure.
UINT GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName);
// The same without the MAX_PATH limit.
UINT OrvaCreateTempFile(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, std::string& strName);
// Free space of the file system that holds the folder (NULL: the current folder).
BOOL GetDiskFreeSpaceA(LPCSTR lpRootPathName, LPDWORD lpSectorsPerCluster, LPDWORD lpBytesPerSector,
                       LPDWORD lpNumberOfFreeClusters, LPDWORD lpTotalNumberOfClusters);
BOOL GetDiskFreeSpaceExA(LPCSTR lpDirectoryName, PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                         PULARGE_INTEGER lpTotalNumberOfBytes, PULARGE_INTEGER lpTotalNumberOfFreeBytes);
// Tests stand in a small disk: every file system reports at most this many free bytes (0: no limit).
void OrvaSetDiskFreeLimit(ULONGLONG nBytes);
DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);
BOOL SetCurrentDirectoryA(LPCSTR lpPathName);
// Wildcards '*' and '?' in the last component, matched without regard to case; "*.*" matches every name.
HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData);
BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData);
BOOL FindClose(HANDLE hFindFile);
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);

#define CreateFile CreateFileA
#define DeleteFile DeleteFileA
#define MoveFile MoveFileA
#define MoveFileEx MoveFileExA
#define CopyFile CopyFileA
#define GetFileAttributes GetFileAttributesA
#define CreateDirectory CreateDirectoryA
#define RemoveDirectory RemoveDirectoryA
#define GetTempPath GetTempPathA
#define GetTempFileName GetTempFileNameA
#define GetDiskFreeSpace GetDiskFreeSpaceA
#define GetDiskFreeSpaceEx GetDiskFreeSpaceExA
#define GetCurrentDirectory GetCurrentDirectoryA
#define SetCurrentDirectory SetCurrentDirectoryA
#define FindFirstFile FindFirstFileA
#define FindNextFile FindNextFileA
#define GetModuleFileName GetModuleFileNameA

// The C runtime's folder calls.
char* _getcwd(char* buffer, int maxlen);
int _chdir(const char* dirname);
int _access(const char* path, int mode);  // mode 0 existence, 2 write, 4 read, 6 both

// FILETIME counts 100-ns ticks since 1601-01-01 UTC.
FILETIME OrvaUnixTimeToFileTime(LONGLONG nSeconds, LONG nNanoseconds);
LONGLONG OrvaFileTimeToUnixTime(const FILETIME& ft);

// Paths split and joined with POSIX conventions: the drive is always empty, the folder keeps its trailing
// '/', the extension starts at the last '.' of the name. The C forms take buffers of the _MAX_ sizes.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext);
void OrvaSplitPath(LPCSTR lpPath, std::string* pDir, std::string* pName, std::string* pExt);
std::string OrvaMakePath(LPCSTR lpDir, LPCSTR lpName, LPCSTR lpExt);

// A companion file: the exact path when it exists, else a name of the same folder equal but for case.
BOOL OrvaFindCompanionFile(LPCSTR lpPath, std::string& strFound);
// TRUE when both paths lead to one file (same device and inode); paths of missing files compare resolved.
BOOL OrvaSameFile(LPCSTR lpPath1, LPCSTR lpPath2);
// TRUE when both paths lie on one disk (same device); a missing file counts by its folder.
BOOL OrvaSameDisk(LPCSTR lpPath1, LPCSTR lpPath2);

// Test hook: makes the file calls of every thread fail as a full or failing disk would, until the next
// call disarms it (a default OrvaFileFaults). Only files whose path contains strPathPart are touched.
// The counts start at 1 with the next matching call.
struct OrvaFileFaults {
  std::string strPathPart;   // empty: every file
  LONGLONG nFreeBytes = -1;  // space left on the disk; growth beyond it fails with ERROR_DISK_FULL; -1 none
  int nFailWrite = 0;        // this WriteFile fails with dwWriteError, writing nothing
  DWORD dwWriteError = ERROR_WRITE_FAULT;  // ERROR_WRITE_PROTECT: as on a read-only disk
  bool bLaterWritesFail = false;           // every write after the nFailWrite-th fails too
  int nFailRead = 0;                       // this ReadFile fails with ERROR_READ_FAULT
  int nFailClose = 0;    // this CloseHandle of a file closes it and fails with ERROR_WRITE_FAULT
  int nKillAtWrite = 0;  // this WriteFile ends the process with SIGKILL before it writes (as kill -9)
  int nKillAtMove = 0;   // this MoveFileEx ends the process with SIGKILL before it renames
  // A write-protected folder (ERROR_ACCESS_DENIED, as EACCES): no file is made, renamed into or out of,
  // or deleted directly in it; its existing files are still read and written. Any path; empty: none.
  std::string strRefuseNewFilesIn;
  // Files the user may not write, as a file of mode 444 or another user's is for an ordinary user (root
  // ignores modes): opening them for writing fails with ERROR_ACCESS_DENIED, GetFileAttributes shows
  // FILE_ATTRIBUTE_READONLY and _access for writing fails. They are known by identity when the hook is
  // armed, so a renamed one stays protected; renaming and deleting them is their folder's matter.
  std::vector<std::string> writeProtected;
  // OrvaCachedBytes and OrvaCachedRanges find nothing in the system's cache, as after a restart, but what
  // OrvaPrefetchFile was asked for (through any handle).
  bool bUncached = false;
  // With bUncached: what OrvaPrefetchFile is asked for never stays in the cache either.
  bool bPrefetchLost = false;
};
void OrvaSetFileFaults(const OrvaFileFaults& faults);
