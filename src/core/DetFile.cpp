#include "core/DetFile.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>

#include "resources/resource.h"
#include "ui/MessageBoxes.h"

namespace {

void PutLE32(BYTE* p, LONG v)
{
  DWORD u = (DWORD)v;
  p[0] = (BYTE)u;
  p[1] = (BYTE)(u >> 8);
  p[2] = (BYTE)(u >> 16);
  p[3] = (BYTE)(u >> 24);
}

LONG GetSignedLE32(const BYTE* p)
{
  return (LONG)((DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24));
}

CString DetMagic()
{
  CString s = LoadProgramString(IDS_DETFILE_MAGIC);
  return s.GetLength() == 7 ? s : CString("ORVADET");
}

// Unparks the file for one operation and parks it again if this operation reopened it.
class CUnparkScope {
 public:
  explicit CUnparkScope(CDiskFile& file, BOOL bParking) : m_file(file), m_bParking(bParking)
  {
    m_bReopened = file.Unpark();
  }
  ~CUnparkScope()
  {
    // The cause of a failure stays the last error for the caller.
    const DWORD dwError = ::GetLastError();
    if (m_bReopened && m_bParking) m_file.Park();
    ::SetLastError(dwError);
  }

 private:
  CDiskFile& m_file;
  BOOL m_bParking;
  BOOL m_bReopened;
};

}  // namespace

CDetFile::CDetFile() = default;

LONGLONG CDetFile::BlockOffset(int nBlock)
{
  return headerSize + directorySize + (LONGLONG)nBlock * blockSize +
         (LONGLONG)(nBlock / groupBlocks) * directorySize;
}

LONGLONG CDetFile::DirectoryOffset(int nGroup)
{
  return headerSize + (LONGLONG)nGroup * groupSize;
}

BOOL CDetFile::ReadAt(LONGLONG nOffset, void* pData, int nBytes)
{
  return nOffset <= INT_MAX && CDiskFile::Seek((int)nOffset, FILE_BEGIN) != -1 &&
         CDiskFile::Read(pData, nBytes) == nBytes;
}

BOOL CDetFile::WriteAt(LONGLONG nOffset, const void* pData, int nBytes)
{
  BOOL bWindow = m_bWindowOn;
  m_bWindowOn = FALSE;
  BOOL bOk = CheckLimit(nOffset + nBytes) && CDiskFile::Seek((int)nOffset, FILE_BEGIN) != -1 &&
             CDiskFile::Write(pData, nBytes) == nBytes;
  m_bWindowOn = bWindow;
  return bOk;
}

BOOL CDetFile::WriteHeader()
{
  BYTE header[headerSize] = {};
  if (m_strMagic.IsEmpty()) m_strMagic = DetMagic();  // a run writes the header thousands of times
  std::memcpy(header, (LPCSTR)m_strMagic, 7);
  header[7] = 1;
  PutLE32(header + 8, m_nLength);
  PutLE32(header + 12, (LONG)m_firsts.size());
  PutLE32(header + 16, blockEntries);
  return WriteAt(0, header, headerSize);
}

BOOL CDetFile::WriteDirectory(int nGroup)
{
  BYTE dir[directorySize] = {};
  int nFirst = nGroup * groupBlocks;
  int nCount = std::clamp((int)m_firsts.size() - nFirst, 0, (int)groupBlocks);
  dir[0] = (BYTE)nCount;
  dir[1] = (BYTE)(nCount >> 8);
  for (int i = 0; i < nCount; ++i) PutLE32(dir + 2 + 4 * i, m_firsts[nFirst + i]);
  return WriteAt(DirectoryOffset(nGroup), dir, directorySize);
}

