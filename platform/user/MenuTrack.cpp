// Pop-up menu windows and the loop that tracks a menu (the menu bar or TrackPopupMenu) by mouse
// and keyboard until an item is chosen or the menu is cancelled.
#include "platform/user/MenuPrivate.h"
#include "platform/backends/DisplayBackend.h"
#include "platform/user/Display.h"

#include <vector>
#include <algorithm>
#include <cctype>
#include <cstring>

namespace user {

// Tracks one menu at a time through a Tracking object that lives on the stack of TrackBar or
// TrackPopupMenuEx and is reached by the other functions through g_track. Both entry points send
// the owner its initialising messages, open the first level and hand over to Track, whose RunLoop
// passes mouse, key and character messages to OnMouse, OnKey and OnChar. Those change the stack of
// open levels with Select, OpenSub and CloseFrom, until Choose or a cancel sets done. A chosen
// command is delivered only after the levels are closed. LayoutPopup must run before painting and
// hit testing, which read the rectangles it stores in the items.
bool InputPending();

namespace {

// Frame on each side of a pop-up. LayoutPopup insets the items by it, and OpenSub uses it to
// overlap a submenu with its parent's frame.
const int kBorder = 3;
const int kSeparatorHeight = 9;
// Labels start this far inside an item; DrawCheck centres its mark in the same space.
const int kCheckColumn = 17;
// Between the widest label and the accelerator texts, and after the widest accelerator.
const int kAccelGap = 3;
// A right-aligned accelerator ends this far left of its item's right edge.
const int kRightAccelMargin = 12;

// Called by OrvaModalIdle when the menu loop runs out of messages; null when no hook is set.
ORVA_MODAL_IDLE_PROC g_idleProc = nullptr;
bool g_altAlone = false;  // Alt went down and nothing else happened since

// One open level of the menu being tracked: the bar, or a pop-up.
struct Level {
  // Held as a handle and resolved afresh by LevelMenu, because the owner can change or destroy
  // menus while it handles a notification; callers test the result for null.
  HMENU menu = nullptr;
  HWND wnd = nullptr;  // the pop-up window; NULL for the bar
  // Position in the menu, not a command id; -1 when nothing is selected.
  int selected = -1;
};

// State of one tracked menu. Levels run from outermost to innermost, and each later level was
// opened from the selected item of the one before it. cmd and sysCmd count only when chosen is
// set.
struct Tracking {
  HWND owner = nullptr;
  bool bar = false;  // level 0 is the owner's menu bar
  // TPM_ flags of the caller; they stay 0 for the bar, so its owner gets the notifications.
  UINT flags = 0;
  std::vector<Level> levels;
  // Ends RunLoop at its next test; chosen tells a command from a cancel.
  bool done = false;
  bool chosen = false;
  UINT cmd = 0;
  bool sysCmd = false;
  bool barOpen = false;  // the bar's selected item has its pop-up open
};
// Null while no menu is tracked. A nested menu saves the outer pointer and puts it back when it
// ends.
Tracking* g_track = nullptr;

struct PopupData {
  HMENU menu;
  int* selected;
};

LRESULT CALLBACK PopupProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

MenuObj* LevelMenu(const Level& l)
{
  return MenuFromHandle(l.menu);
}

// Right of the text: room for a submenu's arrow.
int ArrowColumn()
{
  return GetSystemMetrics(SM_CXMENUCHECK) + 2;
}

// Pop-up layout: item rectangles in client coordinates; returns the window size. Items are as tall as
// the menu font's cell and 4 more; the accelerators start a little after the widest label. An item
// with a right-aligned accelerator needs room for its own label and accelerator side by side.
SIZE LayoutPopup(MenuObj* m)
{
  // The screen's DC serves for measuring, as the layout is needed before the pop-up window exists.
  HDC hdc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(hdc, MenuFont());
  TEXTMETRICA tm = {};
  GetTextMetricsA(hdc, &tm);
  int labelW = 0, accelW = 0, subLabelW = 0, rightW = 0;
  for (const MenuItem& it : m->items) {
    if (it.Separator()) continue;
    std::string label, accel;
    bool right = false;
    SplitItemText(it.text, &label, &accel, &right);
    RECT rc = {0, 0, 0, 0};
    // DT_CALCRECT only measures. The label is measured with its & prefixes interpreted, the
    // accelerator below with DT_NOPREFIX, matching how PaintPopup draws them.
    DrawTextA(hdc, label.c_str(), int(label.size()), &rc, DT_SINGLELINE | DT_CALCRECT);
    const int w = rc.right;
    labelW = std::max(labelW, w);
    if (it.sub) subLabelW = std::max(subLabelW, w);
    if (!accel.empty()) {
      rc = RECT{0, 0, 0, 0};
      DrawTextA(hdc, accel.c_str(), int(accel.size()), &rc, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
      if (right)
        rightW = std::max<int>(rightW, kCheckColumn + w + 2 * kAccelGap + rc.right + kRightAccelMargin);
      else
        accelW = std::max<int>(accelW, rc.right);
    }
  }
  SelectObject(hdc, old);
  ReleaseDC(nullptr, hdc);
  // With a widest label of 80, a widest accelerator of 40 and an arrow column of 15, this is 17 +
  // 80 + 6 + 40 + 15 = 158.
  int width = kCheckColumn + labelW + (accelW ? 2 * kAccelGap + accelW : 0) + ArrowColumn();
  width = std::max(width, rightW);
  // A submenu's label keeps clear of its arrow: a column as wide as the check column on the left.
  if (subLabelW) width = std::max(width, kCheckColumn + subLabelW + kCheckColumn);
  width = std::max(width, 60);
  int y = kBorder;
  for (MenuItem& it : m->items) {
    // With a 13-pixel font cell an item is 17 tall, so the first spans 3 to 20 and a separator
    // after it 20 to 29.
    int h = it.Separator() ? kSeparatorHeight : tm.tmHeight + 4;
    it.rc = RECT{kBorder, y, kBorder + width, y + h};
    y += h;
  }
  // y already holds the top border, so only the bottom one is added. A menu without items still
  // gets a height of 10.
  return SIZE{width + 2 * kBorder, std::max(y, kBorder + 4) + kBorder};
}

// Depends on the rectangles stored by LayoutPopup. For the widths 80, 40 and 15 used there, items
// end at 161 and the column starts at 161 - 15 - 3 - 40 = 103, three pixels after the widest
// label's end at 100.
int AccelColumn(MenuObj* m)
{
  // The accelerator texts start where the widest one must start to end before the arrow column.
  HDC hdc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(hdc, MenuFont());
  int accelW = 0;
  for (const MenuItem& it : m->items) {
    std::string label, accel;
    bool right = false;
    SplitItemText(it.text, &label, &accel, &right);
    // Right-aligned accelerators are placed from the item's right edge and must not shift this
    // column.
    if (accel.empty() || right) continue;
    RECT rc = {0, 0, 0, 0};
    DrawTextA(hdc, accel.c_str(), int(accel.size()), &rc, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    accelW = std::max<int>(accelW, rc.right);
  }
  SelectObject(hdc, old);
  ReleaseDC(nullptr, hdc);
  // front() below needs at least one item; the test comes after the font and DC have been given
  // back.
  if (m->items.empty()) return 0;
  return m->items.front().rc.right - ArrowColumn() - kAccelGap - accelW;
}

void DrawCheck(HDC hdc, const RECT& rc, bool radio, COLORREF color)
{
  HBRUSH br = CreateSolidBrush(color);
  int cx = rc.left + (kCheckColumn + 1) / 2, cy = (rc.top + rc.bottom) / 2;
  if (radio) {
    for (int dy = -2; dy <= 2; ++dy) {
      // The five rows are 3, 5, 5, 5 and 3 pixels wide, which makes a round dot.
      int half = dy == -2 || dy == 2 ? 1 : 2;
      RECT r = {cx - half, cy + dy, cx + half + 1, cy + dy + 1};
      FillRect(hdc, &r, br);
    }
  } else {
    // A tick three pixels thick: down-right for three steps, then up-right for four.
    int x = cx - 3, y = cy - 1;
    for (int i = 0; i < 7; ++i) {
      // The top edge runs y, y+1, y+2, y+1, y, y-1, y-2, so the tick's low point is its third
      // column.
      int yy = i < 3 ? y + i : y + 4 - i;
      RECT r = {x + i, yy, x + i + 1, yy + 3};
      FillRect(hdc, &r, br);
    }
  }
  DeleteObject(br);
}

void DrawArrow(HDC hdc, const RECT& rc, COLORREF color)
{
  HBRUSH br = CreateSolidBrush(color);
  int x = rc.right - 10, cy = (rc.top + rc.bottom) / 2;
  // Columns 7, 5, 3 and 1 pixels tall form a triangle pointing right.
  for (int i = 0; i < 4; ++i) {
    RECT r = {x + i, cy - 3 + i, x + i + 1, cy + 4 - i};
    FillRect(hdc, &r, br);
  }
  DeleteObject(br);
}

// Paints the whole client area, background included, since PopupProc erases nothing beforehand.
// The caller supplies the selected index, -1 for none.
void PaintPopup(HWND hWnd, HDC hdc, MenuObj* m, int selected)
{
  RECT client;
  GetClientRect(hWnd, &client);
  FillRect(hdc, &client, GetSysColorBrush(COLOR_MENU));
  RECT edge = client;
  DrawEdge(hdc, &edge, EDGE_RAISED, BF_RECT);
  HGDIOBJ oldFont = SelectObject(hdc, MenuFont());
  SetBkMode(hdc, TRANSPARENT);
  int accelX = AccelColumn(m);
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    RECT rc = it.rc;
    if (it.Separator()) {
      int y = (rc.top + rc.bottom) / 2;
      RECT line = {rc.left + 1, y, rc.right - 1, y + 1};
      FillRect(hdc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
      // The light line directly under the dark one makes the separator look engraved.
      OffsetRect(&line, 0, 1);
      FillRect(hdc, &line, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
      continue;
    }
    bool sel = int(i) == selected;
    if (sel) FillRect(hdc, &rc, GetSysColorBrush(COLOR_HIGHLIGHT));
    COLORREF fore = GetSysColor(sel ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    if (it.Grayed()) fore = GetSysColor(COLOR_GRAYTEXT);
    std::string label, accel;
    bool right = false;
    SplitItemText(it.text, &label, &accel, &right);
    RECT text = {rc.left + kCheckColumn, rc.top, rc.right - ArrowColumn(), rc.bottom};
    RECT accelRc = {accelX, rc.top, rc.right - ArrowColumn(), rc.bottom};
    // The rectangle begins at the label's left edge, but DT_RIGHT pushes the text to its right
    // end; LayoutPopup reserved width for both side by side.
    if (right) accelRc = RECT{text.left, rc.top, rc.right - kRightAccelMargin, rc.bottom};
    // Draws label and accelerator together, moved by dx both right and down.
    auto draw = [&](int dx, COLORREF c) {
      SetTextColor(hdc, c);
      RECT t = text, a = accelRc;
      OffsetRect(&t, dx, dx);
      OffsetRect(&a, dx, dx);
      DrawTextA(hdc, label.c_str(), int(label.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
      if (!accel.empty())
        DrawTextA(hdc, accel.c_str(), int(accel.size()), &a,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (right ? DT_RIGHT : DT_LEFT));
    };
    // A light copy one pixel down and right goes first, so the gray text drawn over it looks
    // embossed. It is left out on the highlight bar.
    if (it.Grayed() && !sel) draw(1, GetSysColor(COLOR_BTNHIGHLIGHT));
    draw(0, fore);
    if (it.state & MFS_CHECKED) DrawCheck(hdc, rc, (it.type & MFT_RADIOCHECK) != 0, fore);
    if (it.sub) DrawArrow(hdc, rc, fore);
  }
  SelectObject(hdc, oldFont);
}

LRESULT CALLBACK PopupProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  switch (msg) {
    case WM_MOUSEACTIVATE:
      // A click in a pop-up must not take activation away from the owner.
      return MA_NOACTIVATE;
    case WM_ERASEBKGND:
      // Claims the background is erased; PaintPopup fills it, which avoids a flash between the two
      // steps.
      return 1;
    case MN_GETHMENU:
      return LRESULT(GetPropA(hWnd, "OrvaMenu"));
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hWnd, &ps);
      HMENU h = (HMENU)GetPropA(hWnd, "OrvaMenu");
      MenuObj* m = MenuFromHandle(h);
      int selected = -1;
      // The selection lives in the tracking state, not in the window, so it is looked up for each
      // paint; without a matching level nothing is highlighted.
      if (g_track)
        for (const Level& l : g_track->levels)
          if (l.wnd == hWnd) selected = l.selected;
      if (m) PaintPopup(hWnd, hdc, m, selected);
      EndPaint(hWnd, &ps);
      return 0;
    }
    default:
      return DefWindowProcA(hWnd, msg, wParam, lParam);
  }
}

// ---- the tracking loop

void Notify(UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (g_track && !(g_track->flags & TPM_NONOTIFY) && IsWindow(g_track->owner))
    SendMessageA(g_track->owner, msg, wParam, lParam);
}

// Shows a changed selection. The bar has no window of its own, so its selection and pressed state
// go to MenuBarSetSelection; both must be updated before this call.
void InvalidateLevel(const Level& l)
{
  if (l.wnd) {
    InvalidateRect(l.wnd, nullptr, FALSE);
  } else if (g_track) {
    Wnd* w = FromHandle(g_track->owner);
    MenuBarSetSelection(w, l.selected, g_track->barOpen);
  }
}

// Tells the owner what is highlighted; a level without a valid selection is reported with item 0
// and no flags.
void SendSelect(const Level& l)
{
  MenuObj* m = LevelMenu(l);
  if (!m) return;
  if (l.selected < 0 || size_t(l.selected) >= m->items.size()) {
    Notify(WM_MENUSELECT, MAKEWPARAM(0, 0), (LPARAM)l.menu);
    return;
  }
  const MenuItem& it = m->items[size_t(l.selected)];
  // The MFS_ and MFT_ bits kept here have the same values as their MF_ counterparts, so masking is
  // enough to turn them into message flags.
  UINT flags = MF_HILITE | (it.state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)) |
               (it.type & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) | (it.sub ? MF_POPUP : 0) |
               (m->system ? MF_SYSMENU : 0) | (GetKeyState(VK_LBUTTON) < 0 ? MF_MOUSESELECT : 0);
  // WM_MENUSELECT identifies an item that opens a pop-up by its position, and a command by its id.
  UINT item = it.sub ? UINT(l.selected) : it.id;
  Notify(WM_MENUSELECT, MAKEWPARAM(item, flags), (LPARAM)l.menu);
}

// Closes the levels from the given index inward, innermost first. With the bar, a pop-up and its
// submenu open, CloseFrom(1) closes the submenu, then the pop-up, and leaves the bar unpressed. An
// index past the last level closes no window.
void CloseFrom(size_t level)
{
  Tracking& t = *g_track;
  while (t.levels.size() > level) {
    Level l = t.levels.back();
    // The level leaves the list before its window is destroyed, so messages sent during the
    // destruction find no entry for a dying window.
    t.levels.pop_back();
    if (MenuObj* m = LevelMenu(l)) m->hwndPopup = nullptr;
    if (l.wnd) DestroyWindow(l.wnd);
  }
  if (t.bar && t.levels.size() <= 1 && t.barOpen) {
    t.barOpen = false;
    if (!t.levels.empty()) InvalidateLevel(t.levels[0]);
  }
}

// Moves the highlight only; it opens and closes nothing, so callers close deeper levels first
// where needed. An unchanged index returns early, which keeps the owner from getting repeated
// WM_MENUSELECT messages.
void Select(size_t level, int index)
{
  Tracking& t = *g_track;
  if (level >= t.levels.size()) return;
  Level& l = t.levels[level];
  if (l.selected == index) return;
  l.selected = index;
  InvalidateLevel(l);
  SendSelect(l);
}

// Creates the pop-up window of a menu at (x, y), adds it as the innermost level and shows it on top
// without activating it; NULL when the window cannot be made.
HWND OpenPopupLevel(Tracking& t, HMENU hMenu, MenuObj* m, int x, int y, SIZE size, HWND hOwner)
{
  HWND wnd = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, ORVA_MENU_CLASS, "", WS_POPUP, x, y, size.cx,
                             size.cy, hOwner, nullptr, nullptr, nullptr);
  if (!wnd) return nullptr;
  // PopupProc finds its menu through this property, so it must be set before the window is shown
  // and painted.
  SetPropA(wnd, "OrvaMenu", (HANDLE)hMenu);
  m->hwndPopup = wnd;
  Level l;
  l.menu = hMenu;
  l.wnd = wnd;
  t.levels.push_back(l);
  // Showing comes last, once the level is listed, so that painting can find its selection.
  SetWindowPos(wnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  return wnd;
}

// Opens the pop-up of the selected item of a level as the next level; bSelectFirst selects its
// first item (keyboard).
bool OpenSub(size_t level, bool bSelectFirst)
{
  Tracking& t = *g_track;
  if (level >= t.levels.size()) return false;
  // Removes a pop-up opened from another item. On the bar this also clears barOpen, which is set
  // again below.
  CloseFrom(level + 1);
  Level& parent = t.levels[level];
  MenuObj* pm = LevelMenu(parent);
  if (!pm || parent.selected < 0 || size_t(parent.selected) >= pm->items.size()) return false;
  const MenuItem& pit = pm->items[size_t(parent.selected)];
  if (!pit.sub || pit.Grayed()) return false;
  // Copied out before the notification: the owner may rebuild the parent menu while handling it,
  // and pit refers into that menu's items.
  HMENU sub = pit.sub;
  int index = parent.selected;
  bool isBar = t.bar && level == 0;
  RECT anchor;
  if (isBar) {
    anchor = MenuBarItemRect(FromHandle(t.owner), index);
    t.barOpen = true;
    InvalidateLevel(parent);
  } else {
    anchor = pit.rc;
    POINT o = {0, 0};
    ClientToScreen(parent.wnd, &o);
    OffsetRect(&anchor, o.x, o.y);
  }
  Notify(WM_INITMENUPOPUP, (WPARAM)sub, MAKELPARAM(index, pm->system ? 1 : 0));
  // The handler of WM_INITMENUPOPUP may have ended the menu.
  if (!g_track || t.done) return false;
  // Resolved only now, so that items the owner added or removed in the handler are counted in the
  // layout.
  MenuObj* m = MenuFromHandle(sub);
  if (!m || m->items.empty()) return false;
  SIZE size = LayoutPopup(m);
  RegisterMenuClasses();
  RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  int x, y;
  if (isBar) {
    x = anchor.left;
    y = anchor.bottom;
    // Opens upward only if it fits there. On a 600-pixel screen, a 200-pixel pop-up of a bar item
    // spanning 560 to 580 would reach 780, so it starts at 360 instead.
    if (y + size.cy > screen.bottom && anchor.top - size.cy >= 0) y = anchor.top - size.cy;
  } else {
    RECT parentRc;
    GetWindowRect(parent.wnd, &parentRc);
    x = parentRc.right - kBorder;
    // Items start kBorder below the pop-up's top, so this puts the submenu's first item level with
    // its parent item.
    y = anchor.top - kBorder;
    if (x + size.cx > screen.right) x = parentRc.left - size.cx + kBorder;
  }
  // The lower bound is applied last: a pop-up larger than the screen starts at 0 and loses its
  // right or bottom part, not its beginning.
  x = std::max<int>(0, std::min<int>(x, screen.right - size.cx));
  y = std::max<int>(0, std::min<int>(y, screen.bottom - size.cy));
  HWND wnd = OpenPopupLevel(t, sub, m, x, y, size, t.owner);
  if (!wnd) return false;
  if (bSelectFirst) {
    for (size_t i = 0; i < m->items.size(); ++i)
      if (!m->items[i].Separator()) {
        Select(t.levels.size() - 1, int(i));
        break;
      }
  }
  return true;
}

// Records the command and ends the loop; sending it is left to DeliverCommand. Separators, grayed
// items and bad positions are ignored and the menu stays open.
void Choose(size_t level, int index)
{
  Tracking& t = *g_track;
  MenuObj* m = LevelMenu(t.levels[level]);
  if (!m || index < 0 || size_t(index) >= m->items.size()) return;
  const MenuItem& it = m->items[size_t(index)];
  if (it.Separator() || it.Grayed()) return;
  if (it.sub) {
    // OpenSub works from the level's selection, not from index, so the item must already be
    // selected.
    OpenSub(level, true);
    return;
  }
  t.chosen = true;
  t.cmd = it.id;
  // The system flag alone is not enough: the menu must also be the one stored as the owner's
  // window menu, otherwise the choice goes out as WM_COMMAND.
  t.sysCmd = m->system && (HMENU)GetPropA(t.owner, "OrvaSystemMenu") == m->handle;
  t.done = true;
}

// Takes a screen point. For a pop-up, -2 means outside the window and -1 means inside but on the
// frame or a separator; for the bar, -1 covers both.
int ItemAt(const Level& l, POINT pt)
{
  if (!l.wnd) return MenuBarItemAt(FromHandle(g_track->owner), pt);
  MenuObj* m = LevelMenu(l);
  if (!m) return -1;
  RECT rc;
  GetWindowRect(l.wnd, &rc);
  if (!PtInRect(&rc, pt)) return -2;
  POINT p = pt;
  ScreenToClient(l.wnd, &p);
  for (size_t i = 0; i < m->items.size(); ++i)
    if (PtInRect(&m->items[i].rc, p)) return m->items[i].Separator() ? -1 : int(i);
  return -1;
}

// The deepest level under a point (and the item there: -1 for none); -1 when outside them all.
int LevelAt(POINT pt, int* pItem)
{
  Tracking& t = *g_track;
  // Innermost first, because a submenu overlaps its parent and lies on top.
  for (int i = int(t.levels.size()) - 1; i >= 0; --i) {
    int item = ItemAt(t.levels[size_t(i)], pt);
    // A pop-up claims any point inside its window, but the bar only points on an item, so its
    // empty stretch counts as outside.
    if (t.levels[size_t(i)].wnd ? item != -2 : item >= 0) {
      *pItem = item < 0 ? -1 : item;
      return i;
    }
  }
  return -1;
}

void OnMouse(const MSG& msg)
{
  Tracking& t = *g_track;
  UINT m = msg.message;
  // The non-client mouse messages follow the same order as the client ones, so a shift maps them:
  // WM_NCLBUTTONDOWN becomes WM_LBUTTONDOWN.
  if (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK) m = m - WM_NCMOUSEMOVE + WM_MOUSEMOVE;
  // msg.pt is in screen coordinates whichever window the message was meant for.
  POINT pt = msg.pt;
  int item = -1;
  int level = LevelAt(pt, &item);
  bool down = m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDBLCLK;
  bool up = m == WM_LBUTTONUP || m == WM_RBUTTONUP;
  // Without TPM_RIGHTBUTTON the right button chooses nothing in a pop-up.
  bool right = m == WM_RBUTTONDOWN || m == WM_RBUTTONUP || m == WM_RBUTTONDBLCLK;
  // Applies only over a level; a right click outside still reaches the cancel below.
  if (right && level >= 0 && !t.bar && !(t.flags & TPM_RIGHTBUTTON)) return;
  if (level < 0) {
    if (down) {
      t.done = true;  // a click outside cancels
      return;
    }
    // Leaving the deepest pop-up clears its selection unless it leads to an open sub-menu.
    if (m == WM_MOUSEMOVE && !t.levels.empty()) {
      size_t last = t.levels.size() - 1;
      // The bar has no window and keeps its selection when the pointer leaves it.
      if (t.levels[last].wnd) Select(last, -1);
    }
    return;
  }
  size_t L = size_t(level);
  bool isBar = t.bar && L == 0;
  if (m == WM_MOUSEMOVE) {
    if (isBar) {
      if (item >= 0 && item != t.levels[0].selected) {
        // Read before CloseFrom(1), which clears barOpen. Sliding along an open bar opens each
        // pop-up in turn; on a closed bar only the highlight moves.
        bool wasOpen = t.barOpen;
        CloseFrom(1);
        Select(0, item);
        if (wasOpen) OpenSub(0, false);
      }
      return;
    }
    if (item == t.levels[L].selected) {
      // Back on the item that opened the submenu: it stays open, with its own selection cleared.
      if (L + 1 < t.levels.size()) Select(L + 1, -1);
      return;
    }
    CloseFrom(L + 1);
    Select(L, item);
    if (item >= 0) OpenSub(L, false);
    return;
  }
  if (down) {
    if (isBar) {
      if (item == t.levels[0].selected && t.barOpen) {
        t.done = true;  // a second click on the open item closes the menu
        return;
      }
      CloseFrom(1);
      Select(0, item);
      MenuObj* bm = LevelMenu(t.levels[0]);
      if (bm && item >= 0 && bm->items[size_t(item)].sub) OpenSub(0, false);
      return;
    }
    if (item != t.levels[L].selected) {
      CloseFrom(L + 1);
      Select(L, item);
      if (item >= 0) OpenSub(L, false);
    }
    return;
  }
  if (up) {
    MenuObj* lm = LevelMenu(t.levels[L]);
    if (!lm || item < 0) return;
    const MenuItem& it = lm->items[size_t(item)];
    if (isBar) {
      // A command item of the bar itself (the buttons of a maximised MDI child) acts on release.
      if (!it.sub && !it.Grayed() && item == t.levels[0].selected) Choose(0, item);
      return;
    }
    // Releasing the button chooses, so both press-drag-release and separate clicks work. Items
    // with a submenu were opened by the move or press already.
    if (!it.sub) Choose(L, item);
  }
}

// Skips separators and wraps at both ends; grayed items are returned too. With four items and a
// separator at 1, stepping down from 0 gives 2 and stepping up from 0 gives 3. A negative start
// enters at the end that the step comes from. The result is -1 when there is nothing but
// separators.
int NextItem(MenuObj* m, int from, int step)
{
  int n = int(m->items.size());
  if (n == 0) return -1;
  int i = from;
  for (int k = 0; k < n; ++k) {
    i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
    if (!m->items[size_t(i)].Separator()) return i;
  }
  return -1;
}

// Goes to the neighbouring bar item and opens its pop-up only if one was open, which must be noted
// before CloseFrom clears it.
void MoveOnBar(int step)
{
  Tracking& t = *g_track;
  MenuObj* bm = LevelMenu(t.levels[0]);
  if (!bm) return;
  bool wasOpen = t.barOpen;
  CloseFrom(1);
  Select(0, NextItem(bm, t.levels[0].selected, step));
  if (wasOpen) OpenSub(0, true);
}

void OnKey(const MSG& msg)
{
  Tracking& t = *g_track;
  UINT vk = UINT(msg.wParam);
  // Needs at least one level. The key handlers keep level 0 open; it goes only after the loop, in
  // Track.
  size_t last = t.levels.size() - 1;
  Level& deep = t.levels[last];
  MenuObj* dm = LevelMenu(deep);
  bool deepIsBar = t.bar && last == 0;
  switch (vk) {
    case VK_MENU:
    case VK_F10:
      // Keeps the release of this Alt key from opening the bar again through MenuKeyMessage.
      g_altAlone = false;
      t.done = true;
      return;
    case VK_ESCAPE:
      // Escape steps back one level: from the bar's pop-up to the bar, and from the outermost
      // level out of the menu.
      if (deepIsBar || (!t.bar && last == 0)) {
        t.done = true;
      } else {
        CloseFrom(last);
      }
      return;
    case VK_UP:
    case VK_DOWN:
      if (deepIsBar) {
        OpenSub(0, true);
      } else if (dm) {
        Select(last, NextItem(dm, deep.selected, vk == VK_DOWN ? 1 : -1));
      }
      return;
    case VK_LEFT:
      if (deepIsBar)
        MoveOnBar(-1);
      else if (last >= 2 || (!t.bar && last >= 1))
        CloseFrom(last);
      else if (t.bar)
        MoveOnBar(-1);
      return;
    case VK_RIGHT:
      if (deepIsBar) {
        MoveOnBar(1);
        return;
      }
      if (dm && deep.selected >= 0 && dm->items[size_t(deep.selected)].sub &&
          !dm->items[size_t(deep.selected)].Grayed()) {
        OpenSub(last, true);
        return;
      }
      // With no submenu to enter, even a nested pop-up gives way to the next item of the bar.
      if (t.bar) MoveOnBar(1);
      return;
    case VK_F1:
      // Help on what is highlighted goes to the menu's window; the menu stays open.
      OrvaSendHelp(t.owner, HELPINFO_MENUITEM);
      return;
    case VK_RETURN:
      if (deepIsBar)
        OpenSub(0, true);
      else if (deep.selected >= 0)
        Choose(last, deep.selected);
      return;
    default: {
      // Character keys make WM_CHAR / WM_SYSCHAR for the mnemonics.
      TranslateMessage(&msg);
      return;
    }
  }
}

void OnChar(const MSG& msg)
{
  Tracking& t = *g_track;
  size_t last = t.levels.size() - 1;
  Level& deep = t.levels[last];
  MenuObj* dm = LevelMenu(deep);
  if (!dm) return;
  char c = char(std::tolower(int(msg.wParam & 0xFF)));
  // A letter that several items share moves the selection to the next of them and runs nothing
  // (Enter does); a letter of one item chooses it.
  std::vector<int> matches;
  for (size_t i = 0; i < dm->items.size(); ++i) {
    const MenuItem& it = dm->items[i];
    if (!it.Separator() && Mnemonic(it.text) == c) matches.push_back(int(i));
  }
  if (matches.size() > 1) {
    // Falls back to the first match when none lies after the selection: for matches 1, 4 and 6, a
    // selection of 4 moves to 6 and a selection of 6 to 1.
    int next = matches[0];
    for (int i : matches)
      if (i > deep.selected) {
        next = i;
        break;
      }
    Select(last, next);
    return;
  }
  if (matches.size() == 1) {
    int i = matches[0];
    // Must precede the calls below, since OpenSub opens whatever the level has selected.
    Select(last, i);
    if (t.bar && last == 0)
      OpenSub(0, true);
    else
      Choose(last, i);
    return;
  }
  // Stays 0 when the owner is not asked, which ends in the beep below. Otherwise the owner's
  // answer has the action in the high word and an item position in the low word.
  LRESULT r = 0;
  if (!(t.flags & TPM_NONOTIFY))
    r = SendMessageA(t.owner, WM_MENUCHAR, MAKEWPARAM(msg.wParam & 0xFF, dm->popup ? MF_POPUP : 0),
                     (LPARAM)deep.menu);
  switch (HIWORD(r)) {
    case MNC_CLOSE:
      t.done = true;
      return;
    case MNC_EXECUTE:
      Choose(last, LOWORD(r));
      return;
    case MNC_SELECT:
      Select(last, LOWORD(r));
      return;
    default:
      MessageBeep(0);
      return;
  }
}

bool Anything()
{
  MSG msg;
  return PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) != 0;
}

// Runs the loop of g_track until it is done.
void RunLoop()
{
  Tracking& t = *g_track;
  HWND capture = t.owner;
  // With the capture on the owner, clicks outside the menu also arrive in this loop and can cancel
  // it.
  SetCapture(capture);
  while (!t.done) {
    // A dispatched message may have destroyed the owner.
    if (!IsWindow(t.owner)) {
      t.done = true;
      break;
    }
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      HWND idleWnd = t.levels.back().wnd ? t.levels.back().wnd : t.owner;
      if (!OrvaModalIdle(MSGF_MENU, idleWnd, (t.flags & TPM_NONOTIFY) ? nullptr : t.owner)) {
        t.done = true;
        break;
      }
      // The idle handlers may have ended the menu or queued messages, so both are tested again
      // before blocking.
      if (!t.done && !Anything()) WaitMessage();
      continue;
    }
    if (msg.message == WM_QUIT) {
      // Puts the quit message back for the message loop outside, which must still see it.
      PostQuitMessage(int(msg.wParam));
      t.done = true;
      break;
    }
    // Wheel messages are left out here and dispatched like ordinary ones.
    if ((msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST && msg.message != WM_MOUSEWHEEL) ||
        (msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCMBUTTONDBLCLK)) {
      OnMouse(msg);
    } else if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
      OnKey(msg);
    } else if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) {
      OnChar(msg);
    } else if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP) {
      // Released keys have nothing to do in a menu.
    } else {
      // Painting, timers and the rest keep working while the menu is open.
      DispatchMessageA(&msg);
    }
  }
  // Releases the capture only if it is still the owner's; a handler may have given it to another
  // window.
  if (GetCapture() == capture) ReleaseCapture();
}

