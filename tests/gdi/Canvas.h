// A memory DC with a 32-bit bitmap, for drawing tests.
#pragma once

#include "platform/gdi/Surface.h"

#include <gtest/gtest.h>

#include <string>

struct Canvas {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  int width;
  int height;

  Canvas(int w, int h, COLORREF fill = RGB(255, 255, 255)) : width(w), height(h)
  {
    dc = CreateCompatibleDC(nullptr);
    HDC screen = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bitmap = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, nullptr, nullptr, 0);
    DeleteDC(screen);
    old = SelectObject(dc, bitmap);
    Fill(fill);
  }
  ~Canvas()
  {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  void Fill(COLORREF c)
  {
    HBRUSH b = CreateSolidBrush(c);
    RECT r{0, 0, width, height};
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
  // Rows of the picture as text: '#' where the pixel differs from the background colour.
  std::string Mask(RECT r, COLORREF background) const
  {
    std::string s;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) s += At(x, y) == background ? '.' : '#';
      s += '\n';
    }
    return s;
  }
  // Columns and rows that hold a pixel other than the background (or, with match, of that colour).
  RECT Ink(COLORREF background, bool match = false) const
  {
    RECT r{width, height, 0, 0};
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if ((At(x, y) == background) == match) {
          r.left = std::min<LONG>(r.left, x);
          r.top = std::min<LONG>(r.top, y);
          r.right = std::max<LONG>(r.right, x + 1);
          r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    return r;
  }
  std::vector<DWORD> Pixels() const
  {
    std::vector<DWORD> v;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) v.push_back(At(x, y));
    return v;
  }
};
