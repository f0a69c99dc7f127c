// The record copy every processor's GetParameters makes: a record of the processor's class gets
// the processor's record, read under the engine lock; a record of any other class is left as it is.
#pragma once

#include "core/LockScope.h"
#include "core/SoundProcessor.h"

template <class TRecord>
void CopyRecordOut(CCountedLock& lock, const TRecord& record, CProcessParams* pParams)
{
  auto* pOut = dynamic_cast<TRecord*>(pParams);
  if (!pOut) return;
  CCountedLockScope scope(lock);
  *pOut = record;
}
