// The crossfade of two files: input 1 up to its cursor, then input 2 from its cursor, with the first
// fading out while the second fades in over H = t + u + 1 frames centred on the cursors.
#pragma once

#include "platform/base/WinTypes.h"

class CWaveFile;
class CProgressSink;

// The weights of overlap frame k with I weight steps of 5 frames: linear or logarithmic; the frames
// from step I on are pure input 2. One step (I = 1) takes the linear weights, as log10(1) is 0.
void CrossfadeWeights(int k, int I, BOOL bLog, double& w1, double& w2);

struct CCrossfadeParams {
  int nCursor1 = 0;  // c1
  int nCursor2 = 0;  // c2
  int nFade = 0;     // S frames
  BOOL bLog = FALSE;
  BOOL bAudition = FALSE;  // only A frames around the joint (A: one second of input 1, within MIN..MAX)
  int nMax = 0;
  int nMin = 0;
};

enum CrossfadeResult {
  crossfadeDone = 0,
  crossfadeNothing,
  crossfadeCancelled,
  crossfadeDiskFull,
  crossfadeNoMemory
};

// Writes the crossfade of in1 and in2 (same format) into out, which takes in1's header. The inputs'
// 8-bit conversion is off during the run and given back afterwards.
CrossfadeResult WriteCrossfade(CWaveFile& in1, CWaveFile& in2, const CCrossfadeParams& params, CWaveFile& out,
                               CProgressSink* pProgress);
