// A wave view over frames in memory, for the noiseprint estimation in tests, benchmarks and the
// build-time generator of the default noiseprint.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "dsp/WaveView.h"

// Stands in for a wave window: the owner fills the public frames, block and cursor directly, and
// the overrides hand them out unchanged. The format is fixed at construction and must match the
// bytes put in m_frames.
class CMemoryWaveView : public CWaveView {
 public:
  CMemoryWaveView(int nChannels, int nRate, int nBits)
      : m_nChannels(nChannels), m_nRate(nRate), m_nBits(nBits)
  {
  }

  std::vector<BYTE> m_frames;  // interleaved, as stored
  LONG m_nBlockStart = -1, m_nBlockEnd = -1, m_nCursor = 0;
  CString m_strPath;

  void SetFrames16(const std::vector<SHORT>& samples)
  {
    // Two bytes per sample, so this fits only a view constructed with 16 bits.
    m_frames.resize(samples.size() * 2);
    std::memcpy(m_frames.data(), samples.data(), m_frames.size());
  }

  CString GetPathName() const override { return m_strPath; }
  WORD GetChannels() const override { return WORD(m_nChannels); }
  WORD GetBitsPerSample() const override { return WORD(m_nBits); }
  DWORD GetSampleRate() const override { return DWORD(m_nRate); }
  LONG GetLength() const override { return LONG(m_frames.size() / Align()); }
  int ReadFrames(LONG nFirst, int nFrames, void* pBuffer) override
  {
    if (nFirst < 0 || nFirst >= GetLength() || nFrames <= 0) return 0;
    // Reads are cut at the end: with 100 frames, 20 asked for from 90 give 10.
    const int n = int(std::min<LONG>(nFrames, GetLength() - nFirst));
    std::memcpy(pBuffer, m_frames.data() + size_t(nFirst) * Align(), size_t(n) * Align());
    return n;
  }
  void GetBlock(LONG& nStart, LONG& nEnd) const override
  {
    nStart = m_nBlockStart;
    nEnd = m_nBlockEnd;
  }
  LONG GetCursor() const override { return m_nCursor; }

 private:
  // Bytes per frame, 4 for 16-bit stereo; it must not be 0, as GetLength divides by it.
  size_t Align() const { return size_t(m_nChannels * (m_nBits / 8)); }
  int m_nChannels, m_nRate, m_nBits;
};
