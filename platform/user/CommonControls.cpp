/*
 * Implements the window procedures of the up-down, trackbar, progress bar, tab and tooltip
 * controls. A procedure looks up the state struct of its window, offers the message to the
 * painting helper and then answers the rest in a switch. Input changes the state, repaints, and
 * reaches the parent as WM_NOTIFY, WM_HSCROLL or WM_VSCROLL; these are sent, so the parent's code
 * runs before the helper goes on. The state is freed at WM_NCDESTROY and must not be touched
 * later. Tooltips follow the mouse through relayed messages and timers, and share one global that
 * names the tip on screen.
 */
#include "platform/user/ControlsPrivate.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace user {

namespace {

// Fills the header and sends it to the parent, returning the parent's answer. Callers that ask for
// permission take non-zero as a refusal, so a control without a parent, which gets 0, goes ahead.
// The header may be the first member of a larger struct, as in Step.
LRESULT NotifyCode(HWND h, UINT code, NMHDR* hdr)
{
  hdr->hwndFrom = h;
  hdr->idFrom = UINT_PTR(GetDlgCtrlID(h));
  hdr->code = code;
  HWND parent = GetParent(h);
  return parent ? SendMessageA(parent, WM_NOTIFY, hdr->idFrom, (LPARAM)hdr) : 0;
}

// Returns the font that was selected before; callers select it back before they release the DC.
HFONT SelectCtlFont(HDC hdc, HFONT f)
{
  return (HFONT)SelectObject(hdc, FontOf(f));
}

// ---- up-down

struct UpDownState {
  int lower = 100, upper = 0;  // the default range runs backwards
  int pos = 0;
  HWND buddy = nullptr;
  // Pairs of seconds held and step size, in rising order of seconds, because Step takes the last
  // pair whose time has passed.
  std::vector<UDACCEL> accel{{0, 1}, {2, 5}, {5, 20}};
  int base = 10;
  int pressed = 0;  // +1 up, -1 down
  DWORD pressTick = 0;
  HWND keyField = nullptr;  // the field whose arrow keys step this control
};

bool Horizontal(HWND h)
{
  return (StyleOf(h) & UDS_HORZ) != 0;
}

// Writes the position into the buddy, with UDS_SETBUDDYINT only. Base 16 gives text such as 0x1F;
// base 10 gets a comma between groups of three digits unless UDS_NOTHOUSANDS is set.
void UpdateBuddy(HWND h, UpDownState* s)
{
  if (!s->buddy || !(StyleOf(h) & UDS_SETBUDDYINT)) return;
  char text[32];
  if (s->base == 16) {
    std::snprintf(text, sizeof text, "0x%X", unsigned(s->pos));
  } else {
    std::snprintf(text, sizeof text, "%d", s->pos);
    if (!(StyleOf(h) & UDS_NOTHOUSANDS)) {
      std::string digits = text, out;
      // The sign is taken off before grouping, since it would count as a digit: -123 would come
      // out as -,123.
      bool neg = digits[0] == '-';
      if (neg) digits.erase(0, 1);
      for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the number of digits left is a multiple of three: for 1234567 that
        // is at i = 1 (six left) and i = 4 (three left), giving 1,234,567.
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
      }
      std::snprintf(text, sizeof text, "%s%s", neg ? "-" : "", out.c_str());
    }
  }
  SetWindowTextA(s->buddy, text);
}

// Reads the position back from the buddy's text; FALSE when it is not a number.
bool ReadBuddy(HWND h, UpDownState* s)
{
  // Without a buddy that shows the number, the stored position is the answer and counts as valid.
  if (!s->buddy || !(StyleOf(h) & UDS_SETBUDDYINT)) return true;
  char text[64];
  GetWindowTextA(s->buddy, text, sizeof text);
  // Commas are dropped because UpdateBuddy puts them in; the 0x prefix may stay, as strtol accepts
  // it in base 16.
  std::string digits;
  for (const char* p = text; *p; ++p)
    if (*p != ',') digits += *p;
  char* end = nullptr;
  long v = std::strtol(digits.c_str(), &end, s->base == 16 ? 16 : 10);
  // The empty text needs its own test: strtol would return 0 with its end at the terminator, which
  // looks like a good number. On failure the old position stays.
  if (digits.empty() || (end && *end)) return false;
  // The range may run backwards (lower 100, upper 0 by default), and std::clamp needs its bounds
  // in order.
  int lo = std::min(s->lower, s->upper), hi = std::max(s->lower, s->upper);
  s->pos = std::clamp(int(v), lo, hi);
  return true;
}

// With UDS_ARROWKEYS the Up and Down keys of the field beside the arrows step them: the buddy's, or
// without a buddy the field just before the control (where the arrows sit).
void BindArrowKeys(HWND h, UpDownState* s)
{
  if (!(StyleOf(h) & UDS_ARROWKEYS)) return;
  HWND field = s->buddy ? s->buddy : GetWindow(h, GW_HWNDPREV);
  // The old field's property is removed only while it still names this control, since another
  // up-down may have claimed the field in the meantime. IsWindow covers a field that was destroyed
  // first.
  if (s->keyField && s->keyField != field && IsWindow(s->keyField) &&
      GetPropA(s->keyField, kArrowSpinProp) == h)
    RemovePropA(s->keyField, kArrowSpinProp);
  s->keyField = field;
  if (field) SetPropA(field, kArrowSpinProp, HANDLE(h));
}

// Releases the field under the same conditions as BindArrowKeys. Without this the field would keep
// the handle of a destroyed control in its property.
void UnbindArrowKeys(HWND h, UpDownState* s)
{
  if (s->keyField && IsWindow(s->keyField) && GetPropA(s->keyField, kArrowSpinProp) == h)
    RemovePropA(s->keyField, kArrowSpinProp);
  s->keyField = nullptr;
}

// Makes a window the buddy, rebinds the arrow keys to it and, with an alignment style, divides the
// buddy's rectangle between the two windows. A null buddy detaches the old one and moves nothing;
// the keys then go to the field before the control, if there is one.
void Attach(HWND h, UpDownState* s, HWND buddy)
{
  s->buddy = buddy;
  BindArrowKeys(h, s);
  if (!buddy) return;
  DWORD style = StyleOf(h);
  if (style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
    HWND parent = GetParent(h);
    RECT br;
    GetWindowRect(buddy, &br);
    POINT tl = {br.left, br.top};
    // MoveWindow takes the parent's client coordinates for a child, while GetWindowRect gives
    // screen coordinates.
    ScreenToClient(parent, &tl);
    int bw = br.right - br.left, bh = br.bottom - br.top;
    RECT me;
    GetWindowRect(h, &me);
    int w = me.right - me.left;
    // A control created without a width gets that of a vertical scroll bar.
    if (w <= 0) w = GetSystemMetrics(SM_CXVSCROLL);
    // The arrows sit over the buddy's edge, which shrinks to make room.
    if (style & UDS_ALIGNRIGHT) {
      // The two overlap by two pixels. With a buddy 100 wide and arrows 16 wide, the buddy becomes
      // 86 wide and the arrows take 84 to 100, so the pair fills the old rectangle.
      MoveWindow(buddy, tl.x, tl.y, bw - w + 2, bh, TRUE);
      MoveWindow(h, tl.x + bw - w, tl.y, w, bh, TRUE);
    } else {
      MoveWindow(buddy, tl.x + w - 2, tl.y, bw - w + 2, bh, TRUE);
      MoveWindow(h, tl.x, tl.y, w, bh, TRUE);
    }
  }
}

