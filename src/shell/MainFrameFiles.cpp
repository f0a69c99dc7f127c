// The main frame's file commands: File > Open, the recent files of the File menu, dropped files.
#include "platform/afxwin/Menu.h"
#include "platform/user/DragDrop.h"
#include "resources/resource.h"
#include "shell/MainFrame.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"
#include "windows/FilePrompts.h"

#include <string>

// File > Open and the recent files open a "DET" name as a detection chart; the command line and
// dropped files open everything but a "WAV" name as one, and a file of another wave form (RIFX, RF64,
// Wave64) as a wave chart, which names its form.
void CMainFrame::OpenDroppedOrChosen(LPCSTR lpszPath, BOOL bWaveRule)
{
  int nKind = GetFileKind(lpszPath);
  BOOL bDetection =
    bWaveRule ? nKind != FILE_KIND_WAV && !CWaveFile::HasOtherWaveHead(lpszPath) : nKind == FILE_KIND_DET;
  OpenFile(lpszPath, bDetection);
}

BOOL CMainFrame::FileFound(LPCSTR lpszPath)
{
  if (::GetFileAttributesA(lpszPath) != INVALID_FILE_ATTRIBUTES) return TRUE;
  const DWORD dwError = ::GetLastError();
  CString text;
  if (dwError == ERROR_CANT_RESOLVE_FILENAME) {
    // There is a name, but it leads nowhere: a loop of links.
    text.Format(LoadProgramString(IDS_CANT_OPEN_FILE), lpszPath);
    text = WithCause(text, dwError);
  } else {
    text.Format(LoadProgramString(IDS_FILE_NOT_FOUND), lpszPath);
  }
  ErrorBox(text);
  return FALSE;
}

void CMainFrame::OnFileOpen()
{
  int nCount = 0;
  CString paths[PROMPT_MAX_FILES];
  if (!PromptForOpenFiles(&nCount, paths, this, nullptr, "wav", nullptr,
                          "Wave files (*.WAV)|*.wav|Binary files (*.DET)|*.det|All files (*.*)|*.*|", 1,
                          TRUE))
    return;
  for (int i = 0; i < nCount; ++i) OpenDroppedOrChosen(paths[i], FALSE);
}

void CMainFrame::OnFileMRU(UINT nID)
{
  size_t n = nID - ID_FILE_MRU_FIRST;
  if (n >= m_recentFiles.size()) return;
  CString strPath = m_recentFiles[n];
  if (FileFound(strPath)) OpenDroppedOrChosen(strPath, FALSE);
}

void CMainFrame::OnDropFiles(HDROP hDropInfo)
{
  UINT nFiles = ::DragQueryFileA(hDropInfo, 0xFFFFFFFF, nullptr, 0);
  std::vector<std::string> paths;
  for (UINT i = 0; i < nFiles && i < UINT(maxDroppedFiles); ++i) {
    UINT nLength = ::DragQueryFileA(hDropInfo, i, nullptr, 0);
    std::string path(nLength + 1, '\0');
    ::DragQueryFileA(hDropInfo, i, path.data(), nLength + 1);
    path.resize(nLength);
    paths.push_back(path);
  }
  ::DragFinish(hDropInfo);
  // A name that is gone is refused as the Open dialog refuses it; nothing is created.
  for (const std::string& path : paths)
    if (FileFound(path.c_str())) OpenDroppedOrChosen(path.c_str(), TRUE);
}

void CMainFrame::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu)
{
  if (!bSysMenu && pPopupMenu && nIndex == 0 && pPopupMenu->GetMenuItemID(0) == ID_FILE_NEW) {
    for (UINT id = ID_FILE_MRU_FIRST; id < ID_FILE_MRU_FIRST + maxRecentFiles; ++id)
      pPopupMenu->DeleteMenu(id, MF_BYCOMMAND);
    int n = pPopupMenu->GetMenuItemCount();
    if (n >= 3 && (pPopupMenu->GetMenuState(n - 3, MF_BYPOSITION) & MF_SEPARATOR) &&
        (pPopupMenu->GetMenuState(n - 2, MF_BYPOSITION) & MF_SEPARATOR))
      pPopupMenu->DeleteMenu(n - 2, MF_BYPOSITION);
    if (!m_recentFiles.empty()) {
      // Newest first, each inserted before Exit; then a separator before Exit.
      for (int i = int(m_recentFiles.size()) - 1; i >= 0; --i) {
        int nExit = pPopupMenu->GetMenuItemCount() - 1;
        pPopupMenu->InsertMenu(nExit, MF_BYPOSITION | MF_STRING, ID_FILE_MRU_FIRST + i, m_recentFiles[i]);
      }
      pPopupMenu->InsertMenu(pPopupMenu->GetMenuItemCount() - 1, MF_BYPOSITION | MF_SEPARATOR);
    }
  }
  CMDIFrameWnd::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
}
