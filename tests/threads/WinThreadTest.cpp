/*
 * Tests threads that run a message loop, threads that run a plain function, and the lookup of
 * messages and commands through a chain of message maps. Thread code reports through atomics and
 * events, and the test thread waits for these before it compares. The first test shares a log on
 * its own stack through a file-level pointer, so the pointer must be set before the thread starts
 * and the log must outlast the thread object. The two message-map tests start no thread: they
 * dispatch on a local target and read back the calls it recorded.
 */
#include "platform/afx/SyncObjects.h"
#include "platform/afx/WinThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// What the processor-like thread below reports to the test.
struct ThreadLog {
  // 0 means that the start message has not been handled yet, so the test can wait on this field as
  // a flag.
  std::atomic<DWORD> idStarted{0};
  std::atomic<WPARAM> startParam{0};
  std::atomic<int> nIdleBeforeStart{0};
  std::atomic<int> nIdle{0};
  std::atomic<int> exitCode{-1};
  std::atomic<bool> bDestroyed{false};
  // Auto-reset: several idle periods can merge into one signal, so a waiter has to check the state
  // it wants again after each wake-up.
  CEvent idle{FALSE, FALSE};
  // Manual-reset: once set it stays set, even if the thread ends before the test begins to wait.
  CEvent destroyed{FALSE, TRUE};
};
// The thread object is created from its runtime class without constructor arguments, so it finds
// the log through this pointer.
ThreadLog* g_pLog = nullptr;

class CIdleThread : public CWinThread {
  DECLARE_DYNCREATE(CIdleThread)
 public:
  ~CIdleThread() override
  {
    // The flag is set before the event, so a test woken by the event reads it as true.
    g_pLog->bDestroyed = true;
    g_pLog->destroyed.SetEvent();
  }
  BOOL InitInstance() override { return TRUE; }
  int ExitInstance() override
  {
    g_pLog->exitCode = CWinThread::ExitInstance();
    return g_pLog->exitCode;
  }
  BOOL OnIdle(LONG lCount) override
  {
    // Count 0 marks the first call of an idle period, so a period is counted once. Returning FALSE
    // asks for no more idle calls until another message arrives.
    if (lCount == 0) {
      ++g_pLog->nIdle;
      g_pLog->idle.SetEvent();
    }
    return FALSE;
  }
  afx_msg void OnStart(WPARAM wParam, LPARAM lParam)
  {
    g_pLog->nIdleBeforeStart = g_pLog->nIdle.load();
    g_pLog->startParam = wParam;
    // Written last: a test that sees the id may rely on the two values stored above it.
    g_pLog->idStarted = GetCurrentThreadId();
  }
  DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CIdleThread, CWinThread)

BEGIN_MESSAGE_MAP(CIdleThread, CWinThread)
ON_THREAD_MESSAGE(WM_APP + 1, OnStart)
END_MESSAGE_MAP()

}  // namespace

TEST(WinThread, IdleThreadHandlesItsStartMessageAndDeletesItselfOnQuit)
{
  ThreadLog log;
  g_pLog = &log;
  CWinThread* pThread = AfxBeginThread(RUNTIME_CLASS(CIdleThread), THREAD_PRIORITY_NORMAL, 0, 0, nullptr);
  ASSERT_TRUE(pThread);
  DWORD id = pThread->m_nThreadID;
  // Posted before the thread had a chance to run: kept by its queue.
  ASSERT_TRUE(PostThreadMessageA(id, WM_APP + 1, 77, 0));

  // The first idle signal may come before the start message is handled, hence the loop that waits
  // again until the id is there.
  ASSERT_TRUE(log.idle.Lock(5000));
  while (log.idStarted == 0) ASSERT_TRUE(log.idle.Lock(5000));
  EXPECT_EQ(log.idStarted.load(), id);
  EXPECT_EQ(log.startParam.load(), 77u);
  EXPECT_FALSE(log.bDestroyed.load());

  // Idle again after the message, then a second start in the idle state.
  int nIdle = log.nIdle;
  // Cleared before the post. Clearing it afterwards could wipe out the id of a quick second start
  // and leave the loop below waiting.
  log.idStarted = 0;
  ASSERT_TRUE(PostThreadMessageA(id, WM_APP + 1, 78, 0));
  while (log.idStarted == 0 || log.nIdle == nIdle) ASSERT_TRUE(log.idle.Lock(5000));
  EXPECT_GT(log.nIdleBeforeStart.load(), 0);
  EXPECT_EQ(log.startParam.load(), 78u);

  ASSERT_TRUE(PostThreadMessageA(id, WM_APP + 2, 0, 0));  // not in the map: ignored
  // The wParam of WM_QUIT becomes the thread's exit code, here 3, which ExitInstance returns.
  ASSERT_TRUE(PostThreadMessageA(id, WM_QUIT, 3, 0));
  ASSERT_TRUE(log.destroyed.Lock(5000));
  EXPECT_TRUE(log.bDestroyed.load());
  EXPECT_EQ(log.exitCode.load(), 3);
  g_pLog = nullptr;
}

