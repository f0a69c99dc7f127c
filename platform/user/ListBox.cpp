/*
 * Implements the list box control: ListBoxProc fetches the window's ListState, lets the shared
 * paint helper call Paint, and hands the other messages to small handlers. Layout rests on a chain
 * in which item height and column width give the rows and columns that fit, these give MaxTop, and
 * SetTop clamps to it, repaints and refreshes the scroll bar. A single-selection box keeps its
 * choice in cur, while multi-selection boxes keep a flag in each item and use cur as the caret.
 * Mouse and keyboard choices that report LBN_SELCHANGE pass through UserSelect; the LB_ messages
 * change the same state without that notification.
 */
#include "platform/user/ControlsPrivate.h"

#include <algorithm>
#include <strings.h>

namespace user {

namespace {

struct Item {
  std::string text;
  // Holds the lParam of LB_ADDSTRING or LB_INSERTSTRING when the box keeps no strings; otherwise
  // it stays 0 until LB_SETITEMDATA.
  ULONG_PTR data = 0;
  // Meaningful in multi-selection boxes; a single-selection box compares the index with
  // ListState::cur instead.
  bool selected = false;
  int height = 0;  // LBS_OWNERDRAWVARIABLE: as WM_MEASUREITEM gave it
};

struct ListState {
  std::vector<Item> items;
  int cur = -1;     // single selection, or the caret item of multi-selection boxes
  int anchor = -1;  // extended selection anchor
  // First item shown. In a multi-column box SetTop keeps it at the start of a column.
  int top = 0;
  // 0 means not set, and ItemHeight then measures the font on each call. WM_MEASUREITEM or
  // LB_SETITEMHEIGHT fills it in.
  int itemHeight = 0;
  int hExtent = 0;
  int columnWidth = 0;  // LBS_MULTICOLUMN (LB_SETCOLUMNWIDTH); 0: half the box
  bool focus = false;
  // True from button down to button up, while the box holds the mouse capture.
  bool tracking = false;
  HFONT font = nullptr;
  HWND combo = nullptr;  // the combo box that owns a drop-down list
  bool vscroll = false;  // created with a vertical bar: shown while the items do not all fit
  bool hscroll = false;  // LBS_MULTICOLUMN created with a horizontal bar: the same for the columns
};

DWORD Style(HWND h)
{
  return StyleOf(h);
}

// Decides how an item's lParam is read: as text to copy, or as a bare value kept in Item::data.
// Insertion, LB_GETTEXT and searching all depend on the same answer.
bool HasStrings(HWND h)
{
  DWORD s = Style(h);
  return !(s & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (s & LBS_HASSTRINGS);
}

bool MultiSel(HWND h)
{
  return (Style(h) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}

// The font has to be selected into the DC before measuring, and the old one put back before the DC
// is released. A font that reports no height gives 13, so callers can divide by the result.
int ItemHeight(HWND h, ListState* s)
{
  if (s->itemHeight > 0) return s->itemHeight;
  HDC hdc = GetDC(h);
  HGDIOBJ old = SelectObject(hdc, FontOf(s->font));
  TEXTMETRICA tm = {};
  GetTextMetricsA(hdc, &tm);
  SelectObject(hdc, old);
  ReleaseDC(h, hdc);
  return tm.tmHeight > 0 ? tm.tmHeight : 13;
}

// Without LBS_NOINTEGRALHEIGHT a box shows whole rows only: its window shrinks by the part row.
void FitWholeRows(HWND h, const ListState* s, int rowHeight)
{
  // A drop-down list keeps the size it was given, and rows of differing heights have no common
  // height to fit.
  if (s->combo || (Style(h) & (LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWVARIABLE)) || rowHeight <= 0) return;
  if ((Style(h) & LBS_OWNERDRAWFIXED) && s->itemHeight <= 0) return;  // not measured yet
  RECT c, w;
  GetClientRect(h, &c);
  // With a client height of 100 and rows of 16, part is 4 and the window shrinks to a client of
  // 96. The WM_SIZE this causes then finds no remainder, which ends the recursion. A box no higher
  // than one row is left alone, as trimming it could leave no client area.
  const int part = c.bottom % rowHeight;
  if (c.bottom <= rowHeight || part == 0) return;
  GetWindowRect(h, &w);
  SetWindowPos(h, nullptr, 0, 0, w.right - w.left, w.bottom - w.top - part,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Items laid out in columns (LBS_MULTICOLUMN, scrolled sideways a column at a time), or one below the
// other, each as high as WM_MEASUREITEM said with LBS_OWNERDRAWVARIABLE.
bool MultiColumn(HWND h)
{
  return (Style(h) & LBS_MULTICOLUMN) != 0;
}

// Columns take precedence: with both styles set, the rows share the single height from ItemHeight.
bool VariableHeight(HWND h)
{
  return (Style(h) & LBS_OWNERDRAWVARIABLE) && !MultiColumn(h);
}

// An index outside the list gets the common height, so ItemAt and ItemRect may step one past the
// last item.
int HeightOf(HWND h, ListState* s, int i)
{
  if (VariableHeight(h) && i >= 0 && i < int(s->items.size()) && s->items[size_t(i)].height > 0)
    return s->items[size_t(i)].height;
  return ItemHeight(h, s);
}

RECT Client(HWND h)
{
  RECT rc;
  GetClientRect(h, &rc);
  return rc;
}

int Rows(HWND h, ListState* s)
{
  // At least one row, because the column arithmetic divides by this even when the box is lower
  // than a row.
  return std::max(1, int(Client(h).bottom) / ItemHeight(h, s));
}

int ColumnWidth(HWND h, ListState* s)
{
  if (s->columnWidth > 0) return s->columnWidth;
  return std::max(1, int(Client(h).right) / 2);
}

// The columns shown whole side by side (at least one).
int PageColumns(HWND h, ListState* s)
{
  return std::max(1, int(Client(h).right) / ColumnWidth(h, s));
}

// The items shown whole from the top one on.
int Visible(HWND h, ListState* s)
{
  if (MultiColumn(h)) return Rows(h, s) * PageColumns(h, s);
  if (!VariableHeight(h)) return Rows(h, s);
  RECT rc = Client(h);
  int n = 0;
  // Adds heights until one passes the bottom edge. Heights 20, 30 and 40 in a box of 60 give 20,
  // 50, 90, so two items count. A first item higher than the box would give 0, which is raised to
  // 1 so paging still moves.
  for (int i = s->top, y = 0; i < int(s->items.size()); ++i, ++n) {
    y += HeightOf(h, s, i);
    if (y > rc.bottom) break;
  }
  return std::max(1, n);
}

RECT ItemRect(HWND h, ListState* s, int i)
{
  RECT rc = Client(h);
  if (MultiColumn(h)) {
    int rows = Rows(h, s), ih = ItemHeight(h, s), cw = ColumnWidth(h, s);
    // Division truncates towards zero, so items before the top need a correction. With 5 rows and
    // an item 2 before the top, the quotient 0 becomes column -1, and the row is -2 + 5 = 3.
    int column = (i - s->top) / rows - ((i - s->top) % rows < 0 ? 1 : 0);
    int row = i - s->top - column * rows;
    return RECT{column * cw, row * ih, (column + 1) * cw, (row + 1) * ih};
  }
  // Offsets are summed from the top item because heights may differ; an item above the top gets a
  // negative y.
  int y = 0;
  if (i >= s->top)
    for (int k = s->top; k < i; ++k) y += HeightOf(h, s, k);
  else
    for (int k = i; k < s->top; ++k) y -= HeightOf(h, s, k);
  return RECT{0, y, rc.right, y + HeightOf(h, s, i)};
}

// The item at a client point (may lie outside 0..count-1).
int ItemAt(HWND h, ListState* s, int x, int y)
{
  if (MultiColumn(h)) {
    int rows = Rows(h, s), ih = ItemHeight(h, s);
    // A point left of the box counts as the column before the top one, so a drag can scroll back.
    // With 4 rows, top 8 and the pointer in row 2, the result is 8 - 4 + 2 = 6. A point below the
    // last row is taken as that row, and one above the box gives -1, which callers reject.
    int column = x >= 0 ? x / ColumnWidth(h, s) : -1;
    int row = std::clamp(y >= 0 ? y / ih : -1, -1, rows - 1);
    return row < 0 ? -1 : s->top + column * rows + row;
  }
  // Above the box lies the item before the top one, so dragging upwards scrolls by one item at a
  // time.
  if (y < 0) return s->top - 1;
  int i = s->top;
  // Walks down until an item's bottom passes y. Below the last item it stops at the item count,
  // which Valid rejects.
  for (int bottom = HeightOf(h, s, i); y >= bottom && i < int(s->items.size());
       bottom += HeightOf(h, s, ++i)) {
  }
  return i;
}

int MaxTop(HWND h, ListState* s);

void UpdateScroll(HWND h, ListState* s)
{
  if (MultiColumn(h)) {
    if (!s->hscroll) return;
    if (!(Style(h) & LBS_DISABLENOSCROLL)) {
      // Shown while the columns do not all fit in the box without the bar.
      const int height =
        int(Client(h).bottom) + ((Style(h) & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0);
      // The bar's own height is added back, so the answer does not depend on whether the bar is
      // showing now. Otherwise hiding it could make it needed again, and it would flip back and
      // forth.
      const int rows = std::max(1, height / ItemHeight(h, s));
      // The column count rounds up: 25 items in 6 rows make (25 + 5) / 6 = 5 columns. A box that
      // is scrolled keeps its bar so the user can get back.
      const bool needed = (int(s->items.size()) + rows - 1) / rows > PageColumns(h, s) || s->top > 0;
      ShowScrollBar(h, SB_HORZ, needed);
      if (!needed) return;
    }
    // Counted again, since ShowScrollBar may just have changed the client height.
    int rows = Rows(h, s), columns = (int(s->items.size()) + rows - 1) / rows;
    // Range, page and position are in columns here, not items; OnScroll multiplies a thumb
    // position by the row count to get back to an item.
    SCROLLINFO si = {
      sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, columns - 1, UINT(PageColumns(h, s)), s->top / rows, 0};
    if (Style(h) & LBS_DISABLENOSCROLL) si.fMask |= SIF_DISABLENOSCROLL;
    SetScrollInfo(h, SB_HORZ, &si, TRUE);
    return;
  }
  // WS_VSCROLL in the window style comes and goes with the bar, so the wish expressed at creation
  // is kept in vscroll.
  if (!s->vscroll) return;
  // Without LBS_DISABLENOSCROLL the bar leaves the box while every item fits.
  const bool needed = MaxTop(h, s) > 0 || s->top > 0;
  if (!needed && !(Style(h) & LBS_DISABLENOSCROLL)) {
    if (Style(h) & WS_VSCROLL) ShowScrollBar(h, SB_VERT, FALSE);
    return;
  }
  if (!(Style(h) & WS_VSCROLL)) ShowScrollBar(h, SB_VERT, TRUE);
  // The upper limit is inclusive, hence the item count less one.
  SCROLLINFO si = {
    sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, int(s->items.size()) - 1, UINT(Visible(h, s)), s->top, 0};
  if (Style(h) & LBS_DISABLENOSCROLL) si.fMask |= SIF_DISABLENOSCROLL;
  SetScrollInfo(h, SB_VERT, &si, TRUE);
}

// Items one below the other: the smallest top index that shows item i whole (i itself when it is
// higher than the box).
int TopShowing(HWND h, ListState* s, int i)
{
  // Walks back from item i while one more item still fits. With rows of 20, a client of 70 and i =
  // 9, the sum reaches 60 at item 7 and 80 would be too much, so the top is 7.
  int top = i, y = HeightOf(h, s, i);
  while (top > 0 && y + HeightOf(h, s, top - 1) <= Client(h).bottom) y += HeightOf(h, s, --top);
  return top;
}

// The highest top index that still fills the box.
int MaxTop(HWND h, ListState* s)
{
  int n = int(s->items.size());
  if (MultiColumn(h)) {
    int rows = Rows(h, s), columns = (n + rows - 1) / rows;
    // 23 items in 5 rows make 5 columns; with 2 columns shown, the last page starts at column 3,
    // item 15.
    return std::max(0, columns - PageColumns(h, s)) * rows;
  }
  if (!VariableHeight(h)) return std::max(0, n - Rows(h, s));
  return n > 0 ? TopShowing(h, s, n - 1) : 0;
}

void SetTop(HWND h, ListState* s, int top)
{
  // Clamping here lets callers pass targets that overshoot, such as a page beyond the end. The
  // rounding below then moves a multi-column top back to the first item of its column.
  top = std::clamp(top, 0, MaxTop(h, s));
  if (MultiColumn(h)) top -= top % Rows(h, s);
  if (top != s->top) {
    s->top = top;
    InvalidateRect(h, nullptr, TRUE);
  }
  // Runs even when the top did not move: callers also use SetTop after a resize or deletion, when
  // the range or page may have changed.
  UpdateScroll(h, s);
}

void EnsureVisible(HWND h, ListState* s, int i)
{
  if (i < 0) return;
  if (i < s->top) {
    SetTop(h, s, i);
    return;
  }
  int vis = Visible(h, s);
  if (i < s->top + vis) return;
  if (MultiColumn(h)) {
    int rows = Rows(h, s);
    // Makes the item's column the rightmost whole one. With 4 rows, 8 items visible and i = 17,
    // the top is 16 - 8 + 4 = 12, showing the columns that start at 12 and 16.
    SetTop(h, s, (i / rows) * rows - vis + rows);
    return;
  }
  SetTop(h, s, TopShowing(h, s, i));
}

int Compare(const std::string& a, const std::string& b)
{
  return strcasecmp(a.c_str(), b.c_str());
}

// A drop-down list reports to its combo box whatever its styles. Otherwise LBS_NOTIFY is required,
// except for the two focus codes, which go to the parent regardless.
void Notify(HWND h, ListState* s, UINT code)
{
  if (s->combo) {
    SendMessageA(s->combo, WM_COMMAND, MAKEWPARAM(1000, code), (LPARAM)h);
    return;
  }
  if ((Style(h) & LBS_NOTIFY) || code == LBN_SETFOCUS || code == LBN_KILLFOCUS) NotifyParent(h, code);
}

// Returns the index the item ended up at, or LB_ERR if the box was destroyed while its parent
// measured the item. A position outside the list means the end.
int Insert(HWND h, ListState* s, int at, LPARAM lParam, bool sorted)
{
  Item item;
  if (HasStrings(h))
    item.text = lParam ? (const char*)lParam : "";
  else
    item.data = ULONG_PTR(lParam);
  int n = int(s->items.size());
  if (sorted && HasStrings(h)) {
    // The strict comparison puts an item after existing ones that compare equal, ignoring case;
    // with no greater item it goes last.
    at = n;
    for (int i = 0; i < n; ++i)
      if (Compare(item.text, s->items[size_t(i)].text) < 0) {
        at = i;
        break;
      }
  } else if (at < 0 || at > n) {
    at = n;
  }
  s->items.insert(s->items.begin() + at, item);
  // The caret stays on the item it was on, which has just moved down by one.
  if (s->cur >= at) ++s->cur;
  // Owner-drawn items are measured: each one with LBS_OWNERDRAWVARIABLE, else the first.
  bool variable = VariableHeight(h);
  // A positive itemHeight means a fixed-height box is already measured and its parent need not be
  // asked again.
  if ((Style(h) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) && (variable || s->itemHeight <= 0)) {
    // The font's height is offered as the default, so a parent that does not answer leaves a
    // usable value. The item is already in the list, so the parent can query it by index.
    MEASUREITEMSTRUCT mis = {ODT_LISTBOX, UINT(GetDlgCtrlID(h)),  UINT(at),
                             0,           UINT(ItemHeight(h, s)), item.data};
    if (HWND parent = GetParent(h)) SendMessageA(parent, WM_MEASUREITEM, mis.CtlID, (LPARAM)&mis);
    // The parent's handler may have destroyed the box, and the state with it, so s must not be
    // touched after this point.
    if (!IsWindow(h)) return LB_ERR;
    if (variable)
      s->items[size_t(at)].height = std::max(1, int(mis.itemHeight));
    else {
      s->itemHeight = int(mis.itemHeight);
      FitWholeRows(h, s, s->itemHeight);
    }
  }
  UpdateScroll(h, s);
  InvalidateRect(h, nullptr, TRUE);
  return at;
}

void DrawItem(HWND h, ListState* s, HDC hdc, int i, const RECT& r)
{
  const Item& it = s->items[size_t(i)];
  bool sel = MultiSel(h) ? it.selected : i == s->cur;
  // The focus rectangle marks the caret item, the first one while nothing is chosen yet.
  bool focus = s->focus && i == (s->cur >= 0 ? s->cur : 0) && !s->combo;
  if (Style(h) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) {
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_LISTBOX;
    dis.CtlID = UINT(GetDlgCtrlID(h));
    dis.itemID = UINT(i);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState =
      (sel ? ODS_SELECTED : 0) | (focus ? ODS_FOCUS : 0) | (IsWindowEnabled(h) ? 0 : ODS_DISABLED);
    dis.hwndItem = h;
    dis.hDC = hdc;
    dis.rcItem = r;
    dis.itemData = it.data;
    // For a drop-down list the request goes to the combo box's parent and names the combo box as
    // the control, since the list is a part of it.
    HWND target = s->combo ? GetParent(s->combo) : GetParent(h);
    if (s->combo)
      dis.CtlType = ODT_COMBOBOX, dis.CtlID = UINT(GetDlgCtrlID(s->combo)), dis.hwndItem = s->combo;
    if (target) SendMessageA(target, WM_DRAWITEM, dis.CtlID, (LPARAM)&dis);
    return;
  }
  if (sel) {
    FillSys(hdc, r, COLOR_HIGHLIGHT);
    SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else {
    // No fill is needed for an unselected row: Paint has already covered the client area with the
    // control's brush.
    SetTextColor(hdc, GetSysColor(IsWindowEnabled(h) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  }
  RECT tr = r;
  tr.left += 1;
  DrawTextA(hdc, it.text.c_str(), -1, &tr,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | ((Style(h) & LBS_USETABSTOPS) ? DT_EXPANDTABS : 0));
  if (focus) {
    RECT fr = r;
    DrawFocusRect(hdc, &fr);
  }
}

void Paint(HWND h, ListState* s, HDC hdc)
{
  RECT rc;
  GetClientRect(h, &rc);
  HBRUSH hbr = ControlBrush(s->combo ? s->combo : h, hdc, WM_CTLCOLORLISTBOX);
  FillRect(hdc, &rc, hbr);
  HGDIOBJ old = SelectObject(hdc, FontOf(s->font));
  SetBkMode(hdc, TRANSPARENT);
  int ih = ItemHeight(h, s);
  for (int i = s->top; i < int(s->items.size()); ++i) {
    RECT r = ItemRect(h, s, i);
    // Positions only grow with the index, so the first item past the right edge, or past the
    // bottom when there are no columns, ends the loop.
    if (r.left >= rc.right || (!MultiColumn(h) && r.top >= rc.bottom)) break;
    DrawItem(h, s, hdc, i, r);
  }
  // An empty box has no caret item, so the focus is shown on the place of the first row.
  if (s->focus && s->items.empty() && !s->combo) {
    RECT fr = {0, 0, rc.right, ih};
    DrawFocusRect(hdc, &fr);
  }
  SelectObject(hdc, old);
}

// Moves the caret (and in single and extended boxes the selection) to an item, as the user does.
void UserSelect(HWND h, ListState* s, int i, bool shift, bool ctrl, bool toggle)
{
  int n = int(s->items.size());
  if (n == 0) return;
  // Key handling passes targets beyond either end, such as -1 for Up on the first item, and relies
  // on this clamp.
  i = std::clamp(i, 0, n - 1);
  DWORD style = Style(h);
  bool changed = false;
  if (style & LBS_MULTIPLESEL) {
    if (toggle) {
      s->items[size_t(i)].selected = !s->items[size_t(i)].selected;
      changed = true;
    }
  } else if (style & LBS_EXTENDEDSEL) {
    if (shift) {
      // Without an anchor the range is the item itself. With anchor 2 and item 5, items 2 to 5 are
      // selected and the others cleared, unless ctrl keeps them. The anchor does not move, so the
      // next shift step spans from the same place.
      int a = s->anchor < 0 ? i : s->anchor;
      for (int k = 0; k < n; ++k) {
        bool want = (k >= std::min(a, i) && k <= std::max(a, i)) || (ctrl && s->items[size_t(k)].selected);
        if (s->items[size_t(k)].selected != want) {
          s->items[size_t(k)].selected = want;
          changed = true;
        }
      }
    } else if (ctrl) {
      if (toggle) {
        s->items[size_t(i)].selected = !s->items[size_t(i)].selected;
        changed = true;
      }
      s->anchor = i;
    } else {
      for (int k = 0; k < n; ++k) {
        bool want = k == i;
        if (s->items[size_t(k)].selected != want) {
          s->items[size_t(k)].selected = want;
          changed = true;
        }
      }
      s->anchor = i;
    }
  } else {
    // Has to be compared before cur is overwritten below, as cur is the selection here.
    changed = s->cur != i;
  }
  s->cur = i;
  EnsureVisible(h, s, i);
  InvalidateRect(h, nullptr, TRUE);
  // Sent last, so a parent that queries the box from its handler sees the new selection and caret.
  if (changed) Notify(h, s, LBN_SELCHANGE);
}

// The index is narrowed to int, so a -1 passed as WPARAM is seen as negative and refused.
bool Valid(const ListState* s, WPARAM i)
{
  return int(i) >= 0 && int(i) < int(s->items.size());
}

LRESULT OnNcCreate(HWND h, ListState* s, WPARAM wParam, LPARAM lParam)
{
  const CREATESTRUCTA* cs = (const CREATESTRUCTA*)lParam;
  char cls[16] = "";
  GetClassNameA(h, cls, sizeof cls);
  // A list of this class belongs to a combo box, whose handle arrives as the creation parameter.
  if (strcasecmp(cls, "ComboLBox") == 0 && cs) s->combo = (HWND)cs->lpCreateParams;
  s->vscroll = cs && (cs->style & WS_VSCROLL) && !(cs->style & LBS_MULTICOLUMN);
  s->hscroll = cs && (cs->style & WS_HSCROLL) && (cs->style & LBS_MULTICOLUMN);
  return DefWindowProcA(h, WM_NCCREATE, wParam, lParam);
}

// A new box has the system font's rows until it is given a font, so a dialog's box is fitted twice.
LRESULT FitNewBox(HWND h, const ListState* s)
{
  HDC hdc = GetDC(h);
  HGDIOBJ old = SelectObject(hdc, GetStockObject(SYSTEM_FONT));
  TEXTMETRICA tm = {};
  GetTextMetricsA(hdc, &tm);
  SelectObject(hdc, old);
  ReleaseDC(h, hdc);
  FitWholeRows(h, s, int(tm.tmHeight));
  return 0;
}

LRESULT OnSetFont(HWND h, ListState* s, WPARAM wParam, LPARAM lParam)
{
  s->font = (HFONT)wParam;
  // Drops a height set by LB_SETITEMHEIGHT so the new font decides; owner-drawn boxes keep theirs,
  // which did not come from the font.
  if (!(Style(h) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))) s->itemHeight = 0;
  FitWholeRows(h, s, ItemHeight(h, s));
  UpdateScroll(h, s);
  if (lParam) InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT OnFocus(HWND h, ListState* s, bool focus)
{
  s->focus = focus;
  InvalidateRect(h, nullptr, FALSE);
  Notify(h, s, focus ? LBN_SETFOCUS : LBN_KILLFOCUS);
  return 0;
}

LRESULT OnLButtonDown(HWND h, ListState* s, WPARAM wParam, LPARAM lParam)
{
  // A drop-down list leaves the focus where it is.
  if (!s->combo && GetFocus() != h) SetFocus(h);
  int i = ItemAt(h, s, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  if (Valid(s, WPARAM(i))) UserSelect(h, s, i, (wParam & MK_SHIFT) != 0, (wParam & MK_CONTROL) != 0, true);
  // Tracking starts even when the click hit no item, so a drag that begins in empty space can
  // still select.
  s->tracking = true;
  SetCapture(h);
  return 0;
}

LRESULT OnMouseMove(HWND h, ListState* s, LPARAM lParam)
{
  if (s->tracking && !(Style(h) & LBS_MULTIPLESEL)) {
    int i = ItemAt(h, s, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    // Moves within the caret item are skipped. In an extended box the drag acts like shift,
    // selecting from the anchor the click set.
    if (Valid(s, WPARAM(i)) && i != s->cur)
      UserSelect(h, s, i, (Style(h) & LBS_EXTENDEDSEL) != 0, false, false);
  }
  return 0;
}

LRESULT OnLButtonUp(ListState* s)
{
  // The test keeps the box from releasing a capture it did not take.
  if (s->tracking) {
    s->tracking = false;
    ReleaseCapture();
  }
  return 0;
}

LRESULT OnScroll(HWND h, ListState* s, UINT msg, WPARAM wParam)
{
  // A multi-column box scrolls sideways and other boxes up and down; the other axis is ignored.
  if ((msg == WM_HSCROLL) != MultiColumn(h)) return 0;
  // A line is an item, or a column in a multi-column box.
  int line = MultiColumn(h) ? Rows(h, s) : 1;
  int vis = Visible(h, s);
  switch (LOWORD(wParam)) {
    case SB_LINEUP:
      SetTop(h, s, s->top - line);
      break;
    case SB_LINEDOWN:
      SetTop(h, s, s->top + line);
      break;
    case SB_PAGEUP:
      SetTop(h, s, s->top - vis);
      break;
    case SB_PAGEDOWN:
      SetTop(h, s, s->top + vis);
      break;
    case SB_TOP:
      SetTop(h, s, 0);
      break;
    case SB_BOTTOM:
      SetTop(h, s, int(s->items.size()));
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      SetTop(h, s, short(HIWORD(wParam)) * line);
      break;
    default:
      break;
  }
  return 0;
}

LRESULT OnKeyDown(HWND h, ListState* s, WPARAM wParam)
{
  const int n = int(s->items.size());
  if (n == 0) return 0;
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  // With no caret yet, arrow keys land on the first item instead of moving from it, while the page
  // keys count from item 0.
  int vis = Visible(h, s), cur = s->cur < 0 ? 0 : s->cur, to = -1;
  switch (wParam) {
    case VK_UP:
      to = s->cur < 0 ? 0 : cur - 1;
      break;
    case VK_LEFT:
    case VK_RIGHT:
      if (!MultiColumn(h)) return 0;
      to = s->cur < 0 ? 0 : cur + (wParam == VK_LEFT ? -1 : 1) * Rows(h, s);
      break;
    case VK_DOWN:
      to = s->cur < 0 ? 0 : cur + 1;
      break;
    case VK_PRIOR:
      // Paging moves one item less than a page, so one stays in view: from item 10 with 8 visible,
      // up goes to 3 and down to 17.
      to = cur - vis + 1;
      break;
    case VK_NEXT:
      to = cur + vis - 1;
      break;
    case VK_HOME:
      to = 0;
      break;
    case VK_END:
      to = n - 1;
      break;
    case VK_SPACE:
      // Passing ctrl as true makes Space toggle the caret item and leave the rest of an extended
      // selection alone.
      if (MultiSel(h)) UserSelect(h, s, cur, shift, true, true);
      return 0;
    default:
      return 0;
  }
  if (Style(h) & LBS_MULTIPLESEL) {
    // In an LBS_MULTIPLESEL box keys move the caret without touching the selection, so no
    // LBN_SELCHANGE is sent.
    s->cur = std::clamp(to, 0, n - 1);
    EnsureVisible(h, s, s->cur);
    InvalidateRect(h, nullptr, FALSE);
  } else {
    UserSelect(h, s, to, shift, ctrl, false);
  }
  return 0;
}

// A typed letter selects the next item that starts with it.
LRESULT OnChar(HWND h, ListState* s, WPARAM wParam)
{
  const int n = int(s->items.size());
  if (n == 0 || !HasStrings(h) || wParam < 32) return 0;
  char c = char(std::tolower(int(wParam)));
  for (int k = 1; k <= n; ++k) {
    // The search starts after the caret and comes back to it last: with 5 items and caret 3 the
    // order is 4, 0, 1, 2, 3. Repeating a letter thus steps through its matches.
    int i = (std::max(s->cur, -1) + k) % n;
    const std::string& t = s->items[size_t(i)].text;
    if (!t.empty() && std::tolower((unsigned char)t[0]) == c) {
      UserSelect(h, s, i, false, false, false);
      break;
    }
  }
  return 0;
}

LRESULT OnDeleteString(HWND h, ListState* s, WPARAM wParam)
{
  if (!Valid(s, wParam)) return LB_ERR;
  s->items.erase(s->items.begin() + int(wParam));
  // Deleting the current item leaves nothing current; deleting an earlier one shifts the index to
  // follow its item.
  if (s->cur == int(wParam))
    s->cur = -1;
  else if (s->cur > int(wParam))
    --s->cur;
  // The shorter list may have a lower MaxTop, so the top is clamped again.
  SetTop(h, s, s->top);
  InvalidateRect(h, nullptr, TRUE);
  return LRESULT(s->items.size());
}

LRESULT OnResetContent(HWND h, ListState* s)
{
  s->items.clear();
  s->cur = s->anchor = -1;
  // Must be 0 before UpdateScroll, which keeps the bar while the box is scrolled. The item height
  // survives, so a measured fixed-height box is not measured again.
  s->top = 0;
  UpdateScroll(h, s);
  InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT OnGetText(HWND h, ListState* s, WPARAM wParam, LPARAM lParam)
{
  if (!Valid(s, wParam) || !lParam) return LB_ERR;
  if (!HasStrings(h)) {
    *(ULONG_PTR*)lParam = s->items[wParam].data;
    return sizeof(ULONG_PTR);
  }
  // The caller's buffer must have room for the terminating zero as well, which the returned length
  // and LB_GETTEXTLEN leave out.
  std::strcpy((char*)lParam, s->items[wParam].text.c_str());
  return LRESULT(s->items[wParam].text.size());
}

LRESULT OnGetTextLen(HWND h, ListState* s, WPARAM wParam)
{
  if (!Valid(s, wParam)) return LB_ERR;
  return LRESULT(HasStrings(h) ? s->items[wParam].text.size() : sizeof(ULONG_PTR));
}

LRESULT OnSetItemData(ListState* s, WPARAM wParam, LPARAM lParam)
{
  if (!Valid(s, wParam)) return LB_ERR;
  s->items[wParam].data = ULONG_PTR(lParam);
  return 0;
}

LRESULT OnSetCurSel(HWND h, ListState* s, WPARAM wParam)
{
  if (MultiSel(h)) return LB_ERR;
  // An index outside the list clears the selection; -1 is the proper way to ask for that and
  // returns 0, others return LB_ERR.
  if (!Valid(s, wParam)) {
    s->cur = -1;
    InvalidateRect(h, nullptr, TRUE);
    return int(wParam) == -1 ? 0 : LB_ERR;
  }
  s->cur = int(wParam);
  EnsureVisible(h, s, s->cur);
  InvalidateRect(h, nullptr, TRUE);
  return s->cur;
}

LRESULT OnSetCaretIndex(HWND h, ListState* s, WPARAM wParam)
{
  if (!Valid(s, wParam)) return LB_ERR;
  // In a single-selection box this also changes the selection, as both are cur.
  s->cur = int(wParam);
  EnsureVisible(h, s, s->cur);
  InvalidateRect(h, nullptr, FALSE);
  return 0;
}

LRESULT OnSetSel(HWND h, ListState* s, WPARAM wParam, LPARAM lParam)
{
  if (!MultiSel(h)) return LB_ERR;
  // An index of -1 applies the state to the whole list.
  if (int(lParam) == -1) {
    for (Item& it : s->items) it.selected = wParam != 0;
  } else if (Valid(s, WPARAM(int(lParam)))) {
    s->items[size_t(lParam)].selected = wParam != 0;
  } else {
    return LB_ERR;
  }
  InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT OnGetSel(HWND h, ListState* s, WPARAM wParam)
{
  if (!Valid(s, wParam)) return LB_ERR;
  return MultiSel(h) ? s->items[wParam].selected : int(wParam) == s->cur;
}

LRESULT OnSelItemRange(HWND h, ListState* s, WPARAM wParam, LPARAM lParam)
{
  if (!MultiSel(h)) return LB_ERR;
  const int n = int(s->items.size());
  int a = LOWORD(lParam), b = HIWORD(lParam);
  // The two ends may come in either order, and the part past the last item is ignored.
  for (int i = std::min(a, b); i <= std::max(a, b) && i < n; ++i) s->items[size_t(i)].selected = wParam != 0;
  InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT OnGetSelCount(HWND h, ListState* s)
{
  if (!MultiSel(h)) return LB_ERR;
  return std::count_if(s->items.begin(), s->items.end(), [](const Item& it) { return it.selected; });
}

LRESULT OnGetSelItems(HWND h, ListState* s, WPARAM wParam, LPARAM lParam)
{
  if (!MultiSel(h)) return LB_ERR;
  const int n = int(s->items.size());
  int count = 0;
  // Writes at most wParam indexes, in ascending order, and returns how many were written.
  for (int i = 0; i < n && count < int(wParam); ++i)
    if (s->items[size_t(i)].selected) ((int*)lParam)[count++] = i;
  return count;
}

// LB_FINDSTRING, LB_FINDSTRINGEXACT and LB_SELECTSTRING: the first match after wParam, wrapping.
LRESULT OnFindString(HWND h, ListState* s, UINT msg, WPARAM wParam, LPARAM lParam)
{
  const int n = int(s->items.size());
  if (n == 0 || !lParam) return LB_ERR;
  std::string want = (const char*)lParam;
  int start = int(wParam);
  // A start outside the list means searching from the first item. Otherwise the start item is
  // tried last: start 2 of 4 gives 3, 0, 1, 2.
  if (start < -1 || start >= n) start = -1;
  for (int k = 1; k <= n; ++k) {
    int i = (start + k) % n;
    const std::string& t = s->items[size_t(i)].text;
    bool match = msg == LB_FINDSTRINGEXACT ? strcasecmp(t.c_str(), want.c_str()) == 0
                                           : strncasecmp(t.c_str(), want.c_str(), want.size()) == 0;
    if (!HasStrings(h)) match = s->items[size_t(i)].data == ULONG_PTR(lParam);
    if (match) {
      if (msg == LB_SELECTSTRING && !MultiSel(h)) {
        s->cur = i;
        EnsureVisible(h, s, i);
        InvalidateRect(h, nullptr, TRUE);
      }
      return i;
    }
  }
  return LB_ERR;
}

LRESULT OnSetItemHeight(HWND h, ListState* s, WPARAM wParam, LPARAM lParam)
{
  if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return LB_ERR;
  if (VariableHeight(h)) {
    // With variable heights wParam names one item; otherwise it is ignored and the height holds
    // for the whole box.
    if (!Valid(s, wParam)) return LB_ERR;
    s->items[wParam].height = LOWORD(lParam);
  } else {
    s->itemHeight = LOWORD(lParam);
    FitWholeRows(h, s, s->itemHeight);
  }
  UpdateScroll(h, s);
  InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT OnSetColumnWidth(HWND h, ListState* s, WPARAM wParam)
{
  s->columnWidth = int(wParam);
  // The width changes how many columns fit and so the highest top, which SetTop applies.
  SetTop(h, s, s->top);
  InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT OnGetItemRect(HWND h, ListState* s, WPARAM wParam, LPARAM lParam)
{
  // An index equal to the count is accepted and gives the place just after the last item.
  if (!lParam || (int(wParam) < 0 || int(wParam) > int(s->items.size()))) return LB_ERR;
  *(RECT*)lParam = ItemRect(h, s, int(wParam));
  return 1;
}

LRESULT OnItemFromPoint(HWND h, ListState* s, LPARAM lParam)
{
  const int n = int(s->items.size());
  int i = ItemAt(h, s, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  bool outside = i < 0 || i >= n;
  // The low word is the nearest item, the high word 1 when the point missed the list. For 5 items
  // a point below them gives 4 and 1; an empty box gives 0 and 1.
  return MAKELONG(std::clamp(i, 0, std::max(0, n - 1)), outside ? 1 : 0);
}

// Stores a value and returns 0, so a message that does no more can be answered in one return
// statement.
template <class T>
LRESULT Set(T& field, T value)
{
  field = value;
  return 0;
}

}  // namespace

LRESULT CALLBACK ListBoxProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
  ListState* s = CtlStateFor<ListState>(h, msg);
  if (!s) return DefWindowProcA(h, msg, wParam, lParam);
  LRESULT handled = 0;
  if (CtlPaintMessage(h, msg, handled, [&](HDC hdc) { Paint(h, s, hdc); })) return handled;
  switch (msg) {
    case WM_NCCREATE:
      return OnNcCreate(h, s, wParam, lParam);
    case WM_NCDESTROY:
      // The state is gone after this, so the default procedure is called without it.
      FreeCtlState<ListState>(h);
      return DefWindowProcA(h, msg, wParam, lParam);
    case WM_GETDLGCODE:
      // Asks the dialog manager to leave arrow keys and characters to the box, which needs them to
      // move and search.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_CREATE:
      return FitNewBox(h, s);
    case WM_SIZE:
      // The height is trimmed first because the row count decides how far the box may scroll.
      FitWholeRows(h, s, ItemHeight(h, s));
      SetTop(h, s, s->top);
      return 0;
    case WM_SETFONT:
      return OnSetFont(h, s, wParam, lParam);
    case WM_GETFONT:
      return (LRESULT)s->font;
    case WM_ENABLE:
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_SETFOCUS:
      return OnFocus(h, s, true);
    case WM_KILLFOCUS:
      return OnFocus(h, s, false);
    case WM_LBUTTONDOWN:
      return OnLButtonDown(h, s, wParam, lParam);
    case WM_MOUSEMOVE:
      return OnMouseMove(h, s, lParam);
    case WM_LBUTTONUP:
      return OnLButtonUp(s);
    case WM_LBUTTONDBLCLK:
      Notify(h, s, LBN_DBLCLK);
      return 0;
    case WM_MOUSEWHEEL:
      // One wheel notch is three items, or one column: a delta of -240 moves the top down by 6. A
      // delta smaller than a notch divides to 0 and does nothing.
      SetTop(h, s, s->top - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * (MultiColumn(h) ? Rows(h, s) : 3));
      return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      return OnScroll(h, s, msg, wParam);
    case WM_KEYDOWN:
      return OnKeyDown(h, s, wParam);
    case WM_CHAR:
      return OnChar(h, s, wParam);
    case LB_ADDSTRING:
      return Insert(h, s, -1, lParam, (Style(h) & LBS_SORT) != 0);
    case LB_INSERTSTRING:
      // A negative position such as -1 appends, and LBS_SORT is not applied to inserted items.
      return int(wParam) > int(s->items.size()) ? LB_ERR : Insert(h, s, int(wParam), lParam, false);
    case LB_DELETESTRING:
      return OnDeleteString(h, s, wParam);
    case LB_RESETCONTENT:
      return OnResetContent(h, s);
    case LB_GETCOUNT:
      return LRESULT(s->items.size());
    case LB_GETTEXT:
      return OnGetText(h, s, wParam, lParam);
    case LB_GETTEXTLEN:
      return OnGetTextLen(h, s, wParam);
    case LB_GETITEMDATA:
      return Valid(s, wParam) ? LRESULT(s->items[wParam].data) : LB_ERR;
    case LB_SETITEMDATA:
      return OnSetItemData(s, wParam, lParam);
    case LB_SETCURSEL:
      return OnSetCurSel(h, s, wParam);
    case LB_GETCURSEL:
      return s->cur;
    case LB_GETCARETINDEX:
      return s->cur;
    case LB_SETCARETINDEX:
      return OnSetCaretIndex(h, s, wParam);
    case LB_GETANCHORINDEX:
      return s->anchor;
    case LB_SETANCHORINDEX:
      return Set(s->anchor, int(wParam));
    case LB_SETSEL:
      return OnSetSel(h, s, wParam, lParam);
    case LB_GETSEL:
      return OnGetSel(h, s, wParam);
    case LB_SELITEMRANGE:
      return OnSelItemRange(h, s, wParam, lParam);
    case LB_GETSELCOUNT:
      return OnGetSelCount(h, s);
    case LB_GETSELITEMS:
      return OnGetSelItems(h, s, wParam, lParam);
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING:
      return OnFindString(h, s, msg, wParam, lParam);
    case LB_GETTOPINDEX:
      return s->top;
    case LB_SETTOPINDEX:
      SetTop(h, s, int(wParam));
      return 0;
    case LB_GETITEMHEIGHT:
      return VariableHeight(h) && Valid(s, wParam) ? HeightOf(h, s, int(wParam)) : ItemHeight(h, s);
    case LB_SETITEMHEIGHT:
      return OnSetItemHeight(h, s, wParam, lParam);
    case LB_SETCOLUMNWIDTH:
      return OnSetColumnWidth(h, s, wParam);
    case LB_GETITEMRECT:
      return OnGetItemRect(h, s, wParam, lParam);
    case LB_ITEMFROMPOINT:
      return OnItemFromPoint(h, s, lParam);
    case LB_SETHORIZONTALEXTENT:
      return Set(s->hExtent, int(wParam));
    case LB_GETHORIZONTALEXTENT:
      return s->hExtent;
    default:
      return DefWindowProcA(h, msg, wParam, lParam);
  }
}

}  // namespace user
