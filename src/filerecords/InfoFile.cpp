/*
 * Keeps a sound file's information record as the byte image of its header plus two parallel lists,
 * the codes and the blobs of its history. The accessors read and write little-endian fields in
 * that image by offset. Read parses into local copies and replaces the record once everything has
 * passed, while Write stores the header and then each code with its blob. DescribeProcessing turns
 * the stored codes and blobs into text through CHistoryItem.
 */
#include "filerecords/InfoFile.h"

#include "filerecords/InfoDlg.h"

#include <algorithm>
#include <cstring>

#include "core/WaveFile.h"
#include "resources/resource.h"
#include "filerecords/LeBytes.h"
#include "ui/MessageBoxes.h"
#include "ui/TimeTexts.h"
#include "platform/base/TemporaryChange.h"

namespace {

const char kVersion[] = "VERSION 2.0";

struct TEXTFIELD {
  int nOffset;
  int nSize;
};
// The sizes include the terminator. FieldSize looks offsets up here, so a text field missing from
// this table reads as empty, ignores SetText and gets no forced terminator.
const TEXTFIELD kTextFields[] = {{INFO_VERSION, 144},  {INFO_SOUNDCARD, 32}, {INFO_RECSOURCE, 32},
                                 {INFO_CONTENTS, 128}, {INFO_SOURCE, 144},   {INFO_COMMENTS, 1024},
                                 {INFO_FILENAME, 256}};

// Every text field ends within itself.
void ForceTerminators(BYTE* pHeader)
{
  for (const TEXTFIELD& f : kTextFields) pHeader[f.nOffset + f.nSize - 1] = 0;
}

// The offset of the first fact field whose value no record holds (a flag other than 0 or 1, a negative
// rate, size, length or playing time, an unknown revision), or 0 when all hold values a record can.
LONGLONG FindBadFact(const BYTE* pHeader)
{
  for (int nOffset : {int(INFO_ROOT), int(INFO_STEREO), int(INFO_SOURCE_ROOT)})
    if (LeI16(pHeader + nOffset) != 0 && LeI16(pHeader + nOffset) != 1) return nOffset;
  for (int nOffset : {int(INFO_RATE), int(INFO_LENGTH), int(INFO_PLAYTIME)})
    if (LeI32(pHeader + nOffset) < 0) return nOffset;
  if (LeI16(pHeader + INFO_BITS) < 0 || LeI16(pHeader + INFO_BITS) > 64) return INFO_BITS;
  if (LeI16(pHeader + INFO_REVISION) < 0 || LeI16(pHeader + INFO_REVISION) > 3) return INFO_REVISION;
  // The version text starts at offset 0, so 0 cannot be the offset of a fact and is free to mean
  // that none is bad.
  return 0;
}

// Reads exactly nCount bytes.
BOOL ReadAll(CDiskFile& file, BYTE* p, int nCount)
{
  return file.Read(p, nCount) == nCount;
}

}  // namespace

CInfoFile::CInfoFile()
{
  std::memset(m_header, 0, sizeof m_header);
  std::strcpy((char*)m_header, kVersion);
  // Empty but while a fresh recording is registered.
  SetText(INFO_SOUNDCARD, g_strRecordingSoundCard);
  // The default date and time, to the second the same moment that InitFromWave starts from.
  SetI32(INFO_DATE, 941020);
  SetI32(INFO_TIME, 12202310);
  SetI16(INFO_SOURCE_ROOT, 1);
  SetI16(INFO_REVISION, 2);
}

CInfoFile::CInfoFile(const CInfoFile& other) : CObject()
{
  CopyFrom(other);
}

CInfoFile& CInfoFile::operator=(const CInfoFile& other)
{
  // Without this test CopyFrom would free the blobs it is about to copy.
  if (this != &other) CopyFrom(other);
  return *this;
}

// The lists own their blobs, so each one is duplicated at its full stored size. The fault kept
// from the last Read is not copied.
void CInfoFile::CopyFrom(const CInfoFile& other)
{
  std::memcpy(m_header, other.m_header, sizeof m_header);
  m_types = other.m_types;
  m_blobs.clear();
  for (const auto& blob : other.m_blobs) {
    m_blobs.emplace_back(new BYTE[HISTORY_STORED_BLOB_SIZE]);
    std::memcpy(m_blobs.back().get(), blob.get(), HISTORY_STORED_BLOB_SIZE);
  }
}

