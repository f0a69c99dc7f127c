// What a window shows on the screen, pixel by pixel, for tests that compare pictures.
#pragma once

#include "platform/user/Automation.h"
#include "windows/WaveWnd.h"

#include <vector>

// The window's client area as the screen shows it, row by row.
inline std::vector<DWORD> ClientPixels(CWnd* pWnd)
{
  CRect client;
  pWnd->GetClientRect(&client);
  std::vector<DWORD> pixels;
  pixels.reserve(size_t(client.Width()) * client.Height());
  for (int y = 0; y < client.Height(); ++y)
    for (int x = 0; x < client.Width(); ++x) {
      POINT p{x, y};
      pWnd->ClientToScreen(&p);
      pixels.push_back(OrvaScreenPixel(p.x, p.y));
    }
  return pixels;
}

// Fit to size read afresh (the columns are dropped by a change of resolution first).
inline std::vector<DWORD> FitPixels(CWaveWnd* pWnd)
{
  pWnd->SetResolution(1);
  OrvaRunUntilIdle();
  pWnd->OnFitToSize();
  OrvaRunUntilIdle();
  return ClientPixels(pWnd);
}
