#include "core/ReverseRange.h"

#include "core/StreamMessages.h"
#include "core/WaveFile.h"
#include "platform/afx/String.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const int kBlockFrames = 0x3000;
const UINT IDS_DISK_FULL = 5017;

void ReverseFrames(BYTE* pData, int nFrames, int nFrameSize)
{
  std::vector<BYTE> tmp(nFrameSize);
  for (int i = 0, j = nFrames - 1; i < j; i++, j--) {
    memcpy(tmp.data(), pData + size_t(i) * nFrameSize, nFrameSize);
    memcpy(pData + size_t(i) * nFrameSize, pData + size_t(j) * nFrameSize, nFrameSize);
    memcpy(pData + size_t(j) * nFrameSize, tmp.data(), nFrameSize);
  }
}

// Swaps blocks from both ends towards the middle, bytes as stored (8-bit data not widened).
BOOL ReverseStoredFrames(int nFirst, int nLast, CWaveFile* pFile)
{
  CStoredSamplesScope stored(pFile);
  int nFrameSize = pFile->GetUnitSize();
  std::vector<BYTE> front(size_t(kBlockFrames) * nFrameSize);
  std::vector<BYTE> back(size_t(kBlockFrames) * nFrameSize);
  int nLow = nFirst;
  int nHigh = nLast;
  while (nLow < nHigh) {
    int n = std::min(kBlockFrames, (nHigh - nLow + 1) / 2);
    int nBackStart = nHigh - n + 1;
    if (pFile->Seek(nLow, 0) < 0 || pFile->Read(front.data(), n) != n || pFile->Seek(nBackStart, 0) < 0 ||
        pFile->Read(back.data(), n) != n)
      return FALSE;
    ReverseFrames(front.data(), n, nFrameSize);
    ReverseFrames(back.data(), n, nFrameSize);
    if (pFile->Seek(nLow, 0) < 0 || pFile->Write(back.data(), n) != n || pFile->Seek(nBackStart, 0) < 0 ||
        pFile->Write(front.data(), n) != n)
      return FALSE;
    nLow += n;
    nHigh -= n;
  }
  return TRUE;
}

}  // namespace

BOOL ReverseRangeInPlace(int nFirst, int nLast, CWaveFile* pFile, CWnd* pOwner)
{
  BOOL bOk = ReverseStoredFrames(nFirst, nLast, pFile);
  if (!bOk) {
    CString text;
    text.LoadString(IDS_DISK_FULL);
    StreamErrorBox(text);
  }
  return bOk;
}
