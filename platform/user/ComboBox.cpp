/*
 * Implements the combo box window procedure on top of two helper windows: a list box that holds
 * the items and the selection, and an edit field that exists except in drop-down lists.
 * ComboBoxProc looks up the window's ComboState and routes messages to the handlers, while item
 * messages (CB_) are forwarded to the list as their LB_ counterparts. DropDown shows the list as a
 * popup and captures the mouse, so clicks and moves over the list arrive at the combo, and CloseUp
 * ends that phase by accepting or cancelling. Selection changes made by the user notify the
 * parent; those made by messages such as CB_SETCURSEL do not. Parent notifications may destroy the
 * combo, so code that goes on after one has to check the window first.
 */
#include "platform/user/ControlsPrivate.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

namespace user {

namespace {

const int kListId = 1000;
const int kEditId = 1001;

// Per-window state, found through CtlStateFor and freed at WM_NCDESTROY. The edit stays null for a
// drop-down list, and that null is what the handlers test to tell whether the combo has a text
// field.
struct ComboState {
  HWND edit = nullptr;
  HWND list = nullptr;
  bool dropped = false;
  // True while the combo or its edit has the focus; it keeps CBN_SETFOCUS from being sent twice
  // when focus passes between the two.
  bool focus = false;
  // Height of the field and the opened list together, taken from the creation height, not of the
  // list alone.
  int droppedHeight = 100;
  // Selection at the moment of opening. CloseUp restores it on cancel and compares against it on
  // accept to decide whether anything changed.
  int selOnDrop = -1;
  HFONT font = nullptr;
  // True from the press that opens the list until the button is released, so that this first
  // release does not close the list again.
  bool pressedInside = false;
};

DWORD Kind(HWND h)
{
  // The low two bits hold a number rather than separate flags, so the result has to be compared
  // with == and not tested with &.
  return StyleOf(h) & 3;
}

int ButtonWidth()
{
  return GetSystemMetrics(SM_CXVSCROLL);
}

int FieldHeight(HFONT font)
{
  // A memory DC is enough here, as only the font's metrics are wanted. The old font goes back
  // before the DC is deleted, so the measured font is not left selected in it.
  HDC hdc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(hdc, FontOf(font));
  TEXTMETRICA tm = {};
  GetTextMetricsA(hdc, &tm);
  SelectObject(hdc, old);
  DeleteDC(hdc);
  // Text height plus 8 pixels for the edges and margins; a font 16 high gives 24. If the metrics
  // can't be read, 13 stands in and the field is 21 high.
  return (tm.tmHeight > 0 ? tm.tmHeight : 13) + 8;
}

LRESULT List(ComboState* s, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0)
{
  // Without a list the answer is 0, not LB_ERR. The count then reads as 0, which makes UserSelect
  // and OnChar stop early.
  return s->list ? SendMessageA(s->list, msg, wParam, lParam) : 0;
}

std::string ItemText(ComboState* s, int i)
{
  int len = int(List(s, LB_GETTEXTLEN, WPARAM(i)));
  // LB_ERR for an index out of range is negative and would wrap to a huge size in the allocation
  // below.
  if (len < 0) return std::string();
  std::string t(size_t(len) + 1, '\0');
  List(s, LB_GETTEXT, WPARAM(i), (LPARAM)t.data());
  // Cuts the buffer at the terminator the list wrote, dropping the extra byte reserved for it.
  t.resize(strlen(t.c_str()));
  return t;
}

// Shows the current item in the edit field (or the face of a drop-down list).
void ShowSelection(HWND h, ComboState* s)
{
  int cur = int(List(s, LB_GETCURSEL));
  if (s->edit) {
    // No selection (-1) empties the edit field rather than leaving the former text in it.
    std::string t = cur >= 0 ? ItemText(s, cur) : std::string();
    SendMessageA(s->edit, WM_SETTEXT, 0, (LPARAM)t.c_str());
    // 0 to -1 selects the whole text, so that typing replaces it. An edit without the focus gets
    // no selection.
    if (s->focus || GetFocus() == s->edit) SendMessageA(s->edit, EM_SETSEL, 0, -1);
  }
  InvalidateRect(h, nullptr, FALSE);
}

void Layout(HWND h, ComboState* s)
{
  RECT rc;
  GetClientRect(h, &rc);
  int fh = FieldHeight(s->font);
  // The edit field starts right inside the sunken edge and ends a pixel before the button.
  if (Kind(h) == CBS_SIMPLE) {
    // Worked for a field 120 wide with a 16 pixel button: the edit of a drop-down combo spans 2 to
    // 101 and the button starts at 102. A simple combo has no button and gives that width to the
    // edit, with the list filling whatever height is left, never below 0.
    if (s->edit) MoveWindow(s->edit, 2, 3, rc.right - 5, fh - 6, TRUE);
    if (s->list) MoveWindow(s->list, 0, fh, rc.right, std::max(0, int(rc.bottom) - fh), TRUE);
  } else if (s->edit) {
    MoveWindow(s->edit, 2, 3, rc.right - 5 - ButtonWidth(), rc.bottom - 6, TRUE);
  }
}

void CloseUp(HWND h, ComboState* s, bool accept)
{
  // Returning here when closed makes nested calls harmless. The flag is cleared before
  // ReleaseCapture because that sends WM_CAPTURECHANGED, whose handler would otherwise cancel a
  // selection that is being accepted.
  if (!s->dropped) return;
  s->dropped = false;
  ShowWindow(s->list, SW_HIDE);
  if (GetCapture() == h) ReleaseCapture();
  int cur = int(List(s, LB_GETCURSEL));
  if (!accept) {
    // Undoes whatever mouse moves or keys selected while the list was open.
    List(s, LB_SETCURSEL, WPARAM(s->selOnDrop));
    NotifyParent(h, CBN_SELENDCANCEL);
  } else {
    // This is the one CBN_SELCHANGE for the whole time the list was open. Picking the item that
    // was already selected sends only CBN_SELENDOK and CBN_CLOSEUP.
    if (cur != s->selOnDrop) {
      ShowSelection(h, s);
      NotifyParent(h, CBN_SELCHANGE);
    }
    // The parent may destroy the combo in any of these notifications, which frees the state too,
    // so from here on only the handle is used and it is tested each time.
    if (IsWindow(h)) NotifyParent(h, CBN_SELENDOK);
  }
  if (IsWindow(h)) NotifyParent(h, CBN_CLOSEUP);
  if (IsWindow(h)) InvalidateRect(h, nullptr, FALSE);
}

void DropDown(HWND h, ComboState* s)
{
  if (s->dropped || Kind(h) == CBS_SIMPLE || !s->list) return;
  // Sent before the list is measured, so that a parent which fills the list in this notification
  // gets a height that fits the new items.
  NotifyParent(h, CBN_DROPDOWN);
  if (!IsWindow(h)) return;
  RECT wr;
  GetWindowRect(h, &wr);
  int count = int(List(s, LB_GETCOUNT));
  int ih = int(List(s, LB_GETITEMHEIGHT));
  // Whole rows: as many as there are items, as many as the room below the field holds, at least one.
  int room = ih > 0 ? (s->droppedHeight - int(wr.bottom - wr.top)) / ih : 1;
  // With a dropped height of 100, a field of 21 and rows of 13, room is 79 / 13 = 6. Three items
  // then give 3 * 13 + 2 = 41 pixels and twenty give 6 * 13 + 2 = 80; the 2 is for the list's
  // border. An empty list still shows one row.
  int height = std::max(1, std::min(std::max(count, 1), room)) * ih + 2;
  SetWindowPos(s->list, HWND_TOPMOST, wr.left, wr.bottom, wr.right - wr.left, height,
               SWP_NOACTIVATE | SWP_SHOWWINDOW);
  s->dropped = true;
  // Must be read before the user can move the selection, since CloseUp takes it as the state to go
  // back to.
  s->selOnDrop = int(List(s, LB_GETCURSEL));
  List(s, LB_SETTOPINDEX, WPARAM(std::max(0, s->selOnDrop)));
  // From here mouse messages go to the combo even over the popup, and their points are relative to
  // the combo. Losing the capture closes the list as a cancel.
  SetCapture(h);
  InvalidateRect(h, nullptr, FALSE);
}

void Paint(HWND h, ComboState* s, HDC hdc)
{
  RECT rc;
  GetClientRect(h, &rc);
  DWORD kind = Kind(h);
  int fh = FieldHeight(s->font);
  RECT field = {0, 0, rc.right, kind == CBS_SIMPLE ? fh : rc.bottom};
  HBRUSH face = ControlBrush(h, hdc, WM_CTLCOLORSTATIC);
  FillRect(hdc, &rc, face);
  RECT edge = field;
  // BF_ADJUST shrinks the rectangle to the inside of the edge; the button and the text area are
  // cut out of what remains.
  DrawEdge(hdc, &edge, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  bool enabled = IsWindowEnabled(h) != 0;
  HBRUSH hbr = ControlBrush(h, hdc, enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC);
  FillRect(hdc, &edge, hbr);
  if (kind != CBS_SIMPLE) {
    RECT b = {edge.right - ButtonWidth(), edge.top, edge.right, edge.bottom};
    DrawButtonFace(hdc, b, s->dropped && s->pressedInside);
    if (s->dropped && s->pressedInside) OffsetRect(&b, 1, 1);
    DrawArrow(hdc, b, 1, enabled);
    // Takes the button off the text area, so that the highlight and the text below stay clear of
    // it.
    edge.right -= ButtonWidth();
  }
  if (kind == CBS_DROPDOWNLIST) {
    RECT tr = edge;
    InflateRect(&tr, -1, -1);
    int cur = int(List(s, LB_GETCURSEL));
    HGDIOBJ old = SelectObject(hdc, FontOf(s->font));
    SetBkMode(hdc, TRANSPARENT);
    // While the list is open it shows the selection itself, so the face is highlighted only when
    // closed and focused.
    bool hilite = s->focus && !s->dropped;
    if (hilite) FillSys(hdc, tr, COLOR_HIGHLIGHT);
    DWORD style = StyleOf(h);
    if (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
      DRAWITEMSTRUCT dis = {};
      dis.CtlType = ODT_COMBOBOX;
      dis.CtlID = UINT(GetDlgCtrlID(h));
      // Without a selection, -1 becomes the largest UINT, which the parent's drawing code has to
      // expect as an item number; itemData is then 0.
      dis.itemID = UINT(cur);
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState =
        ODS_COMBOBOXEDIT | (hilite ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
      dis.hwndItem = h;
      dis.hDC = hdc;
      dis.rcItem = tr;
      dis.itemData = cur >= 0 ? ULONG_PTR(List(s, LB_GETITEMDATA, WPARAM(cur))) : 0;
      // The parent draws over the highlight with the combo's font already selected and a
      // transparent background; the focus rectangle follows afterwards.
      if (HWND parent = GetParent(h)) SendMessageA(parent, WM_DRAWITEM, dis.CtlID, (LPARAM)&dis);
    } else if (cur >= 0) {
      std::string t = ItemText(s, cur);
      SetTextColor(hdc, GetSysColor(!enabled ? COLOR_GRAYTEXT
                                    : hilite ? COLOR_HIGHLIGHTTEXT
                                             : COLOR_WINDOWTEXT));
      RECT textRect = tr;
      textRect.left += 1;
      DrawTextA(hdc, t.c_str(), -1, &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
    }
    if (hilite) DrawFocusRect(hdc, &tr);
    SelectObject(hdc, old);
  }
}

// Selects an item as the user does (keys while closed), with CBN_SELCHANGE.
void UserSelect(HWND h, ComboState* s, int i)
{
  int n = int(List(s, LB_GETCOUNT));
  if (n == 0) return;
  // Callers may pass an index past either end: with 5 items, 9 becomes 4 and -9 becomes 0.
  i = std::clamp(i, 0, n - 1);
  if (i == int(List(s, LB_GETCURSEL))) return;
  List(s, LB_SETCURSEL, WPARAM(i));
  ShowSelection(h, s);
  // While the list is open, nothing is reported yet; CloseUp compares with the opening selection
  // and sends a single CBN_SELCHANGE if the choice is accepted.
  if (!s->dropped) NotifyParent(h, CBN_SELCHANGE);
}

void KeyDown(HWND h, ComboState* s, WPARAM vk, bool alt)
{
  int cur = int(List(s, LB_GETCURSEL));
  int n = int(List(s, LB_GETCOUNT));
  // F4 and Alt with an arrow toggle the list, and closing this way accepts the current item. This
  // has to come before the plain arrow cases, which would move the selection instead.
  if (vk == VK_F4 || (alt && (vk == VK_DOWN || vk == VK_UP))) {
    if (s->dropped)
      CloseUp(h, s, true);
    else
      DropDown(h, s);
    return;
  }
  if (s->dropped && vk == VK_RETURN) {
    CloseUp(h, s, true);
    return;
  }
  if (s->dropped && vk == VK_ESCAPE) {
    CloseUp(h, s, false);
    return;
  }
  switch (vk) {
    case VK_UP:
      // With nothing selected, either arrow picks the first item. The page keys have no such case
      // and rely on the clamp: from -1, a page down gives 7.
      UserSelect(h, s, cur < 0 ? 0 : cur - 1);
      break;
    case VK_DOWN:
      UserSelect(h, s, cur < 0 ? 0 : cur + 1);
      break;
    case VK_PRIOR:
      UserSelect(h, s, cur - 8);
      break;
    case VK_NEXT:
      UserSelect(h, s, cur + 8);
      break;
    case VK_HOME:
      // Home and End move the selection only in a drop-down list; a combo with an edit field
      // ignores them here.
      if (!s->edit) UserSelect(h, s, 0);
      break;
    case VK_END:
      if (!s->edit) UserSelect(h, s, n - 1);
      break;
    default:
      break;
  }
}

LRESULT OnCreate(HWND h, ComboState* s, const CREATESTRUCTA* cs)
{
  DWORD kind = cs->style & 3;
  // For the drop-down kinds the creation height covers field and list, so it is kept for DropDown
  // and the window itself shrinks to the field. The resize can bring WM_SIZE before the helpers
  // exist, which is why Layout tests both handles.
  s->droppedHeight = cs->cy;
  int fh = FieldHeight(nullptr);
  if (kind != CBS_SIMPLE)
    SetWindowPos(h, nullptr, 0, 0, cs->cx, fh, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The owner-draw bits have the same values in both style sets and pass straight through. Sorting
  // and strings have different values for a list box, so the list's own flags are added for them.
  DWORD ls = WS_VSCROLL | LBS_NOTIFY | (cs->style & (CBS_SORT | CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE));
  if (cs->style & CBS_SORT) ls |= LBS_SORT;
  if (cs->style & CBS_HASSTRINGS) ls |= LBS_HASSTRINGS;
  // A simple combo's list is a visible child. The others get a popup, owned by the combo and
  // created hidden, as a child would be clipped to the small field.
  if (kind == CBS_SIMPLE)
    s->list =
      CreateWindowExA(WS_EX_CLIENTEDGE, "ComboLBox", "", WS_CHILD | WS_VISIBLE | ls, 0, fh, cs->cx,
                      std::max(0, cs->cy - fh), h, (HMENU)(UINT_PTR)kListId, cs->hInstance, (LPVOID)h);
  else
    s->list = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "ComboLBox", "", WS_POPUP | WS_BORDER | ls, 0,
                              0, cs->cx, 10, h, nullptr, cs->hInstance, (LPVOID)h);
  if (kind != CBS_DROPDOWNLIST) {
    DWORD es = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
    if (cs->style & CBS_UPPERCASE) es |= ES_UPPERCASE;
    if (cs->style & CBS_LOWERCASE) es |= ES_LOWERCASE;
    s->edit = CreateWindowExA(0, WC_EDIT, cs->lpszName ? cs->lpszName : "", es, 0, 0, 10, 10, h,
                              (HMENU)(UINT_PTR)kEditId, cs->hInstance, nullptr);
  }
  Layout(h, s);
  return 0;
}

LRESULT OnDestroy(HWND h, ComboState* s)
{
  // The popup is no child of the combo and is destroyed here; a simple combo's list goes with its
  // parent. Clearing the handle makes later List calls return 0.
  if (s->list && IsWindow(s->list) && Kind(h) != CBS_SIMPLE) DestroyWindow(s->list);
  s->list = nullptr;
  return 0;
}

LRESULT OnSetFont(HWND h, ComboState* s, WPARAM wParam, LPARAM lParam)
{
  s->font = (HFONT)wParam;
  if (s->edit) SendMessageA(s->edit, WM_SETFONT, wParam, lParam);
  if (s->list) SendMessageA(s->list, WM_SETFONT, wParam, lParam);
  // A new font changes the field height, so the drop-down kinds are resized at their present
  // width. Layout is still called afterwards, because no size message comes when the height stays
  // the same, and a simple combo is not resized at all.
  if (Kind(h) != CBS_SIMPLE) {
    RECT wr;
    GetWindowRect(h, &wr);
    SetWindowPos(h, nullptr, 0, 0, wr.right - wr.left, FieldHeight(s->font),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  Layout(h, s);
  InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT OnEnable(HWND h, ComboState* s, WPARAM wParam)
{
  if (s->edit) EnableWindow(s->edit, BOOL(wParam));
  InvalidateRect(h, nullptr, TRUE);
  return 0;
}

// WM_SETTEXT of a drop-down list selects the item of that text.
LRESULT OnSetText(HWND h, ComboState* s, LPARAM lParam)
{
  // The search starts at -1, before the first item. A text that isn't in the list returns CB_ERR
  // and leaves the selection alone.
  int i = int(List(s, LB_FINDSTRINGEXACT, WPARAM(-1), lParam));
  if (i < 0) return CB_ERR;
  List(s, LB_SETCURSEL, WPARAM(i));
  InvalidateRect(h, nullptr, FALSE);
  return TRUE;
}

LRESULT OnGetText(ComboState* s, WPARAM wParam, LPARAM lParam)
{
  // The size in wParam counts the terminator, and a size of 0 would wrap in the subtraction below.
  // With a size of 4, "Hello" is stored as "Hel" and 3 is returned.
  if (!lParam || !wParam) return 0;
  int cur = int(List(s, LB_GETCURSEL));
  std::string t = cur >= 0 ? ItemText(s, cur) : std::string();
  size_t n = std::min(t.size(), size_t(wParam) - 1);
  std::memcpy((char*)lParam, t.data(), n);
  ((char*)lParam)[n] = 0;
  return LRESULT(n);
}

LRESULT OnGetTextLength(ComboState* s)
{
  int cur = int(List(s, LB_GETCURSEL));
  return cur >= 0 ? List(s, LB_GETTEXTLEN, WPARAM(cur)) : 0;
}

LRESULT OnSetFocus(HWND h, ComboState* s)
{
  if (s->edit) {
    // The edit answers with EN_SETFOCUS, and OnEditNotify then sets the flag and tells the parent,
    // so neither is done here.
    SetFocus(s->edit);
    return 0;
  }
  s->focus = true;
  InvalidateRect(h, nullptr, FALSE);
  NotifyParent(h, CBN_SETFOCUS);
  return 0;
}

LRESULT OnKillFocus(HWND h, ComboState* s, WPARAM wParam)
{
  // Handing the focus to its own edit is no loss for the combo, so the parent hears nothing.
  if (s->edit && (HWND)wParam == s->edit) return 0;
  CloseUp(h, s, false);
  s->focus = false;
  InvalidateRect(h, nullptr, FALSE);
  NotifyParent(h, CBN_KILLFOCUS);
  return 0;
}

// The edit and list ask the combo's parent for their colours, as if they were its own.
LRESULT OnCtlColor(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (HWND parent = GetParent(h))
    if (LRESULT hbr = SendMessageA(parent, msg, wParam, lParam)) return hbr;
  return DefWindowProcA(h, msg, wParam, lParam);
}

void OnEditNotify(HWND h, ComboState* s, WORD code)
{
  switch (code) {
    case EN_CHANGE:
      NotifyParent(h, CBN_EDITCHANGE);
      break;
    case EN_UPDATE:
      NotifyParent(h, CBN_EDITUPDATE);
      break;
    case EN_SETFOCUS:
      if (!s->focus) {
        s->focus = true;
        NotifyParent(h, CBN_SETFOCUS);
      }
      break;
    case EN_KILLFOCUS:
      // Focus that returns from the edit to the combo itself stays within the control and is not
      // reported as lost.
      if (GetFocus() != h) {
        CloseUp(h, s, false);
        s->focus = false;
        NotifyParent(h, CBN_KILLFOCUS);
      }
      break;
    default:
      break;
  }
}

// Notifications of the edit and the list become the combo's own.
LRESULT OnCommand(HWND h, ComboState* s, WPARAM wParam, LPARAM lParam)
{
  // The second test matters for drop-down lists: a command with a zero lParam would equal the null
  // edit handle.
  if ((HWND)lParam == s->edit && s->edit) {
    OnEditNotify(h, s, HIWORD(wParam));
  } else if ((HWND)lParam == s->list && HIWORD(wParam) == LBN_SELCHANGE && !s->dropped) {
    ShowSelection(h, s);
    NotifyParent(h, CBN_SELCHANGE);
  } else if ((HWND)lParam == s->list && HIWORD(wParam) == LBN_DBLCLK) {
    NotifyParent(h, CBN_DBLCLK);
  }
  return 0;
}

// Whether a client point of the combo lies on the dropped list; sp gets it in screen coordinates.
bool OnDroppedList(HWND h, ComboState* s, LPARAM lParam, POINT& sp)
{
  // The signed macros are needed because captured points may lie left of or above the combo and
  // are then negative. The screen point is filled in whether or not it hits the list.
  sp = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ClientToScreen(h, &sp);
  RECT lr;
  GetWindowRect(s->list, &lr);
  return PtInRect(&lr, sp);
}

// The list's item under a screen point becomes its selection.
void SelectListItemAt(ComboState* s, POINT sp)
{
  POINT lp = sp;
  ScreenToClient(s->list, &lp);
  LRESULT r = List(s, LB_ITEMFROMPOINT, 0, MAKELPARAM(lp.x, lp.y));
  // A nonzero high word means the point is outside the list's client area, for example on its
  // border; the selection then stays as it is.
  if (!HIWORD(r)) List(s, LB_SETCURSEL, LOWORD(r));
}

LRESULT OnLButtonDown(HWND h, ComboState* s, LPARAM lParam)
{
  // The capture brings every click here while the list is open. One on the list waits for its
  // release, and one anywhere else, the combo's own button included, cancels.
  if (s->dropped) {
    POINT sp;
    if (OnDroppedList(h, s, lParam, sp)) {
      s->pressedInside = false;
      return 0;  // chosen at the release
    }
    CloseUp(h, s, false);
    return 0;
  }
  if (GetFocus() != h && GetFocus() != s->edit) SetFocus(h);
  RECT rc;
  GetClientRect(h, &rc);
  // The 2 is the sunken edge right of the button: at a width of 120 with a 16 pixel button, x from
  // 102 on counts, which is where Paint draws it.
  bool onButton = GET_X_LPARAM(lParam) >= rc.right - ButtonWidth() - 2;
  if (Kind(h) == CBS_DROPDOWNLIST || (Kind(h) == CBS_DROPDOWN && onButton)) {
    // Set before opening, so the button is painted pressed and the release of this same click is
    // recognised.
    s->pressedInside = true;
    DropDown(h, s);
  }
  return 0;
}

LRESULT OnMouseMove(HWND h, ComboState* s, WPARAM wParam, LPARAM lParam)
{
  POINT sp;
  // Items follow the mouse when the button is held, as in press, drag and release, or once the
  // opening click is over.
  if (s->dropped && OnDroppedList(h, s, lParam, sp) && (wParam & MK_LBUTTON || !s->pressedInside))
    SelectListItemAt(s, sp);
  return 0;
}

LRESULT OnLButtonUp(HWND h, ComboState* s, LPARAM lParam)
{
  if (!s->dropped) return 0;
  POINT sp;
  bool onList = OnDroppedList(h, s, lParam, sp);
  bool wasPressed = s->pressedInside;
  s->pressedInside = false;
  InvalidateRect(h, nullptr, FALSE);
  // A release on the list accepts the item under it. Off the list, the release of the opening
  // click leaves the list open, while a later one cancels.
  if (onList) {
    SelectListItemAt(s, sp);
    CloseUp(h, s, true);
  } else if (!wasPressed) {
    CloseUp(h, s, false);
  }
  return 0;
}

// A typed letter selects the next item that starts with it.
LRESULT OnChar(HWND h, ComboState* s, WPARAM wParam)
{
  // Control characters such as Enter, Escape and Tab never search.
  if (wParam < 32) return 0;
  int n = int(List(s, LB_GETCOUNT));
  int cur = int(List(s, LB_GETCURSEL));
  char c = char(std::tolower(int(wParam)));
  for (int k = 1; k <= n; ++k) {
    // Starts after the current item and wraps round, ending on the current one. With 5 items and 3
    // selected, the order is 4, 0, 1, 2, 3; with none selected it starts at 0. Repeating a letter
    // therefore steps through its items.
    int i = (std::max(cur, -1) + k) % n;
    std::string t = ItemText(s, i);
    if (!t.empty() && std::tolower((unsigned char)t[0]) == c) {
      UserSelect(h, s, i);
      break;
    }
  }
  return 0;
}

LRESULT OnResetContent(HWND h, ComboState* s)
{
  List(s, LB_RESETCONTENT);
  if (s->edit) SendMessageA(s->edit, WM_SETTEXT, 0, (LPARAM) "");
  InvalidateRect(h, nullptr, FALSE);
  return CB_OKAY;
}

LRESULT OnSetCurSel(HWND h, ComboState* s, WPARAM wParam)
{
  LRESULT r = List(s, LB_SETCURSEL, wParam);
  // Refreshes even when the list returns an error, because setting -1 clears the selection and
  // also returns LB_ERR. No CBN_SELCHANGE is sent, as the program made the change.
  ShowSelection(h, s);
  return r;
}

LRESULT OnSelectString(HWND h, ComboState* s, WPARAM wParam, LPARAM lParam)
{
  LRESULT r = List(s, LB_SELECTSTRING, wParam, lParam);
  if (r >= 0) ShowSelection(h, s);
  return r;
}

LRESULT OnShowDropDown(HWND h, ComboState* s, WPARAM wParam)
{
  if (wParam)
    DropDown(h, s);
  else
    CloseUp(h, s, true);
  return TRUE;
}

LRESULT OnGetDroppedControlRect(HWND h, ComboState* s, LPARAM lParam)
{
  if (lParam) {
    RECT wr;
    GetWindowRect(h, &wr);
    // Top of the combo plus the full dropped height, whether or not the list is open; a list with
    // few items opens shorter than this.
    wr.bottom = wr.top + s->droppedHeight;
    *(RECT*)lParam = wr;
  }
  return TRUE;
}

// An edit message for the combo's edit; CB_ERR for a drop-down list, which has none.
LRESULT ToEdit(ComboState* s, UINT msg, WPARAM wParam, LPARAM lParam)
{
  return s->edit ? SendMessageA(s->edit, msg, wParam, lParam) : CB_ERR;
}

}  // namespace

LRESULT CALLBACK ComboBoxProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
  ComboState* s = CtlStateFor<ComboState>(h, msg);
  if (!s) return DefWindowProcA(h, msg, wParam, lParam);
  LRESULT handled = 0;
  if (CtlPaintMessage(h, msg, handled, [&](HDC hdc) { Paint(h, s, hdc); })) return handled;
  switch (msg) {
    case WM_NCCREATE:
      // The scroll styles are the list's; the combo itself shows no scroll bar.
      if (Wnd* w = FromHandle(h)) w->style &= ~(WS_VSCROLL | WS_HSCROLL);
      return DefWindowProcA(h, msg, wParam, lParam);
    case WM_CREATE:
      return OnCreate(h, s, (const CREATESTRUCTA*)lParam);
    case WM_DESTROY:
      return OnDestroy(h, s);
    case WM_NCDESTROY:
      // The last message a window gets, so the state can go here; earlier destruction messages
      // still use it.
      FreeCtlState<ComboState>(h);
      return DefWindowProcA(h, msg, wParam, lParam);
    case WM_SIZE:
      Layout(h, s);
      return 0;
    case WM_GETDLGCODE:
      // While the list is open all keys are claimed, so that in a dialog Enter and Escape reach
      // KeyDown instead of pressing the default or Cancel button.
      return DLGC_WANTARROWS | DLGC_WANTCHARS | (s->dropped ? DLGC_WANTALLKEYS : 0);
    case WM_SETFONT:
      return OnSetFont(h, s, wParam, lParam);
    case WM_GETFONT:
      return (LRESULT)s->font;
    case WM_ENABLE:
      return OnEnable(h, s, wParam);
    case WM_SETTEXT:
      return s->edit ? SendMessageA(s->edit, msg, wParam, lParam) : OnSetText(h, s, lParam);
    case WM_GETTEXT:
      return s->edit ? SendMessageA(s->edit, msg, wParam, lParam) : OnGetText(s, wParam, lParam);
    case WM_GETTEXTLENGTH:
      return s->edit ? SendMessageA(s->edit, msg, wParam, lParam) : OnGetTextLength(s);
    case WM_SETFOCUS:
      return OnSetFocus(h, s);
    case WM_KILLFOCUS:
      return OnKillFocus(h, s, wParam);
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
      return OnCtlColor(h, msg, wParam, lParam);
    case WM_COMMAND:
      return OnCommand(h, s, wParam, lParam);
    case WM_LBUTTONDOWN:
      return OnLButtonDown(h, s, lParam);
    case WM_MOUSEMOVE:
      return OnMouseMove(h, s, wParam, lParam);
    case WM_LBUTTONUP:
      return OnLButtonUp(h, s, lParam);
    case WM_CAPTURECHANGED:
      // Another window took the mouse, so the list closes as a cancel. CloseUp's own release
      // arrives with dropped already false and does nothing.
      if (s->dropped && (HWND)lParam != h) CloseUp(h, s, false);
      return 0;
    // Turning away from the user moves up: from item 3 a delta of 120 selects 2, and -240 selects
    // 5.
    case WM_MOUSEWHEEL:
      if (!s->dropped)
        UserSelect(h, s, int(List(s, LB_GETCURSEL)) - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA);
      return 0;
    case WM_KEYDOWN:
      KeyDown(h, s, wParam, false);
      return 0;
    case WM_SYSKEYDOWN:
      // Other system keys must reach the default handling, which opens menus and closes the window
      // on Alt+F4.
      if (wParam != VK_DOWN && wParam != VK_UP) return DefWindowProcA(h, msg, wParam, lParam);
      KeyDown(h, s, wParam, true);
      return 0;
    case WM_CHAR:
      return s->edit ? SendMessageA(s->edit, msg, wParam, lParam) : OnChar(h, s, wParam);
    case CB_ADDSTRING:
      return List(s, LB_ADDSTRING, wParam, lParam);
    case CB_INSERTSTRING:
      return List(s, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING:
      return List(s, LB_DELETESTRING, wParam, lParam);
    case CB_GETCOUNT:
      return List(s, LB_GETCOUNT);
    case CB_GETLBTEXT:
      return List(s, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN:
      return List(s, LB_GETTEXTLEN, wParam);
    case CB_FINDSTRING:
      return List(s, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT:
      return List(s, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_GETITEMDATA:
      return List(s, LB_GETITEMDATA, wParam);
    case CB_SETITEMDATA:
      return List(s, LB_SETITEMDATA, wParam, lParam);
    case CB_GETITEMHEIGHT:
      // Index -1 asks for the field instead of a row. Taking 6 off matches the height Layout gives
      // the edit.
      return int(wParam) == -1 ? FieldHeight(s->font) - 6 : List(s, LB_GETITEMHEIGHT, wParam);
    case CB_SETITEMHEIGHT:
      return List(s, LB_SETITEMHEIGHT, wParam, lParam);
    case CB_GETCURSEL:
      return List(s, LB_GETCURSEL);
    case CB_RESETCONTENT:
      return OnResetContent(h, s);
    case CB_SETCURSEL:
      return OnSetCurSel(h, s, wParam);
    case CB_SELECTSTRING:
      return OnSelectString(h, s, wParam, lParam);
    case CB_SHOWDROPDOWN:
      return OnShowDropDown(h, s, wParam);
    case CB_GETDROPPEDSTATE:
      return s->dropped;
    case CB_LIMITTEXT:
      return ToEdit(s, EM_LIMITTEXT, wParam, 0);
    case CB_GETEDITSEL:
      return ToEdit(s, EM_GETSEL, wParam, lParam);
    case CB_SETEDITSEL:
      // Start and end come packed as two 16-bit halves. The cast through short turns 0xFFFF back
      // into -1, which the edit reads as "to the end" or "no selection".
      return ToEdit(s, EM_SETSEL, WPARAM(short(LOWORD(lParam))), LPARAM(short(HIWORD(lParam))));
    case CB_GETDROPPEDCONTROLRECT:
      return OnGetDroppedControlRect(h, s, lParam);
    case CB_SETDROPPEDWIDTH:
      return 0;
    default:
      return DefWindowProcA(h, msg, wParam, lParam);
  }
}

}  // namespace user
