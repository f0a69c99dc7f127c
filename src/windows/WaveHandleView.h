// A wave window's view named by its handle, for reads that dispatch messages between them (a progress
// box): each read looks the window up, and once it is closed every read fails and the format, length,
// block and cursor are those it had when the view was made.
#pragma once

#include "dsp/WaveView.h"

class CWaveWnd;

class CWaveHandleView : public CWaveView {
 public:
  explicit CWaveHandleView(CWaveWnd& wave);

  WORD GetChannels() const override { return m_nChannels; }
  WORD GetBitsPerSample() const override { return m_nBits; }
  DWORD GetSampleRate() const override { return m_nRate; }
  LONG GetLength() const override;
  int ReadFrames(LONG nFirst, int nFrames, void* pBuffer) override;
  void GetBlock(LONG& nStart, LONG& nEnd) const override;
  LONG GetCursor() const override;

 private:
  // The window while it is open; NULL once it is closing or gone.
  CWaveWnd* Wave() const;

  HWND m_hWave;
  WORD m_nChannels = 0;
  WORD m_nBits = 0;
  DWORD m_nRate = 0;
  LONG m_nLength = 0;
  LONG m_nBlockStart = -1;
  LONG m_nBlockEnd = -1;
  LONG m_nCursor = 0;
};
