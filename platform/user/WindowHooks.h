// Seams through which the framework (platform/afxwin) and the menu, scroll-bar and dialog code of
// the window layer take part in window creation and the default non-client area.
#pragma once

#include "platform/user/WinUser.h"

struct ORVA_WINDOW_CREATE_HOOKS {
  // Called on the creating thread when the handle exists, before WM_NCCREATE (the window's procedure
  // may be replaced here, as the framework does to attach its object).
  void (*pfnCreating)(HWND hWnd, CREATESTRUCTA* pcs);
  // Called after WM_NCDESTROY, while the handle is still valid; the window is gone when it returns.
  void (*pfnDestroyed)(HWND hWnd);
};
void OrvaSetWindowCreateHooks(const ORVA_WINDOW_CREATE_HOOKS& hooks);

// Parts of the non-client area below the caption that the default window procedure leaves to others
// (the menu bar, window scroll bars). Each function may be NULL.
#define ORVA_NC_STAGE_MENU 0
#define ORVA_NC_STAGE_SCROLL 1
struct ORVA_NONCLIENT_HOOKS {
  // Takes the hook's part from *prcClient (the client rectangle being computed, window coordinates):
  // at ORVA_NC_STAGE_MENU below the caption, at ORVA_NC_STAGE_SCROLL inside the client edge.
  void (*pfnCalcSize)(HWND hWnd, RECT* prcClient, int nStage);
  // Draws the hook's part on a DC of the whole window (window coordinates).
  void (*pfnPaint)(HWND hWnd, HDC hdcWindow);
  // The hit-test code of a screen point in the hook's part, HTNOWHERE elsewhere.
  LRESULT (*pfnHitTest)(HWND hWnd, POINT ptScreen);
  // Handles WM_NCLBUTTONDOWN on one of the hook's hit-test codes; TRUE when handled.
  BOOL (*pfnButtonDown)(HWND hWnd, WPARAM nHitTest, POINT ptScreen);
};
void OrvaSetNonClientHooks(const ORVA_NONCLIENT_HOOKS& hooks);

// The screen rectangle of a window's caption bar (empty without a caption), for code that draws on
// it or tests that click there.
BOOL OrvaGetCaptionRect(HWND hWnd, LPRECT lprc);
// Screen rectangles of the caption buttons (HTCLOSE, HTMAXBUTTON, HTMINBUTTON); FALSE when absent.
BOOL OrvaGetCaptionButtonRect(HWND hWnd, int nHitTest, LPRECT lprc);
