// Minimum and maximum per channel over a run of interleaved frames, in vector code. The results fold
// into pLow/pHigh (one value per channel), which the caller starts at the type's extremes.
#pragma once

#include "platform/base/WinTypes.h"

void ScanPeaks16(const short* pFrames, int nFrames, int nChannels, short* pLow, short* pHigh);
// The same over runs of lows and highs already found (a value per entry and channel): the minimum of
// pLows folds into pLow, the maximum of pHighs into pHigh.
void FoldPeaks16(const short* pLows, const short* pHighs, int nEntries, int nChannels, short* pLow,
                 short* pHigh);
void ScanPeaks8(const BYTE* pFrames, int nFrames, int nChannels, BYTE* pLow, BYTE* pHigh);
