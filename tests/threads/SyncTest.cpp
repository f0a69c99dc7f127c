/*
 * Checks locks, interlocked counters, tick time, events, threads and the handle table they share
 * with files, mostly by letting a second thread act on an object and looking at what the first one
 * sees. Where one thread must have reached a point before the other goes on, it sets an event, and
 * the other waits for it with a limit of 5000 ms, so a failure there ends the test instead of
 * hanging it. Results that helper threads leave in plain locals are read after the join. The two
 * thread routines take no argument and talk to their tests through globals, message queues and
 * exit codes.
 */
#include "platform/afx/SyncObjects.h"
#include "platform/base/Files.h"
#include "platform/base/MessageQueue.h"
#include "platform/base/Handle.h"
#include "platform/base/Sync.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// TRUE when another thread can take the lock within dwTimeout.
BOOL LockableFromOtherThread(CCriticalSection& cs, DWORD dwTimeout)
{
  // The attempt needs a thread of its own because the lock is recursive: the owner asking again
  // would succeed and show nothing. The lock object ends with the lambda, so a successful probe
  // leaves the section free again.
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
      EXPECT_TRUE(inner.Lock());   // already held by this CSingleLock: not taken twice
      EXPECT_TRUE(inner.IsLocked());
      EXPECT_FALSE(LockableFromOtherThread(cs, 20));
    }
    EXPECT_TRUE(outer.IsLocked());
    EXPECT_FALSE(LockableFromOtherThread(cs, 20));  // the outer lock still holds it
    // This one unlock must free the section. Had the repeated inner.Lock() above counted as a
    // further entry, the inner destructor would have left one behind and the probe from the other
    // thread would fail.
    outer.Unlock();
    EXPECT_FALSE(outer.IsLocked());
    EXPECT_TRUE(LockableFromOtherThread(cs, 0));
    // Taken again so that the destructor has something to release at the end of the scope.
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
    // Signalled with the lock already held, so the main thread cannot get in first.
    SetEvent(hHeld);
    Sleep(30);
    // Set before the lock goes out of scope. If the main thread got the lock and still read false,
    // both threads would have held it at once.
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
  // Increment and decrement return the new value, the other calls the old one. n goes 5, 6, 5, 15,
  // 3; the first compare fails as 3 is not 4, the second stores 9.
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
        // Each pass adds a net 1, so 4 threads of 10000 passes end at 40000; a single lost update
        // would shift the total.
        InterlockedIncrement(&counter);
        InterlockedIncrement(&counter);
        InterlockedDecrement(&counter);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 40000);
}

TEST(Time, SleepWaitsAtLeastItsTimeOnTheTickCount)
{
  DWORD start = GetTickCount();
  Sleep(25);
  // The unsigned difference stays right even when the tick count wraps to 0 between the two
  // readings.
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
  // hManual was reset above, so index 1 can be the only answer. It also shows that the failed wait
  // for both did not use up hAuto's signal.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 10), WAIT_OBJECT_0 + 1);
  SetEvent(hManual);
  SetEvent(hAuto);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
  // A successful wait for all takes the auto-reset signal as a single wait does.
  EXPECT_EQ(WaitForSingleObject(hAuto, 0), WAIT_TIMEOUT);

  EXPECT_TRUE(CloseHandle(hAuto));
  EXPECT_TRUE(CloseHandle(hManual));
  EXPECT_EQ(WaitForSingleObject(hAuto, 0), WAIT_FAILED);
  EXPECT_FALSE(SetEvent(hAuto));
  EXPECT_FALSE(CloseHandle(hAuto));
  // The address of a local is no handle, and the call must refuse it.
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
  // The first Lock took the signal, as a default CEvent resets itself.
  EXPECT_FALSE(event.Lock(0));
}

