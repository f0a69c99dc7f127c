// Smart Mute over a wave window's file: the block is silenced with linear fades of F frames on both
// sides, on one or both channels; and the zero-crossing search of its edge arrows.
#pragma once

#include "platform/base/WinTypes.h"

class CProgressSink;
class CWaveFile;
class CWaveWnd;

struct CSmartMuteParams {
  int nStart = 0;    // S, the block start
  int nEnd = 0;      // E, the frame after the block's last
  int nFade = 0;     // F, frames
  int nChannel = 0;  // 0 left, 1 right, 2 both (a mono file has its one channel treated)
};

// The mute on 16-bit frames [nFrom, nTo) of the window's file held in pFrames. Always TRUE.
BOOL SmartMuteFilter(CWaveWnd* pWnd, SHORT* pFrames, int nFrom, int nTo, const CSmartMuteParams& params);
// The same on frames in a file's own format (8-bit unsigned or 16-bit), nChannels channels.
void SmartMuteSamples(void* pFrames, int nBits, int nChannels, int nFrom, int nTo,
                      const CSmartMuteParams& params);
// The play filter of the preview: the context is a CSmartMuteParams; the block is in the file's format.
void SmartMutePlayFilter(CWaveWnd* pWnd, BYTE* pBlock, int nFirst, int nEnd, void* pContext);
// Writes the mute into the window's file over [nFrom, nTo) behind a progress window, with an undo record
// of the muted range and its fades. TRUE unless cancelled or a write failed.
BOOL SmartMute(CWaveWnd* pWnd, int nFrom, int nTo, const CSmartMuteParams& params);
// The mute of a file of C channels over [nFrom, nTo), without undo; FALSE when cancelled or a write failed.
BOOL SmartMuteFile(CWaveFile& file, int C, int nFrom, int nTo, const CSmartMuteParams& params,
                   CProgressSink* pProgress);
// The nearest zero crossing of channel nChannel from nPosition towards nDirection (-1, +1) within nRange
// frames; the end of the scanned range when there is none.
int FindZeroCrossing(CWaveWnd* pWnd, int nPosition, int nDirection, int nRange, int nChannel);
