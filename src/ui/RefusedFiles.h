// A library of the program folder that was refused whole or in part (damaged) is kept beside under
// the name "<file>.bak" before anything is written in its place: the user's only copy of what the
// damage left is never rewritten unasked.
#pragma once

#include "platform/afx/String.h"
#include "platform/base/WinTypes.h"

struct CKeptFile {
  BOOL bKept = FALSE;  // the file now lives under strBackup; FALSE: it is still where it was
  CString strBackup;
  CString strSentence;  // for the message that names the damage: where the file went, or why not
};

// Renames the file to "<file>.bak", replacing an older backup. When that fails, the caller must
// leave the file as it is (its sentence says so).
CKeptFile KeepRefusedFile(LPCSTR lpszPath);
