/*
 * Connects a processor to its owner through memory, with one cyclic buffer at each end. The feed
 * copies frames from its buffer into the processor's input and sleeps while it has none; the sink
 * copies the processor's output into its own buffer and returns without waiting. The owner works
 * on the same buffers under their locks, and their change signals wake the waiting side.
 */
#include "core/WaveBufferFeed.h"

#include "core/Buffer.h"
#include "core/LockScope.h"
#include "core/SoundProcessor.h"
#include "platform/base/Sync.h"

#include <algorithm>
#include <optional>
#include <vector>

IMPLEMENT_DYNCREATE(CWaveBufferFeed, CFeed)
IMPLEMENT_DYNCREATE(CWaveBufferSink, CSink)

namespace {

// The longest sleep of a wait that the owner's writes and the close end: a safety net, not a poll.
const DWORD kSafetyWaitMs = 100;

}  // namespace

CWaveBufferFeed::CWaveBufferFeed() : m_buffer(65536, RUNTIME_CLASS(CCyclicBuffer))
{
  m_nBlock = 8192;
}

int CWaveBufferFeed::GetFormat(WAVEFORMATEX* pFormat)
{
  m_buffer.m_format.GetFormat(*pFormat);
  pFormat->cbSize = 0;
  // With cbSize 0 nothing follows the structure, so its 18 bytes are the whole format.
  return 18;
}

void CWaveBufferFeed::SetClosed(BOOL bClosed)
{
  m_bClosed = bClosed;
  // Notified after the flag is set, so a transfer woken by it finds the feed closed.
  m_buffer.m_changed.Notify();
}

int CWaveBufferFeed::Transfer(CTransferRequest* pRequest)
{
  CWaveBuffer* pInput = pRequest->m_pInput;
  int nAlign = m_buffer.GetBlockAlign();
  // Capped by the room in the processor's input, so that the frames taken out of m_buffer below
  // fit there.
  int nWanted = std::min<int>(m_nBlock, pInput->GetFreeFrames());
  int nMoved = 0;
  std::vector<BYTE>& block = m_block;
  std::optional<CWakeWait> wait;
  CCountedLockScope scope(m_buffer.m_lock);
  while (nMoved < nWanted) {
    int nHeld = m_buffer.GetFrameCount();
    int n = std::min(nHeld, nWanted - nMoved);
    if (n > 0) {
      if (block.size() < size_t(n) * nAlign) block.resize(size_t(n) * nAlign);
      // The position may stand elsewhere after the owner's writes; the oldest frames are at 0.
      m_buffer.Seek(0);
      n = m_buffer.Read(block.data(), n);
      m_buffer.Discard(n);
      m_buffer.Seek(0);
      pInput->Write(block.data(), n);
      nMoved += n;
      continue;
    }
    // Reached only when the buffer is empty, so frames written before the close are delivered
    // first.
    if (m_bClosed) {
      // Nothing more will come.
      pRequest->m_bEnd = TRUE;
      break;
    }
    if (!wait) {
      // Registered under the lock, before the buffer is looked at again: frames written or the
      // close after this wake the wait.
      wait.emplace(
        std::initializer_list<CWakeSignal*>{&m_buffer.m_changed, &pRequest->m_pProcessor->GetWakeSignal()});
      // Goes round once more without sleeping, because frames or the close may have come before
      // the registration.
      continue;
    }
    // The owner needs this lock to write, so it is released for the sleep. A change between here
    // and Wait is remembered by the wait.
    scope.Unlock();
    if (pRequest->m_pProcessor->IsStopped()) return 1;
    wait->Wait(kSafetyWaitMs);
    scope.Lock();
  }
  return 1;
}

CWaveBufferSink::CWaveBufferSink() : m_buffer(65536, RUNTIME_CLASS(CCyclicBuffer)) {}

int CWaveBufferSink::GetFormat(WAVEFORMATEX* pFormat)
{
  m_buffer.m_format.GetFormat(*pFormat);
  pFormat->cbSize = 0;
  return 18;
}

BOOL CWaveBufferSink::SetFormat(const WAVEFORMATEX* pFormat)
{
  CWaveHeader header(*pFormat);
  m_buffer.SetFormat(&header);
  return TRUE;
}

int CWaveBufferSink::Transfer(CTransferRequest* pRequest)
{
  CWaveBuffer* pOutput = pRequest->m_pOutput;
  CCountedLockScope scope(m_buffer.m_lock);
  CCountedLockScope outputScope(pOutput->m_lock);
  int nFrames = pOutput->GetFrameCount();
  if (m_bStopped || nFrames <= 0) return 1;
  std::vector<BYTE>& block = m_block;
  if (block.size() < size_t(nFrames) * pOutput->GetBlockAlign())
    block.resize(size_t(nFrames) * pOutput->GetBlockAlign());
  pOutput->Seek(0);
  int nRead = pOutput->Read(block.data(), nFrames);
  // Moves to the end of the content so that the new frames are appended.
  m_buffer.Seek(m_buffer.GetFrameCount());
  int nTaken = m_buffer.Write(block.data(), nRead);
  // Frames that did not fit stay in the output for a later call: of 1000 frames with room for 600,
  // 400 remain.
  pOutput->Discard(nTaken);
  return 1;
}
