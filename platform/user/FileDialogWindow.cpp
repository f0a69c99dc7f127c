// The window of the Open and Save dialogs: the folder shown, a list of its folders and of the files
// that the chosen filter matches, the file-name box and the type combo.
#include "platform/base/ResourceFormats.h"
#include "platform/user/CommDlg.h"
#include "platform/user/Controls.h"
#include "platform/user/Dialog.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

#define IDC_FOLDER 1088
#define IDC_FILES 1120
#define IDC_TYPES 1136
#define IDC_NAME 1152

struct State {
  LPOPENFILENAMEA ofn;
  BOOL save;
  ORVA_FILE_DIALOG_ANSWER* answer;
  std::string folder;
  std::vector<std::pair<std::string, std::string>> filters;  // text, patterns
};

OrvaDialogItem Item(WORD atom, const char* text, DWORD id, DWORD style, short x, short y, short cx, short cy)
{
  OrvaDialogItem it;
  it.windowClass.isId = true;
  it.windowClass.id = atom;
  it.text.name = text ? text : "";
  it.id = id;
  it.style = WS_CHILD | WS_VISIBLE | style;
  it.x = x;
  it.y = y;
  it.cx = cx;
  it.cy = cy;
  return it;
}

bool IsFolder(const std::string& path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Join(const std::string& folder, const std::string& name)
{
  if (!name.empty() && name[0] == '/') return name;
  return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string Normal(std::string path)
{
  char* real = realpath(path.c_str(), nullptr);
  if (real) {
    path = real;
    free(real);
  }
  return path;
}

void Fill(HWND hDlg, State* s)
{
  SetDlgItemTextA(hDlg, IDC_FOLDER, s->folder.c_str());
  HWND list = GetDlgItem(hDlg, IDC_FILES);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  std::vector<std::string> folders, files;
  if (DIR* d = opendir(s->folder.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name == "." || (name[0] == '.' && name != "..")) continue;
      if (IsFolder(Join(s->folder, name))) {
        if (name != ".." || s->folder != "/") folders.push_back(name);
        continue;
      }
      int sel = int(SendDlgItemMessageA(hDlg, IDC_TYPES, CB_GETCURSEL, 0, 0));
      std::string patterns =
        sel >= 0 && size_t(sel) < s->filters.size() ? s->filters[size_t(sel)].second : "*";
      size_t start = 0;
      bool match = false;
      while (start <= patterns.size() && !match) {
        size_t end = patterns.find(';', start);
        std::string p = patterns.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (p == "*.*") p = "*";
        match = fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
        if (end == std::string::npos) break;
        start = end + 1;
      }
      if (match) files.push_back(name);
    }
    closedir(d);
  }
  std::sort(folders.begin(), folders.end());
  std::sort(files.begin(), files.end());
  for (const std::string& f : folders) SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)("[" + f + "]").c_str());
  for (const std::string& f : files) SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)f.c_str());
}

std::string ListText(HWND list, int i)
{
  char text[1024] = "";
  SendMessageA(list, LB_GETTEXT, WPARAM(i), (LPARAM)text);
  return text;
}

// Names in the file-name box: one name, or several in quotes.
std::vector<std::string> Names(const std::string& text)
{
  std::vector<std::string> names;
  if (!text.empty() && text[0] == '"') {
    size_t i = 0;
    while ((i = text.find('"', i)) != std::string::npos) {
      size_t end = text.find('"', i + 1);
      if (end == std::string::npos) break;
      if (end > i + 1) names.push_back(text.substr(i + 1, end - i - 1));
      i = end + 1;
    }
  } else if (!text.empty()) {
    names.push_back(text);
  }
  return names;
}

void Navigate(HWND hDlg, State* s, const std::string& name)
{
  s->folder = Normal(Join(s->folder, name));
  SetDlgItemTextA(hDlg, IDC_NAME, "");
  Fill(hDlg, s);
}

void Confirm(HWND hDlg, State* s)
{
  char text[4096] = "";
  GetDlgItemTextA(hDlg, IDC_NAME, text, sizeof text);
  std::vector<std::string> names = Names(text);
  if (names.empty()) return;
  if (names.size() == 1 && IsFolder(Join(s->folder, names[0]))) {
    Navigate(hDlg, s, names[0]);
    return;
  }
  s->answer->bOk = TRUE;
  s->answer->folder = s->folder;
  s->answer->names = names;
  int sel = int(SendDlgItemMessageA(hDlg, IDC_TYPES, CB_GETCURSEL, 0, 0));
  s->answer->nFilterIndex = sel >= 0 ? DWORD(sel + 1) : 0;
  EndDialog(hDlg, IDOK);
}

