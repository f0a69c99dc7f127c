/*
 * Implements the edit control, single-line and multi-line, as a window procedure over one
 * EditState per window. EditProc finds the state and hands each message to a handler; typing,
 * pasting, cutting and deleting all meet in ReplaceSel, which applies the limit, saves the undo
 * text and calls Changed to scroll, repaint and notify the parent. Caret moves go through SetSel
 * instead. Positions are byte offsets into the text, and lines are not stored but worked out again
 * from the text whenever they are needed. Parent notifications can destroy the window and with it
 * the state, so they come last in a change.
 */
#include "platform/user/ControlsPrivate.h"

#include "platform/base/CodePage1252.h"
#include "platform/base/Memory.h"
#include "platform/base/Text.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <strings.h>

namespace user {

namespace {

// The state of one edit window, freed at WM_NCDESTROY. anchor and caret stay between 0 and
// text.size(), and anchor may be the greater of the two, so code that needs an ordered range asks
// SelMin and SelMax.
struct EditState {
  std::string text;
  int anchor = 0;  // the fixed end of the selection
  int caret = 0;   // the moving end
  // The greatest text size in bytes that ReplaceSel will build. WM_SETTEXT does not look at it.
  int limit = 30000;
  bool modified = false;
  bool focus = false;
  // True from a button press until release, loss of capture or loss of focus; mouse moves extend
  // the selection only while it is set.
  bool tracking = false;
  HFONT font = nullptr;
  int scrollX = 0;    // single line: pixels scrolled off the left
  int firstLine = 0;  // multi-line: first visible line
  // The character drawn in place of each byte of the text; 0 shows the text itself.
  char password = 0;
  // The whole text as it was before the last undoable change. There is one level only, and it
  // counts only while canUndo is set.
  std::string undo;
  bool canUndo = false;
};

bool Multi(HWND h)
{
  return (StyleOf(h) & ES_MULTILINE) != 0;
}

int SelMin(const EditState* s)
{
  return std::min(s->anchor, s->caret);
}

int SelMax(const EditState* s)
{
  return std::max(s->anchor, s->caret);
}

// Line starts of the text (multi-line breaks at "\r\n" or "\n").
std::vector<int> LineStarts(const std::string& t)
{
  std::vector<int> starts{0};
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i] == '\n') starts.push_back(int(i + 1));
  return starts;
}

// The end of the line that begins at start, without its line break: in "ab\r\ncd" the line at 0
// ends at 2 and the line at 4 ends at 6.
int LineEnd(const std::string& t, int start)
{
  size_t e = t.find('\n', size_t(start));
  if (e == std::string::npos) return int(t.size());
  // The test against start keeps an empty line from looking at the byte before it, which belongs
  // to the previous line or lies outside the text.
  if (e > size_t(start) && t[e - 1] == '\r') --e;
  return int(e);
}

// The last line whose start is not beyond pos. A position inside a line break still counts to the
// line which that break ends.
int LineOf(const std::string& t, int pos)
{
  std::vector<int> starts = LineStarts(t);
  int line = 0;
  for (size_t i = 0; i < starts.size(); ++i)
    if (starts[i] <= pos) line = int(i);
  return line;
}

std::string Shown(const EditState* s, const std::string& t)
{
  // The mask has one character for each byte, so offsets into the text hold in the masked string
  // too, and measuring and hit testing can use either.
  return s->password ? std::string(t.size(), s->password) : t;
}

struct Metrics {
  int lineHeight;
  RECT format;  // the text area in client coordinates
};

// The font of the edit must already be selected into hdc, since the line height is read from it.
// The callers here select it first and put the old one back.
Metrics MetricsOf(HWND h, EditState* s, HDC hdc)
{
  TEXTMETRICA tm = {};
  GetTextMetricsA(hdc, &tm);
  Metrics m;
  // A height of 13 stands in when the metrics give none, because callers divide by lineHeight.
  m.lineHeight = tm.tmHeight > 0 ? tm.tmHeight : 13;
  RECT rc;
  GetClientRect(h, &rc);
  m.format = rc;
  m.format.left += 1;
  m.format.right -= 2;
  // Lines start one pixel below the top, or at the top of a single-line edit without a border.
  bool bordered =
    (GetWindowLongA(h, GWL_EXSTYLE) & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)) || (StyleOf(h) & WS_BORDER);
  if (Multi(h) || bordered) m.format.top += 1;
  m.format.bottom = m.format.top + m.lineHeight;
  return m;
}

// The width in pixels of the bytes from from up to but not including to, in the font selected into
// hdc. An empty or reversed range is 0 wide.
int TextWidth(HDC hdc, const std::string& text, int from, int to)
{
  if (to <= from) return 0;
  SIZE sz = {};
  GetTextExtentPoint32A(hdc, text.c_str() + from, to - from, &sz);
  return sz.cx;
}

// Encodes one code point as one to four bytes. U+00E9, for example, becomes C3 A9: 0xC0 | 3 and
// 0x80 | 0x29.
std::string Utf8Of(DWORD code)
{
  if (code < 0x80) return std::string(1, char(code));
  if (code < 0x800) return {char(0xC0 | (code >> 6)), char(0x80 | (code & 0x3F))};
  if (code < 0x10000)
    return {char(0xE0 | (code >> 12)), char(0x80 | ((code >> 6) & 0x3F)), char(0x80 | (code & 0x3F))};
  return {char(0xF0 | (code >> 18)), char(0x80 | ((code >> 12) & 0x3F)), char(0x80 | ((code >> 6) & 0x3F)),
          char(0x80 | (code & 0x3F))};
}

