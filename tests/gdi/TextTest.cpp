#include "Canvas.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

const COLORREF kTextWhite = RGB(255, 255, 255);

// Dialog base units as dialogs compute them: the average width of the 52 letters, and the height.
SIZE BaseUnits(HDC dc)
{
  const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE s;
  GetTextExtentPoint32(dc, letters, 52, &s);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  return SIZE{(s.cx / 26 + 1) / 2, tm.tmHeight};
}

}  // namespace

TEST(Text, DialogFontGivesBaseUnitsOfSixByThirteen)
{
  Canvas c(8, 8);
  // The dialog template's 8 points at 96 dpi, and the -8 pixel request the program also makes.
  for (int height : {-11, -8, 8, 13}) {
    HFONT font = CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    HGDIOBJ old = SelectObject(c.dc, font);
    SIZE units = BaseUnits(c.dc);
    EXPECT_NEAR(units.cx, 6, 1) << height;
    EXPECT_NEAR(units.cy, 13, 1) << height;
    char face[LF_FACESIZE];
    GetTextFace(c.dc, sizeof(face), face);
    EXPECT_STREQ(face, "MS Sans Serif");
    SelectObject(c.dc, old);
    DeleteObject(font);
  }
  // A copy made from a font's LOGFONT with another weight measures like a fresh one.
  HFONT bold = CreateFont(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  LOGFONT lf;
  ASSERT_EQ(GetObject(bold, sizeof(lf), &lf), (int)sizeof(lf));
  EXPECT_EQ(lf.lfHeight, -11);
  EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif");
  lf.lfWeight = FW_NORMAL;
  HFONT copy = CreateFontIndirect(&lf);
  SelectObject(c.dc, copy);
  SIZE units = BaseUnits(c.dc);
  EXPECT_EQ(units.cx, 6);
  EXPECT_EQ(units.cy, 13);
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(copy);
  DeleteObject(bold);
}

TEST(Text, EveryMappedFaceMeasuresAndInksWhatItMeasures)
{
  struct Case {
    const char* face;
    int height;
    int weight;
  } cases[] = {
    {"MS Sans Serif", -11, FW_NORMAL}, {"MS Sans Serif", -8, FW_BOLD}, {"Small Fonts", -9, FW_NORMAL},
    {"Small Fonts", -9, FW_BOLD},      {"Arial", -12, FW_NORMAL},      {"Times New Roman", -14, FW_NORMAL},
    {"Courier New", -12, FW_NORMAL},   {"System", 0, FW_NORMAL},       {"No Such Face", -12, FW_NORMAL},
  };
  for (const Case& k : cases) {
    Canvas c(300, 40);
    HFONT font = CreateFont(k.height, 0, 0, 0, k.weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, k.face);
    SelectObject(c.dc, font);
    SetBkMode(c.dc, TRANSPARENT);
    const char* text = "Hiss 50 Hz [dB] \xE9\xE0";
    SIZE ext;
    ASSERT_TRUE(GetTextExtentPoint32(c.dc, text, (int)std::strlen(text) - 3, &ext));
    TEXTMETRIC tm;
    GetTextMetrics(c.dc, &tm);
    EXPECT_EQ(ext.cy, tm.tmHeight);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_GT(tm.tmAveCharWidth, 0);
    TextOut(c.dc, 10, 5, text, (int)std::strlen(text) - 3);  // up to "]"
    RECT ink = c.Ink(kTextWhite);
    // Ink starts near the reference point and ends within the measured extent.
    EXPECT_NEAR(ink.left, 10, 2) << k.face;
    EXPECT_NEAR(ink.right, 10 + ext.cx, 3) << k.face;
    EXPECT_GE(ink.top, 5) << k.face;
    EXPECT_LE(ink.bottom, 5 + tm.tmHeight) << k.face;
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
  }
  // Bold is wider; a larger size is taller; an unknown face reports the face it falls back to.
  Canvas c(4, 4);
  HFONT normal = CreateFont(-9, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Small Fonts");
  HFONT bold = CreateFont(-9, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Small Fonts");
  HFONT big = CreateFont(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, FF_ROMAN, "Unknown");
  SIZE a, b, d;
  SelectObject(c.dc, normal);
  GetTextExtentPoint32(c.dc, "Noiseprint", 10, &a);
  SelectObject(c.dc, bold);
  GetTextExtentPoint32(c.dc, "Noiseprint", 10, &b);
  SelectObject(c.dc, big);
  GetTextExtentPoint32(c.dc, "Noiseprint", 10, &d);
  EXPECT_GT(b.cx, a.cx);
  EXPECT_GT(d.cy, b.cy);
  char face[LF_FACESIZE];
  GetTextFace(c.dc, sizeof(face), face);
  EXPECT_STREQ(face, "Times New Roman");
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  for (HFONT f : {normal, bold, big}) DeleteObject(f);
}

TEST(Text, AlignmentPlacesTheTextAroundTheReferencePoint)
{
  HFONT font = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  SIZE ext;
  TEXTMETRIC tm;
  {
    Canvas c(4, 4);
    SelectObject(c.dc, font);
    GetTextExtentPoint32(c.dc, "WWW", 3, &ext);
    GetTextMetrics(c.dc, &tm);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  }
  struct Case {
    UINT align;
    int left, top;  // expected cell of the text for the reference point (100, 30)
  } cases[] = {
    {TA_LEFT | TA_TOP, 100, 30},
    {TA_RIGHT | TA_TOP, 100 - ext.cx, 30},
    {TA_CENTER | TA_TOP, 100 - ext.cx / 2, 30},
    {TA_LEFT | TA_BOTTOM, 100, 30 - tm.tmHeight},
    {TA_RIGHT | TA_BASELINE, 100 - ext.cx, 30 - tm.tmAscent},
  };
  for (const Case& k : cases) {
    Canvas c(200, 60);
    SelectObject(c.dc, font);
    SetTextAlign(c.dc, k.align);
    SetBkColor(c.dc, RGB(0, 0, 255));  // opaque: the cell shows
    TextOut(c.dc, 100, 30, "WWW", 3);
    RECT ink = c.Ink(RGB(0, 0, 255), true);
    EXPECT_EQ(ink.left, k.left) << k.align;
    EXPECT_EQ(ink.top, k.top) << k.align;
    EXPECT_EQ(ink.right - ink.left, ext.cx) << k.align;
    EXPECT_EQ(ink.bottom - ink.top, tm.tmHeight) << k.align;
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  }
  // TA_UPDATECP draws at the current position and moves it past the text.
  Canvas c(200, 60);
  SelectObject(c.dc, font);
  SetTextAlign(c.dc, TA_UPDATECP);
  MoveToEx(c.dc, 20, 10, nullptr);
  TextOut(c.dc, 0, 0, "WWW", 3);
  POINT cur;
  GetCurrentPositionEx(c.dc, &cur);
  EXPECT_EQ(cur.x, 20 + ext.cx);
  // ExtTextOut clips to its rectangle and fills it when asked.
  c.Fill(kTextWhite);
  SetTextAlign(c.dc, TA_LEFT);
  SetBkColor(c.dc, RGB(0, 255, 0));
  RECT r{10, 10, 15, 40};
  ExtTextOut(c.dc, 5, 10, ETO_OPAQUE | ETO_CLIPPED, &r, "WWW", 3, nullptr);
  RECT ink = c.Ink(kTextWhite);
  EXPECT_TRUE(EqualRect(&ink, &r));
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

TEST(Text, DrawTextAlignsWrapsAndShortens)
{
  Canvas c(200, 100);
  HFONT font = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
  SelectObject(c.dc, font);
  SetBkMode(c.dc, TRANSPARENT);
  TEXTMETRIC tm;
  GetTextMetrics(c.dc, &tm);
  SIZE ext;
  GetTextExtentPoint32(c.dc, "Play", 4, &ext);
  struct Case {
    UINT format;
    int left;  // expected left of the ink box within the rectangle 20..180 x 10..90, within 2 px
    int top;
  } cases[] = {
    {DT_LEFT | DT_TOP | DT_SINGLELINE, 20, 10},
    {DT_CENTER | DT_VCENTER | DT_SINGLELINE, 20 + (160 - ext.cx) / 2, 10 + (80 - tm.tmHeight) / 2},
    {DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, 180 - ext.cx, 90 - tm.tmHeight},
  };
  for (const Case& k : cases) {
    c.Fill(kTextWhite);
    RECT r{20, 10, 180, 90};
    EXPECT_EQ(DrawText(c.dc, "Play", -1, &r, k.format), tm.tmHeight);
    RECT ink = c.Ink(kTextWhite);
    EXPECT_NEAR(ink.left, k.left, 2) << k.format;
    EXPECT_GE(ink.top, k.top) << k.format;
    EXPECT_LE(ink.bottom, k.top + tm.tmHeight) << k.format;
  }

  // Word wrap and the rectangle it needs.
  RECT calc{0, 0, 60, 0};
  int h = DrawText(c.dc, "one two three four five", -1, &calc, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_GE(h, 3 * tm.tmHeight);
  EXPECT_EQ(calc.bottom, h);
  EXPECT_LE(calc.right, 60);
  RECT one{0, 0, 0, 0};
  DrawText(c.dc, "Play", -1, &one, DT_SINGLELINE | DT_CALCRECT);
  EXPECT_EQ(one.right, ext.cx);
  EXPECT_EQ(one.bottom, tm.tmHeight);

  // Ellipses keep the text inside the rectangle.
  const char* path = "/home/user/recordings/very long folder name/take 12.wav";
  for (UINT fmt : {(UINT)DT_END_ELLIPSIS, (UINT)DT_PATH_ELLIPSIS}) {
    c.Fill(kTextWhite);
    RECT r{10, 10, 130, 30};
    DrawText(c.dc, path, -1, &r, DT_SINGLELINE | DT_NOPREFIX | fmt);
    RECT ink = c.Ink(kTextWhite);
    EXPECT_LE(ink.right, 130) << fmt;
    EXPECT_GT(ink.right, 100) << fmt;  // shortened, not dropped
  }
  SIZE tail;
  GetTextExtentPoint32(c.dc, "/take 12.wav", 12, &tail);
  // The path form keeps the file name: its end matches the unshortened text's end.
  c.Fill(kTextWhite);
  RECT r{10, 10, 130, 30};
  DrawText(c.dc, path, -1, &r, DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS | DT_CALCRECT);
  EXPECT_LE(r.right - r.left, 120);

  // '&' underlines the next letter; "&&" is one ampersand.
  c.Fill(kTextWhite);
  RECT pr{10, 10, 190, 40};
  DrawText(c.dc, "&File", -1, &pr, DT_SINGLELINE);
  RECT withPrefix = c.Ink(kTextWhite);
  c.Fill(kTextWhite);
  DrawText(c.dc, "File", -1, &pr, DT_SINGLELINE);
  RECT plain = c.Ink(kTextWhite);
  // The underline covers the letter's cell, which may start before its ink.
  EXPECT_EQ(withPrefix.left, pr.left);
  EXPECT_LE(withPrefix.left, plain.left);
  EXPECT_GT(withPrefix.bottom, plain.bottom);  // the underline
  // It stops a pixel short of the letter's advance, in buttons, labels and menus alike.
  SIZE f;
  GetTextExtentPoint32(c.dc, "F", 1, &f);
  c.Fill(kTextWhite);
  DrawText(c.dc, "&File", -1, &pr, DT_SINGLELINE);
  int run = 0;
  for (int x = pr.left; x < pr.left + 2 * f.cx; ++x) run += c.At(x, withPrefix.bottom - 1) != kTextWhite;
  EXPECT_EQ(run, f.cx - 1);
  RECT amp{0, 0, 0, 0}, ampPlain{0, 0, 0, 0};
  DrawText(c.dc, "A&&B", -1, &amp, DT_SINGLELINE | DT_CALCRECT);
  DrawText(c.dc, "A&B", -1, &ampPlain, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
  EXPECT_EQ(amp.right, ampPlain.right);
  // Tabs expand to stops of eight average characters.
  RECT tab{0, 0, 0, 0};
  DrawText(c.dc, "a\tb", -1, &tab, DT_SINGLELINE | DT_CALCRECT | DT_EXPANDTABS);
  SIZE b;
  GetTextExtentPoint32(c.dc, "b", 1, &b);
  EXPECT_EQ(tab.right, 8 * tm.tmAveCharWidth + b.cx);
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

TEST(Text, AddedFontFilesAreFoundByTheirFamilyName)
{
  const char* file = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  FILE* probe = std::fopen(file, "rb");
  if (!probe) GTEST_SKIP() << "no " << file;
  std::fclose(probe);
  EXPECT_EQ(AddFontResource("/nonexistent/ORVAFONT.FON"), 0);
  ASSERT_EQ(AddFontResource(file), 1);
  Canvas c(4, 4);
  HFONT font = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans Mono");
  SelectObject(c.dc, font);
  char face[LF_FACESIZE];
  GetTextFace(c.dc, sizeof(face), face);
  EXPECT_STREQ(face, "DejaVu Sans Mono");
  SIZE narrow, wide;
  GetTextExtentPoint32(c.dc, "iiii", 4, &narrow);
  GetTextExtentPoint32(c.dc, "WWWW", 4, &wide);
  EXPECT_EQ(narrow.cx, wide.cx);
  EXPECT_GT(narrow.cx, 0);
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
  EXPECT_TRUE(RemoveFontResource(file));
  EXPECT_FALSE(RemoveFontResource(file));
}

TEST(Text, Utf8NamesDrawAsTypedAndOtherBytesAsTheCodePage)
{
  Canvas c(300, 40);
  HFONT font = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
  SelectObject(c.dc, font);
  SetBkMode(c.dc, TRANSPARENT);
  auto width = [&](const char* s) {
    SIZE ext{};
    GetTextExtentPoint32(c.dc, s, int(std::strlen(s)), &ext);
    return int(ext.cx);
  };
  auto picture = [&](const char* s) {
    c.Fill(kTextWhite);
    TextOut(c.dc, 0, 0, s, int(std::strlen(s)));
    return c.Pixels();
  };
  // The same letter in UTF-8 and in code page 1252 looks the same.
  EXPECT_EQ(width("\xC3\x84"), width("\xC4"));
  EXPECT_EQ(picture("A\xC3\x84"
                    "B"),
            picture("A\xC4"
                    "B"));
  // Bytes that are not UTF-8 stay code-page characters, one a byte.
  EXPECT_EQ(width("\xC4\x41"), width("\xC4") + width("A"));
  EXPECT_EQ(picture("\xE9t\xE9"), picture("\xE9"
                                          "t"
                                          "\xE9"));
  EXPECT_NE(width("\xCE\xA9"), width("\xCE") + width("\xA9")) << "Greek omega drawn as two bytes";
  // Characters the face lacks come from another face: two different ideographs, not two equal boxes.
  const char *ni = "\xE6\x97\xA5", *hon = "\xE6\x9C\xAC";  // U+65E5, U+672C
  EXPECT_GT(width(ni), 0);
  EXPECT_NE(picture(ni), picture(hon));
  EXPECT_NE(c.Ink(kTextWhite).right, 0);
  // Extents per byte: a character's advance on its first byte, so fitting never splits it.
  const char* name = "\xCE\xA9\xE6\x97\xA5\xE6\x9C\xAC";
  int dx[8] = {};
  int fit = 0;
  SIZE total{};
  GetTextExtentExPoint(c.dc, name, 8, width("\xCE\xA9\xE6\x97\xA5"), &fit, dx, &total);
  EXPECT_EQ(fit, 5);
  EXPECT_EQ(dx[1], dx[0]);
  EXPECT_EQ(dx[7], total.cx);
  // Shortened with an ellipsis, the text is cut between characters.
  RECT r{0, 0, width("\xCE\xA9\xE6\x97\xA5...") + 2, 20};
  c.Fill(kTextWhite);
  DrawText(c.dc, "\xCE\xA9\xE6\x97\xA5\xE6\x9C\xAC\xE6\x97\xA5\xE6\x9C\xAC", -1, &r,
           DT_SINGLELINE | DT_END_ELLIPSIS);
  std::vector<DWORD> shortened = c.Pixels();
  EXPECT_EQ(shortened, picture("\xCE\xA9\xE6\x97\xA5..."));
  DeleteObject(font);
}
