/*
 * Builds dialogs from templates, runs them modally and gives them keyboard navigation.
 * OrvaCreateDialogFromTemplate measures the font, creates the window and its controls and sends
 * WM_INITDIALOG. Each dialog's state is a DlgData whose pointer lives in the window's extra bytes,
 * attached at WM_NCCREATE and deleted at WM_NCDESTROY. DefDlgProcA offers messages to the caller's
 * procedure before its own defaults. A modal run disables the owner's window family and pumps
 * messages through IsDialogMessageA until EndDialog sets the ended flag, so the caller's procedure
 * must not destroy a modal dialog to finish it if its result matters.
 */
#include "platform/user/Dialog.h"

#include "platform/base/ResourceFormats.h"
#include "platform/user/ControlsPrivate.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <algorithm>

namespace {

// Per-dialog state, at offset kDataSlot of the window's extra bytes (after the DWL_ words).
struct DlgData {
  DLGPROC proc = nullptr;
  HFONT font = nullptr;          // the font in use: the template's or the last WM_SETFONT's
  HFONT templateFont = nullptr;  // made from the template, owned and deleted by the dialog
  // Pixels per 4 horizontal and per 8 vertical dialog units, measured from the font at creation.
  int baseX = 6, baseY = 13;
  // Means something to DM_GETDEFID just when hasDefId is set; otherwise Enter falls back to IDOK.
  WORD defId = IDOK;
  bool hasDefId = false;
  // Set by EndDialog or by a quit message. It may already be set before the modal loop starts,
  // when WM_INITDIALOG ends the dialog.
  bool ended = false;
  INT_PTR result = 0;
  // The control to focus again when the dialog is reactivated; it may have been destroyed since,
  // so it is checked with IsWindow before use.
  HWND focusSave = nullptr;
  WORD templateId = 0;
  std::vector<HWND> held;  // the windows a modal run disabled, enabled again when it ends
};
// The 8-byte pointer takes bytes 16 to 23, which is why the window needs 24 extra bytes.
const int kDataSlot = 16;
const int kExtraBytes = 24;

// Null for a window that is not a dialog, has too few extra bytes, or has no state attached yet or
// any more. Callers use that as the test for a dialog.
DlgData* Data(HWND hDlg)
{
  user::Wnd* w = user::FromHandle(hDlg);
  if (!w || w->extra.size() < size_t(kExtraBytes)) return nullptr;
  DlgData* d = nullptr;
  std::memcpy(&d, &w->extra[kDataSlot], sizeof d);
  return d;
}

void SetData(HWND hDlg, DlgData* d)
{
  user::Wnd* w = user::FromHandle(hDlg);
  if (w && w->extra.size() >= size_t(kExtraBytes)) std::memcpy(&w->extra[kDataSlot], &d, sizeof d);
}

// Computes a * b / c rounded to nearest, with halves going away from zero. The product is 64-bit
// so that it cannot overflow. ScaleDiv(7, 6, 4) is 42 / 4 = 10.5, giving 11, and -7 gives -11.
int ScaleDiv(int a, int b, int c)
{
  long long v = (long long)a * b;
  return int(v >= 0 ? (v + c / 2) / c : -((-v + c / 2) / c));
}

// Set just around CreateWindowExA, so that DefDlgProcA can attach the state in time for the dialog
// procedure to see the creation messages. It is per thread so that dialogs created on two threads
// do not take each other's state.
thread_local DlgData* t_creating = nullptr;  // the data of the dialog whose WM_NCCREATE comes next

OrvaHelpProc g_helpProc = nullptr;

void BaseUnitsOf(HFONT font, int* cx, int* cy)
{
  HDC hdc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(hdc, font);
  TEXTMETRICA tm = {};
  GetTextMetricsA(hdc, &tm);
  SIZE size = {};
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  // The average width of the 52 letters, rounded: a width of 338 gives 338 / 26 = 13, then (13 +
  // 1) / 2 = 7. A font that cannot be measured falls back to 6 by 13.
  GetTextExtentPoint32A(hdc, kAlphabet, 52, &size);
  SelectObject(hdc, old);
  DeleteDC(hdc);
  *cx = (size.cx / 26 + 1) / 2;
  *cy = tm.tmHeight;
  if (*cx <= 0) *cx = 6;
  if (*cy <= 0) *cy = 13;
}

LRESULT CallDlgProc(HWND hDlg, DlgData* d, UINT msg, WPARAM wParam, LPARAM lParam, bool* handled)
{
  *handled = false;
  if (!d || !d->proc) return 0;
  // Cleared first, so that a procedure which returns TRUE without setting a result yields 0 and
  // not the result of an earlier message.
  SetWindowLongA(hDlg, DWL_MSGRESULT, 0);
  INT_PTR r = d->proc(hDlg, msg, wParam, lParam);
  if (!r) return 0;
  *handled = true;
  // For these messages the procedure's return value is itself the answer, such as a brush or an
  // item index. For the others it just means handled, and the answer is in DWL_MSGRESULT.
  switch (msg) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_INITDIALOG:
      return r;
    default:
      // The procedure may have destroyed the dialog, and then there is no window left to read the
      // result from.
      if (!IsWindow(hDlg)) return r;
      return GetWindowLongA(hDlg, DWL_MSGRESULT);
  }
}

