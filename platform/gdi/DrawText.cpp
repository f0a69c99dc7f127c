/*
 * Lays out a block of text in a rectangle and either measures it or paints it. The string passes
 * through a chain: '&' prefixes become marks in a parallel array, the rest is cut at line breaks,
 * wrapped at spaces and shortened with dots, and the lines then go to ExtTextOutA. Layout carries
 * the font, flags and tab width between the steps, so wrapping, alignment and the calculated
 * rectangle rest on the same Width. The lock is held throughout and taken again by ExtTextOutA,
 * which works because the mutex is recursive.
 */
#include "platform/gdi/GdiPrivate.h"
#include "platform/base/Text.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace gdi;

namespace {

// One line of text with the characters that a '&' prefix marks for underlining.
struct TextLine {
  // One mark for each byte of text; the lengths must stay equal, as the drawing loop indexes both
  // by the same position.
  std::string text;
  std::vector<bool> marked;
};

struct Layout {
  FontInstance* fi;
  UINT format;
  // Pixels between tab stops, at least 1 because it is a divisor.
  int tabWidth;

  // Width of the text with tabs jumping to the next stop.
  int Width(const std::string& s) const
  {
    int x = 0;
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); ++i) {
      if (i == s.size() || (s[i] == '\t' && (format & DT_EXPANDTABS))) {
        x += MeasureText(fi, s.data() + start, (int)(i - start), nullptr);
        // A tab moves on even from a stop: with tabWidth 40, x = 35 goes to 40 and x = 40 goes to
        // 80.
        if (i < s.size()) x = (x / tabWidth + 1) * tabWidth;
        start = i + 1;
      }
    }
    return x;
  }
};

TextLine StripPrefixes(const char* text, int len, bool prefixes)
{
  TextLine out;
  for (int i = 0; i < len; ++i) {
    char c = text[i];
    if (prefixes && c == '&') {
      // "&&" gives one plain '&', "&File" gives "File" with the F marked, and a lone '&' at the
      // end is dropped.
      if (i + 1 < len && text[i + 1] == '&') {
        out.text += '&';
        out.marked.push_back(false);
        ++i;
        continue;
      }
      if (i + 1 < len) {
        out.text += text[i + 1];
        out.marked.push_back(text[i + 1] != '\r' && text[i + 1] != '\n');
        ++i;
      }
      continue;
    }
    out.text += c;
    out.marked.push_back(false);
  }
  return out;
}

TextLine Sub(const TextLine& l, size_t from, size_t to)
{
  TextLine r;
  r.text = l.text.substr(from, to - from);
  r.marked.assign(l.marked.begin() + from, l.marked.begin() + to);
  return r;
}

std::vector<TextLine> SplitLines(const TextLine& all, UINT format)
{
  std::vector<TextLine> lines;
  if (format & DT_SINGLELINE) {
    lines.push_back(all);
    return lines;
  }
  size_t start = 0;
  for (size_t i = 0; i <= all.text.size(); ++i) {
    // "\r\n" is one break. "a\n" gives "a" and an empty line, and an empty text gives one empty
    // line.
    if (i == all.text.size() || all.text[i] == '\n' || all.text[i] == '\r') {
      lines.push_back(Sub(all, start, i));
      if (i < all.text.size() && all.text[i] == '\r' && i + 1 < all.text.size() && all.text[i + 1] == '\n')
        ++i;
      start = i + 1;
    }
  }
  return lines;
}

std::vector<TextLine> WrapLine(const TextLine& line, const Layout& lay, int width)
{
  std::vector<TextLine> out;
  size_t start = 0;
  const std::string& s = line.text;
  // The out.empty() test lets an empty line through once, so blank lines keep their height.
  while (start < s.size() || out.empty()) {
    if (lay.Width(s.substr(start)) <= width) {
      out.push_back(Sub(line, start, s.size()));
      break;
    }
    // The longest run of whole words that fits; a word wider than the line stands alone.
    size_t end = start, best = 0;
    while (end < s.size()) {
      size_t next = s.find(' ', end);
      if (next == std::string::npos) next = s.size();
      // Measured from the start of the line each time, because the width of a tab depends on what
      // precedes it.
      if (lay.Width(s.substr(start, next - start)) > width) break;
      best = next;
      end = next + 1;
    }
    if (best <= start) {
      size_t next = s.find(' ', start);
      best = next == std::string::npos ? s.size() : next;
    }
    // Spaces at the break go to neither line: "aa bb cc" with room for "aa bb" gives "aa bb" and
    // "cc".
    out.push_back(Sub(line, start, best));
    start = best;
    while (start < s.size() && s[start] == ' ') ++start;
    if (start >= s.size()) break;
  }
  return out;
}

void EndEllipsis(TextLine& line, const Layout& lay, int width)
{
  if (lay.Width(line.text) <= width) return;
  size_t n = line.text.size();
  // With letters 10 wide and dots 5, "abcdef" in 50 pixels is cut to "abc..." (45). At n = 0 the
  // dots stay even if they are too wide.
  while (n > 0 && lay.Width(line.text.substr(0, n) + "...") > width)
    n = size_t(OrvaPrevCharPos(line.text.data(), int(line.text.size()), int(n)));
  line = Sub(line, 0, n);
  line.text += "...";
  line.marked.resize(line.text.size(), false);
}

