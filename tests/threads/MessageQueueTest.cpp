#include "platform/base/MessageQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

const HWND hWndA = reinterpret_cast<HWND>(0x1000);
const HWND hWndB = reinterpret_cast<HWND>(0x2000);
const HWND hWndThreadOnly = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));

// Each test body gets a thread of its own, so its queue starts empty and ends with it.
template <class F>
void OnFreshThread(F body)
{
  std::thread t(body);
  t.join();
}

void PostToSelf(HWND hWnd, UINT message, WPARAM wParam = 0)
{
  CMessageQueue::GetCurrent()->Post(hWnd, message, wParam, 0);
}

// Messages removed in order by an unfiltered peek.
std::vector<UINT> DrainMessages()
{
  std::vector<UINT> messages;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) messages.push_back(msg.message);
  return messages;
}

}  // namespace

TEST(MessageQueue, PeekFiltersByWindowAndRange)
{
  OnFreshThread([] {
    PostToSelf(hWndA, WM_USER);
    PostToSelf(nullptr, WM_USER + 1);
    PostToSelf(nullptr, WM_APP + 1);
    PostToSelf(hWndB, WM_USER + 2);

    struct Case {
      HWND hWnd;
      UINT min, max;
      BOOL found;
      UINT message;
    };
    const Case cases[] = {
      {nullptr, 0, 0, TRUE, WM_USER},               // no filter: the oldest
      {hWndB, 0, 0, TRUE, WM_USER + 2},             // one window
      {hWndThreadOnly, 0, 0, TRUE, WM_USER + 1},    // messages without a window
      {nullptr, WM_APP, 0xBFFF, TRUE, WM_APP + 1},  // a range
      {hWndA, WM_USER + 1, WM_USER + 2, FALSE, 0},  // window and range exclude everything
      {nullptr, WM_TIMER, WM_TIMER, FALSE, 0},
    };
    for (const Case& c : cases) {
      MSG msg = {};
      EXPECT_EQ(PeekMessageA(&msg, c.hWnd, c.min, c.max, PM_NOREMOVE | PM_NOYIELD), c.found);
      if (c.found) {
        EXPECT_EQ(msg.message, c.message);
      }
    }
    // PM_NOREMOVE left all four; PM_REMOVE with a filter takes just the match.
    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, hWndB, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, hWndB);
    EXPECT_EQ(DrainMessages(), (std::vector<UINT>{WM_USER, WM_USER + 1, WM_APP + 1}));
  });
}

TEST(MessageQueue, QuitComesAfterPostedMessagesAndPassesRangeFilters)
{
  OnFreshThread([] {
    PostQuitMessage(5);
    PostToSelf(nullptr, WM_APP + 1);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, hWndA, 0, 0, PM_NOREMOVE));  // no window: not for a window filter
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, UINT(WM_APP + 1));
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    EXPECT_EQ(msg.wParam, 5u);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // taken once
    EXPECT_EQ(GetMessageA(nullptr, nullptr, 0, 0), -1);

    // A WM_QUIT posted as a thread message keeps its place among the others.
    PostThreadMessageA(GetCurrentThreadId(), WM_QUIT, 9, 0);
    PostThreadMessageA(GetCurrentThreadId(), WM_APP, 0, 0);
    EXPECT_EQ(DrainMessages(), (std::vector<UINT>{WM_QUIT, WM_APP}));
  });
}

TEST(MessageQueue, PostedMessagesCarryTimeAndCursorPosition)
{
  CMessageQueue::SetCursorPosProc([](POINT* pt) { *pt = POINT{12, -3}; });
  OnFreshThread([] {
    DWORD before = GetTickCount();
    PostToSelf(nullptr, WM_APP);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_LE(msg.time - before, 10000u);  // stamped when posted
    EXPECT_EQ(GetMessageTime(), LONG(msg.time));
    EXPECT_EQ(GET_X_LPARAM(GetMessagePos()), 12);
    EXPECT_EQ(GET_Y_LPARAM(GetMessagePos()), -3);
  });
  CMessageQueue::SetCursorPosProc(nullptr);
}

TEST(MessageQueue, PostToAThreadWithoutQueueFails)
{
  EXPECT_FALSE(PostThreadMessageA(0, WM_APP, 0, 0));
  DWORD idEnded = 0;
  OnFreshThread([&] {
    CMessageQueue::GetCurrent();
    idEnded = GetCurrentThreadId();
  });
  EXPECT_FALSE(PostThreadMessageA(idEnded, WM_APP, 0, 0));
}

