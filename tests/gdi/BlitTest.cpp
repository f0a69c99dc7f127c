#include "Canvas.h"
#include "platform/base/Resource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

TEST(Blit, TernaryRasterOpsOnKnownPixels)
{
  const DWORD S = 0x00F0CC, D = 0x33AA0F, P = 0x5A3C96;  // COLORREF values
  struct Case {
    DWORD rop;
    DWORD expect;
  } cases[] = {
    {SRCCOPY, S},
    {SRCAND, S & D},
    {SRCPAINT, S | D},
    {SRCINVERT, S ^ D},
    {SRCERASE, S & ~D},
    {NOTSRCCOPY, ~S},
    {NOTSRCERASE, ~(S | D)},
    {DSTINVERT, ~D},
    {MERGECOPY, P & S},
    {MERGEPAINT, ~S | D},
    {PATCOPY, P},
    {PATINVERT, P ^ D},
    {PATPAINT, P | ~S | D},
    {BLACKNESS, 0},
    {WHITENESS, 0xFFFFFF},
    {0x00E20746, (S & P) | (~S & D)},  // DSPDxax: pattern where the source is set, else destination
  };
  Canvas src(4, 4, S), dst(4, 4, D);
  HBRUSH brush = CreateSolidBrush(P);
  SelectObject(dst.dc, brush);
  for (const Case& k : cases) {
    dst.Fill(D);
    EXPECT_TRUE(BitBlt(dst.dc, 1, 1, 2, 2, src.dc, 0, 0, k.rop));
    EXPECT_EQ(dst.At(1, 1), k.expect & 0xFFFFFF) << std::hex << k.rop;
    EXPECT_EQ(dst.At(0, 0), D) << std::hex << k.rop;
    EXPECT_EQ(dst.At(3, 3), D) << std::hex << k.rop;
  }
  // PatBlt takes the same ops without a source.
  dst.Fill(D);
  EXPECT_TRUE(PatBlt(dst.dc, 0, 0, 2, 2, PATINVERT));
  EXPECT_EQ(dst.At(0, 0), (P ^ D) & 0xFFFFFF);
  EXPECT_FALSE(PatBlt(dst.dc, 0, 0, 2, 2, SRCCOPY));
  SelectObject(dst.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(brush);
}

TEST(Blit, MonochromeConvertsThroughTextAndBackgroundColours)
{
  // 0 bits become the destination's text colour, 1 bits its background colour.
  WORD bits[2] = {0xA000, 0x5000};  // rows "1010", "0101"
  BYTE rows[4] = {0xA0, 0x00, 0x50, 0x00};
  std::memcpy(bits, rows, 4);
  HBITMAP mono = CreateBitmap(4, 2, 1, 1, bits);
  HDC monoDc = CreateCompatibleDC(nullptr);
  SelectObject(monoDc, mono);
  Canvas dst(4, 2, RGB(9, 9, 9));
  SetTextColor(dst.dc, RGB(255, 0, 0));
  SetBkColor(dst.dc, RGB(0, 0, 255));
  BitBlt(dst.dc, 0, 0, 4, 2, monoDc, 0, 0, SRCCOPY);
  EXPECT_EQ(dst.At(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(dst.At(1, 0), RGB(255, 0, 0));
  EXPECT_EQ(dst.At(0, 1), RGB(255, 0, 0));
  EXPECT_EQ(dst.At(1, 1), RGB(0, 0, 255));

  // Colour to monochrome: the source's background colour becomes white, all else black.
  Canvas colour(4, 1, RGB(0, 128, 0));
  SetPixelV(colour.dc, 2, 0, RGB(200, 10, 10));
  SetBkColor(colour.dc, RGB(0, 128, 0));
  BitBlt(monoDc, 0, 0, 4, 1, colour.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(monoDc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(monoDc, 2, 0), RGB(0, 0, 0));
  // A compatible bitmap of a memory DC that still holds its default bitmap is monochrome too.
  HBITMAP compat = CreateCompatibleBitmap(monoDc, 8, 8);
  BITMAP bm;
  GetObject(compat, sizeof(bm), &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  DeleteObject(compat);
  DeleteDC(monoDc);
  DeleteObject(mono);
}

TEST(Blit, StretchAndMirrorAndClipToTheSource)
{
  Canvas src(2, 2);
  SetPixelV(src.dc, 0, 0, RGB(255, 0, 0));
  SetPixelV(src.dc, 1, 0, RGB(0, 255, 0));
  SetPixelV(src.dc, 0, 1, RGB(0, 0, 255));
  SetPixelV(src.dc, 1, 1, RGB(0, 0, 0));
  Canvas dst(8, 8, RGB(7, 7, 7));
  StretchBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, SRCCOPY);
  EXPECT_EQ(dst.At(1, 1), RGB(255, 0, 0));
  EXPECT_EQ(dst.At(2, 1), RGB(0, 255, 0));
  EXPECT_EQ(dst.At(3, 3), RGB(0, 0, 0));
  StretchBlt(dst.dc, 4, 4, 2, 2, src.dc, 1, 0, -2, 2, SRCCOPY);
  EXPECT_EQ(dst.At(4, 4), RGB(0, 255, 0));
  EXPECT_EQ(dst.At(5, 4), RGB(255, 0, 0));
  // Pixels whose source lies outside the source bitmap are left alone.
  dst.Fill(RGB(7, 7, 7));
  BitBlt(dst.dc, 0, 0, 4, 4, src.dc, 1, 1, SRCCOPY);
  EXPECT_EQ(dst.At(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(dst.At(1, 0), RGB(7, 7, 7));
  EXPECT_EQ(dst.At(0, 1), RGB(7, 7, 7));
  // Overlapping blit within one bitmap reads the pixels as they were.
  Canvas row(4, 1);
  for (int x = 0; x < 4; ++x) SetPixelV(row.dc, x, 0, RGB(x * 50, 0, 0));
  BitBlt(row.dc, 1, 0, 3, 1, row.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(row.At(1, 0), RGB(0, 0, 0));
  EXPECT_EQ(row.At(2, 0), RGB(50, 0, 0));
  EXPECT_EQ(row.At(3, 0), RGB(100, 0, 0));
}

namespace {

// A packed 4-bit DIB of 3 x 2 pixels, bottom-up: top row red, green, blue; bottom row white.
struct PackedDib {
  BITMAPINFOHEADER bih;
  RGBQUAD colors[16];
  BYTE bits[8];
};

PackedDib MakeDib()
{
  PackedDib d{};
  d.bih.biSize = sizeof(BITMAPINFOHEADER);
  d.bih.biWidth = 3;
  d.bih.biHeight = 2;
  d.bih.biPlanes = 1;
  d.bih.biBitCount = 4;
  d.colors[1] = RGBQUAD{0, 0, 255, 0};
  d.colors[2] = RGBQUAD{0, 255, 0, 0};
  d.colors[3] = RGBQUAD{255, 0, 0, 0};
  d.colors[4] = RGBQUAD{255, 255, 255, 0};
  const BYTE bits[8] = {0x44, 0x40, 0, 0, 0x12, 0x30, 0, 0};
  std::memcpy(d.bits, bits, 8);
  return d;
}

}  // namespace

TEST(Blit, DibsDecodeEncodeAndLoadFromResources)
{
  static const PackedDib dib = MakeDib();
  OrvaRegisterResource(RT_BITMAP, MAKEINTRESOURCE(381), &dib, sizeof(dib));
  HBITMAP hbm = LoadBitmap(OrvaGetInstanceHandle(), MAKEINTRESOURCE(381));
  ASSERT_NE(hbm, nullptr);
  BITMAP bm;
  GetObject(hbm, sizeof(bm), &bm);
  EXPECT_EQ(bm.bmWidth, 3);
  EXPECT_EQ(bm.bmHeight, 2);
  HDC mem = CreateCompatibleDC(nullptr);
  SelectObject(mem, hbm);
  EXPECT_EQ(GetPixel(mem, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(mem, 1, 0), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(mem, 2, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(mem, 1, 1), RGB(255, 255, 255));

  // Back out as a bottom-up 24-bit DIB: scan line 0 is the bottom row.
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  EXPECT_NE(GetDIBits(mem, hbm, 0, 2, nullptr, &bi, DIB_RGB_COLORS), 0);
  EXPECT_EQ(bi.bmiHeader.biWidth, 3);
  bi.bmiHeader.biBitCount = 24;
  BYTE out[2 * 12] = {};
  EXPECT_EQ(GetDIBits(mem, hbm, 0, 2, out, &bi, DIB_RGB_COLORS), 2);
  EXPECT_EQ(out[0], 255);                          // bottom-left white
  EXPECT_EQ(out[12 + 2], 255);                     // top-left red (B, G, R)
  EXPECT_EQ(out[12 + 3 + 1], 255);                 // top-middle green
  EXPECT_EQ(out[12 + 6], 255);                     // top-right blue
  SelectObject(mem, GetStockObject(BLACK_BRUSH));  // not a bitmap: keeps hbm selected
  DeleteDC(mem);
  DeleteObject(hbm);

  // An 8-bit DIB section with a palette: GDI draws into its bits.
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD c[2];
  } info{};
  info.h = dib.bih;
  info.h.biBitCount = 8;
  info.h.biWidth = 4;
  info.h.biHeight = -1;
  info.h.biClrUsed = 2;
  info.c[1] = RGBQUAD{0, 0, 255, 0};
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, (BITMAPINFO*)&info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(section, nullptr);
  ((BYTE*)bits)[1] = 1;
  HDC sdc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(sdc, section);
  EXPECT_EQ(GetPixel(sdc, 1, 0), RGB(255, 0, 0));
  SetPixelV(sdc, 3, 0, RGB(250, 5, 5));
  GdiFlush();
  EXPECT_EQ(((BYTE*)bits)[3], 1);
  SelectObject(sdc, old);
  DeleteDC(sdc);
  DeleteObject(section);

  // Damaged headers load nothing.
  static PackedDib bad = dib;
  bad.bih.biBitCount = 7;
  OrvaRegisterResource(RT_BITMAP, MAKEINTRESOURCE(382), &bad, sizeof(bad));
  EXPECT_EQ(LoadBitmap(nullptr, MAKEINTRESOURCE(382)), nullptr);
  static PackedDib shortDib = dib;
  shortDib.bih.biHeight = 2000;
  OrvaRegisterResource(RT_BITMAP, MAKEINTRESOURCE(383), &shortDib, sizeof(shortDib));
  EXPECT_EQ(LoadBitmap(nullptr, MAKEINTRESOURCE(383)), nullptr);
}

TEST(Blit, StretchDIBitsPlacesABottomUpDib)
{
  PackedDib dib = MakeDib();
  Canvas dst(6, 4, RGB(1, 1, 1));
  EXPECT_EQ(
    StretchDIBits(dst.dc, 0, 0, 6, 4, 0, 0, 3, 2, dib.bits, (BITMAPINFO*)&dib, DIB_RGB_COLORS, SRCCOPY), 2);
  EXPECT_EQ(dst.At(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(dst.At(5, 1), RGB(0, 0, 255));
  EXPECT_EQ(dst.At(3, 3), RGB(255, 255, 255));
  dst.Fill(RGB(1, 1, 1));
  EXPECT_EQ(SetDIBitsToDevice(dst.dc, 1, 1, 3, 2, 0, 0, 0, 2, dib.bits, (BITMAPINFO*)&dib, DIB_RGB_COLORS),
            2);
  EXPECT_EQ(dst.At(1, 1), RGB(255, 0, 0));
  EXPECT_EQ(dst.At(3, 2), RGB(255, 255, 255));
  EXPECT_EQ(dst.At(0, 0), RGB(1, 1, 1));
}

TEST(Blit, ShrinkingInBlackOnWhiteModeKeepsThinBlackLines)
{
  Canvas src(8, 8);
  MoveToEx(src.dc, 0, 3, nullptr);  // a black line on row 3, which halving skips
  LineTo(src.dc, 8, 3);
  Canvas dst(4, 4, RGB(1, 2, 3));
  struct Case {
    int mode;
    bool lineKept;
  } cases[] = {{BLACKONWHITE, true}, {COLORONCOLOR, false}};
  for (const Case& k : cases) {
    SetStretchBltMode(dst.dc, k.mode);
    StretchBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 8, 8, SRCCOPY);
    EXPECT_EQ(dst.At(2, 1) == RGB(0, 0, 0), k.lineKept) << k.mode;
    EXPECT_EQ(dst.At(2, 3), RGB(255, 255, 255)) << k.mode;
  }
}

TEST(Blit, LoadImageReadsABitmapFileAndRefusesADamagedOne)
{
  PackedDib dib = MakeDib();
  // A file with a gap between the colour table and the pixels, as the offset field allows.
  std::vector<BYTE> file;
  auto append = [&](const void* data, size_t n) {
    size_t at = file.size();
    file.resize(at + n);
    std::memcpy(file.data() + at, data, n);
  };
  BITMAPFILEHEADER fh{};
  fh.bfType = 0x4D42;
  fh.bfOffBits = (DWORD)(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + 16 * 4 + 6);
  fh.bfSize = fh.bfOffBits + 8;
  const BYTE gap[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  append(&fh, sizeof(fh));
  append(&dib, sizeof(BITMAPINFOHEADER) + 16 * 4);
  append(gap, sizeof(gap));
  append(dib.bits, 8);
  std::string path = ::testing::TempDir() + "gdi-load-image.bmp";
  auto write = [&](size_t n) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(file.data(), 1, n, f);
    std::fclose(f);
  };
  write(file.size());
  HBITMAP hbm = (HBITMAP)LoadImage(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
  ASSERT_NE(hbm, nullptr);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, hbm);
  EXPECT_EQ(GetPixel(mem, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(mem, 2, 1), RGB(255, 255, 255));
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(hbm);
  write(file.size() - 3);  // pixels cut short
  EXPECT_EQ(LoadImage(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
  std::remove(path.c_str());
}

// A BI_BITFIELDS DIB with a V4-sized header keeps its colour masks inside the header: they are read
// there, never from the bytes after it.
TEST(Blit, BitfieldMasksOfALongHeaderAreReadInsideIt)
{
  struct {
    BITMAPINFOHEADER bih;
    DWORD masks[4];  // red, green, blue, alpha of the longer header
    BYTE rest[52];   // the remainder of its 108 bytes
    DWORD after[3];  // what follows the header: not masks
  } info = {};
  static_assert(sizeof(info.bih) + sizeof(info.masks) + sizeof(info.rest) == 108);
  info.bih.biSize = 108;
  info.bih.biWidth = 2;
  info.bih.biHeight = -1;
  info.bih.biPlanes = 1;
  info.bih.biBitCount = 16;
  info.bih.biCompression = BI_BITFIELDS;
  info.masks[0] = 0xF800, info.masks[1] = 0x07E0, info.masks[2] = 0x001F;
  info.after[0] = 0x7C00, info.after[1] = 0x03E0, info.after[2] = 0x001F;
  const WORD bits[2] = {0xF800, 0x07E0};
  Canvas dst(2, 1, RGB(1, 1, 1));
  EXPECT_EQ(SetDIBitsToDevice(dst.dc, 0, 0, 2, 1, 0, 0, 0, 1, bits, (BITMAPINFO*)&info, DIB_RGB_COLORS), 1);
  EXPECT_EQ(dst.At(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(dst.At(1, 0), RGB(0, 255, 0));
  dst.Fill(RGB(1, 1, 1));
  EXPECT_EQ(StretchDIBits(dst.dc, 0, 0, 2, 1, 0, 0, 2, 1, bits, (BITMAPINFO*)&info, DIB_RGB_COLORS, SRCCOPY),
            1);
  EXPECT_EQ(dst.At(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(dst.At(1, 0), RGB(0, 255, 0));
}
