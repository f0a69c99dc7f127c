/*
 * Keeps one process-wide pump pointer in an atomic, so it can be swapped while other threads call
 * through it; null means no pump runs.
 */
#include "core/StreamPump.h"

#include <atomic>

namespace {
std::atomic<STREAMPUMPPROC> g_pfnStreamPump{nullptr};
}

void StreamPumpMessages()
{
  if (STREAMPUMPPROC pfn = g_pfnStreamPump.load()) pfn();
}

STREAMPUMPPROC SetStreamPump(STREAMPUMPPROC pfnPump)
{
  return g_pfnStreamPump.exchange(pfnPump);
}
