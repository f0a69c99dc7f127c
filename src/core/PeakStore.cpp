#include "core/PeakStore.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/DiskFile.h"
#include "core/TempFolderLock.h"
#include "platform/base/FileMapping.h"
#include "platform/base/Memory.h"
#include "platform/base/System.h"

namespace {

const char kMagic[8] = {'O', 'R', 'V', 'A', 'P', 'K', 'S', 2};
// Summaries are written under this prefix (then "XXXX.TMP") and renamed when whole.
const char kNewPrefix[] = "new";

ULONGLONG Ticks(const FILETIME& ft)
{
  return (ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// Deletes the summaries in the folder that were left half written long ago. One being written now
// is younger: its writer is still adding to it.
void PruneLeftovers(const std::string& folder)
{
  FILETIME ftNow;
  GetSystemTimeAsFileTime(&ftNow);
  WIN32_FIND_DATAA find;
  HANDLE hFind = FindFirstFileA((folder + kNewPrefix + "*.TMP").c_str(), &find);
  if (hFind == INVALID_HANDLE_VALUE) return;
  do {
    if (find.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const ULONGLONG nWritten = Ticks(find.ftLastWriteTime);
    if (Ticks(ftNow) > nWritten && Ticks(ftNow) - nWritten >= CPeakStore::kLeftoverAge)
      DeleteFileA((folder + find.cFileName).c_str());
  } while (FindNextFileA(hFind, &find));
  FindClose(hFind);
}

// The start of a stored summary; then the file's name, the minima and the maxima, each of them at a
// multiple of kOrvaMapAlign so that it can be mapped where it lies.
struct StoreHeader {
  char szMagic[8];
  DWORD dwVolume, dwIndexHigh, dwIndexLow, dwSizeHigh, dwSizeLow;
  FILETIME ftWrite, ftCreation;
  CPeakLayout layout;
  DWORD dwNameLength;
  DWORD dwCheckLow, dwCheckHigh;  // of the name and the values
};
static_assert(sizeof(StoreHeader) == 76, "stored summary header");

StoreHeader MakeHeader(const BY_HANDLE_FILE_INFORMATION& info, const CPeakLayout& layout)
{
  StoreHeader h = {};
  std::memcpy(h.szMagic, kMagic, sizeof kMagic);
  h.dwVolume = info.dwVolumeSerialNumber;
  h.dwIndexHigh = info.nFileIndexHigh;
  h.dwIndexLow = info.nFileIndexLow;
  h.dwSizeHigh = info.nFileSizeHigh;
  h.dwSizeLow = info.nFileSizeLow;
  h.ftWrite = info.ftLastWriteTime;
  h.ftCreation = info.ftCreationTime;
  h.layout = layout;
  return h;
}

// Everything but the name's length and the check.
bool SameFile(const StoreHeader& a, const StoreHeader& b)
{
  return std::memcmp(&a, &b, offsetof(StoreHeader, dwNameLength)) == 0;
}

ULONGLONG Aligned(ULONGLONG n)
{
  return (n + kOrvaMapAlign - 1) / kOrvaMapAlign * kOrvaMapAlign;
}

// Where the minima and the maxima lie in a stored summary, and its size.
struct StoreOffsets {
  ULONGLONG nLow, nHigh, nSize;
};

StoreOffsets OffsetsOf(size_t nNameLength, size_t nValues)
{
  const ULONGLONG nBytes = ULONGLONG(nValues) * sizeof(short);
  const ULONGLONG nLow = Aligned(sizeof(StoreHeader) + nNameLength), nHigh = nLow + Aligned(nBytes);
  return {nLow, nHigh, nHigh + nBytes};
}

class CChecksum {
 public:
  // A piece of data; Feed adds to the current piece.
  void Add(const void* p, size_t n)
  {
    Feed(p, n);
    EndPiece();
  }
  void Feed(const void* p, size_t n)
  {
    const BYTE* q = (const BYTE*)p;
    while (n > 0 && m_nPending > 0) {
      m_pending[m_nPending++] = *q++;
      --n;
      if (m_nPending == 8) {
        Mix(Word(m_pending));
        m_nPending = 0;
      }
    }
    for (; n >= 8; n -= 8, q += 8) Mix(Word(q));
    std::memcpy(m_pending, q, n);
    m_nPending = n;
  }
  void EndPiece()
  {
    uint64_t v = 0;
    std::memcpy(&v, m_pending, m_nPending);
    Mix(v ^ (uint64_t(m_nPending) << 56));
    m_nPending = 0;
  }
  uint64_t Get() const { return m_h; }

 private:
  static uint64_t Word(const BYTE* p)
  {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
  }
  void Mix(uint64_t v)
  {
    m_h = (m_h ^ v) * 0x100000001B3ull;
    m_h ^= m_h >> 29;
  }
  uint64_t m_h = 0xCBF29CE484222325ull;
  BYTE m_pending[8];
  size_t m_nPending = 0;
};

bool ReadExactly(HANDLE h, void* p, size_t n)
{
  DWORD dwRead = 0;
  return ReadFile(h, p, DWORD(n), &dwRead, nullptr) && dwRead == n;
}

bool WriteExactly(HANDLE h, const void* p, size_t n)
{
  DWORD dwWritten = 0;
  return WriteFile(h, p, DWORD(n), &dwWritten, nullptr) && dwWritten == n;
}

// The header and name of a stored summary; FALSE when it cannot be read or is not one.
bool ReadHead(HANDLE h, StoreHeader& head, std::string& name)
{
  if (!ReadExactly(h, &head, sizeof head) || std::memcmp(head.szMagic, kMagic, sizeof kMagic) != 0 ||
      head.dwNameLength == 0 || head.dwNameLength > 4096)
    return false;
  name.resize(head.dwNameLength);
  return ReadExactly(h, name.data(), name.size());
}

bool SeekStored(HANDLE h, ULONGLONG nOffset)
{
  LONG nHigh = LONG(nOffset >> 32);
  return SetFilePointer(h, LONG(nOffset & 0xFFFFFFFF), &nHigh, FILE_BEGIN) != INVALID_SET_FILE_POINTER;
}

// Zeros up to nOffset, from nAt.
bool WritePadding(HANDLE h, ULONGLONG nAt, ULONGLONG nOffset)
{
  static const char zeros[4096] = {};
  for (; nAt < nOffset; nAt += std::min<ULONGLONG>(sizeof zeros, nOffset - nAt))
    if (!WriteExactly(h, zeros, size_t(std::min<ULONGLONG>(sizeof zeros, nOffset - nAt)))) return false;
  return true;
}

// Values read, checked and written a piece at a time.
const size_t kPiece = 1 << 16;

// Checks the stored summary open on h against the file and layout described, reading all of its
// values: each piece is shown to see() as it is read. TRUE, with where its values lie, when it belongs
// to the file and is whole.
bool CheckStored(HANDLE h, const BY_HANDLE_FILE_INFORMATION& info, const CPeakLayout& layout,
                 const CPeakSight& see, StoreOffsets& offsets)
{
  StoreHeader head;
  std::string name;
  if (!ReadHead(h, head, name) || !SameFile(head, MakeHeader(info, layout))) return false;
  const size_t nValues = CPeakStore::ValueCount(layout);
  offsets = OffsetsOf(name.size(), nValues);
  DWORD dwHigh = 0;
  const DWORD dwLow = GetFileSize(h, &dwHigh);
  if (((ULONGLONG(dwHigh) << 32) | dwLow) != offsets.nSize) return false;
  CChecksum sum;
  sum.Add(name.data(), name.size());
  std::vector<short> piece(std::min(nValues, kPiece));
  for (BOOL bHigh : {FALSE, TRUE}) {
    if (!SeekStored(h, bHigh ? offsets.nHigh : offsets.nLow)) return false;
    for (size_t i = 0; i < nValues; i += kPiece) {
      const size_t n = std::min(kPiece, nValues - i);
      if (!ReadExactly(h, piece.data(), n * sizeof(short))) return false;
      sum.Feed(piece.data(), n * sizeof(short));
      see(bHigh, i, piece.data(), n);
    }
    sum.EndPiece();
  }
  return sum.Get() == ((uint64_t(head.dwCheckHigh) << 32) | head.dwCheckLow);
}

}  // namespace

BOOL CPeakStore::TakeIdentity(LPCSTR lpszName, BY_HANDLE_FILE_INFORMATION& info)
{
  HANDLE h = CreateFileA(lpszName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FALSE;
  const BOOL bOk = GetFileInformationByHandle(h, &info);
  CloseHandle(h);
  return bOk;
}

BOOL CPeakStore::SameIdentity(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b)
{
  const CPeakLayout none = {};
  return SameFile(MakeHeader(a, none), MakeHeader(b, none));
}

size_t CPeakStore::ValueCount(const CPeakLayout& layout)
{
  if (layout.nFrames < 0 || layout.nChannels < 1 || layout.nBlockFrames < 1) return 0;
  const LONGLONG nBlocks = (LONGLONG(layout.nFrames) + layout.nBlockFrames - 1) / layout.nBlockFrames;
  return size_t(nBlocks) * size_t(layout.nChannels);
}

CString CPeakStore::Folder()
{
  CString strFolder = g_strTempFolder;
  if (!strFolder.IsEmpty() && strFolder[strFolder.GetLength() - 1] != '/') strFolder += "/";
  return strFolder + "orvapeak";
}

CString CPeakStore::PathFor(LPCSTR lpszName, const BY_HANDLE_FILE_INFORMATION& info, int nFrames)
{
  if (nFrames < kMinFrames) return CString();
  // The program's own temporary files go when it closes.
  if (CTempFolderLock::IsTempName(lpszName, g_strTempFolder)) return CString();
  char szName[40];
  std::snprintf(szName, sizeof szName, "/%08x%08x%08x.pks", unsigned(info.dwVolumeSerialNumber),
                unsigned(info.nFileIndexHigh), unsigned(info.nFileIndexLow));
  return Folder() + szName;
}

BOOL CPeakStore::Load(LPCSTR lpszStore, const BY_HANDLE_FILE_INFORMATION& info, const CPeakLayout& layout,
                      short* pLow, short* pHigh)
{
  HANDLE h = CreateFileA(lpszStore, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FALSE;
  StoreOffsets offsets;
  const bool bOk = CheckStored(
    h, info, layout,
    [&](BOOL bHigh, size_t nFirst, const short* p, size_t n) {
      std::copy_n(p, n, (bHigh ? pHigh : pLow) + nFirst);
    },
    offsets);
  CloseHandle(h);
  if (!bOk) DeleteFileA(lpszStore);
  return bOk;
}

BOOL CPeakStore::Map(LPCSTR lpszStore, const BY_HANDLE_FILE_INFORMATION& info, const CPeakLayout& layout,
                     size_t nCapacity, const CPeakSight& see, short** ppLow, short** ppHigh)
{
  HANDLE h = CreateFileA(lpszStore, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FALSE;
  StoreOffsets offsets;
  const size_t nValues = ValueCount(layout);
  if (!CheckStored(h, info, layout, see, offsets) || nCapacity < nValues) {
    CloseHandle(h);
    DeleteFileA(lpszStore);
    return FALSE;
  }
  // Through the handle that was checked: a summary stored anew meanwhile is a file of its own.
  const size_t nBytes = nValues * sizeof(short), nSize = nCapacity * sizeof(short);
  short* pLow = (short*)OrvaMapFileCopy(h, offsets.nLow, nBytes, nSize);
  short* pHigh = pLow ? (short*)OrvaMapFileCopy(h, offsets.nHigh, nBytes, nSize) : nullptr;
  CloseHandle(h);
  if (!pHigh) {
    if (pLow) VirtualFree(pLow, 0, MEM_RELEASE);
    return FALSE;
  }
  *ppLow = pLow;
  *ppHigh = pHigh;
  return TRUE;
}

BOOL CPeakStore::Save(LPCSTR lpszStore, LPCSTR lpszName, const BY_HANDLE_FILE_INFORMATION& info,
                      const CPeakLayout& layout, const std::vector<short>& low,
                      const std::vector<short>& high)
{
  const size_t nValues = ValueCount(layout);
  if (low.size() != nValues || high.size() != nValues) return FALSE;
  return Save(lpszStore, lpszName, info, layout, [&](BOOL bHigh, size_t nFirst, size_t nCount, short* p) {
    const std::vector<short>& v = bHigh ? high : low;
    std::copy_n(v.data() + nFirst, nCount, p);
    return TRUE;
  });
}

BOOL CPeakStore::Save(LPCSTR lpszStore, LPCSTR lpszName, const BY_HANDLE_FILE_INFORMATION& info,
                      const CPeakLayout& layout, const CPeakSource& source)
{
  const size_t nValues = ValueCount(layout);
  std::vector<short> piece(std::min(nValues, kPiece));
  // Each of the minima and the maxima a piece at a time, through the function given.
  auto each = [&](BOOL bHigh, const std::function<bool(const short*, size_t)>& use) {
    for (size_t i = 0; i < nValues; i += kPiece) {
      const size_t n = std::min(kPiece, nValues - i);
      if (!source(bHigh, i, n, piece.data()) || !use(piece.data(), n)) return false;
    }
    return true;
  };
  const std::string name = lpszName;
  CChecksum sum;
  sum.Add(name.data(), name.size());
  for (BOOL bHigh : {FALSE, TRUE}) {
    const bool bRead = each(bHigh, [&](const short* p, size_t n) {
      sum.Feed(p, n * sizeof(short));
      return true;
    });
    if (!bRead) return FALSE;
    sum.EndPiece();
  }
  // Written beside the summary's own name: a builder's thread never reads the temporary folder, which
  // the program may set meanwhile (a group file read at the start does).
  std::string strFolder;
  OrvaSplitPath(lpszStore, &strFolder, nullptr, nullptr);
  if (strFolder.size() > 1 && strFolder.back() == '/') strFolder.pop_back();
  if (strFolder.empty()) strFolder.push_back('.');  // not = ".": gcc 12 warns wrongly on it
  CreateDirectoryA(strFolder.c_str(), nullptr);
  StoreHeader head = MakeHeader(info, layout);
  head.dwNameLength = DWORD(name.size());
  head.dwCheckLow = DWORD(sum.Get());
  head.dwCheckHigh = DWORD(sum.Get() >> 32);

  std::string strTemp;
  if (!OrvaCreateTempFile(strFolder.c_str(), kNewPrefix, 0, strTemp)) return FALSE;
  HANDLE h =
    CreateFileA(strTemp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  bool bOk = h != INVALID_HANDLE_VALUE;
  if (bOk) {
    auto write = [&](const short* p, size_t n) { return WriteExactly(h, p, n * sizeof(short)); };
    const StoreOffsets offsets = OffsetsOf(name.size(), nValues);
    bOk = WriteExactly(h, &head, sizeof head) && WriteExactly(h, name.data(), name.size()) &&
          WritePadding(h, sizeof head + name.size(), offsets.nLow) && each(FALSE, write) &&
          WritePadding(h, offsets.nLow + nValues * sizeof(short), offsets.nHigh) && each(TRUE, write);
    bOk = CloseHandle(h) && bOk;
  }
  bOk = bOk && MoveFileExA(strTemp.c_str(), lpszStore, MOVEFILE_REPLACE_EXISTING);
  if (!bOk) DeleteFileA(strTemp.c_str());
  Prune(strFolder.c_str());
  return bOk;
}

void CPeakStore::Prune(LPCSTR lpszFolder)
{
  struct Entry {
    std::string path;
    FILETIME ftWrite;
    ULONGLONG nBytes;
  };
  std::vector<Entry> kept;
  WIN32_FIND_DATAA find;
  const std::string folder = std::string(lpszFolder) + "/";
  PruneLeftovers(folder);
  HANDLE hFind = FindFirstFileA((folder + "*.pks").c_str(), &find);
  if (hFind == INVALID_HANDLE_VALUE) return;
  do {
    const std::string path = folder + find.cFileName;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) continue;
    StoreHeader head;
    std::string name;
    bool bCurrent = ReadHead(h, head, name);
    CloseHandle(h);
    // The file it was made of must still be there as it was.
    BY_HANDLE_FILE_INFORMATION info;
    bCurrent = bCurrent && TakeIdentity(name.c_str(), info) && SameFile(head, MakeHeader(info, head.layout));
    if (bCurrent)
      kept.push_back({path, find.ftLastWriteTime, (ULONGLONG(find.nFileSizeHigh) << 32) | find.nFileSizeLow});
    else
      DeleteFileA(path.c_str());
  } while (FindNextFileA(hFind, &find));
  FindClose(hFind);
  std::sort(kept.begin(), kept.end(),
            [&](const Entry& a, const Entry& b) { return Ticks(a.ftWrite) > Ticks(b.ftWrite); });
  ULONGLONG nBytes = 0;
  for (size_t i = 0; i < kept.size(); ++i) {
    nBytes += kept[i].nBytes;
    if (i >= size_t(kKeep) || (i > 0 && nBytes > kKeepBytes)) DeleteFileA(kept[i].path.c_str());
  }
}
