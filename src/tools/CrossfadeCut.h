// The crossfade cut of a wave window: the block [a, b] is cut with the window's Edit/Cut and the two
// sides are joined by a linear crossfade of N frames, h = N / 2 of them before the joint.
#pragma once

#include "platform/base/WinTypes.h"

class CWaveWnd;

enum CrossfadeCutResult {
  crossfadeCutDone = 0,
  crossfadeCutNoBlock,  // nothing to cut (message 5366 shown)
  crossfadeCutNoRoom,   // the fade would reach before the start or past the end of the file
  crossfadeCutFailed,   // the cut or a read or write failed
};

// N frames of fade; a negative a takes the block. The frames rewritten beside the cut are undone with
// the cut in one step.
CrossfadeCutResult CrossfadeCut(CWaveWnd* pWnd, int* pN, int a, int b);
// The blend of x (before the cut) into y (after it) over N frames of nChannels channels, in place in x.
void BlendCrossfade(SHORT* x, const SHORT* y, int N, int nChannels);
// Plays the surroundings of the block as they sound after a crossfade cut of N frames; the file, the
// undo and the paste buffer stay as they are. FALSE when there was nothing to play.
BOOL PreviewCrossfadeCut(CWaveWnd* pWnd, int* pN);
