// The presenter-independent part of the common file dialogs: paths, checks and result buffers.
#include "platform/user/CommDlg.h"
#include "platform/base/Files.h"
#include "platform/user/MessageBox.h"
#include "platform/gdi/Surface.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

// The presenters are shared by the whole process. While one is null, its dialog behaves as if the
// user had cancelled.
ORVA_FILE_DIALOG_PROC g_presenter = nullptr;
ORVA_CHOOSECOLOR_PROC g_colorPresenter = nullptr;
ORVA_PRINTDLG_PROC g_printPresenter = nullptr;
ORVA_FOLDER_DIALOG_PROC g_folderPresenter = nullptr;
// The script currently answering; older ones are linked through m_pPrevious.
COrvaCommonDialogScript* g_script = nullptr;
// Kept per thread and cleared when a file, colour or print dialog starts, so that after FALSE a
// zero means cancelled and anything else a failure.
thread_local DWORD t_error = 0;

// Counts a shown dialog and takes the next scripted answer for it, if there is one.
template <typename T>
bool TakeAnswer(std::deque<T>& answers, int& nShown, T* pAnswer)
{
  // Counted before the queue is looked at, so a dialog for which no answer was left still shows up
  // in the count.
  nShown++;
  if (answers.empty()) return false;
  *pAnswer = answers.front();
  answers.pop_front();
  return true;
}

bool IsAbsolute(const std::string& name)
{
  return !name.empty() && (name[0] == '/' || name[0] == '\\');
}

std::string Join(const std::string& folder, const std::string& name)
{
  // An absolute name replaces the folder altogether; otherwise a separator is added only if the
  // folder lacks one.
  if (IsAbsolute(name) || folder.empty()) return name;
  std::string path = folder;
  if (path.back() != '/' && path.back() != '\\') path += '/';
  return path + name;
}

// The position of the name part and of its extension ('.' excluded; the end when there is none).
size_t NameStart(const std::string& path)
{
  // Both separators count: "/a/b.txt" gives 3, "b.txt" gives 0, and a path ending in a separator
  // gives its length, which means an empty name.
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? 0 : slash + 1;
}

bool HasExtension(const std::string& path)
{
  // Searching from the name on keeps a dot in a folder from counting: "/a.d/file" has no
  // extension. A name that begins with a dot does count as having one.
  return path.find('.', NameStart(path)) != std::string::npos;
}

