/*
 * Arithmetic behind the linked trim fields and their spin buttons; only SetDeclaredRate touches a
 * file.
 */
#include "dialogs/conversions/SampleRateEdits.h"

#include "core/WaveFile.h"
#include "ui/TimeTexts.h"

#include <algorithm>
#include <cmath>

BOOL SetDeclaredRate(CWaveFile& file, int nRate)
{
  CWaveHeader header = file.Header();
  header.m_nSamplesPerSec = DWORD(nRate);
  header.m_nAvgBytesPerSec = DWORD(nRate) * header.m_nBlockAlign;
  return file.SetHeader(header) && file.FlushHeader() == 44;
}

CString FormatTimeMs(LONG nMs)
{
  return FormatSampleTime(nMs, 1000);
}

int TrimConvertedRate(int nSourceRate, long long nTargetBytes, int nDataOffset, long long nDataBytes)
{
  if (nDataBytes <= 0) return nSourceRate;
  // The rate scales with the data size: 44100 Hz, 88200 data bytes and a target of 44144 with
  // offset 44 give 22050.
  return int(double(nSourceRate) * double(nTargetBytes - nDataOffset) / double(nDataBytes));
}

long long StepTrimBytes(long long v, int nDirection)
{
  // Integer division snaps to the grid: 25000 steps up to 30000 or down to 20000, and 30000 steps
  // down to 20000.
  long long n = nDirection > 0 ? (v + 10000) / 10000 * 10000 : (v - 1) / 10000 * 10000;
  return std::max(n, 10000LL);
}

double StepTrimPercent(double p, int nDirection)
{
  const double whole = std::trunc(p);
  // 99.5 steps up to 100 or down to 99; a whole 99 steps down to 98.
  double n = nDirection > 0 ? whole + 1 : (p == whole ? p - 1 : whole);
  return std::max(n, 1.0);
}

LONG StepTrimTimeMs(LONG t, int nDirection)
{
  LONG n = nDirection > 0 ? (t + 100) / 100 * 100 : (t - 1) / 100 * 100;
  return std::max<LONG>(n, 1);
}