// Moves the position by one step, with dir +1 for the up or right arrow and -1 for the other. It
// rereads the buddy first so that a typed number counts, asks the parent, applies the range, and
// then reports the result as a scroll message, even when the position stayed the same.
void Step(HWND h, UpDownState* s, int dir)
{
  ReadBuddy(h, s);
  // The unsigned difference stays right when the tick count wraps round to zero.
  DWORD elapsed = (GetTickCount() - s->pressTick) / 1000;
  int inc = 1;
  for (const UDACCEL& a : s->accel)
    if (elapsed >= a.nSec) inc = int(a.nInc);
  // Up means towards upper. In the default range of 100 to 0, the up arrow therefore takes
  // position 5 to 4.
  if (s->upper < s->lower) dir = -dir;
  NMUPDOWN nm = {};
  nm.iPos = s->pos;
  nm.iDelta = dir * inc;
  // The parent may refuse with a non-zero answer or change iDelta, which is why the next position
  // is computed from nm and not from inc.
  if (NotifyCode(h, UDN_DELTAPOS, &nm.hdr)) return;
  // The parent may have destroyed the control while answering; its state would be gone with it.
  if (!IsWindow(h)) return;
  int lo = std::min(s->lower, s->upper), hi = std::max(s->lower, s->upper);
  int next = s->pos + nm.iDelta;
  // Going past an end stops there or, with UDS_WRAP, jumps to the opposite end, however large the
  // step was: in 0 to 10, 9 plus 5 gives 0, not 3.
  if (next > hi) next = (StyleOf(h) & UDS_WRAP) ? lo : hi;
  if (next < lo) next = (StyleOf(h) & UDS_WRAP) ? hi : lo;
  if (next != s->pos) {
    s->pos = next;
    UpdateBuddy(h, s);
  }
  HWND parent = GetParent(h);
  if (parent)
    SendMessageA(parent, Horizontal(h) ? WM_HSCROLL : WM_VSCROLL,
                 MAKEWPARAM(SB_THUMBPOSITION, s->pos & 0xFFFF), (LPARAM)h);
}

// Draws two buttons, the pressed one sunken. Up is the top half, or the right half of a horizontal
// control; the button-down handler splits the client area at the same middle, so the two must
// change together.
void PaintUpDown(HWND h, UpDownState* s, HDC hdc)
{
  RECT rc;
  GetClientRect(h, &rc);
  bool enabled = IsWindowEnabled(h) != 0;
  RECT a = rc, b = rc;
  if (Horizontal(h)) {
    a.right = b.left = rc.right / 2;
    DrawButtonFace(hdc, a, s->pressed == -1);
    DrawButtonFace(hdc, b, s->pressed == 1);
    DrawArrow(hdc, a, 2, enabled);
    DrawArrow(hdc, b, 3, enabled);
  } else {
    a.bottom = b.top = rc.bottom / 2;
    DrawButtonFace(hdc, a, s->pressed == 1);
    DrawButtonFace(hdc, b, s->pressed == -1);
    DrawArrow(hdc, a, 0, enabled);
    DrawArrow(hdc, b, 1, enabled);
  }
}

// ---- trackbar

struct TrackState {
  int min = 0, max = 100, pos = 0;
  int page = 20, line = 1, ticFreq = 1;
  bool dragging = false;
  // Distance from the thumb's leading edge to the point where the mouse took hold of it.
  int grab = 0;
  bool focus = false;
};

bool Vertical(HWND h)
{
  return (StyleOf(h) & TBS_VERT) != 0;
}

// The channel and thumb rectangles.
void TrackLayout(HWND h, TrackState* s, RECT* channel, RECT* thumb)
{
  RECT rc;
  GetClientRect(h, &rc);
  // The thumb is 11 pixels long along the track. PaintTrack and TrackDrag use the same 11 as a
  // plain number, so a change here must be made there too.
  const int thumbLong = 21, thumbShort = 11;
  if (!Vertical(h)) {
    int cy = std::min(int(rc.bottom) / 2, 12);
    // The channel's four rows end at the thumb's middle row.
    *channel = RECT{rc.left + 8, cy - 3, rc.right - 8, cy + 1};
    // The thumb's leading edge travels over the channel less the thumb's own length. A client
    // width of 127 gives a channel from 8 to 119 and a span of 100; in a range of 0 to 100,
    // position 25 puts the thumb at 33. The product is formed in 64 bits so that large ranges do
    // not overflow, and an empty range leaves the thumb at the start.
    int span = channel->right - channel->left - thumbShort;
    int x =
      channel->left + (s->max > s->min ? int((long long)span * (s->pos - s->min) / (s->max - s->min)) : 0);
    *thumb = RECT{x, cy - thumbLong / 2, x + thumbShort, cy - thumbLong / 2 + thumbLong};
  } else {
    int cx = std::min(int(rc.right) / 2, 12);
    *channel = RECT{cx - 2, rc.top + 8, cx + 2, rc.bottom - 8};
    int span = channel->bottom - channel->top - thumbShort;
    int y =
      channel->top + (s->max > s->min ? int((long long)span * (s->pos - s->min) / (s->max - s->min)) : 0);
    *thumb = RECT{cx - thumbLong / 2, y, cx - thumbLong / 2 + thumbLong, y + thumbShort};
  }
}

