/*
 * Provides a transfer that only waits out a hold, and leaves attaching to the processor.
 */
#include "core/Sink.h"

#include "core/Feed.h"
#include "core/SoundProcessor.h"

IMPLEMENT_DYNCREATE(CSink, CFormatDescriptor)

int CSink::Transfer(CTransferRequest* pRequest)
{
  WaitWhileOnHold(m_bHold, nullptr, pRequest);
  return 1;
}

int CSink::AttachTo(CSoundProcessor* pProcessor)
{
  return pProcessor->AttachSink(this);
}
