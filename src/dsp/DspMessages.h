// Messages of the DSP library: string ids and the one place that shows them.
#pragma once

#include "platform/base/WinTypes.h"

enum : UINT {
  IDS_DSP_FFT_WINDOW_TOO_LARGE = 5197,  // "The size of the FFT window is too large !"
  IDS_DSP_OUT_OF_MEMORY = 5281,         // "Out of memory."
  IDS_DSP_TOO_MANY_FFT_POINTS = 5300,   // "Too many FFT points."
};

// Receives the string id of an error the DSP code reports to the user.
typedef void (*DSPMESSAGEPROC)(UINT nStringId);

// Installs the receiver (the application's error box); NULL drops messages.
void SetDspMessageProc(DSPMESSAGEPROC pProc);

// Reports an error by string id through the installed receiver.
void DspErrorBox(UINT nStringId);
