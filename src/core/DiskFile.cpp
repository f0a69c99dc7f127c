/*
 * Keeps a file of bytes behind an int position, so no file may pass 2147483647 bytes. Read, Write,
 * Seek and Truncate work on the system handle, which may be parked (closed between calls): Unpark
 * reopens it, and the call that reopened it parks it again. A failure clears m_bStatus, after
 * which Read, Write and Seek return -1 until Open, Close or AcceptRewrite sets it again.
 * Read-ahead leaves the system pointer beyond m_nPosition, so DropBuffer must run before anything
 * else uses that pointer. Changes made between BeginEdit and EndEdit are covered by a mark from
 * which a half-finished change can be put back.
 */
#include "core/DiskFile.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/TempFolderLock.h"
#include "core/WorkRecords.h"
#include "platform/afx/Exception.h"
#include "platform/afx/Time.h"
#include "platform/base/Files.h"
#include "platform/base/Memory.h"
#include "platform/base/ProgramFolder.h"
#include "platform/base/TemporaryChange.h"
#include "resources/resource.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"

namespace {

CString InitialTempFolder()
{
  char buf[MAX_PATH];
  // A return of 0 is a failure and one of sizeof(buf) or more is the space that would be needed,
  // with nothing usable in buf; both take the fixed folder.
  DWORD n = GetTempPathA(sizeof(buf), buf);
  return (n > 0 && n < sizeof(buf)) ? CString(buf) : CString("/tmp/");
}

const DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
// Positions and lengths are kept as int, and SeekSystem passes SetFilePointer a signed 32-bit
// offset without its high half, so this is the last position either can hold.
const LONGLONG kLimit = 0x7FFFFFFF;

}  // namespace

BOOL g_bShowFileErrors = TRUE;
CString g_strTempFolder = InitialTempFolder();
int g_nTempFileCounter = 0;

CDiskFile::CDiskFile()
{
  m_hBuffer = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, readAheadSize);
  if (!m_hBuffer) AfxThrowMemoryException();
  m_pBuffer = (BYTE*)GlobalLock(m_hBuffer);
}

// By now the derived part is gone and Close runs the base version, so a derived class must finish
// its own closing work in its own destructor.
CDiskFile::~CDiskFile()
{
  if (m_nState & stateHandle) Close();
  if (m_hBuffer) {
    GlobalUnlock(m_hBuffer);
    GlobalFree(m_hBuffer);
  }
  // Reached with a name when Close did not delete the file, as with a parked one that has no
  // handle; after a deletion Close has emptied the name.
  if (m_bDeleteOnClose && !m_strName.IsEmpty() && FileExists(m_strName)) DeleteFileA(m_strName);
}

// Takes the cause from GetLastError, so a caller must let no other system call come between the
// failure and this one.
void CDiskFile::ReportError(UINT nStringId)
{
  const DWORD dwError = GetLastError();
  if (!g_bShowFileErrors) return;
  if (ReportFullTempFolder(dwError)) return;
  CString strText;
  strText.Format((LPCSTR)LoadProgramString(nStringId), GetShownName(dwError));
  // A file that could not be made was refused by its folder, which is named.
  const BOOL bNew = IsWriteRefused(dwError) && ::GetFileAttributesA(m_strName) == INVALID_FILE_ATTRIBUTES;
  ErrorBox(bNew ? WithFolderCause(strText, dwError, m_strName) : WithCause(strText, dwError));
  SetLastError(dwError);  // the caller may still tell the failures apart
}

// The end comes as LONGLONG because the sum may not fit an int: 1000 bytes at 2147483000 would end
// at 2147484000 and are refused. The refusal also clears m_bStatus.
BOOL CDiskFile::CheckLimit(LONGLONG nEnd)
{
  if (nEnd <= kLimit) return TRUE;
  m_bStatus = FALSE;
  ReportTooLarge();
  return FALSE;
}

void CDiskFile::ReportTooLarge()
{
  if (g_bShowFileErrors) ErrorBox(LoadProgramString(IDS_FILE_TOO_LARGE) + "\n" + m_strName);
}

