/*
 * Takes the place of files at both ends of a processor: the feed hands out a vector's frames in
 * uneven chunks, and the sink gathers what arrives, or aborts or throws on its first transfer.
 * RunToEnd attaches both ends before it posts the start message, then waits for the run to finish.
 * Tests look on from their own thread meanwhile, so the gate flags are atomic and the collected
 * samples have a mutex.
 */
#include "MemoryEnds.h"

#include "tests/support/CollectOutput.h"

#include "core/SoundProcessor.h"
#include "platform/afx/Exception.h"
#include "platform/base/Sync.h"

#include <algorithm>

CVectorFeed::CVectorFeed(std::vector<int16_t> samples, int nChannels, int nRate, int nBits)
    : m_samples(std::move(samples)), m_nChannels(nChannels), m_nRate(nRate), m_nBits(nBits)
{
}

int CVectorFeed::GetFormat(WAVEFORMATEX* pFormat)
{
  *pFormat = {};
  pFormat->wFormatTag = 1;
  pFormat->nChannels = WORD(m_nChannels);
  pFormat->nSamplesPerSec = DWORD(m_nRate);
  pFormat->wBitsPerSample = WORD(m_nBits);
  pFormat->nBlockAlign = WORD(m_nChannels * m_nBits / 8);
  pFormat->nAvgBytesPerSec = pFormat->nBlockAlign * pFormat->nSamplesPerSec;
  return 18;
}

int CVectorFeed::Transfer(CTransferRequest* pRequest)
{
  CFeed::Transfer(pRequest);
  m_nTransfers++;
  size_t nFrames = m_samples.size() / m_nChannels;
  // A negative gate means none. The loop also watches IsStopped, so a stop ends the wait at a shut
  // gate.
  if (m_nGate >= 0 && m_nNext >= size_t(m_nGate) && !m_bGateOpen) {
    m_bAtGate = true;
    while (!m_bGateOpen && !pRequest->m_pProcessor->IsStopped()) Sleep(1);
    m_bAtGate = false;
  }
  size_t n = std::min<size_t>(size_t(m_chunks[m_nChunk++ % m_chunks.size()]), nFrames - m_nNext);
  for (auto& action : m_actions) {
    // An action is cleared before it runs, so it fires once. One still ahead shortens the chunk so
    // that delivery pauses exactly at its frame: 1000 becomes 300 for an action at 300.
    if (action.second && m_nNext >= size_t(action.first)) {
      auto fn = std::move(action.second);
      action.second = nullptr;
      fn();
    } else if (action.second) {
      n = std::min<size_t>(n, size_t(action.first) - m_nNext);
    }
  }
  n = std::min<size_t>(n, size_t(pRequest->m_pInput->GetFreeFrames()));
  if (m_nGate >= 0 && !m_bGateOpen && m_nNext < size_t(m_nGate))
    n = std::min<size_t>(n, size_t(m_nGate) - m_nNext);
  if (n > 0) pRequest->m_pInput->Write(&m_samples[m_nNext * m_nChannels], int(n));
  m_nNext += n;
  m_nDelivered += LONG(n);
  if (m_nNext >= nFrames) pRequest->m_bEnd = TRUE;
  return 1;
}

int CVectorSink::Transfer(CTransferRequest* pRequest)
{
  if (m_nTransfers++ == 0) {
    if (m_mode == abortFirst) {
      pRequest->m_bAbort = TRUE;
      return 1;
    }
    if (m_mode == throwFirst) AfxThrowFileException(CFileException::diskFull);
  }
  CollectOutput(pRequest, m_mutex, m_samples);
  return 1;
}

bool RunToEnd(CSoundProcessor* pProcessor, CFeed* pFeed, CSink* pSink)
{
  pFeed->AttachTo(pProcessor);
  pSink->AttachTo(pProcessor);
  pProcessor->ResetCounters();
  PostThreadMessage(pProcessor->m_nThreadID, WM_PROCESSOR_START, 0, 0);
  return WaitFor([&] { return pProcessor->IsFinished() != FALSE; }, 20);
}
