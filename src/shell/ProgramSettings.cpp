/*
 * Keeps the equalizer gains and find-pattern settings in file-level variables, and copies the
 * chart colours to and from the shared ChartColors array.
 */
#include "shell/ProgramSettings.h"

#include "shell/MainFrame.h"
#include "ui/ProgramState.h"

#include <algorithm>

namespace {
short s_equalizerGains[EQUALIZER_DEFAULT_COUNT] = {};
CFindPatternSettings s_findPattern;
}  // namespace

void GetEqualizerDefaults(short* pGains)
{
  if (pGains) std::copy(std::begin(s_equalizerGains), std::end(s_equalizerGains), pGains);
}

void SetEqualizerDefaults(const short* pGains)
{
  if (!pGains) return;
  // Values are clamped one by one: 40 is stored as 15 and -20 as -15.
  for (int i = 0; i < EQUALIZER_DEFAULT_COUNT; ++i)
    s_equalizerGains[i] = short(std::max(-15, std::min(int(pGains[i]), 15)));
}

CFindPatternSettings& GetFindPatternSettings()
{
  return s_findPattern;
}

void GetColorSettings(COLORREF* pColors)
{
  if (pColors) std::copy(ChartColors, ChartColors + CHART_COLOR_COUNT, pColors);
}

void SetColorSettings(const COLORREF* pColors)
{
  if (!pColors) return;
  // The fourth byte of a colour is always zero.
  for (int i = 0; i < CHART_COLOR_COUNT; ++i) ChartColors[i] = pColors[i] & 0x00FFFFFF;
  // Without a frame window the colours are still stored, just not applied to child windows.
  if (CMainFrame* pFrame = GetMainFrame())
    if (pFrame->m_hWnd) pFrame->ApplyColorsToChildren();
}
