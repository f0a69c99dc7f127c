/*
 * Implements a file object over Win32-style handle calls, and a second one that keeps its bytes in
 * memory behind the same interface. Open turns the flag word into CreateFileA arguments and
 * records the absolute path; the other handle methods work on the stored handle and, when a system
 * call fails, throw a file exception built from GetLastError and that path. The memory version
 * overrides the data methods and keeps a position, a file size and a buffer size instead. Both
 * hold an ownership flag that decides what their destructors release.
 */
#include "platform/afx/File.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

IMPLEMENT_DYNAMIC(CFile, CObject)
IMPLEMENT_DYNAMIC(CMemFile, CFile)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

namespace {

CString AbsolutePath(LPCSTR lpszFileName)
{
  // The error_code overload keeps absolute() from reporting its failure by throwing; the name is
  // then kept as given. lexically_normal works on the text alone, so "/work/../a.txt" becomes
  // "/a.txt" without consulting the disk.
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(lpszFileName, ec);
  return ec ? CString(lpszFileName) : CString(p.lexically_normal().string());
}

}  // namespace

CFile::CFile() : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {}

// The handle stays the caller's: with m_bCloseOnDelete FALSE the destructor leaves it open, though
// an explicit Close or Abort still closes it.
CFile::CFile(HANDLE hFile) : m_hFile(hFile), m_bCloseOnDelete(FALSE) {}

// Open fills a local exception object, and its cause, error code and name are then passed on to
// the throwing helper, so the caller sees the same details either way.
CFile::CFile(LPCSTR lpszFileName, UINT nOpenFlags) : CFile()
{
  CFileException e;
  if (!Open(lpszFileName, nOpenFlags, &e)) AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

// Uses Abort rather than Close because Close can throw, and an exception leaving a destructor ends
// the program.
CFile::~CFile()
{
  if (m_hFile != hFileNull && m_bCloseOnDelete) Abort();
}

BOOL CFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
  m_bCloseOnDelete = FALSE;
  m_hFile = hFileNull;
  m_strFileName.Empty();
  if (!lpszFileName || !*lpszFileName) {
    if (pError) {
      pError->m_cause = CFileException::badPath;
      pError->m_lOsError = ERROR_PATH_NOT_FOUND;
      pError->m_strFileName = lpszFileName;
    }
    return FALSE;
  }
  m_strFileName = AbsolutePath(lpszFileName);

  DWORD dwAccess;
  // The low two bits select the access, bits 4 to 6 the sharing. For example 0x22 gives 2, read
  // and write, and 0x20, which lets others open the file for reading only.
  switch (nOpenFlags & 3) {
    case modeRead:
      dwAccess = GENERIC_READ;
      break;
    case modeWrite:
      dwAccess = GENERIC_WRITE;
      break;
    default:
      dwAccess = GENERIC_READ | GENERIC_WRITE;
      break;
  }
  DWORD dwShare;
  // The flags say what others are denied, while CreateFileA takes what they are allowed, so
  // denying writes becomes FILE_SHARE_READ. shareCompat (0) lands in the default and shares both
  // ways.
  switch (nOpenFlags & 0x70) {
    case shareExclusive:
      dwShare = 0;
      break;
    case shareDenyWrite:
      dwShare = FILE_SHARE_READ;
      break;
    case shareDenyRead:
      dwShare = FILE_SHARE_WRITE;
      break;
    default:
      dwShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
      break;
  }
  DWORD dwCreate = OPEN_EXISTING;
  // modeCreate alone empties an existing file; with modeNoTruncate its contents are kept.
  // modeNoTruncate without modeCreate changes nothing, and a missing file is then an error.
  if (nOpenFlags & modeCreate) dwCreate = (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;

  HANDLE h = CreateFileA(lpszFileName, dwAccess, dwShare, nullptr, dwCreate, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    if (pError) {
      LONG err = (LONG)GetLastError();
      pError->m_lOsError = err;
      pError->m_cause = CFileException::OsErrorToException(err);
      pError->m_strFileName = lpszFileName;
    }
    return FALSE;
  }
  m_hFile = h;
  m_bCloseOnDelete = TRUE;
  return TRUE;
}

// May return fewer bytes than asked for; 0 for a non-zero count means the end of the file.
UINT CFile::Read(void* lpBuf, UINT nCount)
{
  if (nCount == 0) return 0;
  DWORD dwRead = 0;
  if (!ReadFile(m_hFile, lpBuf, nCount, &dwRead, nullptr))
    CFileException::ThrowOsError((LONG)GetLastError(), m_strFileName);
  return dwRead;
}

void CFile::Write(const void* lpBuf, UINT nCount)
{
  if (nCount == 0) return;
  DWORD dwWritten = 0;
  if (!WriteFile(m_hFile, lpBuf, nCount, &dwWritten, nullptr))
    CFileException::ThrowOsError((LONG)GetLastError(), m_strFileName);
  // A write that succeeds but stores too few bytes is reported as a full disk, so a normal return
  // means that all nCount bytes were accepted.
  if (dwWritten != nCount) AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, m_strFileName);
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
  // The offset travels as two 32-bit halves, and high comes back holding the upper half of the new
  // position. For lOff = -1 both halves are -1, which keeps the sign.
  LONG high = (LONG)(lOff >> 32);
  DWORD low = SetFilePointer(m_hFile, (LONG)(DWORD)lOff, &high, nFrom);
  // 0xFFFFFFFF is also a legal low half, as at position 0x1FFFFFFFF, so only the last error tells
  // a failure from a valid result.
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR)
    CFileException::ThrowOsError((LONG)GetLastError(), m_strFileName);
  return ((ULONGLONG)(DWORD)high << 32) | low;
}

