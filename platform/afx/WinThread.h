// CWinThread: a thread with a message loop whose thread messages are handled through the
// message map; AfxBeginThread starts one from a runtime class or a worker function.
//
// Life cycle of a thread started by AfxBeginThread(CRuntimeClass*, ...):
//   the object is created (the class needs DECLARE_DYNCREATE) and its thread and message queue
//   exist when AfxBeginThread returns, so messages posted at once are kept;
//   on the new thread InitInstance runs, then Run: the loop takes messages with GetMessage,
//   offers each to PreTranslateMessage (thread messages go to the message map there), passes
//   window messages to the window layer, and calls OnIdle(0, 1, ...) while the queue is empty
//   until OnIdle returns FALSE;
//   WM_QUIT ends the loop; ExitInstance's result (by default the WM_QUIT wParam) becomes the
//   thread's exit code; then Delete deletes the object when m_bAutoDelete is set.
#pragma once

#include "platform/afx/CmdTarget.h"
#include "platform/base/Sync.h"

class CWnd;

typedef UINT (*AFX_THREADPROC)(LPVOID pParam);

// How the window layer takes part in a thread's message loop. Until it installs these, window
// messages reaching a CWinThread loop are dropped.
struct AFX_WINDOW_HOOKS {
  // The window-tree part of PreTranslateMessage (accelerators, dialog navigation); TRUE when
  // the message was handled.
  BOOL (*pfnPreTranslateMessage)(CWinThread* pThread, MSG* pMsg);
  // TranslateMessage and DispatchMessage.
  void (*pfnDispatchMessage)(const MSG* pMsg);
};
void AfxSetWindowHooks(const AFX_WINDOW_HOOKS& hooks);

class CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)
 public:
  CWinThread();
  CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
  ~CWinThread() override;

  // Starts the thread (suspended with CREATE_SUSPENDED until ResumeThread).
  BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0,
                    _SECURITY_ATTRIBUTES* lpSecurityAttrs = nullptr);
  DWORD ResumeThread();
  int GetThreadPriority();
  BOOL SetThreadPriority(int nPriority);
  operator HANDLE() const { return m_hThread; }

  virtual CWnd* GetMainWnd();

  // Overridables, all called on the thread itself.
  virtual BOOL InitInstance();
  virtual int ExitInstance();
  virtual int Run();
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  // Takes one message and handles it; FALSE on WM_QUIT.
  virtual BOOL PumpMessage();
  // lCount counts the calls since the queue became empty; return TRUE for more idle calls.
  virtual BOOL OnIdle(LONG lCount);
  // FALSE for messages that must not restart idle processing.
  virtual BOOL IsIdleMessage(MSG* pMsg);
  // Deletes the object when m_bAutoDelete is set.
  virtual void Delete();

  // Handles a thread message through the message map; TRUE when an entry took it.
  BOOL DispatchThreadMessageEx(MSG* pMsg);

  CWnd* m_pMainWnd = nullptr;
  CWnd* m_pActiveWnd = nullptr;
  BOOL m_bAutoDelete = TRUE;
  HANDLE m_hThread = nullptr;
  DWORD m_nThreadID = 0;
  MSG m_msgCur = {};

  AFX_THREADPROC m_pfnThreadProc = nullptr;
  LPVOID m_pThreadParams = nullptr;

  DECLARE_MESSAGE_MAP()
};

CWinThread* AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority = THREAD_PRIORITY_NORMAL,
                           UINT nStackSize = 0, DWORD dwCreateFlags = 0,
                           _SECURITY_ATTRIBUTES* lpSecurityAttrs = nullptr);
CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam,
                           int nPriority = THREAD_PRIORITY_NORMAL, UINT nStackSize = 0,
                           DWORD dwCreateFlags = 0, _SECURITY_ATTRIBUTES* lpSecurityAttrs = nullptr);

// The CWinThread of the calling thread: the object of a thread started here, or the object
// registered with AfxSetThread (the application object on the main thread); else NULL.
CWinThread* AfxGetThread();
void AfxSetThread(CWinThread* pThread);

// Ends the calling thread (started by AfxBeginThread) with nExitCode: the stack is unwound as by
// an exception, so a catch (...) on the way must rethrow. bDelete deletes the thread object
// (when m_bAutoDelete is set).
[[noreturn]] void AfxEndThread(UINT nExitCode, BOOL bDelete = TRUE);
