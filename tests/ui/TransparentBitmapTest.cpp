/*
 * Draws a four-pixel image through a mask onto a grey strip and compares all three bitmaps pixel
 * by pixel. Where the mask is black the image pixel is copied; where it is white the destination
 * stays. The image bitmap is changed by the call, the mask is not.
 */
#include "ui/TransparentBitmap.h"

#include <gtest/gtest.h>

namespace {

const COLORREF kBitmapWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

// A 4 x 1 bitmap in its own memory context.
struct Strip {
  HDC dc;
  HBITMAP bmp;
  HGDIOBJ old;
  Strip(COLORREF a, COLORREF b, COLORREF c, COLORREF d)
  {
    dc = CreateCompatibleDC(nullptr);
    bmp = CreateBitmap(4, 1, 1, 32, nullptr);
    old = SelectObject(dc, bmp);
    COLORREF px[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) SetPixel(dc, i, 0, px[i]);
  }
  // Lets the function select the bitmap into its own context.
  void Release() { SelectObject(dc, old); }
  // Selects the bitmap back so that At can read it. A bitmap can be in only one memory context at
  // a time, hence the Release before the call.
  void Hold() { SelectObject(dc, bmp); }
  COLORREF At(int i) { return GetPixel(dc, i, 0); }
  ~Strip()
  {
    // A bitmap can't be deleted properly while it is selected, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
};

}  // namespace

TEST(TransparentBitmap, DestinationShowsWhereTheMaskIsWhite)
{
  const COLORREF red = RGB(200, 0, 0), green = RGB(0, 150, 0), blue = RGB(0, 0, 250), grey = RGB(90, 90, 90);
  struct Case {
    const char* name;
    COLORREF mask[4];
    COLORREF dest[4];
    // The image turns black under white mask pixels: in "mixed", green at index 1 becomes black
    // while the destination there stays grey.
    COLORREF image[4];
  } cases[] = {
    {"all white",
     {kBitmapWhite, kBitmapWhite, kBitmapWhite, kBitmapWhite},
     {grey, grey, grey, grey},
     {kBlack, kBlack, kBlack, kBlack}},
    {"all black", {kBlack, kBlack, kBlack, kBlack}, {red, green, blue, red}, {red, green, blue, red}},
    {"mixed",
     {kBlack, kBitmapWhite, kBlack, kBitmapWhite},
     {red, grey, blue, grey},
     {red, kBlack, blue, kBlack}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Strip dest(grey, grey, grey, grey), image(red, green, blue, red);
    Strip mask(c.mask[0], c.mask[1], c.mask[2], c.mask[3]);
    image.Release();
    mask.Release();
    DrawTransparentBitmap(dest.dc, 0, 0, 4, 1, image.bmp, 0, 0, mask.bmp, 0, 0);
    image.Hold();
    mask.Hold();
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(dest.At(i), c.dest[i]) << i;
      EXPECT_EQ(image.At(i), c.image[i]) << i;
      EXPECT_EQ(mask.At(i), c.mask[i]) << i;  // the mask is as it was
    }
  }
}
