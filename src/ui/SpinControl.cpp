/*
 * Implements the two-arrow button as a bare window procedure, with a thin CWnd wrapper around its
 * handle. A press on either half stores the held arrow in a window property, captures the mouse,
 * sends one step to the parent and starts a timer that sends more until release or loss of
 * capture. Painting reads the same property, so each press or release also invalidates the window.
 * A window of the class can be made only once the class is registered, which Create sees to
 * itself.
 */
#include "ui/SpinControl.h"

#include "platform/user/Controls.h"

IMPLEMENT_DYNCREATE(CSpinControl, CWnd)

namespace {

const char kClassName[] = "MicroScroll";
const UINT_PTR kRepeatTimer = 1;
bool s_bRegistered = false;

// Per-window state in the window's property: the arrow held (0 none, 1 up, 2 down).
const char kHeldProp[] = "OrvaMicroScrollHeld";

// An absent property reads as null, which gives 0, no arrow held.
int HeldArrow(HWND hWnd)
{
  return int(INT_PTR(GetPropA(hWnd, kHeldProp)));
}

void Step(HWND hWnd, int nArrow)
{
  HWND hParent = GetParent(hWnd);
  if (hParent)
    SendMessageA(hParent, WM_VSCROLL, MAKEWPARAM(nArrow == 1 ? SB_LINEUP : SB_LINEDOWN, 0), LPARAM(hWnd));
}

void Paint(HWND hWnd)
{
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hWnd, &ps);
  RECT rc;
  GetClientRect(hWnd, &rc);
  int mid = rc.bottom / 2;
  int held = HeldArrow(hWnd);
  for (int arrow = 1; arrow <= 2; arrow++) {
    RECT r = arrow == 1 ? RECT{0, 0, rc.right, mid} : RECT{0, mid, rc.right, rc.bottom};
    FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(hdc, &r, held == arrow ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    int cx = (r.left + r.right) / 2 + (held == arrow ? 1 : 0);
    int cy = (r.top + r.bottom) / 2 + (held == arrow ? 1 : 0);
    HPEN hPen = CreatePen(PS_SOLID, 1,
                          IsWindowEnabled(hWnd) ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT));
    HGDIOBJ old = SelectObject(hdc, hPen);
    for (int i = 0; i < 3; i++) {
      // The three rows are 1, 3 and 5 pixels wide, running down from cy - 1 for the upper arrow
      // and up from cy + 1 for the lower. LineTo leaves out its end point, hence the extra 1.
      int y = arrow == 1 ? cy - 1 + i : cy + 1 - i;
      MoveToEx(hdc, cx - i, y, nullptr);
      LineTo(hdc, cx + i + 1, y);
    }
    SelectObject(hdc, old);
    DeleteObject(hPen);
  }
  EndPaint(hWnd, &ps);
}

LRESULT CALLBACK MicroScrollProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
  switch (nMsg) {
    case WM_PAINT:
      Paint(hWnd);
      return 0;
    case WM_LBUTTONDOWN:
    // CS_DBLCLKS turns the second of two quick presses into this message, so it has to step like
    // the first.
    case WM_LBUTTONDBLCLK: {
      if (!IsWindowEnabled(hWnd)) return 0;
      RECT rc;
      GetClientRect(hWnd, &rc);
      int arrow = short(HIWORD(lParam)) < rc.bottom / 2 ? 1 : 2;
      SetPropA(hWnd, kHeldProp, HANDLE(INT_PTR(arrow)));
      SetCapture(hWnd);
      InvalidateRect(hWnd, nullptr, FALSE);
      Step(hWnd, arrow);
      SetTimer(hWnd, kRepeatTimer, 400, nullptr);
      return 0;
    }
    case WM_TIMER:
      if (wParam == kRepeatTimer && HeldArrow(hWnd)) {
        Step(hWnd, HeldArrow(hWnd));
        // Setting the same timer id again replaces the first 400 ms wait with 80 ms between
        // repeats.
        SetTimer(hWnd, kRepeatTimer, 80, nullptr);
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      if (HeldArrow(hWnd)) {
        // The property goes before ReleaseCapture, which sends WM_CAPTURECHANGED at once; that
        // nested call then finds no arrow held and does nothing.
        RemovePropA(hWnd, kHeldProp);
        KillTimer(hWnd, kRepeatTimer);
        InvalidateRect(hWnd, nullptr, FALSE);
        if (nMsg == WM_LBUTTONUP) ReleaseCapture();
      }
      return 0;
    case WM_MICROSCROLL_REFRESH:
      InvalidateRect(hWnd, nullptr, FALSE);
      return 0;
    case WM_DESTROY:
      KillTimer(hWnd, kRepeatTimer);
      RemovePropA(hWnd, kHeldProp);
      break;
    default:
      break;
  }
  return DefWindowProcA(hWnd, nMsg, wParam, lParam);
}

}  // namespace

BOOL RegisterMicroScrollClass()
{
  if (s_bRegistered) return TRUE;
  WNDCLASSA wc = {};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = MicroScrollProc;
  wc.hInstance = OrvaGetInstanceHandle();
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  s_bRegistered = RegisterClassA(&wc) != 0;
  return s_bRegistered;
}

void UnregisterMicroScrollClass()
{
  if (s_bRegistered) UnregisterClassA(kClassName, OrvaGetInstanceHandle());
  s_bRegistered = false;
}

CSpinControl::CSpinControl(HWND hWnd)
{
  m_bAttached = Attach(hWnd);
}

CSpinControl::~CSpinControl()
{
  // Create leaves m_bAttached FALSE, so only a handle taken over by the constructor is detached
  // here.
  if (m_bAttached) Detach();
}

BOOL CSpinControl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
  RegisterMicroScrollClass();
  return CWnd::Create(kClassName, nullptr, dwStyle, rect, pParentWnd, nID);
}
