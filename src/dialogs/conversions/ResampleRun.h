// The wave window's resampling of a range of its file into another file, which Resample, Trim length,
// Adjust RPM rate and the DeHum test run use, and Toolbox > Sample rate > Resample on a source window.
#pragma once

#include "dsp/Resampler.h"
#include "platform/base/WinTypes.h"

class CWaveFile;
class CWaveWnd;

enum { IDS_NOTHING_TO_RESAMPLE = 0x7E90 };

// Frames nFirst..nEnd-1 of the window's file converted into pDest at nRate Hz with an anti-alias
// low-pass of order nOrder (8 or 4). The destination is emptied and given the source's format at the
// new rate. nOutputFrames -1: as many frames as the rates give. Without a call-back the resampler shows
// its own progress window, whose Cancel stops it. bReportTiming shows the processing time / play time
// ratio of a finished run. Returns the resampler's RESAMPLE_* result; an empty range converts nothing
// and is complete.
int Resample(CWaveWnd* pWnd, int nFirst, int nEnd, CWaveFile* pDest, int nRate, int nOrder,
             BOOL bReportTiming, int nOutputFrames, RESAMPLECALLBACK pCallback = nullptr);

// Toolbox > Sample rate > Resample on the window into the prepared destination: the settings dialog,
// then the whole file. A file without frames is refused with a message.
void DoResample(CWaveWnd* pWnd, LPCSTR lpszDestination);

// The ratio message of a run: "Processing time/play time ratio: %3.2f".
CString FormatTimingRatio(double dSeconds, int nSourceRate, int nFrames);
