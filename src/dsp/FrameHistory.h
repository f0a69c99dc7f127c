// CFrameHistory: the last frames that passed through a processor, in a ring, so that a filter made
// anew while it runs can be warmed over them before it is heard.
#pragma once

#include "platform/base/WinTypes.h"

#include <algorithm>
#include <vector>

class CFrameHistory {
 public:
  // Room for nFrames frames of nFrameBytes, all silent (each byte nSilence: 0x80 for 8-bit).
  void Reset(int nFrames, int nFrameBytes, BYTE nSilence);
  void Clear() { Reset(0, 0, 0); }
  BOOL IsEmpty() const { return m_nFrames <= 0; }
  // Keeps the newest of nFrames frames from pIn, dropping the oldest kept.
  void Keep(const BYTE* pIn, int nFrames);
  // Hands the kept frames to run(pFrames, n), oldest first, at most nStep frames at a time.
  template <class Run>
  void Replay(int nStep, Run run) const
  {
    int nAt = m_nNext;
    for (int nLeft = m_nFrames; nLeft > 0;) {
      const int n = std::min({nLeft, m_nFrames - nAt, nStep});
      run(m_bytes.data() + size_t(nAt) * size_t(m_nFrameBytes), n);
      nAt = (nAt + n) % m_nFrames;
      nLeft -= n;
    }
  }

 private:
  std::vector<BYTE> m_bytes;
  int m_nFrames = 0;
  int m_nFrameBytes = 0;
  int m_nNext = 0;  // where the next frame goes: the oldest frame
};