// Reports to the parent as a scroll message. The position travels only with the two thumb codes,
// and only its low 16 bits; for other codes or larger values the parent has to ask with
// TBM_GETPOS.
void TrackNotify(HWND h, TrackState* s, int code)
{
  HWND parent = GetParent(h);
  if (parent)
    SendMessageA(
      parent, Vertical(h) ? WM_VSCROLL : WM_HSCROLL,
      MAKEWPARAM(code, (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? (s->pos & 0xFFFF) : 0),
      (LPARAM)h);
}

// Stores a position held within the range and repaints on a change. It sends no notification, so
// that messages from the program stay silent; input handlers call TrackNotify themselves.
void TrackSet(HWND h, TrackState* s, int pos)
{
  // A new minimum can lie above the old maximum until the maximum is set too. The inner max keeps
  // the bounds in order for std::clamp: with minimum 200 and maximum 100 the position becomes 200.
  pos = std::clamp(pos, s->min, std::max(s->min, s->max));
  if (pos != s->pos) {
    s->pos = pos;
    InvalidateRect(h, nullptr, TRUE);
  }
}

void PaintTrack(HWND h, TrackState* s, HDC hdc)
{
  RECT rc;
  GetClientRect(h, &rc);
  FillRect(hdc, &rc, ControlBrush(h, hdc, WM_CTLCOLORSTATIC));
  RECT channel, thumb;
  TrackLayout(h, s, &channel, &thumb);
  DrawEdge(hdc, &channel, EDGE_SUNKEN, BF_RECT);
  if (!(StyleOf(h) & TBS_NOTICKS) && s->max > s->min && s->ticFreq > 0) {
    int count = (s->max - s->min) / s->ticFreq;
    // No more than 201 ticks are drawn, which bounds the work for a wide range with a small
    // frequency.
    for (int i = 0; i <= count && i <= 200; ++i) {
      int v = s->min + i * s->ticFreq;
      bool end = i == 0 || v == s->max;  // the end ticks are longer
      if (!Vertical(h)) {
        int span = channel.right - channel.left - 11;
        // Five pixels is the middle of the 11-pixel thumb, so a tick lies under the thumb's centre
        // when the position equals its value.
        int x = channel.left + 5 + int((long long)span * (v - s->min) / (s->max - s->min));
        FillSys(hdc, x, thumb.bottom + 2, x + 1, thumb.bottom + (end ? 6 : 5), COLOR_BTNTEXT);
      } else {
        int span = channel.bottom - channel.top - 11;
        int y = channel.top + 5 + int((long long)span * (v - s->min) / (s->max - s->min));
        FillSys(hdc, thumb.right + 2, y, thumb.right + (end ? 6 : 5), y + 1, COLOR_BTNTEXT);
      }
    }
  }
  if (!(StyleOf(h) & TBS_NOTHUMB)) {
    if (Vertical(h) || (StyleOf(h) & (TBS_BOTH | TBS_TOP))) {
      DrawButtonFace(hdc, thumb, false);
    } else {
      // Pointing down at the ticks.
      int l = thumb.left, t = thumb.top, r = thumb.right - 1, b = thumb.bottom - 1, mid = (l + r) / 2;
      // The two lower edges slope at 45 degrees, so the point is half as tall as the thumb is
      // wide. With l = 0 and t = 0, r is 10, b is 20, mid is 5 and the shoulder is at 15.
      int shoulder = b - (r - l) / 2;
      POINT shape[5] = {{l, t}, {r, t}, {r, shoulder}, {mid, b}, {l, shoulder}};
      HGDIOBJ oldBrush = SelectObject(hdc, GetSysColorBrush(COLOR_BTNFACE));
      HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(NULL_PEN));
      Polygon(hdc, shape, 5);
      auto line = [&](int color, POINT a, POINT c, POINT d) {
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(color));
        SelectObject(hdc, pen);
        MoveToEx(hdc, a.x, a.y, nullptr);
        LineTo(hdc, c.x, c.y);
        LineTo(hdc, d.x, d.y);
        // The pen is taken out of the DC before it is deleted, because a selected pen must not be
        // deleted.
        SelectObject(hdc, GetStockObject(NULL_PEN));
        DeleteObject(pen);
      };
      line(COLOR_BTNHIGHLIGHT, POINT{l, shoulder}, POINT{l, t}, POINT{r, t});
      line(COLOR_BTNHIGHLIGHT, POINT{l, shoulder}, POINT{mid, b}, POINT{mid, b});
      // A light line inside the white ones.
      line(COLOR_3DLIGHT, POINT{l + 1, shoulder}, POINT{l + 1, t + 1}, POINT{r - 1, t + 1});
      line(COLOR_3DLIGHT, POINT{l + 1, shoulder}, POINT{mid, b - 1}, POINT{mid, b - 1});
      line(COLOR_3DDKSHADOW, POINT{r, t}, POINT{r, shoulder}, POINT{mid, b});
      line(COLOR_BTNSHADOW, POINT{r - 1, t + 1}, POINT{r - 1, shoulder}, POINT{mid, b - 1});
      // The lines stop short of their ends: the point's last two rows.
      SetPixelV(hdc, mid, b - 1, GetSysColor(COLOR_BTNSHADOW));
      SetPixelV(hdc, mid, b, GetSysColor(COLOR_3DDKSHADOW));
      SelectObject(hdc, oldBrush);
      SelectObject(hdc, oldPen);
    }
  }
  if (s->focus) {
    RECT f = rc;
    DrawFocusRect(hdc, &f);
  }
}

// ---- progress bar

struct ProgressState {
  int min = 0, max = 100, pos = 0, step = 10;
  COLORREF bar = CLR_DEFAULT;
};

