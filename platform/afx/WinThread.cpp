/*
 * Runs a thread as an object. AfxBeginThread creates the object and its suspended thread, and
 * AfxThreadEntry then records the object for AfxGetThread and runs either the worker function or
 * InitInstance and Run. Run alternates idle calls with PumpMessage, which sends thread messages to
 * the message map and window messages to the installed hooks. AfxEndThread leaves by an exception
 * that AfxThreadEntry catches, so normal and early ends share the same cleanup.
 */
#include "platform/afx/WinThread.h"

#include <atomic>

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinThread, CCmdTarget)
END_MESSAGE_MAP()

namespace {

#define WM_MOUSEMOVE 0x0200
#define WM_NCMOUSEMOVE 0x00A0
#define WM_SYSTIMER 0x0118

// One pointer per thread, so it needs no lock; AfxThreadEntry and AfxSetThread set it.
thread_local CWinThread* t_pThread = nullptr;

// Atomic because message loops on several threads may read the hooks while another thread installs
// them. The two are stored one after the other, so a loop can briefly see just the first.
std::atomic<BOOL (*)(CWinThread*, MSG*)> g_pfnPreTranslate{nullptr};
std::atomic<void (*)(const MSG*)> g_pfnDispatch{nullptr};

// Thrown by AfxEndThread, caught at the bottom of the thread.
struct AfxThreadExit {
  UINT nExitCode;
  BOOL bDelete;
};

DWORD WINAPI AfxThreadEntry(LPVOID pParam)
{
  CWinThread* pThread = static_cast<CWinThread*>(pParam);
  t_pThread = pThread;
  UINT nResult;
  BOOL bDelete = TRUE;
  try {
    // A worker function takes precedence: InitInstance, Run and ExitInstance are then not called
    // from here.
    if (pThread->m_pfnThreadProc)
      nResult = pThread->m_pfnThreadProc(pThread->m_pThreadParams);
    else if (!pThread->InitInstance())
      nResult = UINT(pThread->ExitInstance());
    else
      nResult = UINT(pThread->Run());
  } catch (const AfxThreadExit& exit) {
    // ExitInstance is not called on this path; the code given to AfxEndThread is the result.
    nResult = exit.nExitCode;
    bDelete = exit.bDelete;
  }
  t_pThread = nullptr;
  // The object may be gone after this, so the result is kept in a local. bDelete FALSE keeps the
  // object even when m_bAutoDelete is set.
  if (bDelete) pThread->Delete();
  return nResult;
}

}  // namespace

void AfxSetWindowHooks(const AFX_WINDOW_HOOKS& hooks)
{
  g_pfnPreTranslate.store(hooks.pfnPreTranslateMessage);
  g_pfnDispatch.store(hooks.pfnDispatchMessage);
}

CWinThread::CWinThread() = default;

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
    : m_pfnThreadProc(pfnThreadProc), m_pThreadParams(pParam)
{
}

CWinThread::~CWinThread()
{
  if (m_hThread) OrvaCloseSyncHandle(m_hThread);
  // Keeps AfxGetThread from returning a destroyed object on this thread.
  if (t_pThread == this) t_pThread = nullptr;
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, _SECURITY_ATTRIBUTES* lpSecurityAttrs)
{
  // An object starts at most one thread, since the handle stays set until the destructor.
  if (m_hThread) return FALSE;
  // Started suspended so that the handle and id are set before the thread reads them.
  m_hThread = ::CreateThread(lpSecurityAttrs, nStackSize, AfxThreadEntry, this,
                             dwCreateFlags | CREATE_SUSPENDED, &m_nThreadID);
  if (!m_hThread) return FALSE;
  // Once resumed, the thread may finish and delete this object, so no member is touched
  // afterwards.
  if (!(dwCreateFlags & CREATE_SUSPENDED)) ::ResumeThread(m_hThread);
  return TRUE;
}

DWORD CWinThread::ResumeThread()
{
  return ::ResumeThread(m_hThread);
}

int CWinThread::GetThreadPriority()
{
  return ::GetThreadPriority(m_hThread);
}

BOOL CWinThread::SetThreadPriority(int nPriority)
{
  return ::SetThreadPriority(m_hThread, nPriority);
}

CWnd* CWinThread::GetMainWnd()
{
  return m_pActiveWnd ? m_pActiveWnd : m_pMainWnd;
}

BOOL CWinThread::InitInstance()
{
  return FALSE;  // a thread class with a message loop overrides this and returns TRUE
}

// After the loop m_msgCur holds WM_QUIT. If InitInstance refused before any message was taken, it
// is still zeroed and the exit code is 0.
int CWinThread::ExitInstance()
{
  return int(m_msgCur.wParam);
}

