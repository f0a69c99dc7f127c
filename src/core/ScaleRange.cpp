/*
 * Scales or measures a range of stored samples in blocks of at most 12288 frames. Both public
 * functions pass a lambda to ForEachStoredBlock, which reads each block; scaling changes the block
 * and writes it back at the same place, while the peak search only updates a running maximum. A
 * FALSE from the lambda ends the walk and makes it fail.
 */
#include "core/ScaleRange.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/WaveFile.h"

namespace {

const int kStep = 12288;

BYTE Scale8(BYTE b, float fFactor)
{
  // 8-bit samples are unsigned around 128: 200 at factor 1.5 is 72 * 1.5 = 108, stored as 236. The
  // limits are tested before the conversion to int, which is undefined for a float out of range.
  float f = std::trunc(fFactor * float(int(b) - 128));
  if (f >= 128.0f) return 255;
  if (f < -128.0f) return 0;
  return BYTE(int(f) + 128);
}

short Scale16(short s, float fFactor)
{
  float f = std::trunc(fFactor * float(s));
  return short(std::clamp(f, -32768.0f, 32767.0f));
}

// Reads frames nFirst .. nEnd - 1 as stored, a block at a time, and hands each block to fn(pBlock,
// nBytes, nFrames, nAt); fn returns FALSE to stop. FALSE when a read fails or fn stopped.
template <typename Fn>
BOOL ForEachStoredBlock(CWaveFile* pFile, int nFirst, int nEnd, Fn fn)
{
  CStoredSamplesScope stored(pFile);
  int nFrameBytes = std::max<int>(1, pFile->Header().m_nBlockAlign);
  std::vector<BYTE> block(size_t(kStep) * nFrameBytes);
  for (int nAt = nFirst; nAt < nEnd;) {
    int n = std::min(kStep, nEnd - nAt);
    // The seek is needed on every turn, since fn may have moved the file position by writing.
    if (pFile->Seek(nAt, FILE_BEGIN) < 0 || pFile->Read(block.data(), n) != n) return FALSE;
    if (!fn(block.data(), size_t(n) * nFrameBytes, n, nAt)) return FALSE;
    nAt += n;
  }
  return TRUE;
}

}  // namespace

int ScaleRangeInPlace(int nFirst, int nEnd, CWaveFile* pFile, float fFactor, SCALEPROGRESSPROC pfnProgress,
                      void* pContext)
{
  if (!pFile || !std::isfinite(fFactor) || nEnd <= nFirst) return 0;
  BOOL b8Bit = pFile->Header().m_wBitsPerSample == 8;
  return ForEachStoredBlock(pFile, nFirst, nEnd, [&](BYTE* pBlock, size_t nBytes, int n, int nAt) -> BOOL {
    if (b8Bit) {
      for (size_t i = 0; i < nBytes; ++i) pBlock[i] = Scale8(pBlock[i], fFactor);
    } else {
      for (size_t i = 0; i + 1 < nBytes; i += 2) {
        short v = Scale16(short(pBlock[i] | (pBlock[i + 1] << 8)), fFactor);
        pBlock[i] = BYTE(v);
        pBlock[i + 1] = BYTE(v >> 8);
      }
    }
    // Asked before the write, so a cancel leaves this block as it was while earlier blocks stay
    // scaled.
    if (pfnProgress && pfnProgress(double(nAt + n - nFirst) / double(nEnd - nFirst), pContext)) return FALSE;
    return pFile->Seek(nAt, FILE_BEGIN) >= 0 && pFile->Write(pBlock, n) > 0;
  });
}

BOOL FindPeakInRange(int nFirst, int nEnd, CWaveFile* pFile, short& nPeak)
{
  if (!pFile) return FALSE;
  BOOL b8Bit = pFile->Header().m_wBitsPerSample == 8;
  int nMax = 0;
  // An empty range runs no block and gives peak 0 with TRUE.
  BOOL bOk = ForEachStoredBlock(pFile, nFirst, nEnd, [&](BYTE* pBlock, size_t nBytes, int, int) -> BOOL {
    if (b8Bit)
      for (size_t i = 0; i < nBytes; ++i) nMax = std::max(nMax, std::abs(int(pBlock[i]) - 128));
    else
      for (size_t i = 0; i + 1 < nBytes; i += 2)
        nMax = std::max(nMax, std::abs(int(short(pBlock[i] | (pBlock[i + 1] << 8)))));
    return TRUE;
  });
  if (!bOk) return FALSE;
  nPeak = short(nMax);
  return TRUE;
}
