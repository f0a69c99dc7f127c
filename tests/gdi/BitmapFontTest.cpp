// "MS Sans Serif", "Small Fonts" and "System" as the raster faces of the .fon files.
#include "Canvas.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstring>
#include <set>

namespace {

const COLORREF kWhite = RGB(255, 255, 255);

bool HaveFonFiles()
{
  return access("/usr/share/wine/fonts/sserife.fon", R_OK) == 0;
}

// Keeps a font selected in the canvas for the object's lifetime. font is declared before old, so
// it exists when the constructor selects it. Nested objects must end in reverse order, each
// restoring the font it found.
struct Selected {
  Canvas& c;
  HFONT font;
  HGDIOBJ old;
  Selected(Canvas& canvas, int height, int weight, const char* face, BYTE quality = DEFAULT_QUALITY)
      : c(canvas),
        font(CreateFont(height, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, 0, 0, quality, 0, face)),
        old(SelectObject(c.dc, font))
  {
  }
  ~Selected()
  {
    // The old font goes back first, since a font still selected in a DC must not be deleted.
    SelectObject(c.dc, old);
    DeleteObject(font);
  }
  TEXTMETRIC Metrics() const
  {
    TEXTMETRIC tm{};
    GetTextMetrics(c.dc, &tm);
    return tm;
  }
  int Width(const char* s) const
  {
    SIZE ext{};
    GetTextExtentPoint32(c.dc, s, int(std::strlen(s)), &ext);
    return int(ext.cx);
  }
  // Starts from a white canvas each time, so two pictures can be compared and the ink measured
  // without traces of earlier text.
  std::vector<DWORD> Picture(const char* s)
  {
    c.Fill(kWhite);
    TextOut(c.dc, 2, 2, s, int(std::strlen(s)));
    return c.Pixels();
  }
};

// Two colours mean background and text alone, as a raster strike gives; more than two show the
// blended edges of smoothing.
std::set<DWORD> Colours(const Canvas& c)
{
  std::vector<DWORD> p = c.Pixels();
  return std::set<DWORD>(p.begin(), p.end());
}

class BitmapFont : public ::testing::Test {
 protected:
  void SetUp() override
  {
    if (!HaveFonFiles()) GTEST_SKIP() << "fonts-wine is not installed";
  }
};

}  // namespace

TEST_F(BitmapFont, MetricsOfTheMappedFaces)
{
  // A negative height asks for the character height, a positive one for the whole cell, so -11 and
  // 13 meet in the same face: cell 13 less leading 2 is 11. -8 gets it as well, and System reports
  // bold even when normal weight is asked for.
  struct Case {
    const char* face;
    int height, weight;
    LONG cellHeight, ascent, descent, leading, avgWidth, maxWidth, tmWeight;
    const char* reported;
  } cases[] = {
    {"MS Sans Serif", -11, FW_NORMAL, 13, 11, 2, 2, 5, 11, FW_NORMAL, "MS Sans Serif"},
    {"MS Sans Serif", 13, FW_NORMAL, 13, 11, 2, 2, 5, 11, FW_NORMAL, "MS Sans Serif"},
    {"MS Sans Serif", -8, FW_NORMAL, 13, 11, 2, 2, 5, 11, FW_NORMAL, "MS Sans Serif"},
    {"MS Sans Serif", -13, FW_NORMAL, 16, 13, 3, 3, 7, 14, FW_NORMAL, "MS Sans Serif"},
    {"MS Sans Serif", -16, FW_NORMAL, 20, 16, 4, 4, 8, 16, FW_NORMAL, "MS Sans Serif"},
    {"ms shell dlg", -11, FW_NORMAL, 13, 11, 2, 2, 5, 11, FW_NORMAL, "MS Sans Serif"},
    {"MS Sans Serif", -11, FW_BOLD, 13, 11, 2, 2, 6, 12, FW_BOLD, "MS Sans Serif"},
    {"Small Fonts", -9, FW_NORMAL, 11, 9, 2, 2, 5, 9, FW_NORMAL, "Small Fonts"},
    {"Small Fonts", -7, FW_NORMAL, 11, 9, 2, 2, 5, 9, FW_NORMAL, "Small Fonts"},
    {"System", 16, FW_BOLD, 16, 13, 3, 3, 7, 15, FW_BOLD, "System"},
    {"System", 0, FW_NORMAL, 16, 13, 3, 3, 7, 15, FW_BOLD, "System"},
  };
  Canvas c(4, 4);
  for (const Case& k : cases) {
    Selected s(c, k.height, k.weight, k.face);
    TEXTMETRIC tm = s.Metrics();
    SCOPED_TRACE(std::string(k.face) + " " + std::to_string(k.height) + " " + std::to_string(k.weight));
    EXPECT_EQ(tm.tmHeight, k.cellHeight);
    EXPECT_EQ(tm.tmAscent, k.ascent);
    EXPECT_EQ(tm.tmDescent, k.descent);
    EXPECT_EQ(tm.tmInternalLeading, k.leading);
    EXPECT_EQ(tm.tmExternalLeading, 0);
    EXPECT_EQ(tm.tmAveCharWidth, k.avgWidth);
    EXPECT_EQ(tm.tmMaxCharWidth, k.maxWidth);
    EXPECT_EQ(tm.tmWeight, k.tmWeight);
    EXPECT_EQ(tm.tmPitchAndFamily & (TMPF_TRUETYPE | TMPF_VECTOR), 0) << "a raster face";
    // The flag's name is the reverse of its meaning in GDI: when set, the pitch varies.
    EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, TMPF_FIXED_PITCH) << "variable pitch";
    EXPECT_EQ(tm.tmPitchAndFamily & 0xF0, FF_SWISS);
    EXPECT_EQ(tm.tmFirstChar, 0x20);
    EXPECT_EQ(tm.tmLastChar, 0xFF);
    char face[LF_FACESIZE];
    GetTextFace(c.dc, sizeof face, face);
    EXPECT_STREQ(face, k.reported);
  }
}