ULONGLONG CFile::GetPosition() const
{
  LONG high = 0;
  DWORD low = SetFilePointer(m_hFile, 0, &high, FILE_CURRENT);
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR)
    CFileException::ThrowOsError((LONG)GetLastError(), m_strFileName);
  return ((ULONGLONG)(DWORD)high << 32) | low;
}

ULONGLONG CFile::GetLength() const
{
  DWORD high = 0;
  DWORD low = GetFileSize(m_hFile, &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)
    CFileException::ThrowOsError((LONG)GetLastError(), m_strFileName);
  return ((ULONGLONG)high << 32) | low;
}

// The file ends where the pointer stands, so the pointer is moved first; it is left at the new end
// afterwards.
void CFile::SetLength(ULONGLONG dwNewLen)
{
  Seek((LONGLONG)dwNewLen, begin);
  if (!SetEndOfFile(m_hFile)) CFileException::ThrowOsError((LONG)GetLastError(), m_strFileName);
}

void CFile::Flush()
{
  if (m_hFile == hFileNull) return;
  if (!FlushFileBuffers(m_hFile)) CFileException::ThrowOsError((LONG)GetLastError(), m_strFileName);
}

void CFile::Close()
{
  BOOL bError = FALSE;
  LONG err = 0;
  if (m_hFile != hFileNull && !CloseHandle(m_hFile)) {
    bError = TRUE;
    // The error code is saved before anything else can change it. The handle is forgotten even on
    // failure, so it is not closed twice, and the name is cleared only after the throw has had its
    // use of it.
    err = (LONG)GetLastError();
  }
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  if (bError) CFileException::ThrowOsError(err, m_strFileName);
  m_strFileName.Empty();
}

void CFile::Abort()
{
  if (m_hFile != hFileNull) CloseHandle(m_hFile);
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  m_strFileName.Empty();
}

CString CFile::GetFileName() const
{
  // With no slash ReverseFind gives -1 and Mid(0) returns the whole name.
  int slash = m_strFileName.ReverseFind('/');
  return m_strFileName.Mid(slash + 1);
}

