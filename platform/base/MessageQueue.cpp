/*
 * Keeps one message queue per thread, found through a process-wide registry by thread id and, on
 * the thread itself, through a thread-local pointer. Posts, sends, quit requests and Wake bump a
 * sequence number under the queue's mutex; Retrieve notes that number before it looks, so whatever
 * arrives during the look ends the following wait at once. A send across threads queues a pointer
 * to a record on the sender's stack, and the receiver writes the answer under the sender's mutex.
 * Closing a queue releases the senders still waiting in it.
 */
#include "platform/base/MessageQueue.h"
#include "platform/base/Assert.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>

struct CMessageQueue::SentMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  CMessageQueue* sender;  // blocked in Send until done, so it outlives this record
  LRESULT result = 0;
  // Tells the two ways to finish apart: Close sets done alone, so Send returns FALSE with result
  // still 0; a real delivery sets both.
  bool delivered = false;
  bool done = false;  // guarded by the sender's mutex
};

namespace {

std::atomic<CMessageQueue::SENTMESSAGEPROC> g_pfnSentMessage{nullptr};
std::atomic<CMessageQueue::WINDOWMATCHPROC> g_pfnMatchWindow{nullptr};
std::atomic<CMessageQueue::CURSORPOSPROC> g_pfnCursorPos{nullptr};

struct QueueRegistry {
  std::mutex lock;
  std::unordered_map<DWORD, std::shared_ptr<CMessageQueue>> queues;
};

QueueRegistry& Registry()
{
  // Never destroyed: threads that end while the process exits still unregister here.
  static QueueRegistry* registry = new QueueRegistry;
  return *registry;
}

// Not an owner: the registry's shared_ptr keeps the queue alive until EndCurrentThread.
thread_local CMessageQueue* t_queue = nullptr;

// Ends the queue of a thread that did not come from CreateThread when that thread exits.
struct QueueHolder {
  // EndCurrentThread clears this, so a thread that ended its queue explicitly does not do it again
  // in the destructor.
  bool active = false;
  ~QueueHolder()
  {
    if (active) CMessageQueue::EndCurrentThread();
  }
};
thread_local QueueHolder t_holder;

LRESULT DeliverToHandler(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  CMessageQueue::SENTMESSAGEPROC pfn = g_pfnSentMessage.load();
  return pfn ? pfn(hWnd, message, wParam, lParam) : 0;
}

}  // namespace

void CMessageQueue::SetSentMessageHandler(SENTMESSAGEPROC pfn)
{
  g_pfnSentMessage.store(pfn);
}

void CMessageQueue::SetWindowMatcher(WINDOWMATCHPROC pfn)
{
  g_pfnMatchWindow.store(pfn);
}

void CMessageQueue::SetCursorPosProc(CURSORPOSPROC pfn)
{
  g_pfnCursorPos.store(pfn);
}

CMessageQueue::CMessageQueue(DWORD idThread) : m_idThread(idThread) {}

CMessageQueue::~CMessageQueue()
{
  Close();
}

CMessageQueue* CMessageQueue::GetCurrent()
{
  if (!t_queue) {
    DWORD id = GetCurrentThreadId();
    auto queue = std::make_shared<CMessageQueue>(id);
    QueueRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // The registry takes shared ownership before the raw pointer is kept; without it the queue
    // would die with the local variable.
    registry.queues[id] = queue;
    t_queue = queue.get();
    t_holder.active = true;
  }
  return t_queue;
}

// Copies the shared_ptr under the registry lock, so a thread ending right afterwards cannot free
// the queue under the caller.
std::shared_ptr<CMessageQueue> CMessageQueue::FromThreadId(DWORD idThread)
{
  QueueRegistry& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.lock);
  auto it = registry.queues.find(idThread);
  return it == registry.queues.end() ? nullptr : it->second;
}

void CMessageQueue::CreateForThread(DWORD idThread)
{
  auto queue = std::make_shared<CMessageQueue>(idThread);
  QueueRegistry& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.lock);
  registry.queues[idThread] = std::move(queue);
}

