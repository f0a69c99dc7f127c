// The sample-by-sample difference of two wave files of one format (Toolbox > Compare), written to a
// third file. Shared by the wave window and the benchmarks.
#pragma once

#include "platform/base/WinTypes.h"

class CWaveFile;

enum class SubtractResult { Done, Cancelled, ReadFailed, WriteFailed };

// Progress: frames done of the total; non-zero cancels.
typedef BOOL (*SUBTRACTPROGRESSPROC)(int nDone, int nTotal, void* pContext);

// Writes A - B of every sample of the frames both files have into out, which takes A's format: 16-bit
// samples modulo 65536, 8-bit stored bytes (never widened) as a - b + 128 modulo 256. The header is written
// whatever the result; the inputs are only read.
SubtractResult SubtractFiles(CWaveFile& a, CWaveFile& b, CWaveFile& out, SUBTRACTPROGRESSPROC pfnProgress,
                             void* pContext);