// Reads the header and every directory and checks them against each other and the file's size.
BOOL CDetFile::LoadHeaderAndDirectories(BOOL bReport)
{
  m_bValid = FALSE;
  m_nCachedBlock = -1;
  m_firsts.clear();
  BYTE header[headerSize];
  BOOL bOk = ReadAt(0, header, headerSize) && std::memcmp(header, (LPCSTR)DetMagic(), 7) == 0;
  if (bOk) {
    LONG nLength = GetSignedLE32(header + 8), nBlocks = GetSignedLE32(header + 12);
    LONGLONG nFileSize = CDiskFile::GetSize64();
    // Unmarked stretches make no runs, so the blocks do not bound the length: a long take with few
    // marks has few blocks, and the flags after the last run read as 0. But every written stretch
    // records its last run, so flags without any block are a damaged header; and there is a flag
    // per frame, so no more flags than the frames of the largest wave file (2 GB, its 44-byte
    // header first, a byte a frame).
    const LONG nMaxFlags = LONG(INT_MAX - 44);
    bOk = nLength >= 0 && nLength <= nMaxFlags && nBlocks >= 0 &&
          GetSignedLE32(header + 16) == blockEntries && (nBlocks > 0 || nLength == 0) &&
          (nBlocks == 0 || BlockOffset(nBlocks - 1) + blockSize <= nFileSize);
    for (int g = 0; bOk && g * groupBlocks < nBlocks; ++g) {
      BYTE dir[directorySize];
      int nCount = std::min((int)groupBlocks, (int)nBlocks - g * groupBlocks);
      bOk = ReadAt(DirectoryOffset(g), dir, directorySize) && (int)(SHORT)(dir[0] | (dir[1] << 8)) == nCount;
      for (int i = 0; bOk && i < nCount; ++i) {
        int nFirst = GetSignedLE32(dir + 2 + 4 * i);
        bOk = nFirst >= 0 && (m_firsts.empty() || nFirst >= m_firsts.back());
        m_firsts.push_back(nFirst);
      }
    }
    if (bOk) m_nLength = nLength;
  }
  if (!bOk) {
    m_firsts.clear();
    if (bReport) ErrorBox(LoadProgramString(IDS_CANT_READ_HEADER) + "\n" + GetName());
    return FALSE;
  }
  m_bValid = TRUE;
  return TRUE;
}

BOOL CDetFile::Open(LPCSTR lpszName, UINT nMode)
{
  m_bValid = FALSE;
  m_nReservedEnd = -1;
  m_nCachedBlock = -1;
  m_firsts.clear();
  m_nPosition = 0;
  m_nLength = 0;
  if (!CDiskFile::Open(lpszName, nMode)) return FALSE;
  if (nMode & DISKFILE_MODE_TEST) return TRUE;
  CUnparkScope scope(*this, m_bParking);
  if (nMode & DISKFILE_MODE_CREATE) {
    m_bValid = WriteHeader();
    return m_bValid;
  }
  return LoadHeaderAndDirectories(TRUE);
}

BOOL CDetFile::OpenTemp()
{
  const CString strName = MakeTempFileName("det");
  return !strName.IsEmpty() && Open(strName, DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE);
}

BOOL CDetFile::IsDetFile()
{
  CUnparkScope scope(*this, m_bParking);
  BYTE header[headerSize];
  return ReadAt(0, header, headerSize) && std::memcmp(header, (LPCSTR)DetMagic(), 7) == 0;
}

BOOL CDetFile::RecheckHeader()
{
  CUnparkScope scope(*this, m_bParking);
  BOOL bOk = LoadHeaderAndDirectories(FALSE);
  m_nPosition = std::min(m_nPosition, m_nLength);
  return bOk;
}

int CDetFile::Seek(int nOffset, int nOrigin)
{
  LONGLONG n = nOffset;
  if (nOrigin == FILE_CURRENT)
    n = (LONGLONG)m_nPosition + nOffset;
  else if (nOrigin == FILE_END)
    n = (LONGLONG)m_nLength - nOffset;
  m_nPosition = (int)std::clamp<LONGLONG>(n, 0, m_nLength);
  return m_nPosition;
}

int CDetFile::FindBlock(int nPosition) const
{
  if (m_firsts.empty()) return -1;
  auto it = std::upper_bound(m_firsts.begin(), m_firsts.end(), nPosition);
  return it == m_firsts.begin() ? 0 : (int)(it - m_firsts.begin()) - 1;
}

