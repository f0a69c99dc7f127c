// The folder picker's window: the caller's title, the folder shown with its sub-folders ("[..]" leads
// up), OK and Cancel. A click selects a sub-folder, a double click opens it; OK returns the selection,
// which is the folder shown while no sub-folder is selected.
#include "platform/base/ResourceFormats.h"
#include "platform/user/Controls.h"
#include "platform/user/CommDlgPrivate.h"
#include "platform/user/Dialog.h"
#include "platform/user/ShlObj.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <unistd.h>

namespace {

using commdlg::IsFolder;
using commdlg::Item;
using commdlg::Join;
using commdlg::Normal;

// Proc receives these ids in WM_COMMAND, and they must match the items laid out in
// OrvaFolderDialogWindow. IDOK and IDCANCEL serve the two buttons.
#define IDC_TITLE 100
#define IDC_PATH 101
#define IDC_FOLDERS 102
#define IDC_STATUS 103

// Shared by the window procedure and its helpers through a pointer. It borrows the caller's
// BROWSEINFO and result string, so both must outlive the dialog.
struct State {
  LPBROWSEINFOA bi;
  std::string root;    // the picker goes no higher
  std::string folder;  // the folder shown
  std::string* result;
};

// The folder chosen now: the selected sub-folder, else the folder shown.
std::string Selection(HWND hDlg, State* s)
{
  HWND list = GetDlgItem(hDlg, IDC_FOLDERS);
  int i = int(SendMessageA(list, LB_GETCURSEL, 0, 0));
  // No row is selected, which is also the state just after Show has refilled the list.
  if (i < 0) return s->folder;
  char text[1024] = "";
  SendMessageA(list, LB_GETTEXT, WPARAM(i), (LPARAM)text);
  std::string name(text);
  // A shorter text cannot hold the two brackets, and substr(1) on an empty string would throw.
  if (name.size() < 2) return s->folder;
  // Strips the brackets that Show added: "[docs]" has 6 characters, so 4 are taken from index 1,
  // giving "docs".
  name = name.substr(1, name.size() - 2);
  return name == ".." ? Normal(Join(s->folder, "..")) : Join(s->folder, name);
}

// The callback gets the path itself as a C string in lParam, valid only during the call.
void Tell(HWND hDlg, State* s, UINT event, const std::string& path)
{
  if (s->bi->lpfn) s->bi->lpfn(hDlg, event, (LPARAM)path.c_str(), s->bi->lParam);
}

void Show(HWND hDlg, State* s, const std::string& folder, bool tell = true)
{
  s->folder = folder;
  SetDlgItemTextA(hDlg, IDC_PATH, folder.c_str());
  HWND list = GetDlgItem(hDlg, IDC_FOLDERS);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  std::vector<std::string> names;
  // A folder that cannot be opened leaves the list without sub-folders, but "[..]" is still added
  // below, so the user can go back up.
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      // The test of the first character also drops ".." and hidden folders.
      if (name == "." || name[0] == '.' || !IsFolder(Join(folder, name))) continue;
      names.push_back(name);
    }
    closedir(d);
  }
  // readdir gives no useful order and the list box has no sorting style, so the names are sorted
  // here, by byte value: capitals come before small letters.
  std::sort(names.begin(), names.end());
  // Left out at the root, so the list offers no way above it.
  if (folder != s->root && folder != "/") SendMessageA(list, LB_ADDSTRING, 0, (LPARAM) "[..]");
  for (const std::string& n : names) SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)("[" + n + "]").c_str());
  if (tell) Tell(hDlg, s, BFFM_SELCHANGED, folder);
}

