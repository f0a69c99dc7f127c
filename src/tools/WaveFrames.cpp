/*
 * Moves 16-bit frames between a wave file and a caller's buffer, switching 8-bit conversion on
 * around each transfer.
 */
#include "tools/WaveFrames.h"

#include "core/WaveFile.h"

#include <algorithm>
#include <cstring>

int ReadFrames16(CWaveFile& file, int nFirst, int nCount, SHORT* pFrames)
{
  const int C = std::max<int>(1, file.Header().m_nChannels);
  std::memset(pFrames, 0, sizeof(SHORT) * size_t(nCount) * C);
  if (nCount <= 0 || nFirst < 0) return 0;
  // With 1000 frames in the file, asking for 200 from 900 reads 100, and the rest keep the zeros
  // set above.
  int nAvailable = std::clamp(file.GetLength() - nFirst, 0, nCount);
  if (nAvailable == 0) return 0;
  BOOL bConvert = file.SetConvert8Bit(TRUE);
  int nRead = file.ReadEnvelope(nFirst, nAvailable, 1, pFrames, nullptr, FALSE);
  file.SetConvert8Bit(bConvert);
  return std::max(nRead, 0);
}

BOOL WriteFrames16(CWaveFile& file, int nFirst, int nCount, const SHORT* pFrames)
{
  if (nCount <= 0) return TRUE;
  BOOL bConvert = file.SetConvert8Bit(TRUE);
  BOOL bOk = file.Seek(nFirst, FILE_BEGIN) >= 0 && file.Write(pFrames, nCount) == nCount;
  // Reached after failure too, because the outcome is held in bOk.
  file.SetConvert8Bit(bConvert);
  return bOk;
}
