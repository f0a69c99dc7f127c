// The running copies' hold on the temporary folder. Each copy of the program keeps a shared lock on
// the folder itself while it may have temporary files there; the kernel drops it when the copy ends,
// however it ends. A copy that starts while no other holds the folder knows that the
// program's temporary files left there belong to a copy that was killed, and deletes them.
#pragma once

#include "platform/afx/String.h"

class CTempFolderLock {
 public:
  // Takes this process's shared lock on the folder, once per folder for the life of the process.
  // Any thread. FALSE when the folder cannot be locked (temporary files are still made).
  static BOOL Hold(LPCSTR lpszFolder);
  // When no other running copy holds the folder, deletes the program's temporary files in it and
  // returns how many, but for the undo copies of unfinished edits whose marks still stand
  // (CWorkRecords); else deletes nothing and returns 0. Then holds the folder. Call before this
  // process makes temporary files there.
  static int RemoveStale(LPCSTR lpszFolder);
  // TRUE for a name the program gives its temporary files, directly in the folder: "orv" and four
  // hex digits, then an extension or none.
  static BOOL IsTempName(LPCSTR lpszPath, LPCSTR lpszFolder);
  // The same for a name in whatever folder it lies.
  static BOOL IsTempFile(LPCSTR lpszPath);
};
