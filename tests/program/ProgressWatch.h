// Acting on a long run's progress window as a user would, from the program's own thread.
#pragma once

#include "platform/afxwin/Wnd.h"
#include "platform/user/Automation.h"
#include "resources/resource.h"
#include "ui/MessagePump.h"
#include "ui/ProgressDlg.h"

#include <atomic>
#include <csignal>
#include <functional>
#include <thread>
#include <unistd.h>

namespace program_test {

// While a run keeps the program's thread busy, its progress window dispatches only posted messages
// (timers and input wait). A thread of its own posts a question every few milliseconds to a hidden
// window of the program's thread, which hands the progress window and its percentage to the step
// there (the window lists belong to the program's thread alone). The step returns true when it is
// done; it is not called again after that.
class CProgressWatch {
 public:
  using Step = std::function<bool(HWND hProgress, int nPercent)>;

  explicit CProgressWatch(Step step) : m_step(std::move(step))
  {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &CProgressWatch::WndProc;
    wc.lpszClassName = "ProgramTestProgressWatch";
    ::RegisterClassA(&wc);
    m_hAsker =
      ::CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    Current() = this;
    m_thread = std::thread([this] {
      while (!m_bStop && !m_bDone) {
        ::PostMessageA(m_hAsker, WM_APP, 0, 0);
        ::usleep(5000);
      }
    });
  }
  ~CProgressWatch()
  {
    m_bStop = true;
    m_thread.join();
    ::DestroyWindow(m_hAsker);
    Current() = nullptr;
  }
  CProgressWatch(const CProgressWatch&) = delete;
  CProgressWatch& operator=(const CProgressWatch&) = delete;
  BOOL Done() const { return m_bDone; }

 private:
  static CProgressWatch*& Current()
  {
    static CProgressWatch* p = nullptr;
    return p;
  }
  static LRESULT CALLBACK WndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
  {
    CProgressWatch* p = Current();
    if (nMsg != WM_APP) return ::DefWindowProcA(hWnd, nMsg, wParam, lParam);
    if (!p || p->m_bDone) return 0;
    HWND hProgress = OrvaFindDialog(IDD_PROGRESS);
    if (!hProgress) hProgress = OrvaFindDialog(IDD_TIMED_PROGRESS);
    auto* pProgress = hProgress ? dynamic_cast<CProgressDlg*>(CWnd::FromHandlePermanent(hProgress)) : nullptr;
    if (pProgress && p->m_step(hProgress, pProgress->GetPercent())) p->m_bDone = true;
    return 0;
  }

  Step m_step;
  HWND m_hAsker = nullptr;
  std::atomic<bool> m_bStop{false}, m_bDone{false};
  std::thread m_thread;
};

// Raises a termination signal (as kill -TERM or Ctrl+C would) once a run's progress window shows
// more than nPercent (and less than 100), and waits until the program's watcher has turned it into a
// quit for this thread: the run meets it at its next look, where it is.
class CSignalOnceUnderway : public CProgressWatch {
 public:
  CSignalOnceUnderway(int nSignal, int nPercent)
      : CProgressWatch([nSignal, nPercent](HWND, int nShown) {
          if (nShown <= nPercent || nShown >= 100) return false;
          ::raise(nSignal);
          while (!IsQuitPending()) ::usleep(1000);
          return true;
        })
  {
  }
  BOOL Raised() const { return Done(); }
};

}  // namespace program_test
