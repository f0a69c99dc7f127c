/*
 * Implements the button window class, from push buttons, check boxes and radio buttons to group
 * boxes and owner-drawn buttons, with one ButtonState per window. Mouse, space bar and BM_CLICK
 * all show the press through SetPushed and end in Clicked, which updates the check of the auto
 * types and then notifies the parent. The type is read from the window style at each message,
 * because BM_SETSTYLE can change it. Most state changes only invalidate the window, and Paint
 * draws it later from the state; owner-drawn buttons are also redrawn at once when pressed or
 * released.
 */
#include "platform/user/ControlsPrivate.h"

#include <algorithm>

namespace user {

namespace {

// The font and image handles belong to whoever set them; nothing in this code deletes them.
struct ButtonState {
  UINT check = BST_UNCHECKED;
  bool pushed = false;
  bool focus = false;
  // A mouse press that began here is still going on. While it lasts, pushed tells whether the
  // pointer is over the button, so tracking without pushed means it was dragged off.
  bool tracking = false;
  // Set by the key down, so that a key up whose key down went to another window does not click.
  bool spaceDown = false;
  HFONT font = nullptr;
  HANDLE image = nullptr;
  UINT imageType = IMAGE_BITMAP;
  bool ownerDefault = false;  // an owner-drawn button that Enter presses (it keeps its type)
};

// The type is a number in the low style bits, not a set of flags, so it is masked out and compared
// whole.
DWORD TypeOf(HWND h)
{
  return StyleOf(h) & BS_TYPEMASK;
}

bool IsRadioType(DWORD t)
{
  return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}

// Check boxes and radio buttons with BS_PUSHLIKE are not counted here; Paint tests that style
// separately.
bool IsPushType(DWORD t)
{
  return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_OWNERDRAW || t == BS_USERBUTTON ||
         t == BS_PUSHBOX;
}

void DrawCheckMark(HDC hdc, int x, int y, int color)
{
  // Seven columns: down three, then up four, three pixels thick.
  static const int dy[7] = {2, 3, 4, 3, 2, 1, 0};
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(color));
  HGDIOBJ old = SelectObject(hdc, pen);
  for (int i = 0; i < 7; ++i) {
    MoveToEx(hdc, x + i, y + dy[i], nullptr);
    // LineTo leaves out its end point, so a length of 3 draws exactly three pixels.
    LineTo(hdc, x + i, y + dy[i] + 3);
  }
  SelectObject(hdc, old);
  DeleteObject(pen);
}

void DrawCheckBox(HDC hdc, RECT box, UINT check, bool pushed, bool enabled)
{
  // BF_ADJUST shrinks the local copy of box to the inside of the edge: a 13-pixel box keeps 9
  // pixels, and the 7-column mark starts one pixel in.
  DrawEdge(hdc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  // A grey inside marks a box that is held down, disabled or in the third state.
  FillSys(hdc, box, pushed || !enabled || check == BST_INDETERMINATE ? COLOR_BTNFACE : COLOR_WINDOW);
  if (check)
    DrawCheckMark(hdc, box.left + 1, box.top + 2,
                  check == BST_INDETERMINATE || !enabled ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT);
}

// A 12-pixel radio circle drawn from rows of pixels, as the classic look has it.
void DrawRadio(HDC hdc, int x, int y, bool checked, bool pushed, bool enabled)
{
  // Outer ring halves: shadow on the upper left, highlight on the lower right; inner ring dark / light.
  static const char* const kRows[12] = {
    "....aaaa....", "..aabbbbaa..", ".abbwwwwbbl.", ".abwwwwwwlh.", "abwwwwwwwwlh", "abwwwwwwwwlh",
    "abwwwwwwwwlh", "abwwwwwwwwlh", ".abwwwwwwlh.", ".allwwwwllh.", "..hhllllhh..", "....hhhh....",
  };
  COLORREF face = GetSysColor(pushed || !enabled ? COLOR_BTNFACE : COLOR_WINDOW);
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 12; ++c) {
      char k = kRows[r][c];
      COLORREF col;
      switch (k) {
        case 'a':
          col = GetSysColor(COLOR_BTNSHADOW);
          break;
        case 'b':
          col = GetSysColor(COLOR_3DDKSHADOW);
          break;
        case 'l':
          col = GetSysColor(COLOR_3DLIGHT);
          break;
        case 'h':
          col = GetSysColor(COLOR_BTNHIGHLIGHT);
          break;
        case 'w':
          col = face;
          break;
        default:
          // Cells outside the circle are skipped, which leaves the background brush visible at the
          // corners.
          continue;
      }
      SetPixelV(hdc, x + c, y + r, col);
    }
  if (checked) {
    COLORREF dot = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_BTNSHADOW);
    // The 4 by 4 dot starts at offset 4, so it covers pixels 4 to 7 of 12 and sits in the centre.
    static const char* const kDot[4] = {".xx.", "xxxx", "xxxx", ".xx."};
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        if (kDot[r][c] == 'x') SetPixelV(hdc, x + 4 + c, y + 4 + r, dot);
  }
}

