#include "core/ScaleRange.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/WaveFile.h"

namespace {

const int kStep = 12288;

// Gives the file's 8-bit widening back when the scope ends.
class CRawSamples {
 public:
  explicit CRawSamples(CWaveFile* pFile) : m_pFile(pFile), m_bWas(pFile->SetConvert8Bit(FALSE)) {}
  ~CRawSamples() { m_pFile->SetConvert8Bit(m_bWas); }

 private:
  CWaveFile* m_pFile;
  BOOL m_bWas;
};

BYTE Scale8(BYTE b, float fFactor)
{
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

}  // namespace

int ScaleRangeInPlace(int nFirst, int nEnd, CWaveFile* pFile, float fFactor, SCALEPROGRESSPROC pfnProgress,
                      void* pContext)
{
  if (!pFile || !std::isfinite(fFactor) || nEnd <= nFirst) return 0;
  CRawSamples raw(pFile);
  const CWaveHeader& h = pFile->Header();
  BOOL b8Bit = h.m_wBitsPerSample == 8;
  int nFrameBytes = std::max<int>(1, h.m_nBlockAlign);
  std::vector<BYTE> block(size_t(kStep) * nFrameBytes);
  for (int nAt = nFirst; nAt < nEnd;) {
    int n = std::min(kStep, nEnd - nAt);
    if (pFile->Seek(nAt, FILE_BEGIN) < 0 || pFile->Read(block.data(), n) != n) return 0;
    size_t nBytes = size_t(n) * nFrameBytes;
    if (b8Bit) {
      for (size_t i = 0; i < nBytes; ++i) block[i] = Scale8(block[i], fFactor);
    } else {
      for (size_t i = 0; i + 1 < nBytes; i += 2) {
        short s = Scale16(short(block[i] | (block[i + 1] << 8)), fFactor);
        block[i] = BYTE(s);
        block[i + 1] = BYTE(s >> 8);
      }
    }
    if (pfnProgress && pfnProgress(double(nAt + n - nFirst) / double(nEnd - nFirst), pContext)) return 0;
    if (pFile->Seek(nAt, FILE_BEGIN) < 0 || pFile->Write(block.data(), n) <= 0) return 0;
    nAt += n;
  }
  return 1;
}

BOOL FindPeakInRange(int nFirst, int nEnd, CWaveFile* pFile, short& nPeak)
{
  if (!pFile) return FALSE;
  CRawSamples raw(pFile);
  const CWaveHeader& h = pFile->Header();
  BOOL b8Bit = h.m_wBitsPerSample == 8;
  int nFrameBytes = std::max<int>(1, h.m_nBlockAlign);
  std::vector<BYTE> block(size_t(kStep) * nFrameBytes);
  int nMax = 0;
  for (int nAt = nFirst; nAt < nEnd;) {
    int n = std::min(kStep, nEnd - nAt);
    if (pFile->Seek(nAt, FILE_BEGIN) < 0 || pFile->Read(block.data(), n) != n) return FALSE;
    size_t nBytes = size_t(n) * nFrameBytes;
    if (b8Bit)
      for (size_t i = 0; i < nBytes; ++i) nMax = std::max(nMax, std::abs(int(block[i]) - 128));
    else
      for (size_t i = 0; i + 1 < nBytes; i += 2)
        nMax = std::max(nMax, std::abs(int(short(block[i] | (block[i + 1] << 8)))));
    nAt += n;
  }
  nPeak = short(nMax);
  return TRUE;
}
