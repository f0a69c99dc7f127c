// What a window shows on the screen, pixel by pixel, for tests that compare pictures.
#pragma once

#include "platform/user/Automation.h"
#include "ui/ProgramState.h"
#include "windows/WaveWnd.h"

#include <set>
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

// The colours the screen shows inside a window.
inline std::set<DWORD> ScreenColours(HWND hWnd)
{
  RECT r;
  ::GetWindowRect(hWnd, &r);
  std::set<DWORD> colours;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) colours.insert(OrvaScreenPixel(x, y));
  return colours;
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

// Whether a chart draws its wave in the client column x: more pixels of the wave's colour there than
// the axes' rows.
inline bool DrawsWaveAt(CWnd* pWnd, int x)
{
  const COLORREF c = ChartColors[CHART_FOREGROUND];
  const DWORD fg = DWORD(GetRValue(c)) << 16 | DWORD(GetGValue(c)) << 8 | GetBValue(c);
  CRect client;
  pWnd->GetClientRect(&client);
  int n = 0;
  for (int y = 2; y < client.Height() - 30; ++y) {
    POINT p{x, y};
    pWnd->ClientToScreen(&p);
    n += OrvaScreenPixel(p.x, p.y) == fg;
  }
  return n > 4;
}
