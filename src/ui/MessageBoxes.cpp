/*
 * Builds box texts from string ids, file names and error codes, and shows them through
 * AppMessageBox, which applies the hook, owner and caption. The failure boxes take their cause
 * from the thread's last error, so call them before anything else can change it. They read it
 * before loading strings for the same reason. OtherCauseId maps a code to a string id, and
 * WithCause and WithFolderCause append the words.
 */
#include "ui/MessageBoxes.h"

#include "platform/afxwin/WinApp.h"
#include "platform/base/Files.h"
#include "platform/base/System.h"
#include "platform/mm/WaveApi.h"
#include "platform/user/MessageBox.h"
#include "resources/ProgramResources.h"
#include "resources/resource.h"

namespace {

void (*g_pfnBeforeMessageBox)() = nullptr;

// The window a box belongs to: the active window, else the main window. The box disables it
// while it is up.
HWND BoxOwner()
{
  // Covers the calling thread's windows only; it is null when none of them is active.
  if (HWND hActive = ::GetActiveWindow()) return hActive;
  CWnd* pMain = AfxGetMainWnd();
  return pMain ? pMain->m_hWnd : nullptr;
}

// The program's framework message box: modal, owned, with the program's caption.
int AppMessageBox(LPCSTR lpszText, UINT nType)
{
  // Runs before BoxOwner is asked, so the owner is chosen from the windows as the hook leaves
  // them.
  if (g_pfnBeforeMessageBox) g_pfnBeforeMessageBox();
  CString strCaption = LoadProgramString(IDS_APP_CAPTION);
  return MessageBoxA(BoxOwner(), lpszText ? lpszText : "", strCaption, nType);
}

}  // namespace

void SetBeforeMessageBoxProc(void (*pfn)())
{
  g_pfnBeforeMessageBox = pfn;
}

CString LoadProgramString(UINT nID)
{
  OrvaLoadProgramResources();
  CString s;
  s.LoadString(nID);
  return s;
}

int ErrorBox(LPCSTR lpszText)
{
  return AppMessageBox(lpszText, MB_ICONSTOP);
}

int ErrorBoxId(UINT nID)
{
  AppMessageBox(LoadProgramString(nID), MB_ICONSTOP);
  return 0;
}

namespace {

// The text, then the file's name on a line of its own when there is one.
CString WithFileName(const CString& strText, LPCSTR lpszFile)
{
  return lpszFile && *lpszFile ? strText + "\n" + lpszFile : strText;
}

}  // namespace

namespace {

// The words for a failure's cause that is neither a full disk nor an unknown one (0 for those).
UINT OtherCauseId(DWORD dwError)
{
  if (IsWriteRefused(dwError)) return IDS_ACCESS_DENIED;
  const struct {
    DWORD dwError;
    UINT nID;
  } causes[] = {{ERROR_DIRECTORY, IDS_IS_FOLDER},
                {ERROR_CANT_RESOLVE_FILENAME, IDS_LINK_LOOP},
                {ERROR_FILE_TOO_LARGE, IDS_FILE_SIZE_LIMIT}};
  for (const auto& cause : causes)
    if (dwError == cause.dwError) return cause.nID;
  return 0;
}

}  // namespace

int NamedErrorBoxId(UINT nID, LPCSTR lpszFile)
{
  ErrorBox(WithFileName(LoadProgramString(nID), lpszFile));
  return 0;
}

int WriteFailureBoxId(UINT nID, LPCSTR lpszFile)
{
  const UINT nCause = OtherCauseId(::GetLastError());
  if (nCause && lpszFile && *lpszFile) {
    // As the file layer words a failed write: the file, then the cause.
    CString text;
    text.Format(LoadProgramString(IDS_ERROR_WRITING_FILE), lpszFile);
    ErrorBox(text + "\n" + LoadProgramString(nCause));
  } else {
    // A full disk has no id from OtherCauseId, so it ends here with the text nID.
    ErrorBox(WithFileName(LoadProgramString(nCause ? nCause : nID), lpszFile));
  }
  return 0;
}

