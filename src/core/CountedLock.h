// CCountedLock: a lock on a critical section that counts its nested Lock calls on one thread.
#pragma once

#include "platform/afx/SyncObjects.h"

class CCountedLock {
 public:
  explicit CCountedLock(CCriticalSection* pSection);
  virtual ~CCountedLock();

  // Enters the section once more; TRUE when it did (always with INFINITE).
  BOOL Lock(DWORD dwTimeout = INFINITE);
  // Leaves the section once; TRUE when the lock is now free (every Lock matched).
  BOOL Unlock();
  BOOL IsLocked() const { return m_bAcquired; }
  int GetCount() const { return m_nCount; }

 private:
  CCountedLock(const CCountedLock&) = delete;
  CCountedLock& operator=(const CCountedLock&) = delete;

  CCriticalSection* m_pSection;
  BOOL m_bAcquired = FALSE;
  int m_nCount = 0;
};
