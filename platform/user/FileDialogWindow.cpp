// The window of the Open and Save dialogs, in the explorer style: the "Look in" combo of the folder
// chain with the Up One Level, Create New Folder, List and Details buttons beside it; a list of the
// folder's folders and of the files that the chosen filter matches, with small icons (Details adds
// size, type and date); the file-name box and the type combo; below them the hook's child dialog,
// told of what happens through CDN_ notifications and answering CDM_ requests.
#include "platform/base/ResourceFormats.h"
#include "platform/user/CommDlg.h"
#include "platform/user/Controls.h"
#include "platform/user/CommDlgPrivate.h"
#include "platform/user/Dialog.h"
#include "platform/user/MessageBox.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using commdlg::DrawSmallIcon;
using commdlg::IsFolder;
using commdlg::Item;
using commdlg::Join;
using commdlg::Normal;
using commdlg::SmallIcon;

// The combos, the list and the name box keep the control ids of the common dialogs (cmb1, cmb2,
// edt1, lst1, lst2), so a hook can address them by the numbers it already uses, for instance in
// CDM_SETCONTROLTEXT. The buttons and the header have no such number and take ids of their own.
#define IDC_TYPES cmb1
#define IDC_NAME edt1
#define IDC_CHAIN cmb2
#define IDC_UP ORVA_IDC_UP_FOLDER
#define IDC_NEW ORVA_IDC_NEW_FOLDER
#define IDC_LIST_VIEW ORVA_IDC_LIST_VIEW
#define IDC_DETAILS_VIEW ORVA_IDC_DETAILS_VIEW
#define IDC_HEADER ORVA_IDC_DETAILS_HEADER

// Posted by the box that names a new folder when it closes: wParam 1 keeps the typed name.
const UINT kRenameDone = WM_APP + 0x62;
// One pixel more than the 16-pixel icon, which DrawEntry centres in the row.
const int kRowHeight = 17;
const int kIconGap = 3;                            // between an icon and its name
// Used twice, by the template in OrvaFileDialogWindow and by SetView through MapDialogRect, so
// that a rebuilt list lands where the first one was.
const RECT kListArea = {7, 24, 7 + 266, 24 + 84};  // dialog units
// SetView takes this off the top of the list area in the Details view, after the area has been
// converted to pixels.
const int kHeaderHeight = 17;                      // pixels
const char* const kNewFolderName = "New Folder";

// One row of the list as stat reports it. Links are followed, so a link to a folder counts as a
// folder.
struct Entry {
  std::string name;
  bool folder = false;
  long long size = 0;
  time_t modified = 0;
};

// Lives on the stack of OrvaFileDialogWindow while the modal loop runs, and the window procedures
// reach it through commdlg::DialogState. The first five members are filled by position there, so
// their order matters.
struct State {
  LPOPENFILENAMEA ofn;
  BOOL save;
  ORVA_FILE_DIALOG_ANSWER* answer;
  // Handled as an absolute path: GoUp stops at exactly "/", and Chain skips the first character as
  // the leading slash.
  std::string folder;
  // In the order of the type combo, so a combo index is an index here, and that index plus one is
  // the caller's nFilterIndex.
  std::vector<std::pair<std::string, std::string>> filters;  // text, patterns
  HWND hook = nullptr;                                       // the hook's child dialog
  // Must be replaced together with the list's items, as Fill does, or the indices kept in the
  // items would point at other entries.
  std::vector<Entry> entries;                                // the list's items (item data: index)
  bool details = false;
  // Cleared before the box is destroyed. While it is set, NewFolder refuses to start again and
  // WM_ACTIVATE leaves the list alone.
  HWND rename = nullptr;  // the box naming a new folder, while it is open
  std::string renaming;   // the name of the folder it names
};

// The list of folders and files: lst2 in an explorer-style dialog, lst1 in the old style.
HWND FileList(HWND hDlg)
{
  // Look the list up again after a change of view rather than keeping the handle, because SetView
  // destroys the window and makes another with the same id.
  HWND h = GetDlgItem(hDlg, lst2);
  return h ? h : GetDlgItem(hDlg, lst1);
}

// Tells the hook of an event; returns its DWL_MSGRESULT.
LRESULT Notify(HWND hDlg, State* s, UINT code)
{
  // Without a hook the answer is 0, which Confirm reads as consent to close the dialog.
  if (!s->hook || !IsWindow(s->hook)) return 0;
  OFNOTIFYA n = {};
  n.hdr.hwndFrom = hDlg;
  n.hdr.idFrom = 0;
  n.hdr.code = code;
  n.lpOFN = s->ofn;
  return SendMessageA(s->hook, WM_NOTIFY, 0, (LPARAM)&n);
}

// Declared ahead for HookProc; the body needs Refresh, which comes after the list code.
void RefreshAfterHook(HWND hDlg);

// The hook's dialog procedure: calls the caller's hook through its own type (it returns UINT_PTR, a
// dialog procedure INT_PTR), found through the file dialog that owns the child.
INT_PTR CALLBACK HookProc(HWND hHook, UINT msg, WPARAM wParam, LPARAM lParam)
{
  const char* kName = "OrvaFileDialogHook";
  auto* ofn = (LPOPENFILENAMEA)GetPropA(hHook, kName);
  // The first message finds the caller's structure through the parent's state and keeps it as a
  // window property, so later messages need neither. While no state can be found the message
  // counts as not handled, and the next one tries again.
  if (!ofn) {
    auto* s = (State*)commdlg::DialogState(GetParent(hHook), 0, 0);
    if (!s || !s->ofn || !s->ofn->lpfnHook) return 0;
    ofn = s->ofn;
    SetPropA(hHook, kName, (HANDLE)ofn);
  }
  const LPOFNHOOKPROC hook = ofn->lpfnHook;
  // The property goes with the window's last message. The hook still receives that message, since
  // its address has already been read.
  if (msg == WM_NCDESTROY) RemovePropA(hHook, kName);
  // The result is kept across the refresh below. The hook may also have closed the dialog, hence
  // the IsWindow test before the parent is used.
  const INT_PTR result = INT_PTR(hook(hHook, msg, wParam, lParam));
  // A button of the hook may have deleted or made files: the list follows the folder.
  if (msg == WM_COMMAND && IsWindow(hHook)) RefreshAfterHook(GetParent(hHook));
  return result;
}

