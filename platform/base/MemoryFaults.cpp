#include "platform/base/MemoryFaults.h"

#include <fcntl.h>
#include <linux/userfaultfd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The blocks watched are registered with a userfaultfd for their missing pages; a thread of the hook
// answers each fault with a zero page (a write then takes its own page as usual), and keeps it
// waiting while pages are held.
class FirstTouchHold {
 public:
  static FirstTouchHold& Get()
  {
    static FirstTouchHold* pHold = new FirstTouchHold;
    return *pHold;
  }
  BOOL Set(SIZE_T nHoldFrom)
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (nHoldFrom && !Open()) return FALSE;
    m_nHoldFrom = nHoldFrom;
    m_bHold = nHoldFrom > 0;
    m_bWatching = m_bHold;
    return TRUE;
  }
  void Watch(void* p, SIZE_T nLength)
  {
    if (!m_bWatching.load()) return;
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_bHold || nLength < m_nHoldFrom) return;
    // Missing pages are reported one small page at a time.
    ::madvise(p, nLength, MADV_NOHUGEPAGE);
    uffdio_register reg = {};
    reg.range = {reinterpret_cast<unsigned long long>(p), nLength};
    reg.mode = UFFDIO_REGISTER_MODE_MISSING;
    ::ioctl(m_fd, UFFDIO_REGISTER, &reg);
  }
  int Held()
  {
    std::lock_guard<std::mutex> guard(m_lock);
    return int(m_held.size());
  }

 private:
  // With m_lock held: the userfaultfd and its thread, made once.
  bool Open()
  {
    if (m_fd >= 0) return true;
    m_fd = int(::syscall(SYS_userfaultfd, O_CLOEXEC | O_NONBLOCK));
    if (m_fd < 0) return false;
    uffdio_api api = {};
    api.api = UFFD_API;
    if (::ioctl(m_fd, UFFDIO_API, &api) != 0) {
      ::close(m_fd);
      m_fd = -1;
      return false;
    }
    std::thread(&FirstTouchHold::Run, this).detach();
    return true;
  }
  void Run()
  {
    for (;;) {
      pollfd pfd = {m_fd, POLLIN, 0};
      ::poll(&pfd, 1, 5);
      uffd_msg msg;
      while (::read(m_fd, &msg, sizeof(msg)) == ssize_t(sizeof(msg))) {
        if (msg.event != UFFD_EVENT_PAGEFAULT) continue;
        const unsigned long long nPage = msg.arg.pagefault.address / kPage * kPage;
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_bHold)
          m_held.push_back(nPage);
        else
          Answer(nPage);
      }
      std::lock_guard<std::mutex> guard(m_lock);
      if (m_bHold) continue;
      for (unsigned long long nPage : m_held) Answer(nPage);
      m_held.clear();
    }
  }
  // A zero page at nPage, and the threads that wait for it woken (it may be there already).
  void Answer(unsigned long long nPage)
  {
    uffdio_zeropage zero = {};
    zero.range = {nPage, kPage};
    if (::ioctl(m_fd, UFFDIO_ZEROPAGE, &zero) != 0) {
      uffdio_range range = {nPage, kPage};
      ::ioctl(m_fd, UFFDIO_WAKE, &range);
    }
  }

  static inline const unsigned long long kPage = ::sysconf(_SC_PAGESIZE);
  std::mutex m_lock;
  int m_fd = -1;
  bool m_bHold = false;
  SIZE_T m_nHoldFrom = 0;
  std::atomic<bool> m_bWatching{false};  // m_bHold, for VirtualAlloc's look
  std::vector<unsigned long long> m_held;
};

}  // namespace

BOOL OrvaSetMemoryFaults(const OrvaMemoryFaults& faults)
{
  return FirstTouchHold::Get().Set(faults.nHoldBlocksFrom);
}

int OrvaHeldFirstTouches()
{
  return FirstTouchHold::Get().Held();
}

void OrvaWatchNewBlock(void* p, SIZE_T nLength)
{
  FirstTouchHold::Get().Watch(p, nLength);
}