void Paint(HWND h, ButtonState* s, HDC hdc)
{
  RECT rc;
  GetClientRect(h, &rc);
  DWORD style = StyleOf(h);
  DWORD type = style & BS_TYPEMASK;
  bool enabled = IsWindowEnabled(h) != 0;
  std::string text;
  {
    Wnd* w = FromHandle(h);
    // Works on a copy, because the messages sent to the parent below run its code, which may
    // change the window's text.
    if (w) text = w->text;
  }
  // Each of the four ways out of this function has to select the old font back into the DC.
  HGDIOBJ oldFont = SelectObject(hdc, FontOf(s->font));
  // The parent draws everything here: no background is filled first, and without a parent nothing
  // appears.
  if (type == BS_OWNERDRAW) {
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = UINT(GetDlgCtrlID(h));
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (s->pushed ? ODS_SELECTED : 0) | (s->focus ? ODS_FOCUS : 0) |
                    (enabled ? 0 : ODS_DISABLED) | (s->check == BST_CHECKED ? ODS_CHECKED : 0) |
                    (s->ownerDefault ? ODS_DEFAULT : 0);
    dis.hwndItem = h;
    dis.hDC = hdc;
    dis.rcItem = rc;
    HWND parent = GetParent(h);
    if (parent) SendMessageA(parent, WM_DRAWITEM, dis.CtlID, (LPARAM)&dis);
    SelectObject(hdc, oldFont);
    return;
  }
  // The parent picks the background brush through this message; group box titles, check boxes and
  // radio buttons are filled with it.
  UINT ctlMsg = IsPushType(type) ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC;
  HBRUSH hbr = ControlBrush(h, hdc, ctlMsg);
  SetBkMode(hdc, TRANSPARENT);
  UINT prefix = 0;
  if (IsPushType(type) || (style & BS_PUSHLIKE)) {
    // A push-like check box or radio button also looks pressed while it is checked, not just while
    // it is held.
    bool pushed = s->pushed || ((style & BS_PUSHLIKE) && s->check == BST_CHECKED);
    bool isDefault = type == BS_DEFPUSHBUTTON;
    RECT r = rc;
    // The black frame of the default button takes the outermost pixel, and r shrinks so that all
    // later drawing stays inside it.
    if (isDefault) {
      FrameRect(hdc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
      InflateRect(&r, -1, -1);
    }
    // A pressed push button is a flat face in a single shadow line; push-like buttons keep the
    // sunken edge from DrawButtonFace.
    if (pushed && !(style & BS_PUSHLIKE)) {
      FrameRect(hdc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
      InflateRect(&r, -1, -1);
      FillSys(hdc, r, COLOR_BTNFACE);
    } else {
      DrawButtonFace(hdc, r, pushed, true);
    }
    RECT tr = r;
    // The label moves one pixel right and down with the pressed face.
    if (pushed) OffsetRect(&tr, 1, 1);
    // Both the style bit and a bitmap are needed; an image set without BS_BITMAP or BS_ICON leaves
    // the text showing.
    if ((style & (BS_BITMAP | BS_ICON)) && s->image && s->imageType == IMAGE_BITMAP) {
      BITMAP bm = {};
      GetObjectA(s->image, sizeof bm, &bm);
      HDC mem = CreateCompatibleDC(hdc);
      HGDIOBJ ob = SelectObject(mem, s->image);
      // Centres the bitmap: in a face from 0 to 75, a width of 16 gives x = (75 - 16) / 2 = 29.
      int x = (tr.left + tr.right - bm.bmWidth) / 2, y = (tr.top + tr.bottom - bm.bmHeight) / 2;
      BitBlt(hdc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
      // The bitmap has to leave the memory DC before the DC is deleted.
      SelectObject(mem, ob);
      DeleteDC(mem);
    } else {
      UINT fmt = DT_CENTER | DT_VCENTER | DT_SINGLELINE | prefix;
      // DT_VCENTER works only with DT_SINGLELINE, so wrapped text starts at the top.
      if (style & BS_MULTILINE) fmt = DT_CENTER | DT_WORDBREAK;
      SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
      if (enabled)
        DrawTextA(hdc, text.c_str(), -1, &tr, fmt);
      else
        DrawDisabledText(hdc, text.c_str(), tr, fmt);
    }
    if (s->focus) {
      RECT fr = r;
      InflateRect(&fr, -3, -3);
      DrawFocusRect(hdc, &fr);
    }
    SelectObject(hdc, oldFont);
    return;
  }
  if (type == BS_GROUPBOX) {
    // Only the frame and the title: the controls inside show through.
    TEXTMETRICA tm = {};
    GetTextMetricsA(hdc, &tm);
    // The etched line runs a pixel above the middle of the title's row.
    RECT frame = rc;
    // For a title 13 pixels high the line runs at 13 / 2 - 1 = 5 pixels from the top.
    frame.top += tm.tmHeight / 2 - 1;
    DrawEdge(hdc, &frame, EDGE_ETCHED, BF_RECT);
    if (!text.empty()) {
      SIZE sz = {};
      RECT calc = {0, 0, 0, 0};
      DrawTextA(hdc, text.c_str(), -1, &calc, DT_CALCRECT | DT_SINGLELINE);
      sz.cx = calc.right;
      RECT tr = {rc.left + 7, rc.top, rc.left + 7 + sz.cx + 2, rc.top + tm.tmHeight};
      // Erases the piece of frame behind the title, so it must come after DrawEdge and before the
      // text. The gap is two pixels wider than the text, one on each side.
      FillRect(hdc, &tr, hbr);
      tr.left += 1;
      if (enabled)
        DrawTextA(hdc, text.c_str(), -1, &tr, DT_LEFT | DT_TOP | DT_SINGLELINE);
      else
        DrawDisabledText(hdc, text.c_str(), tr, DT_LEFT | DT_TOP | DT_SINGLELINE);
    }
    SelectObject(hdc, oldFont);
    return;
  }
  FillRect(hdc, &rc, hbr);
  // Check boxes and radio buttons: the box at the left (right with BS_LEFTTEXT), centred in height;
  // a check box's square sits a pixel above the centre.
  const int box = 13;
  bool leftText = (style & (BS_LEFTTEXT | BS_RIGHTBUTTON)) != 0;
  int by = (rc.top + rc.bottom - box) / 2;
  // In a height of 20 a radio button starts at (20 - 13) / 2 = 3 and a check box at 2. The max
  // keeps the check box from starting above the window when the height is 13 or less.
  if (!IsRadioType(type)) by = std::max<int>(rc.top, by - 1);
  int bx = leftText ? rc.right - box : rc.left;
  if (IsRadioType(type))
    DrawRadio(hdc, bx, by, s->check == BST_CHECKED, s->pushed, enabled);
  else
    DrawCheckBox(hdc, RECT{bx, by, bx + box, by + box}, s->check, s->pushed, enabled);
  RECT tr =
    leftText ? RECT{rc.left, rc.top, bx - 4, rc.bottom} : RECT{bx + box + 4, rc.top, rc.right, rc.bottom};
  UINT fmt = DT_VCENTER | DT_SINGLELINE | (leftText ? DT_RIGHT : DT_LEFT);
  if (style & BS_MULTILINE) fmt = DT_WORDBREAK | (leftText ? DT_RIGHT : DT_LEFT);
  if (enabled)
    DrawTextA(hdc, text.c_str(), -1, &tr, fmt);
  else
    DrawDisabledText(hdc, text.c_str(), tr, fmt);
  if (s->focus && !text.empty()) {
    // Measured at the width of the text area, so multi-line text wraps here as it did when drawn.
    RECT calc = {0, 0, tr.right - tr.left, 0};
    DrawTextA(hdc, text.c_str(), -1, &calc, DT_CALCRECT | (fmt & ~(DT_VCENTER)));
    int cy = calc.bottom - calc.top, cx = calc.right - calc.left;
    RECT fr;
    // Repeats the placement DrawTextA used: centred for a single line, at the top for wrapped
    // text.
    fr.top = (style & BS_MULTILINE) ? tr.top : (tr.top + tr.bottom - cy) / 2;
    fr.bottom = fr.top + cy;
    fr.left = leftText ? tr.right - cx : tr.left;
    fr.right = fr.left + cx;
    InflateRect(&fr, 1, 1);
    fr.left -= 1;
    DrawFocusRect(hdc, &fr);
  }
  SelectObject(hdc, oldFont);
}

// The action of a completed click: auto buttons change their check, then BN_CLICKED goes out.
void Clicked(HWND h, ButtonState* s)
{
  DWORD type = TypeOf(h);
  switch (type) {
    case BS_AUTOCHECKBOX:
      // Sent as a message instead of calling SetCheck, so a subclassed window procedure sees the
      // change too.
      SendMessageA(h, BM_SETCHECK, s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
      break;
    case BS_AUTO3STATE:
      // Cycles unchecked, checked, indeterminate: 0, 1, 2, then 0 again.
      SendMessageA(h, BM_SETCHECK, (s->check + 1) % 3, 0);
      break;
    case BS_AUTORADIOBUTTON: {
      // Clears the other auto radio buttons of the group.
      HWND parent = GetParent(h);
      if (parent) {
        HWND first = h;
        // Walks back to the sibling that opens the group, or to the first sibling if none has
        // WS_GROUP.
        for (HWND p = h; p; p = GetWindow(p, GW_HWNDPREV)) {
          first = p;
          if (StyleOf(p) & WS_GROUP) break;
        }
        for (HWND p = first; p; p = GetWindow(p, GW_HWNDNEXT)) {
          // The next WS_GROUP ends the group; first is exempt because it usually carries that
          // style itself. With A and D marked and C clicked, the loop visits A, B and C and stops
          // at D.
          if (p != first && (StyleOf(p) & WS_GROUP)) break;
          // The low style bits mean other things in other window classes, so the window is also
          // asked whether it is a radio button.
          if (p != h && TypeOf(p) == BS_AUTORADIOBUTTON &&
              SendMessageA(p, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
            SendMessageA(p, BM_SETCHECK, BST_UNCHECKED, 0);
        }
      }
      // Checked after the others are cleared, so the group does not show two checked buttons in
      // between.
      SendMessageA(h, BM_SETCHECK, BST_CHECKED, 0);
      break;
    }
    default:
      break;
  }
  // Sent last, so a handler that asks for BM_GETCHECK gets the new value. The handler may destroy
  // the button, so neither this function nor its callers use s afterwards.
  NotifyParent(h, BN_CLICKED);
}

// An owner-drawn button is drawn in its new state at once, as a selection change.
void DrawSelectionChange(HWND h, ButtonState* s)
{
  HWND parent = GetParent(h);
  if (!parent || !IsWindowVisible(h)) return;
  // Draws outside WM_PAINT, so it needs its own DC, with the button's font selected as in Paint.
  HDC hdc = GetDC(h);
  if (!hdc) return;
  HGDIOBJ oldFont = SelectObject(hdc, FontOf(s->font));
  DRAWITEMSTRUCT dis = {};
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = UINT(GetDlgCtrlID(h));
  dis.itemAction = ODA_SELECT;
  dis.itemState = (s->pushed ? ODS_SELECTED : 0) | (s->focus ? ODS_FOCUS : 0) |
                  (IsWindowEnabled(h) ? 0 : ODS_DISABLED) | (s->check == BST_CHECKED ? ODS_CHECKED : 0) |
                  (s->ownerDefault ? ODS_DEFAULT : 0);
  dis.hwndItem = h;
  dis.hDC = hdc;
  GetClientRect(h, &dis.rcItem);
  SendMessageA(parent, WM_DRAWITEM, dis.CtlID, (LPARAM)&dis);
  SelectObject(hdc, oldFont);
  ReleaseDC(h, hdc);
}

void SetPushed(HWND h, ButtonState* s, bool pushed)
{
  // WM_MOUSEMOVE and repeated key downs call this again and again; returning here avoids needless
  // redraws and duplicate BN_HILITE notifications.
  if (s->pushed == pushed) return;
  // Stored before DrawSelectionChange, which reads it for ODS_SELECTED.
  s->pushed = pushed;
  if ((StyleOf(h) & BS_TYPEMASK) == BS_OWNERDRAW) DrawSelectionChange(h, s);
  InvalidateRect(h, nullptr, FALSE);
  if (StyleOf(h) & BS_NOTIFY) NotifyParent(h, pushed ? BN_HILITE : BN_UNHILITE);
}

LRESULT DlgCodeOf(DWORD type, const ButtonState* s)
{
  if (type == BS_GROUPBOX) return DLGC_STATIC;
  if (IsRadioType(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
  // Must be tested before IsPushType, which is also true for both of these types.
  if (type == BS_DEFPUSHBUTTON || (type == BS_OWNERDRAW && s->ownerDefault))
    return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
  if (IsPushType(type)) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
  return DLGC_BUTTON;
}

// Losing the focus ends a press by mouse or space bar without a click.
void KillFocus(HWND h, ButtonState* s)
{
  s->focus = false;
  if (s->tracking) {
    // Cleared before ReleaseCapture, whose WM_CAPTURECHANGED comes back to this window and must
    // find no press to cancel.
    s->tracking = false;
    if (GetCapture() == h) ReleaseCapture();
  }
  s->spaceDown = false;
  SetPushed(h, s, false);
  InvalidateRect(h, nullptr, FALSE);
  if (StyleOf(h) & BS_NOTIFY) NotifyParent(h, BN_KILLFOCUS);
}

void SetCheck(HWND h, ButtonState* s, DWORD type, UINT c)
{
  if (c > BST_INDETERMINATE) c = BST_CHECKED;
  // Only the three-state types can hold the third state; on the others a value of 2 becomes
  // checked, as does any value above 2 on every type.
  if (c == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) c = BST_CHECKED;
  if (c != s->check) {
    s->check = c;
    InvalidateRect(h, nullptr, FALSE);
  }
  // Runs even when the check did not change, so the tab stop always follows the value just set.
  if (IsRadioType(type)) {
    // The checked radio button of a group is its tab stop.
    DWORD st = StyleOf(h);
    DWORD next = c == BST_CHECKED ? (st | WS_TABSTOP) : (st & ~WS_TABSTOP);
    if (next != st)
      if (Wnd* w = FromHandle(h)) w->style = next;
  }
}

// An owner-drawn button stays owner-drawn when the dialog manager makes it the default button.
void SetButtonStyle(HWND h, ButtonState* s, DWORD style, bool bRedraw)
{
  // An owner-drawn button stays one; being the default shows in its drawing (ODS_DEFAULT).
  const bool owner = (StyleOf(h) & BS_TYPEMASK) == BS_OWNERDRAW;
  if (owner) {
    const bool def = (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    // No change of default state, so no redraw either.
    if (def == s->ownerDefault) return;
    s->ownerDefault = def;
  }
  // Replaces only the type bits; other bits passed in style are ignored.
  DWORD st = owner ? StyleOf(h) : (StyleOf(h) & ~BS_TYPEMASK) | (style & BS_TYPEMASK);
  Wnd* w = FromHandle(h);
  if (w) w->style = st;
  if (bRedraw) InvalidateRect(h, nullptr, TRUE);
}

}  // namespace

LRESULT CALLBACK ButtonProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
  ButtonState* s = CtlStateFor<ButtonState>(h, msg);
  // Without a state, nothing below can run, so the message gets default handling.
  if (!s) return DefWindowProcA(h, msg, wParam, lParam);
  DWORD type = TypeOf(h);
  LRESULT handled = 0;
  // The shared painting and font messages are taken first, with Paint as the drawing callback.
  if (CtlPaintAndFontMessage(h, msg, wParam, lParam, s, Paint, handled)) return handled;
  switch (msg) {
    case WM_NCCREATE:
      if (type == BS_GROUPBOX)
        if (Wnd* w = FromHandle(h)) w->exStyle |= WS_EX_TRANSPARENT;
      return DefWindowProcA(h, msg, wParam, lParam);
    case WM_NCDESTROY:
      // WM_NCDESTROY is the last message a window gets; s is no longer valid after this line.
      FreeCtlState<ButtonState>(h);
      return DefWindowProcA(h, msg, wParam, lParam);
    case WM_GETDLGCODE:
      return DlgCodeOf(type, s);
    case WM_NCHITTEST:
      // Lets mouse input pass through the frame to the controls that lie inside it.
      if (type == BS_GROUPBOX) return HTTRANSPARENT;
      return DefWindowProcA(h, msg, wParam, lParam);
    case WM_SETTEXT:
    case WM_ENABLE: {
      // The default handler stores the new text or enabled state first, so the repaint shows it.
      LRESULT r = DefWindowProcA(h, msg, wParam, lParam);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case WM_SETFOCUS:
      s->focus = true;
      InvalidateRect(h, nullptr, FALSE);
      if (StyleOf(h) & BS_NOTIFY) NotifyParent(h, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      KillFocus(h, s);
      return 0;
    case WM_LBUTTONDBLCLK:
      // These buttons report the double click; for the others it counts as another press, so fast
      // clicking loses none.
      if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON || type == BS_OWNERDRAW ||
          (StyleOf(h) & BS_NOTIFY)) {
        NotifyParent(h, BN_DOUBLECLICKED);
        return 0;
      }
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      if (type == BS_GROUPBOX) return 0;
      // The focus moves before the press begins, so the handlers of the focus change have run by
      // the time tracking is set.
      if (GetFocus() != h) SetFocus(h);
      SetCapture(h);
      s->tracking = true;
      SetPushed(h, s, true);
      return 0;
    case WM_MOUSEMOVE:
      if (s->tracking) {
        RECT rc;
        GetClientRect(h, &rc);
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // Dragging off the button releases it visually and dragging back presses it again, while
        // the capture is kept.
        SetPushed(h, s, PtInRect(&rc, pt) != 0);
      }
      return 0;
    case WM_LBUTTONUP:
      if (s->tracking) {
        s->tracking = false;
        // Read before SetPushed clears it: letting go outside the button ends the press without a
        // click.
        bool wasPushed = s->pushed;
        SetPushed(h, s, false);
        ReleaseCapture();
        if (wasPushed) Clicked(h, s);
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the capture, so the press is dropped without a click.
      if (s->tracking && (HWND)lParam != h) {
        s->tracking = false;
        SetPushed(h, s, false);
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && type != BS_GROUPBOX) {
        s->spaceDown = true;
        SetPushed(h, s, true);
      }
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SPACE && s->spaceDown) {
        s->spaceDown = false;
        SetPushed(h, s, false);
        Clicked(h, s);
      }
      return 0;
    case WM_CHAR:
      return 0;
    case BM_CLICK:
      if (IsWindowEnabled(h) && type != BS_GROUPBOX) {
        // Goes down and up so that notifications and owner drawing happen as for a real click;
        // focus and capture stay untouched.
        SetPushed(h, s, true);
        SetPushed(h, s, false);
        Clicked(h, s);
      }
      return 0;
    case BM_GETCHECK:
      return s->check;
    case BM_SETCHECK:
      SetCheck(h, s, type, UINT(wParam));
      return 0;
    case BM_GETSTATE:
      // The check takes the low two bits and the flags lie above: checked with focus is 1 | 8 = 9.
      return s->check | (s->pushed ? BST_PUSHED : 0) | (s->focus ? BST_FOCUS : 0);
    case BM_SETSTATE:
      SetPushed(h, s, wParam != 0);
      return 0;
    case BM_SETSTYLE:
      SetButtonStyle(h, s, DWORD(wParam), lParam != 0);
      return 0;
    case BM_SETIMAGE: {
      HANDLE old = s->image;
      s->image = (HANDLE)lParam;
      s->imageType = UINT(wParam);
      InvalidateRect(h, nullptr, TRUE);
      // The previous image goes back to the caller, who stays responsible for deleting it.
      return (LRESULT)old;
    }
    case BM_GETIMAGE:
      return (LRESULT)s->image;
    default:
      return DefWindowProcA(h, msg, wParam, lParam);
  }
}

}  // namespace user
