/*
 * Builds, throws and describes the framework's exceptions. Error codes from the system or errno
 * are reduced to a cause by OsErrorToException, and the AfxThrow functions throw a pointer to an
 * object that carries it. GetErrorMessage later turns the cause into text by using it as an index
 * into a table, and ReportError passes that text to the installed report procedure or to stderr.
 */
#include "platform/afx/Exception.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/base/Handle.h"

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CUserException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)

namespace {

// Shared by every ReportError call; null selects the stderr output.
AFX_REPORT_PROC g_pfnReport = nullptr;

// Copies text into the caller's buffer, cut to nMaxError - 1 characters and always terminated. A
// cut text still returns TRUE; only a null or zero-sized buffer returns FALSE.
BOOL CopyMessage(const CString& text, LPSTR lpszError, UINT nMaxError)
{
  if (!lpszError || nMaxError == 0) return FALSE;
  std::snprintf(lpszError, nMaxError, "%s", (LPCSTR)text);
  return TRUE;
}

// The text of a cause about a named file: texts[cause] with the file's name, texts[generic] for a cause
// outside [0, nCount).
template <size_t N>
BOOL CopyFileCauseMessage(const char* const (&texts)[N], int cause, int generic, const CString& strFileName,
                          LPSTR lpszError, UINT nMaxError)
{
  // The bound is the size of the table: with the 15 file texts, causes 0 to 14 are used as they
  // are, while 15 or -1 become generic.
  if (cause < 0 || cause >= int(N)) cause = generic;
  CString name = strFileName.IsEmpty() ? CString("an unnamed file") : strFileName;
  CString text;
  // A text without %s, such as the one for cause 0, simply ignores the name.
  text.Format(texts[cause], (LPCSTR)name);
  return CopyMessage(text, lpszError, nMaxError);
}

}  // namespace

void AfxSetReportErrorProc(AFX_REPORT_PROC pfn)
{
  g_pfnReport = pfn;
}

void CException::Delete()
{
  // An object with the flag off survives this call, as one that was not made with new must. After
  // a real delete the caller may not touch the pointer again.
  if (m_bAutoDelete) delete this;
}

// The base class has no text of its own: it empties the buffer, so the caller never reads stale
// characters, and returns FALSE, which sends ReportError to its fallbacks.
BOOL CException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext)
{
  if (pnHelpContext) *pnHelpContext = 0;
  if (lpszError && nMaxError) *lpszError = 0;
  return FALSE;
}

int CException::ReportError(UINT nType, UINT nMessageID)
{
  char text[512];
  CString strText;
  // The exception's own text comes first, then the string resource nMessageID, then a fixed
  // sentence. The buffer limits the first to 511 characters.
  if (GetErrorMessage(text, sizeof(text)))
    strText = text;
  else if (nMessageID)
    strText.LoadString(nMessageID);
  else
    strText = "An unsupported operation was attempted.";
  // The procedure's result becomes the return value; without a procedure the answer is 1.
  if (g_pfnReport) return g_pfnReport(strText, nType);
  std::fprintf(stderr, "%s\n", (LPCSTR)strText);
  return 1;
}

BOOL CMemoryException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext)
{
  if (pnHelpContext) *pnHelpContext = 0;
  return CopyMessage("Out of memory.", lpszError, nMaxError);
}

BOOL CNotSupportedException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext)
{
  if (pnHelpContext) *pnHelpContext = 0;
  return CopyMessage("An unsupported operation was attempted.", lpszError, nMaxError);
}

CFileException::CFileException(int cause, LONG lOsError, LPCSTR lpszArchiveName)
    : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszArchiveName)
{
}

