/*
 * Serves a de-hiss run from byte arrays in place of files. Input and output each have a frame
 * position: SeekInput and Read move the first, while SeekOutput, ReadOutput and Write share the
 * second, so reading the result back and then rewriting it needs a seek between. Frame counts
 * become byte offsets through the block alignment the constructor sets. Progress and lock calls
 * are only counted, for the caller to look at afterwards.
 */
#include "restoration/MemoryDeHissIO.h"

#include <algorithm>
#include <climits>
#include <cstring>

CMemoryDeHissIO::CMemoryDeHissIO(int nChannels, int nRate, int nBits)
{
  m_format.wFormatTag = WAVE_FORMAT_PCM;
  m_format.nChannels = WORD(nChannels);
  m_format.nSamplesPerSec = DWORD(nRate);
  m_format.wBitsPerSample = WORD(nBits);
  // Bytes per frame: 16-bit stereo gives 2 * (16 / 8) = 4. It must not be 0, because the frame
  // counts below divide by it.
  m_format.nBlockAlign = WORD(nChannels * (nBits / 8));
  m_format.nAvgBytesPerSec = DWORD(nRate) * m_format.nBlockAlign;
}

void CMemoryDeHissIO::SetSource16(const std::vector<SHORT>& samples)
{
  m_source.resize(samples.size() * 2);
  std::memcpy(m_source.data(), samples.data(), m_source.size());
}

std::vector<SHORT> CMemoryDeHissIO::Result16() const
{
  std::vector<SHORT> v(m_result.size() / 2);
  std::memcpy(v.data(), m_result.data(), v.size() * 2);
  return v;
}

BOOL CMemoryDeHissIO::GetInputFormat(WAVEFORMATEX& format)
{
  format = m_format;
  return TRUE;
}

LONG CMemoryDeHissIO::GetSourceFrames()
{
  // A port has no known end, so the largest length stands in for it.
  return m_bPortMode ? INT_MAX : LONG(m_source.size() / m_format.nBlockAlign);
}

BOOL CMemoryDeHissIO::OpenResult(EDeHissResult kind, const CString& strName, CString& strTempName)
{
  if (m_bFailOpen) return FALSE;
  m_resultKind = kind;
  // An existing result keeps its bytes, so it can be read and overwritten in place; the other
  // kinds start empty.
  if (kind != DEHISS_RESULT_EXISTING) m_result.clear();
  if (kind == DEHISS_RESULT_TEMPORARY) strTempName = "memory-temporary.wav";
  m_bResultOpen = TRUE;
  m_nOutput = 0;
  return TRUE;
}

BOOL CMemoryDeHissIO::SeekInput(LONG nFrame)
{
  if (nFrame < 0) return FALSE;
  m_nInput = nFrame;
  return TRUE;
}

int CMemoryDeHissIO::Read(void* pBuffer, int nFrames)
{
  const int nAlign = m_format.nBlockAlign;
  // The whole buffer is made silent first and the source copied over its front, which leaves the
  // tail silent once the source ends. 8-bit samples are unsigned, with their middle at 0x80.
  if (m_bPortMode) {
    // A port delivers an endless stream: the source, then silence.
    std::memset(pBuffer, m_format.wBitsPerSample == 8 ? 0x80 : 0, size_t(nFrames) * nAlign);
  }
  const LONG nTotal = LONG(m_source.size() / nAlign);
  const int n = m_nInput >= nTotal ? 0 : int(std::min<LONG>(nFrames, nTotal - m_nInput));
  if (n > 0) std::memcpy(pBuffer, m_source.data() + size_t(m_nInput) * nAlign, size_t(n) * nAlign);
  m_nInput += m_bPortMode ? nFrames : n;
  m_nFramesRead += m_bPortMode ? nFrames : n;
  return m_bPortMode ? nFrames : n;
}

BOOL CMemoryDeHissIO::SeekOutput(LONG nFrame)
{
  if (nFrame < 0) return FALSE;
  m_nOutput = nFrame;
  return TRUE;
}

int CMemoryDeHissIO::ReadOutput(void* pBuffer, int nFrames)
{
  const int nAlign = m_format.nBlockAlign;
  const LONG nTotal = LONG(m_result.size() / nAlign);
  const int n = m_nOutput >= nTotal ? 0 : int(std::min<LONG>(nFrames, nTotal - m_nOutput));
  if (n > 0) std::memcpy(pBuffer, m_result.data() + size_t(m_nOutput) * nAlign, size_t(n) * nAlign);
  m_nOutput += n;
  return n;
}

int CMemoryDeHissIO::Write(const void* pBuffer, int nFrames)
{
  const int nAlign = m_format.nBlockAlign;
  int n = nFrames;
  // The limit is a frame position, not a total of writes: with a limit of 100 and the output at
  // 90, a write of 20 stores 10. Rewriting frames below it still succeeds.
  if (m_nWriteLimit >= 0) n = int(std::max<LONG>(0, std::min<LONG>(n, m_nWriteLimit - m_nOutput)));
  const size_t nEnd = size_t(m_nOutput + n) * nAlign;
  // The array only grows, so a write in the middle keeps what follows it, and a gap left by a seek
  // past the end is filled with zeros.
  if (m_result.size() < nEnd) m_result.resize(nEnd);
  if (n > 0) std::memcpy(m_result.data() + size_t(m_nOutput) * nAlign, pBuffer, size_t(n) * nAlign);
  m_nOutput += n;
  return n;
}

LONG CMemoryDeHissIO::CloseResult(BOOL bLeaveOpen)
{
  if (!bLeaveOpen) m_bResultOpen = FALSE;
  return LONG(m_result.size() / m_format.nBlockAlign);
}

void CMemoryDeHissIO::OpenProgress(BOOL)
{
  m_nProgressOpen++;
  m_nProgressOpened++;
}

int CMemoryDeHissIO::SetPercent(int nPercent, BOOL)
{
  m_percents.push_back(nPercent);
  // Percents above 100 do not answer Cancel, even with a cancel point set.
  return m_nCancelAtPercent >= 0 && nPercent >= m_nCancelAtPercent && nPercent <= 100;
}

void CMemoryDeHissIO::LockFrame()
{
  m_nLocks++;
  m_nMaxLockDepth = std::max(m_nMaxLockDepth, m_nLocks);
}