INT_PTR CALLBACK Proc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
  State* s = (State*)GetPropA(hDlg, "OrvaFileDialog");
  switch (msg) {
    case WM_INITDIALOG: {
      s = (State*)lParam;
      SetPropA(hDlg, "OrvaFileDialog", (HANDLE)s);
      for (const auto& f : s->filters)
        SendDlgItemMessageA(hDlg, IDC_TYPES, CB_ADDSTRING, 0, (LPARAM)f.first.c_str());
      DWORD index = s->ofn->nFilterIndex ? s->ofn->nFilterIndex - 1 : 0;
      SendDlgItemMessageA(hDlg, IDC_TYPES, CB_SETCURSEL, index < s->filters.size() ? index : 0, 0);
      if (s->ofn->lpstrFile && s->ofn->lpstrFile[0]) {
        std::string initial = s->ofn->lpstrFile;
        size_t slash = initial.rfind('/');
        if (slash != std::string::npos && IsFolder(initial.substr(0, slash ? slash : 1))) {
          s->folder = Normal(initial.substr(0, slash ? slash : 1));
          initial = initial.substr(slash + 1);
        }
        SetDlgItemTextA(hDlg, IDC_NAME, initial.c_str());
      }
      Fill(hDlg, s);
      // Centred over the owner.
      RECT owner, me;
      HWND hOwner = GetWindow(hDlg, GW_OWNER);
      if (hOwner && GetWindowRect(hOwner, &owner) && GetWindowRect(hDlg, &me)) {
        int x = std::max<int>(0, (owner.left + owner.right - (me.right - me.left)) / 2);
        int y = std::max<int>(0, (owner.top + owner.bottom - (me.bottom - me.top)) / 2);
        SetWindowPos(hDlg, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return TRUE;
    }
    case WM_COMMAND:
      if (!s) return FALSE;
      switch (LOWORD(wParam)) {
        case IDOK:
          Confirm(hDlg, s);
          return TRUE;
        case IDCANCEL:
          EndDialog(hDlg, IDCANCEL);
          return TRUE;
        case IDC_TYPES:
          if (HIWORD(wParam) == CBN_SELCHANGE) Fill(hDlg, s);
          return TRUE;
        case IDC_FILES: {
          HWND list = GetDlgItem(hDlg, IDC_FILES);
          if (HIWORD(wParam) == LBN_SELCHANGE) {
            std::vector<std::string> chosen;
            int n = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
            for (int i = 0; i < n; ++i) {
              bool selected = (s->ofn->Flags & OFN_ALLOWMULTISELECT)
                                ? SendMessageA(list, LB_GETSEL, WPARAM(i), 0) > 0
                                : SendMessageA(list, LB_GETCURSEL, 0, 0) == i;
              std::string t = ListText(list, i);
              if (selected && !t.empty() && t[0] != '[') chosen.push_back(t);
            }
            std::string text;
            if (chosen.size() == 1)
              text = chosen[0];
            else
              for (const std::string& c : chosen) text += (text.empty() ? "\"" : " \"") + c + "\"";
            if (!chosen.empty()) SetDlgItemTextA(hDlg, IDC_NAME, text.c_str());
          } else if (HIWORD(wParam) == LBN_DBLCLK) {
            int i = int(SendMessageA(list, LB_GETCARETINDEX, 0, 0));
            std::string t = ListText(list, i);
            if (t.size() > 2 && t[0] == '[')
              Navigate(hDlg, s, t.substr(1, t.size() - 2));
            else if (!t.empty())
              Confirm(hDlg, s);
          }
          return TRUE;
        }
        default:
          return FALSE;
      }
    case WM_DESTROY:
      RemovePropA(hDlg, "OrvaFileDialog");
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

void OrvaFileDialogWindow(LPOPENFILENAMEA pofn, BOOL bSave, ORVA_FILE_DIALOG_ANSWER* pAnswer)
{
  State s{pofn, bSave, pAnswer, "", {}};
  if (pofn->lpstrFilter)
    for (const char* p = pofn->lpstrFilter; *p;) {
      std::string text = p;
      p += text.size() + 1;
      std::string pattern = *p ? p : "*";
      p += std::strlen(p) + (*p ? 1 : 0);
      s.filters.emplace_back(text, pattern);
      if (!*p) break;
    }
  if (s.filters.empty()) s.filters.emplace_back("All files (*.*)", "*");
  char cwd[4096];
  s.folder = pofn->lpstrInitialDir && IsFolder(pofn->lpstrInitialDir) ? Normal(pofn->lpstrInitialDir)
             : getcwd(cwd, sizeof cwd)                                ? std::string(cwd)
                                                                      : std::string("/");
  OrvaDialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  t.cx = 280;
  t.cy = 156;
  t.caption = pofn->lpstrTitle ? pofn->lpstrTitle : bSave ? "Save As" : "Open";
  t.hasFont = true;
  t.pointSize = 8;
  t.faceName = "MS Sans Serif";
  DWORD listStyle = LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP |
                    ((pofn->Flags & OFN_ALLOWMULTISELECT) ? LBS_EXTENDEDSEL : 0);
  t.items = {
    Item(ORVA_ATOM_STATIC, "Look in:", DWORD(-1), SS_LEFT, 7, 9, 40, 8),
    Item(ORVA_ATOM_STATIC, "", IDC_FOLDER, SS_LEFT | SS_NOPREFIX, 50, 9, 223, 8),
    Item(ORVA_ATOM_LISTBOX, "", IDC_FILES, listStyle, 7, 22, 266, 84),
    Item(ORVA_ATOM_STATIC, "File &name:", DWORD(-1), SS_LEFT, 7, 115, 50, 8),
    Item(ORVA_ATOM_EDIT, "", IDC_NAME, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 60, 113, 156, 14),
    Item(ORVA_ATOM_STATIC, "Files of &type:", DWORD(-1), SS_LEFT, 7, 134, 50, 8),
    Item(ORVA_ATOM_COMBOBOX, "", IDC_TYPES, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 60, 132, 156, 80),
    Item(ORVA_ATOM_BUTTON, bSave ? "&Save" : "&Open", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 223, 113, 50, 14),
    Item(ORVA_ATOM_BUTTON, "Cancel", IDCANCEL, WS_TABSTOP, 223, 131, 50, 14)};
  HWND hDlg = OrvaCreateDialogFromTemplate(nullptr, t, pofn->hwndOwner, Proc, (LPARAM)&s, TRUE);
  if (!hDlg) return;
  OrvaRunModalDialog(hDlg, pofn->hwndOwner, nullptr);
}
