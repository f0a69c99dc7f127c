/*
 * Converts workspace files between bytes on disk and a checked image in memory. The parser walks
 * the file once with a running position: header, then a block of recent entries from version 38
 * on, then the wave records, each with its marker words, and last the detection records. Records
 * of an older layout are converted on the way, so callers see the current one. Writing joins the
 * same parts again, and WriteFileReplacing puts bytes on disk for this format and for other
 * savers.
 */
#include "shell/GroupFile.h"

#include "platform/afx/Exception.h"
#include "platform/afx/File.h"
#include "platform/base/Files.h"
#include "restoration/DeClickParams.h"

#include <cmath>

#include <cstring>

namespace {
typedef WINDOWSTATE WS;

// The wave part's fields that move when an older record is converted.
enum {
  // The moved fields keep their order and sizes and lie 2048 bytes further on than in the old
  // record: 480 becomes 2528, 636 becomes 2684. The last of them ends at 636 + 64 = 700, the old
  // record's end.
  offPlayCommand = 2528,
  offSpan = 2530,
  offNamedFlags = 2542,
  offSlots = 2556,
  offValues = 2684,
  offFrameFirst = 2748,
  offFrameLast = 2752,
  offFrameFlag = 2756,
  offMarkerCount = 2760,
  sizeOldWave = 700  // the older wave record's fields end here
};

// Files larger than this are no workspace files (the largest possible is about 460 MB).
const size_t kMaxFileSize = size_t(64) << 20;

// The DeClick record's numbers are all finite.
BOOL IsFiniteDeClickRecord(const BYTE* p)
{
  // Copied into a real object because the record's place in the byte buffer need not be aligned
  // for floats.
  CDeClickParams params;
  std::memcpy(&params, p, sizeof params);
  for (float f : {params.m_fSmoothing, params.m_fThreshold, params.m_fPostFilterThreshold,
                  params.m_fPostFilterStepDown, params.m_fPostFilterStepUp, params.m_fPreEmphasis})
    if (!std::isfinite(f)) return FALSE;
  return TRUE;
}

BOOL IsTerminated(const BYTE* p, int nSize)
{
  return std::memchr(p, 0, size_t(nSize)) != nullptr;
}

// A record of the current layout made from the file's bytes; FALSE when it fails the checks.
BOOL TakeRecord(const BYTE* pData, size_t nSize, size_t& nPos, BOOL bDetection, CGroupRecord& record)
{
  // nPos never exceeds nSize, so the unsigned subtraction cannot wrap. A record's first word is
  // its own size, counted from that word.
  if (nSize - nPos < 2) return FALSE;
  const int nRecordSize = WS::GetU16(pData + nPos);
  if (nRecordSize < WS::sizeCommon || nRecordSize > WS::sizeMax || nSize - nPos < size_t(nRecordSize))
    return FALSE;
  // The buffer has the largest size and starts zeroed, so fields beyond the end of a short record
  // read as 0.
  std::vector<BYTE> raw(WS::sizeMax, 0);
  std::memcpy(raw.data(), pData + nPos, size_t(nRecordSize));
  nPos += size_t(nRecordSize);
  if (WS::Get16(raw.data() + WS::offKind) != (bDetection ? 'B' : 'W')) return FALSE;
  record.bDetection = bDetection;
  record.state.assign(WS::sizeMax, 0);
  if (WS::IsCurrentVersion(raw.data()))
    record.state = raw;
  else if (bDetection)
    WS::CopyFrom(record.state.data(), raw.data());
  else
    UpgradeWaveWindowRecord(record.state.data(), raw.data());
  BYTE* p = record.state.data();
  // A record without a usable path is refused, while an unterminated caption is merely cut at its
  // last byte.
  if (!IsTerminated(p + WS::offPath, WS::textSize) || p[WS::offPath] == 0) return FALSE;
  p[WS::offCaption + WS::textSize - 1] = 0;
  return TRUE;
}
}  // namespace

CGroupHeader::CGroupHeader()
{
  std::memset(m_bytes, 0, sizeof m_bytes);
}

