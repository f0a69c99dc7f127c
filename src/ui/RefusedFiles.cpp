/*
 * Moves a damaged file aside and words the outcome for the user.
 */
#include "ui/RefusedFiles.h"

#include "platform/base/Files.h"
#include "resources/resource.h"
#include "ui/MessageBoxes.h"

CKeptFile KeepRefusedFile(LPCSTR lpszPath)
{
  CKeptFile kept;
  kept.strBackup = CString(lpszPath) + ".bak";
  kept.bKept = ::MoveFileExA(lpszPath, kept.strBackup, MOVEFILE_REPLACE_EXISTING);
  // Read straight after the move, before the string calls below can overwrite the thread's last
  // error.
  const DWORD dwError = kept.bKept ? 0 : ::GetLastError();
  CString strText;
  strText.Format(LoadProgramString(kept.bKept ? IDS_REFUSED_FILE_KEPT : IDS_REFUSED_FILE_NOT_KEPT),
                 (LPCSTR)kept.strBackup);
  kept.strSentence = kept.bKept ? strText : WithCause(strText, dwError);
  return kept;
}
