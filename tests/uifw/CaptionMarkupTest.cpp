#include "ui/CaptionMarkup.h"

#include "UiTestSupport.h"
#include "ui/SysColorBitmap.h"

namespace {

TEST(CaptionMarkup, ParsesKindsTextsColoursAndBitmaps)
{
  struct Case {
    const char* caption;
    int kind;
    BOOL text;
    const char* body;  // text or bitmap name
    BOOL color;
    COLORREF rgb;
  } cases[] = {
    {"#@&Abort", '#', TRUE, "&Abort", FALSE, 0},
    {"#@|255,0,0|Apply", '#', TRUE, "Apply", TRUE, RGB(255, 0, 0)},
    {"#@|8|x", '#', TRUE, "x", TRUE, GetSysColor(8)},
    {"#@|1,2|x", '#', TRUE, "x", FALSE, 0},
    {"#@|255,0,0Apply", '#', TRUE, "", TRUE, RGB(255, 0, 0)},
    {"!@&", '!', TRUE, "&", FALSE, 0},
    {"*BMP_INFO", BUTTONKIND_FLAT, FALSE, "BMP_INFO", FALSE, 0},
    {"}BMP_CLIP0", '}', FALSE, "BMP_CLIP0", FALSE, 0},
    {"%BMP_TAPE2RECORD", '%', FALSE, "BMP_TAPE2RECORD", FALSE, 0},
    {"&@Go", '&', TRUE, "Go", FALSE, 0},
    {"aText", BUTTONKIND_PLAIN, FALSE, "aText", FALSE, 0},
    {"^BMP_UP+", '^', FALSE, "BMP_UP+", FALSE, 0},
  };
  for (const Case& c : cases) {
    CCaptionMarkup m = ParseCaptionMarkup(c.caption);
    EXPECT_EQ(m.nKind, c.kind) << c.caption;
    EXPECT_EQ(m.bText, c.text) << c.caption;
    EXPECT_STREQ(c.text ? (LPCSTR)m.strText : (LPCSTR)m.strBitmap, c.body) << c.caption;
    EXPECT_EQ(m.bColor, c.color) << c.caption;
    if (c.color) {
      EXPECT_EQ(m.crColor, c.rgb) << c.caption;
    }
  }
}

// Paints buttons into a memory bitmap and reads its pixels.
class ButtonPainting : public UiTest {
 protected:
  void SetUp() override
  {
    UiTest::SetUp();
    HDC screen = GetDC(nullptr);
    m_hdc = CreateCompatibleDC(screen);
    m_hbm = CreateCompatibleBitmap(screen, 300, 100);
    ReleaseDC(nullptr, screen);
    m_old = SelectObject(m_hdc, m_hbm);
    m_font = CreateFontA(-11, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, NONANTIALIASED_QUALITY, 0, "MS Sans Serif");
    SelectObject(m_hdc, m_font);
  }
  void TearDown() override
  {
    SelectObject(m_hdc, m_old);
    DeleteObject(m_hbm);
    DeleteObject(m_font);
    DeleteDC(m_hdc);
    UiTest::TearDown();
  }
  void Clear(COLORREF c)
  {
    HBRUSH b = CreateSolidBrush(c);
    RECT all = {0, 0, 300, 100};
    FillRect(m_hdc, &all, b);
    DeleteObject(b);
  }
  DRAWITEMSTRUCT Item(int w, int h, UINT state)
  {
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_BUTTON;
    dis.hDC = m_hdc;
    dis.rcItem = RECT{0, 0, w, h};
    dis.itemState = state;
    return dis;
  }
  // Bounding box of the pixels of one colour inside the item.
  RECT Find(COLORREF c, int w, int h)
  {
    RECT r = {10000, 10000, -1, -1};
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        if (GetPixel(m_hdc, x, y) == c) {
          r.left = std::min<LONG>(r.left, x);
          r.top = std::min<LONG>(r.top, y);
          r.right = std::max<LONG>(r.right, x + 1);
          r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    return r;
  }
  HDC m_hdc = nullptr;
  HBITMAP m_hbm = nullptr;
  HGDIOBJ m_old = nullptr;
  HFONT m_font = nullptr;
};

TEST_F(ButtonPainting, TextButtonOnSkinWithUnderlineMovesWhenPressed)
{
  Clear(RGB(0, 128, 128));
  DRAWITEMSTRUCT up = Item(75, 23, 0);
  DrawMarkupButton(&up, "#@&Abort", nullptr, FALSE, TRUE);
  // The "#" skin: white top-left edge, black bottom-right edge, face inside.
  EXPECT_EQ(GetPixel(m_hdc, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(GetPixel(m_hdc, 74, 22), 0u);
  EXPECT_EQ(GetPixel(m_hdc, 73, 21), 0x808080u);
  RECT text = Find(0, 73, 21);
  ASSERT_LT(text.left, 73);
  // Centred between the borders (2, 4, 2, 4): the text box's middle near (37, 11).
  EXPECT_NEAR((text.left + text.right) / 2.0, 37.5, 3.0);
  EXPECT_NEAR((text.top + text.bottom) / 2.0, 11.5, 3.0);

  Clear(RGB(0, 128, 128));
  DRAWITEMSTRUCT down = Item(75, 23, ODS_SELECTED);
  DrawMarkupButton(&down, "#@&Abort", nullptr, FALSE, TRUE);
  EXPECT_EQ(GetPixel(m_hdc, 0, 0), 0u);  // the pressed skin is sunken
  // The text moves one pixel right and down (seen in a colour of its own).
  Clear(RGB(0, 128, 128));
  DrawSkinButton(&down, nullptr, '#', "&Abort", FALSE, TRUE, RGB(0, 0, 255));
  RECT blueDown = Find(RGB(0, 0, 255), 75, 23);
  Clear(RGB(0, 128, 128));
  DrawSkinButton(&up, nullptr, '#', "&Abort", FALSE, TRUE, RGB(0, 0, 255));
  RECT blueUp = Find(RGB(0, 0, 255), 75, 23);
  EXPECT_EQ(blueDown.left, blueUp.left + 1);
  EXPECT_EQ(blueDown.top, blueUp.top + 1);
  // The underline of the "A": a horizontal run under the first glyph, at the text's last row.
  int row = blueUp.bottom - 1;
  int run = 0;
  for (int x = blueUp.left - 1; x < blueUp.left + 12; x++) run += GetPixel(m_hdc, x, row) == RGB(0, 0, 255);
  EXPECT_GE(run, 4);
}

TEST_F(ButtonPainting, ColouredCaptionKeepsItsColourWhenDisabled)
{
  Clear(RGB(0, 128, 128));
  DRAWITEMSTRUCT dis = Item(75, 23, ODS_DISABLED);
  DrawMarkupButton(&dis, "#@|255,0,0|Apply", nullptr, FALSE, TRUE);
  RECT red = Find(RGB(255, 0, 0), 75, 23);
  EXPECT_LT(red.left, red.right);
  // Without a colour the disabled text is grey: no red, and grey inside the face.
  Clear(RGB(0, 128, 128));
  DrawMarkupButton(&dis, "#@Apply", nullptr, FALSE, TRUE);
  EXPECT_EQ(Find(RGB(255, 0, 0), 75, 23).right, -1);
  RECT greyText = Find(GetSysColor(COLOR_GRAYTEXT), 71, 19);
  EXPECT_GE(greyText.left, red.left - 1);
  EXPECT_LE(greyText.right, red.right + 1);
}

TEST_F(ButtonPainting, SkinnedBitmapSitsBetweenBordersAndFlatBitmapStandsAlone)
{
  HBITMAP play = AfxLoadSysColorBitmap(OrvaGetInstanceHandle(), "BMP_PLAY");
  ASSERT_TRUE(play);
  Clear(RGB(0, 128, 128));
  DRAWITEMSTRUCT dis = Item(40, 30, 0);
  DrawMarkupButton(&dis, "$BMP_PLAY", play, FALSE, FALSE);
  // "$" borders 2, 3, 2, 3: the 16 x 16 bitmap at (2 + (40 - 4 - 16) / 2, 3 + (30 - 6 - 16) / 2) = (12, 7).
  RECT black = Find(0, 38, 27);
  EXPECT_GE(black.left, 12);
  EXPECT_GE(black.top, 7);
  EXPECT_LE(black.bottom, 7 + 16);
  EXPECT_EQ(GetPixel(m_hdc, 0, 0), 0xFFFFFFu);

  // Flat: no frame at all (the canvas face at the corners), the bitmap centred, one pixel lower pressed.
  Clear(RGB(0, 128, 128));
  HBITMAP info = AfxLoadSysColorBitmap(OrvaGetInstanceHandle(), "BMP_INFO");
  DrawMarkupButton(&dis, "*BMP_INFO", info, FALSE, FALSE);
  EXPECT_EQ(GetPixel(m_hdc, 0, 0), 0xC0C0C0u);
  EXPECT_EQ(GetPixel(m_hdc, 39, 29), 0xC0C0C0u);
  RECT blueUp = Find(RGB(0, 0, 128), 40, 30);
  Clear(RGB(0, 128, 128));
  DRAWITEMSTRUCT down = Item(40, 30, ODS_SELECTED);
  DrawMarkupButton(&down, "*BMP_INFO", info, FALSE, FALSE);
  RECT blueDown = Find(RGB(0, 0, 128), 40, 30);
  EXPECT_EQ(blueDown.left, blueUp.left + 1);
  EXPECT_EQ(blueDown.top, blueUp.top + 1);
  EXPECT_EQ(blueUp.left, (40 - 20) / 2 + 9);
  // A bitmap caption drawn flat by the dialog's flat list, whatever its kind.
  Clear(RGB(0, 128, 128));
  DrawMarkupButton(&dis, "#BMP_INFO", info, TRUE, FALSE);
  EXPECT_EQ(GetPixel(m_hdc, 0, 0), 0xC0C0C0u);
  DeleteObject(play);
  DeleteObject(info);
}

TEST_F(ButtonPainting, WideButtonTilesSkinEdgesAndKeepsFacePlain)
{
  Clear(RGB(0, 128, 128));
  DRAWITEMSTRUCT dis = Item(200, 23, 0);
  DrawMarkupButton(&dis, "#@Wide", nullptr, FALSE, FALSE);
  // Top strip pieces from skin x 0 then x 8: white on the top row across the whole width but the corner.
  for (int x = 0; x < 199; x++) EXPECT_EQ(GetPixel(m_hdc, x, 0), 0xFFFFFFu) << x;
  EXPECT_EQ(GetPixel(m_hdc, 199, 22), 0u);
  EXPECT_EQ(GetPixel(m_hdc, 100, 22), 0u);
  EXPECT_EQ(GetPixel(m_hdc, 150, 6), 0xC0C0C0u);
}

TEST_F(ButtonPainting, FocusFrameOnlyWhenTheTextFits)
{
  Clear(RGB(0, 128, 128));
  DRAWITEMSTRUCT dis = Item(75, 23, ODS_FOCUS);
  DrawSkinButton(&dis, nullptr, '#', "OK", TRUE, TRUE, RGB(0, 0, 255));
  RECT text = Find(RGB(0, 0, 255), 75, 23);
  RECT frame = Find(0, 73, 21);
  EXPECT_LT(frame.left, text.left);
  EXPECT_GT(frame.right, text.right);
  Clear(RGB(0, 128, 128));
  DRAWITEMSTRUCT narrow = Item(20, 23, ODS_FOCUS);
  DrawSkinButton(&narrow, nullptr, '#', "Much too long", TRUE, TRUE, RGB(0, 0, 255));
  RECT none = Find(0, 18, 21);
  EXPECT_EQ(none.right, -1);
  // A lone "&" draws neither text nor underline.
  Clear(RGB(0, 128, 128));
  DrawSkinButton(&dis, nullptr, '#', "&", FALSE, TRUE, RGB(0, 0, 255));
  EXPECT_EQ(Find(RGB(0, 0, 255), 75, 23).right, -1);
}

}  // namespace