void PaintProgress(HWND h, ProgressState* s, HDC hdc)
{
  RECT rc;
  GetClientRect(h, &rc);
  FillSys(hdc, rc, COLOR_BTNFACE);
  DrawEdge(hdc, &rc, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  InflateRect(&rc, -1, -1);
  // An empty range shows the bare frame; this also keeps the division below from dividing by zero.
  if (s->max <= s->min) return;
  bool vert = (StyleOf(h) & PBS_VERTICAL) != 0;
  int length = vert ? rc.bottom - rc.top : rc.right - rc.left;
  // Pixels filled along the bar, computed in 64 bits: a length of 200 at position 30 of 0 to 100
  // gives 60.
  int filled = int((long long)length * (std::clamp(s->pos, s->min, s->max) - s->min) / (s->max - s->min));
  HBRUSH brush = s->bar == CLR_DEFAULT ? GetSysColorBrush(COLOR_HIGHLIGHT) : CreateSolidBrush(s->bar);
  if (StyleOf(h) & PBS_SMOOTH) {
    RECT r = vert ? RECT{rc.left, rc.bottom - filled, rc.right, rc.bottom}
                  : RECT{rc.left, rc.top, rc.left + filled, rc.bottom};
    FillRect(hdc, &r, brush);
  } else {
    // A block is two thirds of the bar's thickness long, followed by a gap of two. A thickness of
    // 15 gives blocks of 10 that start at 0, 12, 24 and so on. A block that starts before the
    // filled length is drawn whole: with 30 filled, the third runs from 24 to 34, cut only at the
    // end of the bar.
    int block = std::max(2, ((vert ? rc.right - rc.left : rc.bottom - rc.top) * 2) / 3);
    for (int at = 0; at < filled; at += block + 2) {
      int end = std::min(at + block, length);
      RECT r = vert ? RECT{rc.left, rc.bottom - end, rc.right, rc.bottom - at}
                    : RECT{rc.left + at, rc.top, rc.left + end, rc.bottom};
      FillRect(hdc, &r, brush);
    }
  }
  // Only a brush created here is deleted; the system colour brush belongs to the system.
  if (s->bar != CLR_DEFAULT) DeleteObject(brush);
}

// ---- tab control

struct TabItem {
  std::string text;
  LPARAM param = 0;
  int image = -1;
};

struct TabState {
  std::vector<TabItem> items;
  // Index of the selected tab, -1 when there is none.
  int cur = -1;
  bool focus = false;
  HFONT font = nullptr;
};

// Height of a tab: the font's text height plus 5, with 13 standing in when the font reports no
// height. Tab rectangles, the page frame and TCM_ADJUSTRECT are built on it, so they stay in step
// after a font change.
int TabHeight(HWND h, TabState* s)
{
  HDC hdc = GetDC(h);
  HFONT old = SelectCtlFont(hdc, s->font);
  TEXTMETRICA tm = {};
  GetTextMetricsA(hdc, &tm);
  SelectObject(hdc, old);
  ReleaseDC(h, hdc);
  return (tm.tmHeight > 0 ? tm.tmHeight : 13) + 5;
}

// Lays the tabs out in one row in client coordinates, measured afresh from the text and font at
// each call. Painting, mouse hits and TCM_GETITEMRECT share the result. These are the unselected
// sizes; PaintTab enlarges the selected tab only while drawing.
std::vector<RECT> TabRects(HWND h, TabState* s)
{
  std::vector<RECT> rects;
  HDC hdc = GetDC(h);
  HFONT old = SelectCtlFont(hdc, s->font);
  // The row starts two pixels in and down, which is the room the selected tab needs to grow to the
  // left and upwards.
  int x = 2, th = TabHeight(h, s);
  for (const TabItem& it : s->items) {
    SIZE sz = {};
    GetTextExtentPoint32A(hdc, it.text.c_str(), int(it.text.size()), &sz);
    // Texts 30 and 5 pixels wide give tabs 42 and 20 wide, from 2 to 44 and from 44 to 64.
    int w = std::max(int(sz.cx) + 12, 20);
    rects.push_back(RECT{x, 2, x + w, 2 + th});
    x += w;
  }
  SelectObject(hdc, old);
  ReleaseDC(h, hdc);
  return rects;
}

// Selects a tab on behalf of the user. An index out of range is ignored, so the arrow keys may
// simply pass the current index plus or minus one at either end, and selecting the current tab
// again sends nothing.
void TabSelect(HWND h, TabState* s, int i, bool notify)
{
  if (i < 0 || i >= int(s->items.size()) || i == s->cur) return;
  NMHDR hdr = {};
  // The parent can refuse before anything changes; TCN_SELCHANGE follows only after the new index
  // is stored, so its handler reads the new selection.
  if (notify && NotifyCode(h, TCN_SELCHANGING, &hdr)) return;
  s->cur = i;
  InvalidateRect(h, nullptr, TRUE);
  if (notify) NotifyCode(h, TCN_SELCHANGE, &hdr);
}

void PaintTab(HWND h, TabState* s, HDC hdc)
{
  RECT rc;
  GetClientRect(h, &rc);
  FillRect(hdc, &rc, ControlBrush(h, hdc, WM_CTLCOLORDLG));
  int th = TabHeight(h, s);
  RECT body = {rc.left, rc.top + th + 2, rc.right, rc.bottom};
  const int colors[4] = {COLOR_BTNHIGHLIGHT, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW, COLOR_3DDKSHADOW};
  (void)colors;
  // The page frame is drawn before the tabs because the selected tab has to paint over part of its
  // top edge.
  FillSys(hdc, body.left, body.top, body.right - 1, body.top + 1, COLOR_BTNHIGHLIGHT);
  FillSys(hdc, body.left, body.top, body.left + 1, body.bottom - 1, COLOR_BTNHIGHLIGHT);
  FillSys(hdc, body.right - 1, body.top, body.right, body.bottom, COLOR_3DDKSHADOW);
  FillSys(hdc, body.left, body.bottom - 1, body.right, body.bottom, COLOR_3DDKSHADOW);
  FillSys(hdc, body.right - 2, body.top + 1, body.right - 1, body.bottom - 1, COLOR_BTNSHADOW);
  FillSys(hdc, body.left + 1, body.bottom - 2, body.right - 1, body.bottom - 1, COLOR_BTNSHADOW);
  std::vector<RECT> rects = TabRects(h, s);
  HFONT old = SelectCtlFont(hdc, s->font);
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
  for (int i = 0; i < int(rects.size()); ++i) {
    RECT r = rects[size_t(i)];
    bool sel = i == s->cur;
    // The page begins at the row where the tabs end, so the extra row at the bottom covers the
    // page's highlight line and the selected tab opens into the page.
    if (sel) InflateRect(&r, 2, 0), r.top -= 2, r.bottom += 1;
    FillSys(hdc, r.left + 1, r.top + 1, r.right - 1, r.bottom, COLOR_BTNFACE);
    FillSys(hdc, r.left, r.top + 2, r.left + 1, r.bottom, COLOR_BTNHIGHLIGHT);
    FillSys(hdc, r.left + 2, r.top, r.right - 2, r.top + 1, COLOR_BTNHIGHLIGHT);
    SetPixelV(hdc, r.left + 1, r.top + 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    FillSys(hdc, r.right - 1, r.top + 2, r.right, r.bottom, COLOR_3DDKSHADOW);
    FillSys(hdc, r.right - 2, r.top + 1, r.right - 1, r.bottom, COLOR_BTNSHADOW);
    // The text cell starts two pixels below a tab's top, a pixel higher on the raised, selected tab.
    RECT tr = {r.left, rects[size_t(i)].top + (sel ? 1 : 2), r.right, r.bottom};
    DrawTextA(hdc, s->items[size_t(i)].text.c_str(), -1, &tr, DT_SINGLELINE | DT_CENTER | DT_TOP);
    if (sel && s->focus) {
      RECT f = r;
      InflateRect(&f, -3, -3);
      DrawFocusRect(hdc, &f);
    }
  }
  SelectObject(hdc, old);
}

// ---- tooltips

struct Tool {
  UINT flags = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  RECT rect = {};
  std::string text;
  bool callback = false;
  LPARAM param = 0;
};

// The text shown is a copy of the tool's text, or of the callback's answer, made by ShowTip;
// painting reads only this copy.
struct TipState {
  std::vector<Tool> tools;
  bool active = true;
  int current = -1;  // the tool under the mouse
  bool shown = false;
  int initial = 500;
  HFONT font = nullptr;
  std::string text;
};

// The tip most recently shown, null when it is hidden or destroyed. HideTip clears it only when it
// names the tip being hidden, so one tip does not erase another's entry.
HWND g_activeTip = nullptr;
// Properties on a subclassed tool window: the tooltip to relay to, and the window procedure that
// was there before.
const char* kRelayProp = "OrvaTipRelay";
const char* kRelayProc = "OrvaTipProc";

// Returns the index of the first tool that matches, or -1. A tool with TTF_IDISHWND is a whole
// window, whose handle is in id; another tool is a rectangle in the client area of its hwnd, so
// ptClient must be relative to hwnd.
int ToolAt(TipState* s, HWND hwnd, POINT ptClient)
{
  for (size_t i = 0; i < s->tools.size(); ++i) {
    const Tool& t = s->tools[i];
    if (t.flags & TTF_IDISHWND) {
      if ((HWND)t.id == hwnd) return int(i);
    } else if (t.hwnd == hwnd && PtInRect(&t.rect, ptClient)) {
      return int(i);
    }
  }
  return -1;
}

void HideTip(HWND h, TipState* s)
{
  // Stopped even when no tip is visible, since a tip may be waiting for its delay to end. Timer 2
  // goes on watching for the mouse to leave.
  KillTimer(h, 1);
  if (s->shown) {
    s->shown = false;
    ShowWindow(h, SW_HIDE);
    if (g_activeTip == h) g_activeTip = nullptr;
  }
}

// Shows the tip of the current tool near the cursor. It does nothing when there is no current
// tool, the control is inactive or the text turns out empty.
void ShowTip(HWND h, TipState* s)
{
  if (s->current < 0 || s->current >= int(s->tools.size()) || !s->active) return;
  Tool& t = s->tools[size_t(s->current)];
  s->text = t.text;
  // A callback tool has no text of its own and asks its window, or the tip's parent, each time it
  // is shown. The answer may be a string pointer, a resource id with its module, or text written
  // into szText.
  if (t.callback) {
    NMTTDISPINFOA di = {};
    di.hdr.hwndFrom = h;
    di.hdr.idFrom = t.id;
    di.hdr.code = TTN_GETDISPINFOA;
    di.lParam = t.param;
    di.uFlags = t.flags;
    HWND target = t.hwnd ? t.hwnd : GetParent(h);
    if (target) SendMessageA(target, WM_NOTIFY, t.id, (LPARAM)&di);
    if (di.lpszText && !IS_INTRESOURCE(di.lpszText))
      s->text = di.lpszText;
    else if (di.lpszText && di.hinst) {
      char buf[256];
      LoadStringA(di.hinst, UINT(UINT_PTR(di.lpszText)), buf, sizeof buf);
      s->text = buf;
    } else
      s->text = di.szText;
  }
  if (s->text.empty()) return;
  HDC hdc = GetDC(h);
  HFONT old = SelectCtlFont(hdc, s->font);
  RECT calc = {0, 0, 0, 0};
  DrawTextA(hdc, s->text.c_str(), -1, &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(hdc, old);
  ReleaseDC(h, hdc);
  POINT pt;
  GetCursorPos(&pt);
  int w = calc.right + 8, hgt = calc.bottom + 4;
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  // The tip is pulled left to end within the work area and normally sits 20 pixels below the
  // cursor. If it would pass the bottom it goes above: with a work area ending at 1000, the cursor
  // at 990 and a height of 17, its top is 990 - 17 - 4 = 969.
  int x = std::min(int(pt.x), int(work.right) - w), y = pt.y + 20;
  if (y + hgt > work.bottom) y = pt.y - hgt - 4;
  // Shown without activation, so the window being worked in keeps the keyboard.
  SetWindowPos(h, HWND_TOPMOST, x, y, w, hgt, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(h, nullptr, TRUE);
  s->shown = true;
  g_activeTip = h;
}

// Takes a mouse message meant for a tool's window and decides whether to start or hide a tip.
// Moves within the same tool change nothing, so its delay runs from the moment the mouse entered.
void Relay(HWND h, TipState* s, const MSG* m)
{
  if (!m) return;
  switch (m->message) {
    case WM_MOUSEMOVE: {
      POINT pt = {GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam)};
      int tool = ToolAt(s, m->hwnd, pt);
      if (tool != s->current) {
        HideTip(h, s);
        s->current = tool;
        if (tool >= 0 && s->active) {
          SetTimer(h, 1, UINT(s->initial), nullptr);
          SetTimer(h, 2, 100, nullptr);  // watches for the mouse leaving the tool
        }
      }
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      // The current tool is kept, so after a click the tip stays away while the mouse remains on
      // that tool. It can come back once the mouse has reached another tool or timer 2 has seen it
      // leave.
      HideTip(h, s);
      break;
    default:
      break;
  }
}

// Stands in for the procedure of a window with a TTF_SUBCLASS tool: mouse messages are shown to
// the tip first, and then the message goes on to the earlier procedure. The tip is checked with
// IsWindow because it may be destroyed before the tool's window.
LRESULT CALLBACK RelayProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  HWND tip = (HWND)GetPropA(hwnd, kRelayProp);
  // Read before the WM_NCDESTROY branch removes the property, since the last message still has to
  // reach the earlier procedure.
  WNDPROC old = (WNDPROC)GetPropA(hwnd, kRelayProc);
  if (tip && IsWindow(tip) && msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) {
    MSG m = {hwnd, msg, wParam, lParam, 0, {}};
    SendMessageA(tip, TTM_RELAYEVENT, 0, (LPARAM)&m);
  }
  if (msg == WM_NCDESTROY) {
    RemovePropA(hwnd, kRelayProp);
    RemovePropA(hwnd, kRelayProc);
    if (old) SetWindowLongPtrA(hwnd, GWL_WNDPROC, (LONG_PTR)old);
  }
  return old ? CallWindowProcA(old, hwnd, msg, wParam, lParam) : DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

LRESULT CALLBACK UpDownProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
  UpDownState* s = CtlStateFor<UpDownState>(h, msg);
  if (!s) return DefWindowProcA(h, msg, wParam, lParam);
  LRESULT handled = 0;
  if (CtlPaintMessage(h, msg, handled, [&](HDC hdc) { PaintUpDown(h, s, hdc); })) return handled;
  switch (msg) {
    case WM_CREATE:
      // The buddy is the window just before this one in the Z order, so it must be created before
      // the arrows.
      if (StyleOf(h) & UDS_AUTOBUDDY) {
        HWND prev = GetWindow(h, GW_HWNDPREV);
        Attach(h, s, prev);
      }
      BindArrowKeys(h, s);
      return 0;
    case WM_KEYDOWN:
      // Sent on by the field: Up and Down step as the arrow buttons do, held keys accelerating.
      if (!(StyleOf(h) & UDS_ARROWKEYS) || (wParam != VK_UP && wParam != VK_DOWN)) return 0;
      // Bit 30 of lParam is set while a key repeats, so the clock for acceleration starts at the
      // first press only.
      if (!(lParam & 0x40000000)) s->pressTick = GetTickCount();
      Step(h, s, wParam == VK_UP ? 1 : -1);
      return 0;
    case WM_KEYUP:
      if ((StyleOf(h) & UDS_ARROWKEYS) && (wParam == VK_UP || wParam == VK_DOWN))
        if (HWND parent = GetParent(h))
          SendMessageA(parent, Horizontal(h) ? WM_HSCROLL : WM_VSCROLL,
                       MAKEWPARAM(SB_ENDSCROLL, s->pos & 0xFFFF), (LPARAM)h);
      return 0;
    case WM_NCDESTROY:
      // This must come before the state is freed, because the bound field is recorded in the
      // state.
      UnbindArrowKeys(h, s);
      FreeCtlState<UpDownState>(h);
      return DefWindowProcA(h, msg, wParam, lParam);
    case WM_ENABLE:
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
    // A double click counts as another press; otherwise fast clicking would lose every second
    // step.
    case WM_LBUTTONDBLCLK: {
      RECT rc;
      GetClientRect(h, &rc);
      bool up = Horizontal(h) ? GET_X_LPARAM(lParam) >= rc.right / 2 : GET_Y_LPARAM(lParam) < rc.bottom / 2;
      s->pressed = up ? 1 : -1;
      s->pressTick = GetTickCount();
      SetCapture(h);
      InvalidateRect(h, nullptr, FALSE);
      Step(h, s, s->pressed);
      // Repeating starts after 400 ms and then goes on every 100 ms. The step above runs the
      // parent's code, which may have destroyed the control.
      if (IsWindow(h)) SetTimer(h, 1, 400, nullptr);
      return 0;
    }
    case WM_TIMER:
      if (wParam == 1 && s->pressed) {
        SetTimer(h, 1, 100, nullptr);
        Step(h, s, s->pressed);
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      if (s->pressed) {
        // Cleared before ReleaseCapture, which can bring WM_CAPTURECHANGED back to this case; with
        // pressed at zero, that second pass does not send another SB_ENDSCROLL.
        s->pressed = 0;
        KillTimer(h, 1);
        if (msg == WM_LBUTTONUP) ReleaseCapture();
        InvalidateRect(h, nullptr, FALSE);
        if (HWND parent = GetParent(h))
          SendMessageA(parent, Horizontal(h) ? WM_HSCROLL : WM_VSCROLL,
                       MAKEWPARAM(SB_ENDSCROLL, s->pos & 0xFFFF), (LPARAM)h);
      }
      return 0;
    case UDM_SETRANGE:
      // The low word is the upper bound and the high word the lower, both signed. The stored
      // position is not clamped here; it meets the new range at the next step, set or read of the
      // buddy.
      s->upper = short(LOWORD(lParam));
      s->lower = short(HIWORD(lParam));
      return 0;
    case UDM_GETRANGE:
      return MAKELONG(s->upper, s->lower);
    case UDM_SETRANGE32:
      s->lower = int(wParam);
      s->upper = int(lParam);
      return 0;
    case UDM_GETRANGE32:
      if (wParam) *(int*)wParam = s->lower;
      if (lParam) *(int*)lParam = s->upper;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      int old = s->pos;
      int v = msg == UDM_SETPOS ? short(LOWORD(lParam)) : int(lParam);
      // Returns the previous position and writes the clamped one to the buddy, so a value out of
      // range shows as the nearest bound.
      s->pos = std::clamp(v, std::min(s->lower, s->upper), std::max(s->lower, s->upper));
      UpdateBuddy(h, s);
      return old;
    }
    case UDM_GETPOS: {
      bool ok = ReadBuddy(h, s);
      // The high word is 1 when the buddy's text is no number; the low word then holds the last
      // good position. It carries 16 bits only, while UDM_GETPOS32 returns the whole value.
      return MAKELONG(s->pos, ok ? 0 : 1);
    }
    case UDM_GETPOS32: {
      bool ok = ReadBuddy(h, s);
      // The flag reports an error: TRUE means that the text could not be read.
      if (lParam) *(BOOL*)lParam = !ok;
      return s->pos;
    }
    case UDM_SETBUDDY: {
      HWND old = s->buddy;
      Attach(h, s, (HWND)wParam);
      return (LRESULT)old;
    }
    case UDM_GETBUDDY:
      return (LRESULT)s->buddy;
    case UDM_SETACCEL:
      if (!lParam || wParam == 0) return FALSE;
      s->accel.assign((const UDACCEL*)lParam, (const UDACCEL*)lParam + wParam);
      return TRUE;
    case UDM_GETACCEL: {
      // Copies no more entries than the caller has room for, yet returns the full count, so a
      // caller can ask for the size with a null pointer.
      size_t n = std::min<size_t>(wParam, s->accel.size());
      if (lParam) std::copy(s->accel.begin(), s->accel.begin() + long(n), (UDACCEL*)lParam);
      return LRESULT(s->accel.size());
    }
    case UDM_SETBASE: {
      int old = s->base;
      // A refused base returns 0, which cannot be mistaken for a previous base of 10 or 16.
      if (wParam != 10 && wParam != 16) return 0;
      s->base = int(wParam);
      UpdateBuddy(h, s);
      return old;
    }
    case UDM_GETBASE:
      return s->base;
    default:
      return DefWindowProcA(h, msg, wParam, lParam);
  }
}

namespace {

// The coordinate of a mouse message along the trackbar.
int AlongTrack(HWND h, LPARAM lParam)
{
  return Vertical(h) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
}

// A press on the thumb starts a drag; one beside it moves the thumb by a page.
void TrackButtonDown(HWND h, TrackState* s, LPARAM lParam)
{
  SetFocus(h);
  RECT channel, thumb;
  TrackLayout(h, s, &channel, &thumb);
  POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (PtInRect(&thumb, pt)) {
    s->dragging = true;
    // Keeps the thumb from jumping under the mouse: with the thumb at 33 and a press at 36, the
    // grab is 3 and the drag subtracts it again.
    s->grab = AlongTrack(h, lParam) - (Vertical(h) ? thumb.top : thumb.left);
    SetCapture(h);
  } else {
    int thumbAt = Vertical(h) ? thumb.top : thumb.left;
    bool before = AlongTrack(h, lParam) < thumbAt;
    TrackSet(h, s, s->pos + (before ? -s->page : s->page));
    TrackNotify(h, s, before ? TB_PAGEUP : TB_PAGEDOWN);
    TrackNotify(h, s, TB_ENDTRACK);
  }
}

void TrackDrag(HWND h, TrackState* s, LPARAM lParam)
{
  if (!s->dragging) return;
  RECT channel, thumb;
  TrackLayout(h, s, &channel, &thumb);
  int start = Vertical(h) ? channel.top : channel.left;
  int span = (Vertical(h) ? channel.bottom - channel.top : channel.right - channel.left) - 11;
  int at = AlongTrack(h, lParam) - s->grab - start;
  // The inverse of TrackLayout; half a span is added so that positive offsets round to the nearest
  // position. With a span of 100 and a range of 0 to 10, offset 34 gives 390 / 100 = 3 and offset
  // 37 gives 420 / 100 = 4. Values outside the range are left to TrackSet.
  int pos = s->min + (span > 0 ? int(((long long)at * (s->max - s->min) + span / 2) / span) : 0);
  int before = s->pos;
  TrackSet(h, s, pos);
  // The parent hears of a drag only when the position changes, not at each mouse move.
  if (s->pos != before) TrackNotify(h, s, TB_THUMBTRACK);
}

// The arrow, page, Home and End keys move the thumb as the mouse would.
void TrackKeyDown(HWND h, TrackState* s, WPARAM vk)
{
  // The start value has to be negative, because TB_LINEUP is itself 0.
  int code = -1, to = s->pos;
  switch (vk) {
    case VK_LEFT:
    case VK_UP:
      code = TB_LINEUP;
      to -= s->line;
      break;
    case VK_RIGHT:
    case VK_DOWN:
      code = TB_LINEDOWN;
      to += s->line;
      break;
    case VK_PRIOR:
      code = TB_PAGEUP;
      to -= s->page;
      break;
    case VK_NEXT:
      code = TB_PAGEDOWN;
      to += s->page;
      break;
    case VK_HOME:
      code = TB_TOP;
      to = s->min;
      break;
    case VK_END:
      code = TB_BOTTOM;
      to = s->max;
      break;
    default:
      break;
  }
  if (code >= 0) {
    TrackSet(h, s, to);
    TrackNotify(h, s, code);
    TrackNotify(h, s, TB_ENDTRACK);
  }
}

}  // namespace

LRESULT CALLBACK TrackbarProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
  TrackState* s = CtlStateFor<TrackState>(h, msg);
  if (!s) return DefWindowProcA(h, msg, wParam, lParam);
  LRESULT handled = 0;
  if (CtlPaintMessage(h, msg, handled, [&](HDC hdc) { PaintTrack(h, s, hdc); })) return handled;
  switch (msg) {
    case WM_NCDESTROY:
      FreeCtlState<TrackState>(h);
      return DefWindowProcA(h, msg, wParam, lParam);
    case WM_GETDLGCODE:
      // In a dialog the arrow keys would otherwise move the focus to another control.
      return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      s->focus = msg == WM_SETFOCUS;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN:
      TrackButtonDown(h, s, lParam);
      return 0;
    case WM_MOUSEMOVE:
      TrackDrag(h, s, lParam);
      return 0;
    case WM_LBUTTONUP:
      if (s->dragging) {
        s->dragging = false;
        ReleaseCapture();
        TrackNotify(h, s, TB_THUMBPOSITION);
        TrackNotify(h, s, TB_ENDTRACK);
      }
      return 0;
    case WM_KEYDOWN:
      TrackKeyDown(h, s, wParam);
      return 0;
    case TBM_GETPOS:
      return s->pos;
    case TBM_GETRANGEMIN:
      return s->min;
    case TBM_GETRANGEMAX:
      return s->max;
    case TBM_SETPOS:
      TrackSet(h, s, int(lParam));
      return 0;
    case TBM_SETRANGE:
      s->min = short(LOWORD(lParam));
      s->max = short(HIWORD(lParam));
      // Setting the same position again pulls it into the new range. TrackSet repaints only if
      // that moved it, but the thumb and ticks shift with the range in either case, hence the
      // repaint below.
      TrackSet(h, s, s->pos);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case TBM_SETRANGEMIN:
      s->min = int(lParam);
      TrackSet(h, s, s->pos);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case TBM_SETRANGEMAX:
      s->max = int(lParam);
      TrackSet(h, s, s->pos);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case TBM_SETTICFREQ:
      s->ticFreq = std::max(1, int(wParam));
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case TBM_SETPAGESIZE: {
      int old = s->page;
      s->page = int(lParam);
      return old;
    }
    case TBM_GETPAGESIZE:
      return s->page;
    case TBM_SETLINESIZE: {
      int old = s->line;
      s->line = int(lParam);
      return old;
    }
    case TBM_GETLINESIZE:
      return s->line;
    case TBM_CLEARTICS:
    case TBM_SETTIC:
      return TRUE;
    case TBM_GETTHUMBRECT:
    case TBM_GETCHANNELRECT: {
      RECT channel, thumb;
      TrackLayout(h, s, &channel, &thumb);
      if (lParam) *(RECT*)lParam = msg == TBM_GETTHUMBRECT ? thumb : channel;
      return 0;
    }
    default:
      return DefWindowProcA(h, msg, wParam, lParam);
  }
}

LRESULT CALLBACK ProgressProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
  ProgressState* s = CtlStateFor<ProgressState>(h, msg);
  if (!s) return DefWindowProcA(h, msg, wParam, lParam);
  // Stores a clamped position and returns the one before, which is the result of PBM_SETPOS,
  // PBM_DELTAPOS and PBM_STEPIT. It repaints only on a change.
  auto setPos = [&](int v) {
    int old = s->pos;
    s->pos = std::clamp(v, s->min, std::max(s->min, s->max));
    if (s->pos != old) InvalidateRect(h, nullptr, FALSE);
    return old;
  };
  LRESULT handled = 0;
  if (CtlPaintMessage(h, msg, handled, [&](HDC hdc) { PaintProgress(h, s, hdc); })) return handled;
  switch (msg) {
    case WM_NCDESTROY:
      FreeCtlState<ProgressState>(h);
      return DefWindowProcA(h, msg, wParam, lParam);
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
      LRESULT old = MAKELONG(s->min, s->max);
      // The short form packs two unsigned 16-bit bounds into lParam, so it cannot set a negative
      // one; the 32-bit form takes the minimum from wParam and the maximum from lParam.
      s->min = msg == PBM_SETRANGE ? int(LOWORD(lParam)) : int(wParam);
      s->max = msg == PBM_SETRANGE ? int(HIWORD(lParam)) : int(lParam);
      setPos(s->pos);
      InvalidateRect(h, nullptr, FALSE);
      return old;
    }
    case PBM_GETRANGE:
      if (lParam) {
        ((PBRANGE*)lParam)->iLow = s->min;
        ((PBRANGE*)lParam)->iHigh = s->max;
      }
      return wParam ? s->min : s->max;
    case PBM_SETPOS:
      return setPos(int(wParam));
    case PBM_DELTAPOS:
      return setPos(s->pos + int(wParam));
    case PBM_GETPOS:
      return s->pos;
    case PBM_SETSTEP: {
      int old = s->step;
      s->step = int(wParam);
      return old;
    }
    case PBM_STEPIT: {
      int next = s->pos + s->step;
      // A step past the end starts again with the remainder: in 0 to 100, position 95 and a step
      // of 10 give 105, which becomes 5. Reaching 100 exactly stays there.
      if (next > s->max) next = s->min + (next - s->max);
      return setPos(next);
    }
    case PBM_SETBARCOLOR: {
      COLORREF old = s->bar;
      s->bar = COLORREF(lParam);
      InvalidateRect(h, nullptr, FALSE);
      return LRESULT(old);
    }
    default:
      return DefWindowProcA(h, msg, wParam, lParam);
  }
}

