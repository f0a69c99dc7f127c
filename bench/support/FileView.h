// The first seconds of an open wave file as a wave view with that stretch selected, for benches that
// take a noiseprint from a file's lead-in.
#pragma once

#include "core/WaveFile.h"
#include "dsp/WaveView.h"

namespace bench {

class CFileView : public CWaveView {
 public:
  CFileView(CWaveFile& file, LONG nBlockEnd) : m_file(file), m_nBlockEnd(nBlockEnd) {}
  WORD GetChannels() const override { return m_file.Header().m_nChannels; }
  WORD GetBitsPerSample() const override { return m_file.Header().m_wBitsPerSample; }
  DWORD GetSampleRate() const override { return m_file.Header().m_nSamplesPerSec; }
  LONG GetLength() const override { return const_cast<CWaveFile&>(m_file).GetLength(); }
  int ReadFrames(LONG nFirst, int nFrames, void* pBuffer) override
  {
    if (m_file.Seek(nFirst, 0) < 0) return -1;
    return m_file.Read(pBuffer, nFrames);
  }
  void GetBlock(LONG& nStart, LONG& nEnd) const override
  {
    nStart = 0;
    nEnd = m_nBlockEnd;
  }
  LONG GetCursor() const override { return 0; }

 private:
  CWaveFile& m_file;
  LONG m_nBlockEnd;
};

}  // namespace bench
