/*
 * Reports errors through an atomically held receiver, loaded once so that null check and call
 * agree.
 */
#include "dsp/DspMessages.h"

#include <atomic>

namespace {
std::atomic<DSPMESSAGEPROC> g_pDspMessageProc{nullptr};
}

void SetDspMessageProc(DSPMESSAGEPROC pProc)
{
  g_pDspMessageProc.store(pProc);
}

void DspErrorBox(UINT nStringId)
{
  if (DSPMESSAGEPROC pProc = g_pDspMessageProc.load()) pProc(nStringId);
}
