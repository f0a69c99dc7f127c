// Program-wide settings that the workspace files carry besides the frame's own: the equalizer's
// remembered band gains, the find-pattern settings and the chart colours.
#pragma once

#include "platform/base/WinTypes.h"

// The equalizer's band gains in slider units (-15..15): the 10-band values, then the 9-band values,
// then the 8-band values. A null pointer does nothing; values beyond the slider's range are held to it.
enum { EQUALIZER_DEFAULT_COUNT = 27 };
void GetEqualizerDefaults(short* pGains);
void SetEqualizerDefaults(const short* pGains);

// The Find pattern tool's four settings, kept as the workspace files store them.
struct CFindPatternSettings {
  // Length, Scale and Shape (0..4, "Good" at start) and the library selection (-1: none).
  int m_values[4] = {2, 2, 2, -1};
};
CFindPatternSettings& GetFindPatternSettings();

// The eight chart colours (background, foreground, grid, axis, selection, cursor, marker, click
// marker). SetColorSettings makes them the program's colours and repaints every chart.
void GetColorSettings(COLORREF* pColors);
void SetColorSettings(const COLORREF* pColors);
