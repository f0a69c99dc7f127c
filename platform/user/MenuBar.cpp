// The menu bar in the non-client area of top-level windows: layout in rows, drawing with the
// classic look and hit testing.
#include "platform/user/MenuPrivate.h"

#include <algorithm>
#include <map>

namespace user {

namespace {

// Gives a top-level window its menu bar. MenuBarCalcSize runs Layout, which stores a rectangle in
// each item, measured from the window's upper left corner; painting and hit testing only read
// these rectangles, so they depend on a layout having run since the items last changed. Screen
// points are shifted by WindowOrigin before they are compared with them. The selected item and
// whether its pop-up is open are kept per window, apart from the menu, and MenuBarSetSelection
// changes them and repaints.
struct BarState {
  int selected = -1;
  bool open = false;
};
std::map<HWND, BarState> g_barState;

// The functions below use the menu without a null test once this has returned true. A destroyed
// menu fails the lookup, so its window simply has no bar; a child's id is no menu at all.
bool HasBar(const Wnd* w)
{
  return w && !w->Child() && w->id && MenuFromHandle((HMENU)w->id) && !(w->style & WS_MINIMIZE);
}

int TextWidth(HDC hdc, const std::string& label)
{
  RECT rc = {0, 0, 0, 0};
  // DT_CALCRECT only measures, and the '&' of the mnemonic does not add to the width.
  DrawTextA(hdc, label.c_str(), int(label.size()), &rc, DT_SINGLELINE | DT_CALCRECT);
  return rc.right - rc.left;
}

int ItemWidth(HDC hdc, const MenuItem& it)
{
  if (it.type & MFT_BITMAP) {
    // The fixed widths fit what DrawMenuBarBitmap draws: the icon reaches 18 pixels from the left
    // edge, the buttons 17.
    if (it.bitmap == HBMMENU_SYSTEM) return 20;
    if (it.bitmap == HBMMENU_MBAR_RESTORE || it.bitmap == HBMMENU_MBAR_MINIMIZE ||
        it.bitmap == HBMMENU_MBAR_CLOSE)
      return 18;
    BITMAP bm = {};
    if (GetObjectA(it.bitmap, sizeof bm, &bm)) return bm.bmWidth + 4;
    return 16;
  }
  std::string label, accel;
  SplitItemText(it.text, &label, &accel);
  // The 12 pixels are shared by both sides, as the text is drawn centred. The accelerator's name
  // is not measured because the bar does not show it.
  return TextWidth(hdc, label) + 12;
}

// Lays the items out from (left, top) in rows of the given width; returns the height.
int Layout(MenuObj* m, int left, int top, int width)
{
  int rowHeight = GetSystemMetrics(SM_CYMENU);
  // An empty menu still takes up one row.
  if (m->items.empty()) return rowHeight;
  HDC hdc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(hdc, MenuFont());
  int x = left, y = top, right = left + width;
  size_t firstRight = m->items.size();
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItem& it = m->items[i];
    if ((it.type & MF_HELP) && firstRight == m->items.size()) firstRight = i;
    int iw = ItemWidth(hdc, it);
    // An item that does not fit starts a new row: with width 100, items of 40, 50 and 30 end at 40
    // and 90, and the third goes to the next row. The test x > left keeps an item wider than the
    // bar from leaving an empty row before it.
    if ((x + iw > right && x > left) || ((it.type & (MF_MENUBREAK | MF_MENUBARBREAK)) && x > left)) {
      x = left;
      y += rowHeight;
    }
    it.rc = RECT{x, y, x + iw, y + rowHeight};
    x += iw;
  }
  // Items from the first MF_HELP one on move to the right end of the last row.
  if (firstRight < m->items.size()) {
    // If the last item ends at 220 in a bar reaching to 300, the help items of its row move 80 to
    // the right; those in earlier rows stay.
    int shift = right - m->items.back().rc.right;
    if (shift > 0)
      for (size_t i = firstRight; i < m->items.size(); ++i)
        if (m->items[i].rc.top == m->items.back().rc.top) OffsetRect(&m->items[i].rc, shift, 0);
  }
  SelectObject(hdc, old);
  ReleaseDC(nullptr, hdc);
  return y + rowHeight - top;
}

}  // namespace

void MenuBarCalcSize(Wnd* w, RECT* prcClient)
{
  if (!HasBar(w)) return;
  MenuObj* m = MenuFromHandle((HMENU)w->id);
  int h = Layout(m, prcClient->left, prcClient->top, prcClient->right - prcClient->left);
  // In a window shorter than its bar the client area becomes empty instead of getting a negative
  // height.
  prcClient->top = std::min(prcClient->bottom, prcClient->top + h);
}

