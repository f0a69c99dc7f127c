/*
 * Provides Windows-style locks, sleeps, threads, events and waits on top of POSIX threads. Events
 * and threads are objects with a signaled flag and a list of waiting threads, both guarded by the
 * single KernelLock. A wait resolves its handles, puts its own Waiter on each object's list and
 * sleeps; SetEvent or the end of a thread sets the flag and wakes the listed waiters, which then
 * check their objects again. CreateThread prepares the object and message queue, and ThreadMain
 * ties them to the new thread before its start routine runs.
 */
#include "platform/base/Sync.h"

#include "platform/base/Handle.h"
#include "platform/base/MessageQueue.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <sched.h>
#include <unistd.h>
#include <vector>

// ---- critical sections

void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  // The recursive type lets the owner enter again; a default mutex could deadlock there.
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&lpCriticalSection->Mutex, &attr);
  pthread_mutexattr_destroy(&attr);
}

void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
  pthread_mutex_destroy(&lpCriticalSection->Mutex);
}

void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
  pthread_mutex_lock(&lpCriticalSection->Mutex);
}

void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
  pthread_mutex_unlock(&lpCriticalSection->Mutex);
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
  // For the thread that already owns the lock this succeeds and counts as one more entry, which
  // needs its own LeaveCriticalSection.
  return pthread_mutex_trylock(&lpCriticalSection->Mutex) == 0;
}

BOOL EnterCriticalSectionTimeout(LPCRITICAL_SECTION lpCriticalSection, DWORD dwMilliseconds)
{
  if (dwMilliseconds == INFINITE) {
    EnterCriticalSection(lpCriticalSection);
    return TRUE;
  }
  // Trying first means a free lock is entered even with a timeout of 0.
  if (TryEnterCriticalSection(lpCriticalSection)) return TRUE;
  timespec deadline;
  // pthread_mutex_timedlock takes an absolute time on CLOCK_REALTIME, not a duration, so the
  // deadline must come from this clock.
  clock_gettime(CLOCK_REALTIME, &deadline);
  deadline.tv_sec += dwMilliseconds / 1000;
  deadline.tv_nsec += long(dwMilliseconds % 1000) * 1000000L;
  // A tv_nsec of a full second or more is invalid. 1500 ms added at 0.7 s gives 1,200,000,000 ns,
  // which becomes one more second and 200,000,000 ns.
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  return pthread_mutex_timedlock(&lpCriticalSection->Mutex, &deadline) == 0;
}

// ---- time

void Sleep(DWORD dwMilliseconds)
{
  if (dwMilliseconds == 0) {
    sched_yield();
    return;
  }
  if (dwMilliseconds == INFINITE) {
    // pause returns after a handled signal, so it takes the loop to sleep for ever.
    for (;;) pause();
  }
  timespec ts;
  ts.tv_sec = dwMilliseconds / 1000;
  ts.tv_nsec = long(dwMilliseconds % 1000) * 1000000L;
  // When a signal interrupts it, nanosleep writes the time left into ts, so the retry sleeps only
  // the rest.
  while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
  }
}