int CInfoFile::FieldSize(int nOffset)
{
  for (const TEXTFIELD& f : kTextFields)
    if (f.nOffset == nOffset) return f.nSize;
  return 0;
}

CString CInfoFile::GetText(int nOffset) const
{
  int nSize = FieldSize(nOffset);
  const BYTE* p = m_header + nOffset;
  int n = 0;
  while (n < nSize - 1 && p[n]) ++n;
  return CString((LPCSTR)p, n);
}

// An offset that is no text field is ignored and null counts as empty. The whole field is cleared
// first, so nothing of a longer old text remains; for the same reason lpszText must not point into
// this field.
void CInfoFile::SetText(int nOffset, LPCSTR lpszText)
{
  int nSize = FieldSize(nOffset);
  if (nSize == 0) return;
  int n = (int)std::min<size_t>(std::strlen(lpszText ? lpszText : ""), nSize - 1);
  std::memset(m_header + nOffset, 0, nSize);
  if (n) std::memcpy(m_header + nOffset, lpszText, n);
}

int CInfoFile::GetI16(int nOffset) const
{
  return LeI16(m_header + nOffset);
}

LONG CInfoFile::GetI32(int nOffset) const
{
  return LeI32(m_header + nOffset);
}

void CInfoFile::SetI16(int nOffset, int nValue)
{
  PutI16(m_header + nOffset, nValue);
}

void CInfoFile::SetI32(int nOffset, LONG nValue)
{
  PutI32(m_header + nOffset, nValue);
}

// The fault is kept whole, with its offset, while the caller gets just the kind of error.
InfoReadResult CInfoFile::Read(LPCSTR lpszPath)
{
  m_readFault = ParseFile(lpszPath);
  return m_readFault.error;
}

// Works on a local header and local lists, so each early return leaves the record as it was. The
// offset in a fault is the place in the file of the part that failed.
InfoReadFault CInfoFile::ParseFile(LPCSTR lpszPath)
{
  using E = InfoReadResult;
  CDiskFile file;
  if (!file.Open(lpszPath, DISKFILE_MODE_READ)) return {E::CannotOpen, 0};
  LONGLONG nSize = file.GetSize64();
  BYTE header[INFO_HEADER_SIZE];
  std::memcpy(header, m_header, sizeof header);
  if (!ReadAll(file, header, 144)) return {E::Truncated, 0};
  std::vector<WORD> types;
  std::vector<std::unique_ptr<BYTE[]>> blobs;
  // The comparison takes in the terminator, so a longer version text is not accepted. The 144
  // bytes read so far are the version field in the current layout but the file name in the first
  // one.
  if (std::memcmp(header, kVersion, sizeof kVersion) != 0) {
    // The first layout: its file name, then the fields up to the legacy flags.
    if (!ReadAll(file, header + 144, INFO_FIRST_LAYOUT_SIZE - 144)) return {E::Truncated, 144};
    // The fields after the legacy flags keep the record's values; the process is the legacy record.
    std::memcpy(header + INFO_FIRST_LAYOUT_SIZE, m_header + INFO_FIRST_LAYOUT_SIZE,
                INFO_HEADER_SIZE - INFO_FIRST_LAYOUT_SIZE);
    // The name must move to its own field before the start of the header is cleared for the
    // version text. That field is 256 bytes long, so the 112 bytes after the name are zeroed.
    std::memcpy(header + INFO_FILENAME, header, 144);
    std::memset(header + INFO_FILENAME + 144, 0, 256 - 144);
    std::memset(header, 0, 144);
    std::strcpy((char*)header, kVersion);
    // Code 0 makes DescribeProcessing use the legacy record.
    PutI16(header + INFO_PROCESS, 0);
    header[INFO_LOCAL_COUNT] = 0;
    if (LONGLONG nBad = FindBadFact(header)) return {E::BadField, nBad};
  } else {
    if (!ReadAll(file, header + 144, INFO_HEADER_SIZE - 144)) return {E::Truncated, 144};
    if (LONGLONG nBad = FindBadFact(header)) return {E::BadField, nBad};
    int nRevision = LeI16(header + INFO_REVISION);
    if (nRevision < 2) header[INFO_LOCAL_COUNT] = 0;
    if (header[INFO_LOCAL_COUNT] > INFO_MAX_LOCAL_KINDS) return {E::BadLocalKinds, INFO_LOCAL_COUNT};
    if (nRevision > 2) {
      LONG nCount = LeI32(header + INFO_HISTORY_COUNT);
      // Bounding the count by the file's size stops a damaged one before the loop allocates a blob
      // per record: a file with room for three records is refused when it claims four. The header
      // has been read in full, so the difference is not negative.
      if (nCount < 0 || nCount > (nSize - INFO_HEADER_SIZE) / INFO_RECORD_SIZE)
        return {E::BadHistoryCount, INFO_HISTORY_COUNT};
      for (LONG i = 0; i < nCount; ++i) {
        BYTE code[2];
        std::unique_ptr<BYTE[]> blob(new BYTE[HISTORY_STORED_BLOB_SIZE]);
        if (!ReadAll(file, code, 2) || !ReadAll(file, blob.get(), HISTORY_STORED_BLOB_SIZE))
          return {E::Truncated, INFO_HEADER_SIZE + LONGLONG(i) * INFO_RECORD_SIZE};
        types.push_back(WORD(LeI16(code)));
        blobs.push_back(std::move(blob));
      }
    }
  }
  // From here nothing can reject the file, and the local copies replace the record.
  ForceTerminators(header);
  std::memcpy(m_header, header, sizeof m_header);
  m_types = std::move(types);
  m_blobs = std::move(blobs);
  return {};
}

