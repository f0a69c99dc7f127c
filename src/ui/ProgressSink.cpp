/*
 * Hands out progress sinks through one replaceable factory pointer; while that is null,
 * MakeProgress falls back to the program's own dialog.
 */
#include "ui/ProgressSink.h"

#include "ui/ProgressDlg.h"

namespace {
PROGRESSFACTORY s_pfnFactory = nullptr;
}

PROGRESSFACTORY SetProgressFactory(PROGRESSFACTORY pfn)
{
  PROGRESSFACTORY old = s_pfnFactory;
  s_pfnFactory = pfn;
  return old;
}

CProgressSink* MakeProgress(UINT nCaptionId, BOOL bAbortEnabled)
{
  return s_pfnFactory ? s_pfnFactory(nCaptionId, bAbortEnabled)
                      : CreateProgressDialog(nCaptionId, bAbortEnabled);
}
