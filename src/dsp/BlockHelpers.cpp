/*
 * Reverses, clears and checks raw sample blocks, with sizes worked out from the two format flags:
 * a frame has 1 byte in 8-bit mono and up to 4 in 16-bit stereo.
 */
#include "dsp/BlockHelpers.h"

#include <cstdint>
#include <cstring>

void ReverseBlock(void* pBlock, WORD nFrames, BOOL b16Bit, BOOL bMono)
{
  const size_t nFrame = size_t(b16Bit ? 2 : 1) * (bMono ? 1 : 2);
  uint8_t* p = static_cast<uint8_t*>(pBlock);
  uint8_t tmp[4];
  // With an odd count the middle frame stays where it is: 5 frames swap 0 with 4 and 1 with 3.
  for (unsigned i = 0; i < nFrames / 2u; ++i) {
    uint8_t* a = p + i * nFrame;
    uint8_t* b = p + (nFrames - 1u - i) * nFrame;
    std::memcpy(tmp, a, nFrame);
    std::memcpy(a, b, nFrame);
    std::memcpy(b, tmp, nFrame);
  }
}

void ZeroBlock(void* pBlock, WORD nFrames, BOOL b16Bit, BOOL bMono)
{
  std::memset(pBlock, 0, size_t(nFrames) * (b16Bit ? 2 : 1) * (bMono ? 1 : 2));
}

BOOL BlockHasClippedSamples(const void* pBlock, int nFrames, BOOL b16Bit, BOOL bMono)
{
  const int nSamples = nFrames * (bMono ? 1 : 2);
  if (b16Bit) {
    const int16_t* p = static_cast<const int16_t*>(pBlock);
    for (int i = 0; i < nSamples; ++i)
      if (p[i] == -32768 || p[i] == 32767) return TRUE;
  } else {
    const uint8_t* p = static_cast<const uint8_t*>(pBlock);
    for (int i = 0; i < nSamples; ++i)
      if (p[i] == 0 || p[i] == 255) return TRUE;
  }
  return FALSE;
}
