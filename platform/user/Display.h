// Starting the display the window manager draws on, and the program's message loop support.
#pragma once

#include "platform/user/WinUser.h"

#include <string>

class CDisplayBackend;
struct ORVA_CURSOR_IMAGE;

// Starts the display named by ORVA_DISPLAY (headless or sdl; sdl when unset) with a screen of
// width x height. FALSE with a one-line reason when no display can be opened.
BOOL OrvaStartDisplayFromEnvironment(int width, int height, std::string* pError);
// Starts a display by name ("headless" or "sdl").
BOOL OrvaStartDisplay(const char* name, int width, int height, std::string* pError);
// Destroys every window and closes the display; a later window function starts a headless one.
void OrvaStopDisplay();
CDisplayBackend* OrvaGetDisplayBackend();
// Shows what was drawn since the last call (the loops call it before they wait).
void OrvaPresentScreen();
// The picture of a cursor loaded from a resource; NULL for the standard cursors and for resource
// cursors shown as the arrow.
const ORVA_CURSOR_IMAGE* OrvaGetCursorImage(HCURSOR hCursor);