// The character boundaries after and before a position: a line break of "\r\n" and a UTF-8
// character count as one.
int NextPos(const std::string& t, int pos)
{
  int n = int(t.size());
  // Stepping over both bytes at once keeps the caret from stopping between "\r" and "\n", where
  // typing or deleting would split the break.
  if (pos + 1 < n && t[size_t(pos)] == '\r' && t[size_t(pos + 1)] == '\n') return pos + 2;
  return OrvaNextCharPos(t.data(), n, pos);
}

int PrevPos(const std::string& t, int pos)
{
  if (pos >= 2 && t[size_t(pos - 1)] == '\n' && t[size_t(pos - 2)] == '\r') return pos - 2;
  return OrvaPrevCharPos(t.data(), int(t.size()), pos);
}

// The character position nearest to a client point.
int PosFromPoint(HWND h, EditState* s, HDC hdc, POINT pt)
{
  Metrics m = MetricsOf(h, s, hdc);
  std::string shown = Shown(s, s->text);
  std::vector<int> starts = LineStarts(shown);
  int line = 0;
  if (Multi(h)) {
    line = s->firstLine + (pt.y - m.format.top) / m.lineHeight;
    // A point above the first line or below the last one, as in a drag out of the window, is held
    // to a line that exists.
    line = std::clamp(line, 0, int(starts.size()) - 1);
  }
  int start = starts[size_t(line)], end = LineEnd(shown, start);
  int x = pt.x - m.format.left + (Multi(h) ? 0 : s->scrollX);
  for (int i = start; i < end;) {
    int next = NextPos(shown, i);
    int a = TextWidth(hdc, shown, start, i), b = TextWidth(hdc, shown, start, next);
    // The middle of a character decides. For one that spans 0 to 10 pixels, x = 4 gives the
    // position before it and x = 5 moves on to the position after it.
    if (x < (a + b) / 2) return i;
    i = next;
  }
  return end;
}

// Whole lines that the text area of a multi-line edit shows (at least one).
int VisibleLines(HWND h, EditState* s)
{
  HDC hdc = GetDC(h);
  HGDIOBJ old = SelectObject(hdc, FontOf(s->font));
  Metrics m = MetricsOf(h, s, hdc);
  SelectObject(hdc, old);
  ReleaseDC(h, hdc);
  RECT rc;
  GetClientRect(h, &rc);
  // Only full lines count: 65 pixels below the top at 13 per line give 5, and so do 70.
  return std::max(1, int(rc.bottom - m.format.top) / m.lineHeight);
}

