// The run of the mix processor from two wave files into a third: feed 1 on the first input, feed 2
// (the processor's second input) on the other, a sink on the output. The caller's progress dialog
// shows the first feed's position; its Cancel stops the run. File errors while the feeds and the sink
// are opened end the run (the processor is always terminated).
#pragma once

#include "platform/base/WinTypes.h"

class CMixParams;
class CProgressSink;

enum { MIX_DONE = 0, MIX_CANCELLED = 1, MIX_FAILED = -1 };

// Frames nFirst..nLast of both inputs (nFirst -1: the whole files). With bNewOutput an existing output
// file is deleted first (the caller has made sure it is neither input); else the caller has emptied it.
int RunMixFileToFile(LPCSTR lpszInput1, LPCSTR lpszInput2, LPCSTR lpszOutput, const CMixParams& params,
                     int nFirst, int nLast, BOOL bNewOutput, CProgressSink* pProgress);
