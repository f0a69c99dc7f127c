#include "core/Feed.h"

#include "core/SoundProcessor.h"
#include "core/StreamPump.h"
#include "platform/base/Sync.h"

IMPLEMENT_DYNCREATE(CFeed, CFormatDescriptor)

CFeed::CFeed() : m_lock(&m_section) {}

BOOL WaitWhileOnHold(const std::atomic<BOOL>& bHold, CTransferRequest* pRequest)
{
  while (bHold) {
    if (pRequest && pRequest->m_pProcessor && pRequest->m_pProcessor->IsStopped()) return FALSE;
    StreamPumpMessages();
    Sleep(1);
  }
  return TRUE;
}

int CFeed::Transfer(CTransferRequest* pRequest)
{
  WaitWhileOnHold(m_bHold, pRequest);
  return 1;
}

int CFeed::AttachTo(CSoundProcessor* pProcessor)
{
  return pProcessor->AttachFeed(this);
}