// Revision 3 is what makes ParseFile read the history back, and the count is taken from the list
// just before writing. Both are set in the record itself, also when the file then cannot be
// opened.
BOOL CInfoFile::Write(LPCSTR lpszPath)
{
  SetI16(INFO_REVISION, 3);
  SetI32(INFO_HISTORY_COUNT, (LONG)m_types.size());
  ForceTerminators(m_header);
  CDiskFile file;
  if (!file.Open(lpszPath, DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE)) return FALSE;
  BOOL bOk = file.Write(m_header, INFO_HEADER_SIZE) == INFO_HEADER_SIZE;
  for (size_t i = 0; bOk && i < m_types.size(); ++i) {
    BYTE code[2];
    PutI16(code, m_types[i]);
    bOk = file.Write(code, 2) == 2 &&
          file.Write(m_blobs[i].get(), HISTORY_STORED_BLOB_SIZE) == HISTORY_STORED_BLOB_SIZE;
  }
  if (!bOk) ErrorBoxId(IDS_DISK_FULL);
  // Close comes first in the expression so that it runs after a failed write too; a failed close
  // also makes the result false.
  return file.Close() && bOk;
}

// Counts hundredths of a second and packs them as hours, minutes, seconds and hundredths in
// decimal digits. At 44100, 165576096 frames give t = 375456: 1 hour, 2 minutes and a rest of 3456
// make 1023456. The product needs 64 bits, since frames times 100 passes the 32-bit range above
// some 21 million frames. An unusable rate or length gives 0.
LONG PackPlayingTime(LONG nFrames, LONG nRate)
{
  if (nRate <= 0 || nFrames < 0) return 0;
  long long t = (long long)nFrames * 100 / nRate;
  return LONG((t / 360000) * 1000000 + ((t % 360000) / 6000) * 10000 + t % 6000);
}

CString g_strRecordingSoundCard;

// The root flag must be set before the call, because it decides whether the processing date is
// filled too. The file name is stored even when the wave cannot be opened; the other fields then
// keep their values. File error messages are off until the function returns.
void CInfoFile::InitFromWave(LPCSTR lpszPath)
{
  TemporaryChange<BOOL> quiet(g_bShowFileErrors, FALSE);
  SetText(INFO_FILENAME, lpszPath);
  CWaveFile wave;
  if (wave.Open(lpszPath, DISKFILE_MODE_READ) && wave.IsHeaderValid()) {
    const CWaveHeader& h = wave.Header();
    SetI16(INFO_BITS, h.m_wBitsPerSample);
    SetI16(INFO_STEREO, h.m_nChannels == 2);
    SetI32(INFO_RATE, (LONG)h.m_nSamplesPerSec);
    SetI32(INFO_LENGTH, wave.GetLength());
    SetI32(INFO_PLAYTIME, PackPlayingTime(wave.GetLength(), (LONG)h.m_nSamplesPerSec));
    int y = 94, mo = 10, d = 20, hh = 12, mi = 20, ss = 23;
    wave.GetTimes(y, mo, d, hh, mi, ss);
    SetI32(INFO_DATE, PackDate(y, mo, d));
    SetI32(INFO_TIME, PackTime(hh, mi, ss, 0));
    if (!IsRoot()) {
      SetI32(INFO_PROC_DATE, PackDate(y, mo, d));
      SetI32(INFO_PROC_TIME, PackTime(hh, mi, ss, 0));
    }
  }
  // The file can be open here although its header was not valid.
  if (wave.IsOpened()) wave.Close();
}

