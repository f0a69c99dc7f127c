/*
 * Reads blocks of samples and writes each sample several times in a row, until a stop, the end of
 * the input or a short write.
 */
#include "core/TestSP.h"

#include "platform/afx/Archive.h"

#include "core/LockScope.h"

#include <algorithm>

#include <vector>

IMPLEMENT_SERIAL(CTestSP, CSoundProcessor, 1)

int CTestSP::Process()
{
  std::vector<short> in(4096);
  // Holds 4096 samples at the largest repeat, 4, to which m_nRepeat is clamped below.
  std::vector<short> out(16384);
  while (!m_bStop) {
    int nRepeat;
    {
      CCountedLockScope scope(m_bufferLock);
      nRepeat = std::min<int>(std::max<int>(m_nRepeat, 1), 4);
    }
    int nRead = Read(in.data(), 4096);
    if (m_bStop || nRead <= 0) break;
    int k = 0;
    for (int i = 0; i < nRead; i++)
      for (int j = 0; j < nRepeat; j++) out[k++] = in[i];
    if (Write(out.data(), k) < k) break;
  }
  return 0;
}
