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

// What stopped a reversal part way.
enum class ReverseFailure { none, read, write, seek };

// Swaps blocks from both ends towards the middle, bytes as stored (8-bit data not widened). Both
// blocks of a step are read before either is written.
ReverseFailure ReverseStoredFrames(int nFirst, int nLast, CWaveFile* pFile)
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
    if (pFile->Seek(nLow, 0) < 0) return ReverseFailure::seek;
    if (pFile->Read(front.data(), n) != n) return ReverseFailure::read;
    if (pFile->Seek(nBackStart, 0) < 0) return ReverseFailure::seek;
    if (pFile->Read(back.data(), n) != n) return ReverseFailure::read;
    ReverseFrameOrder(front.data(), n, nFrameSize);
    ReverseFrameOrder(back.data(), n, nFrameSize);
    if (pFile->Seek(nLow, 0) < 0) return ReverseFailure::seek;
    if (pFile->Write(back.data(), n) != n) return ReverseFailure::write;
    if (pFile->Seek(nBackStart, 0) < 0) return ReverseFailure::seek;
    if (pFile->Write(front.data(), n) != n) return ReverseFailure::write;
    nLow += n;
    nHigh -= n;
  }
  return ReverseFailure::none;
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
  // Without read-ahead a failed read is told here, once.
  const BOOL bReadAhead = pFile->SetReadAhead(FALSE);
  const ReverseFailure failure = ReverseStoredFrames(nFirst, nLast, pFile);
  const DWORD dwError = ::GetLastError();
  pFile->SetReadAhead(bReadAhead);
  CString text;
  switch (failure) {
    case ReverseFailure::none:
    case ReverseFailure::seek:  // the file layer has told it
      break;
    case ReverseFailure::read: {
      CString strFormat;
      strFormat.LoadString(IDS_ERROR_READING_FILE);
      text.Format((LPCSTR)strFormat, pFile->GetShownName());
      StreamErrorBox(text);
      break;
    }
    case ReverseFailure::write:
      // The file layer has told it, naming the file and the cause, unless its messages are off.
      if (!g_bShowFileErrors) {
        ::SetLastError(dwError);
        WriteFailureBoxId(IDS_DISK_FULL, pFile->GetShownName());
      }
      break;
  }
  return failure == ReverseFailure::none;
}
