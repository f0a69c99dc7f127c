/*
 * Keeps a document's undo copy under a path worked out from the document's own path, and moves one
 * file over another; the copying functions pass on the result of CopyFileWithProgress, so 0 means
 * copied.
 */
#include "filerecords/UndoFiles.h"

#include <algorithm>

#include "platform/base/Files.h"
#include "platform/user/MessageBox.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"
#include "fileui/FileCopies.h"
#include "resources/resource.h"

CString MakeUndoFileName(LPCSTR lpszDocument)
{
  CString strPath = lpszDocument ? lpszDocument : "";
  int nDot = strPath.ReverseFind('.');
  int nSlash = std::max(strPath.ReverseFind('/'), strPath.ReverseFind('\\'));
  // A dot before the last slash belongs to a folder: "/a.b/song" has its dot at 2 and its slash at
  // 4, so it becomes "/a.b/song.und".
  if (nDot < 0 || nDot < nSlash) return strPath + ".und";
  return strPath.Left(nDot + 1) + "und";
}

int CreateUndoFile(LPCSTR lpszDocument, LPCSTR lpszSource)
{
  CString strUndo = MakeUndoFileName(lpszDocument);
  if (FileExists(strUndo) && QuestionBoxId(5091, 0) != IDYES) return 1;
  return CopyFileWithProgress(lpszSource, strUndo);
}

int OpenUndoFile(LPCSTR lpszDocument, LPCSTR lpszDestination)
{
  CString strUndo = MakeUndoFileName(lpszDocument);
  if (!FileExists(strUndo)) {
    ErrorBoxId(5092);
    return 1;
  }
  return CopyFileWithProgress(strUndo, lpszDestination);
}

BOOL ReplaceFile(LPCSTR lpszFrom, LPCSTR lpszTo)
{
  const BOOL bReplacing = FileExists(lpszTo);
  if (::MoveFileExA(lpszFrom, lpszTo, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) return TRUE;
  // Taken before the text is built, as later calls may reset the last error.
  const DWORD dwError = ::GetLastError();
  CString strText;
  if (bReplacing)
    strText.Format("Cannot replace the file %s by %s.", lpszTo, lpszFrom);
  else
    strText.Format(LoadProgramString(IDS_CANT_RENAME_FILE), lpszFrom, lpszTo);
  ErrorBox(WithFolderCause(strText, dwError, lpszTo, lpszFrom));
  return FALSE;
}
