/*
 * Turns DIB memory of 1 to 32 bits a pixel into top-down 0x00RRGGBB pixels and back, and builds
 * the bitmap and blit calls on that pair. A DIB section below 32 bits exists twice, as the
 * caller's bytes and as decoded pixels, so PullDib must run before the pixels are read or partly
 * changed, and PushDib after a change. The blit calls meet in Blit, which takes its source from a
 * DC or from a freshly decoded image. Public calls hold one recursive lock while they touch
 * bitmaps.
 */
#include "platform/gdi/GdiPrivate.h"
#include "platform/base/Resource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace gdi {

// The three colour masks of a BI_BITFIELDS DIB: inside a header of 52 bytes or more (V2 to V5),
// after a shorter one.
const size_t kMasksInHeader = sizeof(BITMAPINFOHEADER) + 12;
// For a 40-byte header both rules give offset 40. A 124-byte V5 header still has its masks at 40,
// inside itself.
const BYTE* BitfieldMasks(const BITMAPINFO* bmi)
{
  const DWORD n = bmi->bmiHeader.biSize;
  return (const BYTE*)bmi + (n >= kMasksInHeader ? sizeof(BITMAPINFOHEADER) : n);
}

// A zero biClrUsed means a full table up to 8 bits, so 4 bits give 16 entries, but no table at all
// above that. A count of 300 at 8 bits is cut to 256.
int DibColorCount(const BITMAPINFOHEADER& bih)
{
  if (bih.biBitCount <= 8) {
    int full = 1 << bih.biBitCount;
    return bih.biClrUsed && (int)bih.biClrUsed < full ? (int)bih.biClrUsed : full;
  }
  return bih.biClrUsed <= 256 ? (int)bih.biClrUsed : 0;
}

// Rows are padded to whole DWORDs: 10 pixels of 24 bits are 240 bits, so 8 DWORDs or 32 bytes. The
// 64-bit product keeps a large width from overflowing before the division.
int DibStride(int width, int bitCount)
{
  return (int)((((int64_t)width * bitCount + 31) / 32) * 4);
}

