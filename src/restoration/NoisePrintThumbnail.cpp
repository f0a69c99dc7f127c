/*
 * Draws the current noiseprint as a small palette bitmap. A model curve is reduced to 64 levels
 * and mirrored into 128 columns, each column becomes a bar growing both ways from the centre line,
 * and brightness along the bar picks one of ten palette entries. CreateNoisePrintThumbnail runs
 * these steps in turn and hands the pixels to GDI.
 */
#include "restoration/NoisePrintThumbnail.h"

#include <cmath>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"
#include "restoration/NoisePrint.h"

const BYTE g_noisePrintThumbColours[NOISEPRINT_THUMB_COLOURS][3] = {
  {0, 0, 0},   {128, 0, 0}, {255, 0, 0},   {255, 0, 255}, {128, 0, 128},
  {0, 0, 128}, {0, 0, 255}, {0, 255, 255}, {0, 255, 0},   {255, 255, 0},
};

int NoisePrintThumbColour(double g)
{
  int k = 0;
  while (k < NOISEPRINT_THUMB_COLOURS - 1 && g >= (k + 1) / 10.0) ++k;
  return k;
}

namespace {

// With nHalf 25, value 60 and full scale 100 the bar is 15 pixels. A value above full scale gives
// more than nHalf, and the caller's loop cuts it off.
int BarLength(int nHalf, int nValue, int nFullScale)
{
  int n = int(double(nHalf) * nValue / nFullScale);
  return n < 1 ? 1 : n;
}

// Falls linearly from the centre to the tip: for n = 10 and full scale 100, j = 0 gives 0.9 and j
// = 9 gives 0.
double Brightness(int j, int n, int nFullScale)
{
  int v = j < n ? int(double(nFullScale) * (n - 1 - j) / n) : 0;
  return double(v) / nFullScale;
}

}  // namespace

void FillNoisePrintColumns(BYTE* pPixels, const int* pValues, const int* pValues2, int nColumns, int nRows,
                           int nFullScale)
{
  int nHalf = nRows / 2;
  for (int i = 0; i < nColumns; ++i) {
    int n = BarLength(nHalf, pValues[i], nFullScale);
    int c = pValues2 ? BarLength(nHalf, pValues2[i], nFullScale) : n;
    for (int j = 0; j < nHalf; ++j) {
      // Rows run bottom-up: with 50 rows, j = 0 lands on rows 24 and 25, and larger j moves away
      // from the centre.
      pPixels[size_t(nHalf - 1 - j) * nColumns + i] =
        BYTE(NoisePrintThumbColour(Brightness(j, n, nFullScale)));
      pPixels[size_t(nHalf + j) * nColumns + i] = BYTE(NoisePrintThumbColour(Brightness(j, c, nFullScale)));
    }
  }
}

namespace {

// 64 values of the curve, mirrored into a 128-entry table: low frequencies in the middle.
BOOL FillTable(const CGraphCurve* pCurve, int* pTable)
{
  if (!pCurve || pCurve->GetCount() <= 0) return FALSE;
  int n = pCurve->GetCount();
  for (int a = 0; a < 64; ++a) {
    double v = pCurve->GetValue(a * n / 64);
    // A level-0 model gives -inf: keep the conversion defined.
    if (!(v >= -120.0)) v = -120.0;
    if (v > 20.0) v = 20.0;
    // The clamped range -120..20 becomes 0..140, so the full scale of 100 used for the bitmap
    // corresponds to -20.
    int value = int(v + 120.0);
    pTable[63 - a] = value;
    pTable[64 + a] = value;
  }
  return TRUE;
}

}  // namespace

BOOL NoisePrintThumbColumns(const CNoisePrint& print, int nSwitch, int* pFirst, int* pSecond)
{
  if (print.m_nSets <= 0) return FALSE;
  if (print.m_nSets >= 3 && nSwitch > 0 && print.m_nChannels == 2)
    return FillTable(print.ModelCurve(1, 2), pFirst) && FillTable(print.ModelCurve(2, 2), pSecond);
  return FillTable(print.ModelCurve(0, 2), pFirst) && FillTable(print.ModelCurve(0, 2), pSecond);
}

HBITMAP CreateNoisePrintThumbnail()
{
  int first[NOISEPRINT_THUMB_WIDTH], second[NOISEPRINT_THUMB_WIDTH];
  if (!NoisePrintThumbColumns(GetCurrentNoisePrint(), g_nNoisePrintChannelSwitch, first, second))
    return nullptr;
  // The width of 128 is a multiple of 4, so 8-bit rows need no padding to meet the 4-byte row
  // alignment of a DIB.
  std::vector<BYTE> pixels(size_t(NOISEPRINT_THUMB_WIDTH) * NOISEPRINT_THUMB_HEIGHT, 0);
  FillNoisePrintColumns(pixels.data(), first, second, NOISEPRINT_THUMB_WIDTH, NOISEPRINT_THUMB_HEIGHT, 100);

  // BITMAPINFO declares a single palette entry, so the header and ten entries are laid out in a
  // byte buffer.
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + NOISEPRINT_THUMB_COLOURS * sizeof(RGBQUAD), 0);
  auto* pHeader = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
  pHeader->biSize = sizeof(BITMAPINFOHEADER);
  pHeader->biWidth = NOISEPRINT_THUMB_WIDTH;
  pHeader->biHeight = NOISEPRINT_THUMB_HEIGHT;
  pHeader->biPlanes = 1;
  pHeader->biBitCount = 8;
  pHeader->biCompression = BI_RGB;
  pHeader->biClrUsed = NOISEPRINT_THUMB_COLOURS;
  pHeader->biClrImportant = NOISEPRINT_THUMB_COLOURS;
  auto* pColours = reinterpret_cast<RGBQUAD*>(info.data() + sizeof(BITMAPINFOHEADER));
  for (int k = 0; k < NOISEPRINT_THUMB_COLOURS; ++k) {
    pColours[k].rgbRed = g_noisePrintThumbColours[k][0];
    pColours[k].rgbGreen = g_noisePrintThumbColours[k][1];
    pColours[k].rgbBlue = g_noisePrintThumbColours[k][2];
  }
  HWND hDesktop = GetDesktopWindow();
  HDC hdc = GetDC(hDesktop);
  HBITMAP hBitmap = CreateDIBitmap(hdc, pHeader, CBM_INIT, pixels.data(),
                                   reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
  ReleaseDC(hDesktop, hdc);
  return hBitmap;
}
