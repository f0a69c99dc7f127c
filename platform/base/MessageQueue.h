// Per-thread message queues: posting, sending across threads, and the retrieval functions
// (GetMessage, PeekMessage, WaitMessage) with their filters.
//
// Every thread that CreateThread starts has its queue from its creation; any other thread (the
// main thread, threads of other libraries) gets one on its first call of a function below.
// A queue ends with its thread: later posts to it fail and pending sends return failure.
//
// How a thread's messages are found, in this order, on each Get/Peek:
//   1. messages sent from other threads are delivered (not returned), see "Sending" below;
//   2. posted messages (PostThreadMessage, CMessageQueue::Post) in the order they came;
//   3. the quit request of PostQuitMessage, as WM_QUIT;
//   4. the input source (CMessageQueue::sourceInput): keyboard and mouse from the display;
//   5. sent messages again;
//   6. the paint source (sourcePaint): WM_PAINT made from invalid regions;
//   7. the timer source (sourceTimer): WM_TIMER.
// Only then does GetMessage block, until something new arrives (a post, a send, a quit,
// CMessageQueue::Wake) or a source's own timeout passes.
//
// Filters: hWnd NULL takes every message of the thread, (HWND)-1 only messages without a window,
// any other window its messages (the window manager may widen this to its descendants with
// CMessageQueue::SetWindowMatcher). wMsgFilterMin = wMsgFilterMax = 0 takes every message
// number, otherwise min <= message <= max. WM_QUIT passes every message-number filter; having no
// window, it is not taken by a filter that names a window.
//
// Sending: the window manager's SendMessage to a window of another thread calls
// CMessageQueue::Send on that thread's queue. The sender blocks until the receiving thread,
// inside GetMessage/PeekMessage/WaitMessage, has delivered the message through the handler
// installed with CMessageQueue::SetSentMessageHandler (the window procedure) and replied.
// While it waits, the sender delivers messages sent to itself, so two threads sending to each
// other do not deadlock.
//
// What the window manager does with this:
//   PostMessage(hWnd, ...)    CMessageQueue::FromThreadId(thread of hWnd)->Post(hWnd, ...);
//   SendMessage(hWnd, ...)    on the window's own thread, call the window procedure directly;
//                             from another thread, ->Send(hWnd, ...) on the window's queue;
//   window procedures         SetSentMessageHandler (one process-wide dispatcher by hWnd);
//   descendants in filters    SetWindowMatcher (e.g. IsChild);
//   WM_PAINT and WM_TIMER     a paint and a timer source per thread that owns windows, set
//                             with GetCurrent()->SetSource on that thread; a timer source
//                             reports its next due time through GetWakeTimeout;
//   display input             an input source per UI thread; the backend's thread appends to
//                             it under the source's own lock and calls Wake.
// Sources are asked without the queue's lock held, so they may Post and Wake freely.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/base/Sync.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
typedef MSG* PMSG;
typedef MSG* LPMSG;

// Message numbers the queue and the thread message maps rely on.
#define WM_NULL 0x0000
#define WM_PAINT 0x000F
#define WM_QUIT 0x0012
#define WM_COMMAND 0x0111
#define WM_TIMER 0x0113
#define WM_USER 0x0400
#define WM_APP 0x8000

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

BOOL PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
// Asks the calling thread's loop to end: WM_QUIT with wParam nExitCode comes after the posted
// messages.
void PostQuitMessage(int nExitCode);
// Blocks until a message passes the filter; 0 for WM_QUIT, -1 when lpMsg is NULL, else TRUE.
BOOL GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
// Never blocks; PM_REMOVE takes the message out of the queue, PM_NOREMOVE leaves it.
BOOL PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
// Blocks until something arrives that the last Get/Peek of this thread has not seen.
BOOL WaitMessage();
// Time and cursor position (x low word, y high word) of the last message retrieved.
LONG GetMessageTime();
DWORD GetMessagePos();

inline BOOL PostThreadMessage(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam)
{
  return PostThreadMessageA(idThread, Msg, wParam, lParam);
}
inline BOOL GetMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax)
{
  return GetMessageA(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax);
}
inline BOOL PeekMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
  return PeekMessageA(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg);
}

// A producer of messages that are made when asked rather than posted: WM_PAINT from invalid
// regions, WM_TIMER from timers, input from the display. A source belongs to one queue and is
// asked only on that queue's thread.
class CMessageSource {
 public:
  virtual ~CMessageSource() = default;

  // Fills *pMsg (all fields, time and pt included) with the first message that passes the filter
  // (CMessageQueue::PassesFilter) and returns TRUE, or returns FALSE. bRemove is TRUE for
  // PM_REMOVE and GetMessage: the source then consumes the message (a timer starts its next
  // period); a WM_PAINT stays until its window is validated.
  virtual BOOL FetchMessage(MSG* pMsg, HWND hWndFilter, UINT wMsgFilterMin, UINT wMsgFilterMax,
                            BOOL bRemove) = 0;

