// The wave window as the view that the noiseprint, spectrum and DeHiss code read.
#include "windows/WaveWnd.h"

#include <algorithm>

// Reports channel count and sample width from the open file, or from the window's own flags when
// none is open, and hands out block bounds and sample frames. RunNoiseStudio returns FALSE while
// this hook is null.
CWaveWnd::NOISESTUDIOPROC CWaveWnd::s_pfnNoiseStudio = nullptr;

WORD CWaveWnd::GetChannels() const
{
  return m_file.IsOpened() ? m_file.Header().m_nChannels : WORD(m_bStereo ? 2 : 1);
}

WORD CWaveWnd::GetBitsPerSample() const
{
  return m_file.IsOpened() ? m_file.Header().m_wBitsPerSample : WORD(m_b8Bit ? 8 : 16);
}

LONG CWaveWnd::GetLength() const
{
  return const_cast<CWaveWnd*>(this)->GetLength();
}

// Returns -1 when no file is open, the count is negative or the seek fails, and 0 when the start
// lies outside the file.
int CWaveWnd::ReadFrames(LONG nFirst, int nFrames, void* pBuffer)
{
  if (!m_file.IsOpened() || nFrames < 0) return -1;
  const LONG nLength = GetLength();
  if (nFirst < 0 || nFirst >= nLength || nFrames == 0) return 0;
  // With 100 frames, 20 requested from frame 90 become 10.
  const int n = int(std::min<LONG>(nFrames, nLength - nFirst));
  CStoredSamplesScope stored(&m_file);
  if (m_file.Seek(nFirst, FILE_BEGIN) < 0) return -1;
  return m_file.Read(pBuffer, n);
}

void CWaveWnd::GetBlock(LONG& nStart, LONG& nEnd) const
{
  nStart = GetBlockStart();
  nEnd = GetBlockEnd();
}

BOOL CWaveWnd::RunNoiseStudio(CWnd* pParent)
{
  return s_pfnNoiseStudio ? s_pfnNoiseStudio(this, pParent ? pParent : this) : FALSE;
}
