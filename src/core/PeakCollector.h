// CPeakCollector: the per-block minima and maxima of wave data, as CPeakSummary keeps them, folded
// from the frames as a writer puts them down in order from the first. Offered to CPeakSummary once
// the file is written whole, so that a window opening on the file just written need not read it.
// A long file's values go to a scratch file as they are collected and from there to the stored
// summary, so the memory it takes does not grow with the file.
#pragma once

#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

class CPeakCollector {
 public:
  // Blocks kept in memory; the values of each further run of them are written out.
  enum { kChunkBlocks = 4096 };

  CPeakCollector(int nChannels, int nBitsPerSample);
  ~CPeakCollector();
  CPeakCollector(const CPeakCollector&) = delete;
  CPeakCollector& operator=(const CPeakCollector&) = delete;

  // The next nFrames frames as stored: 16-bit samples, or the bytes of 8-bit data.
  void Add(const void* pFrames, int nFrames);
  LONGLONG GetFrames() const { return m_nFrames; }
  // Hands the values to CPeakSummary for the file of this name as it is now (written and closed).
  void Offer(LPCSTR lpszName, int nDataOffset);

 private:
  // Writes the chunk in memory (whole) to the scratch file; FALSE when it cannot.
  BOOL Spill();
  // Reads values [nFirst, nFirst + nCount) of the minima or the maxima, written out or in memory.
  BOOL ReadValues(BOOL bHigh, size_t nFirst, size_t nCount, short* p);

  const int m_nChannels, m_nBits;
  LONGLONG m_nFrames = 0;
  std::vector<short> m_low, m_high;  // per block and channel from m_nSpilled on; the last may be partial
  size_t m_nSpilled = 0;             // blocks written out
  HANDLE m_hSpill;                   // minima then maxima of each chunk written out
  BOOL m_bFailed = FALSE;            // a write failed: nothing is offered
};