// With no entry for idThread the pointer stays null, and the next GetCurrent makes a queue.
void CMessageQueue::BindCurrentThread(DWORD idThread)
{
  QueueRegistry& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.lock);
  auto it = registry.queues.find(idThread);
  t_queue = it == registry.queues.end() ? nullptr : it->second.get();
  t_holder.active = t_queue != nullptr;
}

void CMessageQueue::EndCurrentThread()
{
  if (!t_queue) return;
  // Holds the last registry reference past the erase, so t_queue is still valid for Close below.
  std::shared_ptr<CMessageQueue> queue;
  {
    QueueRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    auto it = registry.queues.find(t_queue->m_idThread);
    if (it != registry.queues.end()) {
      queue = std::move(it->second);
      registry.queues.erase(it);
    }
  }
  t_queue->Close();
  t_queue = nullptr;
  t_holder.active = false;
}

void CMessageQueue::Close()
{
  std::deque<SentMessage*> pending;
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_bClosed) return;
    // Set under the mutex that Post and Send test it under, so nothing can be queued after the
    // swap. A second Close, as from the destructor, returns early.
    m_bClosed = TRUE;
    m_posted.clear();
    pending.swap(m_sent);
  }
  // m_mutex is released by now: each sender's own mutex is taken alone, so two queues closing or
  // replying to each other cannot deadlock.
  for (SentMessage* sm : pending) {
    std::lock_guard<std::mutex> guard(sm->sender->m_mutex);
    sm->done = true;
    sm->sender->m_wake.notify_all();
  }
}

BOOL CMessageQueue::Post(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  MSG msg = {hWnd, message, wParam, lParam, GetTickCount(), {0, 0}};
  // Called before the lock is taken, so the hook does not run with m_mutex held.
  if (CURSORPOSPROC pfn = g_pfnCursorPos.load()) pfn(&msg.pt);
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_bClosed) return FALSE;
    m_posted.push_back(msg);
    // Changed under the mutex, so a waiter cannot miss it between testing its condition and going
    // to sleep.
    ++m_nWakeSeq;
  }
  m_wake.notify_all();
  return TRUE;
}

// There is one quit slot, not a list: calls with 3 and then 5 before the first is fetched give a
// single WM_QUIT with wParam 5.
void CMessageQueue::RequestQuit(int nExitCode)
{
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_bQuit = TRUE;
    m_nQuitCode = nExitCode;
    ++m_nWakeSeq;
  }
  m_wake.notify_all();
}

void CMessageQueue::Wake()
{
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    ++m_nWakeSeq;
  }
  m_wake.notify_all();
}

BOOL CMessageQueue::Send(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
  CMessageQueue* self = GetCurrent();
  if (self == this) {
    LRESULT result = DeliverToHandler(hWnd, message, wParam, lParam);
    if (pResult) *pResult = result;
    return TRUE;
  }
  // Lives on this stack while the receiver holds a pointer to it, so Send must not return before
  // done is set.
  SentMessage sm = {hWnd, message, wParam, lParam, self};
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_bClosed) {
      if (pResult) *pResult = 0;
      return FALSE;
    }
    m_sent.push_back(&sm);
    ++m_nWakeSeq;
  }
  m_wake.notify_all();

  for (;;) {
    self->DeliverSentMessages();
    std::unique_lock<std::mutex> guard(self->m_mutex);
    // Waits on the sender's own queue, not the target's: the reply and messages sent to this
    // thread both signal it. A post to this thread also notifies, but leaves the condition false.
    self->m_wake.wait(guard, [&] { return sm.done || !self->m_sent.empty(); });
    if (sm.done) break;
  }
  if (pResult) *pResult = sm.result;
  return sm.delivered;
}

