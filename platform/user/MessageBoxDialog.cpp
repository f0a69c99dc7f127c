// The presenter of MessageBoxA: a modal dialog with the box's icon, text and buttons.
#include "platform/base/ResourceFormats.h"
#include "platform/user/ControlsPrivate.h"
#include "platform/user/MessageBox.h"

#include <algorithm>

namespace user {

namespace {

// Lays out, shows and runs a modal message box and turns the way it ended into a button id.
// Present is the entry: it calls ShowBox directly on the user-interface thread, and from another
// thread it sends a BoxArgs to the helper window, whose procedure calls ShowBox there. ShowBox
// picks the buttons, measures the box, creates the dialog from a template, places it in pixels and
// runs the modal loop, during which BoxProc and BoxFilter handle commands, icon drawing and keys.
// InstallMessageBoxPresenter has to run first, since it sets the thread id and helper that Present
// reads.
const int kIconId = 20;
const int kTextId = 0xFFFF;

// Lives on the stack of the thread that asked. The strings are borrowed, which works because that
// thread stays blocked in SendMessageA until the box is closed.
struct BoxArgs {
  HWND hWnd;
  LPCSTR text;
  LPCSTR caption;
  UINT type;
  int result;
};

struct ButtonDef {
  int id;
  const char* text;
};

// Returns the buttons in display order, and at least one: MB_OK and unknown types share the
// default, so the row arithmetic in LayOutBox can rely on a count of 1 or more.
std::vector<ButtonDef> ButtonsOf(UINT type)
{
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
      return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL:
      return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
      return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL:
      return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default:
      return {{IDOK, "OK"}};
  }
}

void CallHelp(HWND hDlg)
{
  if (OrvaHelpProc pfn = OrvaGetHelpProc()) pfn(GetWindow(hDlg, GW_OWNER), 0);
}

// The standard pictures, drawn as the classic icons are: a red stop sign, a yellow warning
// triangle, a blue information bubble, a question bubble.
void DrawBoxIcon(HDC hdc, RECT rc, UINT icon)
{
  int x = rc.left, y = rc.top;
  HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(hdc, black);
  HBRUSH fill = nullptr;
  switch (icon) {
    case MB_ICONHAND: {
      fill = CreateSolidBrush(RGB(255, 0, 0));
      HGDIOBJ ob = SelectObject(hdc, fill);
      Ellipse(hdc, x + 1, y + 1, x + 31, y + 31);
      SelectObject(hdc, ob);
      HPEN white = CreatePen(PS_SOLID, 3, RGB(255, 255, 255));
      SelectObject(hdc, white);
      MoveToEx(hdc, x + 10, y + 10, nullptr);
      LineTo(hdc, x + 21, y + 21);
      MoveToEx(hdc, x + 21, y + 10, nullptr);
      LineTo(hdc, x + 10, y + 21);
      // A pen must not be deleted while it is selected, so the black one goes back into the DC
      // before the white one is destroyed.
      SelectObject(hdc, black);
      DeleteObject(white);
      break;
    }
    case MB_ICONEXCLAMATION: {
      fill = CreateSolidBrush(RGB(255, 255, 0));
      HGDIOBJ ob = SelectObject(hdc, fill);
      POINT tri[3] = {{x + 16, y + 1}, {x + 31, y + 30}, {x + 1, y + 30}};
      Polygon(hdc, tri, 3);
      SelectObject(hdc, ob);
      FillSys(hdc, x + 15, y + 10, x + 18, y + 22, COLOR_WINDOWTEXT);
      FillSys(hdc, x + 15, y + 24, x + 18, y + 27, COLOR_WINDOWTEXT);
      break;
    }
    case MB_ICONASTERISK:
    case MB_ICONQUESTION: {
      fill = CreateSolidBrush(RGB(255, 255, 255));
      HGDIOBJ ob = SelectObject(hdc, fill);
      Ellipse(hdc, x + 1, y + 1, x + 31, y + 27);
      POINT tail[3] = {{x + 8, y + 24}, {x + 6, y + 31}, {x + 14, y + 25}};
      Polygon(hdc, tail, 3);
      SelectObject(hdc, ob);
      HFONT font = CreateFontA(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Times New Roman");
      HGDIOBJ of = SelectObject(hdc, font);
      SetBkMode(hdc, TRANSPARENT);
      SetTextColor(hdc, RGB(0, 0, 255));
      RECT tr = {x + 1, y + 1, x + 31, y + 27};
      DrawTextA(hdc, icon == MB_ICONQUESTION ? "?" : "i", 1, &tr, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
      SelectObject(hdc, of);
      DeleteObject(font);
      break;
    }
    default:
      break;
  }
  SelectObject(hdc, oldPen);
  DeleteObject(black);
  if (fill) DeleteObject(fill);
}

INT_PTR CALLBACK BoxProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
  switch (msg) {
    case WM_INITDIALOG: {
      // The type is kept as a window property because drawing and commands need it later. A type
      // of 0 and a missing property both read back as 0, which means a plain MB_OK box without an
      // icon.
      SetPropA(hDlg, "OrvaBoxType", (HANDLE)(UINT_PTR)lParam);
      LRESULT def = SendMessageA(hDlg, DM_GETDEFID, 0, 0);
      if (HWND b = GetDlgItem(hDlg, LOWORD(def))) SendMessageA(hDlg, WM_NEXTDLGCTL, (WPARAM)b, TRUE);
      // FALSE tells the dialog manager to leave the focus where WM_NEXTDLGCTL has just put it, on
      // the default button.
      return FALSE;
    }
    case WM_DRAWITEM:
      if (wParam == kIconId) {
        const DRAWITEMSTRUCT* dis = (const DRAWITEMSTRUCT*)lParam;
        UINT type = UINT(UINT_PTR(GetPropA(hDlg, "OrvaBoxType")));
        FillSys(dis->hDC, dis->rcItem, COLOR_BTNFACE);
        DrawBoxIcon(dis->hDC, dis->rcItem, type & MB_ICONMASK);
        return TRUE;
      }
      return FALSE;
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      UINT type = UINT(UINT_PTR(GetPropA(hDlg, "OrvaBoxType")));
      if (id == IDHELP) {
        CallHelp(hDlg);
        return TRUE;
      }
      if (id == IDCANCEL && !GetDlgItem(hDlg, IDCANCEL)) {
        // Esc and the close box answer only boxes that can be cancelled (or have one button).
        if ((type & MB_TYPEMASK) != MB_OK) return TRUE;
        id = IDOK;
      }
      if (GetDlgItem(hDlg, id)) EndDialog(hDlg, id);
      return TRUE;
    }
    case WM_NCDESTROY:
      // Properties have to be removed before the window is gone, and this is its last message.
      RemovePropA(hDlg, "OrvaBoxType");
      return FALSE;
    default:
      return FALSE;
  }
}

// F1 is taken before IsDialogMessageA sees it, so it asks for help whichever control has the
// focus, even without a Help button.
BOOL BoxFilter(HWND hDlg, MSG* pMsg)
{
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F1 &&
      (pMsg->hwnd == hDlg || IsChild(hDlg, pMsg->hwnd))) {
    CallHelp(hDlg);
    return TRUE;
  }
  return IsDialogMessageA(hDlg, pMsg);
}

