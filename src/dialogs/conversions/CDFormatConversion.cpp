#include "dialogs/conversions/CDFormatConversion.h"

#include "core/WaveFile.h"
#include "dialogs/conversions/ChannelConversion.h"
#include "dsp/CDFormatResampler.h"

namespace {
enum { kCDRate = 44100 };
}

BOOL IsCDFormat(const CWaveHeader& header)
{
  return header.m_nChannels == 2 && header.m_nSamplesPerSec == kCDRate && header.m_wBitsPerSample == 16;
}

int ConvertToCDFormat(CWaveFile& source, CWaveFile& destination, int nQuality, int nInversion, int nFirst,
                      int nEnd, RESAMPLECALLBACK pCallback, CWnd* pParent)
{
  if (nFirst < 0) nFirst = 0;
  if (nEnd < 0) nEnd = source.GetLength();
  const CWaveHeader& in = source.Header();
  // At 44100 Hz only the channels and the sample size change; the loops take an inclusive last.
  // (An empty range is given as a last before the first: a negative last would mean the end.)
  if (in.m_nSamplesPerSec == kCDRate) {
    if (nEnd <= nFirst)
      return ConvertToStereo16(source, destination, nInversion, nFirst + 1, nFirst, pCallback, pParent);
    return ConvertToStereo16(source, destination, nInversion, nFirst, nEnd - 1, pCallback, pParent);
  }

  CWaveHeader header;
  source.CopyHeader(header);
  header.m_nSamplesPerSec = kCDRate;
  header.m_nChannels = 2;
  header.m_wBitsPerSample = 16;
  header.m_nBlockAlign = 4;
  header.m_nAvgBytesPerSec = 4 * kCDRate;
  header.m_dwDataSize = 0;
  destination.Empty();
  destination.SetHeader(header);
  destination.FlushHeader();
  CCDFormatResampler resampler(pParent, &source, &destination, nQuality, nInversion, in.m_nChannels == 2);
  resampler.m_nFirstFrame = nFirst;
  resampler.m_nEndFrame = nEnd;
  const int nResult = resampler.Run(0, pCallback);
  destination.GetLength();
  destination.FlushHeader();
  return nResult;
}
