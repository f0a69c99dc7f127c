/*
 * Walks two wave files in step, block by block, subtracts the second from the first in the first
 * one's buffer and writes that buffer to the output. A failed or short read, a failed write or a
 * cancel from the progress callback ends the loop, and the header is flushed on each of these
 * paths.
 */
#include "core/SubtractFiles.h"

#include <algorithm>
#include <vector>

#include "core/WaveFile.h"

namespace {

enum { stepFrames = 12288 };

void Subtract(BYTE* pA, const BYTE* pB, int nBytes, BOOL b8Bit)
{
  if (b8Bit) {
    // The offset of 128 cancels in the difference and is added back: stored 138 and 118 (values 10
    // and -10) give 148, the value 20.
    for (int i = 0; i < nBytes; ++i) pA[i] = BYTE(pA[i] - pB[i] + 128);
    return;
  }
  for (int i = 0; i + 1 < nBytes; i += 2) {
    unsigned a = pA[i] | pA[i + 1] << 8, b = pB[i] | pB[i + 1] << 8;
    // Unsigned arithmetic wraps without sign handling: 0x8000 - 0x0001 gives 0x7FFF, so -32768 - 1
    // becomes 32767.
    unsigned d = (a - b) & 0xFFFF;
    pA[i] = BYTE(d);
    pA[i + 1] = BYTE(d >> 8);
  }
}

}  // namespace

SubtractResult SubtractFiles(CWaveFile& a, CWaveFile& b, CWaveFile& out, SUBTRACTPROGRESSPROC pfnProgress,
                             void* pContext)
{
  CStoredSamplesScope storedA(&a), storedB(&b), storedOut(&out);
  const CWaveHeader& ha = a.Header();
  out.SetHeader(ha);
  const int nFrameBytes = std::max<int>(1, ha.m_nBlockAlign);
  const BOOL b8Bit = ha.m_wBitsPerSample == 8;
  const int n = std::min(a.GetLength(), b.GetLength());
  std::vector<BYTE> bufferA(size_t(stepFrames) * nFrameBytes), bufferB(bufferA.size());
  SubtractResult result = SubtractResult::Done;
  for (int nDone = 0; nDone < n;) {
    int c = std::min(int(stepFrames), n - nDone);
    if (a.Seek(nDone, FILE_BEGIN) < 0 || a.Read(bufferA.data(), c) != c || b.Seek(nDone, FILE_BEGIN) < 0 ||
        b.Read(bufferB.data(), c) != c) {
      result = SubtractResult::ReadFailed;
      break;
    }
    Subtract(bufferA.data(), bufferB.data(), c * nFrameBytes, b8Bit);
    if (out.Write(bufferA.data(), c) <= 0) {
      result = SubtractResult::WriteFailed;
      break;
    }
    nDone += c;
    if (pfnProgress && pfnProgress(nDone, n, pContext)) {
      result = SubtractResult::Cancelled;
      break;
    }
  }
  out.FlushHeader();
  return result;
}
