/*
 * Routes an engine's reads, writes and seeks either to the port's call-backs or to the two wave
 * files, which it does not own. The active flag is tested on each call and wins over the files: a
 * read, write or seek call-back left NULL gives 0 or does nothing, with no fallback to a file.
 */
#include "core/SoundEngineBase.h"

#include <cstring>

CSoundEngineBase::CSoundEngineBase() : m_pSource(nullptr), m_pDest(nullptr)
{
  // A zeroed port is inactive, so a new engine starts in file mode.
  std::memset(&m_port, 0, sizeof(m_port));
}

CSoundEngineBase::~CSoundEngineBase() = default;

int CSoundEngineBase::Read(void* pBuffer, int nFrames)
{
  if (m_port.m_bActive) return m_port.m_pfnRead ? m_port.m_pfnRead(pBuffer, nFrames, m_port.m_pUser) : 0;
  return m_pSource ? m_pSource->Read(pBuffer, nFrames) : 0;
}

int CSoundEngineBase::Write(const void* pBuffer, int nFrames)
{
  if (m_port.m_bActive) return m_port.m_pfnWrite ? m_port.m_pfnWrite(pBuffer, nFrames, m_port.m_pUser) : 0;
  return m_pDest ? m_pDest->Write(pBuffer, nFrames) : 0;
}

int CSoundEngineBase::Transform(int nFrames, PORT_FRAMES_PROC pfnFrames, void* pContext)
{
  // -1 sends the engine to Read and Write instead; 0 would mean the end.
  if (!m_port.m_bActive || !m_port.m_pfnTransform) return -1;
  return m_port.m_pfnTransform(nFrames, pfnFrames, pContext, m_port.m_pUser);
}

int CSoundEngineBase::SeekInput(int nFrame, int nOrigin)
{
  if (m_port.m_bActive)
    return m_port.m_pfnSeekInput ? m_port.m_pfnSeekInput(nFrame, nOrigin, m_port.m_pUser) : 0;
  return m_pSource ? m_pSource->Seek(nFrame, nOrigin) : -1;
}

void CSoundEngineBase::SeekOutput(int nFrame, int nOrigin)
{
  if (m_port.m_bActive) {
    if (m_port.m_pfnSeekOutput) m_port.m_pfnSeekOutput(nFrame, nOrigin, m_port.m_pUser);
  } else if (m_pDest) {
    m_pDest->Seek(nFrame, nOrigin);
  }
}

void CSoundEngineBase::GetInputFormat(CWaveHeader& header)
{
  if (m_port.m_bActive) {
    if (m_port.m_pfnGetInputHeader) m_port.m_pfnGetInputHeader(header, m_port.m_pUser);
  } else if (m_pSource) {
    m_pSource->GetHeader(header);
  }
}
