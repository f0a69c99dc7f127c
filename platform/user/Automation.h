// The test API of the headless display: input at screen points, running the loop until nothing is
// left to do, finding windows, and pictures of the screen.
//
// Input goes through the same path as a real display's: the window manager hit-tests the point,
// applies capture, sends WM_NCHITTEST and WM_SETCURSOR, makes double clicks and queues the message.
#pragma once

#include "platform/user/WinUser.h"

#include <string>

// Starts a headless screen of width x height (closing the display in use and all windows).
BOOL OrvaStartHeadless(int width = 1024, int height = 768);

void OrvaInjectMouseMove(int x, int y);
// Moves to (x, y), then presses or releases a button (VK_LBUTTON, VK_RBUTTON, VK_MBUTTON).
void OrvaInjectMouseButton(int x, int y, int vkButton, BOOL bDown);
void OrvaInjectWheel(int x, int y, int delta);
void OrvaInjectKey(UINT vk, BOOL bDown);
void OrvaInjectChar(char ch);
// A typed character beyond code page 1252 (WM_UNICHAR), as a display with a text input method gives it.
void OrvaInjectCodePoint(DWORD code);
void OrvaInjectDropFiles(int x, int y, const char* const* files, int count);
// Asks for a new screen size as a resizing display would.
void OrvaInjectScreenResize(int width, int height);

// Convenience: move, press and release (a click; twice quickly for a double click).
void OrvaClick(int x, int y, int vkButton = VK_LBUTTON);
void OrvaDoubleClick(int x, int y);
// Drags with the left button from one point to another in nSteps moves.
void OrvaDrag(int x0, int y0, int x1, int y1, int nSteps = 4);
// Key down and up; with VK_SHIFT / VK_CONTROL held when asked.
void OrvaPressKey(UINT vk, BOOL bShift = FALSE, BOOL bControl = FALSE);
// Types text as key presses (letters, digits, space and common punctuation).
void OrvaType(const char* text);

// Retrieves and dispatches (with TranslateMessage) this thread's messages, WM_PAINT and due timers
// included, until none is left; stops early at WM_QUIT (put back for the caller's loop). Returns the
// number of messages dispatched. Runs at most nMaxMessages.
int OrvaRunUntilIdle(int nMaxMessages = 100000);
// Also waits for timers due within dwMilliseconds.
int OrvaRunFor(DWORD dwMilliseconds);

// Windows of any depth below hWndParent (NULL: the desktop) in z-order, first match: class name
// (NULL: any, compared without case) and text (NULL: any).
HWND OrvaFindWindow(HWND hWndParent, LPCSTR lpszClass, LPCSTR lpszText);
// The resource id of the template a dialog was made from (0: not a dialog, or a template in memory).
int OrvaDialogTemplateId(HWND hDlg);
// The first visible window of any depth made from that dialog template, or NULL.
HWND OrvaFindDialog(int nTemplateId);
// A descendant with the control id.
HWND OrvaFindControl(HWND hWndParent, int nID);
// The screen point at the middle of a window's client area.
POINT OrvaClientCenter(HWND hWnd);

// The number of MessageBeep calls so far.
int OrvaBeepCount();

// Writes the screen as a PNG file.
BOOL OrvaSaveScreen(const char* path);
// The screen pixel (0x00RRGGBB) at a point.
DWORD OrvaScreenPixel(int x, int y);
