// Menus and accelerator tables.
//
// A menu is a list of items (strings, separators, pop-ups) known by its HMENU. A window's menu bar
// is drawn in its non-client area below the caption; pop-ups open as top-level windows of the class
// "#32768" above every other window. Choosing an item sends WM_COMMAND (the item's id, high word 0)
// to the window that owns the menu, or WM_SYSCOMMAND for items of a window menu (MF_SYSMENU).
//
// Tracking runs its own loop, as on Windows: TrackPopupMenu and the menu bar (a click on it, Alt,
// F10 or Alt+letter) return when an item is chosen or the menu is cancelled (Esc, a click outside).
// The owner gets WM_ENTERMENULOOP, WM_INITMENU (menu bar), WM_INITMENUPOPUP before each pop-up is
// shown, WM_MENUSELECT as the selection moves, WM_ENTERIDLE when the loop waits for input, and
// WM_EXITMENULOOP at the end. Menus belong to the user-interface thread.
//
// Item texts: "&" marks the mnemonic (underlined; "&&" is a plain '&'); the text after a tab or
// "\b" is drawn right-aligned (the accelerator's name).
#pragma once

#include "platform/user/WinUser.h"

// ---- menus

#define TPM_LEFTBUTTON 0x0000
#define TPM_RIGHTBUTTON 0x0002
#define TPM_LEFTALIGN 0x0000
#define TPM_CENTERALIGN 0x0004
#define TPM_RIGHTALIGN 0x0008
#define TPM_TOPALIGN 0x0000
#define TPM_VCENTERALIGN 0x0010
#define TPM_BOTTOMALIGN 0x0020
#define TPM_HORIZONTAL 0x0000
#define TPM_VERTICAL 0x0040
#define TPM_NONOTIFY 0x0080
#define TPM_RETURNCMD 0x0100
#define TPM_RECURSE 0x0001

#define MIIM_STATE 0x00000001
#define MIIM_ID 0x00000002
#define MIIM_SUBMENU 0x00000004
#define MIIM_CHECKMARKS 0x00000008
#define MIIM_TYPE 0x00000010
#define MIIM_DATA 0x00000020
#define MIIM_STRING 0x00000040
#define MIIM_BITMAP 0x00000080
#define MIIM_FTYPE 0x00000100

// The flags of WM_ENTERIDLE's wParam.
#define MSGF_DIALOGBOX 0
#define MSGF_MESSAGEBOX 1
#define MSGF_MENU 2

// WM_MENUCHAR answers (high word).
#define MNC_IGNORE 0
#define MNC_CLOSE 1
#define MNC_EXECUTE 2
#define MNC_SELECT 3

// The class of pop-up menu windows.
#define ORVA_MENU_CLASS "#32768"
// Asked of a pop-up menu window: the menu it shows.
#define MN_GETHMENU 0x01E1

struct MENUITEMINFOA {
  UINT cbSize;
  UINT fMask;
  UINT fType;
  UINT fState;
  UINT wID;
  HMENU hSubMenu;
  HBITMAP hbmpChecked;
  HBITMAP hbmpUnchecked;
  ULONG_PTR dwItemData;
  LPSTR dwTypeData;
  UINT cch;
  HBITMAP hbmpItem;
};
typedef MENUITEMINFOA MENUITEMINFO;
typedef MENUITEMINFOA* LPMENUITEMINFOA;
typedef MENUITEMINFOA* LPMENUITEMINFO;
typedef const MENUITEMINFOA* LPCMENUITEMINFOA;

struct TPMPARAMS {
  UINT cbSize;
  RECT rcExclude;
};
typedef TPMPARAMS* LPTPMPARAMS;

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and its pop-ups.
BOOL DestroyMenu(HMENU hMenu);
BOOL IsMenu(HMENU hMenu);
// A menu resource (RT_MENU) by name or MAKEINTRESOURCE id; NULL when it is missing or damaged.
HMENU LoadMenuA(HINSTANCE hInstance, LPCSTR lpMenuName);
HMENU LoadMenuIndirectA(const void* lpMenuTemplate);

HMENU GetMenu(HWND hWnd);
// Gives a top-level window its menu bar (NULL removes it); the old menu is not destroyed.
BOOL SetMenu(HWND hWnd, HMENU hMenu);
BOOL DrawMenuBar(HWND hWnd);
// The window menu of a window (a copy of the standard one, made on first use); bRevert destroys
// the copy and returns NULL.
HMENU GetSystemMenu(HWND hWnd, BOOL bRevert);

