// The percent report of long operations: SetPercent shows the progress, keeps the program alive when
// asked to pump messages, and answers whether the user asked to stop. CProgressDlg is the program's
// own; operations that show a progress dialog themselves make one through the installed factory.
#pragma once

#include "platform/base/WinTypes.h"

class CProgressSink {
 public:
  virtual ~CProgressSink() = default;
  // TRUE when the user cancelled.
  virtual BOOL SetPercent(int nPercent, BOOL bPump) = 0;
  // Forgets a cancel, for a run that goes on after it (a sink that never cancels ignores it).
  virtual void SetCancelled(BOOL) {}
};

// Makes a shown progress dialog with the caption of string nCaptionId (0: the template's) and its
// Abort button enabled or not; NULL when none can be made. The caller deletes it.
typedef CProgressSink* (*PROGRESSFACTORY)(UINT nCaptionId, BOOL bAbortEnabled);
// Installs another factory (tests record the reports); NULL gives back the program's progress dialog.
// Returns the previous one.
PROGRESSFACTORY SetProgressFactory(PROGRESSFACTORY pfn);
CProgressSink* MakeProgress(UINT nCaptionId, BOOL bAbortEnabled);