// Starts, runs and ends a menu; returns the chosen command (0 when none).
UINT Track(Tracking& t)
{
  // Under TPM_RECURSE a menu may already be running; it continues when this one returns.
  Tracking* outer = g_track;
  g_track = &t;
  g_altAlone = false;
  Notify(WM_ENTERMENULOOP, t.bar ? FALSE : TRUE, 0);
  RunLoop();
  // For the bar, level 0 is kept so that its highlight can be cleared below.
  CloseFrom(t.bar ? 1 : 0);
  if (t.bar) {
    t.barOpen = false;
    if (!t.levels.empty()) {
      t.levels[0].selected = -1;
      MenuBarSetSelection(FromHandle(t.owner), -1, false);
    }
    t.levels.clear();
  }
  // Flags of 0xFFFF with a null menu tell the owner that the menu has closed. This and the next
  // message must go out before g_track is put back, because Notify reads the owner from it.
  Notify(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  Notify(WM_EXITMENULOOP, t.bar ? FALSE : TRUE, 0);
  g_track = outer;
  return t.chosen ? t.cmd : 0;
}

// Called once Track has put g_track back, so the command's handler can start a menu of its own.
// The bar sends the command; TrackPopupMenuEx posts it, and so returns before it is handled.
void DeliverCommand(HWND owner, const Tracking& t, bool post)
{
  if (!t.chosen || !IsWindow(owner)) return;
  UINT msg = t.sysCmd ? WM_SYSCOMMAND : WM_COMMAND;
  WPARAM wParam = t.sysCmd ? WPARAM(t.cmd) : MAKEWPARAM(t.cmd, 0);
  if (post)
    PostMessageA(owner, msg, wParam, 0);
  else
    SendMessageA(owner, msg, wParam, 0);
}

// The menu bar loop: index -1 starts with nothing selected (Alt, F10 select the first item).
void TrackBar(Wnd* w, int index, bool open, bool keyboard)
{
  HMENU bar = (HMENU)w->id;
  MenuObj* bm = MenuFromHandle(bar);
  // Refuses an empty bar and any start while another menu is tracked.
  if (!bm || bm->items.empty() || g_track) return;
  HWND owner = w->hwnd;
  Tracking t;
  t.owner = owner;
  t.bar = true;
  Level l0;
  l0.menu = bar;
  t.levels.push_back(l0);
  // Set just for Notify, which does nothing without it.
  g_track = &t;
  Notify(WM_INITMENU, (WPARAM)bar, 0);
  g_track = nullptr;
  // The WM_INITMENU handler may have destroyed the window or replaced its menu.
  if (!IsWindow(owner) || !MenuFromHandle(bar)) return;
  Tracking* outer = g_track;
  // Select and OpenSub work on g_track, so it is set for them and put back before Track, which
  // does its own saving.
  g_track = &t;
  if (index < 0 && keyboard) index = NextItem(MenuFromHandle(bar), -1, 1);
  Select(0, index);
  if (open && index >= 0) OpenSub(0, keyboard);
  g_track = outer;
  Track(t);
  DeliverCommand(owner, t, false);
}

}  // namespace