// The items of a dialog in tab order; the controls of child dialogs (WS_EX_CONTROLPARENT, as
// property pages are) count as the parent's own.
void CollectItems(HWND hParent, std::vector<HWND>& items)
{
  // A hidden or disabled page is added as a single item and not opened up. Tab navigation then
  // skips it by its own style, and its controls with it.
  for (HWND h = GetWindow(hParent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    DWORD s = GetWindowLongA(h, GWL_STYLE);
    if ((GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) && (s & WS_VISIBLE) && !(s & WS_DISABLED))
      CollectItems(h, items);
    else
      items.push_back(h);
  }
}

std::vector<HWND> Items(HWND hDlg)
{
  std::vector<HWND> items;
  CollectItems(hDlg, items);
  return items;
}

// The item that holds a window (the window itself, or the item it belongs to).
HWND ItemOf(const std::vector<HWND>& items, HWND h)
{
  // Climbs through the parents, so that a window inside a control, such as the edit of a combo
  // box, is taken as that control.
  for (; h; h = GetParent(h))
    if (std::find(items.begin(), items.end(), h) != items.end()) return h;
  return nullptr;
}

HWND FirstTabItem(HWND hDlg)
{
  return GetNextDlgTabItem(hDlg, nullptr, FALSE);
}

bool IsPushButton(HWND h)
{
  LRESULT code = SendMessageA(h, WM_GETDLGCODE, 0, 0);
  return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// Makes the push button with the id (or the focused push button) look like the default.
void ShowDefault(HWND hDlg, HWND hNewDefault)
{
  // Both conditions look at the button's present state, so a button that already looks right gets
  // no message and is not redrawn.
  for (HWND h = GetWindow(hDlg, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    LRESULT code = SendMessageA(h, WM_GETDLGCODE, 0, 0);
    if ((code & DLGC_DEFPUSHBUTTON) && h != hNewDefault)
      SendMessageA(h, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    else if ((code & DLGC_UNDEFPUSHBUTTON) && h == hNewDefault)
      SendMessageA(h, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  }
}

void SetDlgFocus(HWND hDlg, HWND hCtl)
{
  if (!hCtl) return;
  LRESULT code = SendMessageA(hCtl, WM_GETDLGCODE, 0, 0);
  SetFocus(hCtl);
  // Selects all the text, so that typing replaces it.
  if (code & DLGC_HASSETSEL) SendMessageA(hCtl, EM_SETSEL, 0, -1);
  DlgData* d = Data(hDlg);
  if (!d) return;
  // The focused push button shows as default; elsewhere the button that Enter presses does: the
  // dialog's default button, else OK.
  HWND def = nullptr;
  if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))
    def = hCtl;
  else
    def = GetDlgItem(hDlg, d->hasDefId ? d->defId : IDOK);
  ShowDefault(hDlg, def);
}

// The control a label's mnemonic leads to: the next one that takes the focus.
HWND LabelTarget(HWND hLabel)
{
  // Walks forward from the label, so a label must come just before its control in the template.
  // Hidden, disabled and non-tab-stop windows are passed over.
  for (HWND n = GetWindow(hLabel, GW_HWNDNEXT); n; n = GetWindow(n, GW_HWNDNEXT)) {
    DWORD s = GetWindowLongA(n, GWL_STYLE);
    if ((s & WS_VISIBLE) && !(s & WS_DISABLED) && (s & WS_TABSTOP)) return n;
  }
  return nullptr;
}

// Whether an item answers a mnemonic: a visible label, or an enabled control other than a group box.
bool AnswersMnemonic(HWND h, char ch)
{
  if (!IsWindowVisible(h)) return false;
  LRESULT code = SendMessageA(h, WM_GETDLGCODE, 0, 0);
  DWORD style = GetWindowLongA(h, GWL_STYLE);
  // With SS_NOPREFIX an ampersand is plain text, so the label has no mnemonic.
  if ((code & DLGC_STATIC) && (style & SS_NOPREFIX)) return false;
  if (!(code & DLGC_STATIC) && !IsWindowEnabled(h)) return false;
  if ((code & DLGC_BUTTON) && (style & BS_TYPEMASK) == BS_GROUPBOX) return false;
  char text[256];
  GetWindowTextA(h, text, sizeof text);
  return user::Mnemonic(text, false) == ch;
}

// The first control after the focused one whose text has the mnemonic takes it. A button presses when
// no other control of the dialog shares the letter; a shared letter only moves the focus, so that each
// press walks to the next control that has it. TRUE when one took it.
bool HandleMnemonic(HWND hDlg, char ch)
{
  ch = char(std::tolower((unsigned char)ch));
  std::vector<HWND> items = Items(hDlg);
  if (items.empty()) return false;
  HWND focus = ItemOf(items, GetFocus());
  // Searching starts after the focused item and wraps, which puts that item last. With the focus
  // on item 2 of 5 the order is 3, 4, 0, 1, 2; with no focused item it starts at 0.
  size_t start = 0;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i] == focus) start = i + 1;
  std::vector<HWND> matches;
  for (size_t k = 0; k < items.size(); ++k) {
    HWND h = items[(start + k) % items.size()];
    if (AnswersMnemonic(h, ch)) matches.push_back(h);
  }
  if (matches.empty()) return false;
  HWND h = matches.front();
  LRESULT code = SendMessageA(h, WM_GETDLGCODE, 0, 0);
  if (code & DLGC_STATIC) {
    // A label without a target still uses up the key, since SetDlgFocus ignores a null control.
    SetDlgFocus(hDlg, LabelTarget(h));
    return true;
  }
  SetDlgFocus(hDlg, h);
  if ((code & DLGC_BUTTON) && matches.size() == 1) SendMessageA(h, BM_CLICK, 0, 0);
  return true;
}

// The dialog that navigates for a page: a DS_CONTROL child dialog hands its keys to the dialog it sits
// in, up to the first that is not such a page.
HWND NavigatingDialog(HWND hDlg)
{
  while ((GetWindowLongA(hDlg, GWL_STYLE) & (WS_CHILD | DS_CONTROL)) == (WS_CHILD | DS_CONTROL)) {
    HWND parent = GetParent(hDlg);
    // Stops below a parent that is not a dialog, since it has no state to navigate with.
    if (!parent || !Data(parent)) break;
    hDlg = parent;
  }
  return hDlg;
}

// The first visible tab control among a dialog's own controls.
HWND TabControlOf(HWND hDlg)
{
  for (HWND h = GetWindow(hDlg, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    char cls[32];
    if (IsWindowVisible(h) && GetClassNameA(h, cls, sizeof cls) && strcasecmp(cls, WC_TABCONTROL) == 0)
      return h;
  }
  return nullptr;
}

// Ctrl+Tab and Ctrl+Shift+Tab turn a tabbed dialog's pages (in a ring), as a click on the tab would; a
// focus that was on the page that went goes to the new page's first control.
bool TurnPage(HWND hDlg, bool bBack)
{
  HWND tab = TabControlOf(hDlg);
  if (!tab) return false;
  int n = int(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0));
  int cur = int(SendMessageA(tab, TCM_GETCURSEL, 0, 0));
  // With fewer than two pages there is nothing to turn, but the key still counts as used and does
  // not fall through to plain Tab.
  if (n < 2) return true;
  HWND focus = GetFocus();
  // Noted before the turn, because the page that holds the focus may be hidden by it.
  bool onPage = focus && GetParent(focus) != hDlg;
  // Adding n - 1 steps back without a negative remainder: from page 0 of 3, (0 + 2) % 3 is 2. No
  // selection counts as page 0.
  user::TabSelectAsClicked(tab, ((cur < 0 ? 0 : cur) + (bBack ? n - 1 : 1)) % n);
  // The selection is read again because the parent may refuse the change.
  bool turned = SendMessageA(tab, TCM_GETCURSEL, 0, 0) != cur;
  if (turned && onPage) SetDlgFocus(hDlg, GetNextDlgTabItem(hDlg, tab, FALSE));
  return true;
}

void SendCommand(HWND hDlg, int id)
{
  HWND ctl = GetDlgItem(hDlg, id);
  // A disabled button blocks its command from the keyboard too. When no control has the id, the
  // command is still sent, with a null window.
  if (ctl && !IsWindowEnabled(ctl)) return;
  SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)ctl);
}