// The hook's child dialog from the caller's template (or an empty one), placed below the dialog's
// own controls; the dialog grows to hold it.
void CreateHook(HWND hDlg, State* s)
{
  LPOPENFILENAMEA ofn = s->ofn;
  // Either flag alone is enough: a template without a hook shows the caller's controls, a hook
  // without a template gets an empty child that receives the messages.
  if (!(ofn->Flags & OFN_ENABLEHOOK) && !(ofn->Flags & OFN_ENABLETEMPLATE)) return;
  OrvaDialogTemplate t;
  if (ofn->Flags & OFN_ENABLETEMPLATE) {
    if (!ofn->lpTemplateName || !OrvaLoadDialogTemplate(ofn->hInstance, ofn->lpTemplateName, t)) return;
  } else {
    t.hasFont = true;
    t.pointSize = 8;
    t.faceName = "MS Sans Serif";
  }
  // Whatever the caller's template says, the result must be a plain child window: frame, caption
  // and popup styles are taken off. DS_CONTROL and WS_EX_CONTROLPARENT make its controls part of
  // the dialog's Tab order.
  t.style = (t.style & ~(WS_POPUP | WS_CAPTION | WS_THICKFRAME | DS_MODALFRAME | WS_SYSMENU)) | WS_CHILD |
            WS_VISIBLE | DS_CONTROL;
  t.exStyle |= WS_EX_CONTROLPARENT;
  t.caption.clear();
  t.x = t.y = 0;
  DLGPROC proc = (ofn->Flags & OFN_ENABLEHOOK) && ofn->lpfnHook ? HookProc : nullptr;
  // The client area before growing: its bottom edge is where the child goes, and its width decides
  // whether the dialog must become wider.
  RECT before;
  GetClientRect(hDlg, &before);
  // The child's WM_INITDIALOG gets the OPENFILENAME as lParam. s->hook is still null while the
  // child is being created, so Notify sends nothing until this call returns.
  s->hook = OrvaCreateDialogFromTemplate(ofn->hInstance, t, hDlg, proc, (LPARAM)ofn, FALSE);
  if (!s->hook) return;
  RECT child;
  GetWindowRect(s->hook, &child);
  int cw = child.right - child.left, ch = child.bottom - child.top;
  // At the bottom of the z-order the child's controls follow the dialog's own ones in the Tab
  // order.
  SetWindowPos(s->hook, HWND_BOTTOM, 0, before.bottom, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  if (ch > 0 || cw > before.right) {
    RECT win;
    GetWindowRect(hDlg, &win);
    // Only the differences are added to the outer size, so the frame needs no reckoning. With a
    // client width of 420 and a child of 500 by 60, the window grows by 80 across and 60 down.
    int grow = std::max(0, cw - int(before.right));
    SetWindowPos(hDlg, nullptr, 0, 0, win.right - win.left + grow, win.bottom - win.top + ch,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Copies text for a CDM_ request: the size needed with the terminator.
LRESULT CopyOut(const std::string& text, WPARAM cbMax, LPARAM buffer)
{
  // Text that does not fit is cut and still terminated. "abc" with cbMax 3 stores "ab" and returns
  // 4, so the caller can tell that the buffer was too small. A null buffer just asks for the size.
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

// ---- the folder's entries

bool Matches(const std::string& patterns, const std::string& name)
{
  // Tries the patterns between semicolons one by one. For "*.txt;*.doc" the first turn takes
  // "*.txt" and sets start to 6, and the second finds no semicolon, takes "*.doc" and ends the
  // loop.
  size_t start = 0;
  while (start <= patterns.size()) {
    size_t end = patterns.find(';', start);
    std::string p = patterns.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // By Windows custom "*.*" means all files, but fnmatch would demand a dot and leave out a name
    // such as "Makefile".
    if (p == "*.*") p = "*";
    if (fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

// Folders first, then the files of the chosen type, each by name without regard to case.
std::vector<Entry> ReadFolder(const std::string& folder, const std::string& patterns)
{
  std::vector<Entry> entries;
  // A folder that cannot be opened gives an empty list and no message.
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      Entry entry;
      entry.name = e->d_name;
      // Leaves out "." and ".." and with them the names that Unix treats as hidden.
      if (entry.name[0] == '.') continue;
      struct stat st;
      // An entry that stat cannot reach, such as a link whose target is gone, is left out.
      if (stat(Join(folder, entry.name).c_str(), &st) != 0) continue;
      entry.folder = S_ISDIR(st.st_mode);
      entry.size = (long long)st.st_size;
      entry.modified = st.st_mtime;
      // Folders pass whatever the filter says, or the user could not go through them to the files.
      if (entry.folder || Matches(patterns, entry.name)) entries.push_back(entry);
    }
    closedir(d);
  }
  // Names that differ only in case are ordered by a plain comparison, which gives the same folder
  // the same order at each reading. Refresh relies on that when it compares two readings item by
  // item.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.folder != b.folder) return a.folder;
    int c = strcasecmp(a.name.c_str(), b.name.c_str());
    return c != 0 ? c < 0 : a.name < b.name;
  });
  return entries;
}

const Entry* EntryAt(HWND list, State* s, int i)
{
  // LB_ERR is negative, so a bad index gives null. The pointer leads into s->entries and is no
  // longer valid once Fill has run.
  LRESULT data = SendMessageA(list, LB_GETITEMDATA, WPARAM(i), 0);
  return data >= 0 && size_t(data) < s->entries.size() ? &s->entries[size_t(data)] : nullptr;
}

bool Selected(HWND list, State* s, int i)
{
  // In the single-selection case i must not be negative: LB_GETCURSEL answers -1 for no selection,
  // which would equal an i of -1. ChosenFolder tests for that first.
  return (s->ofn->Flags & OFN_ALLOWMULTISELECT) ? SendMessageA(list, LB_GETSEL, WPARAM(i), 0) > 0
                                                : SendMessageA(list, LB_GETCURSEL, 0, 0) == i;
}

// The folders from the root down to the one shown: "/" and each name below it.
std::vector<std::string> Chain(const std::string& folder)
{
  // "/usr/lib" gives "/", "usr", "lib". Doubled or trailing slashes add nothing, and "/" alone
  // gives just the root, so the result has at least one element.
  std::vector<std::string> chain{"/"};
  size_t start = 1;
  while (start < folder.size()) {
    size_t end = folder.find('/', start);
    if (end == std::string::npos) end = folder.size();
    if (end > start) chain.push_back(folder.substr(start, end - start));
    start = end + 1;
  }
  return chain;
}

// The widest of the texts in the window's font.
int TextWidth(HWND h, const std::vector<std::string>& texts)
{
  HDC hdc = GetDC(h);
  // The text must be measured in the control's own font; a fresh device context holds the system
  // font. The former font goes back in before the context is released.
  HGDIOBJ old = SelectObject(hdc, (HFONT)SendMessageA(h, WM_GETFONT, 0, 0));
  int widest = 0;
  for (const std::string& text : texts) {
    SIZE size = {};
    GetTextExtentPoint32A(hdc, text.c_str(), int(text.size()), &size);
    widest = std::max(widest, int(size.cx));
  }
  SelectObject(hdc, old);
  ReleaseDC(h, hdc);
  return widest;
}

void FillChain(HWND hDlg, State* s)
{
  HWND combo = GetDlgItem(hDlg, IDC_CHAIN);
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  std::vector<std::string> chain = Chain(s->folder);
  for (size_t i = 0; i < chain.size(); ++i) {
    int at = int(SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)chain[i].c_str()));
    // The item data is the depth below the root, which DrawChainItem turns into the indent and the
    // choice of icon.
    SendMessageA(combo, CB_SETITEMDATA, WPARAM(at), LPARAM(i));
  }
  // The last item is the folder shown. The chain is not empty, so the subtraction cannot wrap.
  SendMessageA(combo, CB_SETCURSEL, WPARAM(chain.size() - 1), 0);
}

// The patterns of the chosen type.
std::string Patterns(HWND hDlg, const State* s)
{
  int sel = int(SendDlgItemMessageA(hDlg, IDC_TYPES, CB_GETCURSEL, 0, 0));
  // With no type selected the combo answers -1, and every file is shown.
  return sel >= 0 && size_t(sel) < s->filters.size() ? s->filters[size_t(sel)].second : "*";
}

// Rebuilds the chain combo, the entries and the list from s->folder and the chosen type, so both
// must be set before the call. The selection is lost, and callers that want one set it afterwards.
// The file-name box is left as it is.
void Fill(HWND hDlg, State* s)
{
  FillChain(hDlg, s);
  EnableWindow(GetDlgItem(hDlg, IDC_UP), s->folder != "/");
  HWND list = FileList(hDlg);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  s->entries = ReadFolder(s->folder, Patterns(hDlg, s));
  std::vector<std::string> names;
  for (size_t i = 0; i < s->entries.size(); ++i) {
    int at = int(SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)s->entries[i].name.c_str()));
    // The item keeps the index of its entry, and EntryAt goes back by it instead of relying on the
    // list's own order.
    SendMessageA(list, LB_SETITEMDATA, WPARAM(at), LPARAM(i));
    names.push_back(s->entries[i].name);
  }
  if (!s->details) {
    const int widest = TextWidth(list, names);
    RECT rc;
    GetClientRect(list, &rc);
    // The sum is margin, icon, gap, widest name and the space to the next column: a name of 100
    // pixels gives 2 + 16 + 3 + 100 + 12 = 133. The inner max keeps the upper bound from falling
    // below 80, since std::clamp needs its bounds in order.
    int column = std::clamp(2 + 16 + kIconGap + widest + 12, 80, std::max(80, int(rc.right) - 4));
    SendMessageA(list, LB_SETCOLUMNWIDTH, WPARAM(column), 0);
  }
}

