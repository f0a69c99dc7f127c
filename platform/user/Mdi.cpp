// The MDI client window, the default procedures of MDI frames and children, the arrangements and
// the Window menu's list of children.
#include "platform/user/CommDlgPrivate.h"
#include "platform/user/MenuPrivate.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace user {

namespace {

struct ClientData {
  HMENU windowMenu = nullptr;
  UINT firstId = 0;
  HWND active = nullptr;
  bool maximized = false;          // the active child is maximised
  HMENU barWithButtons = nullptr;  // the frame menu the maximised child's items were put in
  std::string frameTitle;          // the frame's own caption while a child is maximised
  DWORD barStyles = 0;             // the scroll bars the client was created with: shown when needed
  bool updatingBars = false;
};

ClientData* Data(HWND client)
{
  return (ClientData*)GetPropA(client, "OrvaMdiClient");
}

HWND FrameOf(HWND client)
{
  return GetParent(client);
}

bool IsMdiChild(HWND h)
{
  Wnd* w = FromHandle(h);
  return w && (w->exStyle & WS_EX_MDICHILD);
}

// The children in z-order (topmost first). A child counts as shown by its own style: while the client
// draws nothing (WM_SETREDRAW) its children are still arranged and listed.
std::vector<HWND> Children(HWND client, bool visibleOnly = true)
{
  std::vector<HWND> list;
  for (HWND h = GetWindow(client, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
    if (IsMdiChild(h) && (!visibleOnly || (GetWindowLongA(h, GWL_STYLE) & WS_VISIBLE))) list.push_back(h);
  return list;
}

// The frame of a child around its client area when it is not maximised: borders, caption and edges,
// without its scroll bars, which stay inside the MDI client when it is maximised.
RECT FrameInsets(const Wnd* w)
{
  Wnd probe;
  probe.style = w->style & ~(WS_MAXIMIZE | WS_MINIMIZE);
  probe.exStyle = w->exStyle;
  RECT outer = {0, 0, 1000, 1000};
  RECT inner = outer;
  NcCalcSize(&probe, &inner);
  return RECT{inner.left - outer.left, inner.top - outer.top, outer.right - inner.right,
              outer.bottom - inner.bottom};
}

// The first shown child other than the one given: the one to activate when that one goes.
HWND OtherChild(HWND client, HWND child)
{
  for (HWND h : Children(client))
    if (h != child) return h;
  return nullptr;
}

// Children in creation order: the order of the Window menu.
std::vector<HWND> ChildrenInOrder(HWND client)
{
  std::vector<HWND> list = Children(client);
  std::sort(list.begin(), list.end(),
            [](HWND a, HWND b) { return GetWindowLongA(a, GWL_ID) < GetWindowLongA(b, GWL_ID); });
  return list;
}

void SetFrameTitle(HWND client)
{
  ClientData* d = Data(client);
  HWND frame = FrameOf(client);
  if (!d || !frame) return;
  std::string title = d->frameTitle;
  if (d->maximized && d->active) {
    char text[256];
    GetWindowTextA(d->active, text, sizeof text);
    title += " - [";
    title += text;
    title += "]";
  }
  DefWindowProcA(frame, WM_SETTEXT, 0, (LPARAM)title.c_str());
}

// Puts the maximised child's items in the frame's bar, or takes them out.
void UpdateBarButtons(HWND client)
{
  ClientData* d = Data(client);
  HWND frame = FrameOf(client);
  if (!d || !frame) return;
  HMENU bar = GetMenu(frame);
  if (d->barWithButtons && IsMenu(d->barWithButtons)) {
    MenuObj* m = MenuFromHandle(d->barWithButtons);
    auto& items = m->items;
    items.erase(std::remove_if(items.begin(), items.end(),
                               [](const MenuItem& it) {
                                 return (it.type & MFT_BITMAP) &&
                                        (it.bitmap == HBMMENU_SYSTEM || it.bitmap == HBMMENU_MBAR_MINIMIZE ||
                                         it.bitmap == HBMMENU_MBAR_RESTORE ||
                                         it.bitmap == HBMMENU_MBAR_CLOSE);
                               }),
                items.end());
  }
  d->barWithButtons = nullptr;
  if (d->maximized && d->active && bar) {
    HMENU sys = GetSystemMenu(d->active, FALSE);
    MenuObj* m = MenuFromHandle(bar);
    MenuItem icon;
    icon.type = MFT_BITMAP;
    icon.bitmap = HBMMENU_SYSTEM;
    icon.sub = sys;
    m->items.insert(m->items.begin(), icon);
    LONG childStyle = GetWindowLongA(d->active, GWL_STYLE);
    struct {
      HBITMAP bmp;
      UINT id;
      bool show;
    } buttons[] = {{HBMMENU_MBAR_MINIMIZE, SC_MINIMIZE, (childStyle & WS_MINIMIZEBOX) != 0},
                   {HBMMENU_MBAR_RESTORE, SC_RESTORE, true},
                   {HBMMENU_MBAR_CLOSE, SC_CLOSE, true}};
    bool first = true;
    for (auto& b : buttons) {
      if (!b.show) continue;
      MenuItem it;
      it.type = MFT_BITMAP | (first ? MF_HELP : 0);
      it.bitmap = b.bmp;
      it.id = b.id;
      m->items.push_back(it);
      first = false;
    }
    d->barWithButtons = bar;
  }
  DrawMenuBar(frame);
}

// The command of the Window menu's "More windows..." entry: past the ids children are given.
UINT MoreWindowsId(const ClientData* d)
{
  return d->firstId + 0xFF;
}

// The children the Window menu lists: the first nine in creation order, the active one always.
std::vector<HWND> ListedChildren(HWND client, const ClientData* d)
{
  std::vector<HWND> kids = ChildrenInOrder(client);
  if (kids.size() <= ORVA_MDI_MAX_LISTED) return kids;
  auto active = std::find(kids.begin(), kids.end(), d->active);
  if (active - kids.begin() >= ORVA_MDI_MAX_LISTED) kids[ORVA_MDI_MAX_LISTED - 1] = *active;
  kids.resize(ORVA_MDI_MAX_LISTED);
  return kids;
}

// The Window menu loses its list of children (and the separator before it).
void DropWindowList(ClientData* d)
{
  MenuObj* m = MenuFromHandle(d->windowMenu);
  if (!m) return;
  UINT first = d->firstId;
  auto& items = m->items;
  size_t n = items.size();
  items.erase(std::remove_if(items.begin(), items.end(),
                             [first](const MenuItem& it) {
                               return !it.sub && !it.Separator() && it.id >= first && it.id < first + 0x100;
                             }),
              items.end());
  if (items.size() != n && !items.empty() && items.back().Separator()) items.pop_back();
}

// Rewrites the child list at the end of the Window menu.
void RefreshWindowMenu(HWND client)
{
  ClientData* d = Data(client);
  if (!d || !d->windowMenu || !IsMenu(d->windowMenu)) return;
  HMENU menu = d->windowMenu;
  DropWindowList(d);
  std::vector<HWND> kids = ChildrenInOrder(client);
  if (kids.empty()) return;
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  int listed = 0;
  for (HWND h : ListedChildren(client, d)) {
    char text[256];
    GetWindowTextA(h, text, sizeof text);
    char entry[300];
    std::snprintf(entry, sizeof entry, "&%d %s", listed + 1, text);
    UINT id = UINT(GetWindowLongA(h, GWL_ID));
    AppendMenuA(menu, MF_STRING | (h == d->active ? MF_CHECKED : 0), id, entry);
    ++listed;
  }
  if (kids.size() > ORVA_MDI_MAX_LISTED) AppendMenuA(menu, MF_STRING, MoreWindowsId(d), "&More windows...");
}

// The "Select window" dialog of "More windows...": a list of every child, the active one selected.
const int kWindowListId = 100;
HWND g_selectedWindow = nullptr;  // the choice of the last "Select window" dialog

INT_PTR CALLBACK SelectWindowProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
  switch (msg) {
    case WM_INITDIALOG: {
      HWND client = HWND(lParam);
      ClientData* d = Data(client);
      HWND list = GetDlgItem(hDlg, kWindowListId);
      for (HWND h : ChildrenInOrder(client)) {
        char text[256];
        GetWindowTextA(h, text, sizeof text);
        LRESULT i = SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)text);
        SendMessageA(list, LB_SETITEMDATA, WPARAM(i), (LPARAM)h);
        if (d && h == d->active) SendMessageA(list, LB_SETCURSEL, WPARAM(i), 0);
      }
      commdlg::CentreOverOwner(hDlg);
      return TRUE;
    }
    case WM_COMMAND: {
      WORD id = LOWORD(wParam);
      bool chosen = id == IDOK || (id == kWindowListId && HIWORD(wParam) == LBN_DBLCLK);
      if (chosen) {
        HWND list = GetDlgItem(hDlg, kWindowListId);
        LRESULT i = SendMessageA(list, LB_GETCURSEL, 0, 0);
        if (i == LB_ERR) return TRUE;
        g_selectedWindow = HWND(SendMessageA(list, LB_GETITEMDATA, WPARAM(i), 0));
        EndDialog(hDlg, IDOK);
      } else if (id == IDCANCEL) {
        EndDialog(hDlg, IDCANCEL);
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// Lets the user choose any child; the chosen one is activated.
void SelectWindow(HWND client)
{
  using commdlg::Item;
  OrvaDialogTemplate t = commdlg::Frame("Select window", 180, 106);
  t.items.push_back(Item(ORVA_ATOM_LISTBOX, "", kWindowListId,
                         WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, 7, 7, 112, 92));
  t.items.push_back(
    Item(ORVA_ATOM_BUTTON, "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 123, 7, 50, 14));
  t.items.push_back(Item(ORVA_ATOM_BUTTON, "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 123, 24, 50, 14));
  HWND frame = FrameOf(client);
  HWND hDlg = OrvaCreateDialogFromTemplate(nullptr, t, frame, SelectWindowProc, (LPARAM)client, TRUE);
  if (!hDlg) return;
  g_selectedWindow = nullptr;
  INT_PTR r = OrvaRunModalDialog(hDlg, frame, nullptr);
  HWND chosen = g_selectedWindow;
  if (r != IDOK || !chosen || !IsWindow(chosen) || GetParent(chosen) != client) return;
  if (IsIconic(chosen)) ShowWindow(chosen, SW_RESTORE);
  SendMessageA(client, WM_MDIACTIVATE, (WPARAM)chosen, 0);
}

void Activate(HWND client, HWND child)
{
  ClientData* d = Data(client);
  if (!d || d->active == child) return;
  HWND old = d->active;
  bool wasMax = d->maximized && old && IsWindow(old);
  // A maximised child hands its state on to the one activated.
  if (wasMax && child) {
    d->active = nullptr;
    ShowWindow(old, SW_SHOWNORMAL);
  }
  d->active = child;
  if (old && IsWindow(old)) {
    SendMessageA(old, WM_NCACTIVATE, FALSE, 0);
    SendMessageA(old, WM_MDIACTIVATE, (WPARAM)old, (LPARAM)child);
  }
  if (child) {
    SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessageA(child, WM_NCACTIVATE, TRUE, 0);
    SendMessageA(child, WM_MDIACTIVATE, (WPARAM)old, (LPARAM)child);
    if (wasMax) ShowWindow(child, SW_MAXIMIZE);
    HWND focus = GetFocus();
    if (GetActiveWindow() == FrameOf(client) || focus == client || IsChild(client, focus) || !focus)
      if (!IsChild(child, focus)) SetFocus(child);
  } else {
    d->maximized = false;
    if (wasMax) UpdateBarButtons(client);
  }
  RefreshWindowMenu(client);
  SetFrameTitle(client);
}

// The area the children may use: the client without its scroll bars, in client coordinates.
RECT ClientArea(HWND client)
{
  RECT rc;
  GetClientRect(client, &rc);
  DWORD style = DWORD(GetWindowLongA(client, GWL_STYLE));
  if (style & WS_VSCROLL) rc.right += GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) rc.bottom += GetSystemMetrics(SM_CYHSCROLL);
  return rc;
}

// The client's scroll bars: each shown only while a child lies outside the client on its axis, with
// the children's extent as the range and the client's origin as the position.
void UpdateClientBars(HWND client)
{
  ClientData* d = Data(client);
  if (!d || !d->barStyles || d->updatingBars) return;
  d->updatingBars = true;
  RECT area = ClientArea(client);
  RECT all = {0, 0, 0, 0};
  bool any = false;
  if (!d->maximized)
    for (HWND h : Children(client)) {
      RECT r;
      GetWindowRect(h, &r);
      MapWindowPoints(nullptr, client, (POINT*)&r, 2);
      if (any)
        UnionRect(&all, &all, &r);
      else
        all = r;
      any = true;
    }
  bool horz = false, vert = false;
  if (any) {
    // A bar takes room from the other axis: decide twice.
    for (int pass = 0; pass < 2; ++pass) {
      RECT in = area;
      if (vert) in.right -= GetSystemMetrics(SM_CXVSCROLL);
      if (horz) in.bottom -= GetSystemMetrics(SM_CYHSCROLL);
      horz = (d->barStyles & WS_HSCROLL) && (all.left < in.left || all.right > in.right);
      vert = (d->barStyles & WS_VSCROLL) && (all.top < in.top || all.bottom > in.bottom);
    }
  }
  ShowScrollBar(client, SB_HORZ, horz);
  ShowScrollBar(client, SB_VERT, vert);
  RECT rc;
  GetClientRect(client, &rc);
  if (horz) {
    SCROLLINFO si = {
      sizeof si, SIF_ALL, std::min<int>(all.left, 0), std::max<int>(all.right, rc.right) - 1, UINT(rc.right),
      0,         0};
    SetScrollInfo(client, SB_HORZ, &si, TRUE);
  }
  if (vert) {
    SCROLLINFO si = {sizeof si,
                     SIF_ALL,
                     std::min<int>(all.top, 0),
                     std::max<int>(all.bottom, rc.bottom) - 1,
                     UINT(rc.bottom),
                     0,
                     0};
    SetScrollInfo(client, SB_VERT, &si, TRUE);
  }
  d->updatingBars = false;
}

// Scrolls the client's children for a WM_HSCROLL or WM_VSCROLL.
void ScrollClient(HWND client, bool vert, int code, int thumb)
{
  int bar = vert ? SB_VERT : SB_HORZ;
  SCROLLINFO si = {sizeof si, SIF_ALL};
  if (!GetScrollInfo(client, bar, &si)) return;
  int line = GetSystemMetrics(vert ? SM_CYVSCROLL : SM_CXHSCROLL);
  int maxPos = si.nMax - std::max(1, int(si.nPage)) + 1;
  int pos = si.nPos;
  switch (code) {
    case SB_LINEUP:
      pos -= line;
      break;
    case SB_LINEDOWN:
      pos += line;
      break;
    case SB_PAGEUP:
      pos -= int(si.nPage);
      break;
    case SB_PAGEDOWN:
      pos += int(si.nPage);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      pos = thumb;
      break;
    case SB_TOP:
      pos = si.nMin;
      break;
    case SB_BOTTOM:
      pos = maxPos;
      break;
    case SB_ENDSCROLL:
      UpdateClientBars(client);
      return;
    default:
      return;
  }
  pos = std::clamp(pos, si.nMin, std::max(si.nMin, maxPos));
  int delta = pos - si.nPos;
  if (!delta) return;
  for (HWND h : Children(client, false)) {
    RECT r;
    GetWindowRect(h, &r);
    MapWindowPoints(nullptr, client, (POINT*)&r, 2);
    SetWindowPos(h, nullptr, r.left - (vert ? 0 : delta), r.top - (vert ? delta : 0), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (code == SB_THUMBTRACK)
    SetScrollPos(client, bar, pos, FALSE);  // the range is measured again at SB_ENDSCROLL
  else
    UpdateClientBars(client);
}

// The windows are tiled in z-order, the top one first: a caller orders them by putting them in
// that order.
void Tile(HWND client, UINT how, const RECT& area)
{
  std::vector<HWND> kids;
  for (HWND h : Children(client))
    if (!IsIconic(h) && (!(how & MDITILE_SKIPDISABLED) || IsWindowEnabled(h))) kids.push_back(h);
  TileWindows(client, how, &area, UINT(kids.size()), kids.data());
}

LRESULT OnClientCreate(HWND hWnd, const CREATESTRUCTA* cs)
{
  ClientData* d = new ClientData;
  if (cs && cs->lpCreateParams) {
    auto* ccs = (CLIENTCREATESTRUCT*)cs->lpCreateParams;
    d->windowMenu = ccs->hWindowMenu;
    d->firstId = ccs->idFirstChild;
  }
  char title[256];
  GetWindowTextA(FrameOf(hWnd), title, sizeof title);
  d->frameTitle = title;
  SetPropA(hWnd, "OrvaMdiClient", (HANDLE)d);
  // The scroll bars asked for are shown once a child lies outside.
  d->barStyles = DWORD(GetWindowLongA(hWnd, GWL_STYLE)) & (WS_HSCROLL | WS_VSCROLL);
  if (d->barStyles) ShowScrollBar(hWnd, SB_BOTH, FALSE);
  return 0;
}

// A child whatever the caller's style says.
LRESULT OnMdiCreate(HWND hWnd, const MDICREATESTRUCTA* mcs)
{
  if (!mcs) return 0;
  return (LRESULT)CreateWindowExA(WS_EX_MDICHILD, mcs->szClass, mcs->szTitle, mcs->style | WS_CHILD, mcs->x,
                                  mcs->y, mcs->cx, mcs->cy, hWnd, nullptr, (HINSTANCE)mcs->hOwner,
                                  (LPVOID)mcs->lParam);
}

// The active child is deactivated in favour of the next one (or of none) before it goes.
LRESULT OnMdiDestroy(HWND hWnd, ClientData* d, HWND child)
{
  if (!IsMdiChild(child)) return 0;
  if (d && d->active == child) Activate(hWnd, OtherChild(hWnd, child));
  DestroyWindow(child);
  UpdateClientBars(hWnd);
  return 0;
}

LRESULT OnMdiNext(HWND hWnd, ClientData* d, WPARAM wParam, LPARAM lParam)
{
  HWND from = wParam ? (HWND)wParam : (d ? d->active : nullptr);
  std::vector<HWND> kids = Children(hWnd);
  if (kids.size() < 2) return 0;
  HWND next = lParam ? kids.back() : kids[1];
  Activate(hWnd, next);
  // The one left goes to the bottom, so that repeating cycles through all of them.
  if (!lParam && from) SetWindowPos(from, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return 0;
}

void RestoreMaximized(ClientData* d)
{
  if (d && d->maximized && d->active) ShowWindow(d->active, SW_RESTORE);
}

LRESULT OnMdiTile(HWND hWnd, ClientData* d, UINT how)
{
  RestoreMaximized(d);
  RECT rc;
  GetClientRect(hWnd, &rc);
  // Icons keep their row at the bottom.
  for (HWND h : Children(hWnd))
    if (IsIconic(h)) {
      rc.bottom -= GetSystemMetrics(SM_CYMINIMIZED) + 2;
      break;
    }
  Tile(hWnd, how, rc);
  return TRUE;
}

LRESULT OnMdiSetMenu(HWND hWnd, ClientData* d, HMENU hFrameMenu, HMENU hWindowMenu)
{
  HWND frame = FrameOf(hWnd);
  HMENU old = GetMenu(frame);
  if (hFrameMenu && hFrameMenu != old) {
    bool max = d && d->maximized;
    if (max && d) {
      d->maximized = false;
      UpdateBarButtons(hWnd);  // take the buttons out of the old bar
      d->maximized = true;
    }
    SetMenu(frame, hFrameMenu);
    if (max) UpdateBarButtons(hWnd);
  }
  if (d && hWindowMenu) {
    if (d->windowMenu != hWindowMenu) {
      DropWindowList(d);
      d->windowMenu = hWindowMenu;
    }
    RefreshWindowMenu(hWnd);
  }
  return (LRESULT)old;
}

// A maximised child keeps filling the client area.
LRESULT OnClientSize(HWND hWnd, ClientData* d, WPARAM wParam, LPARAM lParam)
{
  if (d && d->maximized && d->active) {
    RECT rc;
    GetClientRect(hWnd, &rc);
    RECT in = FrameInsets(FromHandle(d->active));
    RECT frameRc = {rc.left - in.left, rc.top - in.top, rc.right + in.right, rc.bottom + in.bottom};
    SetWindowPos(d->active, nullptr, frameRc.left, frameRc.top, frameRc.right - frameRc.left,
                 frameRc.bottom - frameRc.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ArrangeIconicWindows(hWnd);
  UpdateClientBars(hWnd);
  return DefWindowProcA(hWnd, WM_SIZE, wParam, lParam);
}

LRESULT CALLBACK ClientProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  ClientData* d = Data(hWnd);
  switch (msg) {
    case WM_CREATE:
      return OnClientCreate(hWnd, (const CREATESTRUCTA*)lParam);
    case WM_NCDESTROY:
      delete d;
      RemovePropA(hWnd, "OrvaMdiClient");
      return DefWindowProcA(hWnd, msg, wParam, lParam);
    case WM_MDICREATE:
      return OnMdiCreate(hWnd, (const MDICREATESTRUCTA*)lParam);
    case WM_MDIDESTROY:
      return OnMdiDestroy(hWnd, d, (HWND)wParam);
    case WM_MDIACTIVATE:
      if (IsMdiChild((HWND)wParam)) Activate(hWnd, (HWND)wParam);
      return 0;
    case WM_MDIGETACTIVE:
      if (lParam) *(BOOL*)lParam = d && d->maximized;
      return d ? (LRESULT)d->active : 0;
    case WM_MDIMAXIMIZE:
      if (IsMdiChild((HWND)wParam)) ShowWindow((HWND)wParam, SW_MAXIMIZE);
      return 0;
    case WM_MDIRESTORE:
      if (IsMdiChild((HWND)wParam)) ShowWindow((HWND)wParam, SW_RESTORE);
      return 0;
    case WM_MDINEXT:
      return OnMdiNext(hWnd, d, wParam, lParam);
    case WM_MDITILE:
      return OnMdiTile(hWnd, d, UINT(wParam));
    case WM_MDICASCADE:
      RestoreMaximized(d);
      CascadeWindows(hWnd, UINT(wParam), nullptr, 0, nullptr);
      return TRUE;
    case WM_MDIICONARRANGE:
      ArrangeIconicWindows(hWnd);
      return 0;
    case WM_MDISETMENU:
      return OnMdiSetMenu(hWnd, d, (HMENU)wParam, (HMENU)lParam);
    case WM_MDIREFRESHMENU:
      RefreshWindowMenu(hWnd);
      return (LRESULT)GetMenu(FrameOf(hWnd));
    case WM_SIZE:
      return OnClientSize(hWnd, d, wParam, lParam);
    case WM_HSCROLL:
    case WM_VSCROLL:
      ScrollClient(hWnd, msg == WM_VSCROLL, LOWORD(wParam), short(HIWORD(wParam)));
      return 0;
    case WM_SETFOCUS:
      if (d && d->active && IsWindow(d->active) && !IsIconic(d->active)) SetFocus(d->active);
      return 0;
    default:
      return DefWindowProcA(hWnd, msg, wParam, lParam);
  }
}

}  // namespace

void RegisterMdiClasses()
{
  WNDCLASSA wc = {0,
                  ClientProc,
                  0,
                  0,
                  nullptr,
                  nullptr,
                  LoadCursorA(nullptr, IDC_ARROW),
                  (HBRUSH)(UINT_PTR)(COLOR_APPWORKSPACE + 1),
                  nullptr,
                  "MDICLIENT"};
  RegisterClassA(&wc);
}

bool MdiPrepareChild(HWND client, DWORD* pStyle, int* pX, int* pY, int* pcx, int* pcy, HMENU* pId)
{
  ClientData* d = Data(client);
  if (!d) return false;
  *pStyle =
    (*pStyle &
     (WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE | WS_DISABLED | WS_HSCROLL | WS_VSCROLL | WS_CLIPCHILDREN)) |
    WS_CHILD | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  // The next free id in the Window menu's range.
  UINT id = d->firstId;
  for (bool used = true; used;) {
    used = false;
    if (id == MoreWindowsId(d)) {
      used = true;
      ++id;
      continue;
    }
    for (HWND h : Children(client, false))
      if (UINT(GetWindowLongA(h, GWL_ID)) == id) {
        used = true;
        ++id;
        break;
      }
  }
  *pId = (HMENU)(UINT_PTR)id;
  RECT rc;
  GetClientRect(client, &rc);
  if (*pX == CW_USEDEFAULT) {
    int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    int n = int(Children(client, false).size());
    int room = std::max(1, (int(rc.bottom) * 1 / 3) / step);
    *pX = *pY = (n % room) * step;
  }
  if (*pcx == CW_USEDEFAULT || *pcx == 0) {
    *pcx = std::max<int>(100, rc.right * 3 / 4);
    *pcy = std::max<int>(60, rc.bottom * 3 / 4);
  }
  // A new child opens maximised when the active one is.
  if (d->maximized) *pStyle |= WS_MAXIMIZE;
  return true;
}

void MdiChildCreated(HWND child, DWORD style)
{
  HWND client = GetParent(child);
  if (!Data(client)) return;
  if (!IsWindowVisible(child) && !(style & WS_VISIBLE)) ShowWindow(child, SW_SHOW);
  SendMessageA(client, WM_MDIACTIVATE, (WPARAM)child, 0);
  RefreshWindowMenu(client);
}

// The area tiling and cascading fill: the given rectangle or the parent's client area.
RECT ArrangeArea(HWND hwndParent, const RECT* lpRect)
{
  RECT area;
  if (lpRect)
    area = *lpRect;
  else
    GetClientRect(hwndParent, &area);
  return area;
}

// Moves an arranged window to its place, restoring it first when it is maximised.
void PlaceArranged(HWND h, int x, int y, int cx, int cy)
{
  if (IsZoomed(h)) ShowWindow(h, SW_RESTORE);
  SetWindowPos(h, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace user

using namespace user;

WORD TileWindows(HWND hwndParent, UINT wHow, const RECT* lpRect, UINT cKids, const HWND* lpKids)
{
  const RECT area = ArrangeArea(hwndParent, lpRect);
  std::vector<HWND> kids(lpKids, lpKids + cKids);
  if (!lpKids)
    for (HWND h : Children(hwndParent))
      if (!IsIconic(h)) kids.push_back(h);
  int n = int(kids.size());
  if (n == 0) return 0;
  int W = area.right - area.left, H = area.bottom - area.top;
  // A near-square grid: MDITILE_VERTICAL puts the windows side by side in rows, MDITILE_HORIZONTAL
  // stacks them in columns; when the count does not divide, the last lines take one more.
  int lines = 1;
  while ((lines + 1) * (lines + 1) <= n) ++lines;
  bool horizontal = (wHow & MDITILE_HORIZONTAL) != 0;
  int k = 0;
  for (int line = 0; line < lines; ++line) {
    int inLine = n / lines + (line >= lines - n % lines ? 1 : 0);
    for (int j = 0; j < inLine; ++j, ++k) {
      RECT r;
      if (horizontal) {
        r.left = area.left + W * line / lines;
        r.right = area.left + W * (line + 1) / lines;
        r.top = area.top + H * j / inLine;
        r.bottom = area.top + H * (j + 1) / inLine;
      } else {
        r.top = area.top + H * line / lines;
        r.bottom = area.top + H * (line + 1) / lines;
        r.left = area.left + W * j / inLine;
        r.right = area.left + W * (j + 1) / inLine;
      }
      PlaceArranged(kids[size_t(k)], r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
  }
  return WORD(n);
}

WORD CascadeWindows(HWND hwndParent, UINT wHow, const RECT* lpRect, UINT cKids, const HWND* lpKids)
{
  const RECT area = ArrangeArea(hwndParent, lpRect);
  std::vector<HWND> kids(lpKids, lpKids + cKids);
  if (!lpKids) {
    // Bottom of the z-order first, so the active window ends on top and last.
    std::vector<HWND> z = Children(hwndParent);
    for (auto it = z.rbegin(); it != z.rend(); ++it)
      if (!IsIconic(*it) && (!(wHow & MDITILE_SKIPDISABLED) || IsWindowEnabled(*it))) kids.push_back(*it);
  }
  int n = int(kids.size());
  if (n == 0) return 0;
  int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  int W = area.right - area.left, H = area.bottom - area.top;
  // Windows take two thirds of the area unless the steps leave less.
  int cx = std::max(W * 2 / 3, 100), cy = std::max(H * 2 / 3, 60);
  int fit = std::max(1, std::min((W - cx) / step, (H - cy) / step) + 1);
  for (int i = 0; i < n; ++i) {
    int off = (i % fit) * step;
    PlaceArranged(kids[size_t(i)], area.left + off, area.top + off, cx, cy);
  }
  return WORD(n);
}

UINT ArrangeIconicWindows(HWND hWnd)
{
  // Moving an icon must not arrange them again from inside.
  static bool busy = false;
  if (busy) return 0;
  struct Guard {
    Guard() { busy = true; }
    ~Guard() { busy = false; }
  } guard;
  RECT rc;
  GetClientRect(hWnd, &rc);
  int w = GetSystemMetrics(SM_CXMINIMIZED), h = GetSystemMetrics(SM_CYMINIMIZED);
  int x = rc.left, y = rc.bottom - h;
  UINT n = 0;
  for (HWND c : ChildrenInOrder(hWnd)) {
    if (!IsIconic(c)) continue;
    if (x + w > rc.right && x > rc.left) {
      x = rc.left;
      y -= h;
    }
    SetWindowPos(c, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    x += w;
    ++n;
  }
  return n;
}

LRESULT DefFrameProcA(HWND hWnd, HWND hWndMDIClient, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
  ClientData* d = hWndMDIClient ? Data(hWndMDIClient) : nullptr;
  switch (uMsg) {
    case WM_COMMAND: {
      UINT id = LOWORD(wParam);
      if (!d) break;
      if (d->firstId && id == MoreWindowsId(d)) {
        SelectWindow(hWndMDIClient);
        return 0;
      }
      if (id >= d->firstId && id < d->firstId + 0x100 && d->firstId) {
        for (HWND h : Children(hWndMDIClient))
          if (UINT(GetWindowLongA(h, GWL_ID)) == id) {
            if (IsIconic(h)) ShowWindow(h, SW_RESTORE);
            SendMessageA(hWndMDIClient, WM_MDIACTIVATE, (WPARAM)h, 0);
            return 0;
          }
      }
      // Commands of the maximised child's bar items go to it as system commands.
      if (id >= 0xF000 && d->active) {
        SendMessageA(d->active, WM_SYSCOMMAND, id, lParam);
        return 0;
      }
      break;
    }
    case WM_SETTEXT:
      if (d) {
        d->frameTitle = lParam ? (LPCSTR)lParam : "";
        SetFrameTitle(hWndMDIClient);
        return TRUE;
      }
      break;
    case WM_SETFOCUS:
      if (hWndMDIClient && IsWindow(hWndMDIClient)) {
        SetFocus(hWndMDIClient);
        return 0;
      }
      break;
    case WM_SIZE:
      if (hWndMDIClient && IsWindow(hWndMDIClient)) {
        RECT rc;
        GetClientRect(hWnd, &rc);
        MoveWindow(hWndMDIClient, 0, 0, rc.right, rc.bottom, TRUE);
      }
      return 0;
    case WM_NCACTIVATE:
      if (d && d->active) SendMessageA(d->active, WM_NCACTIVATE, wParam, 0);
      break;
    default:
      break;
  }
  return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

LRESULT DefMDIChildProcA(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
  HWND client = GetParent(hWnd);
  ClientData* d = client ? Data(client) : nullptr;
  switch (uMsg) {
    case WM_CREATE:
      break;
    case WM_SETTEXT: {
      LRESULT r = DefWindowProcA(hWnd, uMsg, wParam, lParam);
      if (d) {
        RefreshWindowMenu(client);
        if (d->maximized && d->active == hWnd) SetFrameTitle(client);
      }
      return r;
    }
    case WM_CHILDACTIVATE:
    case WM_MOUSEACTIVATE:
      if (d && d->active != hWnd) SendMessageA(client, WM_MDIACTIVATE, (WPARAM)hWnd, 0);
      return uMsg == WM_MOUSEACTIVATE ? MA_ACTIVATE : 0;
    case WM_SETFOCUS:
      if (d && d->active != hWnd) SendMessageA(client, WM_MDIACTIVATE, (WPARAM)hWnd, 0);
      break;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_NEXTWINDOW:
        case SC_PREVWINDOW:
          SendMessageA(client, WM_MDINEXT, (WPARAM)hWnd, (wParam & 0xFFF0) == SC_PREVWINDOW);
          return 0;
        case SC_KEYMENU:
        case SC_MOUSEMENU:
          if (HWND frame = GetParent(client)) return SendMessageA(frame, WM_SYSCOMMAND, wParam, lParam);
          return 0;
        default:
          break;
      }
      break;
    case WM_WINDOWPOSCHANGED: {
      LRESULT r = DefWindowProcA(hWnd, uMsg, wParam, lParam);
      if (!d || !IsWindow(hWnd)) return r;
      bool max = IsZoomed(hWnd) != 0;
      if (max && d->active != hWnd) SendMessageA(client, WM_MDIACTIVATE, (WPARAM)hWnd, 0);
      // A maximised child covers the others: it is the top one.
      if (max && GetWindow(client, GW_CHILD) != hWnd)
        SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      if (d->active == hWnd && d->maximized != max) {
        d->maximized = max;
        UpdateBarButtons(client);
        SetFrameTitle(client);
      }
      UpdateClientBars(client);
      return r;
    }
    case WM_GETMINMAXINFO: {
      // Maximised, the caption and borders lie outside the client.
      auto* mmi = (MINMAXINFO*)lParam;
      if (mmi && client) {
        RECT rc;
        GetClientRect(client, &rc);
        RECT in = FrameInsets(FromHandle(hWnd));
        int l = in.left, t = in.top, r = in.right, b = in.bottom;
        mmi->ptMaxSize = POINT{rc.right + l + r, rc.bottom + t + b};
        mmi->ptMaxPosition = POINT{-l, -t};
        mmi->ptMaxTrackSize = POINT{std::max<LONG>(mmi->ptMaxTrackSize.x, mmi->ptMaxSize.x),
                                    std::max<LONG>(mmi->ptMaxTrackSize.y, mmi->ptMaxSize.y)};
      }
      return 0;
    }
    case WM_CLOSE:
      SendMessageA(client, WM_MDIDESTROY, (WPARAM)hWnd, 0);
      return 0;
    case WM_DESTROY: {
      // Another child becomes active; the list loses this one.
      if (d && d->active == hWnd) {
        bool max = d->maximized;
        d->maximized = false;
        if (max) UpdateBarButtons(client);
        HWND next = OtherChild(client, hWnd);
        d->active = nullptr;
        if (next) {
          Activate(client, next);
          if (max) ShowWindow(next, SW_MAXIMIZE);
        } else {
          SetFrameTitle(client);
        }
      }
      PostMessageA(client, WM_MDIREFRESHMENU, 0, 0);
      break;
    }
    default:
      break;
  }
  return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

BOOL TranslateMDISysAccel(HWND hWndClient, LPMSG lpMsg)
{
  if (!lpMsg || (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN)) return FALSE;
  ClientData* d = Data(hWndClient);
  if (!d || !d->active || GetKeyState(VK_CONTROL) >= 0) return FALSE;
  if (lpMsg->wParam == VK_F4) {
    PostMessageA(d->active, WM_SYSCOMMAND, SC_CLOSE, 0);
    return TRUE;
  }
  if (lpMsg->wParam == VK_F6 || lpMsg->wParam == VK_TAB) {
    SendMessageA(hWndClient, WM_MDINEXT, (WPARAM)d->active, GetKeyState(VK_SHIFT) < 0);
    return TRUE;
  }
  return FALSE;
}

HWND CreateMDIWindowA(LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y, int nWidth,
                      int nHeight, HWND hWndParent, HINSTANCE hInstance, LPARAM lParam)
{
  MDICREATESTRUCTA mcs = {lpClassName, lpWindowName, (HANDLE)hInstance, X,     Y,
                          nWidth,      nHeight,      dwStyle,           lParam};
  return (HWND)SendMessageA(hWndParent, WM_MDICREATE, 0, (LPARAM)&mcs);
}
