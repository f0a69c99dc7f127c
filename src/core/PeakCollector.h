// CPeakCollector: the per-block minima and maxima of wave data, as CPeakSummary keeps them, folded
// from the frames as a writer puts them down in order from the first. Offered to CPeakSummary once
// the file is written whole, so that a window opening on the file just written need not read it.
#pragma once

#include <vector>

#include "platform/base/WinTypes.h"

class CPeakCollector {
 public:
  CPeakCollector(int nChannels, int nBitsPerSample);

  // The next nFrames frames as stored: 16-bit samples, or the bytes of 8-bit data.
  void Add(const void* pFrames, int nFrames);
  LONGLONG GetFrames() const { return m_nFrames; }
  // Hands the values to CPeakSummary for the file of this name as it is now (written and closed).
  void Offer(LPCSTR lpszName, int nDataOffset);

 private:
  const int m_nChannels, m_nBits;
  LONGLONG m_nFrames = 0;
  std::vector<short> m_low, m_high;  // per block and channel; the last block may be partial
};
