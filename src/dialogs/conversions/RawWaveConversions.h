// File > RAW to WAV and WAV to RAW: a copy behind a progress dialog, or, with the frame's fast format
// conversion, the first 44 bytes rewritten in place and the file renamed.
#pragma once

#include "core/WaveHeader.h"

// The canonical 44-byte PCM header; bytes per second = rate x block align.
void BuildWaveHeader(CWaveHeader& header, WORD nChannels, DWORD nSamplesPerSec, WORD nBlockAlign,
                     WORD nBitsPerSample, DWORD dwDataSize);

// Why a RAW file's layout was refused.
enum class RawLayoutError {
  none,
  badRate,            // the typed rate is not a whole number from 1 to 2^31 - 1
  oddSize,            // an odd number of bytes for a layout other than 8 bits mono
  notFourSize,        // a number of bytes not a multiple of 4 for 16 bits stereo
  shorterThanHeader,  // fewer bytes than the header a fast conversion writes over them
};

// Why a layout was refused and where: the start of the partial frame at the data's end, the data's
// end for a file shorter than a header, or the character of the typed rate where reading stopped (0
// for a number out of range).
struct RawLayoutFault {
  RawLayoutError error = RawLayoutError::none;
  LONGLONG nOffset = 0;
};

// The layout (channels index 0 mono, 1 stereo; bits index 0 8 bits, 1 16 bits) against nBytes of data.
RawLayoutFault CheckRawLayout(LONGLONG nBytes, int nChannelsIndex, int nBitsIndex);
// The typed rate (spaces after the digits allowed) into nRate, which is set only when it is valid.
RawLayoutFault ParseRawRate(LPCSTR lpszText, int& nRate);
// The message of the fault, naming the input file where the message does.
void ShowRawLayoutFault(const RawLayoutFault& fault, LPCSTR lpszInput);
