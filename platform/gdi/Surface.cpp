#include "platform/gdi/GdiPrivate.h"

#include <png.h>

#include <cstdio>
#include <vector>

OrvaSurface* OrvaCreateSurface(int width, int height)
{
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return nullptr;
  OrvaSurface* s = new OrvaSurface;
  s->width = width;
  s->height = height;
  s->pixels = new DWORD[(size_t)width * height]();
  s->stride = width;
  s->owned = true;
  return s;
}

void OrvaDestroySurface(OrvaSurface* surface)
{
  if (!surface) return;
  if (surface->owned) delete[] surface->pixels;
  delete surface;
}

BOOL OrvaTakeSurfaceDirty(OrvaSurface* surface, LPRECT lprc)
{
  std::lock_guard<std::recursive_mutex> guard(gdi::Lock());
  if (!surface) return FALSE;
  RECT r = surface->dirty;
  SetRectEmpty(&surface->dirty);
  if (lprc) *lprc = r;
  return !IsRectEmpty(&r);
}

BOOL OrvaSaveSurfacePng(const OrvaSurface* surface, const char* path, const RECT* lprc)
{
  if (!surface || !path) return FALSE;
  RECT r{0, 0, surface->width, surface->height};
  if (lprc && !IntersectRect(&r, &r, lprc)) return FALSE;
  int w = r.right - r.left, h = r.bottom - r.top;
  FILE* f = std::fopen(path, "wb");
  if (!f) return FALSE;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    std::remove(path);
    return FALSE;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row((size_t)w * 3);
  for (int y = r.top; y < r.bottom; ++y) {
    const DWORD* src = surface->Row(y);
    for (int x = 0; x < w; ++x) {
      DWORD p = src[r.left + x];
      row[3 * x] = (png_byte)(p >> 16);
      row[3 * x + 1] = (png_byte)(p >> 8);
      row[3 * x + 2] = (png_byte)p;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  bool ok = std::fflush(f) == 0;
  ok = std::fclose(f) == 0 && ok;
  if (!ok) std::remove(path);
  return ok;
}

BOOL OrvaSaveBitmapPng(HBITMAP hbm, const char* path)
{
  std::lock_guard<std::recursive_mutex> guard(gdi::Lock());
  gdi::Bitmap* b = gdi::Get<gdi::Bitmap>(hbm, OBJ_BITMAP);
  if (!b) return FALSE;
  b->PullDib();
  return OrvaSaveSurfacePng(&b->surface, path, nullptr);
}
