// ConvertToCDFormat: frames nFirst up to nEnd (not included; a negative first is 0, a negative end the
// source's length) into a 16-bit stereo 44100 Hz destination written from its frame 0. A 44100 Hz
// source is copied or made stereo (8-bit samples widened); any other rate goes through the CD format
// resampler with the filter order nQuality (8 or 4). A mono source's left (1) or right (2) copy is
// negated. Results: 0 done, 1 cancelled, 2 a short read and 3 a short write of the resampler, -1 a
// failure of the copy or stereo path.
#pragma once

#include "dsp/Resampler.h"

class CWaveFile;
class CWnd;

int ConvertToCDFormat(CWaveFile& source, CWaveFile& destination, int nQuality, int nInversion, int nFirst,
                      int nEnd, RESAMPLECALLBACK pCallback, CWnd* pParent);

// TRUE when the header is 16-bit stereo at 44100 Hz.
class CWaveHeader;
BOOL IsCDFormat(const CWaveHeader& header);
