#include "core/PeakCollector.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "core/PeakScan.h"
#include "core/PeakSummary.h"

CPeakCollector::CPeakCollector(int nChannels, int nBitsPerSample)
    : m_nChannels(std::max(1, nChannels)), m_nBits(nBitsPerSample)
{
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
      m_low.insert(m_low.end(), m_nChannels, m_nBits == 8 ? SHORT(255) : SHORT(SHRT_MAX));
      m_high.insert(m_high.end(), m_nChannels, m_nBits == 8 ? SHORT(0) : SHORT(SHRT_MIN));
    }
    const int n = std::min(nFrames, kBlock - nInBlock);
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

void CPeakCollector::Offer(LPCSTR lpszName, int nDataOffset)
{
  if (m_nFrames > INT_MAX) return;
  CPeakSummary::Offer(lpszName, nDataOffset, m_nChannels, m_nBits, int(m_nFrames), std::move(m_low),
                      std::move(m_high));
  m_low.clear();
  m_high.clear();
  m_nFrames = 0;
}
