// Undo files (a byte copy of a document beside it, extension "und") and the replacement of one file by
// another.
#pragma once

#include "platform/afx/String.h"

// The document's path with what follows the last '.' of its name replaced by "und" (".und" appended
// when the name has no '.').
CString MakeUndoFileName(LPCSTR lpszDocument);
// Copies the source to the document's undo file, asking first when one exists. 0 done, 1 nothing copied.
int CreateUndoFile(LPCSTR lpszDocument, LPCSTR lpszSource);
// Copies the document's undo file over the destination. 0 done, 1 nothing copied (told why).
int OpenUndoFile(LPCSTR lpszDocument, LPCSTR lpszDestination);
// Puts the from file in the place of the to file: a rename over it, or a copy and a delete across file
// systems. The to file is never deleted first; a failure is shown and gives FALSE with both files kept.
BOOL ReplaceFile(LPCSTR lpszFrom, LPCSTR lpszTo);