int CWinThread::Run()
{
  BOOL bIdle = TRUE;
  LONG lIdleCount = 0;
  for (;;) {
    // PM_NOREMOVE just looks, leaving the message for PumpMessage to take. Once OnIdle returns
    // FALSE, the loop falls through to PumpMessage, which blocks in GetMessage until something
    // arrives.
    while (bIdle && !::PeekMessage(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!OnIdle(lIdleCount++)) bIdle = FALSE;
    }
    do {
      if (!PumpMessage()) return ExitInstance();
      // m_msgCur is still the message PumpMessage took. A message that counts starts a new idle
      // round from 0 when the queue next runs empty.
      if (IsIdleMessage(&m_msgCur)) {
        bIdle = TRUE;
        lIdleCount = 0;
      }
    } while (::PeekMessage(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
  }
}

BOOL CWinThread::PumpMessage()
{
  if (!::GetMessage(&m_msgCur, nullptr, 0, 0)) return FALSE;
  // A message without a window stops here even if no map entry took it.
  if (!PreTranslateMessage(&m_msgCur) && m_msgCur.hwnd) {
    if (void (*pfn)(const MSG*) = g_pfnDispatch.load()) pfn(&m_msgCur);
  }
  return TRUE;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg)
{
  if (!pMsg->hwnd) return DispatchThreadMessageEx(pMsg);
  BOOL (*pfn)(CWinThread*, MSG*) = g_pfnPreTranslate.load();
  return pfn ? pfn(this, pMsg) : FALSE;
}

BOOL CWinThread::DispatchThreadMessageEx(MSG* pMsg)
{
  // Walks from the most derived class to its bases and stops at the first match, so a derived
  // entry hides a base entry for the same message.
  for (const AFX_MSGMAP* pMap = GetMessageMap(); pMap;
       pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* lpEntry = pMap->lpEntries; lpEntry->nSig != AfxSig_end; ++lpEntry) {
      if (lpEntry->nSig != AfxSig_vwl) continue;
      UINT nMessage = lpEntry->nMessage;
      // Registered message numbers are known at run time, so the entry points to a variable. Zero
      // means there is no number yet, and the next check skips it.
      if (nMessage == AFX_REGISTERED_MESSAGE)
        nMessage = lpEntry->pnRegisteredMessage ? *lpEntry->pnRegisteredMessage : 0;
      if (nMessage != pMsg->message || nMessage == 0) continue;
      (this->*AfxCastHandler<void (CWinThread::*)(WPARAM, LPARAM)>(lpEntry->pfn))(pMsg->wParam, pMsg->lParam);
      return TRUE;
    }
  }
  return FALSE;
}

BOOL CWinThread::OnIdle(LONG lCount)
{
  return FALSE;
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg)
{
  // Kept per thread, so loops on different threads do not compare each other's mouse moves.
  static thread_local MSG lastMove = {};
  if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
    // A move to where the mouse already was does not restart idle processing.
    BOOL bSame =
      lastMove.message == pMsg->message && lastMove.pt.x == pMsg->pt.x && lastMove.pt.y == pMsg->pt.y;
    lastMove = *pMsg;
    return !bSame;
  }
  return pMsg->message != WM_PAINT && pMsg->message != WM_SYSTIMER;
}

void CWinThread::Delete()
{
  // Requires an object made with new when m_bAutoDelete is set.
  if (m_bAutoDelete) delete this;
}

CWinThread* AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                           _SECURITY_ATTRIBUTES* lpSecurityAttrs)
{
  // This check is what makes the static_cast below valid.
  if (!pThreadClass || !pThreadClass->IsDerivedFrom(RUNTIME_CLASS(CWinThread))) return nullptr;
  CWinThread* pThread = static_cast<CWinThread*>(pThreadClass->CreateObject());
  if (!pThread) return nullptr;
  if (!pThread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
    delete pThread;  // the caller never saw it
    return nullptr;
  }
  // The thread is created suspended whatever the caller asked, so the priority is in place before
  // its first instruction.
  pThread->SetThreadPriority(nPriority);
  // With m_bAutoDelete set, the thread may end and delete the object before the caller uses the
  // returned pointer. A caller that needs it passes CREATE_SUSPENDED, clears the flag and then
  // resumes.
  if (!(dwCreateFlags & CREATE_SUSPENDED)) pThread->ResumeThread();
  return pThread;
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                           DWORD dwCreateFlags, _SECURITY_ATTRIBUTES* lpSecurityAttrs)
{
  if (!pfnThreadProc) return nullptr;
  CWinThread* pThread = new CWinThread(pfnThreadProc, pParam);
  if (!pThread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
    delete pThread;
    return nullptr;
  }
  pThread->SetThreadPriority(nPriority);
  if (!(dwCreateFlags & CREATE_SUSPENDED)) pThread->ResumeThread();
  return pThread;
}

CWinThread* AfxGetThread()
{
  return t_pThread;
}

void AfxSetThread(CWinThread* pThread)
{
  t_pThread = pThread;
}

void AfxEndThread(UINT nExitCode, BOOL bDelete)
{
  // Destructors on the stack run on the way down to AfxThreadEntry.
  throw AfxThreadExit{nExitCode, bDelete};
}
