#include "ui/TransparentBitmap.h"

void DrawTransparentBitmap(HDC hdc, int x, int y, int cx, int cy, HBITMAP hImage, int ix, int iy,
                           HBITMAP hMask, int mx, int my)
{
  HDC hdcMask = CreateCompatibleDC(hdc);
  HDC hdcImage = CreateCompatibleDC(hdc);
  HGDIOBJ hOldMask = SelectObject(hdcMask, hMask);
  HGDIOBJ hOldImage = SelectObject(hdcImage, hImage);
  BitBlt(hdc, x, y, cx, cy, hdcMask, mx, my, SRCAND);         // the image's area turns black
  BitBlt(hdcMask, mx, my, cx, cy, nullptr, 0, 0, DSTINVERT);  // mask inverted
  BitBlt(hdcImage, ix, iy, cx, cy, hdcMask, mx, my, SRCAND);  // transparent image pixels black
  BitBlt(hdcMask, mx, my, cx, cy, nullptr, 0, 0, DSTINVERT);  // mask back as it was
  BitBlt(hdc, x, y, cx, cy, hdcImage, ix, iy, SRCPAINT);      // the image into the black area
  SelectObject(hdcMask, hOldMask);
  SelectObject(hdcImage, hOldImage);
  DeleteDC(hdcMask);
  DeleteDC(hdcImage);
}
