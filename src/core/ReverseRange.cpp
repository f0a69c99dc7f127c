#include "core/ReverseRange.h"

#include "core/StreamMessages.h"
#include "core/WaveFile.h"
#include "platform/afx/String.h"
#include "resources/resource.h"
#include "ui/MessageBoxes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

const int kBlockFrames = 0x3000;

template <class T>
void ReverseWords(BYTE* pData, int nFrames)
{
  T* p = reinterpret_cast<T*>(pData);
  std::reverse(p, p + nFrames);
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
    ReverseFrameOrder(front.data(), n, nFrameSize);
    ReverseFrameOrder(back.data(), n, nFrameSize);
    if (pFile->Seek(nLow, 0) < 0 || pFile->Write(back.data(), n) != n || pFile->Seek(nBackStart, 0) < 0 ||
        pFile->Write(front.data(), n) != n)
      return FALSE;
    nLow += n;
    nHigh -= n;
  }
  return TRUE;
}

}  // namespace

void ReverseFrameOrder(BYTE* pData, int nFrames, int nFrameSize)
{
  // The common frame sizes swap whole words; the buffers are vector storage, aligned for them.
  switch (nFrameSize) {
    case 1:
      std::reverse(pData, pData + nFrames);
      return;
    case 2:
      ReverseWords<uint16_t>(pData, nFrames);
      return;
    case 4:
      ReverseWords<uint32_t>(pData, nFrames);
      return;
  }
  std::vector<BYTE> tmp(size_t(std::max(nFrameSize, 0)));
  for (int i = 0, j = nFrames - 1; i < j; i++, j--) {
    memcpy(tmp.data(), pData + size_t(i) * nFrameSize, nFrameSize);
    memcpy(pData + size_t(i) * nFrameSize, pData + size_t(j) * nFrameSize, nFrameSize);
    memcpy(pData + size_t(j) * nFrameSize, tmp.data(), nFrameSize);
  }
}

BOOL ReverseRangeInPlace(int nFirst, int nLast, CWaveFile* pFile, CWnd* pOwner)
{
  BOOL bOk = ReverseStoredFrames(nFirst, nLast, pFile);
  // A file that may not be written has had its access-denied text from the file layer.
  const DWORD dwError = bOk ? ERROR_SUCCESS : ::GetLastError();
  if (!bOk && !IsWriteRefused(dwError)) {
    CString text;
    text.LoadString(IDS_DISK_FULL);
    StreamErrorBox(text);
  }
  return bOk;
}
