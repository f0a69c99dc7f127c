// Holds a CCountedLock for a scope, so that every way out of it (exceptions included) unlocks.
#pragma once

#include "core/CountedLock.h"

class CCountedLockScope {
 public:
  explicit CCountedLockScope(CCountedLock& lock) : m_lock(lock) { m_lock.Lock(INFINITE); }
  ~CCountedLockScope()
  {
    if (m_bHeld) m_lock.Unlock();
  }
  void Unlock()
  {
    if (m_bHeld) {
      m_bHeld = FALSE;
      m_lock.Unlock();
    }
  }
  void Lock()
  {
    if (!m_bHeld) {
      m_lock.Lock(INFINITE);
      m_bHeld = TRUE;
    }
  }

 private:
  CCountedLock& m_lock;
  BOOL m_bHeld = TRUE;

  CCountedLockScope(const CCountedLockScope&) = delete;
  CCountedLockScope& operator=(const CCountedLockScope&) = delete;
};
