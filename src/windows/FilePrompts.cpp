/*
 * Runs the system's Open and Save dialogs and turns the answer into full paths. A Prompt function
 * sets the button flags, RunOpenDialog shows the dialog, and OpenDialogHook hides buttons, carries
 * out their clicks and, on confirmation, leaves the folder and typed text for SplitFileSpec. Info,
 * Play and Delete work on the names in the dialog's box at the moment of the click, through the
 * same splitter. The flags are shared by all Open dialogs here, so they must be set afresh before
 * each one.
 */
#include "windows/FilePrompts.h"

#include "core/WaveFile.h"
#include "platform/afxwin/WinApp.h"
#include "platform/afxwin/Wnd.h"
#include "platform/user/CommDlg.h"
#include "platform/user/Dialog.h"
#include "filerecords/SoundFileManager.h"
#include "ui/MessageBoxes.h"
#include "ui/MessagePump.h"
#include "ui/PathNames.h"
#include "windows/ChartHost.h"
#include "windows/ChartWnd.h"
#include "windows/DeleteFileDlg.h"
#include "windows/SaveNameChecks.h"
#include "windows/FileInfoDlg.h"
#include "windows/WaveWnd.h"
#include "platform/base/TemporaryChange.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

enum { maxDeleteFiles = 32, openBufferSize = 520, pathBufferSize = 260 };

// Read by the hook procedures; set by the Prompt functions before each dialog.
BOOL g_bHideInfo = FALSE;
BOOL g_bHidePlay = FALSE;
BOOL g_bHideDelete = FALSE;
// Set when the hook saw the confirmation and left the folder and the typed names in the buffers.
BOOL g_bSpecTaken = FALSE;

// "text|patterns|..." as the system's "text\0patterns\0...\0\0"; none gives all files.
std::string SystemFilter(LPCSTR lpszFilter, int& nFilterIndex)
{
  // A missing filter or index 0 also sets the caller's index to 1, because the list made here has
  // just one pair.
  if (!lpszFilter || !*lpszFilter || nFilterIndex == 0) {
    nFilterIndex = 1;
    // The length is passed because the text holds null characters; without it the string would end
    // after the first part.
    return std::string("All files (*.*)\0*.*\0\0", 22);
  }
  std::string s(lpszFilter);
  // The closing bar is optional: "Wave|*.wav" and "Wave|*.wav|" both become "Wave\0*.wav\0\0". The
  // extra null ends the list.
  if (s.back() != '|') s += '|';
  std::replace(s.begin(), s.end(), '|', '\0');
  s += '\0';
  return s;
}

// The folder and the file-name box's text of the dialog the hook sits in, as full paths.
int NamedFiles(HWND hHook, CString* pPaths, int nMax)
{
  // The hook's window is a child of the file dialog, so the folder and name requests go to its
  // parent.
  HWND hDlg = ::GetParent(hHook);
  char folder[openBufferSize] = "";
  char spec[openBufferSize] = "";
  if (CommDlg_OpenSave_GetFolderPath(hDlg, folder, sizeof folder) < 0) return 0;
  if (CommDlg_OpenSave_GetSpec(hDlg, spec, sizeof spec) < 0) return 0;
  return SplitFileSpec(folder, spec, pPaths, nMax, nullptr);
}

// The one existing wave file (by extension) the dialog names, else empty.
CString OneWaveFile(HWND hHook)
{
  // Room for two, so that a second name is noticed: with one slot, NamedFiles would stop at 1 and
  // two selected files would pass for one.
  CString paths[2];
  if (NamedFiles(hHook, paths, 2) != 1) return CString();
  if (GetFileKind(paths[0]) != FILE_KIND_WAV || !FileExists(paths[0])) return CString();
  return paths[0];
}