DWORD GetTickCount()
{
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Computed in 64 bits and then cut to 32, so it wraps after about 49.7 days. DWORD differences
  // stay right across one wrap.
  return DWORD(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

// ---- kernel objects

namespace {

// Recognised by value and resolved per thread, so it must be tested for before a handle goes to
// the table.
#define ORVA_CURRENT_THREAD_HANDLE ((HANDLE)(LONG_PTR)-2)

// One thread waiting in WaitFor*Objects; objects it waits on notify it when they are signalled.
struct Waiter {
  std::condition_variable cv;
};

// Events and threads live in the kernel handle table with the other handle kinds. Their state is guarded
// by KernelLock, which is never taken together with the table's lock: a handle is looked up first (the
// reference keeps its object alive if the handle is closed meanwhile), then KernelLock is taken.
struct KernelObject : OrvaKernelObject {
  bool signaled = false;
  std::vector<Waiter*> waiters;
  // A satisfied wait takes the signal (auto-reset events).
  virtual void OnWaitSatisfied() {}
};

struct EventObject : KernelObject {
  bool manualReset = false;
  // Runs with KernelLock held, so only one of several woken waiters can take the signal.
  void OnWaitSatisfied() override
  {
    if (!manualReset) signaled = false;
  }
};

// id, pfnStart and param are set before the thread starts and don't change, so they are read
// without a lock. exitCode, suspendCount and priority need KernelLock.
struct ThreadObject : KernelObject {
  DWORD id = 0;
  DWORD exitCode = STILL_ACTIVE;
  int suspendCount = 0;
  int priority = THREAD_PRIORITY_NORMAL;
  LPTHREAD_START_ROUTINE pfnStart = nullptr;
  LPVOID param = nullptr;
  std::condition_variable resumed;
};

// Guards the state and waiter lists of every event and thread.
std::mutex& KernelLock()
{
  static std::mutex lock;
  return lock;
}

std::atomic<DWORD> g_nextThreadId{1};
// 0 means that no id has been given yet, which is why the counter starts at 1.
thread_local DWORD t_threadId = 0;
// The object of a thread started by CreateThread, for the pseudo handle of GetCurrentThread; it does not
// depend on the thread's handle being open.
thread_local std::shared_ptr<ThreadObject> t_threadObject;

// Kernel lock not held.
std::shared_ptr<ThreadObject> LookUpThread(HANDLE h)
{
  if (h == ORVA_CURRENT_THREAD_HANDLE) {
    if (!t_threadObject) OrvaSetInvalidHandle();
    return t_threadObject;
  }
  return OrvaReferenceHandleAs<ThreadObject>(h);
}

// Kernel lock held.
void Signal(KernelObject& object)
{
  object.signaled = true;
  // Each Waiter has one thread, so notify_one is enough. All listed waiters wake even for an
  // auto-reset event: the first to get the lock takes the signal, the others find it gone and
  // sleep on.
  for (Waiter* w : object.waiters) w->cv.notify_one();
}

void* ThreadMain(void* pv)
{
  // Takes over the heap-allocated reference that CreateThread passed through the void pointer. The
  // copy in self keeps the object alive even if the handle is closed at once.
  std::unique_ptr<std::shared_ptr<ThreadObject>> holder(static_cast<std::shared_ptr<ThreadObject>*>(pv));
  std::shared_ptr<ThreadObject> self = *holder;
  holder.reset();
  // Set before the start routine runs, so GetCurrentThreadId gives the id CreateThread reported
  // instead of drawing a new one.
  t_threadId = self->id;
  t_threadObject = self;
  CMessageQueue::BindCurrentThread(self->id);
  {
    std::unique_lock<std::mutex> guard(KernelLock());
    // The predicate covers a ResumeThread that came before this wait, as well as spurious
    // wake-ups.
    self->resumed.wait(guard, [&] { return self->suspendCount == 0; });
  }
  DWORD code = self->pfnStart(self->param);
  // Done before Signal, so whoever waits for this thread goes on only after its queue has been
  // ended.
  CMessageQueue::EndCurrentThread();
  {
    std::lock_guard<std::mutex> guard(KernelLock());
    // Stored under the same lock as the signal, so a woken waiter reads the final code and not
    // STILL_ACTIVE.
    self->exitCode = code;
    Signal(*self);
  }
  t_threadObject.reset();
  return nullptr;
}

}  // namespace

DWORD GetCurrentThreadId()
{
  // A thread not started by CreateThread draws its id here on first request, from the same
  // counter.
  if (t_threadId == 0) t_threadId = g_nextThreadId.fetch_add(1);
  return t_threadId;
}

HANDLE GetCurrentThread()
{
  return ORVA_CURRENT_THREAD_HANDLE;
}

HANDLE CreateThread(_SECURITY_ATTRIBUTES*, size_t dwStackSize, LPTHREAD_START_ROUTINE lpStartAddress,
                    LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId)
{
  if (!lpStartAddress) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto thread = std::make_shared<ThreadObject>();
  thread->id = g_nextThreadId.fetch_add(1);
  thread->pfnStart = lpStartAddress;
  thread->param = lpParameter;
  thread->suspendCount = (dwCreationFlags & CREATE_SUSPENDED) ? 1 : 0;
  CMessageQueue::CreateForThread(thread->id);

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // Nobody joins the thread: waits go through its object, and the system frees a detached thread's
  // resources when it ends.
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  // A request of 4096 bytes is raised to 65536; 0 keeps the system's default size.
  if (dwStackSize) pthread_attr_setstacksize(&attr, std::max<size_t>(dwStackSize, 65536));
  HANDLE h = OrvaRegisterHandle(thread);
  auto* pRef = new std::shared_ptr<ThreadObject>(thread);
  pthread_t tid;
  int err = pthread_create(&tid, &attr, ThreadMain, pRef);
  pthread_attr_destroy(&attr);
  if (err != 0) {
    // No thread exists to take over the reference, so it is freed here. pthread_create returns its
    // error code rather than setting errno.
    delete pRef;
    OrvaCloseHandleObject(h);
    SetLastError(OrvaErrnoToWin32(err));
    return nullptr;
  }
  if (lpThreadId) *lpThreadId = thread->id;
  return h;
}

DWORD ResumeThread(HANDLE hThread)
{
  std::shared_ptr<ThreadObject> thread = LookUpThread(hThread);
  if (!thread) return DWORD(-1);
  std::lock_guard<std::mutex> guard(KernelLock());
  int previous = thread->suspendCount;
  // A thread created suspended has count 1: the first call returns 1 and releases it, a second
  // returns 0 and changes nothing, so the count can't go negative.
  if (previous > 0 && --thread->suspendCount == 0) thread->resumed.notify_all();
  return DWORD(previous);
}

BOOL SetThreadPriority(HANDLE hThread, int nPriority)
{
  switch (nPriority) {
    case THREAD_PRIORITY_IDLE:
    case THREAD_PRIORITY_LOWEST:
    case THREAD_PRIORITY_BELOW_NORMAL:
    case THREAD_PRIORITY_NORMAL:
    case THREAD_PRIORITY_ABOVE_NORMAL:
    case THREAD_PRIORITY_HIGHEST:
    case THREAD_PRIORITY_TIME_CRITICAL:
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
  if (hThread == ORVA_CURRENT_THREAD_HANDLE && !t_threadObject)
    return TRUE;  // a thread this module did not start: accepted, nothing to keep
  std::shared_ptr<ThreadObject> thread = LookUpThread(hThread);
  if (!thread) return FALSE;
  std::lock_guard<std::mutex> guard(KernelLock());
  thread->priority = nPriority;
  return TRUE;
}

int GetThreadPriority(HANDLE hThread)
{
  // Nothing is stored for such a thread, so normal is reported instead of the error LookUpThread
  // would give.
  if (hThread == ORVA_CURRENT_THREAD_HANDLE && !t_threadObject) return THREAD_PRIORITY_NORMAL;
  std::shared_ptr<ThreadObject> thread = LookUpThread(hThread);
  if (!thread) return THREAD_PRIORITY_ERROR_RETURN;
  std::lock_guard<std::mutex> guard(KernelLock());
  return thread->priority;
}

BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode)
{
  std::shared_ptr<ThreadObject> thread = LookUpThread(hThread);
  if (!thread) return FALSE;
  if (!lpExitCode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(KernelLock());
  *lpExitCode = thread->exitCode;
  return TRUE;
}

DWORD GetThreadId(HANDLE hThread)
{
  if (hThread == ORVA_CURRENT_THREAD_HANDLE) return GetCurrentThreadId();
  std::shared_ptr<ThreadObject> thread = LookUpThread(hThread);
  return thread ? thread->id : 0;  // the id never changes
}

HANDLE CreateEventA(_SECURITY_ATTRIBUTES*, BOOL bManualReset, BOOL bInitialState, LPCSTR)
{
  auto event = std::make_shared<EventObject>();
  event->manualReset = bManualReset != FALSE;
  event->signaled = bInitialState != FALSE;
  return OrvaRegisterHandle(std::move(event));
}

BOOL SetEvent(HANDLE hEvent)
{
  std::shared_ptr<EventObject> event = OrvaReferenceHandleAs<EventObject>(hEvent);
  if (!event) return FALSE;
  std::lock_guard<std::mutex> guard(KernelLock());
  // With no one waiting, the flag stays set for the next wait. Signals aren't counted: two calls
  // in a row on an auto-reset event satisfy one wait.
  Signal(*event);
  return TRUE;
}

BOOL ResetEvent(HANDLE hEvent)
{
  std::shared_ptr<EventObject> event = OrvaReferenceHandleAs<EventObject>(hEvent);
  if (!event) return FALSE;
  std::lock_guard<std::mutex> guard(KernelLock());
  event->signaled = false;
  return TRUE;
}

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds)
{
  if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !lpHandles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  // The references keep the objects alive for the whole wait, even when their handles are closed.
  std::vector<std::shared_ptr<KernelObject>> objects;
  objects.reserve(nCount);
  for (DWORD i = 0; i < nCount; ++i) {
    std::shared_ptr<KernelObject> object;
    if (lpHandles[i] == ORVA_CURRENT_THREAD_HANDLE)
      object = LookUpThread(lpHandles[i]);
    else
      object = OrvaReferenceHandleAs<KernelObject>(lpHandles[i]);
    // One bad handle fails the whole call before a signal has been taken.
    if (!object) return WAIT_FAILED;
    objects.push_back(std::move(object));
  }

  std::unique_lock<std::mutex> guard(KernelLock());
  // Index of the satisfied object (0 for "all"), or -1.
  auto check = [&]() -> int {
    // All objects are tested before any signal is taken; otherwise an auto-reset event could be
    // reset by a wait that then goes on waiting.
    if (bWaitAll) {
      for (auto& o : objects)
        if (!o->signaled) return -1;
      for (auto& o : objects) o->OnWaitSatisfied();
      return 0;
    }
    // The lowest index wins: with objects 1 and 3 signaled the result is 1, and 3 keeps its
    // signal.
    for (DWORD i = 0; i < nCount; ++i)
      if (objects[i]->signaled) {
        objects[i]->OnWaitSatisfied();
        return int(i);
      }
    return -1;
  };

  int index = check();
  if (index >= 0) return WAIT_OBJECT_0 + DWORD(index);
  if (dwMilliseconds == 0) return WAIT_TIMEOUT;

  // The lock has been held since the first check, so no signal can slip in before the waiter is
  // listed.
  Waiter waiter;
  for (auto& o : objects) o->waiters.push_back(&waiter);
  // Fixed once, so wake-ups that satisfy nothing don't lengthen the wait. INFINITE doesn't use it.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(dwMilliseconds);
  for (;;) {
    if (dwMilliseconds == INFINITE)
      waiter.cv.wait(guard);
    else if (waiter.cv.wait_until(guard, deadline) == std::cv_status::timeout) {
      // A signal may have come between the timeout and getting the lock back, so a last check
      // decides.
      index = check();
      break;
    }
    index = check();
    if (index >= 0) break;
  }
  // An object passed twice is listed twice, and each turn removes one entry. The lock is still
  // held here.
  for (auto& o : objects) o->waiters.erase(std::find(o->waiters.begin(), o->waiters.end(), &waiter));
  return index >= 0 ? WAIT_OBJECT_0 + DWORD(index) : WAIT_TIMEOUT;
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds)
{
  return WaitForMultipleObjects(1, &hHandle, FALSE, dwMilliseconds);
}

BOOL OrvaCloseSyncHandle(HANDLE h)
{
  return OrvaCloseHandleAs<KernelObject>(h);
}
