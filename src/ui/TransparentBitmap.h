// Drawing a bitmap through a mask: destination pixels stay where the mask is white.
#pragma once

#include "platform/gdi/Gdi.h"

// Draws the cx x cy part of hImage at (ix, iy) to (x, y) of hdc. The mask is black where the image is
// drawn and white where it is transparent. Afterwards the image's transparent pixels are black.
void DrawTransparentBitmap(HDC hdc, int x, int y, int cx, int cy, HBITMAP hImage, int ix, int iy,
                           HBITMAP hMask, int mx, int my);
