// The objects behind menu handles and the menu parts of the window manager; shared by the files of
// this folder only.
#pragma once

#include "platform/user/Menu.h"
#include "platform/user/UserPrivate.h"

#include <string>
#include <vector>

// Bitmaps of the items that MDI puts in a frame's menu bar for a maximised child.
#define HBMMENU_SYSTEM ((HBITMAP)1)
#define HBMMENU_MBAR_RESTORE ((HBITMAP)2)
#define HBMMENU_MBAR_MINIMIZE ((HBITMAP)3)
#define HBMMENU_MBAR_CLOSE ((HBITMAP)5)

namespace user {

struct MenuItem {
  UINT type = 0;   // MFT_ bits
  UINT state = 0;  // MFS_ bits
  UINT id = 0;
  HMENU sub = nullptr;
  std::string text;
  ULONG_PTR data = 0;
  HBITMAP bitmap = nullptr;
  RECT rc = {};  // layout: menu-bar items in window coordinates, pop-up items in the pop-up's client

  bool Separator() const { return (type & MFT_SEPARATOR) != 0; }
  bool Grayed() const { return (state & MFS_GRAYED) != 0; }
};

struct MenuObj {
  HMENU handle = nullptr;
  bool popup = false;
  bool system = false;  // a window menu: its commands go out as WM_SYSCOMMAND
  DWORD helpId = 0;
  std::vector<MenuItem> items;
  HWND hwndPopup = nullptr;  // the pop-up window while it is open
};

MenuObj* MenuFromHandle(HMENU h);
// The position of an item by command (searching pop-ups too: *ppOwner gets the menu that holds it)
// or by position; -1 when there is none.
int FindItem(HMENU hMenu, UINT uItem, UINT uFlags, MenuObj** ppOwner);
// The text drawn for an item: the part before a tab or "\b", and the accelerator text after it.
// *pRight: the accelerator follows '\b' ("\a" in a resource script) and is right-aligned.
void SplitItemText(const std::string& text, std::string* pLabel, std::string* pAccel, bool* pRight = nullptr);
HFONT MenuFont();
void RegisterMenuClasses();

// The menu bar in a window's non-client area.
void MenuBarCalcSize(Wnd* w, RECT* prcClient);
void MenuBarPaint(Wnd* w, HDC hdcWindow);
LRESULT MenuBarHitTest(Wnd* w, POINT ptScreen);
// The item of the menu bar at a screen point, -1 when none.
int MenuBarItemAt(Wnd* w, POINT ptScreen);
// Screen rectangle of a bar item.
RECT MenuBarItemRect(Wnd* w, int index);
// The bar item drawn selected (-1: none) and whether its pop-up is open (drawn pressed).
void MenuBarSetSelection(Wnd* w, int index, bool open);

// The tracking loop of the window menu bar and of the default window procedure's keys.
LRESULT MenuSysCommand(Wnd* w, WPARAM wParam, LPARAM lParam);
bool MenuKeyMessage(Wnd* w, UINT msg, WPARAM wParam, LPARAM lParam);
bool MenuBarButtonDown(Wnd* w, WPARAM hit, POINT ptScreen);
// Draws an item bitmap of the HBMMENU_ kind.
void DrawMenuBarBitmap(HDC hdc, const RECT& rc, HBITMAP kind, bool pressed);

// MDI children made by CreateWindowEx with WS_EX_MDICHILD: the client fills in the styles, the
// default position and the id before creation, and shows, activates and lists the child after.
void RegisterMdiClasses();
bool MdiPrepareChild(HWND client, DWORD* pStyle, int* pX, int* pY, int* pcx, int* pcy, HMENU* pId);
void MdiChildCreated(HWND child, DWORD style);

}  // namespace user
