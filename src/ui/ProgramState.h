// Program-wide values that the UI framework reads and the application shell and chart windows set:
// the active help context, the screen-saver preference, the chart colours and the main frame's
// normal caption.
#pragma once

#include "platform/base/WinTypes.h"

// Active help context: kind 0 none, 1 a dialog's context id, 2 a menu selection (a command id or a
// popup's help id), 4 the pointer on a button-bar control (its id); and the id.
extern int g_nHelpKind;
extern int g_nHelpId;
// The preference that lets long runs switch to the full-screen animation (initially TRUE).
extern BOOL g_bScreenSaver;

// Colours of all charts (COLORREF), indexed by these values.
enum {
  CHART_BACKGROUND,
  CHART_FOREGROUND,
  CHART_GRID,
  CHART_AXIS,
  CHART_SELECTION,
  CHART_CURSOR,
  CHART_MARKER,
  CHART_CLICK_MARKER,
  CHART_COLOR_COUNT
};
extern COLORREF ChartColors[CHART_COLOR_COUNT];

// Sets the main window's normal caption again. The main frame installs its own (the group name); until
// then the caption that the main window had before the progress took it over is put back.
typedef void (*MAINCAPTIONPROC)();
MAINCAPTIONPROC SetMainCaptionProc(MAINCAPTIONPROC pfn);
void UpdateMainCaption();
// Remembers the main window's caption for UpdateMainCaption without an installed procedure.
void SaveMainCaption();
