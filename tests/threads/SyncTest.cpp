#include "platform/afx/SyncObjects.h"
#include "platform/base/MessageQueue.h"
#include "platform/base/Handle.h"
#include "platform/base/Sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// TRUE when another thread can take the lock within dwTimeout.
BOOL LockableFromOtherThread(CCriticalSection& cs, DWORD dwTimeout)
{
  BOOL bLocked = FALSE;
  std::thread other([&] {
    CSingleLock lock(&cs);
    bLocked = lock.Lock(dwTimeout);
  });
  other.join();
  return bLocked;
}

}  // namespace

TEST(CriticalSection, SingleLocksNestOnOneThreadAndUnlockOnScopeExit)
{
  CCriticalSection cs;
  {
    CSingleLock outer(&cs, TRUE);
    {
      CSingleLock inner(&cs);
      EXPECT_TRUE(inner.Lock(0));  // recursive: the owner gets it again at once
      EXPECT_TRUE(inner.Lock());  // already held by this CSingleLock: not taken twice
      EXPECT_TRUE(inner.IsLocked());
      EXPECT_FALSE(LockableFromOtherThread(cs, 20));
    }
    EXPECT_TRUE(outer.IsLocked());
    EXPECT_FALSE(LockableFromOtherThread(cs, 20));  // the outer lock still holds it
    outer.Unlock();
    EXPECT_FALSE(outer.IsLocked());
    EXPECT_TRUE(LockableFromOtherThread(cs, 0));
    outer.Lock();
  }
  EXPECT_TRUE(LockableFromOtherThread(cs, 0));  // the destructor released it
}

TEST(CriticalSection, WaiterGetsTheLockWhenTheOwnerLeaves)
{
  CCriticalSection cs;
  HANDLE hHeld = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> released{false};
  std::thread owner([&] {
    CSingleLock lock(&cs, TRUE);
    SetEvent(hHeld);
    Sleep(30);
    released = true;
  });
  ASSERT_EQ(WaitForSingleObject(hHeld, 5000), WAIT_OBJECT_0);
  CSingleLock lock(&cs);
  EXPECT_TRUE(lock.Lock());
  EXPECT_TRUE(released.load());
  lock.Unlock();
  owner.join();
  CloseHandle(hHeld);
}

TEST(Interlocked, ReturnValuesAndAtomicity)
{
  LONG volatile n = 5;
  EXPECT_EQ(InterlockedIncrement(&n), 6);
  EXPECT_EQ(InterlockedDecrement(&n), 5);
  EXPECT_EQ(InterlockedExchangeAdd(&n, 10), 5);
  EXPECT_EQ(InterlockedExchange(&n, 3), 15);
  EXPECT_EQ(InterlockedCompareExchange(&n, 9, 4), 3);  // no match: unchanged
  EXPECT_EQ(n, 3);
  EXPECT_EQ(InterlockedCompareExchange(&n, 9, 3), 3);
  EXPECT_EQ(n, 9);

  LONG volatile counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        InterlockedIncrement(&counter);
        InterlockedIncrement(&counter);
        InterlockedDecrement(&counter);
      }
    });
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(counter, 40000);
}

TEST(Time, SleepWaitsAtLeastItsTimeOnTheTickCount)
{
  DWORD start = GetTickCount();
  Sleep(25);
  EXPECT_GE(GetTickCount() - start, 25u);
}

TEST(Event, AutoAndManualResetWithTimeouts)
{
  HANDLE hAuto = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE hManual = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  ASSERT_TRUE(hAuto && hManual);

  EXPECT_EQ(WaitForSingleObject(hAuto, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(hAuto, 30), WAIT_TIMEOUT);
  SetEvent(hAuto);
  EXPECT_EQ(WaitForSingleObject(hAuto, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(hAuto, 0), WAIT_TIMEOUT);  // the wait took the signal

  EXPECT_EQ(WaitForSingleObject(hManual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(hManual, INFINITE), WAIT_OBJECT_0);  // stays set
  ResetEvent(hManual);
  EXPECT_EQ(WaitForSingleObject(hManual, 10), WAIT_TIMEOUT);

  HANDLE both[2] = {hManual, hAuto};
  SetEvent(hAuto);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 10), WAIT_TIMEOUT);  // not all set
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 10), WAIT_OBJECT_0 + 1);
  SetEvent(hManual);
  SetEvent(hAuto);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(hAuto, 0), WAIT_TIMEOUT);

  EXPECT_TRUE(CloseHandle(hAuto));
  EXPECT_TRUE(CloseHandle(hManual));
  EXPECT_EQ(WaitForSingleObject(hAuto, 0), WAIT_FAILED);
  EXPECT_FALSE(SetEvent(hAuto));
  EXPECT_FALSE(CloseHandle(hAuto));
  int notOurs = 0;
  EXPECT_FALSE(CloseHandle(&notOurs));
}

TEST(Event, SetFromAnotherThreadWakesAnInfiniteWait)
{
  CEvent event;
  std::thread setter([&] {
    Sleep(10);
    event.SetEvent();
  });
  EXPECT_TRUE(event.Lock());
  setter.join();
  EXPECT_FALSE(event.Lock(0));
}

namespace {

std::atomic<bool> g_bRoutineRan{false};

DWORD WINAPI ReceiveOneMessage(LPVOID)
{
  g_bRoutineRan = true;
  MSG msg;
  if (GetMessageA(&msg, nullptr, 0, 0) <= 0)
    return 0;
  return DWORD(msg.message + msg.wParam);
}

}  // namespace

TEST(Thread, SuspendedThreadKeepsAMessagePostedBeforeItRuns)
{
  g_bRoutineRan = false;
  DWORD id = 0;
  HANDLE h = CreateThread(nullptr, 0, ReceiveOneMessage, nullptr, CREATE_SUSPENDED, &id);
  ASSERT_TRUE(h);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, GetCurrentThreadId());
  EXPECT_EQ(GetThreadId(h), id);
  EXPECT_TRUE(PostThreadMessageA(id, WM_APP + 1, 5, 0));

  EXPECT_EQ(WaitForSingleObject(h, 20), WAIT_TIMEOUT);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(h, &code));
  EXPECT_EQ(code, DWORD(STILL_ACTIVE));
  EXPECT_FALSE(g_bRoutineRan.load());

  EXPECT_TRUE(SetThreadPriority(h, THREAD_PRIORITY_ABOVE_NORMAL));
  EXPECT_FALSE(SetThreadPriority(h, 7));
  EXPECT_EQ(GetThreadPriority(h), THREAD_PRIORITY_ABOVE_NORMAL);
  EXPECT_EQ(ResumeThread(h), 1u);
  ASSERT_EQ(WaitForSingleObject(h, 5000), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeThread(h, &code));
  EXPECT_EQ(code, DWORD(WM_APP + 1 + 5));
  EXPECT_EQ(ResumeThread(h), 0u);

  // The queue ended with the thread.
  EXPECT_FALSE(PostThreadMessageA(id, WM_APP + 1, 0, 0));
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_EQ(ResumeThread(h), DWORD(-1));
}
