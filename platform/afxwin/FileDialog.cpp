/*
 * Wraps the system's open and save dialogs in a CDialog. The constructor fills m_ofn with pointers
 * to buffers held by the object, DoModal shows the dialog, and the hook joins its window to the
 * object so that notifications can reach the virtual handlers. The path getters have two sources:
 * while the window exists they ask the dialog, and afterwards they read the buffer that the system
 * filled. A multiple selection is read with GetStartPosition and GetNextPathName.
 */
#include "platform/afxwin/FileDialog.h"
#include "platform/afxwin/WinApp.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

namespace {

// Paths of a multiple selection hold up to this many characters in all.
const size_t kFileBuffer = 16 * 1024;

// The dialog being shown on this thread, joined to the hook's window at WM_INITDIALOG.
thread_local CFileDialog* t_showing = nullptr;

}  // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                         LPCSTR lpszFilter, CWnd* pParentWnd)
    : m_bOpenFileDialog(bOpenFileDialog)
{
  m_pParentWnd = pParentWnd;
  std::memset(&m_ofn, 0, sizeof m_ofn);
  m_ofn.lStructSize = sizeof m_ofn;
  m_ofn.Flags = dwFlags | OFN_EXPLORER | OFN_ENABLEHOOK;
  m_ofn.lpfnHook = &CFileDialog::HookProc;
  // The buffer starts as zeros and at most kFileBuffer - 1 characters are copied, so the name
  // stays terminated even when it is cut short.
  m_file.assign(kFileBuffer, '\0');
  if (lpszFileName) std::strncpy(m_file.data(), lpszFileName, kFileBuffer - 1);
  m_fileTitle.assign(260, '\0');
  // The structure points into the object's own buffers, which must not be resized or moved while
  // m_ofn is in use.
  m_ofn.lpstrFile = m_file.data();
  m_ofn.nMaxFile = DWORD(kFileBuffer);
  m_ofn.lpstrFileTitle = m_fileTitle.data();
  m_ofn.nMaxFileTitle = DWORD(m_fileTitle.size());
  if (lpszDefExt) {
    m_defExt = lpszDefExt;
    m_ofn.lpstrDefExt = m_defExt.c_str();
  }
  if (lpszFilter) {
    // The system wants pairs of strings, each ended by a zero, with one more zero after the last.
    // "Text|*.txt|" becomes "Text", zero, "*.txt", zero; the character pushed and the terminator
    // of c_str close the list even if the last bar is left out.
    m_filter = lpszFilter;
    for (char& c : m_filter)
      if (c == '|') c = '\0';
    m_filter.push_back('\0');
    m_ofn.lpstrFilter = m_filter.c_str();
    m_ofn.nFilterIndex = 1;
  }
}

void CFileDialog::SetTemplate(UINT nIDTemplate)
{
  SetTemplate(MAKEINTRESOURCE(nIDTemplate));
}

void CFileDialog::SetTemplate(LPCSTR lpszTemplateName)
{
  // A name given as text is kept in a copy of its own.
  m_templateName = IS_INTRESOURCE(lpszTemplateName) ? "" : lpszTemplateName;
  m_ofn.lpTemplateName = IS_INTRESOURCE(lpszTemplateName) ? lpszTemplateName : m_templateName.c_str();
  m_ofn.Flags |= OFN_ENABLETEMPLATE;
}

INT_PTR CFileDialog::DoModal()
{
  HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  if (!owner)
    if (CWnd* pMain = AfxGetMainWnd()) owner = pMain->m_hWnd;
  m_ofn.hwndOwner = owner;
  if (!m_ofn.hInstance) m_ofn.hInstance = AfxGetResourceHandle();
  // Saved and put back so that a file dialog opened from within another one on this thread does
  // not lose the outer one.
  CFileDialog* previous = t_showing;
  t_showing = this;
  BOOL ok = m_bOpenFileDialog ? ::GetOpenFileNameA(&m_ofn) : ::GetSaveFileNameA(&m_ofn);
  t_showing = previous;
  // The system has destroyed its window by now; the object only lets go of the handle, which also
  // switches the getters to the buffer.
  if (m_hWnd) Detach();
  return ok ? IDOK : IDCANCEL;
}

UINT_PTR CALLBACK CFileDialog::HookProc(HWND hWnd, UINT message, WPARAM, LPARAM)
{
  if (message != WM_INITDIALOG) return 0;
  CFileDialog* pDlg = t_showing;
  // Joins the object only once: if it already has a window, later WM_INITDIALOG messages leave it
  // as it is.
  if (!pDlg || pDlg->m_hWnd || !pDlg->SubclassWindow(hWnd)) return TRUE;
  return pDlg->OnInitDialog();
}