BOOL CFileException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext)
{
  if (pnHelpContext) *pnHelpContext = 0;
  // Indexed by m_cause, so the order must follow the numbering of the cause constants; a text
  // added in the middle would shift the meaning of those after it.
  static const char* const texts[] = {
    "No error occurred.",
    "An unspecified error occurred while accessing %s.",
    "%s was not found.",
    "%s contains an invalid path.",
    "%s could not be opened because there are too many open files.",
    "Access to %s was denied.",
    "An unsupported operation was attempted on %s.",
    "%s could not be removed because it is the current directory.",
    "%s could not be created because the directory is full.",
    "Seek failed on %s.",
    "A hardware I/O error was reported while accessing %s.",
    "A sharing violation occurred while accessing %s.",
    "A locking violation occurred while accessing %s.",
    "Disk full while accessing %s.",
    "An attempt was made to access %s past its end.",
  };
  return CopyFileCauseMessage(texts, m_cause, generic, m_strFileName, lpszError, nMaxError);
}

// Several system codes share one cause, so the mapping can't be reversed. ThrowOsError therefore
// passes the original code along with the cause.
int CFileException::OsErrorToException(LONG lOsError)
{
  switch (lOsError) {
    case NO_ERROR:
      return none;
    case ERROR_FILE_NOT_FOUND:
      return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return badPath;
    case ERROR_TOO_MANY_OPEN_FILES:
      return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return accessDenied;
    case ERROR_INVALID_HANDLE:
      return invalidFile;
    case ERROR_DIR_NOT_EMPTY:
      return removeCurrentDir;
    case ERROR_CANNOT_MAKE:
      return directoryFull;
    case ERROR_NEGATIVE_SEEK:
      return badSeek;
    case ERROR_GEN_FAILURE:
      return hardIO;
    case ERROR_SHARING_VIOLATION:
      return sharingViolation;
    case ERROR_LOCK_VIOLATION:
      return lockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return diskFull;
    case ERROR_HANDLE_EOF:
      return endOfFile;
    default:
      return generic;
  }
}

int CFileException::ErrnoToException(int nErrno)
{
  // Going through the Win32 code keeps a single table of causes for both kinds of error.
  return OsErrorToException((LONG)OrvaErrnoToWin32(nErrno));
}

void CFileException::ThrowOsError(LONG lOsError, LPCSTR lpszFileName)
{
  // Code 0 returns normally, so callers can pass on a result without testing it first.
  if (lOsError != 0) AfxThrowFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

void CFileException::ThrowErrno(int nErrno, LPCSTR lpszFileName)
{
  // The exception records the translated Win32 code, not the errno value, so m_lOsError has one
  // numbering whichever function threw.
  if (nErrno != 0)
    AfxThrowFileException(ErrnoToException(nErrno), (LONG)OrvaErrnoToWin32(nErrno), lpszFileName);
}

CArchiveException::CArchiveException(int cause, LPCSTR lpszArchiveName)
    : m_cause(cause), m_strFileName(lpszArchiveName)
{
}

BOOL CArchiveException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext)
{
  if (pnHelpContext) *pnHelpContext = 0;
  // Also indexed by cause: 3, the endOfFile that CArchive's ReadValue throws, picks the unexpected
  // end of file text.
  static const char* const texts[] = {
    "No error occurred.",
    "An unexpected error occurred while reading %s.",
    "Tried to write to %s while it was open for loading.",
    "An unexpected end of file was encountered while reading %s.",
    "Tried to read from %s while it was open for storing.",
    "%s has an invalid format.",
    "%s contains an unexpected object.",
    "%s contains an incorrect schema.",
  };
  return CopyFileCauseMessage(texts, m_cause, generic, m_strFileName, lpszError, nMaxError);
}

void AfxThrowMemoryException()
{
  // Thrown without allocating: memory is what is missing.
  static CMemoryException s_memoryException(FALSE);
  // Every throw hands out this same object, so it must never be deleted.
  throw &s_memoryException;
}

void AfxThrowNotSupportedException()
{
  // The language frees only the thrown pointer, not the object behind it; whoever catches it and
  // does not rethrow releases it with Delete(). The throwing functions below work the same way.
  throw new CNotSupportedException;
}

void AfxThrowUserException()
{
  throw new CUserException;
}

void AfxThrowFileException(int cause, LONG lOsError, LPCSTR lpszFileName)
{
  throw new CFileException(cause, lOsError, lpszFileName);
}

void AfxThrowArchiveException(int cause, LPCSTR lpszArchiveName)
{
  throw new CArchiveException(cause, lpszArchiveName);
}
