// The Toolbox IIR filters over wave files (low-pass 1, high-pass 2, band-pass 3, band-stop 5), in
// blocks of 8192 frames, with an optional linear-phase run: forwards and then backwards in time
// through the same filter at about half the order, which cancels the phase response, over the
// sound continued by prediction past both ends so that the result starts and ends as it runs.
#pragma once

#include "dialogs/process/RunResult.h"
#include "platform/afx/String.h"

#include <functional>

class CWaveFile;
class CWaveWnd;

enum { FILTER_LOWPASS = 1, FILTER_HIGHPASS = 2, FILTER_BANDPASS = 3, FILTER_NOTCH = 4, FILTER_BANDSTOP = 5 };

struct FilterSettings {
  float fFrequency = 1000.0f;  // cutoff, or the lower edge of a band
  float fHigher = 0.0f;        // the higher edge of a band
  int nAttenuation = 0;        // 0 "20", 1 "40", 2 "80" dB/oct
  int nLinearPhase = 0;

  bool operator==(const FilterSettings&) const = default;
};

// The notch's settings: one notch of the DeHum notcher.
struct NotchSettings {
  float fFrequency = 60.0f;
  float fBand = 10.0f;  // 3-dB rejection band in Hz
  int nLinearPhase = 0;
};

// The last used settings of a type (1, 2, 3 or 5) for the rest of the run, and the notch's.
FilterSettings& LastFilterSettings(int nType);
NotchSettings& LastNotchSettings();

// Stopband attenuation in dB/oct of an attenuation index (20, 40 or 80).
int AttenuationOfIndex(int nIndex);

// A whole output of two passes that holds frames, and may be written, keeps them until the result is
// complete: a stop leaves it as it was. One without frames is made anew before the run.
BOOL MayWriteOverWhenDone(LPCSTR lpszOutput);

// Filters the source window's file into lpszOutput. nFirst = -1: the command's run over the
// selection (the output is then a copy of the source with only the selection filtered) or the whole
// file; the settings become the type's last used and the output is shown. nFirst >= 0: frames
// nFirst..nLast into a new output whose frame 0 is nFirst. Done, cancelled (with its part kept),
// unchanged (two passes stopped before their result was complete) or failed (reported).
CRunResult ApplyFilterToWindow(CWaveWnd* pWnd, int nType, const FilterSettings& settings, int nFirst,
                               int nLast, LPCSTR lpszOutput);

// Filters the whole source (open for reading) into the destination (open for writing, with the
// source's header) from its current position; the destination stays open with its header rewritten.
// The callback gets the fraction done; a non-zero answer stops. -1 after a reported error, 1 when
// stopped, else 0.
int FilterFeedToSink(int nType, const FilterSettings& settings, CWaveFile* pSource, CWaveFile* pDestination,
                     const std::function<int(double)>& progress);