bool Exists(const std::string& path, bool folder)
{
  DWORD a = GetFileAttributesA(path.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return false;
  return folder ? (a & FILE_ATTRIBUTE_DIRECTORY) != 0 : (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string Format(const char* pattern, const std::string& path)
{
  // Longer messages are cut at 1023 characters. The path is an argument and not part of the
  // pattern, so a percent sign in it is printed as it stands.
  char text[1024];
  std::snprintf(text, sizeof text, pattern, path.c_str());
  return text;
}

// What a name that is no file to open is: a folder, a loop of links, or nothing.
const char* MissingFilePattern(const std::string& path)
{
  if (Exists(path, true)) return "%s\nThis is a folder, not a file.\nPlease choose a file.";
  // Reads the error left by the attribute query inside Exists just above, so no other system call
  // may come between the two.
  if (::GetLastError() == ERROR_CANT_RESOLVE_FILENAME)
    return "%s\nThe name leads through a loop of symbolic links.\nPlease verify the correct file name was "
           "given.";
  return "%s\nFile not found.\nPlease verify the correct file name was given.";
}

// Checks an answer's paths; FALSE (after telling the user) sends the user back to the dialog.
bool Acceptable(LPOPENFILENAMEA ofn, BOOL bSave, const std::vector<std::string>& paths, HWND hOwner)
{
  // Skips everything below, the question about overwriting included.
  if (ofn->Flags & OFN_NOVALIDATE) return true;
  const char* caption = ofn->lpstrTitle ? ofn->lpstrTitle : bSave ? "Save As" : "Open";
  for (const std::string& path : paths) {
    std::string folder = path.substr(0, NameStart(path));
    // Either flag requires the folder to exist. A bare name has no folder part and skips this
    // test.
    if ((ofn->Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !folder.empty() && !Exists(folder, true)) {
      MessageBoxA(hOwner,
                  Format("%s\nPath does not exist.\nPlease verify the correct path was given.", path).c_str(),
                  caption, MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    if ((ofn->Flags & OFN_FILEMUSTEXIST) && !Exists(path, false)) {
      MessageBoxA(hOwner, Format(MissingFilePattern(path), path).c_str(), caption,
                  MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    // Any reply other than Yes, closing the box included, sends the user back to the dialog.
    if (bSave && (ofn->Flags & OFN_OVERWRITEPROMPT) && Exists(path, false) &&
        MessageBoxA(hOwner, Format("%s already exists.\nDo you want to replace it?", path).c_str(), caption,
                    MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
      return false;
  }
  return true;
}

// Copies text (with its terminator, or the list's double terminator) into the caller's buffer.
bool Store(LPOPENFILENAMEA ofn, const std::string& bytes)
{
  // The bytes already include their terminators, so a path of 9 characters needs a buffer of 10.
  // If the buffer is too small, its first two bytes receive the needed size, low byte first: 300
  // is stored as 0x2C, 0x01.
  if (!ofn->lpstrFile || bytes.size() > ofn->nMaxFile) {
    t_error = FNERR_BUFFERTOOSMALL;
    if (ofn->lpstrFile && ofn->nMaxFile >= 2) {
      ofn->lpstrFile[0] = char(bytes.size() & 0xFF);
      ofn->lpstrFile[1] = char((bytes.size() >> 8) & 0xFF);
    }
    return false;
  }
  std::memcpy(ofn->lpstrFile, bytes.data(), bytes.size());
  return true;
}

BOOL Run(LPOPENFILENAMEA ofn, BOOL bSave)
{
  t_error = 0;
  if (!ofn || ofn->lStructSize == 0) {
    t_error = CDERR_STRUCTSIZE;
    return FALSE;
  }
  for (;;) {
    // Fresh for each round, so nothing of a refused answer carries over. If no presenter fills it
    // in, its list of names is empty and the call ends as a cancel.
    ORVA_FILE_DIALOG_ANSWER answer;
    if (g_presenter) g_presenter(ofn, bSave, &answer);
    if (!answer.bOk || answer.names.empty()) return FALSE;
    // The presenter has already written the result into the caller's structure, so storing it
    // again is skipped.
    if (answer.bStored) return TRUE;
    int stored = OrvaFileDialogStore(ofn, bSave, answer, ofn->hwndOwner);
    // 0 shows the dialog again, 1 is success, and -1 ends with FALSE while t_error tells why.
    if (stored != 0) return stored > 0;
  }
}

}  // namespace

// Turns an answer into the caller's result fields. Returns 1 when stored, 0 when the answer was
// refused and the dialog should go on, and -1 when the buffer is too small.
int OrvaFileDialogStore(LPOPENFILENAMEA ofn, BOOL bSave, const ORVA_FILE_DIALOG_ANSWER& answer, HWND hOwner)
{
  std::vector<std::string> paths;
  for (const std::string& name : answer.names) {
    // A name typed with "." or ".." gives the path it leads to, as a name chosen in the list does.
    std::string path = std::filesystem::path(Join(answer.folder, name)).lexically_normal().string();
    // "report" with a default extension of "txt" becomes "report.txt". This comes before the
    // checks, so the existence and overwrite tests see the final name.
    if (ofn->lpstrDefExt && *ofn->lpstrDefExt && !HasExtension(path))
      path += std::string(".") + ofn->lpstrDefExt;
    paths.push_back(path);
  }
  if (paths.empty()) return 0;
  // Nothing in the caller's structure has been written yet, so a refused answer leaves it as it
  // was.
  if (!Acceptable(ofn, bSave, paths, hOwner)) return 0;
  if (answer.nFilterIndex) ofn->nFilterIndex = answer.nFilterIndex;
  if (answer.bReadOnly)
    ofn->Flags |= OFN_READONLY;
  else
    ofn->Flags &= ~OFN_READONLY;
  // A single name is returned as a plain full path even when several were allowed, so callers must
  // handle both forms.
  bool multi = (ofn->Flags & OFN_ALLOWMULTISELECT) && paths.size() > 1;
  std::string bytes;
  if (!multi) {
    bytes = paths.front() + '\0';
    size_t name = NameStart(paths.front());
    // For "/a/b.tar.gz" the name starts at 3 and the extension at 9, after the last dot. Without a
    // dot in the name, the extension offset points at the terminator.
    size_t lastDot = paths.front().rfind('.');
    ofn->nFileOffset = WORD(name);
    ofn->nFileExtension =
      WORD(lastDot != std::string::npos && lastDot >= name ? lastDot + 1 : paths.front().size());
  } else {
    // The folder of the first name, then every name relative to it.
    std::string folder = paths.front().substr(0, NameStart(paths.front()));
    // Drops the trailing separator but keeps the root folder "/" whole.
    if (folder.size() > 1) folder.pop_back();
    bool explorer = (ofn->Flags & OFN_EXPLORER) != 0;
    // For b.txt and c.txt in /a, the Explorer style gives "/a", "b.txt" and "c.txt", each ended by
    // a zero, with one more zero closing the list. The older style gives "/a b.txt c.txt". The
    // first name starts at 3 either way.
    bytes = folder;
    for (const std::string& p : paths) {
      bytes += explorer ? '\0' : ' ';
      bytes += p.substr(NameStart(p));
    }
    bytes += '\0';
    if (explorer) bytes += '\0';
    ofn->nFileOffset = WORD(folder.size() + 1);
    ofn->nFileExtension = 0;
  }
  // Leaving here keeps the process's current folder and the title buffer unchanged.
  if (!Store(ofn, bytes)) return -1;
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0 && !multi) {
    std::string title = paths.front().substr(NameStart(paths.front()));
    // A title that doesn't fit is cut to leave room for the terminator; unlike the path, this is
    // no error.
    size_t n = std::min<size_t>(title.size(), ofn->nMaxFileTitle - 1);
    std::memcpy(ofn->lpstrFileTitle, title.data(), n);
    ofn->lpstrFileTitle[n] = 0;
  }
  // The dialog leaves the current folder at the folder of the file chosen.
  if (!(ofn->Flags & OFN_NOCHANGEDIR)) {
    std::string folder = paths.front().substr(0, NameStart(paths.front()));
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
    }
  }
  return 1;
}

BOOL GetOpenFileNameA(LPOPENFILENAMEA lpofn)
{
  return Run(lpofn, FALSE);
}

BOOL GetSaveFileNameA(LPOPENFILENAMEA lpofn)
{
  return Run(lpofn, TRUE);
}

DWORD CommDlgExtendedError()
{
  return t_error;
}

short GetFileTitleA(LPCSTR lpszFile, LPSTR lpszTitle, WORD cchSize)
{
  if (!lpszFile) return -1;
  std::string path = lpszFile;
  std::string title = path.substr(NameStart(path));
  if (title.empty()) return -1;
  // A positive result is the size needed, terminator included: "/a/b.txt" needs 6. Zero means
  // copied, and -1 means there is no name, as for a path ending in a separator.
  if (!lpszTitle || cchSize <= title.size()) return short(title.size() + 1);
  std::memcpy(lpszTitle, title.c_str(), title.size() + 1);
  return 0;
}

ORVA_FILE_DIALOG_PROC OrvaSetFileDialogProc(ORVA_FILE_DIALOG_PROC pfn)
{
  // The previous presenter is returned so that the caller can put it back, as the script's
  // destructor does.
  ORVA_FILE_DIALOG_PROC old = g_presenter;
  g_presenter = pfn;
  return old;
}

BOOL ChooseColorA(LPCHOOSECOLORA lpcc)
{
  t_error = 0;
  if (!lpcc || lpcc->lStructSize == 0) {
    t_error = CDERR_STRUCTSIZE;
    return FALSE;
  }
  // Gives the presenter its starting colour: the caller's own with CC_RGBINIT, otherwise black.
  COLORREF color = (lpcc->Flags & CC_RGBINIT) ? lpcc->rgbResult : 0;
  if (!g_colorPresenter || !g_colorPresenter(lpcc, &color)) return FALSE;
  // A COLORREF has its three components in the low 24 bits; the top byte is cleared.
  lpcc->rgbResult = color & 0x00FFFFFF;
  return TRUE;
}

BOOL PrintDlgA(LPPRINTDLGA lppd)
{
  t_error = 0;
  if (!lppd || lppd->lStructSize == 0) {
    t_error = CDERR_STRUCTSIZE;
    return FALSE;
  }
  std::string path;
  if (!g_printPresenter || !g_printPresenter(lppd, &path)) return FALSE;
  bool setup = (lppd->Flags & PD_PRINTSETUP) != 0;
  // Printing needs a path for its output; the setup form only changes settings and may leave it
  // empty.
  if (path.empty() && !setup) return FALSE;
  // Both flags produce the same kind of device context, which is handed to the caller in hDC.
  if (!setup && (lppd->Flags & (PD_RETURNDC | PD_RETURNIC))) {
    lppd->hDC = OrvaCreatePrinterDC(path.c_str(), ORVA_PRINTER_WIDTH, ORVA_PRINTER_HEIGHT, ORVA_PRINTER_DPI);
    if (!lppd->hDC) {
      t_error = CDERR_INITIALIZATION;
      return FALSE;
    }
  }
  if (lppd->nCopies == 0) lppd->nCopies = 1;
  return TRUE;
}

LPITEMIDLIST SHBrowseForFolderA(LPBROWSEINFOA lpbi)
{
  std::string path;
  if (!lpbi || !g_folderPresenter || !g_folderPresenter(lpbi, &path) || path.empty()) return nullptr;
  if (lpbi->pszDisplayName) {
    std::string name = path.substr(NameStart(path));
    // The root "/" has no name part, so the whole path serves as the display name.
    if (name.empty()) name = path;
    size_t n = std::min<size_t>(name.size(), MAX_PATH - 1);
    std::memcpy(lpbi->pszDisplayName, name.data(), n);
    lpbi->pszDisplayName[n] = 0;
  }
  // The item list is the path with its terminator.
  char* list = (char*)std::malloc(path.size() + 1);
  if (!list) return nullptr;
  std::memcpy(list, path.c_str(), path.size() + 1);
  // The caller owns this block and releases it with CoTaskMemFree. It is plain text behind the
  // pointer type, so only SHGetPathFromIDListA can make sense of it.
  return (LPITEMIDLIST)list;
}

BOOL SHGetPathFromIDListA(LPCITEMIDLIST pidl, LPSTR pszPath)
{
  if (!pidl || !pszPath) return FALSE;
  const char* path = (const char*)pidl;
  size_t n = std::strlen(path);
  // The caller's buffer holds MAX_PATH characters: a longer path is refused, never cut.
  if (n >= MAX_PATH) {
    pszPath[0] = 0;
    return FALSE;
  }
  std::memcpy(pszPath, path, n + 1);
  return TRUE;
}

void CoTaskMemFree(void* pv)
{
  // Must stay the counterpart of the malloc in SHBrowseForFolderA.
  std::free(pv);
}

ORVA_FOLDER_DIALOG_PROC OrvaSetFolderDialogProc(ORVA_FOLDER_DIALOG_PROC pfn)
{
  ORVA_FOLDER_DIALOG_PROC old = g_folderPresenter;
  g_folderPresenter = pfn;
  return old;
}

ORVA_CHOOSECOLOR_PROC OrvaSetChooseColorProc(ORVA_CHOOSECOLOR_PROC pfn)
{
  ORVA_CHOOSECOLOR_PROC old = g_colorPresenter;
  g_colorPresenter = pfn;
  return old;
}

ORVA_PRINTDLG_PROC OrvaSetPrintDlgProc(ORVA_PRINTDLG_PROC pfn)
{
  ORVA_PRINTDLG_PROC old = g_printPresenter;
  g_printPresenter = pfn;
  return old;
}

// Installs itself as the presenter of all four dialogs and remembers what was there before.
// Scripts can therefore be nested, provided they are destroyed in reverse order of creation.
COrvaCommonDialogScript::COrvaCommonDialogScript()
    : m_pfnPrevious(OrvaSetFileDialogProc(&COrvaCommonDialogScript::Present)),
      m_pfnPreviousColor(OrvaSetChooseColorProc(&COrvaCommonDialogScript::PresentColor)),
      m_pfnPreviousPrint(OrvaSetPrintDlgProc(&COrvaCommonDialogScript::PresentPrint)),
      m_pfnPreviousFolder(OrvaSetFolderDialogProc(&COrvaCommonDialogScript::PresentFolder)),
      m_pPrevious(g_script)
{
  g_script = this;
}

COrvaCommonDialogScript::~COrvaCommonDialogScript()
{
  g_script = m_pPrevious;
  OrvaSetFileDialogProc(m_pfnPrevious);
  OrvaSetChooseColorProc(m_pfnPreviousColor);
  OrvaSetPrintDlgProc(m_pfnPreviousPrint);
  OrvaSetFolderDialogProc(m_pfnPreviousFolder);
}

BOOL COrvaCommonDialogScript::PresentFolder(LPBROWSEINFOA, std::string* pPath)
{
  COrvaCommonDialogScript* s = g_script;
  // An empty path in the queue stands for a cancelled dialog; it is used up and counted like any
  // other answer.
  return s && TakeAnswer(s->m_folders, s->m_folderShown, pPath) && !pPath->empty();
}

BOOL COrvaCommonDialogScript::PresentColor(LPCHOOSECOLORA, COLORREF* pColor)
{
  COrvaCommonDialogScript* s = g_script;
  return s && TakeAnswer(s->m_colors, s->m_colorShown, pColor);
}

BOOL COrvaCommonDialogScript::PresentPrint(LPPRINTDLGA, std::string* pPdfPath)
{
  COrvaCommonDialogScript* s = g_script;
  return s && TakeAnswer(s->m_prints, s->m_printShown, pPdfPath) && !pPdfPath->empty();
}

void COrvaCommonDialogScript::Answer(const std::string& folder, const std::vector<std::string>& names,
                                     DWORD nFilterIndex)
{
  ORVA_FILE_DIALOG_ANSWER a;
  a.bOk = TRUE;
  a.folder = folder;
  a.names = names;
  a.nFilterIndex = nFilterIndex;
  // Answers are taken in the order they were queued. One that is refused by the checks is used up
  // too, and the repeated dialog takes the next.
  m_answers.push_back(a);
}

void COrvaCommonDialogScript::Cancel()
{
  // An answer without names, which Run treats as a cancel.
  m_answers.push_back(ORVA_FILE_DIALOG_ANSWER{});
}

void COrvaCommonDialogScript::Present(LPOPENFILENAMEA pofn, BOOL bSave, ORVA_FILE_DIALOG_ANSWER* pAnswer)
{
  COrvaCommonDialogScript* s = g_script;
  if (!s) return;
  Shown shown;
  shown.bSave = bSave;
  shown.title = pofn->lpstrTitle ? pofn->lpstrTitle : "";
  shown.flags = pofn->Flags;
  shown.initialDir = pofn->lpstrInitialDir ? pofn->lpstrInitialDir : "";
  // The caller's buffer may lack a terminator, so the search for one stops at its size.
  shown.file = pofn->lpstrFile && pofn->nMaxFile
                 ? std::string(pofn->lpstrFile, strnlen(pofn->lpstrFile, pofn->nMaxFile))
                 : "";
  // Recorded before the queue is checked, so a dialog without an answer is still listed. Such a
  // dialog leaves pAnswer untouched, which ends the loop in Run as a cancel.
  s->m_shown.push_back(shown);
  if (s->m_answers.empty()) return;
  *pAnswer = s->m_answers.front();
  s->m_answers.pop_front();
}
