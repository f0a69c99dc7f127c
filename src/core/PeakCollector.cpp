/*
 * Folds interleaved frames into one low and one high per channel for each block, kept in two
 * parallel arrays. Add opens a new entry at each block boundary, first having Spill move a full
 * chunk to the scratch file. Offer then hands over the arrays themselves or, once chunks were
 * written out, a callback to ReadValues, which presents file and memory as one run of values. A
 * failed write sets m_bFailed, and Offer then does nothing.
 */
#include "core/PeakCollector.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "core/PeakScan.h"
#include "core/PeakStore.h"
#include "core/PeakSummary.h"
#include "platform/base/Files.h"

CPeakCollector::CPeakCollector(int nChannels, int nBitsPerSample)
    : m_nChannels(std::max(1, nChannels)), m_nBits(nBitsPerSample), m_hSpill(INVALID_HANDLE_VALUE)
{
}

CPeakCollector::~CPeakCollector()
{
  // The handle was opened with FILE_FLAG_DELETE_ON_CLOSE, so closing it also removes the scratch
  // file.
  if (m_hSpill != INVALID_HANDLE_VALUE) CloseHandle(m_hSpill);
}

BOOL CPeakCollector::Spill()
{
  if (m_bFailed) return FALSE;
  if (m_hSpill == INVALID_HANDLE_VALUE) {
    // Beside the stored summaries, under the name of one being written: a scratch file left by a
    // program that stopped is deleted with those.
    const CString strFolder = CPeakStore::Folder();
    CreateDirectoryA(strFolder, nullptr);
    std::string strName;
    if (OrvaCreateTempFile(strFolder, "new", 0, strName))
      m_hSpill = CreateFileA(strName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (m_hSpill == INVALID_HANDLE_VALUE) {
      // The name was created but could not be opened, so no handle will delete it on close.
      if (!strName.empty()) DeleteFileA(strName.c_str());
      m_bFailed = TRUE;
      return FALSE;
    }
  }
  const DWORD nBytes = DWORD(m_low.size() * sizeof(short));
  DWORD nLow = 0, nHigh = 0;
  if (!WriteFile(m_hSpill, m_low.data(), nBytes, &nLow, nullptr) || nLow != nBytes ||
      !WriteFile(m_hSpill, m_high.data(), nBytes, &nHigh, nullptr) || nHigh != nBytes) {
    m_bFailed = TRUE;
    return FALSE;
  }
  // Counts blocks, not values, and relies on Add calling only with exactly kChunkBlocks entries
  // per channel in memory.
  m_nSpilled += kChunkBlocks;
  m_low.clear();
  m_high.clear();
  return TRUE;
}

void CPeakCollector::Add(const void* pFrames, int nFrames)
{
  const int kBlock = CPeakSummary::kBlockFrames;
  const int nFrameSize = m_nChannels * (m_nBits == 8 ? 1 : 2);
  const BYTE* p = (const BYTE*)pFrames;
  BYTE low8[8], high8[8];
  while (nFrames > 0) {
    const int nInBlock = int(m_nFrames % kBlock);
    if (nInBlock == 0) {
      // Checked when the next block starts, not when the chunk fills: data ending exactly at 4096
      // blocks stays in memory and needs no scratch file.
      if (m_low.size() == size_t(kChunkBlocks) * m_nChannels) Spill();
      if (m_low.empty()) {
        m_low.reserve(size_t(kChunkBlocks) * m_nChannels);
        m_high.reserve(size_t(kChunkBlocks) * m_nChannels);
      }
      // Each range starts inverted, so the first sample replaces both ends.
      m_low.insert(m_low.end(), m_nChannels, m_nBits == 8 ? SHORT(255) : SHORT(SHRT_MAX));
      m_high.insert(m_high.end(), m_nChannels, m_nBits == 8 ? SHORT(0) : SHORT(SHRT_MIN));
    }
    const int n = std::min(nFrames, kBlock - nInBlock);
    // Taken after the insert, which may move the arrays; a call that resumes a partial block finds
    // its entry here too.
    short* pLow = m_low.data() + m_low.size() - m_nChannels;
    short* pHigh = m_high.data() + m_high.size() - m_nChannels;
    if (m_nBits == 8) {
      for (int c = 0; c < m_nChannels; ++c) {
        low8[c] = BYTE(pLow[c]);
        high8[c] = BYTE(pHigh[c]);
      }
      ScanPeaks8(p, n, m_nChannels, low8, high8);
      std::copy_n(low8, m_nChannels, pLow);
      std::copy_n(high8, m_nChannels, pHigh);
    } else {
      ScanPeaks16((const short*)p, n, m_nChannels, pLow, pHigh);
    }
    p += size_t(n) * nFrameSize;
    nFrames -= n;
    m_nFrames += n;
  }
}

BOOL CPeakCollector::ReadValues(BOOL bHigh, size_t nFirst, size_t nCount, short* p)
{
  const size_t nChunk = size_t(kChunkBlocks) * m_nChannels, nOut = m_nSpilled * m_nChannels;
  while (nCount > 0) {
    // Everything from nOut on is in memory, so one copy finishes the request.
    if (nFirst >= nOut) {
      const std::vector<short>& v = bHigh ? m_high : m_low;
      if (nFirst - nOut + nCount > v.size()) return FALSE;
      std::copy_n(v.data() + (nFirst - nOut), nCount, p);
      return TRUE;
    }
    const size_t nChunkIndex = nFirst / nChunk, nIn = nFirst % nChunk;
    const size_t n = std::min(nCount, nChunk - nIn);
    // Each chunk is stored as all its lows, then all its highs. In stereo nChunk is 8192, so high
    // value 10000 is in chunk 1 at 1808: (3 * 8192 + 1808) * 2 = byte 52768.
    const LONGLONG nOffset =
      LONGLONG((2 * nChunkIndex + (bHigh ? 1 : 0)) * nChunk + nIn) * LONGLONG(sizeof(short));
    LONG nHigh = LONG(nOffset >> 32);
    DWORD nRead = 0;
    // Offsets are even, so a valid low half never equals INVALID_SET_FILE_POINTER.
    if (SetFilePointer(m_hSpill, LONG(nOffset & 0xffffffff), &nHigh, FILE_BEGIN) ==
          INVALID_SET_FILE_POINTER ||
        !ReadFile(m_hSpill, p, DWORD(n * sizeof(short)), &nRead, nullptr) || nRead != n * sizeof(short))
      return FALSE;
    nFirst += n;
    nCount -= n;
    p += n;
  }
  return TRUE;
}

void CPeakCollector::Offer(LPCSTR lpszName, int nDataOffset)
{
  // The summary takes the frame count as an int.
  if (m_nFrames > INT_MAX || m_bFailed) return;
  if (m_nSpilled == 0) {
    CPeakSummary::Offer(lpszName, nDataOffset, m_nChannels, m_nBits, int(m_nFrames), std::move(m_low),
                        std::move(m_high));
  } else {
    CPeakSummary::OfferStored(lpszName, nDataOffset, m_nChannels, m_nBits, int(m_nFrames),
                              [this](BOOL bHigh, size_t nFirst, size_t nCount, short* p) {
                                return ReadValues(bHigh, nFirst, nCount, p);
                              });
  }
  // Moved-from vectors have unspecified contents; clearing makes them empty again.
  m_low.clear();
  m_high.clear();
  m_nFrames = 0;
}