namespace {

// A source that always has one message (as a pending paint has) or a timer due after a delay.
class CTestSource : public CMessageSource {
 public:
  CTestSource(HWND hWnd, UINT message, DWORD dwDueTick) : m_hWnd(hWnd), m_message(message), m_dwDue(dwDueTick)
  {
  }

  BOOL FetchMessage(MSG* pMsg, HWND hWndFilter, UINT wMsgFilterMin, UINT wMsgFilterMax, BOOL bRemove) override
  {
    if (!m_bActive || m_dwArmDelay || LONG(GetTickCount() - m_dwDue) < 0) return FALSE;
    MSG msg = {m_hWnd, m_message, 0, 0, GetTickCount(), {0, 0}};
    if (!CMessageQueue::PassesFilter(msg, hWndFilter, wMsgFilterMin, wMsgFilterMax)) return FALSE;
    *pMsg = msg;
    ++m_nFetched;
    return TRUE;
  }
  DWORD GetWakeTimeout() override
  {
    ++m_nWakeQueries;
    if (m_dwArmDelay) {
      m_dwDue = GetTickCount() + m_dwArmDelay;
      m_dwArmDelay = 0;
    }
    LONG left = LONG(m_dwDue - GetTickCount());
    return !m_bActive ? INFINITE : left <= 0 ? 0 : DWORD(left);
  }

  BOOL m_bActive = TRUE;
  int m_nFetched = 0;
  // When set, the timer is not due until the queue first asks when to wake, then this many ms later.
  DWORD m_dwArmDelay = 0;
  int m_nWakeQueries = 0;

 private:
  HWND m_hWnd;
  UINT m_message;
  DWORD m_dwDue;
};

}  // namespace

TEST(MessageQueue, SourcesComeAfterPostedMessagesInTheirOrder)
{
  OnFreshThread([] {
    CMessageQueue* queue = CMessageQueue::GetCurrent();
    CTestSource input(hWndA, 0x0201 /* a button press */, GetTickCount());
    CTestSource paint(hWndA, WM_PAINT, GetTickCount());
    CTestSource timer(hWndB, WM_TIMER, GetTickCount());
    queue->SetSource(CMessageQueue::sourceTimer, &timer);
    queue->SetSource(CMessageQueue::sourcePaint, &paint);
    queue->SetSource(CMessageQueue::sourceInput, &input);
    PostToSelf(hWndB, WM_USER);

    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_USER));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, 0x0201u);
    input.m_bActive = FALSE;
    // The paint source decides itself that its message stays.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_PAINT));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_PAINT));
    // Filters reach the sources.
    ASSERT_TRUE(PeekMessageA(&msg, hWndB, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_TIMER));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_TIMER));
    queue->SetSource(CMessageQueue::sourceInput, nullptr);
    queue->SetSource(CMessageQueue::sourcePaint, nullptr);
    queue->SetSource(CMessageQueue::sourceTimer, nullptr);
  });
}

TEST(MessageQueue, GetMessageWakesForATimerWithoutAnyPost)
{
  OnFreshThread([] {
    // The timer falls due only once the queue waits, however slowly this thread runs.
    CTestSource timer(nullptr, WM_TIMER, GetTickCount());
    timer.m_dwArmDelay = 30;
    CMessageQueue::GetCurrent()->SetSource(CMessageQueue::sourceTimer, &timer);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(timer.m_nWakeQueries, 0);
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, UINT(WM_TIMER));
    EXPECT_GE(timer.m_nWakeQueries, 1);
    CMessageQueue::GetCurrent()->SetSource(CMessageQueue::sourceTimer, nullptr);
  });
}

