// The multiple-document interface: an MDI client window (class "MDICLIENT") inside a frame holds
// the child windows; the client arranges, activates, maximises and lists them.
//
// A frame creates the client with a CLIENTCREATESTRUCT (the pop-up of the frame's menu that lists
// the children, and the command id of the first child's entry) and lets DefFrameProc do its default
// processing. Children are created with WM_MDICREATE, or CreateWindowEx with WS_EX_MDICHILD and the
// client as parent, and let DefMDIChildProc do theirs.
//
// A maximised child fills the client and loses its caption: the frame's menu bar then shows the
// child's window-menu icon at its left and minimise, restore and close buttons at its right, and
// the frame's caption reads "Frame - [Child]". Minimised children are icons along the client's
// bottom edge.
#pragma once

#include "platform/user/WinUser.h"

#define WM_MDICREATE 0x0220
#define WM_MDIDESTROY 0x0221
#define WM_MDIACTIVATE 0x0222
#define WM_MDIRESTORE 0x0223
#define WM_MDINEXT 0x0224
#define WM_MDIMAXIMIZE 0x0225
#define WM_MDITILE 0x0226
#define WM_MDICASCADE 0x0227
#define WM_MDIICONARRANGE 0x0228
#define WM_MDIGETACTIVE 0x0229
#define WM_MDISETMENU 0x0230
#define WM_MDIREFRESHMENU 0x0234

#define MDITILE_VERTICAL 0x0000
#define MDITILE_HORIZONTAL 0x0001
#define MDITILE_SKIPDISABLED 0x0002
#define MDITILE_ZORDER 0x0004

#define MDIS_ALLCHILDSTYLES 0x0001

// The command ids of the Window menu's child entries start here unless the frame says otherwise.
#define ORVA_MDI_MAX_LISTED 9

struct CLIENTCREATESTRUCT {
  HMENU hWindowMenu;
  UINT idFirstChild;
};
typedef CLIENTCREATESTRUCT* LPCLIENTCREATESTRUCT;

struct MDICREATESTRUCTA {
  LPCSTR szClass;
  LPCSTR szTitle;
  HANDLE hOwner;
  int x;
  int y;
  int cx;
  int cy;
  DWORD style;
  LPARAM lParam;
};
typedef MDICREATESTRUCTA MDICREATESTRUCT;
typedef MDICREATESTRUCTA* LPMDICREATESTRUCTA;
typedef MDICREATESTRUCTA* LPMDICREATESTRUCT;

LRESULT DefFrameProcA(HWND hWnd, HWND hWndMDIClient, UINT uMsg, WPARAM wParam, LPARAM lParam);
LRESULT DefMDIChildProcA(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
// Handles the MDI keys (Ctrl+F4 closes the active child, Ctrl+F6 / Ctrl+Tab go to the next);
// TRUE when the message was one.
BOOL TranslateMDISysAccel(HWND hWndClient, LPMSG lpMsg);
HWND CreateMDIWindowA(LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y, int nWidth,
                      int nHeight, HWND hWndParent, HINSTANCE hInstance, LPARAM lParam);
// Arranges children of hwndParent (an MDI client) in the client's rectangle (or lpRect); the number
// of windows arranged.
WORD TileWindows(HWND hwndParent, UINT wHow, const RECT* lpRect, UINT cKids, const HWND* lpKids);
WORD CascadeWindows(HWND hwndParent, UINT wHow, const RECT* lpRect, UINT cKids, const HWND* lpKids);
UINT ArrangeIconicWindows(HWND hWnd);

#define DefFrameProc DefFrameProcA
#define DefMDIChildProc DefMDIChildProcA
#define CreateMDIWindow CreateMDIWindowA
