#include "fileui/FileCopies.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/DetFile.h"
#include "core/WorkRecords.h"
#include "platform/afx/Exception.h"
#include "platform/base/Files.h"
#include "platform/user/WinUser.h"
#include "resources/resource.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"
#include "platform/base/TemporaryChange.h"

namespace {

const int kCopyBlock = 0xF000;  // bytes per block of the whole-file copy
const int kRangeChunk = 14336;  // frames per chunk of the range copy
const int kProgressFrames = 1000000;
const int kZeroBlock = 0x8000;

// A refused opening is shown as the file classes show it.
void ReportReadError(LPCSTR lpszPath)
{
  if (!g_bShowFileErrors) return;
  CString text;
  text.Format(LoadProgramString(IDS_ERROR_READING_FILE), lpszPath);
  ErrorBox(text);
}

void ReportCantOpen(LPCSTR lpszPath)
{
  if (!g_bShowFileErrors) return;
  CString text;
  text.Format(LoadProgramString(IDS_CANT_OPEN_FILE), lpszPath);
  ErrorBox(text);
}

// A copy that could not be written says so once, naming the file the user knows (a result, a copy: no
// temporary file); a caller that turns the file-error messages off reports it itself.
void ReportCopyWriteError(LPCSTR lpszDestination)
{
  if (g_bShowFileErrors) WriteFailureBoxId(IDS_NO_SPACE_FOR_FILE, lpszDestination);
}

class CCursorScope {
 public:
  explicit CCursorScope(bool bWait) : m_bWait(bWait)
  {
    if (m_bWait) SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  }
  ~CCursorScope()
  {
    if (m_bWait) SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  }

 private:
  bool m_bWait;
};

// A partial copy is held by an exclusive lock on its first byte while it is written, so a partial file
// that can be locked was left by a copy that ended (a kill) and may go.
BOOL LockPartial(HANDLE h)
{
  return LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, nullptr);
}

// Deletes the partial copies to this destination that no running copy is writing.
void RemoveStalePartials(LPCSTR lpszDestination)
{
  const CString strPrefix = CString(lpszDestination) + ".orvacopy";
  std::vector<CString> stale;
  WIN32_FIND_DATAA found;
  HANDLE hFind = FindFirstFileA(strPrefix + "*", &found);
  if (hFind == INVALID_HANDLE_VALUE) return;
  const CString strFolder = GetFolder(lpszDestination, TRUE);
  do {
    const CString strPath = strFolder + found.cFileName;
    LPCSTR pszNumber = (LPCSTR)strPath + strPrefix.GetLength();
    // Exactly the prefix (matched without regard to case) and a number.
    if (strPath.Left(strPrefix.GetLength()) != strPrefix || !*pszNumber ||
        strspn(pszNumber, "0123456789") != strlen(pszNumber))
      continue;
    HANDLE h = CreateFileA(strPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) continue;
    if (LockPartial(h)) stale.push_back(strPath);
    CloseHandle(h);
  } while (FindNextFileA(hFind, &found));
  FindClose(hFind);
  for (const CString& strPath : stale) DeleteFileA(strPath);
}

// A fresh name beside the destination for the copy in progress, created and locked; the handle holds
// the lock until it is closed, and the record in the program folder lets a new start remove the
// partial copy once this process is gone. When the name cannot be created, it comes without a handle.
CString CreatePartial(LPCSTR lpszDestination, HANDLE& hLock, CString& strRecord)
{
  RemoveStalePartials(lpszDestination);
  hLock = INVALID_HANDLE_VALUE;
  for (int i = 0; i < 1000; i++) {
    CString name;
    name.Format("%s.orvacopy%d", lpszDestination, i);
    // Recorded before it exists, so that no kill leaves it unrecorded.
    strRecord = CWorkRecords::Add(CWorkRecords::Work::copy, name);
    hLock = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hLock != INVALID_HANDLE_VALUE) {
      LockPartial(hLock);
      return name;
    }
    const DWORD dwError = GetLastError();
    CWorkRecords::Remove(strRecord);
    strRecord.Empty();
    SetLastError(dwError);
    // Opening the name again shows why it cannot be made.
    if (dwError != ERROR_FILE_EXISTS) return name;
  }
  return CString();
}

