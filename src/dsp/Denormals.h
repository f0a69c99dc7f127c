// Flush-to-zero and denormals-are-zero for the calling thread while the guard lives.
#pragma once

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

class CDenormalGuard {
 public:
  CDenormalGuard()
  {
#if defined(__SSE__) || defined(__x86_64__)
    m_nSaved = _mm_getcsr();
    _mm_setcsr(m_nSaved | 0x8040);  // FTZ | DAZ
#endif
  }
  ~CDenormalGuard()
  {
#if defined(__SSE__) || defined(__x86_64__)
    _mm_setcsr(m_nSaved);
#endif
  }
  CDenormalGuard(const CDenormalGuard&) = delete;
  CDenormalGuard& operator=(const CDenormalGuard&) = delete;

 private:
  unsigned m_nSaved = 0;
};
