// The record copies of the processors' SetParameters and GetParameters.
#pragma once

#include "core/LockScope.h"
#include "core/SoundProcessor.h"

// The start of SetParameters, under the engine lock the caller holds: the base class takes the
// record, then a record of the processor's class is copied in. FALSE for a record of another
// class, which leaves the processor's record as it was.
template <class TRecord>
BOOL CopyRecordIn(CSoundProcessor& processor, CProcessParams* pParams, TRecord& record)
{
  auto* pIn = dynamic_cast<TRecord*>(pParams);
  processor.CSoundProcessor::SetParameters(pParams);
  if (!pIn) return FALSE;
  record = *pIn;
  return TRUE;
}

// A record of the processor's class gets the processor's record, read under the engine lock; a
// record of any other class is left as it is.
template <class TRecord>
void CopyRecordOut(CCountedLock& lock, const TRecord& record, CProcessParams* pParams)
{
  auto* pOut = dynamic_cast<TRecord*>(pParams);
  if (!pOut) return;
  CCountedLockScope scope(lock);
  *pOut = record;
}
