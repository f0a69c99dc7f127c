// Icons from resources: every image of an icon group decoded to pixels with their opacity, and drawn
// at the size asked for (the nearest image, scaled when none has that size).
#include "platform/user/UserPrivate.h"

#include "platform/base/ResourceFormats.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <set>
#include <vector>

namespace user {

namespace {

// One decoded picture. Both arrays hold width * height entries, and the same index, y * width + x,
// finds a pixel's colour and its opacity.
struct IconImage {
  int width = 0, height = 0, bits = 0;
  std::vector<DWORD> pixels;  // 0x00RRGGBB, rows top down
  std::vector<BYTE> alpha;    // 0 transparent .. 255 opaque
};

struct IconObj {
  std::vector<IconImage> images;
};

// Guards g_icons, which is searched, extended and shortened under it.
std::mutex g_lock;
// Every live icon made by LoadIconA. A handle is the object's address and is checked against this
// set before it is used, so an unknown or destroyed handle is never dereferenced.
std::set<IconObj*> g_icons;
// Only its address matters: it is the handle of the standard icon. It is never put in g_icons and
// never deleted.
int g_standardIcon;

DWORD Dword(const BYTE* p)
{
  // Put together byte by byte, lowest first, so the data needs no alignment.
  return DWORD(p[0] | (p[1] << 8) | (p[2] << 16) | (DWORD(p[3]) << 24));
}

// An RT_ICON image: a DIB of twice the icon's height, the colour rows then the 1-bit AND mask, both
// bottom up. False for damaged data and for formats other than 1, 4, 8, 24 and 32 bits.
bool ReadImage(const BYTE* p, DWORD size, IconImage& image)
{
  if (!p || size < 40) return false;
  DWORD headerSize = Dword(p);
  // The stored height covers colours and mask together: 64 means an icon 32 rows high.
  LONG width = LONG(Dword(p + 4)), height = LONG(Dword(p + 8)) / 2;
  int bits = p[14] | (p[15] << 8);
  DWORD compression = Dword(p + 16), colours = Dword(p + 32);
  if (headerSize < 40 || headerSize > size || compression != 0 || width <= 0 || width > 256 || height <= 0 ||
      height > 256 || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
    return false;
  // A colour count of 0 means a full palette, for example 16 entries at 4 bits.
  if (bits <= 8 && colours == 0) colours = 1u << bits;
  if (bits > 8) colours = 0;
  if (colours > 256) return false;
  // Rows are padded to whole 32-bit units. At 24 bits, 33 pixels take 792 bits, which round up to
  // 25 units or 100 bytes; the mask row takes 8 bytes.
  size_t palette = headerSize, stride = size_t((width * bits + 31) / 32) * 4;
  size_t maskStride = size_t((width + 31) / 32) * 4;
  size_t colourBits = palette + 4 * size_t(colours);
  size_t maskBits = colourBits + stride * size_t(height);
  // Checked once before any pixel is read. A 32 by 32 icon at 4 bits needs 40 + 64 + 512 + 128 =
  // 744 bytes.
  if (maskBits + maskStride * size_t(height) > size) return false;
  image.width = int(width);
  image.height = int(height);
  image.bits = bits;
  image.pixels.assign(size_t(width * height), 0);
  image.alpha.assign(size_t(width * height), 0);
  bool anyAlpha = false;
  for (LONG y = 0; y < height; ++y) {
    const BYTE* row = p + colourBits + stride * size_t(height - 1 - y);
    const BYTE* mask = p + maskBits + maskStride * size_t(height - 1 - y);
    for (LONG x = 0; x < width; ++x) {
      DWORD pixel = 0;
      BYTE a = 255;
      if (bits <= 8) {
        // Leftmost pixels sit in the high bits. At 4 bits, x = 3 is in byte 1 with a shift of 8 -
        // 4 - 4 = 0, the low half.
        int index = (row[(x * bits) / 8] >> (8 - bits - (x * bits) % 8)) & ((1 << bits) - 1);
        // An index beyond a short palette uses its last entry. Entries are stored blue, green,
        // red.
        const BYTE* q = p + palette + 4 * size_t(std::min<DWORD>(index, colours - 1));
        pixel = DWORD(q[2]) << 16 | DWORD(q[1]) << 8 | q[0];
      } else {
        const BYTE* q = row + size_t(x) * (bits / 8);
        pixel = DWORD(q[2]) << 16 | DWORD(q[1]) << 8 | q[0];
        if (bits == 32) {
          a = q[3];
          // Remembers whether any pixel has opacity; if all are 0, the mask decides after the
          // loop.
          anyAlpha = anyAlpha || a;
        }
      }
      bool transparent = (mask[x / 8] >> (7 - x % 8)) & 1;
      size_t at = size_t(y * width + x);
      image.pixels[at] = pixel;
      image.alpha[at] = bits == 32 ? a : (transparent ? 0 : 255);
    }
  }
  // A 32-bit image without alpha values uses its mask.
  if (bits == 32 && !anyAlpha)
    for (LONG y = 0; y < height; ++y) {
      const BYTE* mask = p + maskBits + maskStride * size_t(height - 1 - y);
      for (LONG x = 0; x < width; ++x)
        image.alpha[size_t(y * width + x)] = ((mask[x / 8] >> (7 - x % 8)) & 1) ? 0 : 255;
    }
  return true;
}

IconObj* Find(HICON h)
{
  std::lock_guard<std::mutex> guard(g_lock);
  auto it = g_icons.find((IconObj*)h);
  return it == g_icons.end() ? nullptr : *it;
}

}  // namespace

bool IsStandardIcon(HICON hIcon)
{
  return hIcon == (HICON)&g_standardIcon;
}

bool DrawIconImage(HDC hdc, int x, int y, HICON hIcon, int cx, int cy)
{
  IconObj* icon = Find(hIcon);
  if (!icon || icon->images.empty()) return false;
  // The image of the size asked for with the most colours, else the nearest size.
  const IconImage* best = nullptr;
  // The lowest score wins. A pixel of width weighs 64 and depth at most 32, so width decides
  // first. For a width of 32, a 32-pixel image scores -8 at 8 bits and -32 at 32 bits; a 48-pixel
  // one at 32 bits scores 992.
  auto score = [&](const IconImage& i) { return std::abs(i.width - cx) * 64 - i.bits; };
  for (const IconImage& i : icon->images)
    if (!best || score(i) < score(*best)) best = &i;
  for (int yy = 0; yy < cy; ++yy)
    for (int xx = 0; xx < cx; ++xx) {
      // Picks the nearest source pixel. Stretching 16 to 32, column 31 reads 31 * 16 / 32 = 15,
      // the last one.
      int sx = xx * best->width / cx, sy = yy * best->height / cy;
      size_t at = size_t(sy * best->width + sx);
      BYTE a = best->alpha[at];
      if (!a) continue;
      DWORD p = best->pixels[at];
      int r = int(p >> 16), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
      // Partly opaque pixels are mixed with what is already drawn: 200 over 100 at an opacity of
      // 128 gives (25600 + 12700) / 255 = 150.
      if (a < 255) {
        COLORREF under = GetPixel(hdc, x + xx, y + yy);
        r = (r * a + GetRValue(under) * (255 - a)) / 255;
        g = (g * a + GetGValue(under) * (255 - a)) / 255;
        b = (b * a + GetBValue(under) * (255 - a)) / 255;
      }
      SetPixelV(hdc, x + xx, y + yy, RGB(r, g, b));
    }
  return true;
}

}  // namespace user

using namespace user;

// Each successful load from a module creates a new object, which lives until DestroyIcon. Null is
// returned only when no icon of that name exists or its group cannot be parsed.
HICON LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName)
{
  if (!hInstance) return (HICON)&g_standardIcon;
  HRSRC group = FindResourceA(hInstance, lpIconName, RT_GROUP_ICON);
  if (!group) return FindResourceA(hInstance, lpIconName, RT_ICON) ? (HICON)&g_standardIcon : nullptr;
  std::vector<OrvaIconGroupEntry> entries;
  if (!OrvaParseIconGroup(LockResource(LoadResource(hInstance, group)), SizeofResource(hInstance, group),
                          FALSE, entries))
    return nullptr;
  auto* icon = new IconObj;
  for (const OrvaIconGroupEntry& e : entries) {
    HRSRC r = FindResourceA(hInstance, MAKEINTRESOURCE(e.id), RT_ICON);
    IconImage image;
    // An image that is absent or unreadable is skipped; the others still make up the icon.
    if (r &&
        ReadImage((const BYTE*)LockResource(LoadResource(hInstance, r)), SizeofResource(hInstance, r), image))
      icon->images.push_back(std::move(image));
  }
  if (icon->images.empty()) {
    delete icon;
    return (HICON)&g_standardIcon;  // pictures this layer cannot read show as the standard icon
  }
  std::lock_guard<std::mutex> guard(g_lock);
  g_icons.insert(icon);
  return (HICON)icon;
}

BOOL DestroyIcon(HICON hIcon)
{
  std::lock_guard<std::mutex> guard(g_lock);
  auto it = g_icons.find((IconObj*)hIcon);
  // Destroying the standard icon succeeds without freeing anything; any other unknown handle
  // fails.
  if (it == g_icons.end()) return IsStandardIcon(hIcon);
  delete *it;
  g_icons.erase(it);
  return TRUE;
}

BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT, HBRUSH, UINT)
{
  // Zero or negative sizes mean the default of 32, which is how DrawIcon asks for it.
  if (cxWidth <= 0) cxWidth = GetSystemMetrics(SM_CXICON);
  if (cyWidth <= 0) cyWidth = GetSystemMetrics(SM_CYICON);
  return DrawIconImage(hdc, xLeft, yTop, hIcon, cxWidth, cyWidth);
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON hIcon)
{
  return DrawIconEx(hdc, x, y, hIcon, 0, 0, 0, nullptr, 0);
}