BOOL CMessageQueue::DeliverSentMessages()
{
  BOOL bAny = FALSE;
  for (;;) {
    SentMessage* sm;
    {
      std::lock_guard<std::mutex> guard(m_mutex);
      if (m_sent.empty()) break;
      sm = m_sent.front();
      m_sent.pop_front();
    }
    // Runs without the lock and after the pop, so the handler may post, send or retrieve messages
    // itself, and a nested call cannot deliver the same record twice.
    LRESULT result = DeliverToHandler(sm->hwnd, sm->message, sm->wParam, sm->lParam);
    {
      // Notified under the lock: once the sender sees done, it may return and end its thread.
      std::lock_guard<std::mutex> guard(sm->sender->m_mutex);
      sm->result = result;
      sm->delivered = true;
      sm->done = true;
      sm->sender->m_wake.notify_all();
    }
    bAny = TRUE;
  }
  return bAny;
}

BOOL CMessageQueue::PassesFilter(const MSG& msg, HWND hWndFilter, UINT wMsgFilterMin, UINT wMsgFilterMax)
{
  if (hWndFilter == (HWND)(LONG_PTR)-1) {
    if (msg.hwnd) return FALSE;
  } else if (hWndFilter) {
    if (!msg.hwnd) return FALSE;
    if (msg.hwnd != hWndFilter) {
      // FetchPosted gets here with m_mutex held, and that mutex is not recursive: the matcher must
      // not post to, wake or read this queue.
      WINDOWMATCHPROC pfn = g_pfnMatchWindow.load();
      if (!pfn || !pfn(msg.hwnd, hWndFilter)) return FALSE;
    }
  }
  // With min = max = 0x0113, WM_TIMER passes, WM_COMMAND (0x0111) does not, and WM_QUIT (0x0012)
  // passes although it is out of range.
  if (msg.message == WM_QUIT || (wMsgFilterMin == 0 && wMsgFilterMax == 0)) return TRUE;
  return msg.message >= wMsgFilterMin && msg.message <= wMsgFilterMax;
}

BOOL CMessageQueue::FetchPosted(MSG* pMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, BOOL bRemove)
{
  std::lock_guard<std::mutex> guard(m_mutex);
  for (auto it = m_posted.begin(); it != m_posted.end(); ++it) {
    if (PassesFilter(*it, hWnd, wMsgFilterMin, wMsgFilterMax)) {
      *pMsg = *it;
      if (bRemove) m_posted.erase(it);
      return TRUE;
    }
  }
  // Reached when no posted message passes the filter, so posts the filter refuses do not hold the
  // quit back. The number range is not tested; a peek without removal leaves the request set.
  if (m_bQuit && (hWnd == nullptr || hWnd == (HWND)(LONG_PTR)-1)) {
    *pMsg = MSG{nullptr, WM_QUIT, WPARAM(m_nQuitCode), 0, GetTickCount(), m_lastPt};
    if (bRemove) m_bQuit = FALSE;
    return TRUE;
  }
  return FALSE;
}

BOOL CMessageQueue::FetchFromSource(SourceSlot slot, MSG* pMsg, HWND hWnd, UINT wMsgFilterMin,
                                    UINT wMsgFilterMax, BOOL bRemove)
{
  CMessageSource* pSource = m_pSources[slot];
  return pSource && pSource->FetchMessage(pMsg, hWnd, wMsgFilterMin, wMsgFilterMax, bRemove);
}

DWORD CMessageQueue::SourceTimeout() const
{
  // INFINITE is the largest DWORD, so any finite answer wins: INFINITE, INFINITE and 40 give 40.
  DWORD timeout = INFINITE;
  for (CMessageSource* pSource : m_pSources)
    if (pSource) timeout = std::min(timeout, pSource->GetWakeTimeout());
  return timeout;
}

void CMessageQueue::SetSource(SourceSlot slot, CMessageSource* pSource)
{
  m_pSources[slot] = pSource;
}