BOOL CFileDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
  auto* pNotify = (OFNOTIFYA*)lParam;
  if (!pNotify) return FALSE;
  switch (pNotify->hdr.code) {
    case CDN_INITDONE:
      OnInitDone();
      return TRUE;
    case CDN_SELCHANGE:
      OnFileNameChange();
      return TRUE;
    case CDN_FOLDERCHANGE:
      OnFolderChange();
      return TRUE;
    case CDN_TYPECHANGE:
      OnTypeChange();
      return TRUE;
    // A nonzero result tells the system to refuse the choice and keep the dialog open, so TRUE
    // from OnFileNameOK means refusal.
    case CDN_FILEOK:
      *pResult = OnFileNameOK() ? 1 : 0;
      return TRUE;
    default:
      return CDialog::OnNotify(wParam, lParam, pResult);
  }
}

CString CFileDialog::AskDialog(UINT message) const
{
  // The hook's window is a child of the real dialog, and the CDM_ messages must go to the latter.
  HWND hDlg = ::GetParent(m_hWnd);
  // The first call passes no buffer and only asks for the size, terminator included; an error or
  // nothing to report gives an empty string.
  int needed = int(::SendMessageA(hDlg, message, 0, 0));
  if (needed <= 0) return CString();
  std::string text(size_t(needed), '\0');
  ::SendMessageA(hDlg, message, WPARAM(needed), (LPARAM)text.data());
  return CString(text.c_str());
}

CString CFileDialog::GetPathName() const
{
  if (m_hWnd) return AskDialog(CDM_GETFILEPATH);
  // In a list the character before the first name is a zero, not a slash. For folder "C:\dir"
  // followed by "a.txt", nFileOffset is 7 and position 6 holds the zero.
  if ((m_ofn.Flags & OFN_ALLOWMULTISELECT) && m_ofn.nFileOffset > 0 &&
      m_ofn.lpstrFile[m_ofn.nFileOffset - 1] == '\0') {
    POSITION pos = GetStartPosition();
    return GetNextPathName(pos);
  }
  return CString(m_ofn.lpstrFile);
}

CString CFileDialog::GetFileName() const
{
  if (m_hWnd) return AskDialog(CDM_GETSPEC);
  CString path = GetPathName();
  std::string s = (LPCSTR)path;
  size_t slash = s.find_last_of("/\\");
  return CString(slash == std::string::npos ? s.c_str() : s.c_str() + slash + 1);
}

CString CFileDialog::GetFileExt() const
{
  std::string name = (LPCSTR)GetFileName();
  size_t dot = name.rfind('.');
  return CString(dot == std::string::npos ? "" : name.c_str() + dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
  std::string name = (LPCSTR)GetFileName();
  // Only the last dot counts: "a.tar.gz" has the title "a.tar" and the extension "gz". Without a
  // dot, substr takes the whole name.
  size_t dot = name.rfind('.');
  return CString(name.substr(0, dot).c_str());
}

CString CFileDialog::GetFolderPath() const
{
  if (m_hWnd) return AskDialog(CDM_GETFOLDERPATH);
  std::string path = (LPCSTR)GetPathName();
  size_t slash = path.find_last_of("/\\");
  // The last slash itself is left out, so "C:\dir\a.txt" gives "C:\dir".
  return CString(slash == std::string::npos ? "" : path.substr(0, slash).c_str());
}

POSITION CFileDialog::GetStartPosition() const
{
  // The position is a pointer into the file buffer, so it is valid only until the buffer is
  // written again.
  return m_ofn.lpstrFile[0] ? (POSITION)m_ofn.lpstrFile : nullptr;
}

CString CFileDialog::GetNextPathName(POSITION& pos) const
{
  const char* buffer = m_ofn.lpstrFile;
  const char* p = (const char*)pos;
  if (!p) return CString();
  bool list =
    (m_ofn.Flags & OFN_ALLOWMULTISELECT) && m_ofn.nFileOffset > 0 && buffer[m_ofn.nFileOffset - 1] == '\0';
  // A single choice is already a full path, even when multiple selection is allowed, so one call
  // returns it and ends the loop.
  if (!list) {
    pos = nullptr;
    return CString(buffer);
  }
  // "folder\0name\0name\0\0": pos points at the folder first, then at each name.
  const char* name = p == buffer ? buffer + std::strlen(buffer) + 1 : p;
  std::string path = buffer;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  // Steps over the name and its zero. Another zero there marks the end of the list and makes pos
  // null.
  const char* next = name + std::strlen(name) + 1;
  pos = *next ? (POSITION)next : nullptr;
  return CString(path.c_str());
}