LRESULT CALLBACK DialogClassProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
  // The caller's procedure is not the window procedure: DefDlgProcA calls it. A private window
  // class gets the same service by passing its messages on to DefDlgProcA.
  return DefDlgProcA(hDlg, msg, wParam, lParam);
}

void RegisterDialogClass()
{
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSA wc = {};
  wc.style = CS_DBLCLKS | CS_SAVEBITS;
  wc.lpfnWndProc = DialogClassProc;
  wc.cbWndExtra = kExtraBytes;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = WC_DIALOG;
  RegisterClassA(&wc);
}

LPCSTR AtomClassName(WORD atom)
{
  switch (atom) {
    case ORVA_ATOM_BUTTON:
      return WC_BUTTON;
    case ORVA_ATOM_EDIT:
      return WC_EDIT;
    case ORVA_ATOM_STATIC:
      return WC_STATIC;
    case ORVA_ATOM_LISTBOX:
      return WC_LISTBOX;
    case ORVA_ATOM_SCROLLBAR:
      return WC_SCROLLBAR;
    case ORVA_ATOM_COMBOBOX:
      return WC_COMBOBOX;
    default:
      return nullptr;
  }
}

}  // namespace

HFONT OrvaDialogFont()
{
  // Created once and shared by dialogs and controls without a font of their own, so nobody may
  // delete it. DlgData keeps it in font and not in templateFont for that reason.
  static HFONT font =
    CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  return font;
}

void OrvaSetHelpProc(OrvaHelpProc pfn)
{
  g_helpProc = pfn;
}

OrvaHelpProc OrvaGetHelpProc()
{
  return g_helpProc;
}

// The units of the System font, as dialogs without a font of their own had them.
LONG GetDialogBaseUnits()
{
  static int cx = 0, cy = 0;
  if (!cx) BaseUnitsOf((HFONT)GetStockObject(SYSTEM_FONT), &cx, &cy);
  return MAKELONG(cx, cy);
}

BOOL MapDialogRect(HWND hDlg, LPRECT lpRect)
{
  // Works just for dialogs, since the units come from their font. With units of 6 by 13, a left of
  // 10 becomes 15 pixels and a top of 8 becomes 13.
  DlgData* d = Data(hDlg);
  if (!d || !lpRect) return FALSE;
  lpRect->left = ScaleDiv(lpRect->left, d->baseX, 4);
  lpRect->right = ScaleDiv(lpRect->right, d->baseX, 4);
  lpRect->top = ScaleDiv(lpRect->top, d->baseY, 8);
  lpRect->bottom = ScaleDiv(lpRect->bottom, d->baseY, 8);
  return TRUE;
}

BOOL OrvaLoadDialogTemplate(HINSTANCE hInstance, LPCSTR lpTemplateName, OrvaDialogTemplate& t)
{
  HRSRC res = FindResourceA(hInstance, lpTemplateName, RT_DIALOG);
  if (!res) return FALSE;
  const void* p = LockResource(LoadResource(hInstance, res));
  if (!p || !OrvaParseDialogTemplate(p, SizeofResource(hInstance, res), t)) return FALSE;
  // Zero stands for a template that was found by a string name.
  t.resourceId = IS_INTRESOURCE(lpTemplateName) ? WORD(UINT_PTR(lpTemplateName)) : 0;
  return TRUE;
}

WORD OrvaDialogResourceId(HWND hDlg)
{
  DlgData* d = Data(hDlg);
  return d ? d->templateId : 0;
}