BOOL CDetFile::LoadBlock(int nBlock, Block& block)
{
  if (nBlock < 0 || nBlock >= (int)m_firsts.size()) return FALSE;
  if (nBlock == m_nCachedBlock) {
    block = m_cache;
    return TRUE;
  }
  BYTE head[blockHeadSize];
  if (!ReadAt(BlockOffset(nBlock), head, blockHeadSize)) return FALSE;
  int nCount = GetSignedLE32(head + 8);
  if (nCount < 0 || nCount > blockEntries) return FALSE;
  std::vector<BYTE> raw((size_t)nCount * 6);
  if (nCount > 0 && CDiskFile::Read(raw.data(), nCount * 6) != nCount * 6) return FALSE;
  Block b;
  b.nFirst = GetSignedLE32(head);
  b.nEnd = GetSignedLE32(head + 4);
  b.entries.resize(nCount);
  LONGLONG nPrevEnd = 0;
  for (int i = 0; i < nCount; ++i) {
    Entry& e = b.entries[i];
    e.nStart = GetSignedLE32(&raw[i * 6]);
    e.nLength = raw[i * 6 + 4];
    e.nValue = raw[i * 6 + 5];
    // Runs must be ordered, must not overlap and must stay within 32-bit positions.
    if (e.nLength == 0 || e.nStart < nPrevEnd || (LONGLONG)e.nStart + e.nLength > INT_MAX) return FALSE;
    nPrevEnd = e.End();
  }
  m_cache = b;
  m_nCachedBlock = nBlock;
  m_bCacheStored = FALSE;
  block = std::move(b);
  return TRUE;
}

BOOL CDetFile::StoreBlock(int nBlock, Block& block)
{
  if (nBlock == 0) block.nFirst = 0;
  block.nEnd = block.entries.empty() ? block.nFirst : block.entries.back().End();
  const size_t nCount = std::min<size_t>(block.entries.size(), blockEntries);
  // A block this object stored last is on disk as m_cache, zeros after its runs: only the runs from
  // the first that differs, and the head, are written again.
  const BOOL bKnown = nBlock == m_nCachedBlock && m_bCacheStored;
  const std::vector<Entry>& old = m_cache.entries;
  size_t nFrom = 0;
  while (bKnown && nFrom < nCount && nFrom < old.size() && old[nFrom].nStart == block.entries[nFrom].nStart &&
         old[nFrom].nLength == block.entries[nFrom].nLength &&
         old[nFrom].nValue == block.entries[nFrom].nValue)
    ++nFrom;
  const size_t nTo = bKnown ? std::max(nCount, old.size()) : nCount;
  BYTE head[12];
  PutLE32(&head[0], block.nFirst);
  PutLE32(&head[4], block.nEnd);
  PutLE32(&head[8], (LONG)block.entries.size());
  const BOOL bHeadSame = bKnown && m_cache.nFirst == block.nFirst && m_cache.nEnd == block.nEnd &&
                         old.size() == block.entries.size();
  // A whole block is written from its head, a known one from its first changed run.
  const LONGLONG nFromOffset = bKnown ? blockHeadSize + 6 * (LONGLONG)nFrom : 0;
  std::vector<BYTE>& raw = m_storeBuffer;
  raw.assign(bKnown ? 6 * (nTo - nFrom) : (size_t)blockSize, 0);
  BYTE* pRuns = bKnown ? raw.data() : raw.data() + blockHeadSize;
  if (!bKnown) std::memcpy(raw.data(), head, sizeof(head));
  for (size_t i = nFrom; i < nCount; ++i) {
    BYTE* p = pRuns + 6 * (i - nFrom);
    PutLE32(p, block.entries[i].nStart);
    p[4] = (BYTE)block.entries[i].nLength;
    p[5] = block.entries[i].nValue;
  }
  m_nCachedBlock = -1;
  const BOOL bFirstChanged = m_firsts[nBlock] != block.nFirst;
  m_firsts[nBlock] = block.nFirst;
  const LONGLONG nOffset = BlockOffset(nBlock);
  // The runs go before the head that counts them.
  BOOL bOk = raw.empty() || WriteAt(nOffset + nFromOffset, raw.data(), (int)raw.size());
  if (bOk && bKnown && !bHeadSame) bOk = WriteAt(nOffset, head, sizeof(head));
  if (!bOk || ((bFirstChanged || !bKnown) && !WriteDirectory(nBlock / groupBlocks))) return FALSE;
  m_cache = block;
  m_nCachedBlock = nBlock;
  m_bCacheStored = block.entries.size() <= blockEntries;
  return TRUE;
}

