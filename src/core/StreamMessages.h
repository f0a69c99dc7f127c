// The message boxes that the processing chain shows: a processor's refusals and the sound-card errors
// of a play sink or a recording feed, shown from the thread that meets them.
#pragma once

#include "platform/base/WinTypes.h"

// The text with the stop icon.
void StreamErrorBox(LPCSTR lpszText);
// The system's text of a multimedia error code with the stop icon.
void StreamMciErrorBox(UINT nError);