LRESULT CALLBACK TabProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
  TabState* s = CtlStateFor<TabState>(h, msg);
  if (!s) return DefWindowProcA(h, msg, wParam, lParam);
  // Counted before the message is handled: it is the append index for an insertion and the bound
  // for index checks.
  int n = int(s->items.size());
  LRESULT handled = 0;
  if (CtlPaintAndFontMessage(h, msg, wParam, lParam, s, PaintTab, handled)) return handled;
  switch (msg) {
    case WM_NCDESTROY:
      FreeCtlState<TabState>(h);
      return DefWindowProcA(h, msg, wParam, lParam);
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_NCHITTEST: {
      // The page area lets the mouse through to the controls placed over it.
      POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // WM_NCHITTEST brings screen coordinates, while the tab rectangles are in client
      // coordinates.
      ScreenToClient(h, &pt);
      for (const RECT& rc : TabRects(h, s))
        if (PtInRect(&rc, pt)) return HTCLIENT;
      return HTTRANSPARENT;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      s->focus = msg == WM_SETFOCUS;
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN: {
      POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      std::vector<RECT> rects = TabRects(h, s);
      for (int i = 0; i < int(rects.size()); ++i)
        if (PtInRect(&rects[size_t(i)], pt)) {
          if (!(StyleOf(h) & TCS_FOCUSNEVER)) SetFocus(h);
          TabSelect(h, s, i, true);
          break;
        }
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_LEFT)
        TabSelect(h, s, s->cur - 1, true);
      else if (wParam == VK_RIGHT)
        TabSelect(h, s, s->cur + 1, true);
      return 0;
    case TCM_GETITEMCOUNT:
      return n;
    case TCM_INSERTITEMA: {
      const TCITEMA* it = (const TCITEMA*)lParam;
      if (!it) return -1;
      TabItem item;
      if ((it->mask & TCIF_TEXT) && it->pszText) item.text = it->pszText;
      if (it->mask & TCIF_PARAM) item.param = it->lParam;
      if (it->mask & TCIF_IMAGE) item.image = it->iImage;
      // An index past the end appends: 99 among three tabs becomes 3, and that index is returned.
      int at = std::clamp(int(wParam), 0, n);
      s->items.insert(s->items.begin() + at, item);
      // The first tab becomes the selected one without a notification. Later, an insertion at or
      // before the selected tab moves the index along, so the same tab stays selected: with tab 1
      // current, inserting at 0 makes it 2.
      if (s->cur < 0)
        s->cur = 0;
      else if (s->cur >= at && n > 0)
        ++s->cur;
      InvalidateRect(h, nullptr, TRUE);
      return at;
    }
    case TCM_SETITEMA:
    case TCM_GETITEMA: {
      TCITEMA* it = (TCITEMA*)lParam;
      if (!it || int(wParam) < 0 || int(wParam) >= n) return FALSE;
      TabItem& item = s->items[wParam];
      if (msg == TCM_SETITEMA) {
        if ((it->mask & TCIF_TEXT) && it->pszText) item.text = it->pszText;
        if (it->mask & TCIF_PARAM) item.param = it->lParam;
        if (it->mask & TCIF_IMAGE) item.image = it->iImage;
        InvalidateRect(h, nullptr, TRUE);
      } else {
        if ((it->mask & TCIF_TEXT) && it->pszText && it->cchTextMax > 0) {
          // Text longer than the buffer is cut; the terminator is written separately because
          // strncpy leaves it out in that case.
          std::strncpy(it->pszText, item.text.c_str(), size_t(it->cchTextMax - 1));
          it->pszText[it->cchTextMax - 1] = 0;
        }
        if (it->mask & TCIF_PARAM) it->lParam = item.param;
        if (it->mask & TCIF_IMAGE) it->iImage = item.image;
      }
      return TRUE;
    }
    case TCM_DELETEITEM:
      if (int(wParam) < 0 || int(wParam) >= n) return FALSE;
      s->items.erase(s->items.begin() + int(wParam));
      if (s->cur >= int(s->items.size())) s->cur = int(s->items.size()) - 1;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case TCM_DELETEALLITEMS:
      s->items.clear();
      s->cur = -1;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case TCM_GETCURSEL:
    case TCM_GETCURFOCUS:
      return s->cur;
    case TCM_SETCURSEL:
    case TCM_SETCURFOCUS: {
      int old = s->cur;
      if (int(wParam) < 0 || int(wParam) >= n) return -1;
      // Set directly and not through TabSelect, so a selection made by the program sends no
      // notifications and cannot be refused.
      s->cur = int(wParam);
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case TCM_GETITEMRECT: {
      std::vector<RECT> rects = TabRects(h, s);
      if (!lParam || int(wParam) < 0 || int(wParam) >= n) return FALSE;
      *(RECT*)lParam = rects[wParam];
      return TRUE;
    }
    case TCM_HITTEST: {
      TCHITTESTINFO* hi = (TCHITTESTINFO*)lParam;
      if (!hi) return -1;
      std::vector<RECT> rects = TabRects(h, s);
      for (int i = 0; i < int(rects.size()); ++i)
        if (PtInRect(&rects[size_t(i)], hi->pt)) {
          hi->flags = 6;  // TCHT_ONITEM
          return i;
        }
      hi->flags = 1;  // TCHT_NOWHERE
      return -1;
    }
    case TCM_ADJUSTRECT: {
      RECT* r = (RECT*)lParam;
      if (!r) return 0;
      int top = TabHeight(h, s) + 2;
      // Non-zero wParam turns a page rectangle into the control's rectangle, zero does the
      // reverse, and the two undo each other. With tabs 18 high, top is 20, so the page starts 22
      // pixels down and 4 in from the other sides.
      if (wParam) {
        r->left -= 4, r->right += 4, r->bottom += 4, r->top -= top + 2;
      } else {
        r->left += 4, r->right -= 4, r->bottom -= 4, r->top += top + 2;
      }
      return 0;
    }
    default:
      return DefWindowProcA(h, msg, wParam, lParam);
  }
}

LRESULT CALLBACK ToolTipProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
  TipState* s = CtlStateFor<TipState>(h, msg);
  if (!s) return DefWindowProcA(h, msg, wParam, lParam);
  // A tool is identified by its window and id together; the same id may occur under different
  // windows.
  auto find = [&](const TOOLINFOA* ti) {
    for (size_t i = 0; i < s->tools.size(); ++i)
      if (s->tools[i].hwnd == ti->hwnd && s->tools[i].id == ti->uId) return int(i);
    return -1;
  };
  LRESULT handled = 0;
  auto paint = [&](HDC hdc) {
    RECT rc;
    GetClientRect(h, &rc);
    FillSys(hdc, rc, COLOR_INFOBK);
    FrameRect(hdc, &rc, GetSysColorBrush(COLOR_INFOTEXT));
    HFONT old = SelectCtlFont(hdc, s->font);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(COLOR_INFOTEXT));
    DrawTextA(hdc, s->text.c_str(), -1, &rc, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    SelectObject(hdc, old);
  };
  if (CtlPaintMessage(h, msg, handled, paint)) return handled;
  switch (msg) {
    case WM_NCDESTROY:
      if (g_activeTip == h) g_activeTip = nullptr;
      FreeCtlState<TipState>(h);
      return DefWindowProcA(h, msg, wParam, lParam);
    case WM_NCHITTEST:
      // The tip does not take the mouse: events over it go on to the windows beneath it in the
      // same thread.
      return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_SETFONT:
      s->font = (HFONT)wParam;
      return 0;
    case WM_GETFONT:
      return (LRESULT)s->font;
    case WM_TIMER:
      if (wParam == 1) {
        // Timers repeat until they are killed, and this one is meant to fire once per wait.
        KillTimer(h, 1);
        ShowTip(h, s);
      } else if (wParam == 2) {
        // Once the mouse is outside the tool's window no more moves are relayed from there, so its
        // place is polled here. For a window tool its children count as part of it; for a
        // rectangle tool the exact window has to be under the cursor.
        bool over = false;
        if (s->current >= 0 && s->current < int(s->tools.size())) {
          const Tool& t = s->tools[size_t(s->current)];
          POINT pt;
          GetCursorPos(&pt);
          HWND under = WindowFromPoint(pt);
          if (t.flags & TTF_IDISHWND) {
            over = under == (HWND)t.id || IsChild((HWND)t.id, under);
          } else if (under == t.hwnd) {
            ScreenToClient(t.hwnd, &pt);
            over = PtInRect(&t.rect, pt) != 0;
          }
        }
        if (!over) {
          KillTimer(h, 2);
          HideTip(h, s);
          // With no current tool, coming back to the same one counts as entering it and starts the
          // delay again.
          s->current = -1;
        }
      }
      return 0;
    case TTM_ACTIVATE:
      s->active = wParam != 0;
      if (!s->active) HideTip(h, s);
      return 0;
    case TTM_SETDELAYTIME:
      if (wParam == TTDT_INITIAL || wParam == TTDT_AUTOMATIC)
        s->initial = int(short(LOWORD(lParam))) < 0 ? 500 : int(LOWORD(lParam));
      return 0;
    case TTM_ADDTOOLA: {
      const TOOLINFOA* ti = (const TOOLINFOA*)lParam;
      if (!ti) return FALSE;
      Tool t;
      t.flags = ti->uFlags;
      t.hwnd = ti->hwnd;
      t.id = ti->uId;
      t.rect = ti->rect;
      t.param = ti->lParam;
      // The text comes in three forms: a marker for asking later, a resource id that is loaded at
      // once, or a string that is copied. Testing the marker first keeps it from being read as a
      // string pointer.
      if (ti->lpszText == LPSTR_TEXTCALLBACKA)
        t.callback = true;
      else if (ti->lpszText && IS_INTRESOURCE(ti->lpszText)) {
        char buf[256] = "";
        LoadStringA(ti->hinst, UINT(UINT_PTR(ti->lpszText)), buf, sizeof buf);
        t.text = buf;
      } else if (ti->lpszText)
        t.text = ti->lpszText;
      s->tools.push_back(t);
      if (t.flags & TTF_SUBCLASS) {
        HWND target = (t.flags & TTF_IDISHWND) ? (HWND)t.id : t.hwnd;
        // A window is subclassed once, however many tools it holds. A second time, RelayProc would
        // be stored as its own predecessor and call itself without end. The tip that came first
        // stays the one relayed to.
        if (target && !GetPropA(target, kRelayProp)) {
          SetPropA(target, kRelayProp, (HANDLE)h);
          SetPropA(target, kRelayProc, (HANDLE)SetWindowLongPtrA(target, GWL_WNDPROC, (LONG_PTR)RelayProc));
        }
      }
      return TRUE;
    }
    case TTM_DELTOOLA: {
      const TOOLINFOA* ti = (const TOOLINFOA*)lParam;
      int i = ti ? find(ti) : -1;
      if (i >= 0) {
        if (i == s->current) HideTip(h, s), s->current = -1;
        s->tools.erase(s->tools.begin() + i);
      }
      return 0;
    }
    case TTM_NEWTOOLRECTA: {
      const TOOLINFOA* ti = (const TOOLINFOA*)lParam;
      int i = ti ? find(ti) : -1;
      if (i >= 0) s->tools[size_t(i)].rect = ti->rect;
      return 0;
    }
    case TTM_UPDATETIPTEXTA: {
      const TOOLINFOA* ti = (const TOOLINFOA*)lParam;
      int i = ti ? find(ti) : -1;
      // Only a plain string replaces the text; ShowTip copies it the next time the tool's tip is
      // shown.
      if (i >= 0 && ti->lpszText && !IS_INTRESOURCE(ti->lpszText) && ti->lpszText != LPSTR_TEXTCALLBACKA)
        s->tools[size_t(i)].text = ti->lpszText;
      return 0;
    }
    case TTM_GETTOOLCOUNT:
      return LRESULT(s->tools.size());
    case TTM_RELAYEVENT:
      Relay(h, s, (const MSG*)lParam);
      return 0;
    case TTM_POP:
      HideTip(h, s);
      return 0;
    default:
      return DefWindowProcA(h, msg, wParam, lParam);
  }
}

// Lets other code select a tab as the user would, notifications and refusal included. The class
// name is checked first, without regard to case, so that a window of another class is not treated
// as if it had a TabState.
void TabSelectAsClicked(HWND hTab, int nItem)
{
  char cls[32];
  if (!GetClassNameA(hTab, cls, sizeof cls) || strcasecmp(cls, WC_TABCONTROL) != 0) return;
  if (TabState* s = CtlState<TabState>(hTab)) TabSelect(hTab, s, nItem, true);
}

}  // namespace user

// Returns the tip now on screen, or null; ShowTip sets the value, and hiding or destroying that
// tip clears it.
HWND OrvaActiveToolTip()
{
  return user::g_activeTip;
}
