// Scaling and peak search over a range of frames of an open wave file, in place. Shared by the wave
// window's Scale and Maximize and the processor runner.
#pragma once

#include "platform/base/WinTypes.h"

class CWaveFile;

// Progress: the fraction done; non-zero cancels.
typedef BOOL (*SCALEPROGRESSPROC)(double dFraction, void* pContext);

// Multiplies frames nFirst .. nEnd - 1 by fFactor, truncating toward zero and clipping to the sample
// range in floating point. A factor that is not finite is refused. 1 done, 0 refused, cancelled or failed.
int ScaleRangeInPlace(int nFirst, int nEnd, CWaveFile* pFile, float fFactor, SCALEPROGRESSPROC pfnProgress,
                      void* pContext);
// The largest magnitude of frames nFirst .. nEnd - 1 over all channels, 8-bit samples taken around 128;
// returned as a signed 16-bit value, so a range holding -32768 gives -32768. FALSE when a read failed.
BOOL FindPeakInRange(int nFirst, int nEnd, CWaveFile* pFile, short& nPeak);