// The partial copy's lock and record, let go when the copy has ended (renamed or deleted).
class CPartialScope {
 public:
  CPartialScope(HANDLE h, const CString& strRecord) : m_h(h), m_strRecord(strRecord) {}
  ~CPartialScope()
  {
    if (m_h != INVALID_HANDLE_VALUE) CloseHandle(m_h);
    CWorkRecords::Remove(m_strRecord);
  }
  CPartialScope(const CPartialScope&) = delete;
  CPartialScope& operator=(const CPartialScope&) = delete;

 private:
  HANDLE m_h;
  CString m_strRecord;
};

// The whole-file copy; dwError takes the error that made it fail.
int CopyWholeFile(LPCSTR lpszSource, LPCSTR lpszDestination, DWORD& dwError)
{
  // Opening a missing file for reading would create it empty.
  if (!lpszSource || !FileExists(lpszSource)) {
    ReportCantOpen(lpszSource ? lpszSource : "");
    return 1;
  }
  CDiskFile source, destination;
  source.SetParking(FALSE);
  destination.SetParking(FALSE);
  if (!source.Open(lpszSource, DISKFILE_MODE_READ)) {
    dwError = ::GetLastError();
    return 1;
  }
  HANDLE hLock = INVALID_HANDLE_VALUE;
  CString strRecord;
  CString strPartial = CreatePartial(lpszDestination, hLock, strRecord);
  CPartialScope partial(hLock, strRecord);
  // The user knows the copy by its destination's name, not the partial one.
  destination.SetShownName(lpszDestination);
  if (strPartial.IsEmpty() || !destination.Open(strPartial, DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE)) {
    dwError = ::GetLastError();
    if (hLock != INVALID_HANDLE_VALUE) DeleteFileA(strPartial);
    source.Close();
    return 1;
  }
  CCursorScope cursor(true);
  LONGLONG n = source.GetSize64();
  std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[kCopyBlock]);
  int result = 0;
  std::unique_ptr<CProgressSink> dialog;
  if (!block) {
    ErrorBoxId(IDS_OUT_OF_MEMORY);
    result = 1;
  } else {
    if (n > 50000) dialog.reset(MakeProgress(IDS_COPYING_FILE, FALSE));
    LONGLONG done = 0;
    for (LONGLONG remaining = n; remaining > 0; remaining -= kCopyBlock) {
      int nRead = source.Read(block.get(), kCopyBlock);
      if (nRead < 0) {
        dwError = ::GetLastError();
        result = 1;  // the file class has shown the read error
        break;
      }
      if (nRead < std::min<LONGLONG>(kCopyBlock, remaining)) {
        ReportReadError(lpszSource);  // the source is shorter than its size: it changed meanwhile
        result = 1;
        break;
      }
      int nWritten;
      {
        TemporaryChange<BOOL> quiet(g_bShowFileErrors, FALSE);
        nWritten = destination.Write(block.get(), nRead);
      }
      if (nWritten != nRead) {
        dwError = ::GetLastError();
        ReportCopyWriteError(lpszDestination);
        result = 1;
        break;
      }
      done += kCopyBlock;
      // Esc cannot stop the copy (its Abort is disabled): the complete copy stays a success.
      if (dialog) dialog->SetPercent(int(double(done) / double(n) * 100.0), TRUE);
    }
  }
  dialog.reset();
  source.Close();
  if (!destination.Close()) {
    if (dwError == ERROR_SUCCESS) dwError = ::GetLastError();
    result = 1;
  }
  if (result == 0 && !MoveFileExA(strPartial, lpszDestination, MOVEFILE_REPLACE_EXISTING)) {
    dwError = ::GetLastError();
    ReportCopyWriteError(lpszDestination);
    result = 1;
  }
  if (result != 0) DeleteFileA(strPartial);
  return result;
}

}  // namespace

int CopyFileWithProgress(LPCSTR lpszSource, LPCSTR lpszDestination)
{
  DWORD dwError = ERROR_SUCCESS;
  const int result = CopyWholeFile(lpszSource, lpszDestination, dwError);
  // Set once the copy's files are gone: their closing resets the last error.
  if (result != 0 && dwError != ERROR_SUCCESS) ::SetLastError(dwError);
  return result;
}

