/*
 * Loads bitmap resources, either as they are or with four standard greys replaced by the current
 * system colours. The mapped load copies the pixels into a 32-bit buffer, swaps exact matches and
 * writes the buffer back into the same bitmap. The program's resources are made available before
 * each load. The caller owns the returned handle, unless a CBitmap takes it.
 */
#include "ui/SysColorBitmap.h"

#include <vector>

#include "resources/ProgramResources.h"

namespace {

// COLORREF 0x00BBGGRR to a 32-bit DIB pixel 0x00RRGGBB.
DWORD ToPixel(COLORREF c)
{
  // Red and blue change places: 0x00112233 becomes 0x00332211.
  return (DWORD(GetRValue(c)) << 16) | (DWORD(GetGValue(c)) << 8) | GetBValue(c);
}

}  // namespace

HBITMAP LoadProgramBitmap(LPCSTR lpszName)
{
  OrvaLoadProgramResources();
  return LoadBitmapA(OrvaGetInstanceHandle(), lpszName);
}

SIZE GetBitmapSize(HBITMAP hBitmap)
{
  BITMAP bm = {};
  if (!hBitmap || !GetObjectA(hBitmap, sizeof(bm), &bm)) return SIZE{0, 0};
  return SIZE{bm.bmWidth, bm.bmHeight};
}

HBITMAP AfxLoadSysColorBitmap(HINSTANCE hInst, LPCSTR lpszName)
{
  OrvaLoadProgramResources();
  HBITMAP hBitmap = LoadBitmapA(hInst, lpszName);
  if (!hBitmap) return nullptr;
  SIZE size = GetBitmapSize(hBitmap);
  if (size.cx <= 0 || size.cy <= 0) return hBitmap;
  BITMAPINFO bmi = {};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = size.cx;
  // A negative height means rows from the top down; the same header serves for reading and
  // writing, so the rows go back where they came from.
  bmi.bmiHeader.biHeight = -size.cy;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  std::vector<DWORD> bits(size_t(size.cx) * size_t(size.cy));
  HDC hdc = CreateCompatibleDC(nullptr);
  if (GetDIBits(hdc, hBitmap, 0, UINT(size.cy), bits.data(), &bmi, DIB_RGB_COLORS)) {
    // Greys read the same in either byte order, so only the target colours need ToPixel.
    const DWORD from[4] = {0x000000, 0x808080, 0xC0C0C0, 0xFFFFFF};
    const DWORD to[4] = {ToPixel(GetSysColor(COLOR_BTNTEXT)), ToPixel(GetSysColor(COLOR_BTNSHADOW)),
                         ToPixel(GetSysColor(COLOR_BTNFACE)), ToPixel(GetSysColor(COLOR_BTNHIGHLIGHT))};
    bool changed = false;
    for (DWORD& px : bits) {
      DWORD rgb = px & 0xFFFFFF;
      for (int i = 0; i < 4; i++)
        if (rgb == from[i] && to[i] != from[i]) {
          px = to[i];
          changed = true;
          break;
        }
    }
    if (changed) SetDIBits(hdc, hBitmap, 0, UINT(size.cy), bits.data(), &bmi, DIB_RGB_COLORS);
  }
  DeleteDC(hdc);
  return hBitmap;
}

BOOL LoadSysColorBitmap(CBitmap* pBitmap, LPCSTR lpszName)
{
  HBITMAP hBitmap = AfxLoadSysColorBitmap(OrvaGetInstanceHandle(), lpszName);
  if (!hBitmap) return FALSE;
  if (!pBitmap->Attach(hBitmap)) {
    // When Attach fails the handle still belongs to this function, so it is deleted here.
    DeleteObject(hBitmap);
    return FALSE;
  }
  return TRUE;
}
