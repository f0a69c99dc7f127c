/*
 * Wraps the platform's critical sections and events in CObject classes and adds a scoped lock over
 * them. CSingleLock works through the virtual functions of CSyncObject and records in m_bAcquired
 * whether it holds the object. Events wait on m_hObject, which the base destructor closes; a
 * critical section leaves that handle null and uses m_sect.
 */
#include "platform/afx/SyncObjects.h"

IMPLEMENT_DYNAMIC(CSyncObject, CObject)
IMPLEMENT_DYNAMIC(CCriticalSection, CSyncObject)
IMPLEMENT_DYNAMIC(CEvent, CSyncObject)

CSyncObject::CSyncObject(LPCSTR) {}

CSyncObject::~CSyncObject()
{
  if (m_hObject) OrvaCloseSyncHandle(m_hObject);
}

BOOL CSyncObject::Lock(DWORD dwTimeout)
{
  // A missing handle, a timeout and a failed wait all return FALSE.
  return m_hObject && WaitForSingleObject(m_hObject, dwTimeout) == WAIT_OBJECT_0;
}

CCriticalSection::CCriticalSection() : CSyncObject(nullptr)
{
  InitializeCriticalSection(&m_sect);
}

CCriticalSection::~CCriticalSection()
{
  DeleteCriticalSection(&m_sect);
}

BOOL CCriticalSection::Lock()
{
  // This overload isn't virtual: a call through CSyncObject, as CSingleLock makes, reaches the
  // timed one below.
  EnterCriticalSection(&m_sect);
  return TRUE;
}

BOOL CCriticalSection::Lock(DWORD dwTimeout)
{
  return EnterCriticalSectionTimeout(&m_sect, dwTimeout);
}

BOOL CCriticalSection::Unlock()
{
  LeaveCriticalSection(&m_sect);
  return TRUE;
}

CEvent::CEvent(BOOL bInitiallyOwn, BOOL bManualReset, LPCSTR lpszName, _SECURITY_ATTRIBUTES* lpsaAttribute)
    : CSyncObject(lpszName)
{
  // CreateEventA takes manual reset before the initial state, the reverse of this constructor's
  // order.
  m_hObject = CreateEventA(lpsaAttribute, bManualReset, bInitiallyOwn, lpszName);
}

BOOL CEvent::SetEvent()
{
  return ::SetEvent(m_hObject);
}

BOOL CEvent::ResetEvent()
{
  return ::ResetEvent(m_hObject);
}

CSingleLock::CSingleLock(CSyncObject* pObject, BOOL bInitialLock)
    : m_pObject(pObject), m_hObject(pObject ? pObject->m_hObject : nullptr)
{
  if (bInitialLock) Lock();
}

BOOL CSingleLock::Lock(DWORD dwTimeOut)
{
  if (!m_pObject) return FALSE;
  // m_bAcquired can record just one acquisition, so a lock already held isn't taken again.
  if (!m_bAcquired) m_bAcquired = m_pObject->Lock(dwTimeOut);
  return m_bAcquired;
}

BOOL CSingleLock::Unlock()
{
  // With nothing held this succeeds without touching the object, so the destructor can run after
  // an explicit Unlock.
  if (m_bAcquired && m_pObject) m_bAcquired = !m_pObject->Unlock();
  return !m_bAcquired;
}

BOOL CSingleLock::Unlock(LONG lCount, LPLONG lPrevCount)
{
  if (m_bAcquired && m_pObject) m_bAcquired = !m_pObject->Unlock(lCount, lPrevCount);
  return !m_bAcquired;
}
