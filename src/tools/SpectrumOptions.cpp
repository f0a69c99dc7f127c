/*
 * Keeps the run-wide spectrum options and cursor columns, and turns list indexes into frame
 * lengths and level limits.
 */
#include "tools/SpectrumOptions.h"

#include <cmath>

int g_nSpectrumCursorColumn = -1;
int g_nSpectrum3DColumn = -1;

CSpectrumOptions& KeptSpectrumOptions()
{
  static CSpectrumOptions options;
  return options;
}

int SpectrumFrameLength(int nIndex)
{
  switch (nIndex) {
    case 0:
      return 128;
    case 1:
      return 256;
    case 2:
      return 512;
    case 4:
      return 2048;
    default:
      return 1024;
  }
}

double SpectrumLowestRatio(int nMinDbIndex)
{
  double r = 1e-4;
  for (int i = 0; i < nMinDbIndex; ++i) r *= 0.1;
  return r;
}

// Index 3 gives a ratio of 1e-7, which is -70 dB.
double SpectrumLowestDb(int nMinDbIndex)
{
  return 10.0 * std::log10(SpectrumLowestRatio(nMinDbIndex));
}
