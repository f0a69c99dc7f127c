// The window of the Open and Save dialogs: the folder shown, a list of its folders and of the files
// that the chosen filter matches, the file-name box and the type combo; below them the hook's child
// dialog, told of what happens through CDN_ notifications and answering CDM_ requests.
#include "platform/base/ResourceFormats.h"
#include "platform/user/CommDlg.h"
#include "platform/user/Controls.h"
#include "platform/user/CommDlgPrivate.h"
#include "platform/user/Dialog.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fnmatch.h>
#include <unistd.h>

namespace {

using commdlg::IsFolder;
using commdlg::Item;
using commdlg::Join;
using commdlg::Normal;

#define IDC_FOLDER stc1
#define IDC_TYPES cmb1
#define IDC_NAME edt1

struct State {
  LPOPENFILENAMEA ofn;
  BOOL save;
  ORVA_FILE_DIALOG_ANSWER* answer;
  std::string folder;
  std::vector<std::pair<std::string, std::string>> filters;  // text, patterns
  HWND hook = nullptr;                                       // the hook's child dialog
};

// The list of folders and files: lst2 in an explorer-style dialog, lst1 in the old style.
HWND FileList(HWND hDlg)
{
  HWND h = GetDlgItem(hDlg, lst2);
  return h ? h : GetDlgItem(hDlg, lst1);
}

// Tells the hook of an event; returns its DWL_MSGRESULT.
LRESULT Notify(HWND hDlg, State* s, UINT code)
{
  if (!s->hook || !IsWindow(s->hook)) return 0;
  OFNOTIFYA n = {};
  n.hdr.hwndFrom = hDlg;
  n.hdr.idFrom = 0;
  n.hdr.code = code;
  n.lpOFN = s->ofn;
  return SendMessageA(s->hook, WM_NOTIFY, 0, (LPARAM)&n);
}

// The hook's dialog procedure: calls the caller's hook through its own type (it returns UINT_PTR, a
// dialog procedure INT_PTR), found through the file dialog that owns the child.
INT_PTR CALLBACK HookProc(HWND hHook, UINT msg, WPARAM wParam, LPARAM lParam)
{
  const char* kName = "OrvaFileDialogHook";
  auto* ofn = (LPOPENFILENAMEA)GetPropA(hHook, kName);
  if (!ofn) {
    auto* s = (State*)commdlg::DialogState(GetParent(hHook), 0, 0);
    if (!s || !s->ofn || !s->ofn->lpfnHook) return 0;
    ofn = s->ofn;
    SetPropA(hHook, kName, (HANDLE)ofn);
  }
  const LPOFNHOOKPROC hook = ofn->lpfnHook;
  if (msg == WM_NCDESTROY) RemovePropA(hHook, kName);
  return INT_PTR(hook(hHook, msg, wParam, lParam));
}

// The hook's child dialog from the caller's template (or an empty one), placed below the dialog's
// own controls; the dialog grows to hold it.
void CreateHook(HWND hDlg, State* s)
{
  LPOPENFILENAMEA ofn = s->ofn;
  if (!(ofn->Flags & OFN_ENABLEHOOK) && !(ofn->Flags & OFN_ENABLETEMPLATE)) return;
  OrvaDialogTemplate t;
  if (ofn->Flags & OFN_ENABLETEMPLATE) {
    if (!ofn->lpTemplateName || !OrvaLoadDialogTemplate(ofn->hInstance, ofn->lpTemplateName, t)) return;
  } else {
    t.hasFont = true;
    t.pointSize = 8;
    t.faceName = "MS Sans Serif";
  }
  t.style = (t.style & ~(WS_POPUP | WS_CAPTION | WS_THICKFRAME | DS_MODALFRAME | WS_SYSMENU)) | WS_CHILD |
            WS_VISIBLE | DS_CONTROL;
  t.exStyle |= WS_EX_CONTROLPARENT;
  t.caption.clear();
  t.x = t.y = 0;
  DLGPROC proc = (ofn->Flags & OFN_ENABLEHOOK) && ofn->lpfnHook ? HookProc : nullptr;
  RECT before;
  GetClientRect(hDlg, &before);
  s->hook = OrvaCreateDialogFromTemplate(ofn->hInstance, t, hDlg, proc, (LPARAM)ofn, FALSE);
  if (!s->hook) return;
  RECT child;
  GetWindowRect(s->hook, &child);
  int cw = child.right - child.left, ch = child.bottom - child.top;
  SetWindowPos(s->hook, HWND_BOTTOM, 0, before.bottom, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  if (ch > 0 || cw > before.right) {
    RECT win;
    GetWindowRect(hDlg, &win);
    int grow = std::max(0, cw - int(before.right));
    SetWindowPos(hDlg, nullptr, 0, 0, win.right - win.left + grow, win.bottom - win.top + ch,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Copies text for a CDM_ request: the size needed with the terminator.
LRESULT CopyOut(const std::string& text, WPARAM cbMax, LPARAM buffer)
{
  if (buffer && cbMax > 0) {
    size_t n = std::min(text.size(), size_t(cbMax) - 1);
    std::memcpy((char*)buffer, text.data(), n);
    ((char*)buffer)[n] = 0;
  }
  return LRESULT(text.size() + 1);
}

std::string ItemText(HWND hDlg, int id)
{
  char text[4096] = "";
  GetDlgItemTextA(hDlg, id, text, sizeof text);
  return text;
}

void Fill(HWND hDlg, State* s)
{
  SetDlgItemTextA(hDlg, IDC_FOLDER, s->folder.c_str());
  HWND list = FileList(hDlg);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  int sel = int(SendDlgItemMessageA(hDlg, IDC_TYPES, CB_GETCURSEL, 0, 0));
  const std::string patterns =
    sel >= 0 && size_t(sel) < s->filters.size() ? s->filters[size_t(sel)].second : "*";
  std::vector<std::string> folders, files;
  if (DIR* d = opendir(s->folder.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name == "." || (name[0] == '.' && name != "..")) continue;
      if (IsFolder(Join(s->folder, name))) {
        if (name != ".." || s->folder != "/") folders.push_back(name);
        continue;
      }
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
  Notify(hDlg, s, CDN_FOLDERCHANGE);
}

void Confirm(HWND hDlg, State* s)
{
  std::vector<std::string> names = Names(ItemText(hDlg, IDC_NAME));
  if (names.empty()) return;
  if (names.size() == 1 && IsFolder(Join(s->folder, names[0]))) {
    Navigate(hDlg, s, names[0]);
    return;
  }
  ORVA_FILE_DIALOG_ANSWER a;
  a.bOk = TRUE;
  a.folder = s->folder;
  a.names = names;
  int sel = int(SendDlgItemMessageA(hDlg, IDC_TYPES, CB_GETCURSEL, 0, 0));
  a.nFilterIndex = sel >= 0 ? DWORD(sel + 1) : 0;
  // Checked and stored first: the hook reads the caller's buffers and may keep the dialog open.
  int stored = OrvaFileDialogStore(s->ofn, s->save, a, hDlg);
  if (stored == 0) return;
  if (stored < 0) {
    EndDialog(hDlg, IDCANCEL);
    return;
  }
  if (Notify(hDlg, s, CDN_FILEOK) != 0) return;
  a.bStored = TRUE;
  *s->answer = a;
  EndDialog(hDlg, IDOK);
}

INT_PTR CALLBACK Proc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
  auto* s = (State*)commdlg::DialogState(hDlg, msg, lParam);
  switch (msg) {
    case WM_INITDIALOG: {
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
      CreateHook(hDlg, s);
      commdlg::CentreOverOwner(hDlg);
      // The file-name box has the focus, whatever the hook's dialog took.
      SetFocus(GetDlgItem(hDlg, IDC_NAME));
      SendDlgItemMessageA(hDlg, IDC_NAME, EM_SETSEL, 0, -1);
      Notify(hDlg, s, CDN_INITDONE);
      Notify(hDlg, s, CDN_FOLDERCHANGE);
      return FALSE;
    }
    case CDM_GETSPEC:
    case CDM_GETFILEPATH:
    case CDM_GETFOLDERPATH: {
      if (!s) return FALSE;
      std::string text = msg == CDM_GETFOLDERPATH ? s->folder : ItemText(hDlg, IDC_NAME);
      if (msg == CDM_GETFILEPATH) text = text.empty() ? std::string() : Join(s->folder, text);
      SetWindowLongA(hDlg, DWL_MSGRESULT, LONG(CopyOut(text, wParam, lParam)));
      return TRUE;
    }
    case CDM_SETCONTROLTEXT:
      SetDlgItemTextA(hDlg, int(wParam), (LPCSTR)lParam);
      return TRUE;
    case CDM_HIDECONTROL:
      ShowWindow(GetDlgItem(hDlg, int(wParam)), SW_HIDE);
      return TRUE;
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
          if (HIWORD(wParam) == CBN_SELCHANGE) {
            Fill(hDlg, s);
            int sel = int(SendDlgItemMessageA(hDlg, IDC_TYPES, CB_GETCURSEL, 0, 0));
            if (sel >= 0) s->ofn->nFilterIndex = DWORD(sel + 1);
            Notify(hDlg, s, CDN_TYPECHANGE);
          }
          return TRUE;
        case lst1:
        case lst2: {
          HWND list = FileList(hDlg);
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
            Notify(hDlg, s, CDN_SELCHANGE);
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
  OrvaDialogTemplate t = commdlg::Frame(pofn->lpstrTitle ? pofn->lpstrTitle
                                        : bSave          ? "Save As"
                                                         : "Open",
                                        280, 156);
  DWORD listStyle = LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP |
                    ((pofn->Flags & OFN_ALLOWMULTISELECT) ? LBS_EXTENDEDSEL : 0);
  t.items = {
    Item(ORVA_ATOM_STATIC, "Look in:", DWORD(-1), SS_LEFT, 7, 9, 40, 8),
    Item(ORVA_ATOM_STATIC, "", IDC_FOLDER, SS_LEFT | SS_NOPREFIX, 50, 9, 223, 8),
    Item(ORVA_ATOM_LISTBOX, "", (pofn->Flags & OFN_EXPLORER) ? lst2 : lst1, listStyle, 7, 22, 266, 84),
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
