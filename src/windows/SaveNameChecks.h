// Checks of a name a wave window is about to write.
#pragma once

#include "platform/base/WinTypes.h"

// The extension must be WAV; the name must not be a file of an audio tree nor look like one. The
// message of the first problem is shown; TRUE when the name may be used.
BOOL CheckNewSoundName(LPCSTR lpszPath);
// An existing file is replaced only when the user says so.
BOOL MayReplaceFile(LPCSTR lpszPath);
// The name of a headerless (RAW) sound file.
BOOL EndsWithRaw(LPCSTR lpszPath);