CString CFile::GetFileTitle() const
{
  CString name = GetFileName();
  int dot = name.ReverseFind('.');
  // Only the last extension goes: "a.tar.gz" gives "a.tar", and ".profile" gives an empty title.
  return dot >= 0 ? name.Left(dot) : name;
}

BOOL CFile::GetStatus(CFileStatus& rStatus) const
{
  BY_HANDLE_FILE_INFORMATION info;
  if (m_hFile == hFileNull || !GetFileInformationByHandle(m_hFile, &info)) return FALSE;
  rStatus.m_ctime = CTime(info.ftCreationTime);
  rStatus.m_atime = CTime(info.ftLastAccessTime);
  rStatus.m_mtime = CTime(info.ftLastWriteTime);
  rStatus.m_size = ((ULONGLONG)info.nFileSizeHigh << 32) | info.nFileSizeLow;
  // FILE_ATTRIBUTE_NORMAL is mapped to 0 to match CFile::normal; attribute bits above the low byte
  // are dropped.
  rStatus.m_attribute = (BYTE)(info.dwFileAttributes == FILE_ATTRIBUTE_NORMAL ? 0 : info.dwFileAttributes);
  rStatus.m_szFullName = m_strFileName;
  return TRUE;
}

BOOL CFile::GetStatus(LPCSTR lpszFileName, CFileStatus& rStatus)
{
  if (!lpszFileName || !*lpszFileName) return FALSE;
  struct statx sx;
  if (::statx(AT_FDCWD, lpszFileName, 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return FALSE;
  DWORD attr = GetFileAttributesA(lpszFileName);
  rStatus.m_szFullName = AbsolutePath(lpszFileName);
  rStatus.m_size = sx.stx_size;
  rStatus.m_attribute = (BYTE)(attr == FILE_ATTRIBUTE_NORMAL || attr == INVALID_FILE_ATTRIBUTES ? 0 : attr);
  rStatus.m_mtime = CTime((time_t)sx.stx_mtime.tv_sec);
  rStatus.m_atime = CTime((time_t)sx.stx_atime.tv_sec);
  // Not every file system records a creation time; the mask tells whether it was filled in, and
  // the modification time stands in when it was not.
  rStatus.m_ctime = CTime((time_t)((sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime).tv_sec);
  return TRUE;
}

void CFile::Rename(LPCSTR lpszOldName, LPCSTR lpszNewName)
{
  if (!MoveFileA(lpszOldName, lpszNewName)) CFileException::ThrowOsError((LONG)GetLastError(), lpszOldName);
}

void CFile::Remove(LPCSTR lpszFileName)
{
  if (!DeleteFileA(lpszFileName)) CFileException::ThrowOsError((LONG)GetLastError(), lpszFileName);
}

CMemFile::CMemFile(UINT nGrowBytes) : m_nGrowBytes(nGrowBytes) {}

CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) : m_nGrowBytes(nGrowBytes)
{
  Attach(lpBuffer, nBufferSize, nGrowBytes);
}

CMemFile::~CMemFile()
{
  Close();
}

// Without growth the buffer is taken as a complete file: 100 bytes give length 100. With growth it
// is only starting capacity, so the length is 0 and writing begins at its first byte. The caller
// keeps ownership in both cases.
void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes)
{
  Close();
  m_lpBuffer = lpBuffer;
  m_nBufferSize = nBufferSize;
  m_nFileSize = nGrowBytes == 0 ? nBufferSize : 0;
  m_nGrowBytes = nGrowBytes;
  m_nPosition = 0;
  m_bAutoDelete = FALSE;
}

// Sizes are zeroed here, so a caller who needs the length must ask for it first.
BYTE* CMemFile::Detach()
{
  BYTE* p = m_lpBuffer;
  m_lpBuffer = nullptr;
  m_nBufferSize = m_nFileSize = m_nPosition = 0;
  m_bAutoDelete = TRUE;
  return p;
}

void CMemFile::GrowFile(size_t nNewLen)
{
  if (nNewLen <= m_nBufferSize) return;
  if (m_nGrowBytes == 0) AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL);
  size_t newSize = m_nBufferSize;
  while (newSize < nNewLen) {
    // Grows by half the buffer or by m_nGrowBytes, whichever is larger, to keep reallocations few.
    // With 1024, a 4096-byte buffer asked for 5000 becomes 6144. If the sum would overflow, the
    // exact length is used.
    size_t step = std::max<size_t>(m_nGrowBytes, newSize / 2);
    newSize = newSize > SIZE_MAX - step ? nNewLen : newSize + step;
  }
  BYTE* p;
  if (m_bAutoDelete) {
    p = static_cast<BYTE*>(std::realloc(m_lpBuffer, newSize));
  } else {
    // A caller's buffer is copied into one of our own.
    p = static_cast<BYTE*>(std::malloc(newSize));
    if (p && m_lpBuffer) std::memcpy(p, m_lpBuffer, m_nFileSize);
  }
  // Checked before the members change: when realloc fails the old block is still valid and still
  // held by m_lpBuffer.
  if (!p) AfxThrowMemoryException();
  m_lpBuffer = p;
  m_nBufferSize = newSize;
  m_bAutoDelete = TRUE;
}