BOOL WriteTellingOnce(CDiskFile& file, const void* pBuffer, int nCount)
{
  int nWritten;
  {
    TemporaryChange<BOOL> quiet(g_bShowFileErrors, FALSE);
    nWritten = file.Write(pBuffer, nCount);
  }
  if (nWritten == nCount) return TRUE;
  const DWORD dwError = ::GetLastError();
  if (file.ReportFullTempFolder(dwError)) return FALSE;
  ::SetLastError(dwError);
  WriteFailureBoxId(IDS_WRITE_DISK_FULL, file.GetShownName(dwError));
  return FALSE;
}

int CopySampleRange(CDiskFile& source, CDiskFile& destination, int nFirst, int nCount, int nDestFirst,
                    BOOL bShow, int nPercentFrom, int nPercentTo, CProgressSink* pDialog)
{
  if (nCount <= 0) return 0;
  const bool bLarge = nCount > kProgressFrames;
  std::unique_ptr<CProgressSink> own;
  CProgressSink* pProgress = nullptr;
  if (bLarge && bShow) {
    pProgress = pDialog;
    if (!pProgress) {
      own.reset(MakeProgress(0, TRUE));
      pProgress = own.get();
    }
  }
  CCursorScope cursor(bLarge && !bShow);
  BOOL bSourceParking = source.SetParking(FALSE);
  BOOL bDestParking = destination.SetParking(FALSE);
  BOOL bSourceReadAhead = source.SetReadAhead(FALSE);
  BOOL bDestReadAhead = destination.SetReadAhead(FALSE);
  int result = 0;
  // 14336 frames of up to 4 bytes fill 61440 bytes; wider frames get a larger block.
  size_t unit = size_t(std::max({1, source.GetUnitSize(), destination.GetUnitSize()}));
  std::vector<BYTE> block;
  try {
    block.resize(std::max<size_t>(kCopyBlock, unit * kRangeChunk));
  } catch (const std::bad_alloc&) {
    ErrorBoxId(IDS_OUT_OF_MEMORY);
    result = 1;
  }
  if (result == 0 && (destination.Seek(nDestFirst, FILE_BEGIN) < 0 || source.Seek(nFirst, FILE_BEGIN) < 0))
    result = 1;
  for (int remaining = nCount; result == 0 && remaining > 0;) {
    int nRead = source.Read(block.data(), std::min(remaining, kRangeChunk));
    if (nRead < 0) {
      // Read without read-ahead, the file layer has not told it; never passed on as frames.
      ReportReadError(source.GetShownName());
      result = 1;
      break;
    }
    if (nRead == 0) break;  // the source ended
    if (!WriteTellingOnce(destination, block.data(), nRead)) {
      result = 1;
      break;
    }
    remaining -= kRangeChunk;
    if (pProgress) {
      double f = double(nCount - remaining) / double(nCount);
      int percent = int(nPercentFrom + (nPercentTo - nPercentFrom) * f);
      if (pProgress->SetPercent(percent, TRUE)) result = 1;
    }
  }
  source.SetParking(bSourceParking);
  destination.SetParking(bDestParking);
  source.SetReadAhead(bSourceReadAhead);
  destination.SetReadAhead(bDestReadAhead);
  return result;
}

int CopySampleRangeWave(CWaveFile& source, CWaveFile& destination, int nFirst, int nCount, int nDestFirst,
                        BOOL bShow, int nPercentFrom, int nPercentTo, CProgressSink* pDialog)
{
  if (nCount == 0) return 0;
  CWaveHeader header = source.Header();
  if (destination.GetLength() > 0) header.m_wFormatTag = destination.Header().m_wFormatTag;
  destination.SetHeader(header);
  int result = CopySampleRange(source, destination, nFirst, nCount, nDestFirst, bShow, nPercentFrom,
                               nPercentTo, pDialog);
  destination.GetLength();
  if (destination.FlushHeader() < 0) result = 1;
  return result;
}

int CopySampleRangeAny(CDiskFile& source, CDiskFile& destination, int nFirst, int nCount, int nDestFirst,
                       BOOL bShow, int nPercentFrom, int nPercentTo, CProgressSink* pDialog)
{
  if (source.GetTypeLetter() == 'W' && destination.GetTypeLetter() == 'W')
    return CopySampleRangeWave(static_cast<CWaveFile&>(source), static_cast<CWaveFile&>(destination), nFirst,
                               nCount, nDestFirst, bShow, nPercentFrom, nPercentTo, pDialog);
  return CopySampleRange(source, destination, nFirst, nCount, nDestFirst, bShow, nPercentFrom, nPercentTo,
                         pDialog);
}

