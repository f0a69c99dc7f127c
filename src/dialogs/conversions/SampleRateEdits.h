// The arithmetic of Change speed and Trim length: a file's declared rate rewritten in place, the
// linked size / percent / time fields and their spin steps, and the times they show.
#pragma once

#include "platform/afx/String.h"
#include "platform/base/WinTypes.h"

class CWaveFile;

// The header declares the rate (bytes per second = block align x rate), written and flushed.
BOOL SetDeclaredRate(CWaveFile& file, int nRate);

// "h:mm:ss.mmm", "s.mmm" or "mm:ss.mmm" of milliseconds.
CString FormatTimeMs(LONG nMilliseconds);

// The rate a trim converts the samples to so that the data take nTargetBytes - nDataOffset bytes.
int TrimConvertedRate(int nSourceRate, long long nTargetBytes, int nDataOffset, long long nDataBytes);
// The large-change indicator: more than about 5 % shorter or longer.
inline BOOL IsLargeTrim(double dPercent)
{
  return dPercent < 94.991 || dPercent > 105.0;
}
// Spin steps (nDirection +1 up, -1 down): file size by 10000 bytes (at least 10000), percentage to the
// whole number above or below (at least 1), time by 100 ms (at least 1 ms).
long long StepTrimBytes(long long nBytes, int nDirection);
double StepTrimPercent(double dPercent, int nDirection);
LONG StepTrimTimeMs(LONG nMs, int nDirection);
