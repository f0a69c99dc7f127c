// The progress window of an engine run that has no progress call-back: the program's
// "Processing" dialog, opened on a parent window. The DSP library only asks for it here; the
// user interface installs the procedure that opens it.
#pragma once

#include <memory>

#include "platform/base/WinTypes.h"

class CWnd;

class CDspProgress {
 public:
  virtual ~CDspProgress() = default;
  // Shows the percent done; non-zero when the user cancelled.
  virtual int SetPercent(int nPercent) = 0;
};

// Opens a shown progress window on a parent (the message queue pumped once); NULL when none
// can be shown. Deleting the object destroys the window.
typedef CDspProgress* (*DSPPROGRESSPROC)(CWnd* pParent);

// Installs the opener; NULL runs without a window.
void SetDspProgressProc(DSPPROGRESSPROC pProc);

// A progress window through the installed opener, or none.
std::unique_ptr<CDspProgress> OpenDspProgress(CWnd* pParent);
