// CSink: the base of every destination of a sound processor's results (a wave file, a memory
// buffer, the sound card).
#pragma once

#include "core/FormatDescriptor.h"
#include "core/TransferRequest.h"
#include "core/WakeSignal.h"

#include <atomic>

class CSoundProcessor;

class CSink : public CFormatDescriptor {
  DECLARE_DYNCREATE(CSink)
 public:
  CSink() = default;

  // Empties the processor's output buffer (from position 0); called on the processor thread with
  // its buffer lock held. The base waits while the hold flag is set and returns 1.
  virtual int Transfer(CTransferRequest* pRequest);
  // Connects the sink to the processor (CSoundProcessor::AttachSink) and returns its result.
  virtual int AttachTo(CSoundProcessor* pProcessor);
  // The processor's result format; the base accepts any and returns 1.
  virtual BOOL SetFormat(const WAVEFORMATEX* pFormat) { return TRUE; }
  // TRUE when nothing handed over is still pending; the base returns 0.
  virtual BOOL IsDrained() { return FALSE; }
  // Notified when a sink that took nothing may take frames again; NULL when nothing tells (the
  // processor then asks again after a millisecond).
  virtual CWakeSignal* GetSignal() { return nullptr; }

  std::atomic<LONG> m_nReceived{0};     // frames handed to the sink
  std::atomic<BOOL> m_bStopped{FALSE};  // once set the sink takes no more frames
  std::atomic<BOOL> m_bHold{FALSE};     // while set, the base transfer waits
};