BOOL CDetFile::AppendBlock(int nFirst)
{
  // The file grows to hold the block first, so that a full disk fails before anything changes.
  const int nBlocks = (int)m_firsts.size();
  LONGLONG nEnd = BlockOffset(nBlocks) + blockSize;
  if (nEnd > m_nReservedEnd && CDiskFile::GetSize64() < nEnd) {
    if (!CheckLimit(nEnd)) {
      ReportError(IDS_ERROR_WRITING_FILE);
      return FALSE;
    }
    if (!Reserve(nBlocks) && (CDiskFile::Seek((int)nEnd, FILE_BEGIN) == -1 || !CDiskFile::Truncate())) {
      ReportError(IDS_ERROR_WRITING_FILE);
      return FALSE;
    }
  }
  m_firsts.push_back(nFirst);
  Block block;
  block.nFirst = nFirst;
  return WriteHeader() && StoreBlock((int)m_firsts.size() - 1, block);
}

// Takes the space of the reserved number of blocks from nBlock on; FALSE when none is reserved or
// there is no room for them all (the caller then takes one block's space).
BOOL CDetFile::Reserve(int nBlock)
{
  if (m_nReserveBlocks <= 1) return FALSE;
  const LONGLONG nAhead = BlockOffset(nBlock + m_nReserveBlocks - 1) + blockSize;
  if (nAhead > INT_MAX || CDiskFile::Seek((int)nAhead, FILE_BEGIN) == -1 || !CDiskFile::Truncate())
    return FALSE;
  m_nReservedEnd = nAhead;
  return TRUE;
}

int CDetFile::Close()
{
  // The space taken ahead and not filled is given back.
  if (m_nReservedEnd >= 0 && m_bStatus && (m_nState & stateOpened)) {
    CUnparkScope scope(*this, m_bParking);
    const LONGLONG nUsed =
      m_firsts.empty() ? (LONGLONG)headerSize : BlockOffset((int)m_firsts.size() - 1) + blockSize;
    if (nUsed < m_nReservedEnd && CDiskFile::GetSize64() == m_nReservedEnd &&
        CDiskFile::Seek((int)nUsed, FILE_BEGIN) != -1)
      CDiskFile::Truncate();
  }
  m_nReservedEnd = -1;
  return CDiskFile::Close();
}

// Moves the blocks after nBlock up by nCount places; the new places are filled by the caller.
BOOL CDetFile::InsertBlocksAfter(int nBlock, int nCount)
{
  int nOld = (int)m_firsts.size();
  // The space of the new blocks is taken first: a full disk or the size limit fails here and leaves
  // the file as it was (a header that counted blocks beyond the file's end would refuse it whole).
  const LONGLONG nNewEnd = BlockOffset(nOld + nCount - 1) + blockSize;
  if (nNewEnd > CDiskFile::GetSize64()) {
    if (!CheckLimit(nNewEnd)) return FALSE;
    if (CDiskFile::Seek((int)nNewEnd, FILE_BEGIN) == -1 || !CDiskFile::Truncate()) {
      ReportError(IDS_ERROR_WRITING_FILE);
      return FALSE;
    }
  }
  std::vector<BYTE> raw(blockSize);
  for (int b = nOld - 1; b > nBlock; --b)
    if (!ReadAt(BlockOffset(b), raw.data(), blockSize) ||
        !WriteAt(BlockOffset(b + nCount), raw.data(), blockSize))
      return FALSE;
  m_firsts.insert(m_firsts.begin() + nBlock + 1, nCount, m_firsts[nBlock]);
  m_nCachedBlock = -1;
  // The header, which counts the blocks, is written once the blocks and directories are in place.
  for (int g = (nBlock + 1) / groupBlocks; g * groupBlocks < (int)m_firsts.size(); ++g)
    if (!WriteDirectory(g)) return FALSE;
  return WriteHeader();
}

