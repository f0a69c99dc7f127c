// A child process that takes something other processes must find held (a file's or a folder's
// lock) and keeps it until the test kills it, as a running copy of the program would.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

class CHoldingChild {
 public:
  // Forks a child that runs take(), tells the parent whether it succeeded and waits to be killed;
  // returns once the child has told.
  template <class F>
  explicit CHoldingChild(F take)
  {
    int ready[2];
    if (::pipe(ready) != 0) return;
    m_pid = ::fork();
    if (m_pid == 0) {
      const char c = take() ? 'y' : 'n';
      (void)!::write(ready[1], &c, 1);
      for (;;) ::pause();
    }
    char c = 0;
    m_bTook = m_pid > 0 && ::read(ready[0], &c, 1) == 1 && c == 'y';
    ::close(ready[0]);
    ::close(ready[1]);
  }
  ~CHoldingChild() { Kill(); }
  CHoldingChild(const CHoldingChild&) = delete;
  CHoldingChild& operator=(const CHoldingChild&) = delete;

  // TRUE when the child is there and took what it was to hold.
  bool Took() const { return m_bTook; }
  // Ends the child (what it held is let go) and waits for it.
  void Kill()
  {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }

 private:
  pid_t m_pid = -1;
  bool m_bTook = false;
};