// The vertical bar of a multi-line edit shows the visible lines among all; it stays on screen and is
// greyed while every line fits.
void UpdateVScroll(HWND h, EditState* s)
{
  if (!Multi(h) || !(StyleOf(h) & WS_VSCROLL)) return;
  const int lines = int(LineStarts(s->text).size()), visible = VisibleLines(h, s);
  // The range ends at lines - 1 and the page is the visible count, so the thumb's last position is
  // lines - visible. With 20 lines and 5 visible that is 15, the same bound that ScrollToLine
  // keeps.
  SCROLLINFO si = {sizeof si,
                   SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL,
                   0,
                   lines - 1,
                   UINT(visible),
                   s->firstLine,
                   0};
  SetScrollInfo(h, SB_VERT, &si, TRUE);
  EnableScrollBar(h, SB_VERT, lines > visible ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
}

// Makes line the first visible one of a multi-line edit, held so that the last line can still be seen.
void ScrollToLine(HWND h, EditState* s, int line)
{
  const int lines = int(LineStarts(s->text).size());
  // The inner max covers a text shorter than the window, where the difference is negative and the
  // only allowed line is 0.
  line = std::clamp(line, 0, std::max(0, lines - VisibleLines(h, s)));
  if (line != s->firstLine) {
    s->firstLine = line;
    InvalidateRect(h, nullptr, TRUE);
  }
  // The bar is set even when the line did not change, so that its thumb agrees with the held
  // position after a scroll past either end.
  UpdateVScroll(h, s);
}

LRESULT OnVScroll(HWND h, EditState* s, WPARAM wParam)
{
  if (!Multi(h)) return 0;
  // A page is one line less than what is visible, so one line of the old view stays in sight. It
  // is never less than 1.
  const int page = std::max(1, VisibleLines(h, s) - 1);
  int line = s->firstLine;
  switch (LOWORD(wParam)) {
    case SB_LINEUP:
      line -= 1;
      break;
    case SB_LINEDOWN:
      line += 1;
      break;
    case SB_PAGEUP:
      line -= page;
      break;
    case SB_PAGEDOWN:
      line += page;
      break;
    case SB_TOP:
      line = 0;
      break;
    case SB_BOTTOM:
      // Any number past the end will do, because ScrollToLine holds it to the last allowed line.
      // Half of INT_MAX leaves room for arithmetic on it.
      line = INT_MAX / 2;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      line = int(HIWORD(wParam));
      break;
    default:
      return 0;
  }
  ScrollToLine(h, s, line);
  return 0;
}

// Changes firstLine or scrollX only when the caret lies outside the view. It does not repaint, so
// each caller invalidates the window afterwards.
void ScrollCaretIntoView(HWND h, EditState* s)
{
  HDC hdc = GetDC(h);
  HGDIOBJ old = SelectObject(hdc, FontOf(s->font));
  Metrics m = MetricsOf(h, s, hdc);
  std::string shown = Shown(s, s->text);
  if (Multi(h)) {
    int line = LineOf(shown, s->caret);
    RECT rc;
    GetClientRect(h, &rc);
    int visible = std::max(1, (rc.bottom - m.format.top) / m.lineHeight);
    if (line < s->firstLine)
      s->firstLine = line;
    else if (line >= s->firstLine + visible)
      s->firstLine = line - visible + 1;
    UpdateVScroll(h, s);
  } else {
    int width = m.format.right - m.format.left;
    int x = TextWidth(hdc, shown, 0, s->caret);
    // Leaves a quarter of the width free beyond the caret, so that the text does not shift with
    // each key. With a width of 100 and the caret at x = 150, scrollX becomes 75 and the caret
    // shows at 75.
    if (x - s->scrollX > width - 1) s->scrollX = x - width + width / 4;
    // Going left, the caret lands a quarter in from the left edge: with a width of 100 and x = 60,
    // scrollX becomes 35.
    if (x < s->scrollX) s->scrollX = std::max(0, x - width / 4);
    if (s->caret == 0) s->scrollX = 0;
  }
  SelectObject(hdc, old);
  ReleaseDC(h, hdc);
}

// The common end of each edit to s->text apart from WM_SETTEXT. The text and the selection must
// already be in their new state, since the parent may read them during the notifications.
void Changed(HWND h, EditState* s, bool byUser)
{
  DefWindowProcA(h, WM_SETTEXT, 0, (LPARAM)s->text.c_str());  // keeps the window text in step
  ScrollCaretIntoView(h, s);
  InvalidateRect(h, nullptr, TRUE);
  if (byUser) s->modified = true;
  NotifyParent(h, EN_UPDATE);
  // The parent's EN_UPDATE handler may have destroyed the window, so its handle is tested before
  // it is used again. For the same reason s is not touched after the first notification.
  if (IsWindow(h)) NotifyParent(h, EN_CHANGE);
}

// Sets both ends of the selection, holding each to the text, and brings the caret into view. The
// order of the two ends is kept, so a selection made backwards can still be extended from its
// anchor.
void SetSel(HWND h, EditState* s, int anchor, int caret)
{
  int n = int(s->text.size());
  s->anchor = std::clamp(anchor, 0, n);
  s->caret = std::clamp(caret, 0, n);
  ScrollCaretIntoView(h, s);
  InvalidateRect(h, nullptr, FALSE);
}

// Does the text still fit a single-line edit without ES_AUTOHSCROLL?
bool Fits(HWND h, EditState* s, const std::string& text)
{
  // A multi-line edit or one that scrolls sideways takes text of any width, so nothing needs
  // measuring.
  if (Multi(h) || (StyleOf(h) & ES_AUTOHSCROLL)) return true;
  HDC hdc = GetDC(h);
  HGDIOBJ old = SelectObject(hdc, FontOf(s->font));
  Metrics m = MetricsOf(h, s, hdc);
  std::string shown = Shown(s, text);
  bool fits = TextWidth(hdc, shown, 0, int(shown.size())) <= m.format.right - m.format.left;
  SelectObject(hdc, old);
  ReleaseDC(h, hdc);
  return fits;
}

// Replaces the selection with text, within the limit; TRUE when something changed.
bool ReplaceSel(HWND h, EditState* s, std::string insert, bool byUser, bool canUndo)
{
  // A single-line edit keeps only what comes before the first line break of the inserted text.
  if (!Multi(h)) {
    size_t nl = insert.find_first_of("\r\n");
    if (nl != std::string::npos) insert.resize(nl);
  }
  int a = SelMin(s), b = SelMax(s);
  // The selected bytes are about to go, so they count as free room. With a limit of 10, 8 bytes of
  // text and 3 of them selected, 10 - (8 - 3) leaves 5.
  int room = s->limit - (int(s->text.size()) - (b - a));
  // The text can already be longer than the limit, through WM_SETTEXT or a limit lowered later.
  // Nothing can then be added, but deleting still works.
  if (room < 0) room = 0;
  bool clipped = false;
  if (int(insert.size()) > room) {
    insert.resize(size_t(room));
    clipped = true;
  }
  std::string next = s->text.substr(0, size_t(a)) + insert + s->text.substr(size_t(b));
  // The width is tested only for input by the user; text that a program sends with EM_REPLACESEL
  // goes in whether it fits or not.
  if (byUser && !Fits(h, s, next)) {
    MessageBeep(0);
    return false;
  }
  if (clipped) NotifyParent(h, EN_MAXTEXT);
  if (insert.empty() && a == b) return false;
  if (canUndo) {
    // Undo saves the complete old text, not the difference, and must do so before the text is
    // replaced.
    s->undo = s->text;
    s->canUndo = true;
  }
  s->text = next;
  s->anchor = s->caret = a + int(insert.size());
  Changed(h, s, byUser);
  return true;
}

void Copy(EditState* s)
{
  // A masked field never puts its text on the clipboard, and an empty selection leaves the
  // clipboard as it was.
  if (s->password || SelMin(s) == SelMax(s)) return;
  OrvaSetClipboardText(s->text.substr(size_t(SelMin(s)), size_t(SelMax(s) - SelMin(s))).c_str());
}

bool ReadOnly(HWND h)
{
  return (StyleOf(h) & ES_READONLY) != 0;
}

void Paste(HWND h, EditState* s)
{
  if (ReadOnly(h) || !IsClipboardFormatAvailable(CF_TEXT)) return;
  std::string t = OrvaGetClipboardText();
  // For a numeric field, one character other than a digit refuses the whole paste: "12a" inserts
  // nothing.
  if (StyleOf(h) & ES_NUMBER)
    for (char c : t)
      if (c < '0' || c > '9') {
        MessageBeep(0);
        return;
      }
  ReplaceSel(h, s, t, true, true);
}

bool IsWordChar(char c)
{
  // The cast matters because isalnum is undefined for negative values, which a plain char of 0x80
  // or more can be.
  return std::isalnum((unsigned char)c) || c == '_';
}

// Skips what lies between words first and then the word itself, so it stops at the start of a
// word. In "foo bar" it goes from 7 to 4, and from 4 to 0.
int WordLeft(const std::string& t, int p)
{
  while (p > 0 && !IsWordChar(t[size_t(p - 1)])) --p;
  while (p > 0 && IsWordChar(t[size_t(p - 1)])) --p;
  return p;
}

// Works the other way round from WordLeft: it skips the rest of the word and then the gap, so that
// in "foo bar" it goes from 0 to 4, the start of the next word.
int WordRight(const std::string& t, int p)
{
  int n = int(t.size());
  while (p < n && IsWordChar(t[size_t(p)])) ++p;
  while (p < n && !IsWordChar(t[size_t(p)])) ++p;
  return p;
}

// Draws everything afresh from the state: background, the visible lines, the selection over them
// and the caret. The caret is a bar filled here, not a system caret, so moving it needs a repaint.
void Paint(HWND h, EditState* s, HDC hdc)
{
  RECT rc;
  GetClientRect(h, &rc);
  DWORD style = StyleOf(h);
  bool enabled = IsWindowEnabled(h) != 0;
  HBRUSH hbr = ControlBrush(h, hdc, (ReadOnly(h) || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  FillRect(hdc, &rc, hbr);
  HGDIOBJ oldFont = SelectObject(hdc, FontOf(s->font));
  Metrics m = MetricsOf(h, s, hdc);
  std::string shown = Shown(s, s->text);
  std::vector<int> starts = LineStarts(shown);
  // The colour is read back from the DC after the ControlBrush call, so one set on the DC during
  // that call is used. A disabled edit is grey regardless.
  COLORREF textColor = enabled ? GetTextColor(hdc) : GetSysColor(COLOR_GRAYTEXT);
  bool showSel = s->focus || (style & ES_NOHIDESEL);
  int a = SelMin(s), b = SelMax(s);
  HRGN clip = CreateRectRgn(m.format.left, 0, m.format.right, rc.bottom);
  ExtSelectClipRgn(hdc, clip, RGN_AND);
  // ExtSelectClipRgn works on a copy of the region, so the handle can be deleted at once.
  DeleteObject(clip);
  SetBkMode(hdc, TRANSPARENT);
  int firstLine = Multi(h) ? s->firstLine : 0;
  // A multi-line edit shows whole lines and leaves the rest of its box blank.
  const int shownLines =
    Multi(h) ? std::max(1, int(rc.bottom - m.format.top) / m.lineHeight) : int(starts.size());
  for (int line = firstLine; line < int(starts.size()) && line - firstLine < shownLines; ++line) {
    int y = m.format.top + (line - firstLine) * m.lineHeight;
    if (y >= rc.bottom) break;
    int start = starts[size_t(line)], end = LineEnd(shown, start);
    int x0 = m.format.left - (Multi(h) ? 0 : s->scrollX);
    int lineWidth = TextWidth(hdc, shown, start, end);
    if (!Multi(h)) {
      if (style & ES_RIGHT)
        x0 = m.format.right - lineWidth;
      else if (style & ES_CENTER)
        x0 = (m.format.left + m.format.right - lineWidth) / 2;
    }
    SetTextColor(hdc, textColor);
    TextOutA(hdc, x0, y, shown.c_str() + start, end - start);
    // Cuts the selection to this line. On a line outside it sa is not below sb and nothing is
    // highlighted; in a selection over several lines each line draws its own part.
    int sa = std::max(a, start), sb = std::min(b, end);
    if (showSel && sa < sb) {
      RECT sr = {x0 + TextWidth(hdc, shown, start, sa), y, x0 + TextWidth(hdc, shown, start, sb),
                 y + m.lineHeight};
      FillRect(hdc, &sr, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      // The selected part is drawn a second time over its highlight, in the highlight colour, on
      // top of the line already drawn in full.
      TextOutA(hdc, sr.left, y, shown.c_str() + sa, sb - sa);
    }
    // The caret is drawn only when there is no selection. Its position may equal the line's end,
    // which puts it after the last character.
    if (s->focus && a == b && s->caret >= start && s->caret <= end) {
      int cx = x0 + TextWidth(hdc, shown, start, s->caret);
      RECT cr = {cx, y, cx + 1, y + m.lineHeight};
      FillRect(hdc, &cr, GetSysColorBrush(COLOR_WINDOWTEXT));
    }
  }
  SelectObject(hdc, oldFont);
}

// Extending keeps the anchor and moves only the caret; otherwise both ends go to pos and the
// selection is empty.
void MoveCaret(HWND h, EditState* s, int pos, bool extend)
{
  SetSel(h, s, extend ? s->anchor : pos, pos);
}

void KeyDown(HWND h, EditState* s, WPARAM vk)
{
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  const std::string& t = s->text;
  int n = int(t.size());
  switch (vk) {
    case VK_LEFT:
      // Without Shift, an arrow key first closes an open selection: Left goes to its start and
      // Right to its end, with no further step.
      if (!shift && s->anchor != s->caret)
        MoveCaret(h, s, SelMin(s), false);
      else
        MoveCaret(h, s, ctrl ? WordLeft(t, s->caret) : PrevPos(t, s->caret), shift);
      break;
    case VK_RIGHT:
      if (!shift && s->anchor != s->caret)
        MoveCaret(h, s, SelMax(s), false);
      else
        MoveCaret(h, s, ctrl ? WordRight(t, s->caret) : std::min(n, NextPos(t, s->caret)), shift);
      break;
    case VK_HOME: {
      int p = 0;
      if (Multi(h) && !ctrl) p = LineStarts(t)[size_t(LineOf(t, s->caret))];
      MoveCaret(h, s, p, shift);
      break;
    }
    case VK_END: {
      int p = n;
      if (Multi(h) && !ctrl) p = LineEnd(t, LineStarts(t)[size_t(LineOf(t, s->caret))]);
      MoveCaret(h, s, p, shift);
      break;
    }
    case VK_UP:
    case VK_DOWN: {
      if (!Multi(h)) break;
      std::vector<int> starts = LineStarts(t);
      int line = LineOf(t, s->caret);
      int col = s->caret - starts[size_t(line)];
      int target = line + (vk == VK_UP ? -1 : 1);
      if (target < 0 || target >= int(starts.size())) break;
      int st = starts[size_t(target)];
      // The column is the byte distance from the line's start. A shorter target line puts the
      // caret at its end: from column 10 to a line of 4 bytes gives column 4.
      MoveCaret(h, s, std::min(st + col, LineEnd(t, st)), shift);
      break;
    }
    case VK_DELETE:
      if (ReadOnly(h)) break;
      // Shift+Delete cuts: it copies the selection and then removes it.
      if (shift) {
        Copy(s);
        ReplaceSel(h, s, "", true, true);
        break;
      }
      if (s->anchor == s->caret) {
        if (s->caret >= n) break;
        // With nothing selected, the anchor is moved past the next character so that ReplaceSel
        // has something to remove. A "\r\n" goes as a whole.
        s->anchor = NextPos(t, s->caret);
      }
      ReplaceSel(h, s, "", true, true);
      break;
    case VK_INSERT:
      if (ctrl)
        Copy(s);
      else if (shift)
        Paste(h, s);
      break;
    default:
      break;
  }
}

void Char(HWND h, EditState* s, char ch)
{
  DWORD style = StyleOf(h);
  // Ctrl with a letter arrives as the letter's place in the alphabet: 3 is Ctrl+C, 22 Ctrl+V, 24
  // Ctrl+X and 26 Ctrl+Z.
  switch ((unsigned char)ch) {
    case 1:  // Ctrl+A
      SetSel(h, s, 0, int(s->text.size()));
      return;
    case 3:
      Copy(s);
      return;
    case 22:
      Paste(h, s);
      return;
    case 24:
      if (!ReadOnly(h)) {
        Copy(s);
        ReplaceSel(h, s, "", true, true);
      }
      return;
    case 26:
      SendMessageA(h, EM_UNDO, 0, 0);
      return;
    case '\b':
      if (ReadOnly(h)) return;
      if (s->anchor == s->caret) {
        if (s->caret == 0) return;
        // Backspace selects the character before the caret and lets ReplaceSel remove it, so it
        // takes a whole UTF-8 character or "\r\n" in one press.
        s->anchor = PrevPos(s->text, s->caret);
      }
      ReplaceSel(h, s, "", true, true);
      return;
    case '\r':
      // Enter is stored as "\r\n", the pair that LineEnd, NextPos and PrevPos treat as one break.
      if (Multi(h) && !ReadOnly(h)) ReplaceSel(h, s, "\r\n", true, true);
      return;
    case '\t':
      if (Multi(h) && !ReadOnly(h) && (style & ES_WANTRETURN)) ReplaceSel(h, s, "\t", true, true);
      return;
    default:
      break;
  }
  // The other control characters are dropped without a sound; the tests after this one beep.
  if ((unsigned char)ch < 32 || ch == 127) return;
  if (ReadOnly(h)) {
    MessageBeep(0);
    return;
  }
  if ((style & ES_NUMBER) && (ch < '0' || ch > '9')) {
    MessageBeep(0);
    return;
  }
  if (style & ES_UPPERCASE)
    ch = char(std::toupper((unsigned char)ch));
  else if (style & ES_LOWERCASE)
    ch = char(std::tolower((unsigned char)ch));
  std::string typed(1, ch);
  // A code-page character typed into UTF-8 text joins it as UTF-8.
  if ((unsigned char)ch >= 0x80 && OrvaIsUtf8Text(s->text.data(), int(s->text.size())))
    typed = Utf8Of(orva1252::ToUnicode((BYTE)ch));
  ReplaceSel(h, s, typed, true, true);
}

// A character beyond the code page: it goes into the text as UTF-8.
void UniChar(HWND h, EditState* s, DWORD code)
{
  // Code points below 0x80 are refused because WM_CHAR covers them, surrogates because they are
  // not characters alone, and numeric fields take digits only.
  if (ReadOnly(h) || (StyleOf(h) & ES_NUMBER) || code < 0x80 || code > 0x10FFFF ||
      (code >= 0xD800 && code <= 0xDFFF)) {
    MessageBeep(0);
    return;
  }
  // Code-page text takes the character as UTF-8 text: its own letters become UTF-8 first.
  const std::string& t = s->text;
  if (!OrvaIsUtf8Text(t.data(), int(t.size()))) {
    std::string utf8;
    // Maps each old byte offset to its new one, with one more entry for a caret at the end. For
    // the bytes 61 E9 62 the map is 0, 1, 3, 4, so a caret at 2 moves to 3.
    std::vector<int> at(t.size() + 1);
    for (size_t i = 0; i < t.size(); ++i) {
      at[i] = int(utf8.size());
      utf8 += Utf8Of(orva1252::ToUnicode(BYTE(t[i])));
    }
    at[t.size()] = int(utf8.size());
    int anchor = at[size_t(s->anchor)], caret = at[size_t(s->caret)];
    // Replaced only after the loop and the look-ups, because t refers to s->text itself.
    s->text = utf8;
    s->anchor = anchor;
    s->caret = caret;
  }
  ReplaceSel(h, s, Utf8Of(code), true, true);
}

LRESULT OnNcCreate(HWND h, EditState* s, WPARAM wParam, LPARAM lParam)
{
  const CREATESTRUCTA* cs = (const CREATESTRUCTA*)lParam;
  // The window name can be a resource ordinal in place of a pointer, and then it must not be read
  // as a string.
  if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) s->text = cs->lpszName;
  // The style comes from the creation data here, and the rule is that of ReplaceSel: a single-line
  // edit never holds a line break.
  if (!(cs && (cs->style & ES_MULTILINE)) && s->text.find_first_of("\r\n") != std::string::npos)
    s->text.resize(s->text.find_first_of("\r\n"));
  if (cs && (cs->style & ES_PASSWORD)) s->password = '*';
  return DefWindowProcA(h, WM_NCCREATE, wParam, lParam);
}

// The parent when it is a combo box, else NULL.
HWND ParentCombo(HWND h)
{
  HWND parent = GetParent(h);
  char cls[16] = "";
  if (parent) GetClassNameA(parent, cls, sizeof cls);
  // Class names do not depend on case. Without a parent cls stays empty and matches nothing.
  return strcasecmp(cls, WC_COMBOBOX) == 0 ? parent : nullptr;
}

LRESULT OnGetDlgCode(HWND h, LPARAM lParam)
{
  LRESULT code = DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS;
  // Asking for all keys lets Enter reach a multi-line edit as a new line, where the dialog would
  // otherwise use it for its default button.
  if (Multi(h) && (StyleOf(h) & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
  const MSG* m = (const MSG*)lParam;
  // Esc is given back to the dialog, so that it can still cancel. The test for a dropped combo box
  // comes later and can claim the key again.
  if (m && m->message == WM_KEYDOWN && m->wParam == VK_ESCAPE) code &= ~DLGC_WANTALLKEYS;
  // The edit of a dropped combo box lets Enter and Esc close the list.
  HWND combo = ParentCombo(h);
  if (combo && SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0)) code |= DLGC_WANTALLKEYS;
  return code;
}

// Replaces the text from the program's side: caret, scrolling, the modified flag and undo all
// start afresh, and a null lParam means empty text. Only a single-line edit notifies its parent.
LRESULT OnSetText(HWND h, EditState* s, LPARAM lParam)
{
  std::string t = lParam ? (const char*)lParam : "";
  if (!Multi(h) && t.find_first_of("\r\n") != std::string::npos) t.resize(t.find_first_of("\r\n"));
  s->text = t;
  s->anchor = s->caret = 0;
  s->scrollX = 0;
  s->firstLine = 0;
  s->modified = false;
  s->canUndo = false;
  DefWindowProcA(h, WM_SETTEXT, 0, (LPARAM)s->text.c_str());
  UpdateVScroll(h, s);
  InvalidateRect(h, nullptr, TRUE);
  if (!Multi(h)) {
    NotifyParent(h, EN_UPDATE);
    if (IsWindow(h)) NotifyParent(h, EN_CHANGE);
  }
  return TRUE;
}

LRESULT OnGetText(EditState* s, WPARAM wParam, LPARAM lParam)
{
  if (!lParam || wParam == 0) return 0;
  // wParam counts the terminator too: a buffer of 10 takes at most 9 bytes of text and the closing
  // 0. The result leaves the terminator out.
  size_t n = std::min(s->text.size(), size_t(wParam) - 1);
  std::memcpy((char*)lParam, s->text.data(), n);
  ((char*)lParam)[n] = 0;
  return LRESULT(n);
}

LRESULT OnFocus(HWND h, EditState* s, bool focus)
{
  s->focus = focus;
  if (!focus) s->tracking = false;
  InvalidateRect(h, nullptr, FALSE);
  NotifyParent(h, focus ? EN_SETFOCUS : EN_KILLFOCUS);
  return 0;
}

// The text position under a mouse message's client point.
int PosAt(HWND h, EditState* s, LPARAM lParam)
{
  HDC hdc = GetDC(h);
  HGDIOBJ old = SelectObject(hdc, FontOf(s->font));
  int p = PosFromPoint(h, s, hdc, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  SelectObject(hdc, old);
  ReleaseDC(h, hdc);
  return p;
}

LRESULT OnLButtonDown(HWND h, EditState* s, WPARAM wParam, LPARAM lParam)
{
  // Focus is taken before the caret moves. Capture then keeps mouse moves coming to this window
  // when a drag leaves it.
  if (GetFocus() != h) SetFocus(h);
  MoveCaret(h, s, PosAt(h, s, lParam), (wParam & MK_SHIFT) != 0);
  s->tracking = true;
  SetCapture(h);
  return 0;
}

// A double click selects the word at the caret.
LRESULT OnLButtonDblClk(HWND h, EditState* s)
{
  // Starting one past the caret keeps a caret at the first letter inside its own word. In "foo
  // bar" with the caret at 4, WordLeft from 5 gives 4 and the selection becomes 4 to 7; from 4 it
  // would give 0.
  int a = WordLeft(s->text, std::min(int(s->text.size()), s->caret + 1));
  int b = a;
  while (b < int(s->text.size()) && IsWordChar(s->text[size_t(b)])) ++b;
  SetSel(h, s, a, b);
  return 0;
}

LRESULT OnLButtonUp(EditState* s)
{
  // Capture is released only if this edit took it with its own button press.
  if (s->tracking) {
    s->tracking = false;
    ReleaseCapture();
  }
  return 0;
}

// The up-down control that a single-line field's Up or Down key steps, if any.
HWND ArrowSpin(HWND h, WPARAM vk)
{
  if ((vk != VK_UP && vk != VK_DOWN) || Multi(h)) return nullptr;
  HWND spin = HWND(GetPropA(h, kArrowSpinProp));
  // The property may outlive the spin control, so the handle is checked before use. A disabled or
  // hidden one leaves the keys to the edit.
  return spin && IsWindow(spin) && IsWindowEnabled(spin) && IsWindowVisible(spin) ? spin : nullptr;
}

LRESULT OnKeyDown(HWND h, EditState* s, UINT msg, WPARAM wParam, LPARAM lParam)
{
  // In a combo box the list keys belong to the combo.
  HWND combo = ParentCombo(h);
  if (combo && (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_F4 || wParam == VK_RETURN ||
                wParam == VK_ESCAPE || wParam == VK_PRIOR || wParam == VK_NEXT))
    return SendMessageA(combo, msg, wParam, lParam);
  if (HWND spin = ArrowSpin(h, wParam)) return SendMessageA(spin, msg, wParam, lParam);
  KeyDown(h, s, wParam);
  return 0;
}

LRESULT OnSysKeyDown(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
  HWND combo = ParentCombo(h);
  if (combo && (wParam == VK_DOWN || wParam == VK_UP)) return SendMessageA(combo, msg, wParam, lParam);
  return DefWindowProcA(h, msg, wParam, lParam);
}

LRESULT OnCut(HWND h, EditState* s)
{
  if (!ReadOnly(h)) {
    Copy(s);
    ReplaceSel(h, s, "", true, true);
  }
  return 0;
}

// Swaps the current text with the saved one, so a second undo brings the change back: "abc" goes
// to "ab" and then to "abc" again. The caret goes to the end of the text.
LRESULT OnUndo(HWND h, EditState* s)
{
  if (s->canUndo) {
    std::string cur = s->text;
    s->text = s->undo;
    s->undo = cur;
    s->anchor = s->caret = int(s->text.size());
    Changed(h, s, true);
  }
  return s->canUndo;
}

LRESULT OnGetSel(EditState* s, WPARAM wParam, LPARAM lParam)
{
  DWORD a = DWORD(SelMin(s)), b = DWORD(SelMax(s));
  if (wParam) *(DWORD*)wParam = a;
  if (lParam) *(DWORD*)lParam = b;
  // The packed result holds only 16 bits for each end, so a position of 70000 is reported as
  // 65535. The two pointers receive the full values.
  return MAKELONG(std::min<DWORD>(a, 0xFFFF), std::min<DWORD>(b, 0xFFFF));
}

LRESULT OnSetSel(HWND h, EditState* s, WPARAM wParam, LPARAM lParam)
{
  int a = int(wParam), b = int(lParam);
  int n = int(s->text.size());
  // A start of -1 removes the selection and leaves the caret where it is.
  if (a == -1) {
    SetSel(h, s, s->caret, s->caret);  // no selection
    return 0;
  }
  // A negative end means the end of the text, so 0 and -1 select everything.
  if (b < 0) b = n;
  if (a < 0) a = n;
  SetSel(h, s, a, b);
  return 0;
}

LRESULT OnSetReadOnly(HWND h, WPARAM wParam)
{
  DWORD st = StyleOf(h);
  if (Wnd* w = FromHandle(h)) w->style = wParam ? (st | ES_READONLY) : (st & ~ES_READONLY);
  InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

LRESULT OnLineIndex(EditState* s, WPARAM wParam)
{
  std::vector<int> starts = LineStarts(s->text);
  // -1 asks for the line of the caret. A line that does not exist gives -1 as the result.
  int line = int(wParam) == -1 ? LineOf(s->text, s->caret) : int(wParam);
  return line >= 0 && line < int(starts.size()) ? starts[size_t(line)] : -1;
}

LRESULT OnLineFromChar(EditState* s, WPARAM wParam)
{
  int p = int(wParam) == -1 ? s->caret : int(wParam);
  return LineOf(s->text, std::clamp(p, 0, int(s->text.size())));
}

LRESULT OnLineLength(EditState* s, WPARAM wParam)
{
  // wParam is a character position, not a line number: any position in a line gives that line's
  // length, without its break.
  int p = int(wParam) == -1 ? s->caret : std::clamp(int(wParam), 0, int(s->text.size()));
  int start = LineStarts(s->text)[size_t(LineOf(s->text, p))];
  return LineEnd(s->text, start) - start;
}

LRESULT OnGetLine(HWND h, EditState* s, WPARAM wParam, LPARAM lParam)
{
  std::vector<int> starts = LineStarts(s->text);
  int line = Multi(h) ? int(wParam) : 0;
  if (!lParam || line < 0 || line >= int(starts.size())) return 0;
  // The first WORD of the caller's buffer holds its size, so it has to be read before the copy
  // overwrites it. No terminator is added; the caller goes by the returned length.
  WORD max = *(WORD*)lParam;
  int start = starts[size_t(line)], len = LineEnd(s->text, start) - start;
  len = std::min<int>(len, max);
  std::memcpy((char*)lParam, s->text.data() + start, size_t(len));
  return len;
}

LRESULT OnLineScroll(HWND h, EditState* s, LPARAM lParam)
{
  if (Multi(h)) {
    // Unlike ScrollToLine, this lets the last line of the text come up to the top of the window.
    s->firstLine = std::clamp(s->firstLine + int(lParam), 0, int(LineStarts(s->text).size()) - 1);
    InvalidateRect(h, nullptr, TRUE);
    UpdateVScroll(h, s);
  }
  return TRUE;
}

LRESULT OnSetPasswordChar(HWND h, EditState* s, WPARAM wParam)
{
  s->password = char(wParam);
  InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT OnGetRect(HWND h, EditState* s, LPARAM lParam)
{
  if (!lParam) return 0;
  HDC hdc = GetDC(h);
  HGDIOBJ old = SelectObject(hdc, FontOf(s->font));
  Metrics m = MetricsOf(h, s, hdc);
  SelectObject(hdc, old);
  ReleaseDC(h, hdc);
  *(RECT*)lParam = m.format;
  return 0;
}

}  // namespace

// The window procedure. A message that finds no state goes to the default handling, and painting
// and font messages are offered to the shared helper before the switch.
LRESULT CALLBACK EditProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
  EditState* s = CtlStateFor<EditState>(h, msg);
  if (!s) return DefWindowProcA(h, msg, wParam, lParam);
  LRESULT handled = 0;
  if (CtlPaintAndFontMessage(h, msg, wParam, lParam, s, Paint, handled)) return handled;
  switch (msg) {
    case WM_NCCREATE:
      return OnNcCreate(h, s, wParam, lParam);
    case WM_NCDESTROY:
      // The state is gone after this call, so s must not be used again.
      FreeCtlState<EditState>(h);
      return DefWindowProcA(h, msg, wParam, lParam);
    case WM_GETDLGCODE:
      return OnGetDlgCode(h, lParam);
    case WM_SETTEXT:
      return OnSetText(h, s, lParam);
    case WM_GETTEXT:
      return OnGetText(s, wParam, lParam);
    case WM_GETTEXTLENGTH:
      return LRESULT(s->text.size());
    case WM_ENABLE:
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_SETFOCUS:
      return OnFocus(h, s, true);
    case WM_KILLFOCUS:
      return OnFocus(h, s, false);
    case WM_LBUTTONDOWN:
      return OnLButtonDown(h, s, wParam, lParam);
    case WM_LBUTTONDBLCLK:
      return OnLButtonDblClk(h, s);
    case WM_MOUSEMOVE:
      if (s->tracking) MoveCaret(h, s, PosAt(h, s, lParam), true);
      return 0;
    case WM_LBUTTONUP:
      return OnLButtonUp(s);
    case WM_CAPTURECHANGED:
      s->tracking = false;
      return 0;
    case WM_VSCROLL:
      return OnVScroll(h, s, wParam);
    case WM_MOUSEWHEEL:
      // One wheel notch of 120 moves three lines, up when positive: a delta of -240 adds 6 to the
      // first line. The division drops any part below a full notch.
      if (Multi(h)) ScrollToLine(h, s, s->firstLine - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3);
      return 0;
    case WM_SIZE:
      // A new height changes how many lines are visible, and so the page of the scroll bar and
      // whether it is greyed.
      UpdateVScroll(h, s);
      return DefWindowProcA(h, msg, wParam, lParam);
    case WM_KEYDOWN:
      return OnKeyDown(h, s, msg, wParam, lParam);
    case WM_KEYUP:
      if (HWND spin = ArrowSpin(h, wParam)) return SendMessageA(spin, msg, wParam, lParam);
      return DefWindowProcA(h, msg, wParam, lParam);
    case WM_SYSKEYDOWN:
      return OnSysKeyDown(h, msg, wParam, lParam);
    case WM_CHAR:
      Char(h, s, char(wParam));
      return 0;
    case WM_UNICHAR:
      // This value is only a question whether the window takes WM_UNICHAR, and TRUE answers yes.
      if (wParam == UNICODE_NOCHAR) return TRUE;
      UniChar(h, s, DWORD(wParam));
      return 0;
    case WM_CUT:
      return OnCut(h, s);
    case WM_COPY:
      Copy(s);
      return 0;
    case WM_PASTE:
      Paste(h, s);
      return 0;
    case WM_CLEAR:
      if (!ReadOnly(h)) ReplaceSel(h, s, "", true, true);
      return 0;
    case EM_UNDO:
    case WM_UNDO:
      return OnUndo(h, s);
    case EM_CANUNDO:
      return s->canUndo;
    case EM_EMPTYUNDOBUFFER:
      s->canUndo = false;
      return 0;
    case EM_GETSEL:
      return OnGetSel(s, wParam, lParam);
    case EM_SETSEL:
      return OnSetSel(h, s, wParam, lParam);
    case EM_SCROLLCARET:
      ScrollCaretIntoView(h, s);
      InvalidateRect(h, nullptr, FALSE);
      return TRUE;
    case EM_REPLACESEL:
      // Text from the program does not set the modified flag, and wParam decides whether it can be
      // undone.
      ReplaceSel(h, s, lParam ? (const char*)lParam : "", false, wParam != 0);
      return 0;
    case EM_LIMITTEXT:
      // 0 asks for the greatest limit. Larger values are held to 0x7FFFFFFE so that they fit in an
      // int.
      s->limit = wParam ? int(std::min<WPARAM>(wParam, 0x7FFFFFFE)) : 0x7FFFFFFE;
      return 0;
    case EM_GETLIMITTEXT:
      return s->limit;
    case EM_SETREADONLY:
      return OnSetReadOnly(h, wParam);
    case EM_GETMODIFY:
      return s->modified;
    case EM_SETMODIFY:
      s->modified = wParam != 0;
      return 0;
    case EM_GETLINECOUNT:
      return Multi(h) ? LRESULT(LineStarts(s->text).size()) : 1;
    case EM_LINEINDEX:
      return OnLineIndex(s, wParam);
    case EM_LINEFROMCHAR:
      return OnLineFromChar(s, wParam);
    case EM_LINELENGTH:
      return OnLineLength(s, wParam);
    case EM_GETLINE:
      return OnGetLine(h, s, wParam, lParam);
    case EM_GETFIRSTVISIBLELINE:
      return Multi(h) ? s->firstLine : 0;
    case EM_LINESCROLL:
      return OnLineScroll(h, s, lParam);
    case EM_SETPASSWORDCHAR:
      return OnSetPasswordChar(h, s, wParam);
    case EM_GETPASSWORDCHAR:
      return (unsigned char)s->password;
    case EM_GETRECT:
      return OnGetRect(h, s, lParam);
    default:
      return DefWindowProcA(h, msg, wParam, lParam);
  }
}

}  // namespace user