HWND OrvaCreateDialogFromTemplate(HINSTANCE hInstance, const OrvaDialogTemplate& t, HWND hWndParent,
                                  DLGPROC lpDialogFunc, LPARAM dwInitParam, BOOL bModal)
{
  // The classes must exist before any window of the template is created; repeated calls do no
  // harm.
  OrvaRegisterControlClasses();
  RegisterDialogClass();
  auto* d = new DlgData;
  d->proc = lpDialogFunc;
  d->templateId = t.resourceId;
  // A template without a font, or with the size 0x7FFF, uses the shared dialog font.
  if (t.hasFont && t.pointSize != 0x7FFF) {
    // Points to pixels at 96 per inch; the minus sign asks for character height and not cell
    // height. 8 points give 768 / 72, rounded to 11, so -11.
    int height = -ScaleDiv(t.pointSize, 96, 72);
    d->templateFont = CreateFontA(height, 0, 0, 0, t.weight ? t.weight : FW_NORMAL, t.italic, 0, 0, t.charset,
                                  0, 0, 0, 0, t.faceName.c_str());
    d->font = d->templateFont;
  }
  if (!d->font) d->font = OrvaDialogFont();
  BaseUnitsOf(d->font, &d->baseX, &d->baseY);

  // The dialog stays hidden while it is filled, so the user does not see controls appear or
  // WM_INITDIALOG change them.
  DWORD style = t.style & ~WS_VISIBLE;
  DWORD exStyle = t.exStyle;
  if (t.style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
  if ((style & WS_CHILD) && (style & DS_CONTROL)) exStyle |= WS_EX_CONTROLPARENT;
  // The template gives the client size, so the frame and caption are added on top of it.
  RECT rc = {0, 0, ScaleDiv(t.cx, d->baseX, 4), ScaleDiv(t.cy, d->baseY, 8)};
  AdjustWindowRectEx(&rc, style, FALSE, exStyle);
  int x = ScaleDiv(t.x, d->baseX, 4), y = ScaleDiv(t.y, d->baseY, 8);
  int w = rc.right - rc.left, h = rc.bottom - rc.top;
  if (!(style & WS_CHILD)) {
    // Positions are from the owner's client area; DS_CENTER centres over the owner or the work area.
    RECT area;
    if (hWndParent && IsWindowVisible(hWndParent))
      GetWindowRect(hWndParent, &area);
    else
      SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    if (style & DS_CENTER) {
      x = area.left + (area.right - area.left - w) / 2;
      y = area.top + (area.bottom - area.top - h) / 2;
    } else if (hWndParent && !(style & DS_ABSALIGN)) {
      POINT o = {0, 0};
      ClientToScreen(hWndParent, &o);
      x += o.x;
      y += o.y;
    }
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // Keeps the window inside the work area: with a right edge of 1024 and a width of 300, an x of
    // 900 becomes 724. A window larger than the area keeps its left and top edges visible.
    x = std::max(work.left, std::min(x, int(work.right) - w));
    y = std::max(work.top, std::min(y, int(work.bottom) - h));
  }
  std::string cls = t.windowClass.IsEmpty() ? std::string(WC_DIALOG) : t.windowClass.name;
  if (t.windowClass.isId) cls = WC_DIALOG;
  t_creating = d;
  HWND hDlg = CreateWindowExA(exStyle, cls.c_str(), t.caption.c_str(), style, x, y, w, h, hWndParent, nullptr,
                              hInstance, (LPVOID)dwInitParam);
  t_creating = nullptr;
  if (!hDlg) {
    if (d->templateFont) DeleteObject(d->templateFont);
    delete d;
    return nullptr;
  }
  // A template's own class may not have passed WM_NCCREATE to DefDlgProcA, so the state is
  // attached here at the latest.
  if (!Data(hDlg)) SetData(hDlg, d);
  // Sent before the controls exist, so that the dialog's procedure knows the font when they
  // arrive.
  SendMessageA(hDlg, WM_SETFONT, (WPARAM)d->font, FALSE);

  for (const OrvaDialogItem& item : t.items) {
    std::string itemClass;
    if (item.windowClass.isId) {
      LPCSTR name = AtomClassName(item.windowClass.id);
      if (!name) {
        std::fprintf(stderr, "dialog: unknown control atom %u\n", item.windowClass.id);
        // An unknown class number skips this item and the rest of the dialog is still built, even
        // without DS_NOFAILCREATE.
        continue;
      }
      itemClass = name;
    } else {
      itemClass = item.windowClass.name;
    }
    // Position and size are each mapped, so a control's size does not depend on where it stands.
    int cx = ScaleDiv(item.cx, d->baseX, 4), cy = ScaleDiv(item.cy, d->baseY, 8);
    RECT r = {ScaleDiv(item.x, d->baseX, 4), ScaleDiv(item.y, d->baseY, 8), 0, 0};
    r.right = r.left + cx;
    r.bottom = r.top + cy;
    // A numeric text is a resource id, not a caption; it is used further down to load the picture
    // of a static control.
    const char* text = item.text.isId ? "" : item.text.name.c_str();
    DWORD s = item.style | WS_CHILD;
    DWORD cs = item.exStyle | WS_EX_NOPARENTNOTIFY;
    // The 3-D look: a bordered control gets a sunken edge instead.
    if (s & WS_BORDER) {
      s &= ~WS_BORDER;
      cs |= WS_EX_CLIENTEDGE;
    }
    // A combo box's height in a template is its height dropped down.
    HWND hCtl = CreateWindowExA(cs, itemClass.c_str(), text, s, r.left, r.top, r.right - r.left,
                                r.bottom - r.top, hDlg, (HMENU)(UINT_PTR)item.id, hInstance,
                                item.creationData.empty() ? nullptr : (LPVOID)item.creationData.data());
    if (!hCtl) {
      std::fprintf(stderr, "dialog: cannot create control %u of class \"%s\"\n", unsigned(item.id),
                   itemClass.c_str());
      if (!(t.style & DS_NOFAILCREATE)) {
        // Destroying the window also frees the state, through WM_NCDESTROY, so it is not deleted
        // here.
        DestroyWindow(hDlg);
        return nullptr;
      }
      continue;
    }
    SendMessageA(hCtl, WM_SETFONT, (WPARAM)d->font, FALSE);
    if (item.text.isId) {
      DWORD type = item.style & SS_TYPEMASK;
      if (itemClass == WC_STATIC || strcasecmp(itemClass.c_str(), WC_STATIC) == 0) {
        if (type == SS_ICON) {
          HICON icon = LoadIconA(hInstance, MAKEINTRESOURCE(item.text.id));
          SendMessageA(hCtl, STM_SETICON, (WPARAM)icon, 0);
        } else if (type == SS_BITMAP) {
          HBITMAP bmp = LoadBitmapA(hInstance, MAKEINTRESOURCE(item.text.id));
          SendMessageA(hCtl, STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)bmp);
        }
      }
    }
    // The messages sent above can run code that destroys the dialog, after which d would point to
    // freed memory.
    if (!IsWindow(hDlg)) return nullptr;
    LRESULT code = SendMessageA(hCtl, WM_GETDLGCODE, 0, 0);
    // The first default push button in template order wins; later ones do not replace it.
    if ((code & DLGC_DEFPUSHBUTTON) && !d->hasDefId) {
      d->defId = WORD(item.id);
      d->hasDefId = true;
    }
  }
  HWND first = FirstTabItem(hDlg);
  LRESULT setFocus = SendMessageA(hDlg, WM_INITDIALOG, (WPARAM)first, dwInitParam);
  if (!IsWindow(hDlg)) return nullptr;
  if (setFocus) {
    // Looked up again, because WM_INITDIALOG may have hidden, disabled or added controls. A
    // procedure that set the focus itself returns FALSE and skips this.
    first = FirstTabItem(hDlg);
    if (first) SetDlgFocus(hDlg, first);
  }
  // A modal dialog is shown by OrvaRunModalDialog instead, after the owner is disabled and unless
  // it has already ended.
  if ((t.style & WS_VISIBLE) && !bModal) ShowWindow(hDlg, SW_SHOWNORMAL);
  return hDlg;
}