namespace {

// The first index from i on whose byte is not zero, or nCount - 1 when there is none. Marks are
// mostly single flags a few bytes apart: the word that holds one tells its place.
int SkipZeros(const BYTE* d, int i, int nCount)
{
  for (; i + 8 <= nCount; i += 8) {
    uint64_t w;
    std::memcpy(&w, d + i, sizeof(w));
    if (w != 0) {
      if constexpr (std::endian::native == std::endian::little) return i + std::countr_zero(w) / 8;
      return i + std::countl_zero(w) / 8;
    }
  }
  for (; i < nCount; ++i)
    if (d[i] != 0) return i;
  return nCount - 1;
}

}  // namespace

int CDetFile::Code(const BYTE* d, int nCount, int nStart, size_t nMaxEntries, std::vector<Entry>& out,
                   bool& bFinished)
{
  const size_t nLimit = out.size() + nMaxEntries;
  for (int i = 0;;) {
    const BYTE v = d[i];
    int j = i + 1;
    if (v == 0 && j < nCount) {
      // Unmarked stretches make no runs: go on at the next marked byte, or at the last one.
      i = SkipZeros(d, j, nCount);
      continue;
    }
    const int nEnd = std::min(nCount, i + 255);
    while (j < nEnd && d[j] == v) ++j;
    out.push_back(Entry{nStart + i, j - i, v});
    if (j == nCount) break;
    if (out.size() == nLimit) {
      bFinished = false;
      return j;
    }
    i = j;
  }
  bFinished = true;
  return nCount;
}

int CDetFile::Read(void* pBuffer, int nCount)
{
  if (!m_bValid || !m_bStatus) return -1;
  nCount = std::min(nCount, m_nLength - m_nPosition);
  if (nCount <= 0) return 0;
  BYTE* pOut = (BYTE*)pBuffer;
  std::memset(pOut, 0, nCount);
  CUnparkScope scope(*this, m_bParking);
  int nStart = m_nPosition, nEnd = m_nPosition + nCount;
  Block block;
  for (int b = std::max(0, FindBlock(nStart)); b < (int)m_firsts.size() && m_firsts[b] < nEnd; ++b) {
    if (!LoadBlock(b, block)) return -1;
    for (const Entry& e : block.entries) {
      if (e.End() <= nStart) continue;
      if (e.nStart >= nEnd) break;
      int a = std::max(e.nStart, nStart), z = std::min(e.End(), nEnd);
      std::memset(pOut + (a - nStart), e.nValue, z - a);
    }
  }
  m_nPosition = nEnd;
  return nCount;
}

BOOL CDetFile::Append(const BYTE* pData, const int* pPieces, int nPieces)
{
  if (m_firsts.empty() && !AppendBlock(0)) return FALSE;
  const int nLast = (int)m_firsts.size() - 1;
  Block block;
  if (!LoadBlock(nLast, block)) return FALSE;
  // A failed append puts the last block, the block count and the header back as they were.
  const Block last = block;
  const LONG nOldLength = m_nLength;
  auto undo = [&]() {
    m_nLength = nOldLength;
    m_firsts.resize(nLast + 1);
    Block kept = last;
    StoreBlock(nLast, kept);
    WriteHeader();
    return FALSE;
  };
  // Each piece is coded as a write of its own (its last run ends with it); a block is stored when
  // it is full and at the end.
  int b = nLast;
  for (int p = 0; p < nPieces; pData += pPieces[p], ++p) {
    for (int nDone = 0; nDone < pPieces[p];) {
      if (block.entries.size() < appendEntries) {
        bool bFinished;
        int nUsed = Code(pData + nDone, pPieces[p] - nDone, m_nLength, appendEntries - block.entries.size(),
                         block.entries, bFinished);
        nDone += nUsed;
        m_nLength += nUsed;
        if (bFinished) break;
      }
      if (!StoreBlock(b, block) || !AppendBlock(m_nLength)) return undo();
      b = (int)m_firsts.size() - 1;
      block = Block();
      block.nFirst = m_nLength;
    }
  }
  if (!StoreBlock(b, block)) return undo();
  return WriteHeader() || undo();
}

