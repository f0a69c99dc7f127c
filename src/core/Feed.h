// CFeed: the base of every source of frames for a sound processor (a wave file, a memory buffer,
// the sound card).
#pragma once

#include "core/CountedLock.h"
#include "core/FormatDescriptor.h"
#include "core/TransferRequest.h"
#include "core/WakeSignal.h"
#include "platform/afx/SyncObjects.h"

#include <atomic>

class CSoundProcessor;

class CFeed : public CFormatDescriptor {
  DECLARE_DYNCREATE(CFeed)
 public:
  CFeed();

  // Called on the processor thread with the processor's buffer lock held. The base waits while the
  // hold flag is set (pumping messages; a stop of the processor ends the wait) and returns 1.
  virtual int Transfer(CTransferRequest* pRequest);
  // Connects the feed to the processor (CSoundProcessor::AttachFeed) and returns its result.
  virtual int AttachTo(CSoundProcessor* pProcessor);

  void SetHold(BOOL bHold)
  {
    m_bHold = bHold;
    m_holdSignal.Notify();
  }
  BOOL IsOnHold() const { return m_bHold; }

  std::atomic<LONG> m_nDelivered{0};  // frames delivered so far
  LONG m_nBlock = 8192;               // most frames delivered by one transfer
  std::atomic<BOOL> m_bHold{FALSE};   // while set, a transfer waits before delivering
  CWakeSignal m_holdSignal;           // notified when the hold changes
  CCriticalSection m_section;
  CCountedLock m_lock;
};

// Waits while bHold is set (woken by pSignal, which its setter notifies); ends early when the processor
// of the request is stopped. FALSE then.
BOOL WaitWhileOnHold(const std::atomic<BOOL>& bHold, CWakeSignal* pSignal, CTransferRequest* pRequest);
