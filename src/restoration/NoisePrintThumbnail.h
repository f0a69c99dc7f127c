// The picture of the current noiseprint shown by the DeNoise dialogs, and their format fields.
#pragma once

#include "platform/base/WinTypes.h"

class CNoisePrint;

enum { NOISEPRINT_THUMB_WIDTH = 128, NOISEPRINT_THUMB_HEIGHT = 50, NOISEPRINT_THUMB_COLOURS = 10 };

// The palette of the picture (red, green, blue by colour index 0..9).
extern const BYTE g_noisePrintThumbColours[NOISEPRINT_THUMB_COLOURS][3];

// The colour index of a brightness 0..1: k for k / 10 <= g < (k + 1) / 10.
int NoisePrintThumbColour(double g);

// Bars on both sides of the centre line of an 8-bit bottom-up picture (nRows x nColumns), one per
// column, their length following values[i] / fFullScale (the lower half) and values2[i] (the upper
// half; the same as the lower without values2).
void FillNoisePrintColumns(BYTE* pPixels, const int* pValues, const int* pValues2, int nColumns, int nRows,
                           int nFullScale);

// The two column tables of a print's picture from its 512-point model curves (set 0, or sets 1 and 2
// for a stereo print with the channel switch on); FALSE when the print has no curve to show.
BOOL NoisePrintThumbColumns(const CNoisePrint& print, int nSwitch, int* pFirst, int* pSecond);

// The picture of the current noiseprint; NULL when it has no curves. The caller deletes it.
HBITMAP CreateNoisePrintThumbnail();