// Gives 2, 16 or 256 entries. The 256 are the 16 fixed colours, a 6 x 6 x 6 cube in steps of 51,
// and 24 greys from 8 to 238. Depths above 8 bits leave the table empty.
void DefaultColorTable(int bitCount, std::vector<RGBQUAD>& colors)
{
  colors.clear();
  auto add = [&](int r, int g, int b) { colors.push_back(RGBQUAD{(BYTE)b, (BYTE)g, (BYTE)r, 0}); };
  if (bitCount == 1) {
    add(0, 0, 0);
    add(255, 255, 255);
    return;
  }
  if (bitCount > 8) return;
  static const BYTE vga[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                  {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {128, 128, 128},
                                  {192, 192, 192}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                  {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
  for (auto& c : vga) add(c[0], c[1], c[2]);
  if (bitCount == 4) return;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) add(r * 51, g * 51, b * 51);
  for (int i = 0; i < 24; ++i) add(8 + i * 10, 8 + i * 10, 8 + i * 10);
}

namespace {

// The pixel format of all surfaces here: red in bits 16 to 23, blue lowest, top byte zero.
DWORD QuadPixel(const RGBQUAD& q)
{
  return ((DWORD)q.rgbRed << 16) | ((DWORD)q.rgbGreen << 8) | q.rgbBlue;
}

// A zero mask would never show a set bit, so the loop tests for it and the shift stays 0.
int MaskShift(DWORD mask)
{
  int s = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

int MaskBits(DWORD mask)
{
  mask >>= MaskShift(mask);
  int n = 0;
  while (mask & 1) {
    mask >>= 1;
    ++n;
  }
  return n;
}

// Scales one masked field to 0..255. A missing mask gives 0, which also avoids a division by zero
// below.
BYTE Channel(DWORD v, DWORD mask)
{
  if (!mask) return 0;
  int bits = MaskBits(mask);
  DWORD c = (v & mask) >> MaskShift(mask);
  // Fields wider than 8 bits keep their top 8 bits.
  if (bits >= 8) return (BYTE)(c >> (bits - 8));
  // Rounds to the nearest value, so the field's maximum reaches 255: in 5 bits 31 gives 255 and 16
  // gives 132.
  return (BYTE)((c * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1));
}

}  // namespace

// Decodes to top-down rows whatever the row order of the source. On an early refusal width and
// height may still be unset, so callers must look at the result before using them.
bool DecodeDib(const BITMAPINFO* bmi, const void* bits, size_t cbAvailable, UINT usage,
               std::vector<DWORD>& out, int& width, int& height)
{
  if (!bmi || !bits) return false;
  const BITMAPINFOHEADER& bih = bmi->bmiHeader;
  int bpp = bih.biBitCount;
  // The size limits also keep the negation of biHeight and the later size products within range.
  if (bih.biSize < sizeof(BITMAPINFOHEADER) || bih.biWidth <= 0 || bih.biHeight == 0 || bih.biWidth > 32767 ||
      bih.biHeight > 32767 || bih.biHeight < -32767)
    return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  bool fields = bih.biCompression == BI_BITFIELDS;
  if (bih.biCompression != BI_RGB && !(fields && (bpp == 16 || bpp == 32))) return false;
  width = bih.biWidth;
  height = bih.biHeight < 0 ? -bih.biHeight : bih.biHeight;
  size_t stride = (size_t)DibStride(width, bpp);
  // Callers that hold only a pointer pass SIZE_MAX, which makes this test pass; the memory must
  // then really hold stride times height bytes.
  if (stride * height > cbAvailable) return false;
  const BYTE* tableBase = (const BYTE*)bmi + bih.biSize;
  std::vector<DWORD> palette;
  if (bpp <= 8) {
    int n = DibColorCount(bih);
    // Sized for every possible index, not for n, so a pixel that points past a short table reads
    // black.
    palette.assign(1 << bpp, 0);
    // Here the table holds WORD indexes into the default 256 colours instead of colours; the mask
    // keeps each index inside that table.
    if (usage == DIB_PAL_COLORS) {
      std::vector<RGBQUAD> def;
      DefaultColorTable(8, def);
      const WORD* idx = (const WORD*)tableBase;
      for (int i = 0; i < n; ++i) palette[i] = QuadPixel(def[idx[i] & 0xFF]);
    } else {
      const RGBQUAD* q = (const RGBQUAD*)tableBase;
      for (int i = 0; i < n; ++i) palette[i] = QuadPixel(q[i]);
    }
  }
  // Without explicit masks 16-bit pixels are 5-5-5, with the top bit ignored.
  DWORD rmask = bpp == 16 ? 0x7C00 : 0xFF0000, gmask = bpp == 16 ? 0x03E0 : 0xFF00,
        bmask = bpp == 16 ? 0x1F : 0xFF;
  if (fields) {
    DWORD m[3];
    std::memcpy(m, BitfieldMasks(bmi), sizeof(m));
    rmask = m[0], gmask = m[1], bmask = m[2];
  }
  out.assign((size_t)width * height, 0);
  const BYTE* base = (const BYTE*)bits;
  for (int y = 0; y < height; ++y) {
    // A positive height means the bottom row is stored first: with three rows, output row 0 reads
    // stored row 2.
    const BYTE* src = base + stride * (bih.biHeight > 0 ? height - 1 - y : y);
    DWORD* dst = &out[(size_t)y * width];
    for (int x = 0; x < width; ++x) {
      switch (bpp) {
        case 1:
          // The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1.
          dst[x] = palette[(src[x >> 3] >> (7 - (x & 7))) & 1];
          break;
        case 4:
          dst[x] = palette[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
          break;
        case 8:
          dst[x] = palette[src[x]];
          break;
        case 16: {
          DWORD v = src[2 * x] | (src[2 * x + 1] << 8);
          dst[x] = ((DWORD)Channel(v, rmask) << 16) | ((DWORD)Channel(v, gmask) << 8) | Channel(v, bmask);
          break;
        }
        case 24:
          dst[x] = ((DWORD)src[3 * x + 2] << 16) | ((DWORD)src[3 * x + 1] << 8) | src[3 * x];
          break;
        default: {
          DWORD v;
          std::memcpy(&v, src + 4 * x, 4);
          // Without masks the top byte is dropped, so any alpha in the source is lost.
          dst[x] = fields
                     ? ((DWORD)Channel(v, rmask) << 16) | ((DWORD)Channel(v, gmask) << 8) | Channel(v, bmask)
                     : (v & 0xFFFFFF);
        }
      }
    }
  }
  return true;
}

// The source stride counts DWORDs and the target stride counts bytes. Either may be negative to
// walk upwards, with the pointer then at the row that comes first.
void EncodeDibRows(const DWORD* src, ptrdiff_t srcStride, int width, int rows, int bitCount,
                   const RGBQUAD* colors, int colorCount, BYTE* dst, ptrdiff_t dstStride)
{
  // Remembers the last match, since runs of one colour are common. Pixels are masked to 24 bits,
  // so this start value equals none of them.
  DWORD lastPixel = 0xFFFFFFFF;
  int lastIndex = 0;
  auto nearest = [&](DWORD p) {
    if (p == lastPixel) return lastIndex;
    int best = 0, bestDist = 1 << 30;
    int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    for (int i = 0; i < colorCount; ++i) {
      int dr = r - colors[i].rgbRed, dg = g - colors[i].rgbGreen, db = b - colors[i].rgbBlue;
      int d = dr * dr + dg * dg + db * db;
      // A strict comparison lets the first of several equally near entries win.
      if (d < bestDist) {
        bestDist = d;
        best = i;
      }
    }
    lastPixel = p;
    lastIndex = best;
    return best;
  };
  for (int y = 0; y < rows; ++y) {
    const DWORD* s = src + y * srcStride;
    BYTE* d = dst + y * dstStride;
    // The 1-bit and 4-bit cases only OR bits in, so the row must start at zero; this also clears
    // the padding.
    std::memset(d, 0, (size_t)DibStride(width, bitCount));
    for (int x = 0; x < width; ++x) {
      DWORD p = s[x] & 0xFFFFFF;
      switch (bitCount) {
        case 1:
          if (nearest(p) & 1) d[x >> 3] |= (BYTE)(0x80 >> (x & 7));
          break;
        case 4:
          d[x >> 1] |= (BYTE)((nearest(p) & 15) << ((x & 1) ? 0 : 4));
          break;
        case 8:
          d[x] = (BYTE)nearest(p);
          break;
        case 16: {
          // Drops the low 3 bits of each channel, so a round trip is not exact: 200 is stored as
          // 25 and decodes to 206.
          WORD v = (WORD)((((p >> 19) & 0x1F) << 10) | (((p >> 11) & 0x1F) << 5) | ((p >> 3) & 0x1F));
          d[2 * x] = (BYTE)v;
          d[2 * x + 1] = (BYTE)(v >> 8);
          break;
        }
        case 24:
          d[3 * x] = (BYTE)p;
          d[3 * x + 1] = (BYTE)(p >> 8);
          d[3 * x + 2] = (BYTE)(p >> 16);
          break;
        default:
          std::memcpy(d + 4 * x, &p, 4);
      }
    }
  }
}

// The program may write through the pointer it got from CreateDIBSection at any time, so the
// decoded copy is refreshed from those bytes before use. At 32 bits there is no second copy to
// refresh.
void Bitmap::PullDib()
{
  if (!dibSection || dibHeader.biBitCount == 32) return;
  // Decode the caller's bits through a BITMAPINFO with our colour table.
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD) + 12);
  std::memcpy(info.data(), &dibHeader, sizeof(dibHeader));
  if (!dibColors.empty())
    std::memcpy(info.data() + sizeof(dibHeader), dibColors.data(), dibColors.size() * sizeof(RGBQUAD));
  std::vector<DWORD> pixels;
  int w, h;
  if (DecodeDib((const BITMAPINFO*)info.data(), dibView, dibBits.size(), DIB_RGB_COLORS, pixels, w, h))
    store = pixels;
  // The assignment may have moved the vector's memory, so the surface pointer is set again.
  surface.pixels = store.data();
}

// The reverse of PullDib: encodes the whole decoded copy into the caller's bytes, and so
// overwrites anything written there since the last pull.
void Bitmap::PushDib()
{
  if (!dibSection || dibHeader.biBitCount == 32) return;
  int w = surface.width, h = surface.height;
  ptrdiff_t stride = DibStride(w, dibHeader.biBitCount);
  // For a bottom-up section the top row is the last in memory, so encoding starts there and walks
  // back with a negative stride.
  BYTE* first = dibHeader.biHeight > 0 ? dibView + stride * (h - 1) : dibView;
  EncodeDibRows(store.data(), w, w, h, dibHeader.biBitCount, dibColors.data(), (int)dibColors.size(), first,
                dibHeader.biHeight > 0 ? -stride : stride);
}

}  // namespace gdi

using namespace gdi;

// The mutex must be recursive: BitmapFromPackedDib runs under the lock and calls CreateDIBSection,
// which takes it again.
#define GDI_LOCK std::lock_guard<std::recursive_mutex> gdiGuard(Lock())

namespace {

// The handle is the object's own address. Null passes through, so a failed NewBitmap can be handed
// in directly; before this call the creator still owns the object.
HBITMAP Publish(Bitmap* b)
{
  if (!b) return nullptr;
  Register(b);
  return (HBITMAP)b;
}

// The pixels must be top-down and of the bitmap's exact size. Writing through Row makes this work
// for bottom-up surfaces with a negative stride too.
void Fill(Bitmap* b, const std::vector<DWORD>& pixels)
{
  for (int y = 0; y < b->surface.height; ++y) {
    DWORD* row = b->surface.Row(y);
    const DWORD* src = &pixels[(size_t)y * b->surface.width];
    for (int x = 0; x < b->surface.width; ++x) row[x] = b->Mono() ? MonoOf(src[x]) : src[x];
  }
}

// An unknown DC also answers false, so callers check the handle separately.
bool DcIsMono(HDC hdc)
{
  Dc* dc = GetDc(hdc);
  return dc && dc->Mono();
}

// The size of a packed DIB's header and colour table; 0 when it is not one we read.
size_t PackedHeaderSize(const BITMAPINFOHEADER* bih, size_t size)
{
  // The size is tested first, because biSize may only be read once a whole header is known to be
  // there.
  if (size < sizeof(BITMAPINFOHEADER) || bih->biSize < sizeof(BITMAPINFOHEADER) || bih->biSize > size)
    return 0;
  size_t n = bih->biSize + (size_t)DibColorCount(*bih) * sizeof(RGBQUAD);
  // Only masks behind a short header add to the size; in longer headers biSize already covers
  // them. A 40-byte header with masks and no table gives 52, an 8-bit one with a full table 1064.
  if (bih->biCompression == BI_BITFIELDS && bih->biSize < kMasksInHeader) n += 12;
  return n <= size ? n : 0;
}

// A copy of a BITMAPINFO with a 40-byte header followed by its colour table or masks.
std::vector<BYTE> NormalizedInfo(const BITMAPINFO* bmi)
{
  // Room for the largest table or the three masks, so callers can change the height in a copy and
  // leave the input alone.
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD) + 12, 0);
  const BITMAPINFOHEADER& bih = bmi->bmiHeader;
  std::memcpy(info.data(), &bih, sizeof(BITMAPINFOHEADER));
  size_t table = (size_t)DibColorCount(bih) * sizeof(RGBQUAD);
  const BYTE* from = (const BYTE*)bmi + bih.biSize;
  if (bih.biCompression == BI_BITFIELDS) {
    // The masks move to just behind the 40-byte header, where BitfieldMasks looks for them once
    // biSize is 40.
    from = BitfieldMasks(bmi);
    table = 12;
  }
  if (bih.biSize >= sizeof(BITMAPINFOHEADER))
    std::memcpy(info.data() + sizeof(BITMAPINFOHEADER), from,
                std::min(table, info.size() - sizeof(BITMAPINFOHEADER)));
  ((BITMAPINFOHEADER*)info.data())->biSize = sizeof(BITMAPINFOHEADER);
  return info;
}

}  // namespace

HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits)
{
  GDI_LOCK;
  if (nPlanes != 1 && nPlanes != 0) return nullptr;
  // An empty size still yields a valid handle, to a 1 x 1 monochrome bitmap.
  if (nWidth == 0 || nHeight == 0) return Publish(NewBitmap(1, 1, 1));
  // Bitmaps exist in two kinds only, so every depth other than 1 becomes 32.
  Bitmap* b = NewBitmap(nWidth, nHeight, nBitCount == 1 ? 1 : 32);
  if (!b) return nullptr;
  if (lpBits) {
    const BYTE* src = (const BYTE*)lpBits;
    if (nBitCount == 1) {
      // Rows here are padded to 16 bits, unlike those of a DIB: 10 pixels take 2 bytes instead of
      // 4.
      int stride = ((nWidth + 15) / 16) * 2;
      for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
          b->surface.Row(y)[x] = (src[y * stride + (x >> 3)] & (0x80 >> (x & 7))) ? 0xFFFFFF : 0;
    } else if (nBitCount == 32) {
      for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x) {
          DWORD v;
          std::memcpy(&v, src + ((size_t)y * nWidth + x) * 4, 4);
          b->surface.Row(y)[x] = v & 0xFFFFFF;
        }
    }
  }
  return Publish(b);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy)
{
  GDI_LOCK;
  if (!GetDc(hdc)) return nullptr;
  if (cx == 0 || cy == 0) return Publish(NewBitmap(1, 1, 1));
  // The new bitmap takes the kind of the DC, monochrome or 32-bit.
  return Publish(NewBitmap(cx, cy, DcIsMono(hdc) ? 1 : 32));
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD flInit, const void* pjBits,
                       const BITMAPINFO* pbmi, UINT iUsage)
{
  GDI_LOCK;
  if (!pbmih || pbmih->biWidth <= 0 || pbmih->biHeight == 0) return nullptr;
  // A null DC asks for a monochrome bitmap, while a handle that is not a DC fails on the next
  // line.
  bool mono = !hdc || DcIsMono(hdc);
  if (hdc && !GetDc(hdc)) return nullptr;
  int h = pbmih->biHeight < 0 ? -pbmih->biHeight : pbmih->biHeight;
  Bitmap* b = NewBitmap(pbmih->biWidth, h, mono ? 1 : 32);
  if (!b) return nullptr;
  if (flInit & CBM_INIT) {
    std::vector<DWORD> pixels;
    int w, hh;
    if (!DecodeDib(pbmi, pjBits, SIZE_MAX, iUsage, pixels, w, hh)) {
      // Not registered yet, so no handle refers to it and it is deleted directly.
      delete b;
      return nullptr;
    }
    // The size came from pbmih and the pixels from pbmi, which may disagree; Fill indexes by the
    // bitmap's size and needs both to be equal.
    if (w == b->surface.width && hh == b->surface.height) Fill(b, pixels);
  }
  return Publish(b);
}

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection,
                         DWORD offset)
{
  GDI_LOCK;
  // Cleared first, so each failure below leaves the caller a null pointer.
  if (ppvBits) *ppvBits = nullptr;
  if (!pbmi || hSection) return nullptr;
  const BITMAPINFOHEADER& bih = pbmi->bmiHeader;
  int bpp = bih.biBitCount;
  if (bih.biSize < sizeof(BITMAPINFOHEADER) || bih.biWidth <= 0 || bih.biHeight == 0 ||
      (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) ||
      (bih.biCompression != BI_RGB && bih.biCompression != BI_BITFIELDS))
    return nullptr;
  int h = bih.biHeight < 0 ? -bih.biHeight : bih.biHeight;
  Bitmap* b = NewBitmap(bih.biWidth, h, 32);
  if (!b) return nullptr;
  b->dibSection = true;
  b->dibHeader = bih;
  b->dibHeader.biSize = sizeof(BITMAPINFOHEADER);
  // Worked out afresh rather than taken from the caller, because it sizes the memory: 10 x 4 at 24
  // bits is 32 * 4 = 128 bytes.
  b->dibHeader.biSizeImage = (DWORD)DibStride(bih.biWidth, bpp) * h;
  if (bpp <= 8) {
    int n = DibColorCount(bih);
    const RGBQUAD* q = (const RGBQUAD*)((const BYTE*)pbmi + bih.biSize);
    if (usage == DIB_PAL_COLORS) {
      std::vector<RGBQUAD> def;
      DefaultColorTable(8, def);
      for (int i = 0; i < n; ++i) b->dibColors.push_back(def[((const WORD*)q)[i] & 0xFF]);
    } else {
      b->dibColors.assign(q, q + n);
    }
  }
  b->dibBits.assign(b->dibHeader.biSizeImage, 0);
  // The caller keeps this pointer, so dibBits must not be resized while the bitmap lives.
  b->dibView = b->dibBits.data();
  if (bpp == 32) {
    // The caller's memory is the surface itself.
    b->store.clear();
    b->store.shrink_to_fit();
    DWORD* bits = (DWORD*)b->dibView;
    // Row 0 of a bottom-up section is the last in memory. With width 4 and height 3 it starts at
    // DWORD 8, and the stride of -4 brings row 2 to DWORD 0.
    b->surface.pixels = bih.biHeight > 0 ? bits + (size_t)(h - 1) * bih.biWidth : bits;
    b->surface.stride = bih.biHeight > 0 ? -(ptrdiff_t)bih.biWidth : bih.biWidth;
  }
  if (ppvBits) *ppvBits = b->dibView;
  return Publish(b);
}

