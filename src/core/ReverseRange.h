// Reverses a range of frames of an open wave file in place. Shared by the wave window's Reverse and
// the processor runner's linear-phase passes.
#pragma once

#include "platform/base/WinTypes.h"

class CWaveFile;
class CWnd;

// Reverses the order of nFrames frames of nFrameSize bytes in memory.
void ReverseFrameOrder(BYTE* pData, int nFrames, int nFrameSize);

// Reverses frames nFirst .. nLast (both included), working inwards from both ends in blocks of at most
// 0x3000 frames. A read that fails shows the file's read error, a write that falls short "Disk full."
// (the file layer's access-denied text on a write-protected file); it stops there, FALSE then. The
// owner window is for the progress display of interactive callers (not shown from here).
BOOL ReverseRangeInPlace(int nFirst, int nLast, CWaveFile* pFile, CWnd* pOwner);