HWND CreateDialogIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATEA lpTemplate, HWND hWndParent,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam)
{
  OrvaDialogTemplate t;
  // A template in memory carries no total size, so the parser is given a fixed upper bound in its
  // place.
  if (!lpTemplate || !OrvaParseDialogTemplate(lpTemplate, 0x10000, t)) return nullptr;
  return OrvaCreateDialogFromTemplate(hInstance, t, hWndParent, lpDialogFunc, dwInitParam, FALSE);
}

HWND CreateDialogParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam)
{
  OrvaDialogTemplate t;
  if (!OrvaLoadDialogTemplate(hInstance, lpTemplateName, t)) return nullptr;
  return OrvaCreateDialogFromTemplate(hInstance, t, hWndParent, lpDialogFunc, dwInitParam, FALSE);
}

namespace {

HWND RootOwner(HWND h)
{
  while (HWND o = h ? GetWindow(h, GW_OWNER) : nullptr) h = o;
  return h;
}

// A modal dialog holds the program: the other shown top-level windows of its owner's family (the root
// owner and every window it owns, modeless tools and progress dialogs among them) take no input until
// it ends, so none of them can come in front of it or start a command under it.
void HoldFamily(HWND hDlg, HWND owner, std::vector<HWND>& held)
{
  HWND root = RootOwner(owner);
  if (!root) return;
  DWORD thread = GetCurrentThreadId();
  // The windows are collected first and disabled afterwards, so that handlers run by EnableWindow
  // cannot disturb the walk. Windows already disabled are left out, so the release does not enable
  // what somebody else turned off.
  for (HWND h = GetWindow(GetDesktopWindow(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    if (h == hDlg || !IsWindowVisible(h) || !IsWindowEnabled(h)) continue;
    if (GetWindowThreadProcessId(h, nullptr) != thread || RootOwner(h) != root) continue;
    held.push_back(h);
  }
  for (HWND h : held) EnableWindow(h, FALSE);
}

void ReleaseFamily(std::vector<HWND>& held)
{
  for (auto it = held.rbegin(); it != held.rend(); ++it)
    if (IsWindow(*it)) EnableWindow(*it, TRUE);
  held.clear();
}

}  // namespace

// Runs a dialog that was created hidden, and destroys it before returning. Gives the value passed
// to EndDialog, IDCANCEL when the program quits, or -1 when the window is not a dialog or was
// destroyed without an orderly end. A filter replaces IsDialogMessageA, so it has to call that
// itself if it wants the usual keys.
INT_PTR OrvaRunModalDialog(HWND hDlg, HWND hWndOwner, BOOL (*pfnFilter)(HWND, MSG*))
{
  DlgData* d = Data(hDlg);
  if (!d) return -1;
  HWND owner = hWndOwner;
  while (owner && (GetWindowLongA(owner, GWL_STYLE) & WS_CHILD)) owner = GetParent(owner);
  // Remembered so that the end of this function does not enable an owner which was already
  // disabled on entry.
  bool disabled = owner && IsWindowEnabled(owner);
  if (disabled) EnableWindow(owner, FALSE);
  std::vector<HWND> held;  // kept here too: the dialog may be destroyed inside its loop
  HoldFamily(hDlg, owner, held);
  // EndDialog releases this copy early, and the local one is released after the loop, which also
  // covers a dialog that was destroyed directly.
  d->held = held;
  SetPropA(hDlg, user::kModalProp, HANDLE(1));
  if (!d->ended) {
    ShowWindow(hDlg, SW_SHOWNORMAL);
    SetActiveWindow(hDlg);
  }
  bool idleSent = false;
  DWORD style = GetWindowLongA(hDlg, GWL_STYLE);
  // IsWindow has to be tested first: once the window is gone, d points to freed memory. The later
  // tests keep the same order.
  while (IsWindow(hDlg) && !d->ended) {
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!idleSent && owner && !(style & DS_NOIDLEMSG)) {
        // One WM_ENTERIDLE goes out each time the queue runs dry, and a retrieved message arms it
        // again. The loop then starts over, because the owner's handler may have ended the dialog;
        // if not, the next pass waits in GetMessageA.
        idleSent = true;
        SendMessageA(owner, WM_ENTERIDLE, 0 /* MSGF_DIALOGBOX */, (LPARAM)hDlg);
        continue;
      }
    }
    if (!GetMessageA(&msg, nullptr, 0, 0)) {
      // The program quits: the dialog ends as cancelled and the quit is left for the loops outside.
      PostQuitMessage(int(msg.wParam));
      if (IsWindow(hDlg) && !d->ended) {
        d->ended = true;
        d->result = IDCANCEL;
      }
      break;
    }
    idleSent = false;
    if (!(pfnFilter ? pfnFilter(hDlg, &msg) : IsDialogMessageA(hDlg, &msg))) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  INT_PTR result = IsWindow(hDlg) && d->ended ? d->result : -1;
  // The family and the owner are enabled before the dialog is destroyed. Otherwise activation
  // could not return to the owner and might go to another program's window.
  ReleaseFamily(held);
  if (IsWindow(hDlg)) RemovePropA(hDlg, user::kModalProp);
  if (disabled) EnableWindow(owner, TRUE);
  if (IsWindow(hDlg)) {
    if (owner && GetActiveWindow() == hDlg) SetActiveWindow(owner);
    DestroyWindow(hDlg);
  }
  return result;
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATEA hDialogTemplate, HWND hWndParent,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam)
{
  OrvaDialogTemplate t;
  if (!hDialogTemplate || !OrvaParseDialogTemplate(hDialogTemplate, 0x10000, t)) return -1;
  HWND hDlg = OrvaCreateDialogFromTemplate(hInstance, t, hWndParent, lpDialogFunc, dwInitParam, TRUE);
  return hDlg ? OrvaRunModalDialog(hDlg, hWndParent, nullptr) : -1;
}

INT_PTR DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam)
{
  OrvaDialogTemplate t;
  if (!OrvaLoadDialogTemplate(hInstance, lpTemplateName, t)) return -1;
  HWND hDlg = OrvaCreateDialogFromTemplate(hInstance, t, hWndParent, lpDialogFunc, dwInitParam, TRUE);
  return hDlg ? OrvaRunModalDialog(hDlg, hWndParent, nullptr) : -1;
}