int GetMenuItemCount(HMENU hMenu);
// The id of the item at a position; -1 for a pop-up or a position out of range.
UINT GetMenuItemID(HMENU hMenu, int nPos);
HMENU GetSubMenu(HMENU hMenu, int nPos);
// Flags of the item (MF_GRAYED, MF_CHECKED, MF_POPUP, MF_SEPARATOR...), with a pop-up's item count
// in the high byte; -1 when there is no such item.
UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
int GetMenuStringA(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT flags);
// The previous check state (MF_CHECKED or MF_UNCHECKED), -1 when there is no such item.
DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck);
// The previous state (MF_ENABLED, MF_GRAYED, MF_DISABLED), -1 when there is no such item.
BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
BOOL CheckMenuRadioItem(HMENU hmenu, UINT first, UINT last, UINT check, UINT flags);
BOOL HiliteMenuItem(HWND hWnd, HMENU hMenu, UINT uIDHiliteItem, UINT uHilite);
BOOL AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
BOOL InsertMenuA(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
BOOL ModifyMenuA(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
// Removes an item; DeleteMenu also destroys the pop-up the item opens.
BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
BOOL GetMenuItemInfoA(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFOA lpmii);
BOOL SetMenuItemInfoA(HMENU hmenu, UINT item, BOOL fByPositon, LPCMENUITEMINFOA lpmii);
BOOL InsertMenuItemA(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFOA lpmi);
UINT GetMenuDefaultItem(HMENU hMenu, UINT fByPos, UINT gmdiFlags);
BOOL SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos);
DWORD GetMenuContextHelpId(HMENU hMenu);
BOOL SetMenuContextHelpId(HMENU hMenu, DWORD dwContextHelpId);
// The screen rectangle of an item of hWnd's menu bar (hWnd NULL: of an open pop-up of hMenu).
BOOL GetMenuItemRect(HWND hWnd, HMENU hMenu, UINT uItem, LPRECT lprcItem);
int MenuItemFromPoint(HWND hWnd, HMENU hMenu, POINT ptScreen);

// Opens a pop-up at a screen point and tracks it. Without TPM_RETURNCMD the chosen item's command
// is posted to hWnd and the result is TRUE when one was chosen; with it the result is the chosen
// id (0 when cancelled) and nothing is sent. FALSE when the menu cannot be shown.
BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd, const RECT* prcRect);
BOOL TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, LPTPMPARAMS lptpm);
BOOL EndMenu();

// ---- accelerators

struct ACCEL {
  BYTE fVirt;
  WORD key;
  WORD cmd;
};
typedef ACCEL* LPACCEL;

// An accelerator resource (RT_ACCELERATOR) by name or MAKEINTRESOURCE id.
HACCEL LoadAcceleratorsA(HINSTANCE hInstance, LPCSTR lpTableName);
HACCEL CreateAcceleratorTableA(LPACCEL paccel, int cAccel);
BOOL DestroyAcceleratorTable(HACCEL hAccel);
int CopyAcceleratorTableA(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries);
// A key message (WM_KEYDOWN, WM_SYSKEYDOWN, WM_CHAR, WM_SYSCHAR) that matches an entry is sent to
// hWnd as WM_COMMAND (high word 1), after WM_INITMENU/WM_INITMENUPOPUP when the command is an item
// of hWnd's menu; a greyed item's command is not sent. TRUE when the message matched.
int TranslateAcceleratorA(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg);

// ---- test support

// Called while a menu's loop (or any other modal loop that calls OrvaModalIdle) waits for input
// with nothing queued, with the kind (MSGF_MENU...) and the window of the loop; it may inject input
// or end the menu. Returns the previous procedure.
typedef void (*ORVA_MODAL_IDLE_PROC)(int nKind, HWND hWnd);
ORVA_MODAL_IDLE_PROC OrvaSetModalIdleProc(ORVA_MODAL_IDLE_PROC pfn);
// For modal loops: sends WM_ENTERIDLE to hWndOwner and calls the idle procedure. FALSE when the loop
// should end because it would wait forever: a headless screen with no idle procedure and nothing
// queued or due.
BOOL OrvaModalIdle(int nKind, HWND hWnd, HWND hWndOwner);
// The pop-up window showing hMenu, NULL when it is not open.
HWND OrvaFindMenuWindow(HMENU hMenu);

#define LoadMenu LoadMenuA
#define LoadMenuIndirect LoadMenuIndirectA
#define GetMenuString GetMenuStringA
#define AppendMenu AppendMenuA
#define InsertMenu InsertMenuA
#define ModifyMenu ModifyMenuA
#define GetMenuItemInfo GetMenuItemInfoA
#define SetMenuItemInfo SetMenuItemInfoA
#define InsertMenuItem InsertMenuItemA
#define LoadAccelerators LoadAcceleratorsA
#define CreateAcceleratorTable CreateAcceleratorTableA
#define CopyAcceleratorTable CopyAcceleratorTableA
#define TranslateAccelerator TranslateAcceleratorA