void FocusFileList(HWND hHook)
{
  HWND hDlg = ::GetParent(hHook);
  // Takes lst2 when the dialog has it, else lst1, so that the keyboard goes back to the files
  // after a button was used.
  HWND hList = ::GetDlgItem(hDlg, lst2);
  if (!hList) hList = ::GetDlgItem(hDlg, lst1);
  if (hList) ::SetFocus(hList);
}

// Places the dialog over the middle of its owner, no further left or up than the screen's origin.
void CenterOverOwner(HWND hDlg)
{
  HWND hOwner = ::GetWindow(hDlg, GW_OWNER);
  RECT rcDlg, rcOwner;
  ::GetWindowRect(hDlg, &rcDlg);
  // Without a visible owner the screen's rectangle stands in, which centres the dialog on the
  // screen.
  if (!hOwner || !::IsWindowVisible(hOwner) || !::GetWindowRect(hOwner, &rcOwner))
    rcOwner = RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  int cx = rcDlg.right - rcDlg.left, cy = rcDlg.bottom - rcDlg.top;
  // The edges' sum less the width, halved, is the centred left edge: an owner from 100 to 500 and
  // a dialog 200 wide give (600 - 200) / 2 = 200.
  int x = std::max(0, int(rcOwner.left + rcOwner.right - cx) / 2);
  int y = std::max(0, int(rcOwner.top + rcOwner.bottom - cy) / 2);
  ::SetWindowPos(hDlg, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void PlayFile(HWND hHook)
{
  CString strPath = OneWaveFile(hHook);
  if (strPath.IsEmpty()) return;
  int nLength = 0;
  {
    // Opened just to learn the length, and closed before the player is given the path. With file
    // errors switched off for this scope, a file that does not open ends the click silently.
    CWaveFile file;
    TemporaryChange<BOOL> quiet(g_bShowFileErrors, FALSE);
    if (!file.Open(strPath, DISKFILE_MODE_READ)) return;
    nLength = file.GetLength();
    file.Close();
  }
  CWaveWnd player;
  player.Play(0, nLength, strPath, CWnd::FromHandle(::GetParent(hHook)), nullptr, TRUE, TRUE, nullptr, FALSE);
}

// The format of the one wave file named, in the file information dialog.
void ShowFileInfo(HWND hHook)
{
  CString strPath = OneWaveFile(hHook);
  if (strPath.IsEmpty()) return;
  CWaveFile file;
  {
    TemporaryChange<BOOL> quiet(g_bShowFileErrors, FALSE);
    if (!file.Open(strPath, DISKFILE_MODE_READ)) return;
  }
  CFileInfoDlg dialog(CWnd::FromHandle(::GetParent(hHook)), file.Header(), strPath, FALSE);
  // The dialog has its own copy of the header by now, so the file is not held open while the user
  // reads.
  file.Close();
  dialog.DoModal();
}

// Asks the delete question for a file that no window shows (and the second one for a protected
// file), then deletes it, saying why when it cannot.
void ConfirmAndDelete(HWND hHook, LPCSTR lpszPath)
{
  // Yes to all skips this question only; the check for a protected file below still runs for each
  // file.
  if (!CDeleteFileDlg::s_bYesToAll) {
    CDeleteFileDlg dialog(CWnd::FromHandle(::GetParent(hHook)));
    dialog.m_strText.Format(LoadProgramString(5032), lpszPath);
    if (dialog.DoModal() != IDOK) return;
  }
  if (!MayTouchProtectedFile(lpszPath, IDS_DELETE_PROTECTED_FILE)) return;
  // The error code is fetched straight after the failed call, before another system call can
  // replace it.
  if (!::DeleteFileA(lpszPath)) TellDeleteFailure(lpszPath, ::GetLastError());
}

// Deletes a wave file through a chart window: the one already showing it, or one opened here for
// the purpose. Only when neither is to be had does the file go through ConfirmAndDelete.
void DeleteWaveFile(HWND hHook, LPCSTR lpszPath)
{
  CChartHost& host = GetChartHost();
  CChartWnd* pChart = host.FindChartByPath(lpszPath);
  if (!pChart) {
    BOOL bValid = FALSE;
    {
      CWaveFile file;
      TemporaryChange<BOOL> quiet(g_bShowFileErrors, FALSE);
      // The trial open asks for write access and a valid header, so a file that fails either never
      // gets a window opened for it. The file is closed again before OpenChart uses the path.
      bValid = file.Open(lpszPath, DISKFILE_MODE_READWRITE) && file.IsHeaderValid();
      file.Close();
    }
    if (bValid) {
      TemporaryChange<BOOL> quiet(g_bShowFileErrors, FALSE);
      pChart = host.OpenChart(lpszPath, FALSE);
    }
    // A file no window can show is still asked about before it goes.
    if (!pChart) {
      ConfirmAndDelete(hHook, lpszPath);
      return;
    }
  }
  // The handle is kept beforehand because DeleteFile may destroy the window, after which pChart
  // must not be used. IsWindow then tells whether a close still has to be sent.
  HWND hChart = pChart->m_hWnd;
  pChart->DeleteFile();
  if (::IsWindow(hChart)) pChart->SendMessage(WM_CLOSE);
}

void DeleteFiles(HWND hHook)
{
  CString paths[maxDeleteFiles];
  // The names are read once, before the first delete, so changes in the dialog during the loop do
  // not alter which files are handled.
  int n = NamedFiles(hHook, paths, maxDeleteFiles);
  // Set even when one name is given, so questions asked from this button use the multiple-files
  // template. The Yes to all answer starts cleared and holds for this one run.
  CDeleteFileDlg::s_bMultipleFiles = TRUE;
  CDeleteFileDlg::s_bYesToAll = FALSE;
  CChartHost& host = GetChartHost();
  for (int i = 0; i < n; ++i) {
    const CString& strPath = paths[i];
    // The host's redraw value is saved and put back around each file, so a step that changes it
    // does not affect the next.
    INT_PTR nSaved = host.GetRedrawToken();
    host.SetRedraw(1);
    switch (GetFileKind(strPath)) {
      case FILE_KIND_WAV:
        DeleteWaveFile(hHook, strPath);
        break;
      case FILE_KIND_SFM:
        // An audio tree has its own question, asked for each tree even after Yes to all.
        if (QuestionBox(LoadProgramString(5294), 0) == IDYES) DeleteAudioTree(strPath);
        break;
      default:
        // The box can hold a typed name that matches no file; such a name is passed over without a
        // question.
        if (FileExists(strPath)) ConfirmAndDelete(hHook, strPath);
        break;
    }
    host.SetRedraw(nSaved);
  }
  // Both flags are program-wide: left set, they would give later deletes the wrong template and no
  // question.
  CDeleteFileDlg::s_bMultipleFiles = FALSE;
  CDeleteFileDlg::s_bYesToAll = FALSE;
  // Empties the name box, which would otherwise still name the deleted files for the next click.
  CommDlg_OpenSave_SetControlText(::GetParent(hHook), edt1, "");
  FocusFileList(hHook);
}

UINT_PTR CALLBACK OpenDialogHook(HWND hHook, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
    case WM_INITDIALOG:
      // The buttons belong to the hook's own template, so they are looked up in hHook and not in
      // its parent.
      if (g_bHideInfo) ::ShowWindow(::GetDlgItem(hHook, IDC_OPEN_INFO), SW_HIDE);
      if (g_bHidePlay) ::ShowWindow(::GetDlgItem(hHook, IDC_OPEN_PLAY), SW_HIDE);
      if (g_bHideDelete) ::ShowWindow(::GetDlgItem(hHook, IDC_OPEN_DELETE), SW_HIDE);
      return TRUE;
    case WM_NOTIFY: {
      auto* pNotify = reinterpret_cast<OFNOTIFYA*>(lParam);
      if (pNotify->hdr.code == CDN_INITDONE) {
        // Centred at this notice because the system has finished arranging the dialog, so its size
        // is final.
        CenterOverOwner(::GetParent(hHook));
      } else if (pNotify->hdr.code == CDN_FILEOK) {
        // The folder and the typed names, split by the caller.
        LPOPENFILENAMEA pofn = pNotify->lpOFN;
        HWND hDlg = ::GetParent(hHook);
        // Replaces the contents of RunOpenDialog's two buffers: the file buffer gets the folder
        // alone, the title buffer the typed text, which may be several quoted names.
        CommDlg_OpenSave_GetFolderPath(hDlg, pofn->lpstrFile, int(pofn->nMaxFile));
        if (pofn->lpstrFileTitle)
          CommDlg_OpenSave_GetSpec(hDlg, pofn->lpstrFileTitle, int(pofn->nMaxFileTitle));
        g_bSpecTaken = pofn->lpstrFileTitle != nullptr;
      }
      // Zero accepts the confirmation; a nonzero answer could keep the dialog open.
      return 0;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_OPEN_INFO:
          ShowFileInfo(hHook);
          FocusFileList(hHook);
          return TRUE;
        case IDC_OPEN_PLAY:
          PlayFile(hHook);
          FocusFileList(hHook);
          return TRUE;
        case IDC_OPEN_DELETE:
          DeleteFiles(hHook);
          return TRUE;
      }
      break;
  }
  return 0;
}

UINT_PTR CALLBACK SaveDialogHook(HWND hHook, UINT message, WPARAM, LPARAM lParam)
{
  if (message == WM_NOTIFY && reinterpret_cast<OFNOTIFYA*>(lParam)->hdr.code == CDN_INITDONE)
    CenterOverOwner(::GetParent(hHook));
  return 0;
}

// Runs an Open dialog with the buttons' hook; the folder and the typed names come back split.
int RunOpenDialog(CWnd* pOwner, LPCSTR lpszTitle, LPCSTR lpszDefExt, LPCSTR lpszInitialDir, LPCSTR lpszFilter,
                  int nFilterIndex, BOOL bMultiple, CString* pPaths, int nMax)
{
  std::string filter = SystemFilter(lpszFilter, nFilterIndex);
  // Zero-filled, because the system takes the file buffer's text as the initial name: empty means
  // none.
  std::vector<char> file(openBufferSize, '\0'), spec(openBufferSize, '\0');
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = pOwner ? pOwner->m_hWnd : nullptr;
  ofn.hInstance = AfxGetResourceHandle();
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = DWORD(nFilterIndex);
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = DWORD(file.size());
  ofn.lpstrFileTitle = spec.data();
  ofn.nMaxFileTitle = DWORD(spec.size());
  ofn.lpstrInitialDir = lpszInitialDir;
  ofn.lpstrTitle = lpszTitle;
  ofn.lpstrDefExt = lpszDefExt;
  ofn.Flags = OFN_HIDEREADONLY | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST |
              OFN_LONGNAMES | OFN_EXPLORER | (bMultiple ? OFN_ALLOWMULTISELECT : 0);
  ofn.lpfnHook = OpenDialogHook;
  ofn.lpTemplateName = MAKEINTRESOURCE(IDD_OPEN_BUTTONS);
  // Without a button to show, the buttons' row would be an empty band under the dialog.
  if (g_bHidePlay && g_bHideInfo && g_bHideDelete) {
    // Only the template goes. The hook stays enabled, so the dialog is still centred and still
    // hands over its folder and names.
    ofn.Flags &= ~DWORD(OFN_ENABLETEMPLATE);
    ofn.lpTemplateName = nullptr;
  }
  // Cleared before each run: a TRUE left from an earlier dialog would make the system's own form
  // be read as a folder and typed text.
  g_bSpecTaken = FALSE;
  BOOL bOk = ::GetOpenFileNameA(&ofn);
  PumpMessages();
  // -1 means cancelled, while 0 means confirmed without a usable name; PromptForOpenFiles tells
  // the two apart.
  if (!bOk) return -1;
  if (g_bSpecTaken) return SplitFileSpec(file.data(), spec.data(), pPaths, nMax, lpszDefExt);
  // Answered without the hook: the system's form, one path or "folder\0name\0name\0\0".
  const char* p = file.data();
  size_t nFirst = std::strlen(p);
  // A second null right after the first string means a single path. Otherwise the first string is
  // the folder and the names follow it.
  if (p[nFirst + 1] == '\0' || !bMultiple) {
    pPaths[0] = p;
    return nMax > 0 && nFirst > 0 ? 1 : 0;
  }
  std::string folder(p);
  if (folder.back() != '/') folder += '/';
  int n = 0;
  // Steps from name to name until the empty one that ends the list: "/a\0x.wav\0y.wav\0\0" gives
  // "/a/x.wav" and "/a/y.wav".
  for (p += nFirst + 1; *p && n < nMax; p += std::strlen(p) + 1) pPaths[n++] = (folder + p).c_str();
  return n;
}

void CopyPath(LPSTR lpszOut, const CString& strPath)
{
  if (!lpszOut) return;
  // strncpy adds no terminator when the text fills the space, hence the next line. A longer path
  // is cut to 259 characters.
  std::strncpy(lpszOut, strPath, pathBufferSize - 1);
  lpszOut[pathBufferSize - 1] = '\0';
}

}  // namespace