namespace {

// Tells a thread that has not started from one that runs but is blocked in GetMessageA; its exit
// code is STILL_ACTIVE in both cases.
std::atomic<bool> g_bRoutineRan{false};

DWORD WINAPI ReceiveOneMessage(LPVOID)
{
  g_bRoutineRan = true;
  MSG msg;
  // WM_QUIT and an error both give exit code 0, so a test that posts an ordinary message can tell
  // them from its arrival.
  if (GetMessageA(&msg, nullptr, 0, 0) <= 0) return 0;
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
  // The thread has not run a line yet, so its queue must exist from creation for this post to be
  // kept.
  EXPECT_TRUE(PostThreadMessageA(id, WM_APP + 1, 5, 0));

  EXPECT_EQ(WaitForSingleObject(h, 20), WAIT_TIMEOUT);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(h, &code));
  EXPECT_EQ(code, DWORD(STILL_ACTIVE));
  EXPECT_FALSE(g_bRoutineRan.load());

  EXPECT_TRUE(SetThreadPriority(h, THREAD_PRIORITY_ABOVE_NORMAL));
  // A refused value must leave the earlier priority in place, which the next line reads back.
  EXPECT_FALSE(SetThreadPriority(h, 7));
  EXPECT_EQ(GetThreadPriority(h), THREAD_PRIORITY_ABOVE_NORMAL);
  // ResumeThread returns the suspend count from before the call: 1 here, 0 once the thread has
  // ended, and -1 for a closed handle.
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

namespace {

HANDLE g_hRelease = nullptr;
std::atomic<DWORD> g_dwSelfWait{0};

// Waits for g_hRelease, then looks at its own thread through the pseudo handle.
DWORD WINAPI WaitForRelease(LPVOID)
{
  WaitForSingleObject(g_hRelease, INFINITE);
  g_dwSelfWait = WaitForSingleObject(GetCurrentThread(), 0);
  return 7;
}

}  // namespace

TEST(Handles, AWaitGoesOnWhenAnotherThreadClosesItsHandles)
{
  g_hRelease = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE hReady = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE hNeverSet = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // A value the routine's own wait should not give, so the check at the end shows that the routine
  // stored its result.
  g_dwSelfWait = WAIT_FAILED;
  HANDLE hThread = CreateThread(nullptr, 0, WaitForRelease, nullptr, 0, nullptr);
  ASSERT_TRUE(g_hRelease && hReady && hNeverSet && hThread);

  DWORD dwResult = WAIT_FAILED;
  std::thread waiter([&] {
    // The event that is never set comes first, so a result of index 1 can only mean the thread's
    // end.
    HANDLE both[2] = {hNeverSet, hThread};
    SetEvent(hReady);
    dwResult = WaitForMultipleObjects(2, both, FALSE, 5000);
  });
  ASSERT_EQ(WaitForSingleObject(hReady, 5000), WAIT_OBJECT_0);
  Sleep(30);  // the waiter is in its wait
  EXPECT_TRUE(CloseHandle(hNeverSet));
  EXPECT_TRUE(CloseHandle(hThread));
  // The thread still runs and signals the end the waiter is waiting for.
  SetEvent(g_hRelease);
  // The join makes dwResult readable here, and the thread had stored g_dwSelfWait before the end
  // that woke the waiter.
  waiter.join();
  EXPECT_EQ(dwResult, WAIT_OBJECT_0 + 1);
  // Its pseudo handle did not depend on the closed handle.
  EXPECT_EQ(g_dwSelfWait.load(), DWORD(WAIT_TIMEOUT));
  EXPECT_EQ(WaitForSingleObject(hThread, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  CloseHandle(hReady);
  CloseHandle(g_hRelease);
}

TEST(Handles, EventsThreadsAndFilesShareOneTable)
{
  char path[] = "/tmp/orva-handles-XXXXXX";
  int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  ::close(fd);
  HANDLE hFile = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  ::unlink(path);
  ASSERT_NE(hFile, INVALID_HANDLE_VALUE);
  // Auto-reset and set from the start: the wait after the refused calls succeeds only if none of
  // them took the signal or reset it.
  HANDLE hEvent = CreateEventA(nullptr, FALSE, TRUE, nullptr);
  DWORD idThread = 0;
  HANDLE hThread = CreateThread(nullptr, 0, ReceiveOneMessage, nullptr, CREATE_SUSPENDED, &idThread);
  ASSERT_TRUE(hEvent && hThread);
  EXPECT_EQ((std::set<HANDLE>{hFile, hEvent, hThread}).size(), 3u);

  // A handle of another kind is refused as an invalid handle and stays open; so is a closed one.
  HANDLE hClosed = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  EXPECT_TRUE(CloseHandle(hClosed));
  struct Case {
    const char* what;
    // Turns each call's own failure value, such as FALSE, WAIT_FAILED or
    // THREAD_PRIORITY_ERROR_RETURN, into false, so one loop can check them all.
    std::function<bool()> succeeds;
  };
  const Case cases[] = {
    {"SetEvent on a thread", [&] { return SetEvent(hThread) != FALSE; }},
    {"ResetEvent on a file", [&] { return ResetEvent(hFile) != FALSE; }},
    {"thread priority of an event",
     [&] { return GetThreadPriority(hEvent) != THREAD_PRIORITY_ERROR_RETURN; }},
    {"wait on a file", [&] { return WaitForSingleObject(hFile, 0) != WAIT_FAILED; }},
    {"sync close of a file", [&] { return OrvaCloseSyncHandle(hFile) != FALSE; }},
    {"SetEvent on a closed event", [&] { return SetEvent(hClosed) != FALSE; }},
    {"wait on a closed event", [&] { return WaitForSingleObject(hClosed, 0) != WAIT_FAILED; }},
    {"CloseHandle on a closed event", [&] { return CloseHandle(hClosed) != FALSE; }},
    {"sync close of a closed event", [&] { return OrvaCloseSyncHandle(hClosed) != FALSE; }},
  };
  for (const Case& c : cases) {
    // Cleared each time, or the error left by the case before would satisfy the check.
    SetLastError(0);
    EXPECT_FALSE(c.succeeds()) << c.what;
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE)) << c.what;
  }
  // From here on each handle is used for its own kind of work, to show that the refused calls
  // neither closed nor changed it.
  DWORD n = 0;
  EXPECT_TRUE(WriteFile(hFile, "x", 1, &n, nullptr));
  EXPECT_EQ(WaitForSingleObject(hEvent, 0), WAIT_OBJECT_0);
  EXPECT_EQ(ResumeThread(hThread), 1u);
  EXPECT_TRUE(PostThreadMessageA(idThread, WM_APP, 1, 0));
  EXPECT_EQ(WaitForSingleObject(hThread, 5000), WAIT_OBJECT_0);

  EXPECT_TRUE(CloseHandle(hFile));
  EXPECT_TRUE(CloseHandle(hEvent));
  EXPECT_TRUE(OrvaCloseSyncHandle(hThread));
}

TEST(Handles, ThreadsCreateUseAndCloseEventsAtOnce)
{
  constexpr int kThreads = 4;
  constexpr int kEvents = 200;
  // Sized before the threads start; each thread appends to its own inner list, so the lists need
  // no lock.
  std::vector<std::vector<HANDLE>> handles(kThreads);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEvents; ++i) {
        HANDLE h = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        if (!h || !SetEvent(h) || WaitForSingleObject(h, 0) != WAIT_OBJECT_0) ++failures;
        // Closed handles are recorded too, which keeps list positions equal to i: even positions
        // are still open, odd ones closed.
        handles[t].push_back(h);
        // Every other one is closed at once: the table takes and drops handles while others look up.
        if (i % 2 && !CloseHandle(h)) ++failures;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  std::set<HANDLE> live;
  for (auto& list : handles)
    for (size_t i = 0; i < list.size(); i += 2) live.insert(list[i]);
  // 100 open handles from each of 4 threads make 400. Closed ones are left out, so a value that
  // was given out again after a close does not count as a duplicate.
  EXPECT_EQ(live.size(), size_t(kThreads * kEvents / 2));  // no two live handles alike
  for (HANDLE h : live) EXPECT_TRUE(CloseHandle(h));
}