// The blob starts zeroed, so the bytes past the item's size are defined when Write stores the full
// length; without an item it stays all zero. Returns the index of the new record.
int CInfoFile::AddRecord(int nType, const CHistoryItem* pItem)
{
  std::unique_ptr<BYTE[]> blob(new BYTE[HISTORY_STORED_BLOB_SIZE]());
  if (pItem) pItem->Store(blob.get());
  m_types.push_back(WORD(nType));
  m_blobs.push_back(std::move(blob));
  return (int)m_types.size() - 1;
}

// Without an item the code changes and the old blob stays.
void CInfoFile::SetProcess(int nType, const CHistoryItem* pItem)
{
  SetI16(INFO_PROCESS, nType);
  if (pItem) pItem->Store(m_header + INFO_PROCESS_BLOB);
}

// A kind already listed, or one that comes when the list is full, is dropped without notice. Codes
// are stored as single bytes.
void CInfoFile::AddLocalKind(int nType)
{
  int n = m_header[INFO_LOCAL_COUNT];
  if (n >= INFO_MAX_LOCAL_KINDS) return;
  for (int i = 0; i < n; ++i)
    if (m_header[INFO_LOCAL_KINDS + i] == nType) return;
  m_header[INFO_LOCAL_KINDS + n] = BYTE(nType);
  m_header[INFO_LOCAL_COUNT] = BYTE(n + 1);
}

CString CInfoFile::DescribeProcessing() const
{
  CString s;
  if (GetProcessType() == 0) {
    // The legacy DeClick record: the blob layout from 516, its off flags at 1576.
    BYTE blob[42] = {};
    // The legacy header keeps the two parts of the DeClick blob apart. They are joined into the
    // 42-byte layout, with the three off flags at 36 to 41, and this path returns without history
    // or local kinds.
    std::memcpy(blob, m_header + INFO_LEGACY_DECLICK, 36);
    std::memcpy(blob + 36, m_header + INFO_LEGACY_OFF, 6);
    DescribeDeClickParams(blob, FALSE, TRUE, s);
    return s;
  }
  std::unique_ptr<CHistoryItem> pItem(CHistoryItem::Create(GetProcessType()));
  if (!pItem) return s;
  pItem->Load(GetProcessBlob());
  pItem->Describe(s);
  for (int i = 0; i < GetHistoryCount(); ++i) {
    std::unique_ptr<CHistoryItem> pRecord(CHistoryItem::Create(GetHistoryType(i)));
    if (!pRecord) continue;
    pRecord->Load(GetHistoryBlob(i));
    // A fresh string for each record: a kind whose describing function leaves the text alone would
    // otherwise repeat the previous description.
    CString strDescription;
    pRecord->Describe(strDescription);
    s += "\r\n\r\n" + pRecord->GetName();
    if (!strDescription.IsEmpty()) s += ":\r\n" + strDescription;
  }
  int nKinds = std::min(GetLocalKindCount(), (int)INFO_MAX_LOCAL_KINDS);
  if (nKinds > 0) {
    if (!s.IsEmpty()) s += "\r\n";
    s += LoadProgramString(5292);
    for (int i = 0; i < nKinds; ++i) {
      std::unique_ptr<CHistoryItem> pKind(CHistoryItem::Create(GetLocalKind(i)));
      if (i) s += ", ";
      if (pKind) s += pKind->GetName();
    }
    s += ".";
  }
  return s;
}

// The extension must belong to the last path component: "a.b/song.wav" gives "a.b/song.INF", while
// "a.b/song" fails because its dot lies before the slash. On failure strInfo is untouched.
BOOL MakeInfoFileName(LPCSTR lpszPath, CString& strInfo)
{
  CString strPath = lpszPath ? lpszPath : "";
  int nDot = strPath.ReverseFind('.');
  int nSlash = std::max(strPath.ReverseFind('/'), strPath.ReverseFind('\\'));
  if (nDot < 0 || nDot < nSlash) return FALSE;
  strInfo = strPath.Left(nDot + 1) + "INF";
  return TRUE;
}

void CInfoFile::ShowDialog(CWnd* pParent)
{
  CInfoDlg dialog(pParent, this);
  dialog.DoModal();
}