int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT usage)
{
  GDI_LOCK;
  Bitmap* b = Get<Bitmap>(hbm, OBJ_BITMAP);
  if (!GetDc(hdc) || !b || !lpbmi) return 0;
  BITMAPINFOHEADER& bih = lpbmi->bmiHeader;
  int w = b->surface.width, h = b->surface.height;
  // A zero bit count asks for the bitmap's format: the header is filled in, and without a buffer
  // the call ends with 1.
  if (bih.biBitCount == 0) {
    bih.biWidth = w;
    bih.biHeight = h;
    bih.biPlanes = 1;
    bih.biBitCount = (WORD)(b->dibSection ? b->dibHeader.biBitCount : b->bitsPixel);
    bih.biCompression = BI_RGB;
    bih.biSizeImage = (DWORD)DibStride(w, bih.biBitCount) * h;
    bih.biClrUsed = 0;
    if (!lpvBits) return 1;
  }
  int bpp = bih.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return 0;
  if (bih.biWidth != w) bih.biWidth = w;
  std::vector<RGBQUAD> colors;
  if (bpp <= 8) {
    // At the section's own depth its own colours are used, so the indexes written refer to the
    // same table.
    if (b->dibSection && b->dibHeader.biBitCount == bpp && !b->dibColors.empty())
      colors = b->dibColors;
    else
      DefaultColorTable(bpp, colors);
    colors.resize((size_t)1 << bpp);
    // The caller's BITMAPINFO must have room for the full table, 256 entries at 8 bits, even when
    // no pixels are asked for.
    std::memcpy(lpbmi->bmiColors, colors.data(), colors.size() * sizeof(RGBQUAD));
  }
  bih.biSizeImage = (DWORD)DibStride(w, bpp) * h;
  bih.biCompression = BI_RGB;
  if (!lpvBits) return h;
  // Tested before the subtraction below, which is unsigned and would wrap for a start past the
  // end.
  if (start >= (UINT)h) return 0;
  int lines = (int)std::min<UINT>(cLines, (UINT)h - start);
  // The caller may have written to the section's bytes since the last decode.
  b->PullDib();
  bool bottomUp = bih.biHeight > 0;
  ptrdiff_t stride = DibStride(w, bpp);
  // Scan line s of a bottom-up DIB is row h - 1 - s of the bitmap.
  for (int i = 0; i < lines; ++i) {
    int scan = (int)start + i;
    int row = bottomUp ? h - 1 - scan : scan;
    EncodeDibRows(b->surface.Row(row), 0, w, 1, bpp, colors.data(), (int)colors.size(),
                  (BYTE*)lpvBits + stride * i, stride);
  }
  return lines;
}

int SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits, const BITMAPINFO* lpbmi,
              UINT ColorUse)
{
  GDI_LOCK;
  Bitmap* b = Get<Bitmap>(hbm, OBJ_BITMAP);
  if (!b || !lpbmi || !lpBits) return 0;
  int h = b->surface.height;
  bool bottomUp = lpbmi->bmiHeader.biHeight > 0;
  // Decode just the given scan lines as a DIB of that height.
  if (lpbmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  std::vector<BYTE> info = NormalizedInfo(lpbmi);
  BITMAPINFOHEADER* bih = (BITMAPINFOHEADER*)info.data();
  // Cuts the band at the bitmap's edge; a start past the height gives no lines and a return of 0.
  int lines = (int)std::min<UINT>(cLines, (UINT)std::max(0, h - (int)start));
  if (lines <= 0) return 0;
  // The copy claims only the band's height, so DecodeDib reads no more rows than lpBits has to
  // hold; the sign keeps the row order.
  bih->biHeight = bottomUp ? lines : -lines;
  std::vector<DWORD> pixels;
  int w, hh;
  if (!DecodeDib((const BITMAPINFO*)info.data(), lpBits, SIZE_MAX, ColorUse, pixels, w, hh)) return 0;
  // Decoded first, so that the pixels outside the band survive when PushDib writes the whole
  // section back.
  b->PullDib();
  int cw = std::min(w, b->surface.width);
  for (int i = 0; i < hh; ++i) {
    int scan = (int)start + (bottomUp ? hh - 1 - i : i);
    int row = bottomUp ? h - 1 - scan : scan;
    if (row < 0 || row >= h) continue;
    for (int x = 0; x < cw; ++x) {
      DWORD p = pixels[(size_t)i * w + x];
      b->surface.Row(row)[x] = b->Mono() ? MonoOf(p) : p;
    }
  }
  b->PushDib();
  return lines;
}

namespace {

// What Blit reads from, whether it came from a DC or a decoded DIB. A null surface is allowed for
// operations that need no source.
struct BlitSource {
  const OrvaSurface* surface = nullptr;
  bool mono = false;
  COLORREF bkColor = 0xFFFFFF;  // colour pixels of this colour become white on a monochrome target
};

// Target coordinates are still relative to the DC and get its offset below; source coordinates
// must already be those of the source surface.
BOOL Blit(Dc* dst, int x, int y, int w, int h, const BlitSource& src, int sx, int sy, int sw, int sh,
          DWORD rop)
{
  BYTE code = (BYTE)(rop >> 16);
  // The code is an eight-entry truth table, and an input matters if flipping it changes some
  // entry. SRCCOPY (0xCC) gives 0x33 here and 0 for the pattern; PATCOPY (0xF0) gives 0 here.
  bool usesSrc = ((code >> 2) ^ code) & 0x33;
  bool usesPat = ((code >> 4) ^ code) & 0x0F;
  if (usesSrc && !src.surface) return FALSE;
  if (w == 0 || h == 0) return TRUE;
  // Worked out while the signs are still there; two negative extents cancel and nothing is
  // mirrored.
  bool flipX = (w < 0) != (sw < 0), flipY = (h < 0) != (sh < 0);
  // A negative extent runs leftwards (upwards) from its start pixel, which it includes.
  if (w < 0) x += w + 1, w = -w;
  // From y = 10 with h = -3 this gives y = 8 and h = 3, covering rows 8, 9 and 10.
  if (h < 0) y += h + 1, h = -h;
  if (sw < 0) sx += sw + 1, sw = -sw;
  if (sh < 0) sy += sh + 1, sh = -sh;
  if (usesSrc && (sw == 0 || sh == 0)) return TRUE;
  Painter p(dst);
  if (!p.Ok()) return TRUE;
  // The source is copied first, so a blit within one surface reads the pixels as they were.
  std::vector<DWORD> copy;
  std::vector<char> valid;
  if (usesSrc) {
    copy.assign((size_t)sw * sh, 0);
    // Marks the pixels that really lie on the source surface; the rest of the rectangle leaves the
    // target untouched.
    valid.assign((size_t)sw * sh, 0);
    for (int j = 0; j < sh; ++j) {
      int yy = sy + j;
      if (yy < 0 || yy >= src.surface->height) continue;
      const DWORD* row = src.surface->Row(yy);
      for (int i = 0; i < sw; ++i) {
        int xx = sx + i;
        if (xx < 0 || xx >= src.surface->width) continue;
        DWORD s = row[xx];
        // Going from monochrome to colour, white takes the target's background colour and black
        // its text colour. The other way, only pixels of the source's background colour become
        // white.
        if (src.mono && !dst->Mono())
          s = s ? p.Pixel(dst->s.bkColor) : p.Pixel(dst->s.textColor);
        else if (!src.mono && dst->Mono())
          s = s == PixelOf(src.bkColor & 0xFFFFFF) ? 0xFFFFFF : 0;
        copy[(size_t)j * sw + i] = s;
        valid[(size_t)j * sw + i] = 1;
      }
    }
  }
  const Brush* brush = dst->s.brush;
  int ox = p.dx(), oy = p.dy();
  // Shrinking in the BLACKONWHITE (WHITEONBLACK) mode ANDs (ORs) the source pixels that fall together,
  // so thin black (white) lines survive; otherwise one source pixel stands for each target pixel.
  int mode = dst->s.stretchMode;
  bool merge = usesSrc && (sw > w || sh > h) && (mode == BLACKONWHITE || mode == WHITEONBLACK);
  // Maps target pixel i of n to source pixels lo up to but not including hi, at least one.
  // Shrinking 10 to 4, i = 1 gives 2 to 5, mirrored 5 to 8. The 64-bit products keep large extents
  // from overflowing.
  auto span = [](int i, int n, int extent, bool flip, int& lo, int& hi) {
    lo = (int)((int64_t)i * extent / n);
    hi = std::max(lo + 1, (int)((int64_t)(i + 1) * extent / n));
    if (flip) {
      int t = extent - hi;
      hi = extent - lo;
      lo = t;
    }
  };
  for (int j = 0; j < h; ++j) {
    int r0 = 0, r1 = 1;
    if (usesSrc) span(j, h, sh, flipY, r0, r1);
    if (!merge) {
      // Mirrored, the last pixel of the range is the counterpart of the first: 7 in 5 to 8 stands
      // for 2 in 2 to 5.
      if (flipY) r0 = r1 - 1;
      r1 = r0 + 1;
    }
    int yy = y + j + oy;
    p.ClipSpans(yy, x + ox, x + w + ox, [&](DWORD* row, int a, int b) {
      for (int xx = a; xx < b; ++xx) {
        int i = xx - x - ox;
        DWORD s = 0, pat = 0;
        if (usesSrc) {
          int c0, c1;
          span(i, w, sw, flipX, c0, c1);
          if (!merge) {
            if (flipX) c0 = c1 - 1;
            c1 = c0 + 1;
          }
          bool any = false;
          // The start value leaves the first pixel unchanged: 0 for OR, white for AND.
          s = mode == WHITEONBLACK ? 0 : 0xFFFFFF;
          for (int rr = r0; rr < r1; ++rr)
            for (int cc = c0; cc < c1; ++cc) {
              size_t k = (size_t)rr * sw + cc;
              if (!valid[k]) continue;
              s = !merge ? copy[k] : mode == WHITEONBLACK ? (s | copy[k]) : (s & copy[k]);
              any = true;
            }
          // With no source pixel to read, the target stays as it is, even when a pattern takes
          // part.
          if (!any) continue;
        }
        if (usesPat && !p.BrushPixel(brush, xx, yy, pat)) pat = 0;
        // The old target pixel is an input as well, so each pixel may be written only once per
        // blit.
        row[xx] = Rop3(code, pat, s, row[xx]);
      }
    });
  }
  return TRUE;
}

// A null DC gives a source without a surface, which Blit accepts only for operations that ignore
// the source.
BlitSource SourceOf(Dc* dc)
{
  BlitSource s;
  if (!dc) return s;
  s.surface = dc->Surface();
  s.mono = dc->Mono();
  s.bkColor = dc->s.bkColor;
  if (dc->memory && dc->s.bitmap) dc->s.bitmap->PullDib();
  return s;
}

}  // namespace

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop)
{
  GDI_LOCK;
  Dc* dst = GetDc(hdc);
  if (!dst) return FALSE;
  Dc* src = GetDc(hdcSrc);
  BlitSource s = SourceOf(src);
  // Only the source gets its DC's offset here; Blit adds the target's own.
  int sx = src ? x1 + src->Dx() : x1, sy = src ? y1 + src->Dy() : y1;
  return Blit(dst, x, y, cx, cy, s, sx, sy, cx, cy, rop);
}

BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                int wSrc, int hSrc, DWORD rop)
{
  GDI_LOCK;
  Dc* dst = GetDc(hdcDest);
  if (!dst) return FALSE;
  Dc* src = GetDc(hdcSrc);
  BlitSource s = SourceOf(src);
  int sx = src ? xSrc + src->Dx() : xSrc, sy = src ? ySrc + src->Dy() : ySrc;
  // The signs of all four extents are passed on, because Blit derives the mirroring from them.
  return Blit(dst, xDest, yDest, wDest, hDest, s, sx, sy, wSrc, hSrc, rop);
}

int StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc,
                  int SrcWidth, int SrcHeight, const void* lpBits, const BITMAPINFO* lpbmi, UINT iUsage,
                  DWORD rop)
{
  GDI_LOCK;
  Dc* dst = GetDc(hdc);
  std::vector<DWORD> pixels;
  int w, h;
  if (!dst || !DecodeDib(lpbmi, lpBits, SIZE_MAX, iUsage, pixels, w, h)) return 0;
  // Borrows the decoded pixels as a top-down surface, so the vector must outlive the blit.
  OrvaSurface surf{w, h, pixels.data(), w, false};
  BlitSource s;
  s.surface = &surf;
  // A bottom-up DIB measures the source rectangle from its bottom row.
  int sy = lpbmi->bmiHeader.biHeight > 0 ? h - ySrc - SrcHeight : ySrc;
  if (!Blit(dst, xDest, yDest, DestWidth, DestHeight, s, xSrc, sy, SrcWidth, SrcHeight, rop)) return 0;
  return SrcHeight < 0 ? -SrcHeight : SrcHeight;
}

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT StartScan,
                      UINT cLines, const void* lpvBits, const BITMAPINFO* lpbmi, UINT ColorUse)
{
  GDI_LOCK;
  Dc* dst = GetDc(hdc);
  if (!dst || !lpbmi) return 0;
  if (lpbmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  std::vector<BYTE> info = NormalizedInfo(lpbmi);
  BITMAPINFOHEADER* bih = (BITMAPINFOHEADER*)info.data();
  bool bottomUp = lpbmi->bmiHeader.biHeight > 0;
  int fullHeight = bottomUp ? lpbmi->bmiHeader.biHeight : -lpbmi->bmiHeader.biHeight;
  int lines = (int)std::min<UINT>(cLines, (UINT)std::max(0, fullHeight - (int)StartScan));
  if (lines <= 0) return 0;
  // Only the band is in lpvBits, so the copy's height is cut to it before decoding.
  bih->biHeight = bottomUp ? lines : -lines;
  std::vector<DWORD> pixels;
  int dw, dh;
  if (!DecodeDib((const BITMAPINFO*)info.data(), lpvBits, SIZE_MAX, ColorUse, pixels, dw, dh)) return 0;
  // Place the band in a full-height image so source coordinates keep their meaning.
  std::vector<DWORD> full((size_t)dw * fullHeight, 0);
  for (int i = 0; i < dh; ++i) {
    // With full height 100, StartScan 10 and 20 lines, a bottom-up band fills rows 70 to 89.
    int row = bottomUp ? fullHeight - StartScan - dh + i : (int)StartScan + i;
    if (row >= 0 && row < fullHeight)
      std::copy(&pixels[(size_t)i * dw], &pixels[(size_t)i * dw] + dw, &full[(size_t)row * dw]);
  }
  OrvaSurface surf{dw, fullHeight, full.data(), dw, false};
  BlitSource s;
  s.surface = &surf;
  int sy = bottomUp ? fullHeight - ySrc - (int)h : ySrc;
  Blit(dst, xDest, yDest, (int)w, (int)h, s, xSrc, sy, (int)w, (int)h, SRCCOPY);
  // Counts the scan lines taken from the buffer, not the rows that reached the target after
  // clipping.
  return lines;
}

namespace {

// Expects the header, its table or masks and the pixels without gaps, and the caller to hold the
// lock.
HBITMAP BitmapFromPackedDib(const BYTE* bytes, size_t size, bool dibSection)
{
  // An aligned copy: compiled-in tables and file buffers need not be aligned for the header's fields.
  std::vector<DWORD> aligned((size + 3) / 4);
  if (size) std::memcpy(aligned.data(), bytes, size);
  const BYTE* data = (const BYTE*)aligned.data();
  const BITMAPINFOHEADER* bih = (const BITMAPINFOHEADER*)data;
  size_t header = PackedHeaderSize(bih, size);
  if (!header) return nullptr;
  std::vector<DWORD> pixels;
  int w, h;
  // The real number of remaining bytes is passed, so data cut short is refused.
  if (!DecodeDib((const BITMAPINFO*)data, data + header, size - header, DIB_RGB_COLORS, pixels, w, h))
    return nullptr;
  Bitmap* b;
  if (dibSection) {
    BITMAPINFO bi{};
    bi.bmiHeader = *bih;
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // The section is 32-bit whatever the source depth, so the colour count is reset too. The
    // height keeps its sign, and with it the row order the caller sees.
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    bi.bmiHeader.biClrUsed = 0;
    HBITMAP hbm = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, nullptr, nullptr, 0);
    b = Get<Bitmap>(hbm, OBJ_BITMAP);
    if (!b) return nullptr;
    // At 32 bits the surface is the section's own memory, so no PushDib is needed.
    Fill(b, pixels);
    return hbm;
  }
  // Even a 1-bit image becomes a 32-bit bitmap and keeps its own two colours.
  b = NewBitmap(w, h, 32);
  if (!b) return nullptr;
  Fill(b, pixels);
  return Publish(b);
}

}  // namespace