// Moves only the system pointer; m_nPosition is the caller's to set. As positions stop at kLimit,
// INVALID_SET_FILE_POINTER (0xFFFFFFFF) can only mean failure.
BOOL CDiskFile::SeekSystem(LONGLONG nPosition)
{
  if (nPosition < 0 || nPosition > kLimit) return FALSE;
  return SetFilePointer(m_hFile, (LONG)nPosition, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER;
}

// After a read of 100 bytes at 0 that fetched 4000 more, the system pointer is at 4100 while
// m_nPosition is 100. This puts it back to 100, or, when parked, the position the next Unpark will
// seek to.
void CDiskFile::DropBuffer()
{
  if (m_bBufferHolds && m_nBytesLeft > 0) {
    if (m_nState & stateHandle)
      SeekSystem(m_nPosition);
    else
      m_nSavedPosition = m_nPosition;
  }
  m_bBufferHolds = FALSE;
  m_nBytesLeft = 0;
  m_nReadIndex = 0;
}

// TRUE means that this very call opened the handle, and so must park it again. FALSE covers a
// handle already open as well as a failure; callers look at m_bStatus to learn that the file
// changed on disk.
BOOL CDiskFile::Unpark()
{
  if (!(m_nState & stateOpened) || (m_nState & stateHandle)) return FALSE;
  // A reopening never creates the file: one that went away meanwhile stays missing.
  DWORD dwAccess = (m_nMode & 3) ? (GENERIC_READ | GENERIC_WRITE) : GENERIC_READ;
  HANDLE h = CreateFileA(m_strName, dwAccess, kShare, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    m_hFile = nullptr;
    return FALSE;
  }
  BY_HANDLE_FILE_INFORMATION info;
  // The file must still have the volume, index, size and write time that Park noted. Without such
  // a note, as after Open or AcceptRewrite, whatever lies under the name is accepted.
  if (m_bParkedKnown &&
      (!GetFileInformationByHandle(h, &info) || info.dwVolumeSerialNumber != m_parked.dwVolume ||
       info.nFileIndexHigh != m_parked.dwIndexHigh || info.nFileIndexLow != m_parked.dwIndexLow ||
       info.nFileSizeHigh != m_parked.dwSizeHigh || info.nFileSizeLow != m_parked.dwSizeLow ||
       std::memcmp(&info.ftLastWriteTime, &m_parked.ftWrite, sizeof(FILETIME)) != 0)) {
    // Another program changed or replaced the file: what this object knows of it no longer holds.
    CloseHandle(h);
    m_hFile = nullptr;
    // An object that has failed before does not report the change again.
    if (m_bStatus) ReportError(IDS_FILE_CHANGED_ON_DISK);
    m_bStatus = FALSE;
    return FALSE;
  }
  m_hFile = h;
  SeekSystem(m_nSavedPosition);
  m_nState |= stateHandle;
  return TRUE;
}

// Clears only stateHandle; stateOpened stays and is what lets Unpark reopen the file.
void CDiskFile::Park()
{
  if (!(m_nState & stateHandle)) return;
  BY_HANDLE_FILE_INFORMATION info;
  m_bParkedKnown = GetFileInformationByHandle(m_hFile, &info);
  if (m_bParkedKnown)
    m_parked = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow,
                info.nFileSizeHigh,        info.nFileSizeLow,   info.ftLastWriteTime};
  // This is the system pointer, not m_nPosition: with bytes read ahead it lies m_nBytesLeft
  // further on, which is where the next ReadFile must go on. The buffer stays usable while parked.
  m_nSavedPosition = (int)SetFilePointer(m_hFile, 0, nullptr, FILE_CURRENT);
  CloseHandle(m_hFile);
  m_hFile = nullptr;
  m_nState &= ~stateHandle;
}

// Closes the handle without Park, which would note the file's present state; with the note
// dropped, Unpark takes the rewritten file as it is. Also lifts an earlier failure.
void CDiskFile::AcceptRewrite()
{
  if (!(m_nState & stateOpened)) return;
  if (m_nState & stateHandle) {
    m_nSavedPosition = (int)SetFilePointer(m_hFile, 0, nullptr, FILE_CURRENT);
    CloseHandle(m_hFile);
    m_hFile = nullptr;
    m_nState &= ~stateHandle;
  }
  m_bParkedKnown = FALSE;
  m_bStatus = TRUE;
  m_bBufferHolds = FALSE;
  m_nBytesLeft = 0;
  if (!m_bParking) Unpark();
}

