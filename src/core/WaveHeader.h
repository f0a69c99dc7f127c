// CWaveHeader: the canonical 44-byte RIFF/WAVE header, used everywhere as the sample-format record.
#pragma once

#include <cstring>

#include "platform/base/WinTypes.h"

#pragma pack(push, 2)
class CWaveHeader {
 public:
  // PCM, mono, 22050 Hz, 16 bits; RIFF size 44 and data size 0 until a file writes it.
  CWaveHeader();
  explicit CWaveHeader(const WAVEFORMATEX& format);

  // The six format fields with cbSize 0; returns the record filled.
  WAVEFORMATEX& GetFormat(WAVEFORMATEX& format) const;
  // Same channels, rate, bytes per second, block align and bits, and the other's tag not 0.
  BOOL IsSameFormat(const CWaveHeader& other) const;
  // Sets the four chunk ids.
  void SetChunkIds();

  char m_riffId[4];
  DWORD m_dwRiffSize;
  char m_waveId[4];
  char m_fmtId[4];
  DWORD m_dwFmtLength;
  WORD m_wFormatTag;
  WORD m_nChannels;
  DWORD m_nSamplesPerSec;
  DWORD m_nAvgBytesPerSec;
  WORD m_nBlockAlign;
  WORD m_wBitsPerSample;
  char m_dataId[4];
  DWORD m_dwDataSize;
};
#pragma pack(pop)
static_assert(sizeof(CWaveHeader) == 44, "the canonical header is 44 bytes");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "headers are stored as they lie in memory");