int WriteZeroFile(LPCSTR lpszPath, int nCount, int nPosition)
{
  CDetFile file;
  UINT mode = nPosition == -1 ? (DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE) : DISKFILE_MODE_READWRITE;
  if (nPosition != -1 && !FileExists(lpszPath)) {
    ReportCantOpen(lpszPath);
    return 0;
  }
  if (!file.Open(lpszPath, mode)) return 0;
  if (nPosition != -1 && file.Seek(nPosition, FILE_BEGIN) < 0) {
    file.Close();
    return 0;
  }
  std::unique_ptr<BYTE[]> zeros(new (std::nothrow) BYTE[kZeroBlock]());
  if (!zeros) {
    file.Close();
    AfxThrowMemoryException();
  }
  int written = 0;
  while (written < nCount) {
    int piece = std::min(kZeroBlock, nCount - written);
    int n = file.Write(zeros.get(), piece);
    if (n <= 0) break;
    written += n;
  }
  // A failed close may have lost what was written: nothing counts as written then.
  if (!file.Close()) written = 0;
  if (written < nCount) ErrorBoxId(IDS_DISK_FULL);
  return written;
}

LONGLONG GetRawFileSize(LPCSTR lpszPath)
{
  if (!lpszPath || !FileExists(lpszPath)) return 0;
  CDiskFile file;
  if (!file.Open(lpszPath, DISKFILE_MODE_READ)) return 0;
  LONGLONG n = file.GetSize64();
  file.Close();
  return n;
}

int GetWaveFileSampleCount(LPCSTR lpszPath)
{
  if (!lpszPath || !FileExists(lpszPath)) return 0;
  CWaveFile file;
  if (!file.Open(lpszPath, DISKFILE_MODE_READ)) return 0;
  int n = std::max(0, file.GetLength());
  file.Close();
  return n;
}

int GetDetFileLength(LPCSTR lpszPath)
{
  if (!lpszPath || !FileExists(lpszPath)) return 0;
  CDetFile file;
  if (!file.Open(lpszPath, DISKFILE_MODE_READ)) return 0;
  int n = std::max(0, file.GetLength());
  file.Close();
  return n;
}

LONGLONG GetDiskFreeBytes(LPCSTR lpszPath)
{
  // The nearest existing folder of the path.
  CString folder = lpszPath && *lpszPath ? GetFolder(lpszPath, FALSE) : CString();
  while (!folder.IsEmpty() && !FileExists(folder)) folder = GetFolder(folder, FALSE);
  ULARGE_INTEGER freeBytes = {};
  if (!GetDiskFreeSpaceExA(folder.IsEmpty() ? nullptr : (LPCSTR)folder, &freeBytes, nullptr, nullptr))
    return 0;
  return LONGLONG(freeBytes.QuadPart);
}

LONGLONG GetDriveFreeBytes(int)
{
  ULARGE_INTEGER freeBytes = {};
  if (!GetDiskFreeSpaceExA(nullptr, &freeBytes, nullptr, nullptr)) return 0;
  return LONGLONG(freeBytes.QuadPart);
}

BOOL ConfirmOutputFileFormat(LPCSTR lpszOutput, CWaveFile& source)
{
  const CWaveHeader& s = source.Header();
  if (FileExists(lpszOutput)) {
    CWaveHeader o;
    BOOL bRead;
    {
      TemporaryChange<BOOL> quiet(g_bShowFileErrors, FALSE);
      bRead = ReadWaveFileHeader(lpszOutput, o);
    }
    if (bRead && SameFormatFields(o, s) && o.m_dwDataSize == s.m_dwDataSize) return TRUE;
  }
  return CopyFileWithProgress(source.GetName(), lpszOutput) == 0;
}

BOOL SameFormatFields(const CWaveHeader& a, const CWaveHeader& b)
{
  return a.m_nChannels == b.m_nChannels && a.m_nSamplesPerSec == b.m_nSamplesPerSec &&
         a.m_wBitsPerSample == b.m_wBitsPerSample;
}

BOOL SameSampleFormat(const CWaveHeader& a, const CWaveHeader& b)
{
  return b.m_dwDataSize == 0 || SameFormatFields(a, b);
}
