// Shared by the control implementations of this folder.
#pragma once

#include "platform/user/CommCtrl.h"
#include "platform/user/Dialog.h"
#include "platform/user/UserPrivate.h"

#include <cstring>
#include <string>

namespace user {

// The property of a field whose Up and Down keys step an up-down control (UDS_ARROWKEYS): that control.
inline constexpr char kArrowSpinProp[] = "OrvaArrowSpin";

// A control keeps its state object in the first pointer of its extra bytes.
const int kCtlExtra = int(sizeof(void*));

template <class T>
T* CtlState(HWND hWnd)
{
  Wnd* w = FromHandle(hWnd);
  if (!w || w->extra.size() < sizeof(void*)) return nullptr;
  T* p = nullptr;
  std::memcpy(&p, w->extra.data(), sizeof p);
  return p;
}

template <class T>
void SetCtlState(HWND hWnd, T* p)
{
  Wnd* w = FromHandle(hWnd);
  if (w && w->extra.size() >= sizeof(void*)) std::memcpy(w->extra.data(), &p, sizeof p);
}

// Gets or creates the state (on the first message), frees it at WM_NCDESTROY; NULL afterwards.
template <class T>
T* CtlStateFor(HWND hWnd, UINT msg)
{
  T* s = CtlState<T>(hWnd);
  if (!s && msg != WM_NCDESTROY) {
    s = new T;
    SetCtlState(hWnd, s);
  }
  return s;
}

template <class T>
void FreeCtlState(HWND hWnd)
{
  T* s = CtlState<T>(hWnd);
  SetCtlState<T>(hWnd, nullptr);
  delete s;
}

inline DWORD StyleOf(HWND h)
{
  return DWORD(GetWindowLongA(h, GWL_STYLE));
}

// WM_COMMAND with the notification code to the parent.
inline void NotifyParent(HWND h, UINT code)
{
  HWND parent = GetParent(h);
  if (parent) SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), code), (LPARAM)h);
}

// The brush a parent gives for painting a control (WM_CTLCOLOR...), with the DC's colours set.
HBRUSH ControlBrush(HWND h, HDC hdc, UINT ctlColorMsg);
// Fills a rectangle with a system colour.
void FillSys(HDC hdc, int l, int t, int r, int b, int color);
void FillSys(HDC hdc, const RECT& rc, int color);
// The arrow glyph of scroll bars, combos and spins (dir: 0 up, 1 down, 2 left, 3 right).
void DrawArrow(HDC hdc, const RECT& rc, int dir, bool enabled);
// A button face: raised (soft: the highlight outside, as push buttons have), or pressed in.
void DrawButtonFace(HDC hdc, RECT rc, bool pressed, bool soft = false);
// Text drawn grey with a white shadow, as disabled items are.
void DrawDisabledText(HDC hdc, const char* text, RECT rc, UINT format);
// The control's font (WM_SETFONT), else the dialog font.
HFONT FontOf(HFONT set);

// WM_ERASEBKGND and WM_PAINT of a control that paints its whole client area: no erase, and the paint
// callable is given the DC between BeginPaint and EndPaint. True (with result set) when handled.
template <class PaintFn>
bool CtlPaintMessage(HWND h, UINT msg, LRESULT& result, PaintFn&& paint)
{
  if (msg == WM_ERASEBKGND) {
    result = 1;
    return true;
  }
  if (msg != WM_PAINT) return false;
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(h, &ps);
  paint(hdc);
  EndPaint(h, &ps);
  result = 0;
  return true;
}

// WM_SETFONT and WM_GETFONT on the font kept in the control's state; setting repaints when lParam asks.
inline bool CtlFontMessage(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, HFONT& font, LRESULT& result)
{
  if (msg == WM_GETFONT) {
    result = (LRESULT)font;
    return true;
  }
  if (msg != WM_SETFONT) return false;
  font = (HFONT)wParam;
  if (lParam) InvalidateRect(h, nullptr, TRUE);
  result = 0;
  return true;
}

// Both of the above, for a control with a paint function of the form paint(h, state, hdc).
template <class T, class PaintFn>
bool CtlPaintAndFontMessage(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, T* s, PaintFn paint,
                            LRESULT& result)
{
  return CtlPaintMessage(h, msg, result, [&](HDC hdc) { paint(h, s, hdc); }) ||
         CtlFontMessage(h, msg, wParam, lParam, s->font, result);
}

// The procedures of the classes.
LRESULT CALLBACK ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ComboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ScrollBarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK UpDownProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK TrackbarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ProgressProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK TabProc(HWND, UINT, WPARAM, LPARAM);
// Selects a tab control's item as a click on it does: TCN_SELCHANGING (which may refuse), then
// TCN_SELCHANGE to the parent.
void TabSelectAsClicked(HWND hTab, int nItem);
LRESULT CALLBACK ToolTipProc(HWND, UINT, WPARAM, LPARAM);
void InstallMessageBoxPresenter();

}  // namespace user