void RegisterMenuClasses()
{
  static bool done = false;
  // Makes repeated calls cheap, so this can be called before each pop-up is created.
  if (done) return;
  done = true;
  WNDCLASSA wc = {
    CS_SAVEBITS, PopupProc,      0, 0, nullptr, nullptr, LoadCursorA(nullptr, IDC_ARROW), nullptr,
    nullptr,     ORVA_MENU_CLASS};
  RegisterClassA(&wc);
  RegisterMdiClasses();
}

bool MenuBarButtonDown(Wnd* w, WPARAM hit, POINT pt)
{
  if (hit != HTMENU) return false;
  // Goes through WM_SYSCOMMAND, so the window procedure sees the request first; MenuSysCommand
  // unpacks the point again.
  SendMessageA(w->hwnd, WM_SYSCOMMAND, SC_MOUSEMENU, MAKELPARAM(pt.x, pt.y));
  return true;
}

LRESULT MenuSysCommand(Wnd* w, WPARAM wParam, LPARAM lParam)
{
  // The low four bits of a WM_SYSCOMMAND parameter are used by the system and must be masked
  // before comparing.
  UINT cmd = UINT(wParam & 0xFFF0);
  if (cmd == SC_MOUSEMENU) {
    // These macros sign-extend, so points left of or above the screen origin keep negative
    // coordinates.
    POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    int index = MenuBarItemAt(w, pt);
    if (index >= 0) TrackBar(w, index, true, false);
    return 0;
  }
  if (cmd != SC_KEYMENU) return 0;
  // A child passes the keys to the window whose bar it is.
  Wnd* top = TopLevelOf(w);
  if (top && top != w) {
    SendMessageA(top->hwnd, WM_SYSCOMMAND, wParam, lParam);
    return 0;
  }
  if (!w->id || !MenuFromHandle((HMENU)w->id) || (w->style & WS_MINIMIZE)) return 0;
  // The character pressed with Alt, or 0 when the keys only activate the bar; 0 selects the first
  // item without opening it.
  char c = char(std::tolower(int(lParam & 0xFF)));
  if (c == 0) {
    TrackBar(w, -1, false, true);
    return 0;
  }
  MenuObj* bm = MenuFromHandle((HMENU)w->id);
  for (size_t i = 0; i < bm->items.size(); ++i) {
    if (Mnemonic(bm->items[i].text) == c) {
      TrackBar(w, int(i), true, true);
      return 0;
    }
  }
  MessageBeep(0);
  return 0;
}

