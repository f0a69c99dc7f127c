// Checks of a name a wave window is about to write.
#pragma once

#include "platform/base/WinTypes.h"

// The extension must be WAV; the name must not be a file of an audio tree nor look like one. The
// message of the first problem is shown; TRUE when the name may be used.
BOOL CheckNewSoundName(LPCSTR lpszPath);
// An existing file is replaced only when the user says so, a write-protected one only when asked
// about that too; a folder of that name is told and never replaced.
BOOL MayReplaceFile(LPCSTR lpszPath);
// Questions of ours naming a write-protected file before it is deleted or replaced.
enum { IDS_DELETE_PROTECTED_FILE = 0x7D63, IDS_REPLACE_PROTECTED_FILE = 0x7D64 };
// TRUE unless the file is write-protected (or another user's) and the user says No to nQuestion
// (a text with %s for the file's name; No is the default).
BOOL MayTouchProtectedFile(LPCSTR lpszPath, UINT nQuestion);
// The name of a headerless (RAW) sound file.
BOOL EndsWithRaw(LPCSTR lpszPath);