// Does not destroy the dialog: it stores the result, hides the window and lets the modal loop
// finish. A dialog that runs without that loop still has to be destroyed by its creator.
BOOL EndDialog(HWND hDlg, INT_PTR nResult)
{
  DlgData* d = Data(hDlg);
  if (!d) return FALSE;
  d->ended = true;
  d->result = nResult;
  // The owner comes back before the dialog hides, so activation returns to it.
  ReleaseFamily(d->held);
  HWND owner = GetWindow(hDlg, GW_OWNER);
  if (owner) EnableWindow(owner, TRUE);
  ShowWindow(hDlg, SW_HIDE);
  PostMessageA(hDlg, WM_NULL, 0, 0);  // wakes the modal loop
  return TRUE;
}

// Order matters here: attach the state at WM_NCCREATE, let the caller's procedure answer, and
// apply the defaults below if it returned 0.
LRESULT DefDlgProcA(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
  DlgData* d = Data(hDlg);
  if (!d && t_creating && msg == WM_NCCREATE) {
    SetData(hDlg, t_creating);
    d = t_creating;
  }
  bool handled = false;
  LRESULT r = CallDlgProc(hDlg, d, msg, wParam, lParam, &handled);
  if (handled) return r;
  if (!IsWindow(hDlg)) return 0;
  // Fetched again because the procedure may have changed the state while it ran.
  d = Data(hDlg);
  switch (msg) {
    case WM_INITDIALOG:
      // Reached when the procedure returned FALSE or is missing. The result is 0 with a procedure,
      // which leaves the focus where it put it.
      return !d || !d->proc;  // without a procedure the first control gets the focus
    case WM_ERASEBKGND: {
      // The dialog asks itself, so its procedure can choose the background brush by answering
      // WM_CTLCOLORDLG.
      HBRUSH hbr = (HBRUSH)SendMessageA(hDlg, WM_CTLCOLORDLG, wParam, (LPARAM)hDlg);
      if (!hbr) hbr = GetSysColorBrush(COLOR_BTNFACE);
      RECT rc;
      GetClientRect(hDlg, &rc);
      FillRect((HDC)wParam, &rc, hbr);
      return 1;
    }
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(hDlg, IDCANCEL);
      // Closing becomes a Cancel command, so the procedure has one path for both. A disabled
      // Cancel button therefore blocks closing as well.
      if (!cancel || IsWindowEnabled(cancel))
        PostMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)cancel);
      return 0;
    }
    case WM_SETFONT:
      // Changes the font reported by WM_GETFONT, but not baseX and baseY: the layout units stay
      // those of creation.
      if (d && wParam) d->font = (HFONT)wParam;
      return 0;
    case WM_GETFONT:
      return d ? (LRESULT)d->font : 0;
    case DM_GETDEFID:
      return d && d->hasDefId ? MAKELONG(d->defId, DC_HASDEFID) : 0;
    case DM_SETDEFID:
      if (d) {
        HWND old = d->hasDefId ? GetDlgItem(hDlg, d->defId) : nullptr;
        if (old) SendMessageA(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        d->defId = WORD(wParam);
        d->hasDefId = true;
        HWND nd = GetDlgItem(hDlg, int(wParam));
        HWND focus = GetFocus();
        // While another push button has the focus, that one shows as the default, so the new
        // button is not restyled yet; SetDlgFocus does it when the focus moves on.
        if (nd && !(focus && IsPushButton(focus) && focus != nd))
          SendMessageA(nd, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
      }
      return TRUE;
    case WM_NEXTDLGCTL: {
      HWND target;
      // A nonzero lParam means that wParam is the control itself; otherwise wParam just tells the
      // direction, with nonzero for backwards.
      if (lParam)
        target = (HWND)wParam;
      else
        target = GetNextDlgTabItem(hDlg, GetFocus(), wParam != 0);
      SetDlgFocus(hDlg, target);
      return 0;
    }
    case WM_ACTIVATE:
      if (!d) return 0;
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND f = GetFocus();
        // The focus is saved just when it is inside this dialog, so that another window's control
        // is not remembered.
        if (f && IsChild(hDlg, f)) d->focusSave = f;
      } else {
        HWND f =
          d->focusSave && IsWindow(d->focusSave) && IsChild(hDlg, d->focusSave) ? d->focusSave : nullptr;
        // With nothing saved, the first tab stop is focused, unless a control of the dialog
        // already has the focus.
        if (!f && (!GetFocus() || !IsChild(hDlg, GetFocus()))) f = FirstTabItem(hDlg);
        if (f) SetFocus(f);
      }
      return 0;
    case WM_SETFOCUS: {
      HWND f = d && d->focusSave && IsWindow(d->focusSave) ? d->focusSave : FirstTabItem(hDlg);
      if (f) SetDlgFocus(hDlg, f);
      return 0;
    }
    case WM_SHOWWINDOW:
      if (!wParam && d) {
        // Saved before hiding, because a hidden control loses the focus and the dialog could not
        // restore it when shown again.
        HWND f = GetFocus();
        if (f && IsChild(hDlg, f)) d->focusSave = f;
      }
      return DefWindowProcA(hDlg, msg, wParam, lParam);
    case WM_COMMAND:
      return 0;
    case WM_NCDESTROY:
      if (d) {
        // Detached before deletion, so that a later message finds no state instead of a freed one.
        SetData(hDlg, nullptr);
        // A font given by WM_SETFONT stays the caller's.
        if (d->templateFont) DeleteObject(d->templateFont);
        delete d;
      }
      return DefWindowProcA(hDlg, msg, wParam, lParam);
    default:
      return DefWindowProcA(hDlg, msg, wParam, lParam);
  }
}

HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
{
  std::vector<HWND> items = Items(hDlg);
  // The focus may be on a window inside an item; it is mapped to the item so that the search
  // starts at the right place.
  hCtl = ItemOf(items, hCtl);
  if (items.empty()) return nullptr;
  int n = int(items.size());
  int start = -1;
  for (int i = 0; i < n; ++i)
    if (items[i] == hCtl) start = i;
  // Without a starting item the search begins one step outside the list. With 5 items, forwards
  // starts at 4 and tries 0 first; backwards starts at 0 and tries 4 first.
  if (start < 0) start = bPrevious ? 0 : n - 1;
  // Running up to n brings the start item round as the last candidate, so a lone tab stop is
  // returned to itself. If nothing qualifies, the mapped hCtl comes back, which may be null.
  for (int k = 1; k <= n; ++k) {
    int i = bPrevious ? (start - k + n * 2) % n : (start + k) % n;
    DWORD s = GetWindowLongA(items[i], GWL_STYLE);
    if ((s & WS_TABSTOP) && (s & WS_VISIBLE) && !(s & WS_DISABLED)) return items[i];
  }
  return hCtl;
}

HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
{
  // A group is made of siblings: those of the control (inside a child dialog, its own).
  HWND container = hCtl && GetParent(hCtl) ? GetParent(hCtl) : hDlg;
  std::vector<HWND> items;
  for (HWND h = GetWindow(container, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) items.push_back(h);
  int n = int(items.size());
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (items[i] == hCtl) at = i;
  if (at < 0) return n ? items[0] : nullptr;
  // The group: from the last WS_GROUP item at or before hCtl up to the next WS_GROUP item.
  int first = at;
  while (first > 0 && !(GetWindowLongA(items[first], GWL_STYLE) & WS_GROUP)) --first;
  int last = at;
  while (last + 1 < n && !(GetWindowLongA(items[last + 1], GWL_STYLE) & WS_GROUP)) ++last;
  int count = last - first + 1;
  for (int k = 1; k <= count; ++k) {
    // Steps in a ring within the group. For items 2 to 4, forwards from 4 is 2 + (2 + 1) % 3 = 2,
    // and backwards from 2 is 2 + (0 - 1 + 6) % 3 = 4. Adding count * 2 keeps the remainder from
    // going negative.
    int i = first + (bPrevious ? (at - first - k + count * 2) % count : (at - first + k) % count);
    DWORD s = GetWindowLongA(items[i], GWL_STYLE);
    if ((s & WS_VISIBLE) && !(s & WS_DISABLED)) return items[i];
  }
  return hCtl;
}

// TRUE means the message was for this dialog and is finished: it was used as a navigation key or
// has been translated and dispatched here. The caller must not dispatch it again. Leaving the
// switch by break leads to that normal dispatch.
BOOL IsDialogMessageA(HWND hDlg, MSG* lpMsg)
{
  if (!lpMsg || !hDlg || (lpMsg->hwnd != hDlg && !IsChild(hDlg, lpMsg->hwnd))) return FALSE;
  hDlg = NavigatingDialog(hDlg);
  switch (lpMsg->message) {
    case WM_KEYDOWN: {
      // The control with the focus says which keys it wants for itself, and gets the message to
      // judge by.
      LRESULT code = SendMessageA(lpMsg->hwnd, WM_GETDLGCODE, lpMsg->wParam, (LPARAM)lpMsg);
      if (code & (DLGC_WANTMESSAGE)) break;
      bool shift = GetKeyState(VK_SHIFT) < 0;
      switch (lpMsg->wParam) {
        case VK_TAB:
          if (code & DLGC_WANTTAB) break;
          if (GetKeyState(VK_CONTROL) < 0 && TurnPage(hDlg, shift)) return TRUE;
          SendMessageA(hDlg, WM_NEXTDLGCTL, shift, 0);
          return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
          if (code & DLGC_WANTARROWS) break;
          // The keyboard focus may be on a window inside the item, so the item is looked up before
          // its group is walked.
          HWND ctl = ItemOf(Items(hDlg), lpMsg->hwnd);
          HWND next = GetNextDlgGroupItem(hDlg, ctl, lpMsg->wParam == VK_LEFT || lpMsg->wParam == VK_UP);
          if (next && next != ctl) {
            SetDlgFocus(hDlg, next);
            // Arrow keys on automatic radio buttons also choose the button they land on; other
            // controls just take the focus.
            LRESULT nc = SendMessageA(next, WM_GETDLGCODE, 0, 0);
            if ((nc & DLGC_RADIOBUTTON) &&
                (GetWindowLongA(next, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
              SendMessageA(next, BM_CLICK, 0, 0);
          }
          return TRUE;
        }
        case VK_RETURN: {
          HWND focus = GetFocus();
          LRESULT fc = focus ? SendMessageA(focus, WM_GETDLGCODE, 0, 0) : 0;
          if (fc & DLGC_DEFPUSHBUTTON || fc & DLGC_UNDEFPUSHBUTTON) {
            // A button on a page speaks to its page.
            if (IsWindowEnabled(focus))
              SendMessageA(GetParent(focus), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(focus), BN_CLICKED),
                           (LPARAM)focus);
          } else {
            LRESULT def = SendMessageA(hDlg, DM_GETDEFID, 0, 0);
            // Enter presses the dialog's default button even when the focus is elsewhere, and IDOK
            // when no default was set.
            SendCommand(hDlg, HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK);
          }
          return TRUE;
        }
        case VK_ESCAPE:
          SendCommand(hDlg, IDCANCEL);
          return TRUE;
        case VK_F1:
          // Help on the dialog, whichever of its controls has the focus.
          if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) break;
          OrvaSendHelp(lpMsg->hwnd, HELPINFO_WINDOW);
          return TRUE;
        default:
          break;
      }
      break;
    }
    case WM_CHAR: {
      LRESULT code = SendMessageA(lpMsg->hwnd, WM_GETDLGCODE, lpMsg->wParam, (LPARAM)lpMsg);
      if (lpMsg->wParam == '\t' || lpMsg->wParam == '\r' || lpMsg->wParam == 27) {
        if (!(code & (DLGC_WANTMESSAGE | DLGC_WANTCHARS))) return TRUE;  // the key did its work already
        break;
      }
      // A control that takes characters, such as an edit, gets the letter as text, so a bare
      // letter works as a mnemonic just outside such controls.
      if (code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE)) break;
      if (HandleMnemonic(hDlg, char(lpMsg->wParam))) return TRUE;
      break;
    }
    case WM_SYSCHAR:
      // With Alt held, the control is not asked for its dialog code, so mnemonics also work while
      // an edit has the focus.
      if (HandleMnemonic(hDlg, char(lpMsg->wParam))) return TRUE;
      break;
    default:
      break;
  }
  TranslateMessage(lpMsg);
  DispatchMessageA(lpMsg);
  return TRUE;
}