TEST(MessageQueue, GetMessageAndWaitMessageBlockUntilSomethingNewArrives)
{
  std::atomic<DWORD> idReceiver{0};
  std::atomic<bool> bPosted{false};
  HANDLE hReady = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  std::thread receiver([&] {
    PostToSelf(nullptr, WM_USER);  // not wanted by the filter below
    idReceiver = GetCurrentThreadId();
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_APP, WM_APP + 10, PM_REMOVE));
    SetEvent(hReady);
    WaitMessage();  // WM_USER was seen already: waits for the post below
    EXPECT_TRUE(bPosted.load());
    ASSERT_EQ(GetMessageA(&msg, nullptr, WM_APP, WM_APP + 10), TRUE);
    EXPECT_EQ(msg.message, UINT(WM_APP + 3));
    SetEvent(hReady);
    ASSERT_EQ(GetMessageA(&msg, nullptr, WM_APP, WM_APP + 10), TRUE);
    EXPECT_EQ(msg.message, UINT(WM_APP + 4));
    EXPECT_EQ(DrainMessages(), (std::vector<UINT>{WM_USER}));
  });
  ASSERT_EQ(WaitForSingleObject(hReady, 5000), WAIT_OBJECT_0);
  Sleep(30);
  bPosted = true;
  EXPECT_TRUE(PostThreadMessageA(idReceiver, WM_APP + 3, 0, 0));
  ASSERT_EQ(WaitForSingleObject(hReady, 5000), WAIT_OBJECT_0);
  Sleep(10);
  EXPECT_TRUE(PostThreadMessageA(idReceiver, WM_APP + 4, 0, 0));
  receiver.join();
  OrvaCloseSyncHandle(hReady);
}

namespace {

std::atomic<DWORD> g_idOther{0};

// Window procedure stand-in: answers twice wParam, and for message 2 first sends message 1
// back to the other thread.
LRESULT TestSentHandler(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_USER + 2) {
    LRESULT inner = 0;
    auto queue = CMessageQueue::FromThreadId(g_idOther);
    if (!queue || !queue->Send(hWndB, WM_USER + 1, wParam, 0, &inner)) return -1;
    return inner + 1;
  }
  if (lParam) *reinterpret_cast<DWORD*>(lParam) = GetCurrentThreadId();
  return LRESULT(wParam * 2);
}

}  // namespace

TEST(MessageQueue, SendAcrossThreadsIsServedWhileTheReceiverWaits)
{
  CMessageQueue::SetSentMessageHandler(TestSentHandler);
  HANDLE hReady = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::atomic<DWORD> idReceiver{0};
  std::thread receiver([&] {
    idReceiver = GetCurrentThreadId();
    CMessageQueue::GetCurrent();
    SetEvent(hReady);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    }
  });
  ASSERT_EQ(WaitForSingleObject(hReady, 5000), WAIT_OBJECT_0);
  auto queue = CMessageQueue::FromThreadId(idReceiver);
  ASSERT_TRUE(queue);

  DWORD idHandler = 0;
  LRESULT result = 0;
  EXPECT_TRUE(queue->Send(hWndA, WM_USER + 1, 21, reinterpret_cast<LPARAM>(&idHandler), &result));
  EXPECT_EQ(result, 42);
  EXPECT_EQ(idHandler, idReceiver.load());

  // The receiver sends back to us while we wait for its reply: served here, no deadlock.
  g_idOther = GetCurrentThreadId();
  result = 0;
  EXPECT_TRUE(queue->Send(hWndA, WM_USER + 2, 5, 0, &result));
  EXPECT_EQ(result, 11);

  PostThreadMessageA(idReceiver, WM_QUIT, 0, 0);
  receiver.join();
  // The receiver's queue ended: a send fails at once.
  EXPECT_FALSE(queue->Send(hWndA, WM_USER + 1, 1, 0, &result));
  EXPECT_EQ(result, 0);
  CMessageQueue::SetSentMessageHandler(nullptr);
  OrvaCloseSyncHandle(hReady);
}

TEST(MessageQueue, PendingSendFailsWhenTheReceiverEndsWithoutReplying)
{
  HANDLE hRelease = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::atomic<DWORD> idReceiver{0};
  HANDLE hReady = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread receiver([&] {
    idReceiver = GetCurrentThreadId();
    CMessageQueue::GetCurrent();
    SetEvent(hReady);
    WaitForSingleObject(hRelease, INFINITE);  // never looks at its queue
  });
  ASSERT_EQ(WaitForSingleObject(hReady, 5000), WAIT_OBJECT_0);
  auto queue = CMessageQueue::FromThreadId(idReceiver);
  ASSERT_TRUE(queue);
  std::thread releaser([&] {
    Sleep(30);
    SetEvent(hRelease);
  });
  LRESULT result = 7;
  EXPECT_FALSE(queue->Send(hWndA, WM_USER, 0, 0, &result));
  EXPECT_EQ(result, 0);
  receiver.join();
  releaser.join();
  OrvaCloseSyncHandle(hRelease);
  OrvaCloseSyncHandle(hReady);
}
