// The sample loops of the mono and stereo conversions and the operations that carry a detection
// file's marks across them. Results: 0 done, 1 cancelled, -1 failed. Without a call-back a progress
// dialog on the parent is shown; the call-back gets the fraction done and cancels with non-zero.
#pragma once

#include "dsp/Resampler.h"
#include "platform/base/WinTypes.h"

class CDetFile;
class CWaveFile;
class CWnd;

enum { PHASE_INVERT_NONE = 0, PHASE_INVERT_LEFT = 1, PHASE_INVERT_RIGHT = 2 };

// Mono frames nFirst..nLast (a negative first is 0; a last that is negative or past the end is the
// last frame) into a stereo destination rewritten from its start, the left or right copy negated
// for nInversion 1 or 2. A stereo source is copied unchanged.
int ConvertToStereo(CWaveFile& source, CWaveFile& destination, int nInversion, int nFirst, int nLast,
                    RESAMPLECALLBACK pCallback, CWnd* pParent);
// Stereo frames into mono: the right channel's share is nBalance percent, the left's the rest; an
// inverted channel's weight is negated. The sum is clamped to 16 bits and truncated toward zero. A
// source that is not stereo is copied unchanged.
int ConvertToMono(CWaveFile& source, CWaveFile& destination, int nBalance, BOOL bInvertLeft,
                  BOOL bInvertRight, int nFirst, int nLast, RESAMPLECALLBACK pCallback, CWnd* pParent);
// ConvertToStereo with a 16-bit destination whatever the source's bits; a stereo source is copied
// through the 16-bit view (an 8-bit one widened).
int ConvertToStereo16(CWaveFile& source, CWaveFile& destination, int nInversion, int nFirst, int nLast,
                      RESAMPLECALLBACK pCallback, CWnd* pParent);

// The destination becomes the source's flags with 0x0A ORed into every flag that has 0x02.
int MarkDetectionBits(CDetFile& source, CDetFile& destination, RESAMPLECALLBACK pCallback);
// The flags with a bit of the level's mask (8 below 100, plus 2 above 0) become (flag & ~8) | 2.
int MergeDetectionBits(CDetFile& source, CDetFile& destination, int nLevel, RESAMPLECALLBACK pCallback);