int CDetFile::WritePieces(const BYTE* pData, const int* pPieces, int nPieces)
{
  int nCount = 0;
  for (int p = 0; p < nPieces; ++p) nCount += pPieces[p];
  if (m_nPosition != m_nLength || nPieces <= 1) {
    for (int p = 0, nDone = 0; p < nPieces; nDone += pPieces[p], ++p)
      if (Write(pData + nDone, pPieces[p]) != pPieces[p]) return -1;
    return nCount;
  }
  if (!m_bValid || !m_bStatus) return -1;
  if (nCount <= 0) return 0;
  if (!CheckLimit((LONGLONG)m_nPosition + nCount)) return -1;
  CUnparkScope scope(*this, m_bParking);
  if (!Append(pData, pPieces, nPieces)) return -1;
  m_nPosition += nCount;
  return nCount;
}

BOOL CDetFile::EditRange(int nStart, int nEnd, const BYTE* pData)
{
  if (m_firsts.empty() && !AppendBlock(0)) return FALSE;
  int bi = FindBlock(nStart), bj = FindBlock(std::max(nStart, nEnd - 1));
  std::vector<Entry> before, after;
  Block block;
  for (int b = bi; b <= bj; ++b) {
    if (!LoadBlock(b, block)) return FALSE;
    for (const Entry& e : block.entries) {
      if (e.End() <= nStart) {
        before.push_back(e);
      } else if (e.nStart >= nEnd) {
        after.push_back(e);
      } else {
        if (e.nStart < nStart) before.push_back(Entry{e.nStart, nStart - e.nStart, e.nValue});
        if (e.End() > nEnd) after.push_back(Entry{nEnd, e.End() - nEnd, e.nValue});
      }
    }
  }
  if (pData && nEnd > nStart) {
    bool bFinished;
    Code(pData, nEnd - nStart, nStart, SIZE_MAX, before, bFinished);
  }
  before.insert(before.end(), after.begin(), after.end());
  return Redistribute(bi, bj, before, m_firsts[bi]);
}

// Spreads the runs evenly over the blocks nFirstBlock .. nLastBlock, adding blocks after them
// when the runs do not fit.
BOOL CDetFile::Redistribute(int nFirstBlock, int nLastBlock, std::vector<Entry>& entries, int nFirstPosition)
{
  LONGLONG nBlocks = nLastBlock - nFirstBlock + 1, nEntries = (LONGLONG)entries.size();
  if (nEntries > nBlocks * blockEntries) {
    LONGLONG nNeeded = (nEntries + appendEntries - 1) / appendEntries;
    if (!InsertBlocksAfter(nLastBlock, (int)(nNeeded - nBlocks))) return FALSE;
    nBlocks = nNeeded;
  }
  int nPrevEnd = nFirstPosition;
  for (LONGLONG t = 0; t < nBlocks; ++t) {
    Block block;
    block.entries.assign(entries.begin() + t * nEntries / nBlocks,
                         entries.begin() + (t + 1) * nEntries / nBlocks);
    block.nFirst =
      t == 0 ? nFirstPosition : (block.entries.empty() ? nPrevEnd : block.entries.front().nStart);
    if (!StoreBlock(nFirstBlock + (int)t, block)) return FALSE;
    nPrevEnd = block.nEnd;
  }
  return TRUE;
}