void DrawMenuBarBitmap(HDC hdc, const RECT& rc, HBITMAP kind, bool pressed)
{
  auto fill = [&](int l, int t, int r, int b) {
    RECT f = {l, t, r, b};
    FillRect(hdc, &f, GetSysColorBrush(COLOR_BTNTEXT));
  };
  if (kind == HBMMENU_SYSTEM) {
    RECT icon = {rc.left + 2, rc.top + (rc.bottom - rc.top - 16) / 2, rc.left + 18, 0};
    icon.bottom = icon.top + 16;
    RECT inner = {icon.left + 1, icon.top + 2, icon.right - 1, icon.bottom - 2};
    FillRect(hdc, &inner, GetSysColorBrush(COLOR_WINDOW));
    RECT bar = {inner.left, inner.top, inner.right, inner.top + 3};
    FillRect(hdc, &bar, GetSysColorBrush(COLOR_ACTIVECAPTION));
    FrameRect(hdc, &inner, (HBRUSH)GetStockObject(BLACK_BRUSH));
    return;
  }
  // The button is 16 by 14 pixels and centred in height: in a row of 18 it starts 2 pixels down.
  RECT b = {rc.left + 1, rc.top + (rc.bottom - rc.top - 14) / 2, rc.left + 17, 0};
  b.bottom = b.top + 14;
  FillRect(hdc, &b, GetSysColorBrush(COLOR_BTNFACE));
  RECT e = b;
  DrawEdge(hdc, &e, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  // A pressed button's sign moves one pixel right and down, along with the sunken edge.
  int x = b.left + 4 + (pressed ? 1 : 0), y = b.top + 3 + (pressed ? 1 : 0);
  if (kind == HBMMENU_MBAR_CLOSE) {
    // Each row draws a piece of both strokes, two pixels wide. They start at x and x + 6, meet at
    // x + 3 in the fourth row and end on opposite sides.
    for (int i = 0; i < 7; ++i) {
      fill(x + i, y + i, x + i + 2, y + i + 1);
      fill(x + 6 - i, y + i, x + 8 - i, y + i + 1);
    }
  } else if (kind == HBMMENU_MBAR_MINIMIZE) {
    fill(x + 1, y + 6, x + 7, y + 8);
  } else if (kind == HBMMENU_MBAR_RESTORE) {
    fill(x + 2, y - 1, x + 8, y + 1);
    fill(x + 7, y - 1, x + 8, y + 4);
    fill(x, y + 2, x + 6, y + 4);
    fill(x, y + 7, x + 6, y + 8);
    fill(x, y + 2, x + 1, y + 8);
    fill(x + 5, y + 2, x + 6, y + 8);
  }
}

void MenuBarPaint(Wnd* w, HDC hdc)
{
  if (!HasBar(w)) return;
  MenuObj* m = MenuFromHandle((HMENU)w->id);
  if (m->items.empty()) return;
  RECT area = m->items.front().rc;
  // With several rows, the union of all items gives the height of the whole bar; its sides are
  // then taken from the client area so that the strip is filled to the right edge.
  for (const MenuItem& it : m->items) UnionRect(&area, &area, &it.rc);
  RECT cli = w->rcClient;
  OffsetRect(&cli, -w->rcWindow.left, -w->rcWindow.top);
  area.left = cli.left;
  area.right = cli.right;
  FillRect(hdc, &area, GetSysColorBrush(COLOR_MENU));
  // Tested with count first, because indexing the map would add an entry for each window painted.
  BarState st = g_barState.count(w->hwnd) ? g_barState[w->hwnd] : BarState{};
  HGDIOBJ oldFont = SelectObject(hdc, MenuFont());
  SetBkMode(hdc, TRANSPARENT);
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    bool selected = int(i) == st.selected;
    RECT rc = it.rc;
    if (it.type & MFT_BITMAP) {
      DrawMenuBarBitmap(hdc, rc, it.bitmap, selected && st.open);
      continue;
    }
    if (selected) {
      RECT e = rc;
      DrawEdge(hdc, &e, st.open ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
    std::string label, accel;
    SplitItemText(it.text, &label, &accel);
    // The text is centred a pixel low in the item.
    RECT text = {rc.left, rc.top + 1, rc.right, rc.bottom + 1};
    UINT fmt = DT_SINGLELINE | DT_CENTER | DT_VCENTER;
    if (it.Grayed()) {
      // Grey text is drawn twice: a light copy one pixel right and down, then the grey one over
      // it, which looks engraved. The order matters, as the light copy would otherwise cover the
      // grey.
      RECT shadow = text;
      OffsetRect(&shadow, 1, 1);
      SetTextColor(hdc, GetSysColor(COLOR_BTNHIGHLIGHT));
      DrawTextA(hdc, label.c_str(), int(label.size()), &shadow, fmt);
      SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    } else {
      SetTextColor(hdc, GetSysColor(COLOR_MENUTEXT));
    }
    DrawTextA(hdc, label.c_str(), int(label.size()), &text, fmt);
  }
  SelectObject(hdc, oldFont);
}

int MenuBarItemAt(Wnd* w, POINT pt)
{
  if (!HasBar(w)) return -1;
  MenuObj* m = MenuFromHandle((HMENU)w->id);
  POINT o = WindowOrigin(w);
  POINT p = {pt.x - o.x, pt.y - o.y};
  for (size_t i = 0; i < m->items.size(); ++i)
    if (PtInRect(&m->items[i].rc, p)) return int(i);
  return -1;
}

LRESULT MenuBarHitTest(Wnd* w, POINT pt)
{
  if (!HasBar(w)) return HTNOWHERE;
  MenuObj* m = MenuFromHandle((HMENU)w->id);
  if (m->items.empty()) return HTNOWHERE;
  POINT o = WindowOrigin(w);
  RECT cli = w->rcClient;
  OffsetRect(&cli, -w->rcWindow.left, -w->rcWindow.top);
  POINT p = {pt.x - o.x, pt.y - o.y};
  RECT area = m->items.front().rc;
  for (const MenuItem& it : m->items) UnionRect(&area, &area, &it.rc);
  area.left = cli.left;
  area.right = cli.right;
  // The empty part of the strip counts as menu too, although MenuBarItemAt returns -1 there.
  return PtInRect(&area, p) ? HTMENU : HTNOWHERE;
}

RECT MenuBarItemRect(Wnd* w, int index)
{
  RECT rc = {0, 0, 0, 0};
  if (!HasBar(w)) return rc;
  MenuObj* m = MenuFromHandle((HMENU)w->id);
  if (index < 0 || size_t(index) >= m->items.size()) return rc;
  rc = m->items[size_t(index)].rc;
  // From here on the rectangle is in screen coordinates; without a bar or for a bad index it stays
  // empty.
  POINT o = WindowOrigin(w);
  OffsetRect(&rc, o.x, o.y);
  return rc;
}

void MenuBarSetSelection(Wnd* w, int index, bool open)
{
  if (!w) return;
  BarState& st = g_barState[w->hwnd];
  // Nothing is repainted when nothing changes, which avoids flicker while the mouse moves within
  // one item.
  if (st.selected == index && st.open == open) return;
  st.selected = index;
  st.open = open;
  // After the erase st refers to nothing, so it must not be used below this line. A window without
  // an entry is painted with no selection.
  if (index < 0) g_barState.erase(w->hwnd);
  NcPaint(w, nullptr);
}

}  // namespace user

using namespace user;

BOOL GetMenuItemRect(HWND hWnd, HMENU hMenu, UINT uItem, LPRECT lprcItem)
{
  MenuObj* m = MenuFromHandle(hMenu);
  if (!m || !lprcItem || uItem >= m->items.size()) return FALSE;
  if (hWnd && GetMenu(hWnd) == hMenu) {
    *lprcItem = MenuBarItemRect(FromHandle(hWnd), int(uItem));
    return TRUE;
  }
  // The item rectangles of a pop-up are relative to its window's client area, so they have a
  // screen position only while it is open.
  if (!m->hwndPopup) return FALSE;
  RECT rc = m->items[uItem].rc;
  POINT o = {0, 0};
  ClientToScreen(m->hwndPopup, &o);
  OffsetRect(&rc, o.x, o.y);
  *lprcItem = rc;
  return TRUE;
}

int MenuItemFromPoint(HWND hWnd, HMENU hMenu, POINT ptScreen)
{
  MenuObj* m = MenuFromHandle(hMenu);
  if (!m) return -1;
  // Item rectangles of a bar count from the window's corner and those of a pop-up from its client
  // area, so the two cases need different conversions.
  if (hWnd && GetMenu(hWnd) == hMenu) return MenuBarItemAt(FromHandle(hWnd), ptScreen);
  if (!m->hwndPopup) return -1;
  POINT p = ptScreen;
  ScreenToClient(m->hwndPopup, &p);
  for (size_t i = 0; i < m->items.size(); ++i)
    if (PtInRect(&m->items[i].rc, p)) return int(i);
  return -1;
}