// Reads the folder again when what it holds has changed since the list was filled (files deleted or
// made meanwhile), as the system's dialog follows its folder; the selected names still there stay
// selected.
void Refresh(HWND hDlg, State* s)
{
  const std::vector<Entry> now = ReadFolder(s->folder, Patterns(hDlg, s));
  // Size and date are not compared, so a file that merely grew does not cause a rebuild.
  auto sameItem = [](const Entry& a, const Entry& b) { return a.name == b.name && a.folder == b.folder; };
  if (std::equal(now.begin(), now.end(), s->entries.begin(), s->entries.end(), sameItem)) return;
  HWND list = FileList(hDlg);
  // The names are copied before Fill replaces the entries they are read from. Indices would be of
  // no use, since the items may have moved.
  std::vector<std::string> selected;
  const int count = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i)
    if (SendMessageA(list, LB_GETSEL, WPARAM(i), 0) > 0)
      if (const Entry* e = EntryAt(list, s, i)) selected.push_back(e->name);
  Fill(hDlg, s);
  const bool multiple = (GetWindowLongA(list, GWL_STYLE) & LBS_EXTENDEDSEL) != 0;
  for (const std::string& name : selected) {
    const int at = int(SendMessageA(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(name.c_str())));
    if (at < 0) continue;
    // The two messages take their arguments in opposite places: LB_SETSEL wants TRUE and then the
    // index, LB_SETCURSEL the index in wParam.
    SendMessageA(list, multiple ? LB_SETSEL : LB_SETCURSEL, multiple ? TRUE : WPARAM(at), multiple ? at : 0);
  }
}

void RefreshAfterHook(HWND hDlg)
{
  // Called after the hook has run, when the dialog may already be gone or have no state.
  if (auto* s = IsWindow(hDlg) ? (State*)commdlg::DialogState(hDlg, 0, 0) : nullptr) Refresh(hDlg, s);
}

// ---- drawing