BOOL CDetFile::ShiftRuns(int nFrom, int nDelta)
{
  Block block;
  // A deletion (nDelta < 0) has emptied [nFrom + nDelta, nFrom) first; first positions in that
  // range fall to its start.
  int nLow = std::min(nFrom, nFrom + nDelta);
  for (int b = std::max(0, FindBlock(nLow)); b < (int)m_firsts.size(); ++b) {
    if (!LoadBlock(b, block)) return FALSE;
    bool bChanged = false;
    for (Entry& e : block.entries) {
      if (e.nStart >= nFrom) {
        e.nStart += nDelta;
        bChanged = true;
      }
    }
    int nFirst = block.nFirst;
    if (nFirst >= nFrom)
      nFirst += nDelta;
    else if (nFirst > nLow)
      nFirst = nLow;
    if (b > 0 && nFirst != block.nFirst) {
      block.nFirst = nFirst;
      bChanged = true;
    }
    if (bChanged && !StoreBlock(b, block)) return FALSE;
  }
  return TRUE;
}

int CDetFile::Write(const void* pBuffer, int nCount)
{
  if (!m_bValid || !m_bStatus) return -1;
  if (nCount <= 0) return 0;
  if (!CheckLimit((LONGLONG)m_nPosition + nCount)) return -1;
  CUnparkScope scope(*this, m_bParking);
  const BYTE* pData = (const BYTE*)pBuffer;
  int nOver = std::max(0, std::min(nCount, m_nLength - m_nPosition));
  if (nOver > 0 && !EditRange(m_nPosition, m_nPosition + nOver, pData)) return -1;
  const int nRest = nCount - nOver;
  if (nRest > 0 && !Append(pData + nOver, &nRest, 1)) return -1;
  m_nPosition += nCount;
  return nCount;
}

BOOL CDetFile::Truncate()
{
  if (!m_bValid || !m_bStatus) return FALSE;
  int nPos = m_nPosition;
  if (nPos >= m_nLength) return TRUE;
  CUnparkScope scope(*this, m_bParking);
  // The runs at and after the position go; the blocks after it stay, empty.
  int b0 = FindBlock(nPos);
  int nPrevEnd = 0;
  Block block;
  for (int b = std::max(0, b0); b < (int)m_firsts.size(); ++b) {
    if (!LoadBlock(b, block)) return FALSE;
    if (b == b0) {
      std::vector<Entry> kept;
      for (const Entry& e : block.entries) {
        if (e.End() <= nPos)
          kept.push_back(e);
        else if (e.nStart < nPos)
          kept.push_back(Entry{e.nStart, nPos - e.nStart, e.nValue});
      }
      bool bChanged =
        kept.size() != block.entries.size() || (!kept.empty() && kept.back().End() != block.nEnd);
      block.entries.swap(kept);
      if (bChanged && !StoreBlock(b, block)) return FALSE;
      nPrevEnd = block.entries.empty() ? block.nFirst : block.entries.back().End();
    } else if (!block.entries.empty() || block.nFirst != nPrevEnd) {
      block.entries.clear();
      block.nFirst = nPrevEnd;
      if (!StoreBlock(b, block)) return FALSE;
    }
  }
  m_nLength = nPos;
  return WriteHeader();
}

BOOL CDetFile::DeleteRange(int nFirst, int nCount)
{
  if (!m_bValid || !m_bStatus || nFirst < 0 || nCount < 0 || nFirst > m_nLength) return FALSE;
  nCount = std::min(nCount, m_nLength - nFirst);
  if (nCount == 0) return TRUE;
  CUnparkScope scope(*this, m_bParking);
  if (!EditRange(nFirst, nFirst + nCount, nullptr) || !ShiftRuns(nFirst + nCount, -nCount)) return FALSE;
  m_nLength -= nCount;
  m_nPosition = std::min(m_nPosition, m_nLength);
  return WriteHeader();
}

BOOL CDetFile::InsertRange(int nFirst, int nCount)
{
  if (!m_bValid || !m_bStatus || nFirst < 0 || nCount < 0 || nFirst > m_nLength) return FALSE;
  if (nCount == 0) return TRUE;
  if (!CheckLimit((LONGLONG)m_nLength + nCount)) return FALSE;
  CUnparkScope scope(*this, m_bParking);
  if (nFirst < m_nLength && (!EditRange(nFirst, nFirst, nullptr) || !ShiftRuns(nFirst, nCount))) return FALSE;
  m_nLength += nCount;
  return WriteHeader();
}