int ReplaceFailureBoxId(UINT nID, LPCSTR lpszFile)
{
  const DWORD dwError = ::GetLastError();
  // Nothing has touched the last error yet, so WriteFailureBoxId reads the same code again.
  if (!IsWriteRefused(dwError)) return WriteFailureBoxId(nID, lpszFile);
  CString text;
  text.Format(LoadProgramString(IDS_ERROR_WRITING_FILE), lpszFile);
  ErrorBox(WithFolderCause(text, dwError, lpszFile));
  return 0;
}

int FileFailureBoxId(UINT nID, LPCSTR lpszFile)
{
  const DWORD dwError = ::GetLastError();
  ErrorBox(WithCause(WithFileName(LoadProgramString(nID), lpszFile), dwError));
  return 0;
}

BOOL IsWriteRefused(DWORD dwError)
{
  return dwError == ERROR_ACCESS_DENIED || dwError == ERROR_WRITE_PROTECT;
}

BOOL IsDiskFull(DWORD dwError)
{
  return dwError == ERROR_DISK_FULL || dwError == ERROR_HANDLE_DISK_FULL;
}

CString WithCause(const CString& strText, DWORD dwError)
{
  if (IsDiskFull(dwError)) return strText + "\n" + LoadProgramString(IDS_DISK_FULL);
  if (UINT nCause = OtherCauseId(dwError)) return strText + "\n" + LoadProgramString(nCause);
  return strText;
}

CString WithFolderCause(const CString& strText, DWORD dwError, LPCSTR lpszPath, LPCSTR lpszOtherPath)
{
  if (!IsWriteRefused(dwError)) return WithCause(strText, dwError);
  // The order of the arguments decides which folder is named when neither may be written; a null
  // path is skipped.
  for (LPCSTR lpsz : {lpszPath, lpszOtherPath}) {
    std::string folder;
    if (lpsz) OrvaSplitPath(lpsz, &folder, nullptr, nullptr);
    // Drops the trailing slash, so "/music/" becomes "/music", but keeps the root "/" whole.
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // Mode 2 asks for write permission. A bare file name has no folder part and is tested as ".",
    // the current directory. A writable folder cannot be the cause, so the loop goes on to the
    // next path.
    if (!lpsz || _access(folder.empty() ? "." : folder.c_str(), 2) == 0) continue;
    CString strCause;
    strCause.Format(LoadProgramString(IDS_FOLDER_ACCESS_DENIED), folder.empty() ? "." : folder.c_str());
    return strText + "\n" + strCause;
  }
  // No folder explains the refusal, so the plain access-denied words are used.
  return WithCause(strText, dwError);
}

int InfoBox(LPCSTR lpszText)
{
  return AppMessageBox(lpszText, MB_ICONINFORMATION);
}

void InfoBoxId(UINT nID)
{
  AppMessageBox(LoadProgramString(nID), MB_ICONINFORMATION);
}

int QuestionBox(LPCSTR lpszText, UINT nFlags)
{
  return AppMessageBox(lpszText, nFlags | MB_YESNO | MB_ICONQUESTION);
}

int QuestionBoxId(UINT nID, UINT nFlags)
{
  return AppMessageBox(LoadProgramString(nID), nFlags | MB_YESNO | MB_ICONQUESTION);
}

int NamedQuestionBoxId(UINT nID, LPCSTR lpszFile, UINT nFlags)
{
  return QuestionBox(WithFileName(LoadProgramString(nID), lpszFile), nFlags);
}

int ChoiceBox(LPCSTR lpszText, UINT nType)
{
  return AppMessageBox(lpszText, nType);
}

void MciErrorBox(DWORD dwError)
{
  // Starts empty, so a code the system has no text for shows an empty box instead of stray bytes.
  char szText[256] = "";
  mciGetErrorStringA(dwError, szText, sizeof(szText));
  AppMessageBox(szText, MB_ICONSTOP);
}

namespace {

OSVERSIONINFOA GetVersionInfo()
{
  OSVERSIONINFOA info = {};
  // GetVersionExA needs the size filled in beforehand. If the call fails, the other fields stay
  // zero and both tests below answer FALSE.
  info.dwOSVersionInfoSize = sizeof(info);
  GetVersionExA(&info);
  return info;
}

}  // namespace

BOOL IsNewShell()
{
  // Version 3.51 fails this test and 4.0 passes.
  return GetVersionInfo().dwMajorVersion > 3;
}

BOOL IsWindowsNT()
{
  return GetVersionInfo().dwPlatformId == VER_PLATFORM_WIN32_NT;
}
