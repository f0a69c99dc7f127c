// OrvaIoRing: a submission ring of the kernel's asynchronous I/O, kept per thread, through which many
// reads of a file go to the system in one call.
#pragma once

#include <cstddef>
#include <cstdint>

class OrvaIoRing {
 public:
  struct Read {
    int fd;
    int64_t nOffset;
    void* pBuffer;
    unsigned nBytes;
    int nResult;  // bytes read, or -errno
  };

  // The calling thread's ring, or nullptr where the system offers none.
  static OrvaIoRing* ForThisThread();
  ~OrvaIoRing();
  OrvaIoRing(const OrvaIoRing&) = delete;
  OrvaIoRing& operator=(const OrvaIoRing&) = delete;

  // Submits the reads and waits for all of them; false (results unknown) when the ring failed, which
  // then stays unused.
  bool ReadAll(Read* pReads, size_t nCount);

 private:
  OrvaIoRing();
  bool Ok() const { return m_fd >= 0; }
  void Close();
  // Submits nCount prepared entries and waits for their completions.
  bool Run(Read* pReads, unsigned nCount);

  int m_fd = -1;
  unsigned m_nEntries = 0;
  void* m_pSqRing = nullptr;
  void* m_pCqRing = nullptr;
  size_t m_nSqBytes = 0, m_nCqBytes = 0, m_nSqeBytes = 0;
  struct io_uring_sqe* m_pSqes = nullptr;
  unsigned *m_pSqTail = nullptr, *m_pSqMask = nullptr, *m_pSqArray = nullptr;
  unsigned *m_pCqHead = nullptr, *m_pCqTail = nullptr, *m_pCqMask = nullptr;
  struct io_uring_cqe* m_pCqes = nullptr;
};