  // Milliseconds until this source has a message it has not now without anyone calling Wake
  // (the next timer due); INFINITE when only Wake announces its messages.
  virtual DWORD GetWakeTimeout() { return INFINITE; }
};

class CMessageQueue {
 public:
  enum SourceSlot { sourceInput, sourcePaint, sourceTimer, sourceCount };

  // Delivers a message sent from another thread on the receiving thread and returns its result.
  typedef LRESULT (*SENTMESSAGEPROC)(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  // TRUE when a message of hWndMsg passes the window filter hWndFilter (neither NULL nor -1).
  typedef BOOL (*WINDOWMATCHPROC)(HWND hWndMsg, HWND hWndFilter);
  // Cursor position in screen coordinates, stamped on posted messages.
  typedef void (*CURSORPOSPROC)(POINT* pPoint);

  // Process-wide hooks of the window manager; install them before threads use windows.
  // Without a handler, sent messages are answered with 0; without a matcher, only the window
  // itself passes; without a cursor, posted messages carry (0, 0).
  static void SetSentMessageHandler(SENTMESSAGEPROC pfn);
  static void SetWindowMatcher(WINDOWMATCHPROC pfn);
  static void SetCursorPosProc(CURSORPOSPROC pfn);

  // The calling thread's queue, created on first use; it lives until the thread ends.
  static CMessageQueue* GetCurrent();
  // The queue of a running thread, NULL when there is none; the reference keeps the object
  // valid (a queue whose thread ended refuses posts and sends).
  static std::shared_ptr<CMessageQueue> FromThreadId(DWORD idThread);

  DWORD GetThreadId() const { return m_idThread; }

  // Any thread. Appends a posted message (hWnd NULL for a thread message); time and position
  // are stamped now. FALSE when the queue's thread has ended.
  BOOL Post(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  // Any thread. Sends and waits for the reply (see the header comment); on the owning thread
  // the handler is called directly. FALSE, with *pResult 0, when the receiving thread ended
  // before replying.
  BOOL Send(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // Owning thread (PostQuitMessage): WM_QUIT after the posted messages.
  void RequestQuit(int nExitCode);
  // Any thread. Tells the owner's waits that a source has something new.
  void Wake();

  // Owning thread. Attaches a source (NULL detaches it); the queue does not own it.
  void SetSource(SourceSlot slot, CMessageSource* pSource);
  CMessageSource* GetSource(SourceSlot slot) const { return m_pSources[slot]; }

  // The filter rule of the header comment, for sources.
  static BOOL PassesFilter(const MSG& msg, HWND hWndFilter, UINT wMsgFilterMin, UINT wMsgFilterMax);

  // Owning thread: the retrieval functions on this queue (GetMessageA and friends use these).
  BOOL Retrieve(MSG* pMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg, BOOL bWait);
  // Blocks until something arrives that the last Retrieve did not see (WaitMessage).
  void WaitForNew();
  DWORD GetLastMessageTime() const { return m_lastTime; }
  POINT GetLastMessagePos() const { return m_lastPt; }
  // Delivers the messages other threads sent to this one; TRUE when at least one was.
  BOOL DeliverSentMessages();

  // Thread start and end, used by CreateThread: the queue of a new thread exists before it
  // runs, the thread binds to it, and its end closes it.
  static void CreateForThread(DWORD idThread);
  static void BindCurrentThread(DWORD idThread);
  static void EndCurrentThread();

  ~CMessageQueue();
  explicit CMessageQueue(DWORD idThread);

 private:
  struct SentMessage;

  BOOL FetchPosted(MSG* pMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, BOOL bRemove);
  BOOL FetchFromSource(SourceSlot slot, MSG* pMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                       BOOL bRemove);
  DWORD SourceTimeout() const;
  void WaitUntilNew(unsigned long nSeen);
  void Close();

  const DWORD m_idThread;
  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<MSG> m_posted;
  std::deque<SentMessage*> m_sent;
  // Bumped by every post, send, quit and Wake; a wait ends when it differs from what the last
  // look at the queue saw.
  unsigned long m_nWakeSeq = 0;
  unsigned long m_nSeenSeq = 0;
  BOOL m_bQuit = FALSE;
  int m_nQuitCode = 0;
  BOOL m_bClosed = FALSE;
  CMessageSource* m_pSources[sourceCount] = {};
  // Last message retrieved, for GetMessageTime/GetMessagePos (owning thread only).
  DWORD m_lastTime = 0;
  POINT m_lastPt = {0, 0};
};