// Returns true when the message has been used up. F10 acts on press, but Alt only on release,
// since it may turn out to be part of a key combination.
bool MenuKeyMessage(Wnd* w, UINT msg, WPARAM wParam, LPARAM lParam)
{
  switch (msg) {
    case WM_SYSKEYDOWN:
      if (wParam == VK_MENU) {
        // Bit 30 is set on auto-repeat, so holding Alt down cannot arm the flag again.
        if (!(lParam & (1 << 30))) g_altAlone = true;
        return true;
      }
      // Another key pressed with Alt makes it a combination, and releasing Alt then leaves the bar
      // alone.
      g_altAlone = false;
      if (wParam == VK_F10) {
        SendMessageA(w->hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
        return true;
      }
      return false;
    case WM_KEYDOWN:
      g_altAlone = false;
      if (wParam == VK_F10) {
        SendMessageA(w->hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
        return true;
      }
      return false;
    case WM_SYSKEYUP:
      if (wParam == VK_MENU && g_altAlone) {
        g_altAlone = false;
        SendMessageA(w->hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
        return true;
      }
      return false;
    case WM_SYSCHAR:
      g_altAlone = false;
      // Taken without a mnemonic search, which would beep for them.
      if (wParam == VK_RETURN || wParam == VK_ESCAPE) return true;
      SendMessageA(w->hwnd, WM_SYSCOMMAND, SC_KEYMENU, wParam);
      return true;
    default:
      return false;
  }
}

}  // namespace user

using namespace user;

BOOL TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, LPTPMPARAMS lptpm)
{
  MenuObj* m = MenuFromHandle(hMenu);
  // A second menu can start during tracking only with TPM_RECURSE.
  if (!m || !IsWindow(hwnd) || (g_track && !(uFlags & TPM_RECURSE))) return FALSE;
  RegisterMenuClasses();
  Tracking t;
  t.owner = hwnd;
  t.flags = uFlags;
  Tracking* outer = g_track;
  g_track = &t;
  Notify(WM_INITMENU, (WPARAM)hMenu, 0);
  Notify(WM_INITMENUPOPUP, (WPARAM)hMenu, MAKELPARAM(0, 0));
  // Looked up again, because the owner may fill, empty or destroy the menu in the two messages
  // above.
  m = MenuFromHandle(hMenu);
  if (!m || m->items.empty() || !IsWindow(hwnd)) {
    g_track = outer;
    return FALSE;
  }
  SIZE size = LayoutPopup(m);
  if (uFlags & TPM_CENTERALIGN)
    x -= size.cx / 2;
  else if (uFlags & TPM_RIGHTALIGN)
    x -= size.cx;
  if (uFlags & TPM_VCENTERALIGN)
    y -= size.cy / 2;
  else if (uFlags & TPM_BOTTOMALIGN)
    y -= size.cy;
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  if (x + size.cx > sw) x = sw - size.cx;
  // Moves a pop-up that would run off the bottom above the point: at y 500 with height 200 on a
  // 600-pixel screen it starts at 300. x is instead shifted left just far enough.
  if (y + size.cy > sh) y = std::max(0, int(y - size.cy));
  x = std::max(0, x);
  y = std::max(0, std::min(y, sh - int(size.cy)));
  if (!OpenPopupLevel(t, hMenu, m, x, y, size, hwnd)) {
    g_track = outer;
    return FALSE;
  }
  // Track saves the current g_track as the outer menu. If it still pointed at t, it would be left
  // pointing at a dead stack object after the return.
  g_track = outer;
  UINT cmd = Track(t);
  // The command id becomes the result, 0 when cancelled, and no command message goes to the owner.
  if (uFlags & TPM_RETURNCMD) return BOOL(cmd);
  DeliverCommand(hwnd, t, true);
  return t.chosen;
}

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*)
{
  return TrackPopupMenuEx(hMenu, uFlags, x, y, hWnd, nullptr);
}