int SplitFileSpec(LPCSTR lpszFolder, LPCSTR lpszSpec, CString* pPaths, int nMax, LPCSTR lpszExt)
{
  CString strFolder(lpszFolder ? lpszFolder : "");
  if (strFolder.IsEmpty() || (strFolder.Right(1) != "/" && strFolder.Right(1) != "\\")) strFolder += "/";
  std::string spec(lpszSpec ? lpszSpec : "");
  std::vector<std::string> names;
  if (spec.empty()) return 0;
  // A leading quote means a list: each quoted part is a name, and what lies between the pairs, or
  // after an unmatched quote, is ignored. Without it the whole text is one name, spaces included.
  if (spec[0] == '"') {
    size_t i = 0;
    while (int(names.size()) < nMax) {
      size_t open = spec.find('"', i);
      if (open == std::string::npos) break;
      size_t close = spec.find('"', open + 1);
      if (close == std::string::npos) break;
      names.push_back(spec.substr(open + 1, close - open - 1));
      i = close + 1;
    }
  } else if (nMax > 0) {
    names.push_back(spec);
  }
  int n = 0;
  for (std::string& name : names) {
    if (name.empty()) continue;
    // A full path stays as it is; "." and ".." typed in a name are resolved, as on the command line.
    CString strPath = name[0] == '/' ? CString(name.c_str()) : strFolder + name.c_str();
    // Worked out on the text alone, without looking at the disk: folder "/music" and name
    // "../b.wav" give "/b.wav".
    strPath = std::filesystem::path(std::string(strPath)).lexically_normal().string().c_str();
    size_t slash = name.find_last_of("/\\");
    size_t dot = name.find_last_of('.');
    // A dot counts as an extension only after the last slash: with "wav" given, "v1.2/take" gets
    // ".wav" added, while "take.1" stays as it is. lpszExt comes without its dot.
    if (lpszExt && *lpszExt && (dot == std::string::npos || (slash != std::string::npos && dot < slash)))
      strPath += CString(".") + lpszExt;
    pPaths[n++] = strPath;
  }
  return n;
}

