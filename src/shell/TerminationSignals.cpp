/*
 * Keeps one handler set, pipe and watcher thread for the whole process; a joinable g_watcher marks
 * them as installed. Calling Install again just changes the target thread and restarts the signal
 * count.
 */
#include "shell/TerminationSignals.h"

#include "platform/user/WinUser.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

int g_pipe[2] = {-1, -1};
std::thread g_watcher;
std::atomic<DWORD> g_nTargetThread{0};
std::atomic<int> g_nReceived{0};
struct sigaction g_previous[3];

void OnSignal(int nSignal)
{
  // The interrupted code may be about to read errno, which write can change.
  int saved = errno;
  unsigned char b = (unsigned char)nSignal;
  if (g_pipe[1] >= 0) (void)!::write(g_pipe[1], &b, 1);
  errno = saved;
}

// Watcher thread: 0 from the pipe ends it.
void Watch()
{
  for (;;) {
    unsigned char b = 0;
    ssize_t n = ::read(g_pipe[0], &b, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n != 1 || b == 0) return;
    const DWORD nThread = g_nTargetThread.load();
    // The exit code is 128 plus the signal: SIGTERM, 15, gives 143. It is also taken when there is
    // no target thread or the post fails.
    if (g_nReceived++ > 0 || !nThread || !::PostThreadMessageA(nThread, WM_QUIT, 0, 0)) ::_exit(128 + b);
  }
}

}  // namespace

BOOL CTerminationSignals::Install(HWND hWnd)
{
  g_nTargetThread = hWnd ? ::GetWindowThreadProcessId(hWnd, nullptr) : 0;
  g_nReceived = 0;
  if (g_watcher.joinable()) return TRUE;
  // Pipe and watcher come before the handlers, so the first signal already has a reader.
  if (::pipe2(g_pipe, O_CLOEXEC) != 0) return FALSE;
  g_watcher = std::thread(Watch);
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &action, &g_previous[i]);
  return TRUE;
}

void CTerminationSignals::Remove()
{
  if (!g_watcher.joinable()) return;
  // Handlers go first, so that none writes to the pipe once it is closed.
  for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &g_previous[i], nullptr);
  g_nTargetThread = 0;
  unsigned char stop = 0;
  (void)!::write(g_pipe[1], &stop, 1);
  g_watcher.join();
  ::close(g_pipe[0]);
  ::close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
}