BOOL EndMenu()
{
  if (!g_track) return FALSE;
  // Closes nothing by itself; RunLoop sees the flag at its next test, and the wake-up is there for
  // a loop that is waiting for messages.
  g_track->done = true;
  if (std::shared_ptr<CMessageQueue> q = CMessageQueue::FromThreadId(GetCurrentThreadId())) q->Wake();
  return TRUE;
}

HWND OrvaFindMenuWindow(HMENU hMenu)
{
  MenuObj* m = MenuFromHandle(hMenu);
  return m ? m->hwndPopup : nullptr;
}

// Returns the previous hook so that the caller can restore it; null removes the hook.
ORVA_MODAL_IDLE_PROC OrvaSetModalIdleProc(ORVA_MODAL_IDLE_PROC pfn)
{
  ORVA_MODAL_IDLE_PROC old = g_idleProc;
  g_idleProc = pfn;
  return old;
}

// Runs when a modal loop finds its queue empty. FALSE tells the loop to end, which RunLoop treats
// as a cancel. A null owner skips WM_ENTERIDLE.
BOOL OrvaModalIdle(int nKind, HWND hWnd, HWND hWndOwner)
{
  OrvaPresentScreen();
  if (hWndOwner && IsWindow(hWndOwner)) SendMessageA(hWndOwner, WM_ENTERIDLE, WPARAM(nKind), (LPARAM)hWnd);
  if (g_idleProc) g_idleProc(nKind, hWnd);
  // The owner or the hook may just have queued messages, so the loop has work even without a real
  // display.
  if (Anything()) return TRUE;
  // A headless screen gets no input but what a test injects: waiting would never end.
  CDisplayBackend* b = Backend();
  if (b && std::strcmp(b->GetName(), "headless") == 0) return FALSE;
  return TRUE;
}