BOOL PromptForOpenFile(LPSTR lpszPath, CWnd* pOwner, LPCSTR lpszTitle, LPSTR lpszPath2, LPCSTR lpszDefExt,
                       LPCSTR lpszInitialDir, LPCSTR lpszFilter, int nFilterIndex, int nButtons)
{
  // The hook reads these while the dialog starts, so they must be set before RunOpenDialog.
  g_bHidePlay = !(nButtons & PROMPT_SHOW_PLAY);
  g_bHideInfo = !(nButtons & PROMPT_SHOW_INFO);
  g_bHideDelete = !(nButtons & PROMPT_SHOW_DELETE);
  CString strTitle = lpszTitle ? CString(lpszTitle) : LoadProgramString(5033);
  CString paths[1];
  int n =
    RunOpenDialog(pOwner, strTitle, lpszDefExt, lpszInitialDir, lpszFilter, nFilterIndex, FALSE, paths, 1);
  // Cancel (-1) and a confirmation without a name (0) both give an empty path here, and FALSE.
  CString strChosen = n > 0 ? paths[0] : CString();
  CopyPath(lpszPath, strChosen);
  CopyPath(lpszPath2, strChosen);
  return n > 0;
}

BOOL PromptForOpenFiles(int* pnCount, CString* pPaths, CWnd* pOwner, LPCSTR lpszTitle, LPCSTR lpszDefExt,
                        LPCSTR lpszInitialDir, LPCSTR lpszFilter, int nFilterIndex, BOOL bShowButtons)
{
  g_bHideInfo = g_bHidePlay = g_bHideDelete = !bShowButtons;
  CString strTitle = lpszTitle ? CString(lpszTitle) : LoadProgramString(5033);
  CString paths[PROMPT_MAX_FILES];
  int n = RunOpenDialog(pOwner, strTitle, lpszDefExt, lpszInitialDir, lpszFilter, nFilterIndex, TRUE, paths,
                        PROMPT_MAX_FILES);
  // Only Cancel fails: a confirmation that yields no name returns TRUE with a count of 0.
  if (n < 0) return FALSE;
  if (pnCount) *pnCount = n;
  for (int i = 0; i < n && pPaths; ++i) pPaths[i] = paths[i];
  return TRUE;
}