UINT CMemFile::Read(void* lpBuf, UINT nCount)
{
  // Seek may have put the position past the end; without this test the unsigned subtraction below
  // would wrap.
  if (m_nPosition >= m_nFileSize) return 0;
  size_t n = std::min<size_t>(nCount, m_nFileSize - m_nPosition);
  std::memcpy(lpBuf, m_lpBuffer + m_nPosition, n);
  m_nPosition += n;
  return (UINT)n;
}

void CMemFile::Write(const void* lpBuf, UINT nCount)
{
  if (nCount == 0) return;
  size_t end = m_nPosition + nCount;
  // Comes before any change of position or size, so a failed growth leaves the file as it was.
  GrowFile(end);
  // Zeroes the gap left by a seek past the end: with size 10 and position 100, bytes 10 to 99 are
  // cleared.
  if (m_nPosition > m_nFileSize) std::memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
  std::memcpy(m_lpBuffer + m_nPosition, lpBuf, nCount);
  m_nPosition = end;
  m_nFileSize = std::max(m_nFileSize, end);
}

ULONGLONG CMemFile::Seek(LONGLONG lOff, UINT nFrom)
{
  LONGLONG base = nFrom == begin ? 0 : nFrom == current ? (LONGLONG)m_nPosition : (LONGLONG)m_nFileSize;
  // Going past the end is allowed and allocates nothing until a write. Going before the start is
  // not: from position 40, an offset of -50 relative to current throws and leaves the position
  // alone.
  if (nFrom > end || base + lOff < 0) AfxThrowFileException(CFileException::badSeek, ERROR_NEGATIVE_SEEK);
  m_nPosition = (size_t)(base + lOff);
  return m_nPosition;
}

// Shrinking keeps the buffer and pulls the position back if it lies beyond the new end; extending
// adds zeros and leaves the position alone.
void CMemFile::SetLength(ULONGLONG dwNewLen)
{
  if (dwNewLen > m_nFileSize) {
    GrowFile((size_t)dwNewLen);
    std::memset(m_lpBuffer + m_nFileSize, 0, (size_t)dwNewLen - m_nFileSize);
  }
  m_nFileSize = (size_t)dwNewLen;
  m_nPosition = std::min(m_nPosition, m_nFileSize);
}

// A caller's buffer is only let go, not freed. Resetting the pointer and flag makes a repeated
// Close harmless and lets Attach start from a clean state.
void CMemFile::Close()
{
  if (m_bAutoDelete) std::free(m_lpBuffer);
  m_lpBuffer = nullptr;
  m_nBufferSize = m_nFileSize = m_nPosition = 0;
  m_bAutoDelete = TRUE;
}
