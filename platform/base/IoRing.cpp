/*
 * Sends batches of file reads to Linux io_uring through raw system calls. The constructor creates
 * the ring and maps the memory it shares with the kernel; ReadAll cuts the reads into batches, and
 * Run queues one batch and collects its completions. The descriptor doubles as the state: it is -1
 * once setup or a batch has failed, and ForThisThread then returns nullptr. Each ring belongs to
 * one thread, so no lock is taken.
 */
#include "platform/base/IoRing.h"

#include <linux/io_uring.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

constexpr unsigned kEntries = 256;

int Setup(unsigned nEntries, io_uring_params* p)
{
  return (int)::syscall(__NR_io_uring_setup, nEntries, p);
}

int Enter(int fd, unsigned nSubmit, unsigned nWait, unsigned flags)
{
  return (int)::syscall(__NR_io_uring_enter, fd, nSubmit, nWait, flags, nullptr, 0);
}

template <class T>
T* At(void* p, unsigned offset)
{
  return (T*)((char*)p + offset);
}

}  // namespace

OrvaIoRing* OrvaIoRing::ForThisThread()
{
  thread_local std::unique_ptr<OrvaIoRing> ring;
  // Setup is tried once per thread; a refusal is remembered instead of costing a system call each
  // time.
  thread_local bool bTried = false;
  if (!bTried) {
    bTried = true;
    ring.reset(new OrvaIoRing);
  }
  return ring && ring->Ok() ? ring.get() : nullptr;
}

OrvaIoRing::OrvaIoRing()
{
  io_uring_params p;
  std::memset(&p, 0, sizeof p);
  m_fd = Setup(kEntries, &p);
  if (m_fd < 0) return;
  m_nEntries = p.sq_entries;
  m_nSqBytes = p.sq_off.array + p.sq_entries * sizeof(unsigned);
  m_nCqBytes = p.cq_off.cqes + p.cq_entries * sizeof(io_uring_cqe);
  const bool bSingle = (p.features & IORING_FEAT_SINGLE_MMAP) != 0;
  // One mapping then holds both rings, so it must be as long as the larger needs.
  if (bSingle) m_nSqBytes = m_nCqBytes = std::max(m_nSqBytes, m_nCqBytes);
  m_pSqRing =
    ::mmap(nullptr, m_nSqBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, m_fd, IORING_OFF_SQ_RING);
  if (m_pSqRing == MAP_FAILED) {
    m_pSqRing = nullptr;
    Close();
    return;
  }
  if (bSingle) {
    m_pCqRing = m_pSqRing;
  } else {
    m_pCqRing = ::mmap(nullptr, m_nCqBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, m_fd,
                       IORING_OFF_CQ_RING);
    if (m_pCqRing == MAP_FAILED) {
      m_pCqRing = nullptr;
      Close();
      return;
    }
  }
  m_nSqeBytes = p.sq_entries * sizeof(io_uring_sqe);
  void* pSqes =
    ::mmap(nullptr, m_nSqeBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, m_fd, IORING_OFF_SQES);
  if (pSqes == MAP_FAILED) {
    Close();
    return;
  }
  m_pSqes = (io_uring_sqe*)pSqes;
  m_pSqTail = At<unsigned>(m_pSqRing, p.sq_off.tail);
  m_pSqMask = At<unsigned>(m_pSqRing, p.sq_off.ring_mask);
  m_pSqArray = At<unsigned>(m_pSqRing, p.sq_off.array);
  m_pCqHead = At<unsigned>(m_pCqRing, p.cq_off.head);
  m_pCqTail = At<unsigned>(m_pCqRing, p.cq_off.tail);
  m_pCqMask = At<unsigned>(m_pCqRing, p.cq_off.ring_mask);
  m_pCqes = At<io_uring_cqe>(m_pCqRing, p.cq_off.cqes);
}

OrvaIoRing::~OrvaIoRing()
{
  Close();
}

// Also cleans up a half-built ring: each part is released only if it was set, and a mapping shared
// by both rings only once.
void OrvaIoRing::Close()
{
  if (m_pSqes) ::munmap(m_pSqes, m_nSqeBytes);
  if (m_pCqRing && m_pCqRing != m_pSqRing) ::munmap(m_pCqRing, m_nCqBytes);
  if (m_pSqRing) ::munmap(m_pSqRing, m_nSqBytes);
  m_pSqes = nullptr;
  m_pSqRing = m_pCqRing = nullptr;
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

bool OrvaIoRing::ReadAll(Read* pReads, size_t nCount)
{
  // With 256 entries, 600 reads go out as 256, 256 and 88.
  for (size_t i = 0; i < nCount && Ok(); i += m_nEntries) {
    if (!Run(pReads + i, (unsigned)std::min<size_t>(m_nEntries, nCount - i))) {
      Close();
      return false;
    }
  }
  return Ok();
}

bool OrvaIoRing::Run(Read* pReads, unsigned nCount)
{
  unsigned tail = *m_pSqTail;
  const unsigned mask = *m_pSqMask;
  for (unsigned i = 0; i < nCount; ++i, ++tail) {
    // The tail counts on without being reset and the mask turns it into a slot: with 256 entries,
    // tail 257 gives slot 1.
    const unsigned index = tail & mask;
    io_uring_sqe& sqe = m_pSqes[index];
    std::memset(&sqe, 0, sizeof sqe);
    sqe.opcode = IORING_OP_READ;
    sqe.fd = pReads[i].fd;
    sqe.off = (uint64_t)pReads[i].nOffset;
    sqe.addr = (uint64_t)(uintptr_t)pReads[i].pBuffer;
    sqe.len = pReads[i].nBytes;
    // Completions may arrive in any order; this index tells which read each one answers.
    sqe.user_data = i;
    m_pSqArray[index] = index;
  }
  // Release order makes the filled entries visible to the kernel before the new tail is.
  __atomic_store_n(m_pSqTail, tail, __ATOMIC_RELEASE);
  unsigned nSubmitted = 0, nDone = 0;
  while (nDone < nCount) {
    // Submits what is left, then waits for what was submitted.
    const unsigned nSubmit = nCount - nSubmitted;
    // The kernel may take fewer entries than offered, so submitting repeats until none is left;
    // only then does the call wait.
    const int r =
      nSubmit ? Enter(m_fd, nSubmit, 0, 0) : Enter(m_fd, 0, nSubmitted - nDone, IORING_ENTER_GETEVENTS);
    if (r < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EBUSY) continue;
      return false;
    }
    if (nSubmit && r == 0) return false;
    if (nSubmit) nSubmitted += (unsigned)r;
    unsigned head = *m_pCqHead;
    const unsigned cqTail = __atomic_load_n(m_pCqTail, __ATOMIC_ACQUIRE);
    for (; head != cqTail; ++head) {
      const io_uring_cqe& cqe = m_pCqes[head & *m_pCqMask];
      // A read that failed still counts as done: its -errno or short count is left for the caller
      // to check.
      if (cqe.user_data < nCount) pReads[cqe.user_data].nResult = cqe.res;
      ++nDone;
    }
    // Gives the slots back to the kernel, so it must follow the copying of the results.
    __atomic_store_n(m_pCqHead, head, __ATOMIC_RELEASE);
  }
  return true;
}
