// The spectrum options kept for the whole run and shared by the Spectrum dialog and the 3-D spectral
// view, with the index conventions of frame length, AR order and lowest level.
#pragma once

#include "platform/base/WinTypes.h"

struct CSpectrumOptions {
  int nFFTFrameIndex = 3;  // 128, 256, 512, 1024, 2048
  int nARFrameIndex = 1;
  int nScale = 0;  // 0 logarithmic (dB), 1 linear (%)
  BOOL bFFT = TRUE;
  BOOL bAR = TRUE;
  BOOL bAuto = TRUE;
  BOOL bNormalize = TRUE;
  int nMinDbIndex = 3;    // lowest level -40 - 10 n dB
  int nAROrderIndex = 0;  // 0 Auto, k = 1..5 order 4k
  BOOL bWindowing = TRUE;
  BOOL bInfo = TRUE;
  int nForm = 1;                                     // 1 full, 2 compact
  POINT savedPos[2] = {{9999, 9999}, {9999, 9999}};  // per form; x 9999: none, centred
};

CSpectrumOptions& KeptSpectrumOptions();

// Frame length of an index: 0 128, 1 256, 2 512, 4 2048, any other 1024.
int SpectrumFrameLength(int nIndex);
// The lowest shown level of a Min dB index as a power ratio (1e-4 x 0.1^n) and in dB.
double SpectrumLowestRatio(int nMinDbIndex);
double SpectrumLowestDb(int nMinDbIndex);

// The Spectrum graph's cursor column, program-wide (-1: not yet placed). Readers clamp it to the
// curve's points.
extern int g_nSpectrumCursorColumn;
// The 3-D view's kept cross-section column (-1: take it from the Spectrum graph's cursor).
extern int g_nSpectrum3DColumn;

inline int ClampColumn(int nColumn, int nPoints)
{
  return nColumn < 0 ? 0 : nColumn > nPoints - 1 ? nPoints - 1 : nColumn;
}
