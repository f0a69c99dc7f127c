// Frames that continue a stretch of sound beyond one of its ends, by linear prediction: a
// two-pass (forward, then backward in time) filtering runs over them before and after the
// stretch, so that each pass has settled when it reaches the stretch's first frame and a steady
// sound passes its ends as it passes its middle.
#pragma once

#include "platform/base/WinTypes.h"

enum class EdgeSide { before, after };

// Frames of a two-pass run's extension at each end: half a second, the settling time of the
// slowest filter that runs in two passes.
int EdgeExtensionFrames(DWORD nSamplesPerSec);

// Writes nExtension values into pOut that continue the nSamples values of one channel before
// the first (forwards in time, ending next to it) or after the last, predicted from up to the
// 2048 values next to that end.
void ExtendSamples(const double* pSamples, int nSamples, EdgeSide side, int nExtension, double* pOut);

// Writes nExtension interleaved frames (nChannels of 1 or 2, nBits of 8 or 16, as stored) into
// pOut that continue the nFrames frames of pFrames before their first frame (forwards in time,
// ending next to it) or after their last. Each channel is predicted from up to the 2048 frames
// next to that end; an empty stretch continues as silence. Predicted values are clamped to the
// format's range.
void ExtendEdge(const BYTE* pFrames, int nFrames, int nChannels, int nBits, EdgeSide side, int nExtension,
                BYTE* pOut);
