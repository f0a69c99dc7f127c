#include "core/Feed.h"

#include "core/SoundProcessor.h"
#include "core/StreamPump.h"
#include "platform/base/MessageQueue.h"
#include "platform/base/Sync.h"

IMPLEMENT_DYNCREATE(CFeed, CFormatDescriptor)

CFeed::CFeed() : m_lock(&m_section) {}

BOOL WaitWhileOnHold(const std::atomic<BOOL>& bHold, CWakeSignal* pSignal, CTransferRequest* pRequest)
{
  CSoundProcessor* pProcessor = pRequest ? pRequest->m_pProcessor : nullptr;
  if (!bHold) return TRUE;
  CWakeWait wait({pSignal, pProcessor ? &pProcessor->GetWakeSignal() : nullptr});
  while (bHold) {
    if (pProcessor && pProcessor->IsStopped()) return FALSE;
    // The program quits: nothing will end the hold, the run stops.
    MSG msg;
    if (::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) return FALSE;
    StreamPumpMessages();
    // Messages are served at least every 10 ms; the end of the hold or a stop wakes at once.
    wait.Wait(10);
  }
  return TRUE;
}

int CFeed::Transfer(CTransferRequest* pRequest)
{
  WaitWhileOnHold(m_bHold, &m_holdSignal, pRequest);
  return 1;
}

int CFeed::AttachTo(CSoundProcessor* pProcessor)
{
  return pProcessor->AttachFeed(this);
}
