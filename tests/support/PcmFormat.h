// A PCM format record for the tests.
#pragma once

#include "platform/base/WinTypes.h"

// Derives the two dependent fields from the arguments: 2 channels of 16 bits at 44100 Hz give a
// 4-byte block and 176400 bytes a second.
inline WAVEFORMATEX MakePcmFormat(int nChannels, int nRate, int nBits)
{
  WAVEFORMATEX f = {};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = WORD(nChannels);
  f.nSamplesPerSec = DWORD(nRate);
  f.wBitsPerSample = WORD(nBits);
  f.nBlockAlign = WORD(nChannels * nBits / 8);
  f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
  return f;
}