BOOL PromptForSaveFile(LPSTR lpszFileTitle, CWnd* pOwner, LPCSTR lpszTitle, LPSTR lpszPath, LPCSTR lpszDefExt,
                       LPCSTR lpszInitialDir, LPCSTR lpszFilter, int nFilterIndex)
{
  // Comes before the structure is filled because it may change nFilterIndex, which is copied
  // there.
  std::string filter = SystemFilter(lpszFilter, nFilterIndex);
  CString strTitle = lpszTitle ? CString(lpszTitle) : LoadProgramString(5035);
  char title[pathBufferSize] = "";
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = pOwner ? pOwner->m_hWnd : nullptr;
  ofn.hInstance = AfxGetResourceHandle();
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = DWORD(nFilterIndex);
  ofn.lpstrFile = lpszPath;
  ofn.nMaxFile = pathBufferSize - 1;
  ofn.lpstrFileTitle = title;
  ofn.nMaxFileTitle = sizeof title;
  ofn.lpstrInitialDir = lpszInitialDir;
  ofn.lpstrTitle = strTitle;
  ofn.lpstrDefExt = lpszDefExt;
  // No flag asks for an existing file or for an overwrite question, so new and existing names are
  // accepted alike.
  ofn.Flags =
    OFN_HIDEREADONLY | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_PATHMUSTEXIST | OFN_LONGNAMES | OFN_EXPLORER;
  ofn.lpfnHook = SaveDialogHook;
  ofn.lpTemplateName = MAKEINTRESOURCE(IDD_SAVE_CHILD);
  BOOL bOk = ::GetSaveFileNameA(&ofn);
  PumpMessages();
  if (!bOk) return FALSE;
  // The title is collected in a local buffer and copied only on success, so Cancel leaves the
  // caller's text as it was.
  if (lpszFileTitle) std::strcpy(lpszFileTitle, title);
  return TRUE;
}
