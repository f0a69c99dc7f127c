/*
 * Mirrors a critical section's nested entries in a flag and a count.
 */
#include "core/CountedLock.h"

CCountedLock::CCountedLock(CCriticalSection* pSection) : m_pSection(pSection) {}

CCountedLock::~CCountedLock()
{
  if (m_bAcquired) m_pSection->Unlock();
}

BOOL CCountedLock::Lock(DWORD dwTimeout)
{
  BOOL bLocked = m_pSection->Lock(dwTimeout);
  if (bLocked) {
    m_bAcquired = TRUE;
    ++m_nCount;
  }
  return bLocked;
}

BOOL CCountedLock::Unlock()
{
  if (!m_bAcquired) return TRUE;
  if (m_nCount > 0) --m_nCount;
  BOOL bFree = m_nCount == 0;
  if (bFree) m_bAcquired = FALSE;
  // The flag and count change before this, since another thread may enter straight after.
  m_pSection->Unlock();
  return bFree;
}