TEST_F(BitmapFont, LargeSizesAndItalicsAreDrawnByTheSmoothedOutlineFace)
{
  Canvas c(200, 40);
  SetBkMode(c.dc, TRANSPARENT);
  // The first pair is too tall for the strikes, the second slanted; either must fall to smoothed
  // outlines.
  for (auto [height, italic] : {std::pair{-24, FALSE}, std::pair{-11, TRUE}}) {
    HFONT font = CreateFont(height, 0, 0, 0, FW_NORMAL, italic, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
    HGDIOBJ old = SelectObject(c.dc, font);
    c.Fill(kWhite);
    TextOut(c.dc, 2, 2, "Hiss 50 Hz", 10);
    EXPECT_GT(Colours(c).size(), 2u) << height;
    SelectObject(c.dc, old);
    DeleteObject(font);
  }
}

TEST_F(BitmapFont, BaseUnitsOfTheDialogFontAndTheSystemFont)
{
  Canvas c(4, 4);
  const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  Selected dialog(c, -11, FW_NORMAL, "MS Sans Serif");
  // The width of 52 letters divided by 26 is twice the mean, and adding 1 before halving rounds
  // it. A total of 286 to 337 pixels gives 6.
  EXPECT_EQ((dialog.Width(letters) / 26 + 1) / 2, 6);
  // A stock font needs no deletion, and dialog still restores the canvas's own font at the end.
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  SIZE ext{};
  GetTextExtentPoint32(c.dc, letters, 52, &ext);
  EXPECT_EQ((ext.cx / 26 + 1) / 2, 8);
  EXPECT_EQ(ext.cy, 16);
  SelectObject(c.dc, dialog.font);
}

TEST_F(BitmapFont, GlyphsAreTheStrikesPixelsInTwoColoursOnTheBaseline)
{
  Canvas c(120, 20);
  SetBkMode(c.dc, TRANSPARENT);
  // Two colours whatever quality the LOGFONT asks for.
  for (BYTE quality : {DEFAULT_QUALITY, ANTIALIASED_QUALITY, NONANTIALIASED_QUALITY}) {
    Selected s(c, -11, FW_NORMAL, "MS Sans Serif", quality);
    s.Picture("Hiss 50 Hz [dB] \xE9");
    EXPECT_EQ(Colours(c).size(), 2u) << int(quality);
  }
  // An "l" is one column, nine rows, standing on the baseline row (2 + ascent - 1), as "H" does in an
  // 8-pixel cell that starts with an empty column.
  Selected s(c, -11, FW_NORMAL, "MS Sans Serif");
  s.Picture("l");
  // The text starts at row 2 with ascent 11, so the ink ends at 13 and its nine rows begin at 4;
  // right and bottom are exclusive.
  EXPECT_EQ(c.Ink(kWhite).right - c.Ink(kWhite).left, 1);
  EXPECT_EQ(c.Ink(kWhite).top, 4);
  EXPECT_EQ(c.Ink(kWhite).bottom, 13);
  s.Picture("H");
  // The rectangle is the cell's 8 columns from x = 2 and the rows 4 to 12.
  EXPECT_EQ(c.Mask(RECT{2, 4, 10, 13}, kWhite),
            ".#....#.\n"
            ".#....#.\n"
            ".#....#.\n"
            ".#....#.\n"
            ".######.\n"
            ".#....#.\n"
            ".#....#.\n"
            ".#....#.\n"
            ".#....#.\n");
  EXPECT_EQ(s.Width("H"), 8);
  // Smoothing is kept for the outline faces.
  Selected arial(c, -11, FW_NORMAL, "Arial", ANTIALIASED_QUALITY);
  arial.Picture("Hiss 50 Hz [dB]");
  EXPECT_GT(Colours(c).size(), 2u);
}

TEST_F(BitmapFont, CodePageBytesComeFromTheStrikeAndOtherCharactersFromOutlineFaces)
{
  Canvas c(120, 20);
  SetBkMode(c.dc, TRANSPARENT);
  Selected s(c, -11, FW_NORMAL, "MS Sans Serif");
  // The code-page characters of 0x80-0x9F typed as UTF-8 are the strike's glyphs of those bytes.
  EXPECT_EQ(s.Picture("\xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D"), s.Picture("\x80 \x93q\x94"));
  // Three UTF-8 bytes must advance as one character.
  EXPECT_EQ(s.Width("\xE2\x82\xAC"), s.Width("\x80"));
  // Greek and ideographs are drawn, in two colours, on the same baseline as the Latin letters.
  for (const char* text : {"\xCE\xA9", "\xE6\x97\xA5\xE6\x9C\xAC"}) {
    s.Picture(text);
    RECT ink = c.Ink(kWhite);
    EXPECT_GT(ink.right - ink.left, 4) << text;
    // The cell is 13 high and starts at row 2, so no ink may fall below it.
    EXPECT_LE(ink.bottom, 2 + 13) << text;
    EXPECT_EQ(Colours(c).size(), 2u) << text;
  }
  // Differing pictures show that each ideograph has its own glyph and not one shared placeholder.
  EXPECT_NE(s.Picture("\xE6\x97\xA5"), s.Picture("\xE6\x9C\xAC"));
}

TEST(BitmapFontMissing, TheOutlineFacesStandInWithoutTheFonFiles)
{
  OrvaSetBitmapFontFolder("/nonexistent-font-folder");
  {
    Canvas c(120, 20);
    SetBkMode(c.dc, TRANSPARENT);
    for (const char* face : {"MS Sans Serif", "Small Fonts", "System"}) {
      // Small Fonts starts with S too, so the second letter picks out System, which gets 16.
      Selected s(c, face[0] == 'S' && face[1] == 'y' ? 16 : -11, FW_NORMAL, face);
      s.Picture("Hiss");
      EXPECT_GT(c.Ink(kWhite).right, 6) << face;
      EXPECT_GT(Colours(c).size(), 2u) << face << " smoothed, so not the strike";
    }
    Selected dialog(c, -11, FW_NORMAL, "MS Sans Serif");
    // Outline widths can differ a little from the strike's, so one unit either way is accepted.
    EXPECT_NEAR((dialog.Width("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2, 6, 1);
  }
  // The folder setting outlives the canvas above; left in place, it would leave later tests
  // without the strikes.
  OrvaSetBitmapFontFolder(nullptr);
  // A plain return and no skip, as the first half has already been checked.
  if (!HaveFonFiles()) return;
  Canvas c(120, 20);
  SetBkMode(c.dc, TRANSPARENT);
  Selected s(c, -11, FW_NORMAL, "MS Sans Serif");
  s.Picture("Hiss");
  EXPECT_EQ(Colours(c).size(), 2u) << "the strike again once the folder is back";
}

TEST(BitmapFontMissing, ExtremeHeightsStillGiveAMeasurableFont)
{
  Canvas c(60, 20);
  // INT_MIN has no positive counterpart in an int, so negating it overflows; INT_MIN + 1 is the
  // lowest height that can be negated.
  for (const char* face : {"MS Sans Serif", "Small Fonts", "Arial"})
    for (int height : {INT_MIN, INT_MIN + 1, -100000, INT_MAX}) {
      HFONT font = CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, face);
      HGDIOBJ old = SelectObject(c.dc, font);
      TEXTMETRIC tm{};
      ASSERT_TRUE(GetTextMetrics(c.dc, &tm)) << face << " " << height;
      EXPECT_GT(tm.tmHeight, 0) << face << " " << height;
      // The result is not checked; drawing only has to return.
      TextOut(c.dc, 0, 0, "Hi", 2);
      SelectObject(c.dc, old);
      DeleteObject(font);
    }
}
