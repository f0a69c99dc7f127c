/*
 * Supplies the drawing helpers that the control procedures share, registers the window classes of
 * those controls from one table, and keeps the process clipboard. The clipboard is a string and a
 * flag guarded by g_clipLock: the Windows-style calls copy it into and out of global memory, while
 * the two Orva functions use the string directly. Opening and closing the clipboard keep no state,
 * so the lock inside the calls that touch the text is what keeps threads apart.
 */
#include "platform/user/ControlsPrivate.h"

#include "platform/base/Memory.h"

#include <mutex>

namespace user {

// The parent is asked first, so a dialog can colour its controls. Default handling supplies the
// brush when there is no parent or the parent answers zero.
HBRUSH ControlBrush(HWND h, HDC hdc, UINT ctlColorMsg)
{
  HWND parent = GetParent(h);
  HBRUSH hbr = nullptr;
  if (parent) hbr = (HBRUSH)SendMessageA(parent, ctlColorMsg, (WPARAM)hdc, (LPARAM)h);
  if (!hbr) hbr = (HBRUSH)DefWindowProcA(h, ctlColorMsg, (WPARAM)hdc, (LPARAM)h);
  return hbr;
}

void FillSys(HDC hdc, int l, int t, int r, int b, int color)
{
  RECT rc = {l, t, r, b};
  FillRect(hdc, &rc, GetSysColorBrush(color));
}

void FillSys(HDC hdc, const RECT& rc, int color)
{
  FillRect(hdc, &rc, GetSysColorBrush(color));
}

void DrawArrow(HDC hdc, const RECT& rc, int dir, bool enabled)
{
  // A triangle of 4 rows (7, 5, 3, 1 pixels), centred.
  int cx = (rc.left + rc.right) / 2, cy = (rc.top + rc.bottom) / 2;
  // Each pass i fills one strip of 2 * i + 1 pixels, from the tip at i = 0 to the 7-pixel base at
  // i = 3. For a 16 by 16 box the centre is 8,8; direction 1 puts the tip at y = 9 and the base at
  // y = 6, from x = 5 to 11.
  auto draw = [&](int ox, int oy, int color) {
    HBRUSH b = GetSysColorBrush(color);
    for (int i = 0; i < 4; ++i) {
      RECT r;
      switch (dir) {
        case 0:
          r = {cx - i, cy - 2 + i, cx + i + 1, cy - 1 + i};
          break;
        case 1:
          r = {cx - i, cy + 1 - i, cx + i + 1, cy + 2 - i};
          break;
        case 2:
          r = {cx - 2 + i, cy - i, cx - 1 + i, cy + i + 1};
          break;
        default:
          r = {cx + 1 - i, cy - i, cx + 2 - i, cy + i + 1};
          break;
      }
      OffsetRect(&r, ox, oy);
      FillRect(hdc, &r, b);
    }
  };
  if (enabled) {
    draw(0, 0, COLOR_BTNTEXT);
  } else {
    // The highlight copy goes down first, one pixel lower and to the right, so that the shadow
    // copy covers all but its rim.
    draw(1, 1, COLOR_BTNHIGHLIGHT);
    draw(0, 0, COLOR_BTNSHADOW);
  }
}

void DrawButtonFace(HDC hdc, RECT rc, bool pressed, bool soft)
{
  if (pressed) {
    DrawEdge(hdc, &rc, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  } else {
    // The raised edge of frame controls: outer ring light / dark shadow, inner ring highlight / shadow.
    // A push button's soft edge has the highlight outside and the light inside.
    const int hard[2][2] = {{COLOR_3DLIGHT, COLOR_3DDKSHADOW}, {COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW}};
    const int gentle[2][2] = {{COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW}, {COLOR_3DLIGHT, COLOR_BTNSHADOW}};
    // The bottom and right strips own the two shared corners, so the top and left strips stop one
    // pixel short. In a 10 by 10 box the first ring takes pixels 0 and 9, the second 1 and 8, and
    // the face fills 2 to 7. A box under two pixels stops the rings early.
    for (const auto& ring : soft ? gentle : hard) {
      if (rc.right - rc.left < 2 || rc.bottom - rc.top < 2) break;
      FillSys(hdc, rc.left, rc.bottom - 1, rc.right, rc.bottom, ring[1]);
      FillSys(hdc, rc.right - 1, rc.top, rc.right, rc.bottom, ring[1]);
      FillSys(hdc, rc.left, rc.top, rc.right - 1, rc.top + 1, ring[0]);
      FillSys(hdc, rc.left, rc.top, rc.left + 1, rc.bottom - 1, ring[0]);
      InflateRect(&rc, -1, -1);
    }
  }
  FillSys(hdc, rc, COLOR_BTNFACE);
}

void DrawDisabledText(HDC hdc, const char* text, RECT rc, UINT format)
{
  COLORREF old = SetTextColor(hdc, GetSysColor(COLOR_BTNHIGHLIGHT));
  // Without a transparent background the second text pass would paint over the highlight left by
  // the first.
  int mode = SetBkMode(hdc, TRANSPARENT);
  RECT r = rc;
  OffsetRect(&r, 1, 1);
  DrawTextA(hdc, text, -1, &r, format);
  SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  DrawTextA(hdc, text, -1, &rc, format);
  SetTextColor(hdc, old);
  SetBkMode(hdc, mode);
}

HFONT FontOf(HFONT set)
{
  return set ? set : OrvaDialogFont();
}

namespace {

struct ControlClass {
  const char* name;
  WNDPROC proc;
  UINT style;
  LPCSTR cursor;
};

// Every control class of the window layer.
const ControlClass kClasses[] = {
  {WC_BUTTON, ButtonProc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW},
  {WC_STATIC, StaticProc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW},
  {WC_EDIT, EditProc, CS_DBLCLKS, IDC_IBEAM},
  {WC_LISTBOX, ListBoxProc, CS_DBLCLKS, IDC_ARROW},
  {"ComboLBox", ListBoxProc, CS_DBLCLKS | CS_SAVEBITS, IDC_ARROW},
  {WC_COMBOBOX, ComboBoxProc, CS_DBLCLKS, IDC_ARROW},
  {WC_SCROLLBAR, ScrollBarProc, CS_DBLCLKS, IDC_ARROW},
  {UPDOWN_CLASS, UpDownProc, 0, IDC_ARROW},
  {TRACKBAR_CLASS, TrackbarProc, 0, IDC_ARROW},
  {PROGRESS_CLASS, ProgressProc, 0, IDC_ARROW},
  {WC_TABCONTROL, TabProc, CS_DBLCLKS, IDC_ARROW},
  {TOOLTIPS_CLASS, ToolTipProc, CS_SAVEBITS, IDC_ARROW},
};

// Guards the three variables below. The mutex is not recursive, so a function holding it must not
// call another clipboard function that locks it.
std::mutex g_clipLock;
std::string g_clipText;
bool g_clipHas = false;
// The block last handed out by GetClipboardData; the clipboard owns it and frees it at the next
// successful request.
HGLOBAL g_clipHandle = nullptr;

}  // namespace

}  // namespace user

void OrvaRegisterControlClasses()
{
  for (const user::ControlClass& c : user::kClasses) {
    WNDCLASSA wc = {};
    wc.style = c.style | CS_GLOBALCLASS;
    wc.lpfnWndProc = c.proc;
    // Room for the state pointer that SetCtlState stores. Without these bytes the pointer would be
    // dropped and CtlStateFor would make a new state object on each message.
    wc.cbWndExtra = user::kCtlExtra;
    wc.hCursor = LoadCursorA(nullptr, c.cursor);
    wc.lpszClassName = c.name;
    RegisterClassA(&wc);  // fails harmlessly when already registered
  }
  user::InstallMessageBoxPresenter();
}

void InitCommonControls()
{
  OrvaRegisterControlClasses();
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce)
{
  // All classes are registered whatever the structure selects, and even when the pointer is null;
  // the pointer decides just the return value.
  OrvaRegisterControlClasses();
  return picce != nullptr;
}

BOOL OpenClipboard(HWND)
{
  return TRUE;
}

BOOL CloseClipboard()
{
  return TRUE;
}

BOOL EmptyClipboard()
{
  std::lock_guard<std::mutex> guard(user::g_clipLock);
  user::g_clipText.clear();
  user::g_clipHas = false;
  return TRUE;
}

HANDLE SetClipboardData(UINT uFormat, HANDLE hMem)
{
  if (uFormat != CF_TEXT || !hMem) return nullptr;
  const char* p = (const char*)GlobalLock((HGLOBAL)hMem);
  // The length is bounded by the block size, so text without a terminator is not read past its
  // end.
  std::string text = p ? std::string(p, strnlen(p, GlobalSize((HGLOBAL)hMem))) : std::string();
  GlobalUnlock((HGLOBAL)hMem);
  GlobalFree((HGLOBAL)hMem);
  // g_clipLock is not held here, because the function called takes it itself.
  OrvaSetClipboardText(text.c_str());
  return hMem;
}

HANDLE GetClipboardData(UINT uFormat)
{
  std::lock_guard<std::mutex> guard(user::g_clipLock);
  if (uFormat != CF_TEXT || !user::g_clipHas) return nullptr;
  if (user::g_clipHandle) GlobalFree(user::g_clipHandle);
  user::g_clipHandle = GlobalAlloc(GMEM_MOVEABLE, user::g_clipText.size() + 1);
  char* p = (char*)GlobalLock(user::g_clipHandle);
  std::memcpy(p, user::g_clipText.c_str(), user::g_clipText.size() + 1);
  GlobalUnlock(user::g_clipHandle);
  return user::g_clipHandle;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
  std::lock_guard<std::mutex> guard(user::g_clipLock);
  return format == CF_TEXT && user::g_clipHas;
}

void OrvaSetClipboardText(const char* text)
{
  std::lock_guard<std::mutex> guard(user::g_clipLock);
  user::g_clipText = text ? text : "";
  // Set even for a null or empty text: the clipboard then holds empty text, which differs from
  // holding nothing.
  user::g_clipHas = true;
}

std::string OrvaGetClipboardText()
{
  std::lock_guard<std::mutex> guard(user::g_clipLock);
  return user::g_clipText;
}
