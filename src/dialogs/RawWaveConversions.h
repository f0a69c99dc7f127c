// File > RAW to WAV and WAV to RAW: a copy behind a progress dialog, or, with the frame's fast format
// conversion, the first 44 bytes rewritten in place and the file renamed.
#pragma once

#include "core/WaveHeader.h"

// The canonical 44-byte PCM header; bytes per second = rate x block align.
void BuildWaveHeader(CWaveHeader& header, WORD nChannels, DWORD nSamplesPerSec, WORD nBlockAlign,
                     WORD nBitsPerSample, DWORD dwDataSize);