BOOL CDiskFile::Open(LPCSTR lpszName, UINT nMode)
{
  CString strName = lpszName ? lpszName : "";
  m_bParkedKnown = FALSE;
  // A file still open here is closed without Close, so m_bDeleteOnClose does not delete it.
  if (m_nState & stateHandle) {
    CloseHandle(m_hFile);
    m_hFile = nullptr;
    m_nState &= ~stateHandle;
  }
  DWORD dwAccess = (nMode & 3) ? (GENERIC_READ | GENERIC_WRITE) : GENERIC_READ;
  // A missing file is created only for writing; reading never leaves an empty file behind.
  DWORD dwDisposition =
    (nMode & DISKFILE_MODE_CREATE) ? CREATE_ALWAYS : ((nMode & 3) ? OPEN_ALWAYS : OPEN_EXISTING);
  HANDLE h = CreateFileA(strName, dwAccess, kShare, nullptr, dwDisposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  m_bBufferHolds = FALSE;
  m_nBytesLeft = 0;
  if (h == INVALID_HANDLE_VALUE) {
    // ReportError reads m_strName, so the name that failed stands there for the message, and the
    // former one is put back afterwards.
    CString strKept = m_strName;
    m_strName = strName;
    ReportError(IDS_CANT_OPEN_FILE);
    m_strName = strKept;
    m_nState = 0;
    m_bStatus = FALSE;
    m_hFile = nullptr;
    return FALSE;
  }
  // A test adopts neither the name, the mode nor the position of the file, but a disposition that
  // creates or empties it has already taken effect.
  if (nMode & DISKFILE_MODE_TEST) {
    CloseHandle(h);
    return TRUE;
  }
  m_hFile = h;
  m_nState = stateHandle | stateOpened;
  m_strName = strName;
  m_bEditBroken = m_bEditMarkVoided = FALSE;
  m_bStatus = TRUE;
  // The mode is kept for Unpark and Recreate; without the create bit it tells only the access, and
  // Recreate adds the bit again.
  m_nMode = nMode & ~DISKFILE_MODE_CREATE;
  m_nPosition = 0;
  m_nSavedPosition = 0;
  // GetSize64 asks the system only when m_bStatus and stateOpened are set, so this must follow the
  // lines above; otherwise it would return the size of the former file.
  LONGLONG nSize = GetSize64();
  // A file over the limit keeps its handle but has m_bStatus cleared, so Read, Write and Seek
  // refuse it and Close still releases it.
  if (nSize > kLimit) {
    m_bStatus = FALSE;
    ReportTooLarge();
    return FALSE;
  }
  m_nCachedSize = (int)nSize;
  if (m_bParking) Park();
  return TRUE;
}

// Makes an empty file with a name not in use and returns that name, or an empty string on failure.
// The file exists on return, which is what reserves the name.
CString CDiskFile::MakeTempFileName(LPCSTR lpszExt)
{
  // While this copy lives, another one starting does not take its files for leftovers.
  CTempFolderLock::Hold(g_strTempFolder);
  for (int nAttempt = 0; nAttempt < 1000; ++nAttempt) {
    std::string strTmp;
    UINT nNumber = OrvaCreateTempFile(g_strTempFolder, "orva", (UINT)g_nTempFileCounter++, strTmp);
    if (nNumber == 0) {
      ReportTempFolderFailure();
      return CString();
    }
    if (!lpszExt) return strTmp;
    // Everything after the last dot is replaced: "a.b" with the extension "x" gives "a.x".
    std::string strName = strTmp.substr(0, strTmp.rfind('.') + 1) + lpszExt;
    // CREATE_NEW fails when the name exists, so another file is not taken over; only that failure
    // goes on to the next number.
    HANDLE h = CreateFileA(strName.c_str(), GENERIC_WRITE, kShare, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    // Taken before DeleteFileA, which may set an error of its own.
    DWORD dwError = GetLastError();
    DeleteFileA(strTmp.c_str());
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
      return strName;
    }
    if (dwError != ERROR_FILE_EXISTS) {
      SetLastError(dwError);
      ReportTempFolderFailure();
      return CString();
    }
  }
  return CString();
}

void CDiskFile::ReportTempFolderFailure()
{
  const DWORD dwError = GetLastError();
  if (!g_bShowFileErrors) return;
  CString strText;
  strText.Format((LPCSTR)LoadProgramString(IDS_TEMP_FOLDER_FAILED), (LPCSTR)g_strTempFolder);
  ErrorBox(WithCause(strText, dwError) + "\n" + LoadProgramString(IDS_TEMP_FOLDER_CHOOSE));
  SetLastError(dwError);
}

// A temporary file that grew too large is named itself, since the limit it met is its own and not
// that of the file the user knows.
LPCSTR CDiskFile::GetShownName(DWORD dwError) const
{
  if (dwError == ERROR_FILE_TOO_LARGE && CTempFolderLock::IsTempName(m_strName, g_strTempFolder))
    return m_strName;
  return GetShownName();
}

// TRUE when it has shown the message, and ReportError then stops. It applies only when a temporary
// file filled a disk other than that of the file shown to the user; on the same disk the ordinary
// message already points to the right place.
BOOL CDiskFile::ReportFullTempFolder(DWORD dwError) const
{
  if (!IsDiskFull(dwError) || m_strShownName.IsEmpty() ||
      !CTempFolderLock::IsTempName(m_strName, g_strTempFolder) || OrvaSameDisk(m_strName, m_strShownName))
    return FALSE;
  ErrorBox(LoadProgramString(IDS_NO_SPACE_FOR_TEMP) + "\n" + g_strTempFolder);
  SetLastError(dwError);
  return TRUE;
}

// Open is virtual, so a derived class sets up its own contents in the new file. The create bit
// only empties the file that MakeTempFileName has made.
BOOL CDiskFile::OpenTemp()
{
  const CString strName = MakeTempFileName(nullptr);
  return !strName.IsEmpty() && Open(strName, DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE);
}

int CDiskFile::Close()
{
  // Must come first: it may still move the system pointer, which needs the handle.
  DropBuffer();
  int nResult;
  if (m_nState & stateHandle) {
    m_nSavedPosition = m_nPosition;
    BOOL bClosed = CloseHandle(m_hFile);
    m_hFile = nullptr;
    // As stateOpened stays, a later Read, Write or Seek reopens the file through Unpark at the
    // saved position.
    m_nState &= ~stateHandle;
    if (!bClosed) {
      ReportError(IDS_ERROR_CLOSING_FILE);
      m_bStatus = FALSE;
      return 0;
    }
    m_bStatus = TRUE;
    if (m_bDeleteOnClose && !m_strName.IsEmpty() && FileExists(m_strName)) {
      DeleteFileA(m_strName);
      m_strName.Empty();
      // A deleted file must not be reopened, so stateOpened goes as well.
      m_nState = 0;
    }
    nResult = 1;
  } else {
    nResult = (m_nState & stateOpened) ? 1 : 0;
  }
  m_hFile = nullptr;
  return nResult;
}

// Without an open handle Close deletes nothing; the flag then leaves the deletion to the
// destructor.
int CDiskFile::CloseAndDelete()
{
  m_bDeleteOnClose = TRUE;
  return Close();
}

BOOL CDiskFile::Delete()
{
  if (m_strName.IsEmpty()) return TRUE;
  // The handle was opened without delete sharing, so Windows would refuse the deletion while it is
  // open.
  Close();
  OFSTRUCT of;
  return OpenFile(m_strName, &of, OF_DELETE) != HFILE_ERROR;
}

BOOL CDiskFile::Recreate()
{
  if (m_strName.IsEmpty()) return TRUE;
  CString strName = m_strName;
  BOOL bDelete = m_bDeleteOnClose;
  m_bDeleteOnClose = FALSE;  // emptying a temporary file must not delete it
  Close();
  m_bDeleteOnClose = bDelete;
  return Open(strName, m_nMode | DISKFILE_MODE_CREATE);
}

// Returns the bytes read, fewer at the end of the file and 0 beyond it, or -1. With 500 bytes
// buffered, a request for 200 is copied from the buffer, while one for 800 takes the 500 and reads
// 300 from the file.
int CDiskFile::Read(void* pBuffer, int nCount)
{
  if (!m_bStatus || !(m_nState & stateOpened)) return -1;
  if (nCount <= 0) return 0;
  BYTE* pOut = (BYTE*)pBuffer;
  // On this path a failed ReadFile gives -1 without a message and leaves m_bStatus set, so the
  // next call tries again.
  if (!m_bReadAhead) {
    BOOL bReopened = Unpark();
    if (!m_bStatus) return -1;  // the file changed on disk
    DWORD dwRead = 0;
    BOOL bOk = ReadFile(m_hFile, pOut, (DWORD)nCount, &dwRead, nullptr);
    if (bOk) m_nPosition += (int)dwRead;
    if (bReopened && m_bParking) Park();
    return bOk ? (int)dwRead : -1;
  }
  // Strictly more, so that this path never leaves an empty buffer marked as holding; a request for
  // exactly the rest goes below, where the buffer is given up.
  if (m_bBufferHolds && m_nBytesLeft > nCount) {
    std::memcpy(pOut, m_pBuffer + m_nReadIndex, nCount);
    m_nReadIndex += nCount;
    m_nBytesLeft -= nCount;
    m_nPosition += nCount;
    m_bStatus = TRUE;
    return nCount;
  }
  BOOL bHeldAtStart = m_bBufferHolds && m_nBytesLeft > 0;
  int nFromBuffer = 0;
  if (bHeldAtStart) {
    std::memcpy(pOut, m_pBuffer + m_nReadIndex, m_nBytesLeft);
    nFromBuffer = m_nBytesLeft;
  }
  m_bBufferHolds = FALSE;
  m_nBytesLeft = 0;
  m_nReadIndex = 0;
  // No seek is needed: the system pointer, or the saved one, already stands right behind the
  // buffered bytes.
  BOOL bReopened = Unpark();
  if (!m_bStatus) return -1;
  DWORD dwRead = 0;
  if (nCount > nFromBuffer &&
      !ReadFile(m_hFile, pOut + nFromBuffer, (DWORD)(nCount - nFromBuffer), &dwRead, nullptr)) {
    // The buffered bytes were used up, so the position moves over them and again agrees with the
    // system pointer.
    m_nPosition += nFromBuffer;
    ReportError(IDS_ERROR_READING_FILE);
    m_bStatus = FALSE;
    if (bReopened && m_bParking) Park();
    return -1;
  }
  // Reads ahead only after a full read that took nothing from the buffer: a short one has met the
  // end of the file. A read that drained the buffer leaves the refill to the next one.
  if (!bHeldAtStart && (int)dwRead == nCount) {
    DWORD dwMore = 0;
    if (ReadFile(m_hFile, m_pBuffer, readAheadSize, &dwMore, nullptr) && dwMore > 0) {
      m_nBytesLeft = (int)dwMore;
      m_bBufferHolds = TRUE;
    }
  }
  int nTotal = nFromBuffer + (int)dwRead;
  m_nPosition += nTotal;
  m_bStatus = TRUE;
  if (bReopened && m_bParking) Park();
  return nTotal;
}

// Returns nCount or -1, never a part. With a write window on, only the bytes inside it reach the
// disk, yet the position and the result are as if all had been written.
int CDiskFile::Write(const void* pBuffer, int nCount)
{
  if (!m_bStatus || !(m_nState & stateOpened)) return -1;
  if (nCount <= 0) return 0;
  // Puts the system pointer back to m_nPosition; without it the bytes would land behind those read
  // ahead, and the buffer would go on serving old data.
  DropBuffer();
  BeforeChange((LONGLONG)m_nPosition + nCount);
  BOOL bReopened = Unpark();
  if (!m_bStatus) return -1;
  LONGLONG p = m_nPosition;
  if (!CheckLimit(p + nCount)) {
    if (bReopened && m_bParking) Park();
    return -1;
  }
  const BYTE* pIn = (const BYTE*)pBuffer;
  BOOL bOk = TRUE;
  DWORD dwWritten = 0;
  if (!m_bWindowOn) {
    bOk = WriteFile(m_hFile, pIn, (DWORD)nCount, &dwWritten, nullptr);
  } else {
    // The end is exclusive. With a window of 100 to 200, 50 bytes at 80 give a = 100 and b = 130:
    // 30 bytes are written from pIn + 20, and the pointer then goes to 130.
    LONGLONG a = std::max<LONGLONG>(p, m_nWindowFirst), b = std::min<LONGLONG>(p + nCount, m_nWindowEnd);
    if (a < b) {
      bOk =
        (a == p || SeekSystem(a)) && WriteFile(m_hFile, pIn + (a - p), (DWORD)(b - a), &dwWritten, nullptr);
    }
    if (bOk) bOk = SeekSystem(p + nCount);
  }
  // Kept here because OnBytesChanged, the message and Park below may each change the last error.
  const DWORD dwError = bOk ? ERROR_SUCCESS : GetLastError();
  if (dwWritten > 0) m_bEditWrote = TRUE;
  // Told after a failure too, since part of the bytes may have reached the file.
  OnBytesChanged(p, p + nCount);
  if (!bOk) {
    SetLastError(dwError);
    ReportError(IDS_ERROR_WRITING_FILE);
    m_bStatus = FALSE;
    if (bReopened && m_bParking) Park();
    SetLastError(dwError);
    return -1;
  }
  m_nPosition = (int)(p + nCount);
  m_bStatus = TRUE;
  if (bReopened && m_bParking) Park();
  return nCount;
}

// The offset is added for FILE_END too: -10 in a file of 100 bytes gives 90. A target past the end
// is accepted up to kLimit, and InsertBytes grows the file that way.
int CDiskFile::Seek(int nOffset, int nOrigin)
{
  if (!m_bStatus || !(m_nState & stateOpened)) return -1;
  DropBuffer();
  BOOL bReopened = Unpark();
  // Stays -1 for an unknown origin or an unreadable size, which SeekSystem then refuses.
  LONGLONG nTarget = -1;
  switch (nOrigin) {
    case FILE_BEGIN:
      nTarget = nOffset;
      break;
    case FILE_CURRENT:
      nTarget = (LONGLONG)m_nPosition + nOffset;
      break;
    case FILE_END: {
      DWORD dwHigh = 0;
      DWORD dwLow = GetFileSize(m_hFile, &dwHigh);
      // INVALID_FILE_SIZE is also a possible low half of a real size, so only the last error tells
      // a failure.
      if (dwLow != INVALID_FILE_SIZE || GetLastError() == NO_ERROR)
        nTarget = (LONGLONG)(((ULONGLONG)dwHigh << 32) | dwLow) + nOffset;
      break;
    }
  }
  if (!SeekSystem(nTarget)) {
    ReportError(IDS_ERROR_READING_FILE);
    m_bStatus = FALSE;
    if (bReopened && m_bParking) Park();
    return -1;
  }
  m_nPosition = (int)nTarget;
  m_bStatus = TRUE;
  if (bReopened && m_bParking) Park();
  return m_nPosition;
}

int CDiskFile::GetPosition()
{
  return m_nPosition;
}

// Falls back on the last known size when the file is not open, has failed or cannot be asked.
LONGLONG CDiskFile::GetSize64()
{
  if (!m_bStatus || !(m_nState & stateOpened)) return m_nCachedSize;
  BOOL bReopened = Unpark();
  DWORD dwHigh = 0;
  DWORD dwLow = GetFileSize(m_hFile, &dwHigh);
  LONGLONG nSize = m_nCachedSize;
  if (dwLow != INVALID_FILE_SIZE || GetLastError() == NO_ERROR)
    nSize = (LONGLONG)(((ULONGLONG)dwHigh << 32) | dwLow);
  if (bReopened && m_bParking) Park();
  return nSize;
}

int CDiskFile::GetLength()
{
  if (m_bStatus && (m_nState & stateOpened)) m_nCachedSize = (int)std::min<LONGLONG>(GetSize64(), kLimit);
  return m_nCachedSize;
}

int CDiskFile::GetUnitCount()
{
  return GetLength();
}

LPCSTR CDiskFile::GetName()
{
  return m_strName;
}

char CDiskFile::GetTypeLetter()
{
  return 'I';
}

int CDiskFile::GetUnitSize()
{
  return 1;
}

int CDiskFile::WriteSilence(int nCount)
{
  if (nCount <= 0) return 0;
  std::vector<BYTE> zeros(4096, 0);
  // Counts here are in units: with units of 4 bytes a chunk is 1024 units, the whole 4096-byte
  // buffer.
  int nChunk = std::max(1, 4096 / GetUnitSize());
  int nDone = 0;
  while (nDone < nCount) {
    int n = std::min(nChunk, nCount - nDone);
    int nWritten = Write(zeros.data(), n);
    if (nWritten > 0) nDone += nWritten;
    // A short write ends the loop, so the result is below nCount after a failure.
    if (nWritten < n) break;
  }
  return nDone;
}

namespace {

// The range moves of DeleteBytes/InsertBytes (bytes, the base's own operations) and of the generic
// DeleteRange/InsertRange (units, the virtual operations).
struct RangeMover {
  CDiskFile* pFile;
  // True calls the virtual operations, so positions and counts are a derived class's units; false
  // names CDiskFile's own, passing over any override, and moves plain bytes.
  bool bUnits;
  int nUnitSize;

  int Length() { return bUnits ? pFile->GetLength() : pFile->CDiskFile::GetLength(); }
  bool SeekTo(int n)
  {
    return (bUnits ? pFile->Seek(n, FILE_BEGIN) : pFile->CDiskFile::Seek(n, FILE_BEGIN)) != -1;
  }
  bool ReadWhole(void* p, int n) { return (bUnits ? pFile->Read(p, n) : pFile->CDiskFile::Read(p, n)) == n; }
  bool WriteWhole(const void* p, int n)
  {
    return (bUnits ? pFile->Write(p, n) : pFile->CDiskFile::Write(p, n)) == n;
  }
  bool Truncate() { return bUnits ? pFile->Truncate() : pFile->CDiskFile::Truncate(); }
  // Ends the file at nSize again after a growth whose move failed before it changed a byte; the file
  // is then as it was, and usable.
  void CutBackTo(int nSize)
  {
    pFile->ResumeAfterFailure();
    if (Length() > nSize && SeekTo(nSize)) Truncate();
  }
};

}  // namespace

// Moves the tail down from its front, so a piece is read before a later write can cover it.
// Deleting 200 bytes at 100 from 1000 moves the 700 bytes at 300 down to 100 and ends the file at
// 800. A count past the end is cut to what is there.
BOOL CDiskFile::DeleteBytes(int nFirst, int nCount)
{
  RangeMover mover{this, false, 1};
  // Opens the handle for the whole move: the calls inside find it open and do not park it after
  // each piece.
  BOOL bReopened = Unpark();
  BOOL bWindow = m_bWindowOn;
  // A window would drop moved bytes outside it, so it is off until the move is over.
  m_bWindowOn = FALSE;
  int nSize = mover.Length();
  BOOL bOk = nFirst >= 0 && nCount >= 0 && nFirst <= nSize;
  if (bOk) {
    nCount = std::min(nCount, nSize - nFirst);
    std::vector<BYTE> buffer(moveChunk);
    int nTailStart = nFirst + nCount, nTail = nSize - nTailStart;
    // The mark follows the move, so that a kill part way leaves what puts it back.
    m_mark.NoteMove(CEditMark::Move::deletion, nFirst, nCount, nSize);
    for (int nMoved = 0; bOk && nMoved < nTail;) {
      int n = std::min<int>(moveChunk, nTail - nMoved);
      bOk = mover.SeekTo(nTailStart + nMoved) && mover.ReadWhole(buffer.data(), n);
      // Noted between the read and the write, while the bytes that the write will cover are still
      // in the file.
      if (bOk) m_mark.NotePiece(nMoved, buffer.data(), n);
      bOk = bOk && mover.SeekTo(nFirst + nMoved) && mover.WriteWhole(buffer.data(), n);
      nMoved += n;
      if (bOk) m_mark.NoteMoved(nMoved);
    }
    // The end is cut only after the whole tail has moved; earlier it would lose bytes not yet
    // copied.
    bOk = bOk && mover.SeekTo(nSize - nCount) && mover.Truncate();
  }
  m_bWindowOn = bWindow;
  if (bReopened && m_bParking) Park();
  return bOk;
}

// Grows the file and moves the tail up from its end, so no byte is covered before it is read. The
// gap is not cleared: it holds old bytes until the caller writes it. A count of 0 succeeds and
// changes nothing.
BOOL CDiskFile::InsertBytes(int nFirst, int nCount)
{
  RangeMover mover{this, false, 1};
  BOOL bReopened = Unpark();
  BOOL bWindow = m_bWindowOn;
  m_bWindowOn = FALSE;
  int nSize = mover.Length();
  BOOL bOk = nFirst >= 0 && nCount >= 0 && nFirst <= nSize && CheckLimit((LONGLONG)nSize + nCount);
  if (bOk && nCount > 0) {
    std::vector<BYTE> buffer(moveChunk);
    m_mark.NoteMove(CEditMark::Move::insertion, nFirst, nCount, nSize);
    // The growth takes the space first: a full disk fails here and leaves the data as it was.
    bOk = mover.SeekTo(nSize + nCount) && mover.Truncate();
    if (!bOk) ReportError(IDS_ERROR_WRITING_FILE);
    // The first piece lands wholly in the grown part, so while it has not been written the data is
    // as it was and a failure cuts the growth off again.
    BOOL bMoved = FALSE;
    for (int nRemaining = nSize - nFirst; bOk && nRemaining > 0;) {
      // Inserting 200 bytes at 100 into 1000 first moves at most 200, those at 800 to 1000. They
      // land in the grown part, past the old end; later pieces may cover old data and use the full
      // chunk.
      int n = std::min<int>(bMoved ? moveChunk : std::min<int>(moveChunk, nCount), nRemaining);
      int nOffset = nRemaining - n;
      bOk = mover.SeekTo(nFirst + nOffset) && mover.ReadWhole(buffer.data(), n);
      if (bOk) m_mark.NotePiece(nRemaining, buffer.data(), n);
      bOk = bOk && mover.SeekTo(nFirst + nCount + nOffset) && mover.WriteWhole(buffer.data(), n);
      bMoved |= bOk;
      nRemaining -= n;
      if (bOk) m_mark.NoteMoved(nRemaining);
    }
    if (!bOk && !bMoved) mover.CutBackTo(nSize);
  }
  m_bWindowOn = bWindow;
  if (bReopened && m_bParking) Park();
  return bOk;
}

// The move of DeleteBytes done in units through the virtual operations, for classes whose units
// are not plain bytes in a row.
BOOL CDiskFile::DeleteRange(int nFirst, int nCount)
{
  // Units here need not lie one after the other: the mark cannot follow this move.
  m_mark.NoteUnrecoverable();
  RangeMover mover{this, true, GetUnitSize()};
  // A move rewrites the file beyond the range whatever the write window holds.
  TemporaryChange<BOOL> windowOff(m_bWindowOn, FALSE);
  BOOL bReopened = Unpark();
  int nSize = mover.Length();
  BOOL bOk = nFirst >= 0 && nCount >= 0 && nFirst <= nSize;
  if (bOk) {
    nCount = std::min(nCount, nSize - nFirst);
    // Whole units per piece, at least one even when a unit is larger than moveChunk.
    int nChunk = std::max(1, moveChunk / mover.nUnitSize);
    std::vector<BYTE> buffer((size_t)nChunk * mover.nUnitSize);
    int nTailStart = nFirst + nCount, nTail = nSize - nTailStart;
    for (int nMoved = 0; bOk && nMoved < nTail;) {
      int n = std::min(nChunk, nTail - nMoved);
      bOk = mover.SeekTo(nTailStart + nMoved) && mover.ReadWhole(buffer.data(), n) &&
            mover.SeekTo(nFirst + nMoved) && mover.WriteWhole(buffer.data(), n);
      nMoved += n;
    }
    bOk = bOk && mover.SeekTo(nSize - nCount) && mover.Truncate();
  }
  if (bReopened && m_bParking) Park();
  return bOk;
}

BOOL CDiskFile::InsertRange(int nFirst, int nCount)
{
  m_mark.NoteUnrecoverable();
  RangeMover mover{this, true, GetUnitSize()};
  // A move rewrites the file beyond the range whatever the write window holds.
  TemporaryChange<BOOL> windowOff(m_bWindowOn, FALSE);
  BOOL bReopened = Unpark();
  int nSize = mover.Length();
  BOOL bOk = nFirst >= 0 && nCount >= 0 && nFirst <= nSize;
  if (bOk && nCount > 0) {
    int nChunk = std::max(1, moveChunk / mover.nUnitSize);
    std::vector<BYTE> buffer((size_t)nChunk * mover.nUnitSize);
    // The growth takes the space first: a full disk fails here and leaves the data as it was.
    bOk = mover.SeekTo(nSize + nCount) && mover.Truncate();
    if (!bOk) ReportError(IDS_ERROR_WRITING_FILE);
    // From the end backwards, as in InsertBytes, because the target lies above the source and may
    // overlap it.
    for (int nRemaining = nSize - nFirst; bOk && nRemaining > 0;) {
      int n = std::min(nChunk, nRemaining);
      int nOffset = nRemaining - n;
      bOk = mover.SeekTo(nFirst + nOffset) && mover.ReadWhole(buffer.data(), n) &&
            mover.SeekTo(nFirst + nCount + nOffset) && mover.WriteWhole(buffer.data(), n);
      nRemaining -= n;
    }
  }
  if (bReopened && m_bParking) Park();
  return bOk;
}

// Ends the file at m_nPosition, which cuts it or, when the position lies past the end, lengthens
// it. SetEndOfFile works at the system pointer, so the buffer must be dropped first.
BOOL CDiskFile::Truncate()
{
  if (!(m_nState & stateOpened)) return FALSE;
  DropBuffer();
  // A new end concerns everything behind it, so it counts as a change beyond any kept head.
  BeforeChange(LLONG_MAX);
  BOOL bReopened = Unpark();
  // An edit that grows the file and cuts it back again has not changed its length.
  if (m_nEditDepth > 0 && m_nEditSizeBefore < 0) {
    DWORD dwHigh = 0;
    DWORD dwLow = GetFileSize(m_hFile, &dwHigh);
    if (dwLow != INVALID_FILE_SIZE || GetLastError() == NO_ERROR)
      m_nEditSizeBefore = m_nEditSizeAfter = (LONGLONG)(((ULONGLONG)dwHigh << 32) | dwLow);
  }
  BOOL bOk = SetEndOfFile(m_hFile);
  // EndEdit compares the two sizes: growing from 1000 to 1200 and cutting back to 1000 leaves them
  // equal, and without a write the edit counts as unchanged.
  if (bOk && m_nEditDepth > 0) m_nEditSizeAfter = m_nPosition;
  OnBytesChanged(m_nPosition, LLONG_MAX);
  if (bReopened && m_bParking) Park();
  return bOk;
}

// Takes positions in bytes, the end exclusive. The result is only whether a window was on; its
// former bounds are not given back.
BOOL CDiskFile::SetWriteWindow(BOOL bEnable, int nFirst, int nEnd)
{
  BOOL bPrevious = m_bWindowOn;
  m_bWindowOn = bEnable;
  if (bEnable) {
    m_nWindowFirst = nFirst;
    m_nWindowEnd = nEnd;
  }
  return bPrevious;
}

// Takes effect at once on an opened file. The former setting is returned so that a caller can
// restore it.
BOOL CDiskFile::SetParking(BOOL bOn)
{
  BOOL bPrevious = m_bParking;
  m_bParking = bOn;
  if (m_nState & stateOpened) {
    if (bOn)
      Park();
    else
      Unpark();
  }
  return bPrevious;
}

BOOL CDiskFile::SetReadAhead(BOOL bOn)
{
  BOOL bPrevious = m_bReadAhead;
  // Must precede the switch: without read-ahead Read goes straight to the system pointer, which
  // has to stand at m_nPosition.
  DropBuffer();
  m_bReadAhead = bOn;
  return bPrevious;
}

// Gives the creation time. On failure the six values stay as the caller set them.
void CDiskFile::GetTimes(int& nYear, int& nMonth, int& nDay, int& nHour, int& nMinute, int& nSecond)
{
  BOOL bReopened = Unpark();
  BY_HANDLE_FILE_INFORMATION info;
  if (!m_hFile || !GetFileInformationByHandle(m_hFile, &info)) {
    ErrorBox("Cannot get file information.");
  } else {
    CTime t(info.ftCreationTime);
    nYear = t.GetYear();
    nMonth = t.GetMonth();
    nDay = t.GetDay();
    nHour = t.GetHour();
    nMinute = t.GetMinute();
    nSecond = t.GetSecond();
  }
  if (bReopened && m_bParking) Park();
}

// Edits nest, and only the outermost one writes the mark; each call needs its EndEdit, even when
// the edit was refused.
void CDiskFile::BeginEdit(InPlaceEdit kind)
{
  if (m_nEditDepth++ > 0) return;
  m_bEditWrote = m_bEditHalfMoved = FALSE;
  m_nEditSizeBefore = m_nEditSizeAfter = -1;
  // After an edit that left the file half changed, its mark stays as it is until the file changes.
  if (m_bEditBroken)
    m_pRecovery.reset();
  else if (m_bEditMark && !m_strName.IsEmpty() && !WriteEditMark() && kind == InPlaceEdit::data)
    RefuseEdit();
}

void CDiskFile::RefuseEdit()
{
  const DWORD dwError = GetLastError();
  m_bEditRefused = TRUE;
  m_bStatusBeforeRefusal = m_bStatus;
  // With m_bStatus cleared, Read, Write and Seek fail inside the refused edit and leave the file
  // alone; EndEdit puts the former value back.
  m_bStatus = FALSE;
  ReportEditRefused(dwError);
}

BOOL CDiskFile::CanMarkEdit()
{
  // Inside an edit the mark has already been dealt with, and in the other cases BeginEdit refuses
  // nothing.
  if (m_nEditDepth > 0 || m_bEditBroken || !m_bEditMark || m_strName.IsEmpty()) return TRUE;
  // The record that keeps the edit's undo copy goes to the program folder, where the mark goes too
  // when the file's own folder takes none: one that can be made now says the edit can be marked. (A
  // record left by a kill names no copy and goes at the next start.)
  const CString strRecord =
    CWorkRecords::Add(CWorkRecords::Work::edit, CEditMark::FallbackNameFor(m_strName), nullptr);
  if (!strRecord.IsEmpty()) {
    CWorkRecords::Remove(strRecord);
    return TRUE;
  }
  ReportEditRefused(GetLastError());
  return FALSE;
}

void CDiskFile::ReportEditRefused(DWORD dwError)
{
  if (!g_bShowFileErrors) return;
  CString strText;
  strText.Format((LPCSTR)LoadProgramString(IDS_EDIT_CANNOT_MARK), GetShownName(),
                 OrvaGetProgramFolder().c_str());
  // The mark goes beside the file, else to the program folder's "running": a refused access names
  // the folder that refused it last (the program folder when "running" could not be made).
  const std::string strRunning = OrvaGetProgramFolder() + "running";
  const std::string strAt =
    (_access(strRunning.c_str(), 0) == 0 ? strRunning + "/" : OrvaGetProgramFolder()) + "mark";
  ErrorBox(WithFolderCause(strText, dwError, strAt.c_str(), m_strName));
}

void CDiskFile::BeforeChange(LONGLONG nEnd)
{
  if (!m_bEditBroken || m_bEditMarkVoided || !m_bEditMark || m_strName.IsEmpty()) return;
  // The head is written back from the mark: a header rewritten meanwhile changes nothing it keeps.
  if (nEnd <= m_nBrokenHead) return;
  // The file changes again after an edit left it half changed: its mark can no longer give it back.
  m_bEditMarkVoided = TRUE;
  // Replaces the mark by one with neither head nor recovery data, so nothing old can be put back
  // over the newer contents.
  m_mark.Write(m_strName, GetSize64(), nullptr, nullptr);
  m_mark.Close();
}

void CDiskFile::EndEdit()
{
  // Calls without a BeginEdit are ignored, and inner ones only count down.
  if (m_nEditDepth <= 0 || --m_nEditDepth > 0) return;
  if (m_bEditRefused) {
    m_bEditRefused = FALSE;
    m_bStatus = m_bStatusBeforeRefusal;
  }
  // The sizes are both -1 when nothing was truncated, so then only m_bEditWrote decides.
  const BOOL bChanged = m_bEditWrote || m_nEditSizeAfter != m_nEditSizeBefore;
  // A move that failed before it wrote anything left the file as it was.
  if (m_bEditHalfMoved && bChanged && !m_bEditBroken) {
    m_bEditBroken = TRUE;
    // Read before m_pRecovery is dropped below; BeforeChange needs it for later writes.
    m_nBrokenHead = m_pRecovery ? m_pRecovery->nDataOffset : 0;
  }
  if (m_bEditBroken)
    m_mark.Close();
  else
    m_mark.Remove();
  m_pRecovery.reset();
  const EditOutcome outcome = !bChanged          ? EditOutcome::unchanged
                              : m_bEditHalfMoved ? EditOutcome::halfMoved
                                                 : EditOutcome::changed;
  // The list is emptied before the calls, so a watcher that registers again from OnEditEnded waits
  // for the next edit and does not disturb this loop.
  for (CEditWatcher* pWatcher : std::exchange(m_editWatchers, {})) pWatcher->OnEditEnded(outcome);
}

// Keeps a copy. In a running edit the mark is rewritten at once; before one, the copy waits for
// BeginEdit. EndEdit drops it.
void CDiskFile::SetEditRecovery(const EditRecovery* pRecovery)
{
  if (pRecovery)
    m_pRecovery = std::make_unique<EditRecovery>(*pRecovery);
  else
    m_pRecovery.reset();
  if (m_nEditDepth > 0 && m_bEditMark && !m_strName.IsEmpty() && !m_bEditBroken && !m_bEditRefused)
    WriteEditMark();
}

BOOL CDiskFile::WriteEditMark()
{
  std::vector<BYTE> head;
  // The head is the first nDataOffset bytes of the file. When it cannot be read, the mark is still
  // written, without it.
  const BOOL bHead = m_pRecovery && ReadHead(m_pRecovery->nDataOffset, head);
  return m_mark.Write(m_strName, GetSize64(), bHead ? &head : nullptr, m_pRecovery.get());
}

// Reads through the base operations, so the count is in bytes from the start of the file whatever
// units a derived class uses. Messages are muted and m_bStatus is put back, so a failure shows
// only in the result.
BOOL CDiskFile::ReadHead(int nCount, std::vector<BYTE>& head)
{
  if (nCount < 0 || !(m_nState & stateOpened)) return FALSE;
  head.resize(size_t(nCount));
  if (nCount == 0) return TRUE;
  const int nPosition = m_nPosition;
  const BOOL bStatus = m_bStatus;
  const BOOL bShow = std::exchange(g_bShowFileErrors, FALSE);
  const BOOL bOk = CDiskFile::Seek(0, FILE_BEGIN) == 0 && CDiskFile::Read(head.data(), nCount) == nCount;
  CDiskFile::Seek(nPosition, FILE_BEGIN);
  g_bShowFileErrors = bShow;
  m_bStatus = bStatus;
  return bOk;
}

// Registers for one edit only, as EndEdit empties the list; null and a watcher already listed are
// ignored.
void CDiskFile::WatchNextEdit(CEditWatcher* pWatcher)
{
  if (pWatcher && std::find(m_editWatchers.begin(), m_editWatchers.end(), pWatcher) == m_editWatchers.end())
    m_editWatchers.push_back(pWatcher);
}

// A watcher that goes away before the edit ends must call this, since the list holds plain
// pointers.
void CDiskFile::StopWatching(CEditWatcher* pWatcher)
{
  m_editWatchers.erase(std::remove(m_editWatchers.begin(), m_editWatchers.end(), pWatcher),
                       m_editWatchers.end());
}
