/*
 * Stores input in a ring that Reset sizes and fills with silence, so a replay has full length even
 * before enough input came.
 */
#include "dsp/FrameHistory.h"

#include <cstring>

void CFrameHistory::Reset(int nFrames, int nFrameBytes, BYTE nSilence)
{
  m_nFrames = std::max(nFrames, 0);
  m_nFrameBytes = std::max(nFrameBytes, 0);
  m_bytes.assign(size_t(m_nFrames) * size_t(m_nFrameBytes), nSilence);
  if (m_nFrames == 0) m_bytes.shrink_to_fit();
  m_nNext = 0;
}

void CFrameHistory::Keep(const BYTE* pIn, int nFrames)
{
  if (m_nFrames <= 0) return;
  const size_t nFrameBytes = size_t(m_nFrameBytes);
  if (nFrames >= m_nFrames) {
    pIn += size_t(nFrames - m_nFrames) * nFrameBytes;
    nFrames = m_nFrames;
  }
  // At most two copies: with room for 10, m_nNext at 8 and 5 frames coming, 2 go to the end, 3 to
  // the start.
  while (nFrames > 0) {
    const int n = std::min(nFrames, m_nFrames - m_nNext);
    std::memcpy(m_bytes.data() + size_t(m_nNext) * nFrameBytes, pIn, size_t(n) * nFrameBytes);
    m_nNext = (m_nNext + n) % m_nFrames;
    pIn += size_t(n) * nFrameBytes;
    nFrames -= n;
  }
}