HBITMAP LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName)
{
  HRSRC res = FindResourceA(hInstance, lpBitmapName, RT_BITMAP);
  if (!res) return nullptr;
  const BYTE* data = (const BYTE*)LockResource(LoadResource(hInstance, res));
  DWORD size = SizeofResource(hInstance, res);
  if (!data) return nullptr;
  // Taken only once the resource is found, since the lookup touches no bitmap.
  GDI_LOCK;
  return BitmapFromPackedDib(data, size, false);
}

HANDLE LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad)
{
  if (type != IMAGE_BITMAP || !name) return nullptr;
  bool dib = (fuLoad & LR_CREATEDIBSECTION) != 0;
  if (!(fuLoad & LR_LOADFROMFILE)) {
    HRSRC res = FindResourceA(hInst, name, RT_BITMAP);
    if (!res) return nullptr;
    const BYTE* data = (const BYTE*)LockResource(LoadResource(hInst, res));
    if (!data) return nullptr;
    GDI_LOCK;
    return BitmapFromPackedDib(data, SizeofResource(hInst, res), dib);
  }
  FILE* f = std::fopen(name, "rb");
  if (!f) return nullptr;
  std::vector<BYTE> file;
  BYTE buf[65536];
  size_t n;
  // Reading stops once 1 GiB has been gathered, which bounds the memory used.
  while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0 && file.size() < ((size_t)1 << 30))
    file.insert(file.end(), buf, buf + n);
  std::fclose(f);
  if (file.size() < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) || file[0] != 'B' || file[1] != 'M')
    return nullptr;
  // The pixels start at the header's offset, which may leave a gap after the colour table.
  BITMAPFILEHEADER fh;
  // Copied out, because the info header starts 14 bytes into the file and need not be aligned for
  // its fields.
  std::memcpy(&fh, file.data(), sizeof(fh));
  const BYTE* info = file.data() + sizeof(BITMAPFILEHEADER);
  BITMAPINFOHEADER bih;
  std::memcpy(&bih, info, sizeof(bih));
  size_t header = PackedHeaderSize(&bih, file.size() - sizeof(BITMAPFILEHEADER));
  // The pixels may not start inside the headers or past the end. With a full 8-bit table the
  // lowest offset is 14 + 1064 = 1078.
  if (!header || fh.bfOffBits < sizeof(BITMAPFILEHEADER) + header || fh.bfOffBits > file.size())
    return nullptr;
  std::vector<BYTE> packed(info, info + header);
  // Joining the two parts closes the gap, as BitmapFromPackedDib looks for the pixels right behind
  // the header.
  packed.insert(packed.end(), file.begin() + fh.bfOffBits, file.end());
  GDI_LOCK;
  return BitmapFromPackedDib(packed.data(), packed.size(), dib);
}
