/*
 * Opens progress windows through an atomically held procedure, read once so that null test and
 * call agree.
 */
#include "dsp/DspProgress.h"

#include <atomic>

namespace {
std::atomic<DSPPROGRESSPROC> g_pProgressProc{nullptr};
}

void SetDspProgressProc(DSPPROGRESSPROC pProc)
{
  g_pProgressProc = pProc;
}

std::unique_ptr<CDspProgress> OpenDspProgress(CWnd* pParent)
{
  const DSPPROGRESSPROC pProc = g_pProgressProc;
  return std::unique_ptr<CDspProgress>(pProc ? pProc(pParent) : nullptr);
}