namespace {

UINT WorkerReturns(LPVOID pParam)
{
  return *static_cast<UINT*>(pParam);
}

std::atomic<int> g_nUnwound{0};

// Needs no return statement, as AfxEndThread does not come back. FALSE keeps the CWinThread object
// alive for the test, which still reads its handle and deletes it.
UINT WorkerEnds(LPVOID pParam)
{
  struct Unwound {
    ~Unwound() { ++g_nUnwound; }
  } guard;
  AfxEndThread(*static_cast<UINT*>(pParam), FALSE);
}

}  // namespace

TEST(WinThread, WorkerFunctionExitCodes)
{
  struct Case {
    AFX_THREADPROC pfn;
    UINT param;
    DWORD exitCode;
  };
  const Case cases[] = {{WorkerReturns, 42, 42}, {WorkerEnds, 43, 43}};
  g_nUnwound = 0;
  for (const Case& c : cases) {
    UINT param = c.param;
    // Started suspended so that auto-delete is off before the function runs; otherwise the thread
    // could end and delete the object while the test still uses it. The wait below also keeps
    // param alive for as long as the worker needs it.
    CWinThread* pThread = AfxBeginThread(c.pfn, &param, THREAD_PRIORITY_HIGHEST, 0, CREATE_SUSPENDED);
    ASSERT_TRUE(pThread);
    EXPECT_EQ(pThread->GetThreadPriority(), THREAD_PRIORITY_HIGHEST);
    pThread->m_bAutoDelete = FALSE;
    pThread->ResumeThread();
    ASSERT_EQ(WaitForSingleObject(pThread->m_hThread, 5000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(pThread->m_hThread, &code));
    EXPECT_EQ(code, c.exitCode);
    delete pThread;
  }
  EXPECT_EQ(g_nUnwound.load(), 1);  // AfxEndThread ran the destructors of the ended frames
}

TEST(WinThread, AfxBeginThreadRefusesClassesThatAreNoThreads)
{
  EXPECT_EQ(AfxBeginThread(RUNTIME_CLASS(CCmdTarget)), nullptr);
  EXPECT_EQ(AfxBeginThread(RUNTIME_CLASS(CWinThread)), nullptr);  // not dynamically creatable
  EXPECT_EQ(AfxGetThread(), nullptr);
}

namespace {

// The map entry refers to this variable, not to a constant. The value lies in 0xC000 to 0xFFFF,
// the range of registered messages.
UINT g_nRegistered = 0xC123;

// Each handler adds its own offset, so one number tells both who ran and with what: wParam 1 gives
// 1 from OnA and 101 from OnB.
class CBaseTarget : public CWinThread {
 public:
  std::vector<int> calls;
  afx_msg void OnA(WPARAM w, LPARAM) { calls.push_back(int(w)); }
  afx_msg void OnB(WPARAM w, LPARAM) { calls.push_back(100 + int(w)); }
  afx_msg void OnCmd() { calls.push_back(1000); }
  afx_msg void OnCmdRange(UINT nID) { calls.push_back(int(nID)); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseTarget, CWinThread)
ON_THREAD_MESSAGE(WM_APP + 1, OnA)
ON_THREAD_MESSAGE(WM_APP + 2, OnA)
ON_COMMAND(40001, OnCmd)
ON_COMMAND_RANGE(40010, 40019, OnCmdRange)
END_MESSAGE_MAP()

class CDerivedTarget : public CBaseTarget {
 public:
  afx_msg void OnC(WPARAM w, LPARAM) { calls.push_back(200 + int(w)); }
  afx_msg void OnRegistered(WPARAM w, LPARAM) { calls.push_back(300 + int(w)); }
  DECLARE_MESSAGE_MAP()
};

// This map is searched before the base map, so WM_APP + 2 reaches OnC although the base class maps
// it to OnA.
BEGIN_MESSAGE_MAP(CDerivedTarget, CBaseTarget)
ON_THREAD_MESSAGE(WM_APP + 2, OnC)
ON_THREAD_MESSAGE(WM_APP + 3, OnB)
ON_REGISTERED_THREAD_MESSAGE(g_nRegistered, OnRegistered)
END_MESSAGE_MAP()

}  // namespace

TEST(MessageMap, ThreadMessagesFollowTheClassChain)
{
  CDerivedTarget target;
  struct Case {
    UINT message;
    BOOL handled;
  };
  const Case cases[] = {
    {WM_APP + 1, TRUE},                        // from the base map
    {WM_APP + 2, TRUE},                        // the derived entry wins
    {WM_APP + 3, TRUE},                        // a base handler named in the derived map
    {0xC123, TRUE},                            // registered message
    {WM_APP + 4, FALSE}, {WM_COMMAND, FALSE},  // command entries are no thread messages
  };
  for (const Case& c : cases) {
    MSG msg = {nullptr, c.message, 1, 0, 0, {0, 0}};
    EXPECT_EQ(target.DispatchThreadMessageEx(&msg), c.handled) << c.message;
  }
  EXPECT_EQ(target.calls, (std::vector<int>{1, 201, 101, 301}));
}

TEST(MessageMap, CommandsReachTheirHandlers)
{
  CDerivedTarget target;
  EXPECT_TRUE(target.OnCmdMsg(40001, CN_COMMAND, nullptr, nullptr));
  EXPECT_TRUE(target.OnCmdMsg(40015, CN_COMMAND, nullptr, nullptr));
  EXPECT_FALSE(target.OnCmdMsg(40020, CN_COMMAND, nullptr, nullptr));
  EXPECT_FALSE(target.OnCmdMsg(40001, CN_UPDATE_COMMAND_UI, nullptr, nullptr));
  AFX_CMDHANDLERINFO info = {};
  EXPECT_TRUE(target.OnCmdMsg(40010, CN_COMMAND, nullptr, &info));  // looked up, not called
  EXPECT_EQ(info.pTarget, &target);
  EXPECT_EQ(target.calls, (std::vector<int>{1000, 40015}));
}

namespace {

std::atomic<int> g_nHandled{0};
std::atomic<int> g_nEnded{0};

class CCountingThread : public CWinThread {
  DECLARE_DYNCREATE(CCountingThread)
 public:
  ~CCountingThread() override { ++g_nEnded; }
  BOOL InitInstance() override { return TRUE; }
  afx_msg void OnWork(WPARAM, LPARAM) { ++g_nHandled; }
  DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CCountingThread, CWinThread)

BEGIN_MESSAGE_MAP(CCountingThread, CWinThread)
ON_THREAD_MESSAGE(WM_APP + 1, OnWork)
END_MESSAGE_MAP()

}  // namespace

TEST(WinThread, ThreadsStartedAndQuitFromSeveralThreadsAllRunAndEnd)
{
  g_nHandled = 0;
  g_nEnded = 0;
  const int nStarters = 4, nEach = 10, nPosts = 5;
  std::vector<std::thread> starters;
  for (int s = 0; s < nStarters; ++s)
    starters.emplace_back([] {
      for (int i = 0; i < nEach; ++i) {
        CWinThread* pThread = AfxBeginThread(RUNTIME_CLASS(CCountingThread));
        ASSERT_TRUE(pThread);
        DWORD id = pThread->m_nThreadID;  // pThread may be gone after the WM_QUIT below
        for (int k = 0; k < nPosts; ++k) EXPECT_TRUE(PostThreadMessageA(id, WM_APP + 1, 0, 0));
        // Posted after the work messages and taken from the queue after them, so the thread
        // handles all five before it quits.
        EXPECT_TRUE(PostThreadMessageA(id, WM_QUIT, 0, 0));
      }
    });
  for (auto& t : starters) t.join();
  // The threads delete themselves and leave no handle to wait on, so the test polls, for about 500
  // * 10 ms = 5 s at most. The destructor counts after the message loop has ended, so at 40 ended
  // threads the handled count is final: 40 * 5 = 200.
  for (int wait = 0; wait < 500 && g_nEnded < nStarters * nEach; ++wait) Sleep(10);
  EXPECT_EQ(g_nEnded.load(), nStarters * nEach);
  EXPECT_EQ(g_nHandled.load(), nStarters * nEach * nPosts);
}