void DrawLabel(HDC hdc, const RECT& item, int left, const std::string& text, UINT state)
{
  SIZE size = {};
  GetTextExtentPoint32A(hdc, text.c_str(), int(text.size()), &size);
  // The highlight covers the name with two pixels on either side and not the whole row. At left
  // 21, a text 60 pixels wide ends at 85, unless the item's right edge comes first; then the text
  // is cut with an ellipsis.
  RECT label = {left, item.top + 1, std::min(int(item.right), left + int(size.cx) + 4), item.bottom - 1};
  bool sel = (state & ODS_SELECTED) != 0;
  FillRect(hdc, &label, GetSysColorBrush(sel ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(sel ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT tr = label;
  tr.left += 2;
  // DT_NOPREFIX keeps an ampersand in a file name from being drawn as an underline.
  DrawTextA(hdc, text.c_str(), -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  if (state & ODS_FOCUS) DrawFocusRect(hdc, &label);
}

// The widths of the Details columns (name, size, type, modified) in a list of that width.
std::vector<int> Columns(int width)
{
  // The name takes what the fixed columns leave, but at least 120: a width of 400 leaves 400 - 258
  // = 142, while 300 would leave 42 and gets 120, so the last columns then run past the edge.
  const int size = 64, type = 84, modified = 110;
  return {std::max(120, width - size - type - modified), size, type, modified};
}

std::string SizeText(const Entry& e)
{
  if (e.folder) return "";
  // Rounded up to whole kilobytes: 1 byte shows as 1KB, 1025 bytes as 2KB, and an empty file as
  // 0KB.
  std::string digits = std::to_string((e.size + 1023) / 1024);
  // Commas go in from the right, so the places still to come do not shift: "1234567" becomes
  // "1234,567" at 4 and then "1,234,567" at 1.
  for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(size_t(at), ",");
  return digits + "KB";
}

std::string TypeText(const Entry& e)
{
  if (e.folder) return "File Folder";
  size_t dot = e.name.rfind('.');
  // The type is the part after the last dot in capitals: "notes.txt" gives "TXT File" and
  // "a.tar.gz" gives "GZ File". A name without a dot, or ending in one, is plain "File".
  if (dot == std::string::npos || dot == 0 || dot + 1 == e.name.size()) return "File";
  std::string ext = e.name.substr(dot + 1);
  for (char& c : ext) c = char(toupper((unsigned char)c));
  return ext + " File";
}

std::string DateText(const Entry& e)
{
  struct tm t = {};
  localtime_r(&e.modified, &t);
  char text[40];
  // Twelve-hour clock: hours 0 and 12 both show as 12, so 00:05 reads 12:05 AM and 13:05 reads
  // 1:05 PM.
  int hour = t.tm_hour % 12 ? t.tm_hour % 12 : 12;
  snprintf(text, sizeof text, "%d/%d/%02d %d:%02d %s", t.tm_mon + 1, t.tm_mday, t.tm_year % 100, hour,
           t.tm_min, t.tm_hour < 12 ? "AM" : "PM");
  return text;
}

void DrawEntry(State* s, const DRAWITEMSTRUCT* dis)
{
  HDC hdc = dis->hDC;
  RECT r = dis->rcItem;
  // Painted before the index is checked, so that a request without a valid item still leaves a
  // clean background.
  FillRect(hdc, &r, GetSysColorBrush(COLOR_WINDOW));
  if (dis->itemData >= s->entries.size()) return;
  const Entry& e = s->entries[dis->itemData];
  HGDIOBJ old = SelectObject(hdc, (HFONT)SendMessageA(dis->hwndItem, WM_GETFONT, 0, 0));
  DrawSmallIcon(hdc, r.left + 2, r.top + (r.bottom - r.top - 16) / 2,
                e.folder ? SmallIcon::folder : SmallIcon::file);
  std::vector<int> columns = Columns(r.right - r.left);
  RECT name = r;
  // In Details the label must stop at its column; in the list view it may use the whole item.
  if (s->details) name.right = r.left + columns[0];
  DrawLabel(hdc, name, r.left + 2 + 16 + kIconGap, e.name, dis->itemState);
  if (s->details) {
    // DrawLabel may have left the highlight text colour behind, but the highlight covers the name
    // alone and these cells stand on the window background.
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    const std::string texts[] = {SizeText(e), TypeText(e), DateText(e)};
    int x = name.right;
    for (int c = 1; c < 4; ++c) {
      RECT cell = {x + 6, r.top, x + columns[size_t(c)] - 6, r.bottom};
      DrawTextA(hdc, texts[c - 1].c_str(), -1, &cell,
                DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | (c == 1 ? DT_RIGHT : DT_LEFT));
      x += columns[size_t(c)];
    }
  }
  SelectObject(hdc, old);
}

void DrawChainItem(const DRAWITEMSTRUCT* dis)
{
  HDC hdc = dis->hDC;
  RECT r = dis->rcItem;
  FillRect(hdc, &r, GetSysColorBrush(COLOR_WINDOW));
  // An itemID of -1 means that the combo has nothing selected, so there is no text to ask for.
  if (int(dis->itemID) < 0) return;
  char text[1024] = "";
  SendMessageA(dis->hwndItem, CB_GETLBTEXT, dis->itemID, (LPARAM)text);
  // In the closed combo the folder stands at the left edge. In the dropped list each level moves
  // 10 pixels to the right, so the third folder below the root starts 30 pixels further in.
  int depth = (dis->itemState & ODS_COMBOBOXEDIT) ? 0 : int(dis->itemData);
  int x = r.left + 2 + depth * 10;
  DrawSmallIcon(hdc, x, r.top + (r.bottom - r.top - 16) / 2,
                dis->itemData == 0 ? SmallIcon::drive : SmallIcon::folder);
  DrawLabel(hdc, r, x + 16 + kIconGap, text, dis->itemState);
}

void DrawHeader(HWND list, const DRAWITEMSTRUCT* dis)
{
  HDC hdc = dis->hDC;
  RECT r = dis->rcItem;
  FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
  RECT client;
  // The widths come from the list's client area and not from the header's own, because the border
  // and the scroll bar make the rows narrower. The last cell fills what remains on the right.
  GetClientRect(list, &client);
  std::vector<int> columns = Columns(client.right);
  const char* titles[] = {"Name", "Size", "Type", "Modified"};
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
  int x = r.left;
  for (size_t c = 0; c < 4; ++c) {
    RECT cell = {x, r.top, c == 3 ? r.right : x + columns[c], r.bottom};
    DrawEdge(hdc, &cell, EDGE_RAISED, BF_RECT);
    RECT tr = {cell.left + 6, cell.top, cell.right - 6, cell.bottom};
    DrawTextA(hdc, titles[c], -1, &tr,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (c == 1 ? DT_RIGHT : DT_LEFT));
    x = cell.right;
  }
}

// A flat button beside the folder combo: sunken while pressed or while its view is shown.
void DrawToolButton(State* s, const DRAWITEMSTRUCT* dis)
{
  HDC hdc = dis->hDC;
  RECT r = dis->rcItem;
  FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
  // The button of the current view stays sunken, which is why SetView must repaint both buttons.
  bool on = (dis->CtlID == IDC_LIST_VIEW && !s->details) || (dis->CtlID == IDC_DETAILS_VIEW && s->details);
  bool down = (dis->itemState & ODS_SELECTED) || on;
  if (down) DrawEdge(hdc, &r, BDR_SUNKENOUTER, BF_RECT);
  SmallIcon icon = dis->CtlID == IDC_UP          ? SmallIcon::upFolder
                   : dis->CtlID == IDC_NEW       ? SmallIcon::newFolder
                   : dis->CtlID == IDC_LIST_VIEW ? SmallIcon::listView
                                                 : SmallIcon::detailsView;
  // The icon moves one pixel right and down with the sunken edge.
  int x = r.left + (r.right - r.left - 16) / 2 + (down ? 1 : 0);
  int y = r.top + (r.bottom - r.top - 16) / 2 + (down ? 1 : 0);
  if (dis->itemState & ODS_DISABLED)
    commdlg::DrawSmallIconDisabled(hdc, x, y, icon);
  else
    DrawSmallIcon(hdc, x, y, icon);
}

BOOL OnDrawItem(HWND hDlg, State* s, const DRAWITEMSTRUCT* dis)
{
  switch (dis->CtlID) {
    case lst1:
    case lst2:
      DrawEntry(s, dis);
      return TRUE;
    case IDC_CHAIN:
      DrawChainItem(dis);
      return TRUE;
    case IDC_HEADER:
      DrawHeader(FileList(hDlg), dis);
      return TRUE;
    case IDC_UP:
    case IDC_NEW:
    case IDC_LIST_VIEW:
    case IDC_DETAILS_VIEW:
      DrawToolButton(s, dis);
      return TRUE;
    default:
      return FALSE;
  }
}

// ---- moving between folders

void GoTo(HWND hDlg, State* s, const std::string& folder)
{
  // The hook is told last, so a CDM_GETFOLDERPATH sent from its handler already gets the new
  // folder and finds the name box empty.
  s->folder = folder;
  SetDlgItemTextA(hDlg, IDC_NAME, "");
  Fill(hDlg, s);
  Notify(hDlg, s, CDN_FOLDERCHANGE);
}

void Navigate(HWND hDlg, State* s, const std::string& name)
{
  // The new path is built before GoTo replaces the entries, so name may refer to an entry of the
  // list.
  GoTo(hDlg, s, Normal(Join(s->folder, name)));
}

void GoUp(HWND hDlg, State* s)
{
  if (s->folder != "/") GoTo(hDlg, s, Normal(Join(s->folder, "..")));
}

// The folder chosen in the "Look in" combo.
void GoToChainItem(HWND hDlg, State* s)
{
  HWND combo = GetDlgItem(hDlg, IDC_CHAIN);
  int sel = int(SendMessageA(combo, CB_GETCURSEL, 0, 0));
  std::vector<std::string> chain = Chain(s->folder);
  // The last item is the folder already shown, and choosing it does nothing.
  if (sel < 0 || size_t(sel) >= chain.size() - 1) return;
  std::string folder;
  // Item 0 is the root and adds no text. In "/usr/share/doc" item 2 gives "/usr/share", and item 0
  // leaves the string empty, which becomes "/" below.
  for (int i = 1; i <= sel; ++i) folder += "/" + chain[size_t(i)];
  GoTo(hDlg, s, folder.empty() ? "/" : folder);
}

// The list keys of a file dialog: Backspace goes up one level.
LRESULT CALLBACK ListKeysProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
  auto old = (WNDPROC)GetPropA(h, "OrvaFileListProc");
  if (msg == WM_KEYDOWN && wParam == VK_BACK) {
    HWND hDlg = GetParent(h);
    // Passed on as a click on the Up button, so the key takes the same way through OnCommand as
    // the mouse, including the return of the focus to the list.
    SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDC_UP, BN_CLICKED), (LPARAM)GetDlgItem(hDlg, IDC_UP));
    return 0;
  }
  if (msg == WM_NCDESTROY) {
    // The old procedure is already in a local variable, so it still gets this last message after
    // the property is gone.
    RemovePropA(h, "OrvaFileListProc");
    SetWindowLongPtrA(h, GWL_WNDPROC, (LONG_PTR)old);
  }
  return CallWindowProcA(old, h, msg, wParam, lParam);
}

void WatchListKeys(HWND list)
{
  // Call this once for each list window. A second call would store ListKeysProc as its own
  // predecessor, and it would then call itself without end.
  SetPropA(list, "OrvaFileListProc", (HANDLE)SetWindowLongPtrA(list, GWL_WNDPROC, (LONG_PTR)ListKeysProc));
}

// Apart from the view, this must agree with listStyle in OrvaFileDialogWindow, so that a list made
// by SetView behaves like the first. The list view runs in columns and scrolls sideways, Details
// scrolls down.
DWORD ListStyle(State* s, bool details)
{
  return WS_CHILD | WS_VISIBLE | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED |
         LBS_HASSTRINGS | ((s->ofn->Flags & OFN_ALLOWMULTISELECT) ? LBS_EXTENDEDSEL : 0) |
         (details ? WS_VSCROLL : LBS_MULTICOLUMN | WS_HSCROLL);
}

// Shows the folder as a list of names in columns or as the Details rows below their header.
void SetView(HWND hDlg, State* s, bool details)
{
  // A list box cannot change between one and several columns once it exists, so a new view needs a
  // new window. Choosing the view already shown stops here and keeps the selection.
  if (s->details == details) return;
  s->details = details;
  HWND old = FileList(hDlg);
  // The id and the focus must be read before the old list is destroyed. Keeping the id means that
  // FileList and the hook find the new list under the old number.
  int id = GetDlgCtrlID(old);
  bool focused = GetFocus() == old;
  RECT area = kListArea;
  MapDialogRect(hDlg, &area);
  HWND header = GetDlgItem(hDlg, IDC_HEADER);
  SetWindowPos(header, nullptr, area.left, area.top, area.right - area.left, kHeaderHeight,
               SWP_NOZORDER | SWP_NOACTIVATE | (details ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  if (details) area.top += kHeaderHeight;
  DestroyWindow(old);
  HWND list = CreateWindowExA(WS_EX_CLIENTEDGE, "ListBox", "", ListStyle(s, details), area.left, area.top,
                              area.right - area.left, area.bottom - area.top, hDlg, (HMENU)(INT_PTR)id,
                              nullptr, nullptr);
  SendMessageA(list, WM_SETFONT, SendMessageA(hDlg, WM_GETFONT, 0, 0), FALSE);
  // Placed right behind the header in the z-order, so the new list takes the old one's place in
  // the Tab order rather than coming last.
  SetWindowPos(list, header, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  WatchListKeys(list);
  // Needs s->details already set, since Fill gives a column width only in the list view.
  Fill(hDlg, s);
  InvalidateRect(GetDlgItem(hDlg, IDC_LIST_VIEW), nullptr, TRUE);
  InvalidateRect(GetDlgItem(hDlg, IDC_DETAILS_VIEW), nullptr, TRUE);
  if (focused) SetFocus(list);
}

// ---- a new folder, named in its place in the list

// Whether a name the user typed names an entry of the folder itself.
bool PlainName(const std::string& name)
{
  // Both kinds of slash are refused, as are "." and "..", so that the typed name cannot lead to
  // another folder.
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

void SelectName(HWND list, State* s, const std::string& name)
{
  for (int i = 0, n = int(SendMessageA(list, LB_GETCOUNT, 0, 0)); i < n; ++i) {
    // Compared exactly through the entries, because the folder may hold names that differ only in
    // case.
    const Entry* e = EntryAt(list, s, i);
    if (!e || e->name != name) continue;
    if (s->ofn->Flags & OFN_ALLOWMULTISELECT) {
      // An index of -1 stands for all items, so this clears the selection first. The caret is
      // moved too, since NewFolder and ChosenFolder take the item from it in a multiple-selection
      // list.
      SendMessageA(list, LB_SETSEL, FALSE, -1);
      SendMessageA(list, LB_SETSEL, TRUE, i);
      SendMessageA(list, LB_SETCARETINDEX, WPARAM(i), FALSE);
    } else {
      SendMessageA(list, LB_SETCURSEL, WPARAM(i), 0);
    }
    return;
  }
}

LRESULT CALLBACK RenameKeysProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
  auto old = (WNDPROC)GetPropA(h, "OrvaRenameProc");
  // The box is a child of the list, not of the dialog, so the dialog is found as the topmost
  // ancestor.
  HWND hDlg = GetAncestor(GetParent(h), GA_ROOT);
  switch (msg) {
    case WM_GETDLGCODE:
      // Without this the dialog manager would take Enter and Escape for the default button and
      // Cancel before the box saw them.
      return DLGC_WANTALLKEYS | CallWindowProcA(old, h, msg, wParam, lParam);
    case WM_KEYDOWN:
      if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
        // Posted and not sent, because FinishRename destroys this box and must not do so while its
        // procedure is still running.
        PostMessageA(hDlg, kRenameDone, wParam == VK_RETURN, (LPARAM)h);
        return 0;
      }
      break;
    case WM_CHAR:
      // The same keys arrive a second time as characters, which the edit control must not get.
      if (wParam == '\r' || wParam == 27) return 0;
      break;
    case WM_KILLFOCUS:
      // Clicking elsewhere keeps the typed name, as Enter does. Destroying the box also takes the
      // focus from it and posts this once more; FinishRename drops that one because s->rename is
      // cleared by then.
      PostMessageA(hDlg, kRenameDone, TRUE, (LPARAM)h);
      break;
    case WM_NCDESTROY:
      RemovePropA(h, "OrvaRenameProc");
      SetWindowLongPtrA(h, GWL_WNDPROC, (LONG_PTR)old);
      break;
    default:
      break;
  }
  return CallWindowProcA(old, h, msg, wParam, lParam);
}

// Makes "New Folder" (or "New Folder (2)" ...) in the folder shown and opens a box over its name.
void NewFolder(HWND hDlg, State* s)
{
  if (s->rename) return;
  std::string name = kNewFolderName;
  struct stat st;
  // lstat also sees a link whose target is gone, which still occupies the name. The loop tries
  // "New Folder", "New Folder (2)", "New Folder (3)" and so on until one is free.
  for (int n = 2; lstat(Join(s->folder, name).c_str(), &st) == 0; ++n)
    name = std::string(kNewFolderName) + " (" + std::to_string(n) + ")";
  if (mkdir(Join(s->folder, name).c_str(), 0777) != 0) {
    std::string text = "Unable to create the folder '" + name + "': " + std::strerror(errno) + ".";
    MessageBoxA(hDlg, text.c_str(), "Error Creating Folder", MB_OK | MB_ICONERROR);
    return;
  }
  Fill(hDlg, s);
  HWND list = FileList(hDlg);
  SelectName(list, s, name);
  RECT item;
  int i = int(SendMessageA(list, LB_GETCARETINDEX, 0, 0));
  if ((s->ofn->Flags & OFN_ALLOWMULTISELECT) == 0) i = int(SendMessageA(list, LB_GETCURSEL, 0, 0));
  // If the item has no rectangle, the folder simply keeps the name it was made with.
  if (SendMessageA(list, LB_GETITEMRECT, WPARAM(i), (LPARAM)&item) == LB_ERR) return;
  int left = item.left + 2 + 16 + kIconGap - 1;
  s->renaming = name;
  // Made a child of the list because the item's rectangle is in the list's client coordinates. It
  // is at least 100 pixels wide, to leave room for a longer name.
  s->rename = CreateWindowExA(0, "Edit", name.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                              left, item.top, std::max(100, TextWidth(list, {name}) + 24),
                              item.bottom - item.top, list, nullptr, nullptr, nullptr);
  SendMessageA(s->rename, WM_SETFONT, SendMessageA(hDlg, WM_GETFONT, 0, 0), FALSE);
  SetPropA(s->rename, "OrvaRenameProc",
           (HANDLE)SetWindowLongPtrA(s->rename, GWL_WNDPROC, (LONG_PTR)RenameKeysProc));
  SetFocus(s->rename);
  // The whole name is selected, so typing replaces it.
  SendMessageA(s->rename, EM_SETSEL, 0, -1);
}

// Renames the new folder as typed (a name inside the folder shown, nothing else) and closes the box.
void FinishRename(HWND hDlg, State* s, HWND box, bool keep)
{
  // Drops late messages: one box can post kRenameDone more than once, for example for Enter and
  // then for losing the focus.
  if (!s->rename || box != s->rename) return;
  char text[1024] = "";
  GetWindowTextA(box, text, sizeof text);
  // Closed by Enter or Escape the list takes the focus back; else it stays where the user put it.
  const bool focused = GetFocus() == box;
  // Cleared first, so that the message posted while the box is being destroyed finds nothing left
  // to finish.
  s->rename = nullptr;
  DestroyWindow(box);
  std::string typed = text, name = s->renaming;
  struct stat st;
  // Escape, an unchanged name or an empty one leave the folder as it was made. An existing target
  // is looked for before rename is called, because rename would replace an empty folder of that
  // name without asking.
  if (keep && typed != name && !typed.empty()) {
    if (!PlainName(typed)) {
      MessageBoxA(
        hDlg, "A folder name cannot contain any of the following characters:\n\\ /\nnor be \".\" or \"..\".",
        "Rename", MB_OK | MB_ICONERROR);
    } else if (lstat(Join(s->folder, typed).c_str(), &st) == 0) {
      std::string t = "Cannot rename " + name + ": a file with the name you specified already exists.";
      MessageBoxA(hDlg, t.c_str(), "Error Renaming Folder", MB_OK | MB_ICONERROR);
    } else if (rename(Join(s->folder, name).c_str(), Join(s->folder, typed).c_str()) != 0) {
      std::string t = "Cannot rename " + name + ": " + std::strerror(errno) + ".";
      MessageBoxA(hDlg, t.c_str(), "Error Renaming Folder", MB_OK | MB_ICONERROR);
    } else {
      name = typed;
    }
  }
  // Done after a failure as well: name then still holds the old name, and that item gets selected.
  Fill(hDlg, s);
  HWND list = FileList(hDlg);
  SelectName(list, s, name);
  if (focused) SetFocus(list);
}

// ---- choosing

// Names in the file-name box: one name, or several in quotes.
std::vector<std::string> Names(const std::string& text)
{
  std::vector<std::string> names;
  if (!text.empty() && text[0] == '"') {
    // Reads back what OnListCommand writes. In "a.txt" "b c.txt", each in quotes, the first pair
    // gives a.txt and the next gives b c.txt with its space. An empty pair is skipped, and a quote
    // that is not closed ends the reading.
    size_t i = 0;
    while ((i = text.find('"', i)) != std::string::npos) {
      size_t end = text.find('"', i + 1);
      if (end == std::string::npos) break;
      if (end > i + 1) names.push_back(text.substr(i + 1, end - i - 1));
      i = end + 1;
    }
  } else if (!text.empty()) {
    // Without a leading quote the whole text is one name, spaces included.
    names.push_back(text);
  }
  return names;
}

// The folder selected in the list that Enter or Open goes into: the one at the caret while the list
// has the focus, or the only selection while the file-name box is empty.
const Entry* ChosenFolder(HWND hDlg, State* s, bool nameTyped)
{
  HWND list = FileList(hDlg);
  int caret = int(SendMessageA(list, LB_GETCARETINDEX, 0, 0));
  // In a single-selection list the selected item counts, not the caret.
  if ((s->ofn->Flags & OFN_ALLOWMULTISELECT) == 0) caret = int(SendMessageA(list, LB_GETCURSEL, 0, 0));
  if (caret < 0 || !Selected(list, s, caret)) return nullptr;
  const Entry* e = EntryAt(list, s, caret);
  if (!e || !e->folder) return nullptr;
  // A name in the box wins over a selected folder unless the user is working in the list.
  return GetFocus() == list || !nameTyped ? e : nullptr;
}

// Decides in a fixed order: a folder chosen in the list is opened, then a single typed name that
// is a folder, and what remains is the answer. With neither a name nor a folder the dialog just
// stays open.
void Confirm(HWND hDlg, State* s)
{
  std::vector<std::string> names = Names(ItemText(hDlg, IDC_NAME));
  if (const Entry* folder = ChosenFolder(hDlg, s, !names.empty())) {
    Navigate(hDlg, s, folder->name);
    return;
  }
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
  // The caller's filter index counts from 1, and 0 says that no type was selected.
  a.nFilterIndex = sel >= 0 ? DWORD(sel + 1) : 0;
  // Checked and stored first: the hook reads the caller's buffers and may keep the dialog open.
  int stored = OrvaFileDialogStore(s->ofn, s->save, a, hDlg);
  // Three outcomes: 0 keeps the dialog open for another try, a negative value closes it as
  // cancelled, and a positive one goes on to ask the hook.
  if (stored == 0) return;
  if (stored < 0) {
    EndDialog(hDlg, IDCANCEL);
    return;
  }
  // Any answer but 0 from the hook keeps the dialog open, and s->answer remains unwritten. It is
  // filled only when the dialog closes with OK.
  if (Notify(hDlg, s, CDN_FILEOK) != 0) return;
  a.bStored = TRUE;
  *s->answer = a;
  EndDialog(hDlg, IDOK);
}

void OnListCommand(HWND hDlg, State* s, UINT code)
{
  HWND list = FileList(hDlg);
  if (code == LBN_SELCHANGE) {
    std::vector<std::string> chosen;
    int n = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      const Entry* e = EntryAt(list, s, i);
      // Selected folders are left out of the name box. If nothing but folders is selected, the box
      // keeps its text.
      if (e && !e->folder && Selected(list, s, i)) chosen.push_back(e->name);
    }
    std::string text;
    if (chosen.size() == 1)
      text = chosen[0];
    else
      for (const std::string& c : chosen) text += (text.empty() ? "\"" : " \"") + c + "\"";
    if (!chosen.empty()) SetDlgItemTextA(hDlg, IDC_NAME, text.c_str());
    // Sent after the box is filled, so that CDM_GETSPEC answers with the new selection.
    Notify(hDlg, s, CDN_SELCHANGE);
  } else if (code == LBN_DBLCLK) {
    // A double-clicked folder is opened. A file goes through Confirm, which takes the name from
    // the box that LBN_SELCHANGE filled.
    const Entry* e = EntryAt(list, s, int(SendMessageA(list, LB_GETCARETINDEX, 0, 0)));
    if (e && e->folder)
      Navigate(hDlg, s, e->name);
    else if (e)
      Confirm(hDlg, s);
  }
}

BOOL OnCommand(HWND hDlg, State* s, WPARAM wParam)
{
  const UINT code = HIWORD(wParam);
  // A new folder's name typed so far is kept whichever button closes the box.
  if ((LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) && s->rename)
    FinishRename(hDlg, s, s->rename, true);
  switch (LOWORD(wParam)) {
    case IDOK:
      Confirm(hDlg, s);
      return TRUE;
    case IDCANCEL:
      EndDialog(hDlg, IDCANCEL);
      return TRUE;
    case IDC_TYPES:
      if (code == CBN_SELCHANGE) {
        Fill(hDlg, s);
        int sel = int(SendDlgItemMessageA(hDlg, IDC_TYPES, CB_GETCURSEL, 0, 0));
        // The caller's structure is updated before the hook is told, so the hook reads the new
        // index from it.
        if (sel >= 0) s->ofn->nFilterIndex = DWORD(sel + 1);
        Notify(hDlg, s, CDN_TYPECHANGE);
      }
      return TRUE;
    case IDC_CHAIN:
      // Going to a folder empties and refills this same combo, so a change reported while its list
      // is still dropped down is passed over.
      if (code == CBN_SELCHANGE && !SendDlgItemMessageA(hDlg, IDC_CHAIN, CB_GETDROPPEDSTATE, 0, 0))
        GoToChainItem(hDlg, s);
      return TRUE;
    case IDC_UP:
    case IDC_NEW:
    case IDC_LIST_VIEW:
    case IDC_DETAILS_VIEW:
      // A quick second click is a double click to an owner-drawn button: each click acts.
      if (code != BN_CLICKED && code != BN_DOUBLECLICKED) return TRUE;
      // Returns before the focus goes to the list: taking it from the new box would end the naming
      // at once.
      if (LOWORD(wParam) == IDC_NEW) {
        NewFolder(hDlg, s);
        return TRUE;
      }
      if (LOWORD(wParam) == IDC_UP) GoUp(hDlg, s);
      if (LOWORD(wParam) != IDC_UP) SetView(hDlg, s, LOWORD(wParam) == IDC_DETAILS_VIEW);
      // The list is looked up again here, because SetView may just have replaced it.
      SetFocus(FileList(hDlg));
      return TRUE;
    case lst1:
    case lst2:
      OnListCommand(hDlg, s, code);
      return TRUE;
    default:
      return FALSE;
  }
}

void OnInitDialog(HWND hDlg, State* s)
{
  for (const auto& f : s->filters)
    SendDlgItemMessageA(hDlg, IDC_TYPES, CB_ADDSTRING, 0, (LPARAM)f.first.c_str());
  // The caller counts from 1, and 0 is taken as the first filter. An index past the end falls back
  // to the first as well: 3 with two filters gives 2, which is not below 2, and so 0.
  DWORD index = s->ofn->nFilterIndex ? s->ofn->nFilterIndex - 1 : 0;
  SendDlgItemMessageA(hDlg, IDC_TYPES, CB_SETCURSEL, index < s->filters.size() ? index : 0, 0);
  SendDlgItemMessageA(hDlg, IDC_CHAIN, CB_SETITEMHEIGHT, 0, 16);
  ShowWindow(GetDlgItem(hDlg, IDC_HEADER), SW_HIDE);
  WatchListKeys(FileList(hDlg));
  // A path in the caller's buffer overrides the starting folder: "/tmp/a.txt" shows /tmp with
  // a.txt in the box. For "/a.txt" the slash is at 0, and the length of 1 keeps the root. If the
  // part before the slash is not a folder, the whole text stays in the box.
  if (s->ofn->lpstrFile && s->ofn->lpstrFile[0]) {
    std::string initial = s->ofn->lpstrFile;
    size_t slash = initial.rfind('/');
    if (slash != std::string::npos && IsFolder(initial.substr(0, slash ? slash : 1))) {
      s->folder = Normal(initial.substr(0, slash ? slash : 1));
      initial = initial.substr(slash + 1);
    }
    SetDlgItemTextA(hDlg, IDC_NAME, initial.c_str());
  }
  // The order matters from here on: Fill needs the folder and the type set above, CreateHook may
  // enlarge the dialog and so comes before the centring, and the hook hears CDN_INITDONE when all
  // is in place.
  Fill(hDlg, s);
  CreateHook(hDlg, s);
  commdlg::CentreOverOwner(hDlg);
  // The file-name box has the focus, whatever the hook's dialog took.
  SetFocus(GetDlgItem(hDlg, IDC_NAME));
  SendDlgItemMessageA(hDlg, IDC_NAME, EM_SETSEL, 0, -1);
  Notify(hDlg, s, CDN_INITDONE);
  Notify(hDlg, s, CDN_FOLDERCHANGE);
}

INT_PTR CALLBACK Proc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
  auto* s = (State*)commdlg::DialogState(hDlg, msg, lParam);
  switch (msg) {
    case WM_INITDIALOG:
      OnInitDialog(hDlg, s);
      // FALSE, because OnInitDialog has set the focus itself and the dialog manager must not move
      // it.
      return FALSE;
    // Sent while the controls are being created, before WM_INITDIALOG, so it must do without the
    // state.
    case WM_MEASUREITEM:
      ((LPMEASUREITEMSTRUCT)lParam)->itemHeight = wParam == IDC_CHAIN ? 16 : kRowHeight;
      return TRUE;
    case WM_DRAWITEM:
      return s ? OnDrawItem(hDlg, s, (const DRAWITEMSTRUCT*)lParam) : FALSE;
    case kRenameDone:
      if (s) FinishRename(hDlg, s, (HWND)lParam, wParam != 0);
      return TRUE;
    // No refresh while a folder is being named, since it could empty the list beneath the box.
    case WM_ACTIVATE:
      // Back from another window, which may have changed the folder.
      if (s && LOWORD(wParam) != WA_INACTIVE && !s->rename) Refresh(hDlg, s);
      return FALSE;
    case CDM_GETSPEC:
    case CDM_GETFILEPATH:
    case CDM_GETFOLDERPATH: {
      if (!s) return FALSE;
      std::string text = msg == CDM_GETFOLDERPATH ? s->folder : ItemText(hDlg, IDC_NAME);
      // An empty box gives an empty path and not the bare folder.
      if (msg == CDM_GETFILEPATH) text = text.empty() ? std::string() : Join(s->folder, text);
      // A dialog procedure's own return value says only whether the message was handled, so the
      // length goes back through DWL_MSGRESULT.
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
      return s ? OnCommand(hDlg, s, wParam) : FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

// Returns when the dialog has closed. pAnswer is written only when the user confirms, so after a
// cancel, or if the window cannot be made, it still holds what the caller put there.
void OrvaFileDialogWindow(LPOPENFILENAMEA pofn, BOOL bSave, ORVA_FILE_DIALOG_ANSWER* pAnswer)
{
  State s{pofn, bSave, pAnswer, "", {}};
  if (pofn->lpstrFilter)
    for (const char* p = pofn->lpstrFilter; *p;) {
      std::string text = p;
      p += text.size() + 1;
      // The filter is a row of pairs, text and patterns, each with its own terminator, and an
      // empty string closes it. A last text without patterns gets "*".
      std::string pattern = *p ? p : "*";
      // Steps over the terminator only if there was a pattern. At the closing empty string p stays
      // put, as one step more would leave the caller's buffer.
      p += std::strlen(p) + (*p ? 1 : 0);
      s.filters.emplace_back(text, pattern);
      if (!*p) break;
    }
  // At least one filter is thus present, and the type combo is not empty.
  if (s.filters.empty()) s.filters.emplace_back("All files (*.*)", "*");
  char cwd[4096];
  // The first that works is taken: the caller's folder if it exists, then the current directory,
  // then the root.
  s.folder = pofn->lpstrInitialDir && IsFolder(pofn->lpstrInitialDir) ? Normal(pofn->lpstrInitialDir)
             : getcwd(cwd, sizeof cwd)                                ? std::string(cwd)
                                                                      : std::string("/");
  OrvaDialogTemplate t = commdlg::Frame(pofn->lpstrTitle ? pofn->lpstrTitle
                                        : bSave          ? "Save As"
                                                         : "Open",
                                        280, 156);
  DWORD listStyle = WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS |
                    LBS_MULTICOLUMN | WS_HSCROLL |
                    ((pofn->Flags & OFN_ALLOWMULTISELECT) ? LBS_EXTENDEDSEL : 0);
  const RECT& l = kListArea;
  // The order is the Tab order, and each label stands directly before its control so that its Alt
  // key leads there.
  t.items = {
    Item(ORVA_ATOM_STATIC, bSave ? "Save &in:" : "Look &in:", stc4, SS_LEFT, 7, 8, 38, 8),
    Item(ORVA_ATOM_COMBOBOX, "", IDC_CHAIN,
         CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP, 46, 6, 150, 150),
    Item(ORVA_ATOM_BUTTON, "", IDC_UP, BS_OWNERDRAW, 202, 5, 15, 14),
    Item(ORVA_ATOM_BUTTON, "", IDC_NEW, BS_OWNERDRAW, 218, 5, 15, 14),
    Item(ORVA_ATOM_BUTTON, "", IDC_LIST_VIEW, BS_OWNERDRAW, 240, 5, 15, 14),
    Item(ORVA_ATOM_BUTTON, "", IDC_DETAILS_VIEW, BS_OWNERDRAW, 256, 5, 15, 14),
    Item(ORVA_ATOM_BUTTON, "", IDC_HEADER, BS_OWNERDRAW | WS_DISABLED, l.left, l.top, l.right - l.left, 10),
    Item(ORVA_ATOM_LISTBOX, "", (pofn->Flags & OFN_EXPLORER) ? lst2 : lst1, listStyle, l.left, l.top,
         l.right - l.left, l.bottom - l.top),
    Item(ORVA_ATOM_STATIC, "File &name:", stc3, SS_LEFT, 7, 115, 50, 8),
    Item(ORVA_ATOM_EDIT, "", IDC_NAME, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 60, 113, 156, 14),
    Item(ORVA_ATOM_STATIC, bSave ? "Save as &type:" : "Files of &type:", stc2, SS_LEFT, 7, 134, 50, 8),
    Item(ORVA_ATOM_COMBOBOX, "", IDC_TYPES, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 60, 132, 156, 80),
    Item(ORVA_ATOM_BUTTON, bSave ? "&Save" : "&Open", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 223, 113, 50, 14),
    Item(ORVA_ATOM_BUTTON, "Cancel", IDCANCEL, WS_TABSTOP, 223, 131, 50, 14)};
  // Item 7 is the list box, so this index must follow if items are added or moved before it.
  // SetView gives its new list the same sunken edge.
  t.items[7].exStyle = WS_EX_CLIENTEDGE;
  // The state is passed by address, which holds because this function does not return until the
  // modal loop below has ended.
  HWND hDlg = OrvaCreateDialogFromTemplate(nullptr, t, pofn->hwndOwner, Proc, (LPARAM)&s, TRUE);
  if (!hDlg) return;
  OrvaRunModalDialog(hDlg, pofn->hwndOwner, nullptr);
}
