// Kernel synchronisation: critical sections, interlocked counters, sleeping and tick counts,
// events, threads and waits on their handles.
//
// Events and threads are kernel objects in the one handle table of Handle.h, closed by CloseHandle
// like every other kind. A wait keeps its objects alive when another thread closes their handles.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>
#include <pthread.h>

struct _SECURITY_ATTRIBUTES;  // accepted and ignored; callers pass NULL

#define INFINITE 0xFFFFFFFF

#define WAIT_OBJECT_0 ((DWORD)0x00000000L)
#define WAIT_ABANDONED ((DWORD)0x00000080L)
#define WAIT_TIMEOUT ((DWORD)258L)
#define WAIT_FAILED ((DWORD)0xFFFFFFFF)
#define MAXIMUM_WAIT_OBJECTS 64

#define STILL_ACTIVE 259
#define CREATE_SUSPENDED 0x00000004

#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_ERROR_RETURN (0x7fffffff)

// A recursive lock: the owning thread may enter it again and leaves it as often as it entered.
struct CRITICAL_SECTION {
  pthread_mutex_t Mutex;
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;

void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
// Enters within dwMilliseconds (INFINITE waits for ever); FALSE on timeout.
BOOL EnterCriticalSectionTimeout(LPCRITICAL_SECTION lpCriticalSection, DWORD dwMilliseconds);

// Atomic operations on 32-bit counters; each returns what Windows returns (the new value for
// Increment/Decrement, the previous one for the others). All are full barriers.
inline LONG InterlockedIncrement(LONG volatile* lpAddend)
{
  return __atomic_add_fetch(lpAddend, 1, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedDecrement(LONG volatile* lpAddend)
{
  return __atomic_sub_fetch(lpAddend, 1, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedExchange(LONG volatile* Target, LONG Value)
{
  return __atomic_exchange_n(Target, Value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedExchangeAdd(LONG volatile* Addend, LONG Value)
{
  return __atomic_fetch_add(Addend, Value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedCompareExchange(LONG volatile* Destination, LONG Exchange, LONG Comperand)
{
  __atomic_compare_exchange_n(Destination, &Comperand, Exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return Comperand;
}

// Sleep(0) yields the processor; other values sleep at least that many milliseconds.
void Sleep(DWORD dwMilliseconds);
// Milliseconds of a monotonic clock; wraps around as a DWORD.
DWORD GetTickCount();

// Thread ids are never 0 and never reused within a process.
DWORD GetCurrentThreadId();
// A pseudo handle meaning "the calling thread", accepted by the thread functions below.
HANDLE GetCurrentThread();

typedef DWORD(WINAPI* PTHREAD_START_ROUTINE)(LPVOID lpThreadParameter);
typedef PTHREAD_START_ROUTINE LPTHREAD_START_ROUTINE;

// The new thread has its message queue from the start, so messages posted to *lpThreadId as
// soon as this returns are kept. CREATE_SUSPENDED holds the start routine until ResumeThread.
HANDLE CreateThread(_SECURITY_ATTRIBUTES* lpThreadAttributes, size_t dwStackSize,
                    LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD dwCreationFlags,
                    LPDWORD lpThreadId);
// Returns the previous suspend count, (DWORD)-1 for a bad handle.
DWORD ResumeThread(HANDLE hThread);
// Priorities are kept and reported; the scheduler is not asked for them.
BOOL SetThreadPriority(HANDLE hThread, int nPriority);
int GetThreadPriority(HANDLE hThread);
// STILL_ACTIVE while the thread runs, then the value its start routine returned.
BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
DWORD GetThreadId(HANDLE hThread);

// Events; the name is ignored (events are not shared between processes).
HANDLE CreateEventA(_SECURITY_ATTRIBUTES* lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                    LPCSTR lpName);
inline HANDLE CreateEvent(_SECURITY_ATTRIBUTES* lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                          LPCSTR lpName)
{
  return CreateEventA(lpEventAttributes, bManualReset, bInitialState, lpName);
}
BOOL SetEvent(HANDLE hEvent);
BOOL ResetEvent(HANDLE hEvent);

// Waits on events (an auto-reset event is reset by the wait it satisfies) and threads (signalled
// when they end). WAIT_OBJECT_0 (+ index), WAIT_TIMEOUT, or WAIT_FAILED for a bad handle.
DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds);

// Closes an event or thread handle; FALSE (ERROR_INVALID_HANDLE, nothing done) when h is not one
// of these. A thread goes on running when its handle is closed.
BOOL OrvaCloseSyncHandle(HANDLE h);