INT_PTR CALLBACK Proc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
  auto* s = (State*)commdlg::DialogState(hDlg, msg, lParam);
  switch (msg) {
    case WM_INITDIALOG: {
      std::string start = s->folder;
      Show(hDlg, s, start, false);
      commdlg::CentreOverOwner(hDlg);
      // The callback may answer with BFFM_SETSELECTIONA, which re-enters Proc and moves to another
      // folder before this call returns.
      Tell(hDlg, s, BFFM_INITIALIZED, std::string());
      // If the callback did move, Show has already reported the new folder, and a second report
      // would name the old one.
      if (s->folder == start) Tell(hDlg, s, BFFM_SELCHANGED, start);
      return TRUE;
    }
    case BFFM_SETSELECTIONA:
      if (s && wParam && lParam && IsFolder((LPCSTR)lParam)) {
        std::string path = Normal((LPCSTR)lParam);
        if (path.compare(0, s->root.size(), s->root) == 0) Show(hDlg, s, path);
      }
      return TRUE;
    case BFFM_ENABLEOK:
      EnableWindow(GetDlgItem(hDlg, IDOK), lParam != 0);
      return TRUE;
    case BFFM_SETSTATUSTEXTA:
      SetDlgItemTextA(hDlg, IDC_STATUS, (LPCSTR)lParam);
      return TRUE;
    case WM_COMMAND:
      // Commands can arrive while the dialog has no state yet.
      if (!s) return FALSE;
      switch (LOWORD(wParam)) {
        // The result is written before the dialog ends; Cancel leaves the caller's string
        // untouched.
        case IDOK:
          *s->result = Selection(hDlg, s);
          EndDialog(hDlg, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(hDlg, IDCANCEL);
          return TRUE;
        case IDC_FOLDERS:
          // A single click only reports the selection. A double click calls Show, which reports
          // the folder after refilling the list.
          if (HIWORD(wParam) == LBN_SELCHANGE)
            Tell(hDlg, s, BFFM_SELCHANGED, Selection(hDlg, s));
          else if (HIWORD(wParam) == LBN_DBLCLK)
            Show(hDlg, s, Selection(hDlg, s));
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

}  // namespace

BOOL OrvaFolderDialogWindow(LPBROWSEINFOA pbi, std::string* pPath)
{
  // Lives on this stack frame. The dialog keeps a pointer to it, which holds because the modal
  // loop ends before the function returns.
  State s{pbi, "/", "", pPath};
  // pidlRoot is read as a path string here, not as an item list. If it is not a folder, the root
  // stays "/".
  if (pbi->pidlRoot && IsFolder((const char*)pbi->pidlRoot)) s.root = Normal((const char*)pbi->pidlRoot);
  char cwd[4096];
  // When the current directory cannot be read, the picker starts at its root.
  std::string start = getcwd(cwd, sizeof cwd) ? Normal(cwd) : s.root;
  s.folder = start.compare(0, s.root.size(), s.root) == 0 ? start : s.root;
  OrvaDialogTemplate t = commdlg::Frame("Browse for Folder", 212, 188);
  t.items = {Item(ORVA_ATOM_STATIC, pbi->lpszTitle ? pbi->lpszTitle : "", IDC_TITLE, SS_LEFT | SS_NOPREFIX, 7,
                  7, 198, 16),
             Item(ORVA_ATOM_STATIC, "", IDC_PATH, SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS, 7, 26, 198, 8),
             Item(ORVA_ATOM_LISTBOX, "", IDC_FOLDERS,
                  LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 7, 37, 198, 114),
             Item(ORVA_ATOM_STATIC, "", IDC_STATUS, SS_LEFT | SS_NOPREFIX, 7, 154, 198, 8),
             Item(ORVA_ATOM_BUTTON, "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 101, 167, 50, 14),
             Item(ORVA_ATOM_BUTTON, "Cancel", IDCANCEL, WS_TABSTOP, 155, 167, 50, 14)};
  // Index 3 is the status line, so the order of the items above matters.
  if (!(pbi->ulFlags & BIF_STATUSTEXT)) t.items.erase(t.items.begin() + 3);
  HWND hDlg = OrvaCreateDialogFromTemplate(nullptr, t, pbi->hwndOwner, Proc, (LPARAM)&s, TRUE);
  if (!hDlg) return FALSE;
  return OrvaRunModalDialog(hDlg, pbi->hwndOwner, nullptr) == IDOK;
}
