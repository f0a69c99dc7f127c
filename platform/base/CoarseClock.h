// A millisecond clock for loops that look at the time on every pass: GetTickCount's clock as the
// kernel last updated it (a few milliseconds behind at most), read without asking the hardware.
#pragma once

#include <time.h>

#include <cstdint>

#include "platform/base/WinTypes.h"

inline DWORD OrvaCoarseTickCount()
{
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return DWORD(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}
