// The non-client area: borders, caption and caption buttons with the classic 3-D look, hit testing,
// and moving, sizing and the caption buttons by mouse.
//
// A move or size by mouse does not run a loop of its own: while it lasts, the window manager's input
// takes the mouse events (TrackerInput) until the button goes up or Esc is pressed.
#include "platform/user/MenuPrivate.h"

#include <algorithm>

namespace user {

namespace {

// Computes, hit-tests and paints a window's frame, and follows the mouse while a caption button is
// pressed or the window is moved or sized. Layout derives the frame geometry from the styles, and
// the size calculation, hit testing, painting and exported rectangle queries use it, so that what
// is drawn is also what can be clicked. NcButtonDown fills the shared g_tracker, TrackerInput then
// acts on mouse events, and EndTracking or TrackerCancel clears it. The hooks kept here let other
// code take part in sizing, hit testing, painting and presses.
ORVA_NONCLIENT_HOOKS g_ncHooks = {};

struct FrameLayout {
  int border = 0;
  bool caption = false;
  bool tool = false;
  RECT rcCaption = {};  // window coordinates, without the line below it
  bool close = false;
  bool minmax = false;
  bool icon = false;
  RECT rcClose = {}, rcMax = {}, rcMin = {}, rcIcon = {};
};

bool ThickFrame(DWORD style)
{
  return (style & WS_THICKFRAME) != 0;
}

bool DialogFrame(DWORD style, DWORD exStyle)
{
  return (style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME);
}

// Example with a width of 200, a thick border of 4, SM_CYCAPTION 19 and SM_CXSIZE and SM_CYSIZE
// 18: the caption is {4, 4, 196, 22} and a button is 16 by 14. Close is then {178, 6, 194, 20},
// maximise {160, 6, 176, 20} and minimise {144, 6, 160, 20}: two pixels separate close from
// maximise, while the other two touch.
FrameLayout Layout(const Wnd* w)
{
  FrameLayout f;
  DWORD style = w->style;
  int width = w->rcWindow.right - w->rcWindow.left;
  if (ThickFrame(style))
    f.border = GetSystemMetrics(SM_CXFRAME);
  else if (DialogFrame(style, w->exStyle))
    f.border = GetSystemMetrics(SM_CXDLGFRAME);
  else if (style & WS_BORDER)
    f.border = GetSystemMetrics(SM_CXBORDER);
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so both must be set; testing for non-zero
  // would take a plain border for a caption.
  f.caption = (style & WS_CAPTION) == WS_CAPTION;
  if (!f.caption) return f;
  f.tool = (w->exStyle & WS_EX_TOOLWINDOW) != 0;
  int h = f.tool ? GetSystemMetrics(SM_CYSMCAPTION) - 1 : GetSystemMetrics(SM_CYCAPTION) - 1;
  f.rcCaption = RECT{f.border, f.border, width - f.border, f.border + h};
  int bw = f.tool ? 13 : GetSystemMetrics(SM_CXSIZE) - 2;
  int bh = f.tool ? 11 : GetSystemMetrics(SM_CYSIZE) - 4;
  int top = f.rcCaption.top + (h - bh) / 2;
  int right = f.rcCaption.right - 2;
  if (style & WS_SYSMENU) {
    f.close = true;
    f.rcClose = RECT{right - bw, top, right, top + bh};
    right = f.rcClose.left - 2;
    // One of the two styles is enough to lay out both buttons; the one whose style is missing is
    // painted disabled and ignores presses.
    if (!f.tool && (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))) {
      f.minmax = true;
      f.rcMax = RECT{right - bw, top, right, top + bh};
      f.rcMin = RECT{f.rcMax.left - bw, top, f.rcMax.left, top + bh};
    }
    // A caption implies WS_DLGFRAME, so DialogFrame is true here and the icon depends on the thick
    // frame.
    if (!f.tool && !(DialogFrame(style, w->exStyle) && !ThickFrame(style))) {
      f.icon = true;
      f.rcIcon = RECT{f.rcCaption.left + 1, f.rcCaption.top + 1, f.rcCaption.left + 17, f.rcCaption.top + 17};
    }
  }
  return f;
}

// The left end of the button group: the gradient stops here and the caption text a little before
// it.
int ButtonsLeft(const FrameLayout& f)
{
  if (f.minmax) return f.rcMin.left;
  if (f.close) return f.rcClose.left;
  return f.rcCaption.right;
}

HFONT CaptionFont()
{
  static HFONT font =
    CreateFontA(-11, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "MS Sans Serif");
  return font;
}

void Fill(HDC hdc, int l, int t, int r, int b, int color)
{
  RECT rc = {l, t, r, b};
  FillRect(hdc, &rc, GetSysColorBrush(color));
}

// The caption bar: a left-to-right gradient from the caption colour to its gradient colour over the part
// left of `gradientRight`; under the buttons the gradient colour alone.
void FillCaption(HDC hdc, const RECT& cap, int gradientRight, bool active)
{
  COLORREF a = GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  COLORREF b = GetSysColor(active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION);
  // The clamp keeps the gradient inside the bar when the window is too narrow for its buttons.
  int width = std::clamp(gradientRight - cap.left, 0, int(cap.right - cap.left));
  auto mix = [&](int x) {
    // At least 1, so a single column does not divide by zero. With width 101, a channel going from
    // 0 to 200 is 200 * 50 / 100 = 100 at x = 50, and the last column, x = 100, reaches the end
    // colour exactly.
    int d = std::max(1, width - 1);
    return RGB(GetRValue(a) + (int(GetRValue(b)) - int(GetRValue(a))) * x / d,
               GetGValue(a) + (int(GetGValue(b)) - int(GetGValue(a))) * x / d,
               GetBValue(a) + (int(GetBValue(b)) - int(GetBValue(a))) * x / d);
  };
  // Columns of one colour are filled together.
  for (int x = 0; x < width;) {
    COLORREF c = mix(x);
    int end = x + 1;
    while (end < width && mix(end) == c) ++end;
    HBRUSH br = CreateSolidBrush(c);
    RECT r = {cap.left + x, cap.top, cap.left + end, cap.bottom};
    FillRect(hdc, &r, br);
    DeleteObject(br);
    x = end;
  }
  HBRUSH br = CreateSolidBrush(b);
  RECT rest = {cap.left + width, cap.top, cap.right, cap.bottom};
  FillRect(hdc, &rest, br);
  DeleteObject(br);
}

// The glyph of a caption button: 0 close, 1 maximise, 2 restore, 3 minimise.
void DrawGlyph(HDC hdc, const RECT& rc, int kind, int color)
{
  int w = rc.right - rc.left, h = rc.bottom - rc.top;
  int x = rc.left + (w - 8) / 2, y = rc.top + (h - 7) / 2;
  switch (kind) {
    case 0:
      // Two diagonals of two-pixel runs in an 8 by 7 box: they start at x and x + 6 and meet at x
      // + 3 in the middle row, i = 3.
      for (int i = 0; i < 7; ++i) {
        Fill(hdc, x + i, y + i, x + i + 2, y + i + 1, color);
        Fill(hdc, x + 6 - i, y + i, x + 8 - i, y + i + 1, color);
      }
      break;
    case 1:
      x = rc.left + (w - 9) / 2;
      y = rc.top + (h - 9) / 2;
      Fill(hdc, x, y, x + 9, y + 2, color);
      Fill(hdc, x, y + 8, x + 9, y + 9, color);
      Fill(hdc, x, y, x + 1, y + 9, color);
      Fill(hdc, x + 8, y, x + 9, y + 9, color);
      break;
    case 2:
      x = rc.left + (w - 9) / 2;
      y = rc.top + (h - 9) / 2;
      // Two overlapping 6 by 6 windows. The left side of the upper one stops at y + 3 and its
      // bottom starts at x + 6, so the part behind the lower one stays undrawn.
      Fill(hdc, x + 3, y, x + 9, y + 2, color);
      Fill(hdc, x + 8, y, x + 9, y + 6, color);
      Fill(hdc, x + 3, y, x + 4, y + 3, color);
      Fill(hdc, x + 6, y + 5, x + 9, y + 6, color);
      Fill(hdc, x, y + 3, x + 6, y + 5, color);
      Fill(hdc, x, y + 8, x + 6, y + 9, color);
      Fill(hdc, x, y + 3, x + 1, y + 9, color);
      Fill(hdc, x + 5, y + 3, x + 6, y + 9, color);
      break;
    case 3:
      x = rc.left + (w - 6) / 2 - 1;
      y = rc.top + h - 5;
      Fill(hdc, x, y, x + 6, y + 2, color);
      break;
  }
}

void DrawCaptionButton(HDC hdc, RECT rc, int kind, bool pressed, bool disabled)
{
  FillRect(hdc, &rc, GetSysColorBrush(COLOR_BTNFACE));
  RECT edge = rc;
  DrawEdge(hdc, &edge, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  if (pressed) OffsetRect(&rc, 1, 1);
  if (disabled) {
    // The light copy goes first, one pixel down and right, so that the grey glyph lies over it and
    // looks engraved.
    RECT shadow = rc;
    OffsetRect(&shadow, 1, 1);
    DrawGlyph(hdc, shadow, kind, COLOR_BTNHIGHLIGHT);
    DrawGlyph(hdc, rc, kind, COLOR_GRAYTEXT);
  } else {
    DrawGlyph(hdc, rc, kind, COLOR_BTNTEXT);
  }
}

// A small generic window picture, used when no icon is available or the icon cannot be drawn.
void DrawSmallIcon(HDC hdc, const RECT& rc)
{
  Fill(hdc, rc.left + 1, rc.top + 2, rc.right - 1, rc.bottom - 2, COLOR_WINDOW);
  Fill(hdc, rc.left + 1, rc.top + 2, rc.right - 1, rc.top + 5, COLOR_ACTIVECAPTION);
  RECT frame = {rc.left + 1, rc.top + 2, rc.right - 1, rc.bottom - 2};
  FrameRect(hdc, &frame, (HBRUSH)GetStockObject(BLACK_BRUSH));
}

// The window move, size or caption-button press in progress.
struct Tracker {
  HWND hwnd = nullptr;
  enum Mode { none, move, size, button } mode = none;
  int hit = 0;
  POINT start = {0, 0};
  RECT startRect = {};
  bool pressed = false;
} g_tracker;

RECT ToScreen(const Wnd* w, RECT rc)
{
  POINT o = WindowOrigin(w);
  OffsetRect(&rc, o.x, o.y);
  return rc;
}

bool PressedButton(const Wnd* w, int hit)
{
  return g_tracker.mode == Tracker::button && g_tracker.hwnd == w->hwnd && g_tracker.hit == hit &&
         g_tracker.pressed;
}

void RepaintFrame(Wnd* w)
{
  NcPaint(w, nullptr);
}

void EndTracking(bool notify)
{
  HWND h = g_tracker.hwnd;
  Tracker::Mode mode = g_tracker.mode;
  // Cleared before the repaint or message below: PressedButton must already be false for the
  // button to be drawn raised, and a WM_EXITSIZEMOVE handler finds no operation in progress.
  g_tracker = Tracker{};
  Wnd* w = FromHandle(h);
  if (!w) return;
  if (mode == Tracker::button)
    RepaintFrame(w);
  else if (notify && (mode == Tracker::move || mode == Tracker::size))
    Send(w, WM_EXITSIZEMOVE, 0, 0);
}

}  // namespace

const ORVA_NONCLIENT_HOOKS& NonClientHooks()
{
  return g_ncHooks;
}

// Takes the window rectangle in rc and leaves the client rectangle there. Example without menu,
// edges or scroll bars: {100, 50, 300, 200} with border 4 and caption bottom 22 becomes {4, 23,
// 196, 146} relative to the window, then {104, 73, 296, 196}.
void NcCalcSize(Wnd* w, RECT* rc)
{
  RECT win = *rc;
  FrameLayout f = Layout(w);
  RECT c = {0, 0, win.right - win.left, win.bottom - win.top};
  InflateRect(&c, -f.border, -f.border);
  // The extra pixel is the line that NcPaint draws under the caption.
  if (f.caption) c.top = f.rcCaption.bottom + 1;
  if (!(w->style & WS_MINIMIZE)) {
    // The order sets the nesting from outside in: menu bar, client or static edge, then scroll
    // bars. NcPaint relies on it when it draws the edge around client and scroll bars together.
    // The hooks need a handle, so they are skipped when the window has none.
    MenuBarCalcSize(w, &c);
    if (g_ncHooks.pfnCalcSize && w->hwnd) g_ncHooks.pfnCalcSize(w->hwnd, &c, ORVA_NC_STAGE_MENU);
    if (w->exStyle & WS_EX_CLIENTEDGE)
      InflateRect(&c, -GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
    if (w->exStyle & WS_EX_STATICEDGE) InflateRect(&c, -1, -1);
    if (g_ncHooks.pfnCalcSize && w->hwnd) g_ncHooks.pfnCalcSize(w->hwnd, &c, ORVA_NC_STAGE_SCROLL);
    if (w->hwnd) ScrollCalcSize(w->hwnd, &c);
  } else {
    // A minimised window has a client area of no height.
    c.bottom = c.top;
  }
  // A window smaller than its frame gets an empty client rectangle, not an inverted one.
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  OffsetRect(&c, win.left, win.top);
  *rc = c;
}

// The first match wins, so the order matters: client, menu bar, hook, scroll bars, caption
// buttons, border, and last the caption itself.
LRESULT NcHitTest(Wnd* w, POINT ptScreen)
{
  RECT rcWin = ScreenWindowRect(w);
  if (!PtInRect(&rcWin, ptScreen)) return HTNOWHERE;
  RECT rcCli = ScreenClientRect(w);
  if (PtInRect(&rcCli, ptScreen) && !(w->style & WS_MINIMIZE)) return HTCLIENT;
  if (MenuBarHitTest(w, ptScreen) == HTMENU) return HTMENU;
  if (g_ncHooks.pfnHitTest) {
    LRESULT r = g_ncHooks.pfnHitTest(w->hwnd, ptScreen);
    if (r != HTNOWHERE) return r;
  }
  if (LRESULT r = ScrollHitTest(w->hwnd, ptScreen); r != HTNOWHERE) return r;
  FrameLayout f = Layout(w);
  POINT p = {ptScreen.x - rcWin.left, ptScreen.y - rcWin.top};
  int width = rcWin.right - rcWin.left, height = rcWin.bottom - rcWin.top;
  if (f.caption) {
    if (f.close && PtInRect(&f.rcClose, p)) return HTCLOSE;
    if (f.minmax && PtInRect(&f.rcMax, p)) return HTMAXBUTTON;
    if (f.minmax && PtInRect(&f.rcMin, p)) return HTMINBUTTON;
  }
  bool inBorder = p.x < f.border || p.y < f.border || p.x >= width - f.border || p.y >= height - f.border;
  if (inBorder) {
    if (!ThickFrame(w->style) || (w->style & (WS_MINIMIZE | WS_MAXIMIZE))) return HTBORDER;
    // The length of a corner along the edges. With a caption height of 19 and a border of 4 it is
    // 23, so (10, 2) and (2, 10) both give HTTOPLEFT while (30, 2) gives HTTOP. Without it a
    // corner would be a target of 4 by 4 pixels.
    int k = GetSystemMetrics(SM_CYCAPTION) + f.border;
    bool nearLeft = p.x < k, nearRight = p.x >= width - k, nearTop = p.y < k, nearBottom = p.y >= height - k;
    if (p.y < f.border) return nearLeft ? HTTOPLEFT : nearRight ? HTTOPRIGHT : HTTOP;
    if (p.y >= height - f.border) return nearLeft ? HTBOTTOMLEFT : nearRight ? HTBOTTOMRIGHT : HTBOTTOM;
    if (p.x < f.border) return nearTop ? HTTOPLEFT : nearBottom ? HTBOTTOMLEFT : HTLEFT;
    return nearTop ? HTTOPRIGHT : nearBottom ? HTBOTTOMRIGHT : HTRIGHT;
  }
  if (f.caption && p.y < f.rcCaption.bottom) {
    if (f.icon && PtInRect(&f.rcIcon, p)) return HTSYSMENU;
    return HTCAPTION;
  }
  // What is left over, such as the line under the caption, counts as an inert border.
  return HTBORDER;
}

void NcPaint(Wnd* w, HRGN hrgn)
{
  if (!IsVisibleOnScreen(w)) return;
  int width = w->rcWindow.right - w->rcWindow.left, height = w->rcWindow.bottom - w->rcWindow.top;
  // Without a frame there is nothing to draw, unless a hook may want to paint.
  if (EqualRect(&w->rcWindow, &w->rcClient) && !g_ncHooks.pfnPaint) return;
  HDC hdc = GetDCEx(w->hwnd, nullptr, DCX_WINDOW);
  if (!hdc) return;
  RECT cli = w->rcClient;
  OffsetRect(&cli, -w->rcWindow.left, -w->rcWindow.top);
  // The client area is cut out of the clip region, so frame drawing cannot overwrite the window's
  // contents.
  ExcludeClipRect(hdc, cli.left, cli.top, cli.right, cli.bottom);
  FrameLayout f = Layout(w);
  RECT rc = {0, 0, width, height};
  bool active = w->activeFrame;
  if (ThickFrame(w->style)) {
    DrawEdge(hdc, &rc, EDGE_RAISED, BF_RECT | BF_ADJUST);
    HBRUSH border = GetSysColorBrush(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
    // The raised edge already took two pixels and BF_ADJUST moved rc inside it, so a border of 4
    // needs two more rings, i = 2 and 3.
    for (int i = 2; i < f.border; ++i) {
      FrameRect(hdc, &rc, border);
      InflateRect(&rc, -1, -1);
    }
  } else if (DialogFrame(w->style, w->exStyle)) {
    DrawEdge(hdc, &rc, EDGE_RAISED, BF_RECT | BF_ADJUST);
    for (int i = 2; i < f.border; ++i) {
      FrameRect(hdc, &rc, GetSysColorBrush(COLOR_BTNFACE));
      InflateRect(&rc, -1, -1);
    }
  } else if (w->style & WS_BORDER) {
    FrameRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
  }
  if (f.caption) {
    RECT cap = f.rcCaption;
    FillCaption(hdc, cap, ButtonsLeft(f), active);
    Fill(hdc, cap.left, cap.bottom, cap.right, cap.bottom + 1, COLOR_BTNFACE);
    if (f.icon) {
      // The window's small icon, else its class's (small, then large, drawn small).
      HICON icon = (HICON)SendMessageA(w->hwnd, WM_GETICON, ICON_SMALL2, 0);
      int cx = GetSystemMetrics(SM_CXSMICON), cy = GetSystemMetrics(SM_CYSMICON);
      if (!icon || !DrawIconImage(hdc, f.rcIcon.left, f.rcIcon.top, icon, cx, cy))
        DrawSmallIcon(hdc, f.rcIcon);
    }
    // The text is centred a pixel low in the bar.
    RECT text = {cap.left + (f.icon ? 20 : 2), cap.top + 1, ButtonsLeft(f) - 3, cap.bottom + 1};
    HGDIOBJ oldFont = SelectObject(hdc, CaptionFont());
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    // In a narrow window the space between icon and buttons can be zero or negative; the text is
    // then left out.
    if (text.right > text.left)
      DrawTextA(hdc, w->text.c_str(), int(w->text.size()), &text,
                DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(hdc, oldFont);
    if (f.minmax) {
      bool max = (w->style & WS_MAXIMIZE) != 0, min = (w->style & WS_MINIMIZE) != 0;
      // A button shows the restore glyph while its own state is in force: minimise on a minimised
      // window, maximise on a maximised one.
      DrawCaptionButton(hdc, f.rcMin, min ? 2 : 3, PressedButton(w, HTMINBUTTON),
                        !(w->style & WS_MINIMIZEBOX));
      DrawCaptionButton(hdc, f.rcMax, max ? 2 : 1, PressedButton(w, HTMAXBUTTON),
                        !(w->style & WS_MAXIMIZEBOX));
    }
    if (f.close)
      DrawCaptionButton(hdc, f.rcClose, 0, PressedButton(w, HTCLOSE), (w->cls->style & CS_NOCLOSE) != 0);
  }
  if (!(w->style & WS_MINIMIZE)) {
    MenuBarPaint(w, hdc);
    if (g_ncHooks.pfnPaint) g_ncHooks.pfnPaint(w->hwnd, hdc);
    ScrollPaint(w->hwnd, hdc);
    // The edges go around the client and its scroll bars.
    RECT edge = cli;
    // rcClient ends before the scroll bars, so their size is added back before the edge is put
    // around both.
    if (w->style & WS_VSCROLL) edge.right += GetSystemMetrics(SM_CXVSCROLL);
    if (w->style & WS_HSCROLL) edge.bottom += GetSystemMetrics(SM_CYHSCROLL);
    if (w->exStyle & WS_EX_CLIENTEDGE) {
      InflateRect(&edge, GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE));
      DrawEdge(hdc, &edge, EDGE_SUNKEN, BF_RECT);
    } else if (w->exStyle & WS_EX_STATICEDGE) {
      InflateRect(&edge, 1, 1);
      DrawEdge(hdc, &edge, BDR_SUNKENOUTER, BF_RECT);
    }
  }
  ReleaseDC(w->hwnd, hdc);
}

void NcActivate(Wnd* w, bool active)
{
  if (w->activeFrame == active) return;
  w->activeFrame = active;
  if ((w->style & WS_CAPTION) == WS_CAPTION) NcPaint(w, nullptr);
}

// Serves two kinds of call. For mouse messages, hit is a hit-test code; for WM_SYSCOMMAND it is
// the command, with the edge or HTCAPTION in its low four bits. A press on the caption or a sizing
// edge is sent to the window as WM_SYSCOMMAND, so its procedure can see or refuse it, and tracking
// starts in the branch for that message.
LRESULT NcButtonDown(Wnd* w, UINT msg, WPARAM hit, POINT pt)
{
  HWND hwnd = w->hwnd;
  // A double click on the caption or the system menu is a command; elsewhere it is another press.
  if (msg == WM_NCLBUTTONDBLCLK && (hit == HTCAPTION || hit == HTSYSMENU)) {
    if (hit == HTCAPTION && ((w->style & WS_MAXIMIZEBOX) || (w->style & WS_MINIMIZE)))
      PostMessageA(hwnd, WM_SYSCOMMAND, (w->style & (WS_MAXIMIZE | WS_MINIMIZE)) ? SC_RESTORE : SC_MAXIMIZE,
                   MAKELPARAM(pt.x, pt.y));
    else if (hit == HTSYSMENU)
      PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, MAKELPARAM(pt.x, pt.y));
    return 0;
  }
  if (msg == WM_SYSCOMMAND) {
    // SC_MOVE / SC_SIZE by mouse: only while the left button is held.
    if (GetKeyState(VK_LBUTTON) >= 0 || TrackerActive()) return 0;
    UINT cmd = UINT(hit & 0xFFF0);
    g_tracker = Tracker{};
    g_tracker.hwnd = hwnd;
    g_tracker.mode = cmd == SC_MOVE ? Tracker::move : Tracker::size;
    // Undoes the coding used for the sizing edges below. HTBOTTOMRIGHT, 17, is sent as SC_SIZE +
    // 8, and 8 + 10 - 1 gives 17 again.
    g_tracker.hit = cmd == SC_MOVE ? HTCAPTION : int(hit & 0x0F) + HTLEFT - 1;
    GetCursorPos(&g_tracker.start);
    g_tracker.startRect = w->rcWindow;
    // Sent after the tracker is filled, so a handler already finds the operation in progress.
    Send(w, WM_ENTERSIZEMOVE, 0, 0);
    return 0;
  }
  if (hit == HTMENU && MenuBarButtonDown(w, hit, pt)) return 0;
  if (g_ncHooks.pfnButtonDown && g_ncHooks.pfnButtonDown(hwnd, hit, pt)) return 0;
  if (ScrollButtonDown(hwnd, hit, pt)) return 0;
  switch (hit) {
    case HTCAPTION:
      if (!(w->style & WS_MAXIMIZE))
        SendMessageA(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, MAKELPARAM(pt.x, pt.y));
      return 0;
    case HTLEFT:
    case HTRIGHT:
    case HTTOP:
    case HTTOPLEFT:
    case HTTOPRIGHT:
    case HTBOTTOM:
    case HTBOTTOMLEFT:
    case HTBOTTOMRIGHT:
      if (ThickFrame(w->style) && !(w->style & (WS_MAXIMIZE | WS_MINIMIZE)))
        SendMessageA(hwnd, WM_SYSCOMMAND, SC_SIZE + (hit - HTLEFT + 1), MAKELPARAM(pt.x, pt.y));
      return 0;
    case HTCLOSE:
    case HTMAXBUTTON:
    case HTMINBUTTON: {
      if (hit == HTMAXBUTTON && !(w->style & WS_MAXIMIZEBOX)) return 0;
      if (hit == HTMINBUTTON && !(w->style & WS_MINIMIZEBOX)) return 0;
      if (hit == HTCLOSE && (w->cls->style & CS_NOCLOSE)) return 0;
      // The press only arms the button. The command is made by TrackerInput on release, so the
      // user can still slide off and let go.
      g_tracker = Tracker{};
      g_tracker.hwnd = hwnd;
      g_tracker.mode = Tracker::button;
      g_tracker.hit = int(hit);
      g_tracker.pressed = true;
      RepaintFrame(w);
      return 0;
    }
    default:
      return 0;
  }
}

// Also drops an operation whose window has been destroyed, so the mouse does not stay captured by
// it.
bool TrackerActive()
{
  if (g_tracker.mode != Tracker::none && !FromHandle(g_tracker.hwnd)) g_tracker = Tracker{};
  return g_tracker.mode != Tracker::none;
}

// Returns true when the event was used up by the operation, false when its window no longer
// exists.
bool TrackerInput(UINT msg, POINT pt, MSG* pMsg)
{
  Wnd* w = FromHandle(g_tracker.hwnd);
  if (!w) {
    g_tracker = Tracker{};
    return false;
  }
  bool up = msg == WM_LBUTTONUP;
  if (msg != WM_MOUSEMOVE && !up) return true;  // other buttons are ignored while tracking
  if (g_tracker.mode == Tracker::button) {
    FrameLayout f = Layout(w);
    RECT rc = ToScreen(w, g_tracker.hit == HTCLOSE       ? f.rcClose
                          : g_tracker.hit == HTMAXBUTTON ? f.rcMax
                                                         : f.rcMin);
    bool inside = PtInRect(&rc, pt) != 0;
    if (up) {
      int hit = g_tracker.hit;
      // The handle is saved and looked up again because EndTracking repaints, which sends
      // WM_GETICON to the window, and its procedure may destroy it.
      HWND h = w->hwnd;
      EndTracking(false);
      if (inside) {
        Wnd* again = FromHandle(h);
        WPARAM cmd = hit == HTCLOSE ? SC_CLOSE
                     : hit == HTMINBUTTON
                       ? ((again && (again->style & WS_MINIMIZE)) ? SC_RESTORE : SC_MINIMIZE)
                       : ((again && (again->style & (WS_MAXIMIZE | WS_MINIMIZE))) ? SC_RESTORE : SC_MAXIMIZE);
        *pMsg = MSG{h, WM_SYSCOMMAND, cmd, MAKELPARAM(pt.x, pt.y), GetTickCount(), pt};
      }
      return true;
    }
    // Sliding off raises the button and sliding back presses it again; repainting just on a change
    // avoids flicker.
    if (inside != g_tracker.pressed) {
      g_tracker.pressed = inside;
      RepaintFrame(w);
    }
    return true;
  }
  int dx = pt.x - g_tracker.start.x, dy = pt.y - g_tracker.start.y;
  RECT r = g_tracker.startRect;
  if (g_tracker.mode == Tracker::move) {
    SetPos(w, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    MINMAXINFO mmi = {};
    GetMinMax(w, &mmi);
    int hit = g_tracker.hit;
    bool left = hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT;
    bool right = hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT;
    bool top = hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT;
    bool bottom = hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT;
    // Each dragged edge is limited against the opposite one, which stays put. From left 100 and
    // right 300 with a minimum width of 120, dx = 150 gives min(250, 180) = 180, so the window
    // stops shrinking instead of being pushed along.
    if (left) r.left = std::min<LONG>(r.left + dx, r.right - mmi.ptMinTrackSize.x);
    if (right) r.right = std::max<LONG>(r.right + dx, r.left + mmi.ptMinTrackSize.x);
    if (top) r.top = std::min<LONG>(r.top + dy, r.bottom - mmi.ptMinTrackSize.y);
    if (bottom) r.bottom = std::max<LONG>(r.bottom + dy, r.top + mmi.ptMinTrackSize.y);
    // The handle is checked again after GetMinMax, before w is used for the new position.
    if (FromHandle(g_tracker.hwnd))
      SetPos(w, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The position of the release is applied first, so the window ends where the button went up.
  if (up) EndTracking(true);
  return true;
}

// Puts a moved or sized window back to its rectangle at the press. A pressed caption button is
// just released, without a command.
void TrackerCancel()
{
  if (g_tracker.mode == Tracker::none) return;
  Wnd* w = FromHandle(g_tracker.hwnd);
  if (w && (g_tracker.mode == Tracker::move || g_tracker.mode == Tracker::size)) {
    RECT r = g_tracker.startRect;
    SetPos(w, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  EndTracking(true);
}

}  // namespace user

using namespace user;

// The table is copied, so the caller need not keep it, but a new call replaces all hooks at once.
// Null entries are allowed, as each is tested before use.
void OrvaSetNonClientHooks(const ORVA_NONCLIENT_HOOKS& hooks)
{
  g_ncHooks = hooks;
}

BOOL OrvaGetCaptionRect(HWND hWnd, LPRECT lprc)
{
  Wnd* w = FromHandle(hWnd);
  if (!w || !lprc) return FALSE;
  FrameLayout f = Layout(w);
  if (!f.caption) {
    // Without a caption the rectangle is emptied as well as FALSE returned; with an unknown window
    // it is left as it was.
    SetRectEmpty(lprc);
    return FALSE;
  }
  *lprc = ToScreen(w, f.rcCaption);
  return TRUE;
}

// Gives the rectangle in screen coordinates, also for a button that is shown disabled. On FALSE
// the rectangle is left unchanged.
BOOL OrvaGetCaptionButtonRect(HWND hWnd, int nHitTest, LPRECT lprc)
{
  Wnd* w = FromHandle(hWnd);
  if (!w || !lprc) return FALSE;
  FrameLayout f = Layout(w);
  if (nHitTest == HTCLOSE && f.close)
    *lprc = ToScreen(w, f.rcClose);
  else if (nHitTest == HTMAXBUTTON && f.minmax)
    *lprc = ToScreen(w, f.rcMax);
  else if (nHitTest == HTMINBUTTON && f.minmax)
    *lprc = ToScreen(w, f.rcMin);
  else
    return FALSE;
  return TRUE;
}
