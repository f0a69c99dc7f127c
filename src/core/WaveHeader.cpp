/*
 * Holds a sample format inside a complete 44-byte wave header, which can be filled from a
 * WAVEFORMATEX, turned back into one, or compared with another header. The converting constructor
 * runs the default one first, so the chunk ids and sizes are set before the format fields are
 * replaced.
 */
#include "core/WaveHeader.h"

CWaveHeader::CWaveHeader()
{
  SetChunkIds();
  m_dwRiffSize = 44;
  m_dwFmtLength = 16;
  m_wFormatTag = WAVE_FORMAT_PCM;
  // The defaults must agree: one 16-bit channel makes 2-byte frames, and 22050 of them take 44100
  // bytes a second.
  m_nChannels = 1;
  m_nSamplesPerSec = 22050;
  m_nAvgBytesPerSec = 44100;
  m_nBlockAlign = 2;
  m_wBitsPerSample = 16;
  m_dwDataSize = 0;
}

CWaveHeader::CWaveHeader(const WAVEFORMATEX& format) : CWaveHeader()
{
  m_wFormatTag = format.wFormatTag;
  m_nChannels = format.nChannels;
  m_nSamplesPerSec = format.nSamplesPerSec;
  m_nAvgBytesPerSec = format.nAvgBytesPerSec;
  m_nBlockAlign = format.nBlockAlign;
  m_wBitsPerSample = format.wBitsPerSample;
}

void CWaveHeader::SetChunkIds()
{
  std::memcpy(m_riffId, "RIFF", 4);
  std::memcpy(m_waveId, "WAVE", 4);
  std::memcpy(m_fmtId, "fmt ", 4);
  std::memcpy(m_dataId, "data", 4);
}

WAVEFORMATEX& CWaveHeader::GetFormat(WAVEFORMATEX& format) const
{
  format.wFormatTag = m_wFormatTag;
  format.nChannels = m_nChannels;
  format.nSamplesPerSec = m_nSamplesPerSec;
  format.nAvgBytesPerSec = m_nAvgBytesPerSec;
  format.nBlockAlign = m_nBlockAlign;
  format.wBitsPerSample = m_wBitsPerSample;
  format.cbSize = 0;
  return format;
}

// This header's own tag is not looked at, so headers with different non-zero tags can match.
BOOL CWaveHeader::IsSameFormat(const CWaveHeader& other) const
{
  return other.m_wFormatTag != 0 && m_nChannels == other.m_nChannels &&
         m_nSamplesPerSec == other.m_nSamplesPerSec && m_nAvgBytesPerSec == other.m_nAvgBytesPerSec &&
         m_nBlockAlign == other.m_nBlockAlign && m_wBitsPerSample == other.m_wBitsPerSample;
}
