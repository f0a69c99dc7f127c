/*
 * Copies a wave window's format, length, block and cursor once, then finds the window again by
 * handle for each later read. Length, block and cursor come from the live window while the lookup
 * succeeds and from the copies afterwards; frames have no copy, so reading them then gives -1.
 */
#include "windows/WaveHandleView.h"

#include "windows/WaveWnd.h"

CWaveHandleView::CWaveHandleView(CWaveWnd& wave) : m_hWave(wave.m_hWnd)
{
  const CWaveView& view = wave;
  m_nChannels = view.GetChannels();
  m_nBits = view.GetBitsPerSample();
  m_nRate = view.GetSampleRate();
  m_nLength = view.GetLength();
  view.GetBlock(m_nBlockStart, m_nBlockEnd);
  m_nCursor = view.GetCursor();
}

CWaveWnd* CWaveHandleView::Wave() const
{
  // An open chart of another kind also gives NULL here.
  return dynamic_cast<CWaveWnd*>(CChartWnd::FromOpenHandle(m_hWave));
}

LONG CWaveHandleView::GetLength() const
{
  const CWaveView* pView = Wave();
  return pView ? pView->GetLength() : m_nLength;
}

int CWaveHandleView::ReadFrames(LONG nFirst, int nFrames, void* pBuffer)
{
  CWaveView* pView = Wave();
  return pView ? pView->ReadFrames(nFirst, nFrames, pBuffer) : -1;
}

void CWaveHandleView::GetBlock(LONG& nStart, LONG& nEnd) const
{
  nStart = m_nBlockStart;
  nEnd = m_nBlockEnd;
  if (const CWaveView* pView = Wave()) pView->GetBlock(nStart, nEnd);
}

LONG CWaveHandleView::GetCursor() const
{
  const CWaveView* pView = Wave();
  return pView ? pView->GetCursor() : m_nCursor;
}