void PathEllipsis(TextLine& line, const Layout& lay, int width)
{
  if (lay.Width(line.text) <= width) return;
  size_t sep = line.text.find_last_of("\\/");
  if (sep == std::string::npos) {
    EndEllipsis(line, lay, width);
    return;
  }
  // The tail keeps its separator, so only the part before it shrinks, as in "C:\d...\file.txt".
  std::string tail = line.text.substr(sep);
  size_t n = sep;
  while (n > 0 && lay.Width(line.text.substr(0, n) + "..." + tail) > width)
    n = size_t(OrvaPrevCharPos(line.text.data(), int(line.text.size()), int(n)));
  TextLine r;
  r.text = line.text.substr(0, n) + "..." + tail;
  r.marked.assign(r.text.size(), false);
  // With the head used up, the tail itself may still be too wide and is then cut at its end.
  if (n == 0) EndEllipsis(r, lay, width);
  line = r;
}

}  // namespace

int DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format)
{
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Dc* dc = GetDc(hdc);
  if (!dc || !lprc || !lpchText || !dc->s.font) return 0;
  FontInstance* fi = ResolveFont(dc->s.font);
  if (cchText < 0) cchText = (int)std::strlen(lpchText);
  TEXTMETRICA tm;
  GetMetrics(fi, &tm);
  // The tab size sits in bits 8 to 15 of format: 4 there with an average width of 7 gives stops 28
  // pixels apart.
  int tabChars = (format & DT_TABSTOP) ? (int)((format >> 8) & 0xFF) : 8;
  Layout lay{fi, format, std::max(1, (tabChars ? tabChars : 8) * (int)tm.tmAveCharWidth)};
  int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  int width = lprc->right - lprc->left;

  TextLine all = StripPrefixes(lpchText, cchText, !(format & DT_NOPREFIX));
  std::vector<TextLine> lines;
  for (TextLine& l : SplitLines(all, format)) {
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
      for (TextLine& w : WrapLine(l, lay, width)) lines.push_back(w);
    } else {
      lines.push_back(l);
    }
  }
  for (TextLine& l : lines) {
    if (format & DT_PATH_ELLIPSIS)
      PathEllipsis(l, lay, width);
    else if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS))
      EndEllipsis(l, lay, width);
  }
  int height = lineHeight * (int)lines.size();
  // Only right and bottom change, and nothing is drawn. The caller's right edge has already served
  // as the wrapping width.
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (TextLine& l : lines) widest = std::max(widest, lay.Width(l.text));
    lprc->right = lprc->left + widest;
    lprc->bottom = lprc->top + height;
    return height;
  }
  int top = lprc->top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      top = lprc->top + (lprc->bottom - lprc->top - lineHeight) / 2;
    else if (format & DT_BOTTOM)
      top = lprc->bottom - lineHeight;
  }
  // ExtTextOutA reads the alignment from the DC, and the positions below are top left corners, so
  // the caller's setting is put aside until the end.
  UINT savedAlign = dc->s.textAlign;
  dc->s.textAlign = TA_LEFT | TA_TOP;
  UINT eto = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
  for (TextLine& l : lines) {
    int w = lay.Width(l.text);
    int x = lprc->left;
    if (format & DT_CENTER)
      x = lprc->left + (width - w) / 2;
    else if (format & DT_RIGHT)
      x = lprc->right - w;
    // Segments between tabs, then the underlines of marked characters.
    int pen = x;
    size_t start = 0;
    // Where each byte's character starts, kept for the underlines. It is filled in even when
    // DT_PREFIXONLY suppresses the text.
    std::vector<int> charX(l.text.size() + 1, x);
    for (size_t i = 0; i <= l.text.size(); ++i) {
      if (i == l.text.size() || (l.text[i] == '\t' && (format & DT_EXPANDTABS))) {
        int n = (int)(i - start);
        std::vector<int> adv(n);
        MeasureText(fi, l.text.data() + start, n, adv.data());
        if (!(format & DT_PREFIXONLY))
          ExtTextOutA(hdc, pen, top, eto, lprc, l.text.data() + start, (UINT)n, nullptr);
        for (int k = 0; k < n; ++k) {
          charX[start + k] = pen;
          pen += adv[k];
        }
        if (i < l.text.size()) {
          charX[i] = pen;
          // Stops count from the line's own left edge, as in Layout::Width, so centred and
          // right-aligned lines end where they were measured to end.
          pen = x + ((pen - x) / lay.tabWidth + 1) * lay.tabWidth;
        }
        start = i + 1;
      }
    }
    if (!(format & DT_HIDEPREFIX)) {
      Painter p(dc);
      DWORD fg = p.Pixel(dc->s.textColor);
      // SolidSpan takes surface coordinates, so the DC offset is added here, while ExtTextOutA
      // adds it itself.
      int yy = top + tm.tmAscent + UnderlinePosition(fi) + p.dy();
      for (size_t i = 0; i < l.text.size(); ++i) {
        if (!l.marked[i]) continue;
        char c = l.text[i];
        // The line stops a pixel short of the character's advance.
        int a = charX[i] + p.dx(), b = a + std::max(1, MeasureText(fi, &c, 1, nullptr) - 1);
        if (!(format & DT_NOCLIP)) {
          if (yy < lprc->top + p.dy() || yy >= lprc->bottom + p.dy()) continue;
          a = std::max<int>(a, lprc->left + p.dx());
          b = std::min<int>(b, lprc->right + p.dx());
        }
        p.SolidSpan(yy, a, b, fg, R2_COPYPEN);
      }
    }
    top += lineHeight;
  }
  dc->s.textAlign = savedAlign;
  return height;
}