float CGroupHeader::GetFloat(int nOffset) const
{
  DWORD bits = DWORD(Get32(nOffset));
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

void CGroupHeader::PutFloat(int nOffset, float f)
{
  DWORD bits;
  std::memcpy(&bits, &f, 4);
  Put32(nOffset, int(bits));
}

void CGroupHeader::PutText(int nOffset, LPCSTR lpszText)
{
  // Null, or a text with no room left for its terminator, leaves the field empty; nothing is
  // stored truncated. Clearing first also removes the rest of a longer earlier text.
  std::memset(m_bytes + nOffset, 0, textSize);
  size_t n = lpszText ? std::strlen(lpszText) : 0;
  if (n < size_t(textSize)) std::memcpy(m_bytes + nOffset, lpszText, n);
}

CGroupRecentBlock::CGroupRecentBlock()
{
  std::memset(m_bytes, 0, sizeof m_bytes);
}

void CGroupRecentBlock::PutEntry(int n, LPCSTR lpszPath)
{
  // n is not checked and must lie from 0 to entries - 1. A path that does not fit gives an empty
  // entry, as in PutText.
  BYTE* p = m_bytes + n * entrySize;
  std::memset(p, 0, entrySize);
  size_t nLength = lpszPath ? std::strlen(lpszPath) : 0;
  if (nLength < size_t(entrySize)) std::memcpy(p, lpszPath, nLength);
}

// pNew must have room for sizeMax bytes and pOld must be readable for 700. The two must not
// overlap, since pNew is cleared before anything is read.
void UpgradeWaveWindowRecord(BYTE* pNew, const BYTE* pOld)
{
  std::memset(pNew, 0, WS::sizeMax);
  WS::Copy(pNew, pOld);
  std::memcpy(pNew + offPlayCommand, pOld + 480, 2);
  std::memcpy(pNew + offSpan, pOld + 482, 12);
  std::memcpy(pNew + offNamedFlags, pOld + 494, 14);
  std::memcpy(pNew + offSlots, pOld + 508, 128);
  std::memcpy(pNew + offValues, pOld + 636, 64);
  WS::Put32(pNew + offFrameFirst, -1);
  WS::Put32(pNew + offFrameLast, -1);
  WS::Put32(pNew + offFrameFlag, 0);
  // With this 0, GetWaveExtraCount gives 0 for a converted record, so the parser takes no marker
  // words after it.
  WS::Put32(pNew + offMarkerCount, 0);
}

// The count is in 32-bit words and comes unchecked from the record; the caller has to refuse a
// negative one.
int GetWaveExtraCount(const BYTE* pRecord)
{
  // Records before version 27 have no numbered-marker count.
  return WS::Get16(pRecord + WS::offRecordVersion) < 27 ? 0 : WS::Get32(pRecord + offMarkerCount);
}

BOOL ParseGroupImage(const BYTE* pData, size_t nSize, CGroupImage& image, BOOL bRecords)
{
  // The image is reset at once, so after FALSE it holds at most a partly filled result and must
  // not be used.
  image = CGroupImage();
  if (!pData || nSize < size_t(CGroupHeader::sizeOld)) return FALSE;
  CGroupHeader& header = image.header;
  // The version lies within the smallest header and decides the full size, so that part is copied
  // first and the whole header once its size is known.
  std::memcpy(header.m_bytes, pData, CGroupHeader::sizeOld);
  const int nVersion = header.GetVersion();
  if (nVersion < CGroupHeader::oldestVersion) return FALSE;
  const size_t nHeaderSize = size_t(header.GetFileSize());
  if (nSize < nHeaderSize) return FALSE;
  std::memcpy(header.m_bytes, pData, nHeaderSize);
  // A header of an older version keeps zeros beyond its fields.
  if (nHeaderSize < sizeof header.m_bytes)
    std::memset(header.m_bytes + nHeaderSize, 0, sizeof header.m_bytes - nHeaderSize);
  // The reserved tail's meaningless word (an address in memory) is not kept.
  header.Put32(2060, 0);

  std::vector<int> texts = {CGroupHeader::offDefaultWaveName, CGroupHeader::offDefaultDetName,
                            CGroupHeader::offActiveFile, CGroupHeader::offGroupName, CGroupHeader::offFolder};
  if (nVersion >= 33) texts.push_back(CGroupHeader::offTempFolder);
  for (int nOffset : texts)
    if (!IsTerminated(header.m_bytes + nOffset, CGroupHeader::textSize)) return FALSE;
  if (header.Get32(CGroupHeader::offUndoSize) <= 0) return FALSE;
  if (!IsFiniteDeClickRecord(header.m_bytes + CGroupHeader::offDeClickParams)) return FALSE;

  size_t nPos = nHeaderSize;
  if (nVersion >= 38) {
    const DWORD nBlockSize = DWORD(header.Get32(CGroupHeader::offBlockSize));
    // A version 38 file may hold the block in either size; later versions only in the current one.
    const DWORD nExpected = nVersion == 38 ? CGroupRecentBlock::sizeVersion38 : CGroupRecentBlock::size;
    if (nBlockSize != nExpected && nBlockSize != CGroupRecentBlock::size) return FALSE;
    if (nSize - nPos < nBlockSize) return FALSE;
    // A shorter block leaves the rest as the zeros set by the constructor, which also pass the
    // terminator check below.
    std::memcpy(image.block.m_bytes, pData + nPos, nBlockSize);
    nPos += nBlockSize;
    for (int i = 0; i < CGroupRecentBlock::entries; ++i)
      if (!IsTerminated(image.block.m_bytes + i * CGroupRecentBlock::entrySize, CGroupRecentBlock::entrySize))
        return FALSE;
    image.bHasBlock = TRUE;
  }
  if (!bRecords) return TRUE;

  const int nWaves = header.Get16(CGroupHeader::offWaveCount);
  const int nDetections = header.Get16(CGroupHeader::offDetectionCount);
  if (nWaves < 0 || nDetections < 0) return FALSE;
  // Waves come first, so with 3 waves and 2 detections the indexes 0 to 2 must be waves and 3 and
  // 4 detections. TakeRecord refuses a record of the other kind.
  for (int i = 0; i < nWaves + nDetections; ++i) {
    CGroupRecord record;
    const BOOL bDetection = i >= nWaves;
    if (!TakeRecord(pData, nSize, nPos, bDetection, record)) return FALSE;
    if (!bDetection && nVersion >= 28) {
      const int nCount = GetWaveExtraCount(record.state.data());
      // Comparing in words avoids an overflow in nCount * 4: with 10 bytes left, a count of 2
      // passes and 3 fails.
      if (nCount < 0 || (nSize - nPos) / 4 < size_t(nCount)) return FALSE;
      record.extra.assign(pData + nPos, pData + nPos + size_t(nCount) * 4);
      nPos += size_t(nCount) * 4;
    }
    image.records.push_back(std::move(record));
  }
  return TRUE;
}

BOOL ReadGroupImage(LPCSTR lpszPath, CGroupImage& image, BOOL bRecords)
{
  std::vector<BYTE> bytes;
  CFile file;
  if (!file.Open(lpszPath, CFile::modeRead | CFile::shareDenyWrite)) return FALSE;
  try {
    ULONGLONG nLength = file.GetLength();
    // Checked before the buffer is allocated; the limit also makes the casts to size_t and UINT
    // below lossless.
    if (nLength > kMaxFileSize) return FALSE;
    bytes.resize(size_t(nLength));
    if (nLength > 0 && file.Read(bytes.data(), UINT(nLength)) != UINT(nLength)) return FALSE;
    file.Close();
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  }
  return ParseGroupImage(bytes.data(), bytes.size(), image, bRecords);
}

// Writes the header and block at their full current sizes and does not adjust the header. Its
// version, block size and record counts must already agree with image.records, or the result
// cannot be parsed again.
std::vector<BYTE> MakeGroupBytes(const CGroupImage& image)
{
  std::vector<BYTE> bytes(image.header.m_bytes, image.header.m_bytes + CGroupHeader::size);
  bytes.insert(bytes.end(), image.block.m_bytes, image.block.m_bytes + CGroupRecentBlock::size);
  for (const CGroupRecord& record : image.records) {
    // The state buffer is padded to the largest size, so only the length given in its first word
    // is written.
    const int nRecordSize = WS::GetU16(record.state.data());
    bytes.insert(bytes.end(), record.state.begin(), record.state.begin() + nRecordSize);
    bytes.insert(bytes.end(), record.extra.begin(), record.extra.end());
  }
  return bytes;
}

BOOL WriteFileReplacing(LPCSTR lpszPath, const std::vector<BYTE>& bytes)
{
  // The new file lies beside the target, so the move stays on one volume. The old file is replaced
  // only after the new one has been completely written and closed.
  CString strTemp = CString(lpszPath) + ".new";
  BOOL bOk = FALSE;
  {
    CFile file;
    if (file.Open(strTemp, CFile::modeCreate | CFile::modeWrite)) {
      try {
        if (!bytes.empty()) file.Write(bytes.data(), UINT(bytes.size()));
        // Closed inside the try block because closing can fail too, and bOk may be set only after
        // that.
        file.Close();
        bOk = TRUE;
      } catch (CException* e) {
        e->Delete();
        // Abort closes the file without throwing, so the partial file can be deleted below.
        file.Abort();
      }
    }
  }
  if (bOk) bOk = ::MoveFileExA(strTemp, lpszPath, MOVEFILE_REPLACE_EXISTING);
  if (!bOk) {
    // The caller tells why from the last error, not from the clearing up.
    const DWORD dwError = ::GetLastError();
    ::DeleteFileA(strTemp);
    ::SetLastError(dwError);
  }
  return bOk;
}