BOOL SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString)
{
  HWND h = GetDlgItem(hDlg, nIDDlgItem);
  return h ? SetWindowTextA(h, lpString) : FALSE;
}

UINT GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax)
{
  HWND h = GetDlgItem(hDlg, nIDDlgItem);
  if (!h) {
    // Leaves the caller with a valid empty string when there is no such control.
    if (lpString && cchMax > 0) lpString[0] = 0;
    return 0;
  }
  return UINT(GetWindowTextA(h, lpString, cchMax));
}

BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned)
{
  // The longest result, -2147483648, needs 12 characters with its terminator.
  char text[16];
  if (bSigned)
    std::snprintf(text, sizeof text, "%d", int(uValue));
  else
    std::snprintf(text, sizeof text, "%u", uValue);
  return SetDlgItemTextA(hDlg, nIDDlgItem, text);
}

// Accepts spaces, an optional minus when bSigned is set, digits and trailing spaces; anything else
// gives 0. Since 0 is also a valid value, lpTranslated is what tells success from failure.
UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned)
{
  if (lpTranslated) *lpTranslated = FALSE;
  char text[64];
  if (!GetDlgItemTextA(hDlg, nIDDlgItem, text, sizeof text)) return 0;
  const char* p = text;
  while (*p == ' ') ++p;
  bool neg = false;
  if (*p == '-' && bSigned) {
    neg = true;
    ++p;
  }
  if (*p < '0' || *p > '9') return 0;
  long long v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (*p - '0');
    // Checked after each digit, so that a long row of digits cannot overflow the 64-bit sum.
    if (v > 0xFFFFFFFFLL) return 0;
    ++p;
  }
  while (*p == ' ') ++p;
  if (*p) return 0;
  if (neg) v = -v;
  // Signed input has to fit 32 bits: 2147483648 is refused with bSigned and accepted without it.
  if (bSigned ? (v < INT32_MIN || v > INT32_MAX) : v > 0xFFFFFFFFLL) return 0;
  if (lpTranslated) *lpTranslated = TRUE;
  // A negative value comes back in its unsigned form, so -5 is 4294967291 until the caller casts
  // it to int.
  return UINT(v);
}

BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck)
{
  HWND h = GetDlgItem(hDlg, nIDButton);
  if (!h) return FALSE;
  SendMessageA(h, BM_SETCHECK, uCheck, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND hDlg, int nIDButton)
{
  HWND h = GetDlgItem(hDlg, nIDButton);
  return h ? UINT(SendMessageA(h, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
  // Both ends are included. An id without a control is passed over, so gaps in the numbering do no
  // harm.
  for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
    CheckDlgButton(hDlg, id, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

LRESULT SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam)
{
  HWND h = GetDlgItem(hDlg, nIDDlgItem);
  // Returns 0 when there is no such control, which cannot be told apart from a control that
  // answered 0.
  return h ? SendMessageA(h, Msg, wParam, lParam) : 0;
}