void CMessageQueue::WaitUntilNew(unsigned long nSeen)
{
  DWORD timeout = SourceTimeout();  // asked outside the lock: a source may call Wake
  std::unique_lock<std::mutex> guard(m_mutex);
  // A send already counted in nSeen but still queued must end the wait too, since its sender is
  // blocked.
  auto isNew = [&] { return m_nWakeSeq != nSeen || !m_sent.empty(); };
  if (timeout == INFINITE)
    m_wake.wait(guard, isNew);
  else
    m_wake.wait_for(guard, std::chrono::milliseconds(timeout), isNew);
}

BOOL CMessageQueue::Retrieve(MSG* pMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg,
                             BOOL bWait)
{
  ORVA_ASSERT(GetCurrentThreadId() == m_idThread);
  // Only this bit counts: PM_REMOVE | PM_NOYIELD (3) removes, PM_NOYIELD (2) alone does not.
  const BOOL bRemove = (wRemoveMsg & PM_REMOVE) != 0;
  for (;;) {
    DeliverSentMessages();
    unsigned long nSeen;
    {
      std::lock_guard<std::mutex> guard(m_mutex);
      // Must come before the look. If 7 is noted here and a post makes it 8 after FetchPosted ran,
      // WaitUntilNew sees 8 != 7 and returns at once; noted after the look, that post would be
      // slept through.
      nSeen = m_nSeenSeq = m_nWakeSeq;
    }
    BOOL bFound = FetchPosted(pMsg, hWnd, wMsgFilterMin, wMsgFilterMax, bRemove) ||
                  FetchFromSource(sourceInput, pMsg, hWnd, wMsgFilterMin, wMsgFilterMax, bRemove);
    if (!bFound) {
      DeliverSentMessages();
      bFound = FetchFromSource(sourcePaint, pMsg, hWnd, wMsgFilterMin, wMsgFilterMax, bRemove) ||
               FetchFromSource(sourceTimer, pMsg, hWnd, wMsgFilterMin, wMsgFilterMax, bRemove);
    }
    if (bFound) {
      m_lastTime = pMsg->time;
      m_lastPt = pMsg->pt;
      return TRUE;
    }
    if (!bWait) return FALSE;
    // May also end by a source's timeout with nothing new; the loop then simply asks everything
    // again.
    WaitUntilNew(nSeen);
  }
}

void CMessageQueue::WaitForNew()
{
  ORVA_ASSERT(GetCurrentThreadId() == m_idThread);
  DeliverSentMessages();
  unsigned long nSeen;
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    // Uses the number from the last Retrieve, not the current one: a message that Retrieve left in
    // the queue does not end this wait, but one posted since then does.
    nSeen = m_nSeenSeq;
  }
  WaitUntilNew(nSeen);
  DeliverSentMessages();
}

// ---- the Win32 functions

BOOL PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam)
{
  std::shared_ptr<CMessageQueue> queue = CMessageQueue::FromThreadId(idThread);
  return queue && queue->Post(nullptr, Msg, wParam, lParam);
}

void PostQuitMessage(int nExitCode)
{
  CMessageQueue* queue = CMessageQueue::GetCurrent();
  queue->RequestQuit(nExitCode);
}

BOOL GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax)
{
  if (!lpMsg) return -1;
  CMessageQueue::GetCurrent()->Retrieve(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, PM_REMOVE, TRUE);
  // With bWait TRUE, Retrieve returns only once it has filled *lpMsg, so its result needs no test.
  return lpMsg->message == WM_QUIT ? 0 : TRUE;
}

BOOL PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
  if (!lpMsg) return FALSE;
  return CMessageQueue::GetCurrent()->Retrieve(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg, FALSE);
}

BOOL WaitMessage()
{
  CMessageQueue::GetCurrent()->WaitForNew();
  return TRUE;
}

LONG GetMessageTime()
{
  return LONG(CMessageQueue::GetCurrent()->GetLastMessageTime());
}

DWORD GetMessagePos()
{
  POINT pt = CMessageQueue::GetCurrent()->GetLastMessagePos();
  // Each coordinate keeps its low 16 bits: (300, 200) gives 0x00C8012C. Negative coordinates come
  // back right only if the caller reads the words as signed.
  return DWORD(MAKELONG(pt.x, pt.y));
}