// The box laid out in pixels from its text and icon: the icon at the top left, the text beside it (centred
// on the icon when shorter), the row of buttons centred below both.
struct BoxLayout {
  RECT icon, text;
  std::vector<RECT> buttons;
  SIZE client;
};

const int kMargin = 11;     // client edge to icon, and below the buttons
const int kTextGap = 10;    // icon to text
const int kPlainLeft = 17;  // text without an icon
const int kButtonGap = 6;   // between buttons
const int kAboveButtons = 16;
const int kButtonW = 75, kButtonH = 23;
const int kWrapWidth = 380;

// Example with a 32 by 32 icon, text of 100 by 13 and two buttons: the text starts at x = 11 + 32
// + 10 = 53 and y = 11 + (32 - 13) / 2 = 20. The row is 2 * 75 + 6 = 156 wide, so the client width
// is max(153 + 17, 156 + 22) = 178. The buttons stand at x = 11 and 92, y = 43 + 16 = 59, and the
// client height is 59 + 23 + 11 = 93.
BoxLayout LayOutBox(const char* text, bool icon, size_t buttons)
{
  HDC hdc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(hdc, OrvaDialogFont());
  RECT calc = {0, 0, kWrapWidth, 0};
  // DT_CALCRECT draws nothing: it shrinks calc to the widest line and sets the height. The flags
  // must agree with how the label draws, hence DT_NOPREFIX here and SS_NOPREFIX there.
  DrawTextA(hdc, text, -1, &calc, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  TEXTMETRICA tm = {};
  GetTextMetricsA(hdc, &tm);
  SelectObject(hdc, old);
  DeleteDC(hdc);
  BoxLayout b;
  int iconW = icon ? GetSystemMetrics(SM_CXICON) : 0, iconH = icon ? GetSystemMetrics(SM_CYICON) : 0;
  // Empty text still gets a width of 1 and the height of one line.
  int textW = std::max<int>(calc.right, 1), textH = std::max<int>(calc.bottom, tm.tmHeight);
  b.icon = RECT{kMargin, kMargin, kMargin + iconW, kMargin + iconH};
  int textX = icon ? b.icon.right + kTextGap : kPlainLeft;
  int textY = icon && textH < iconH ? kMargin + (iconH - textH) / 2 : kMargin;
  b.text = RECT{textX, textY, textX + textW, textY + textH};
  int rowW = int(buttons) * kButtonW + int(buttons - 1) * kButtonGap;
  int width = std::max<int>(b.text.right + kPlainLeft, rowW + 2 * kMargin);
  int top = std::max<int>(b.text.bottom, b.icon.bottom) + kAboveButtons;
  for (size_t i = 0; i < buttons; ++i) {
    int x = (width - rowW) / 2 + int(i) * (kButtonW + kButtonGap);
    b.buttons.push_back(RECT{x, top, x + kButtonW, top + kButtonH});
  }
  b.client = SIZE{width, top + kButtonH + kMargin};
  return b;
}

int ShowBox(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
  const char* text = lpText ? lpText : "";
  bool icon = (uType & MB_ICONMASK) != 0;
  std::vector<ButtonDef> buttons = ButtonsOf(uType);
  if (uType & MB_HELP) buttons.push_back({IDHELP, "Help"});
  int defButton = OrvaMessageBoxDefaultButton(uType);
  BoxLayout lay = LayOutBox(text, icon, buttons.size());

  // The template only names the controls; they are placed in pixels once created.
  OrvaDialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  t.caption = lpCaption ? lpCaption : "Error";
  t.cx = 1, t.cy = 1;
  if (icon) {
    OrvaDialogItem it;
    it.style = WS_CHILD | WS_VISIBLE | SS_OWNERDRAW;
    it.id = kIconId;
    it.windowClass.isId = true, it.windowClass.id = ORVA_ATOM_STATIC;
    t.items.push_back(it);
  }
  OrvaDialogItem label;
  label.style = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
  label.id = kTextId;
  label.windowClass.isId = true, label.windowClass.id = ORVA_ATOM_STATIC;
  label.text.name = text;
  t.items.push_back(label);
  for (size_t i = 0; i < buttons.size(); ++i) {
    OrvaDialogItem b;
    b.style =
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | (buttons[i].id == defButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    // WS_GROUP on the first button starts the group within which the arrow keys move.
    if (i == 0) b.style |= WS_GROUP;
    b.id = DWORD(buttons[i].id);
    b.windowClass.isId = true, b.windowClass.id = ORVA_ATOM_BUTTON;
    b.text.name = buttons[i].text;
    t.items.push_back(b);
  }
  // A child window cannot own a dialog, so the search climbs to the nearest ancestor that is not a
  // child.
  HWND owner = hWnd;
  while (owner && (GetWindowLongA(owner, GWL_STYLE) & WS_CHILD)) owner = GetParent(owner);
  HWND hDlg = OrvaCreateDialogFromTemplate(nullptr, t, owner, BoxProc, LPARAM(uType), TRUE);
  if (!hDlg) return OrvaMessageBoxDefaultButton(uType);
  auto place = [&](int id, const RECT& r) {
    if (HWND h = GetDlgItem(hDlg, id))
      SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  };
  if (icon) place(kIconId, lay.icon);
  place(kTextId, lay.text);
  for (size_t i = 0; i < buttons.size(); ++i) place(buttons[i].id, lay.buttons[i]);
  // The layout is in client pixels; this grows it by the frame and caption to get the window size.
  RECT frame = {0, 0, lay.client.cx, lay.client.cy};
  AdjustWindowRectEx(&frame, GetWindowLongA(hDlg, GWL_STYLE), FALSE, GetWindowLongA(hDlg, GWL_EXSTYLE));
  int w = frame.right - frame.left, h = frame.bottom - frame.top;
  RECT area;
  if (owner && IsWindowVisible(owner))
    GetWindowRect(owner, &area);
  else
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  // Centred on the owner, or on the work area without a visible one, then clamped. With a work
  // area 0 to 1024, an owner from 900 to 1000 and w = 300, the centred 800 becomes 724. The outer
  // max wins for a box larger than the work area, keeping its left and top edges in view.
  int x =
    std::max<int>(work.left, std::min<int>(area.left + (area.right - area.left - w) / 2, work.right - w));
  int y =
    std::max<int>(work.top, std::min<int>(area.top + (area.bottom - area.top - h) / 2, work.bottom - h));
  SetWindowPos(hDlg, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageA(hDlg, DM_SETDEFID, WPARAM(defButton), 0);
  INT_PTR r = OrvaRunModalDialog(hDlg, owner, BoxFilter);
  // A box ended by a quit (Cancel, which a box without that button cannot choose) was not
  // answered: it takes the answer that changes nothing.
  const int nUnanswered = OrvaMessageBoxUnansweredButton(uType);
  return r <= 0 || (r == IDCANCEL && nUnanswered != IDCANCEL) ? nUnanswered : int(r);
}

// Boxes asked for on other threads are shown by a hidden window of the user-interface thread.
HWND g_helper = nullptr;
DWORD g_uiThread = 0;
const UINT kShowBox = WM_USER + 1;

LRESULT CALLBACK HelperProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (msg == kShowBox) {
    BoxArgs* a = (BoxArgs*)lParam;
    a->result = ShowBox(a->hWnd, a->text, a->caption, a->type);
    return 0;
  }
  // Forgetting the destroyed helper makes Present fall back to a direct ShowBox.
  if (msg == WM_NCDESTROY && h == g_helper) g_helper = nullptr;
  return DefWindowProcA(h, msg, wParam, lParam);
}

int Present(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
  if (GetCurrentThreadId() == g_uiThread || !g_helper || !IsWindow(g_helper))
    return ShowBox(hWnd, lpText, lpCaption, uType);
  BoxArgs a = {hWnd, lpText, lpCaption, uType, 0};
  SendMessageA(g_helper, kShowBox, 0, (LPARAM)&a);
  // result starts at 0, which is no button id, so 0 here means that the send did not reach
  // ShowBox.
  return a.result ? a.result : OrvaMessageBoxUnansweredButton(uType);
}

}  // namespace

// Call it on the user-interface thread: a window's messages are handled by the thread that created
// it, so that is where boxes from other threads appear. A repeated call registers no second class
// and keeps a helper that still exists.
void InstallMessageBoxPresenter()
{
  static bool registered = false;
  if (!registered) {
    registered = true;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = HelperProc;
    wc.lpszClassName = "OrvaMessageBoxHelper";
    RegisterClassA(&wc);
  }
  g_uiThread = GetCurrentThreadId();
  if (!g_helper || !IsWindow(g_helper))
    g_helper = CreateWindowExA(0, "OrvaMessageBoxHelper", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                               nullptr);
  OrvaSetMessageBoxProc(Present);
}

}  // namespace user
