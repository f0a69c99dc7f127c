// Menu objects, their items and the functions that read and change them; loading from resources;
// accelerator tables.
#include "platform/user/MenuPrivate.h"
#include "platform/base/ResourceFormats.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>

namespace user {

namespace {

// Keeps menus and accelerator tables in maps keyed by handle and carries out the menu calls on
// them. Each call turns a handle into an object with MenuFromHandle or AccelFromHandle; TableLock
// covers that lookup, not the work done afterwards through the returned pointer. Calls that name
// an item go through FindItem, which yields the menu holding the item and its index there. Most
// edits then end in MenuChanged, so that an open pop-up is repainted. The resource loaders parse a
// template first and then build the menu with NewMenu and AddItems. TranslateAcceleratorA joins
// both halves, since it looks up a command in the window's menu before sending it.
std::map<HMENU, std::unique_ptr<MenuObj>> g_menus;
// Handles are counted up in steps of 4 (0x20010, 0x20014, ...) and not taken back on destruction,
// so a stale handle finds nothing instead of a newer menu.
UINT_PTR g_nextMenu = 0x20010;

HMENU NewMenu(bool popup)
{
  std::lock_guard<std::recursive_mutex> guard(TableLock());
  auto m = std::make_unique<MenuObj>();
  HMENU h = (HMENU)g_nextMenu;
  g_nextMenu += 4;
  m->handle = h;
  m->popup = popup;
  g_menus[h] = std::move(m);
  return h;
}

// Fills an item from the flags of AppendMenu and friends.
bool ItemFromFlags(MenuItem& item, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem)
{
  // The caller's flags are split over two fields: looks go to type, changeable marks to state.
  // MF_POPUP is in neither mask, because a pop-up is recognised by sub being set.
  item.type = uFlags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW | MF_MENUBARBREAK | MF_MENUBREAK | MF_HELP |
                        MFT_RADIOCHECK);
  item.state = uFlags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
  item.sub = nullptr;
  item.id = 0;
  if (uFlags & MF_POPUP) {
    // An unknown pop-up handle fails the call. The callers pass a local item, so a half-filled one
    // does not reach a menu.
    if (!MenuFromHandle((HMENU)uIDNewItem)) return false;
    item.sub = (HMENU)uIDNewItem;
    // A menu made by CreateMenu turns into a pop-up once it is attached to an item; SetMenu clears
    // the mark again.
    MenuFromHandle(item.sub)->popup = true;
  } else {
    item.id = UINT(uIDNewItem);
  }
  item.text.clear();
  item.bitmap = nullptr;
  // lpNewItem has three meanings, picked in this order: a bitmap handle, the owner-draw data, or
  // the text. It must not be read as a string before the first two are ruled out.
  if (uFlags & MF_BITMAP)
    item.bitmap = (HBITMAP)lpNewItem;
  else if (uFlags & MF_OWNERDRAW)
    item.data = (ULONG_PTR)lpNewItem;
  else if (!(uFlags & MF_SEPARATOR) && lpNewItem)
    item.text = lpNewItem;
  // An item with no text, no id and no pop-up becomes a separator, so flags 0, id 0 and a null
  // text give a dividing line even without MF_SEPARATOR.
  if (!(uFlags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && !lpNewItem && !(uFlags & MF_POPUP) &&
      uIDNewItem == 0)
    item.type |= MF_SEPARATOR;
  return true;
}

void MenuChanged(HMENU hMenu)
{
  // A menu bar being changed is laid out again when next drawn (DrawMenuBar); an open pop-up is
  // repainted now.
  if (MenuObj* m = MenuFromHandle(hMenu))
    if (m->hwndPopup) InvalidateRect(m->hwndPopup, nullptr, TRUE);
}

// Erases a menu and then the pop-ups below it. Each menu leaves the table before its pop-ups are
// visited, so a menu reached a second time fails the lookup and the recursion ends.
void DestroyTree(HMENU h, int depth)
{
  MenuObj* m = MenuFromHandle(h);
  if (!m || depth > 64) return;
  // The pop-up handles are copied out first, because the erase below frees the MenuObj and its
  // items with it.
  std::vector<HMENU> subs;
  for (const MenuItem& it : m->items)
    if (it.sub) subs.push_back(it.sub);
  {
    std::lock_guard<std::recursive_mutex> guard(TableLock());
    g_menus.erase(h);
  }
  for (HMENU s : subs) DestroyTree(s, depth + 1);
}

// Builds menu items from a parsed template.
void AddItems(HMENU h, const std::vector<OrvaMenuItem>& items)
{
  // The handle must be live: m is used without a null test.
  MenuObj* m = MenuFromHandle(h);
  for (const OrvaMenuItem& src : items) {
    MenuItem it;
    // The pop-up and end marks describe the template's structure, not the item. In the Windows
    // headers MF_END has the same bit as MF_HILITE, so keeping it would make the last item look
    // highlighted.
    it.type = src.type & ~MF_POPUP;
    it.state = src.state & ~MF_END;
    it.id = src.id;
    it.text = src.text;
    if (src.popup) {
      // The pop-up is filled before the item naming it is added, so the parent's list does not
      // change during the recursion.
      it.sub = NewMenu(true);
      AddItems(it.sub, src.children);
      MenuFromHandle(it.sub)->helpId = src.helpId;
      m = MenuFromHandle(h);
    }
    m->items.push_back(std::move(it));
  }
}

// One accelerator table, owned by g_accels. The order of entries matters, because
// TranslateAcceleratorA stops at the first match.
struct AccelTable {
  std::vector<ACCEL> entries;
};
std::map<HACCEL, std::unique_ptr<AccelTable>> g_accels;
UINT_PTR g_nextAccel = 0x30010;

HACCEL NewAccel(std::vector<ACCEL> entries)
{
  std::lock_guard<std::recursive_mutex> guard(TableLock());
  HACCEL h = (HACCEL)g_nextAccel;
  g_nextAccel += 4;
  auto t = std::make_unique<AccelTable>();
  t->entries = std::move(entries);
  g_accels[h] = std::move(t);
  return h;
}

// The pointer stays owned by the map and is good until DestroyAcceleratorTable erases the entry;
// the lock is already released on return.
AccelTable* AccelFromHandle(HACCEL h)
{
  std::lock_guard<std::recursive_mutex> guard(TableLock());
  auto it = g_accels.find(h);
  return it == g_accels.end() ? nullptr : it->second.get();
}

}  // namespace

// The result is owned by g_menus and dies when DestroyTree erases it. Adding other menus does not
// move it, since the map holds pointers. A null handle gives nullptr, as handles start at 0x20010.
MenuObj* MenuFromHandle(HMENU h)
{
  std::lock_guard<std::recursive_mutex> guard(TableLock());
  auto it = g_menus.find(h);
  return it == g_menus.end() ? nullptr : it->second.get();
}

// Returns an index into (*ppOwner)->items, or -1 with *ppOwner left as it was. With a bar whose
// first item opens a pop-up starting with id 101, a search of the bar for 101 by command returns 0
// and sets the owner to the pop-up, so callers must index the owner and not hMenu. By position,
// only hMenu itself is looked at.
int FindItem(HMENU hMenu, UINT uItem, UINT uFlags, MenuObj** ppOwner)
{
  MenuObj* m = MenuFromHandle(hMenu);
  if (!m) return -1;
  if (uFlags & MF_BYPOSITION) {
    if (uItem >= m->items.size()) return -1;
    *ppOwner = m;
    return int(uItem);
  }
  // By command: the item itself first, then inside pop-ups (a pop-up's handle also names it).
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    // Separators are passed over, so a search for id 0 does not stop at a dividing line.
    if ((!it.sub && it.id == uItem && !it.Separator()) || (it.sub && (UINT_PTR)it.sub == uItem)) {
      *ppOwner = m;
      return int(i);
    }
  }
  // A second loop, so that an item directly in this menu wins over one with the same id inside an
  // earlier pop-up.
  for (size_t i = 0; i < m->items.size(); ++i) {
    if (HMENU sub = m->items[i].sub) {
      int r = FindItem(sub, uItem, uFlags, ppOwner);
      if (r >= 0) return r;
    }
  }
  return -1;
}

// Cuts at the first tab or backspace: "&Close\tAlt+F4" gives "&Close" and "Alt+F4". Without either
// character the whole text is the label and the second part is empty. pRight may be null; it is
// set to true only for the backspace.
void SplitItemText(const std::string& text, std::string* pLabel, std::string* pAccel, bool* pRight)
{
  size_t cut = text.find_first_of("\t\b");
  if (pRight) *pRight = cut != std::string::npos && text[cut] == '\b';
  *pLabel = text.substr(0, cut);
  *pAccel = cut == std::string::npos ? std::string() : text.substr(cut + 1);
}

// Returns the letter after the first single '&' in lower case, or 0. In "Save && E&xit" the double
// '&' is skipped as a pair and the result is 'x'; an '&' at the very end has no letter and is
// ignored. With bMenuText the search stops where the accelerator's name begins.
char Mnemonic(const std::string& text, bool bMenuText)
{
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (bMenuText && (text[i] == '\t' || text[i] == '\b')) break;
    if (text[i] == '&') {
      if (text[i + 1] == '&') {
        ++i;
        continue;
      }
      // The cast keeps letters above 127 from reaching tolower as negative values, for which it is
      // undefined.
      return char(std::tolower((unsigned char)text[i + 1]));
    }
  }
  return 0;
}

HFONT MenuFont()
{
  // Created on the first call and shared from then on, so callers select it but must not delete
  // it. Bar layout and painting both use it, which keeps measured and drawn widths equal.
  static HFONT font =
    CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "MS Sans Serif");
  return font;
}

}  // namespace user

using namespace user;

// ---- creation and destruction

HMENU CreateMenu()
{
  return NewMenu(false);
}

HMENU CreatePopupMenu()
{
  return NewMenu(true);
}

BOOL DestroyMenu(HMENU hMenu)
{
  if (!MenuFromHandle(hMenu)) return FALSE;
  DestroyTree(hMenu, 0);
  return TRUE;
}

BOOL IsMenu(HMENU hMenu)
{
  return MenuFromHandle(hMenu) != nullptr;
}

HMENU LoadMenuIndirectA(const void* lpMenuTemplate)
{
  // Without a size the template is trusted to end where its last item says.
  OrvaMenuTemplate t;
  // Parsing comes before NewMenu, so a template that fails leaves no menu behind in the table.
  if (!lpMenuTemplate || !OrvaParseMenuTemplate(lpMenuTemplate, 0x10000, t)) return nullptr;
  HMENU h = NewMenu(false);
  AddItems(h, t.items);
  MenuFromHandle(h)->helpId = t.helpId;
  return h;
}

HMENU LoadMenuA(HINSTANCE hInstance, LPCSTR lpMenuName)
{
  HRSRC res = FindResourceA(hInstance, lpMenuName, RT_MENU);
  if (!res) return nullptr;
  HGLOBAL data = LoadResource(hInstance, res);
  // Here the resource gives the real size, which bounds the parser; otherwise the menu is built as
  // in LoadMenuIndirectA.
  DWORD size = SizeofResource(hInstance, res);
  OrvaMenuTemplate t;
  if (!data || !OrvaParseMenuTemplate(LockResource(data), size, t)) return nullptr;
  HMENU h = NewMenu(false);
  AddItems(h, t.items);
  MenuFromHandle(h)->helpId = t.helpId;
  return h;
}

// ---- window menus

HMENU GetMenu(HWND hWnd)
{
  Wnd* w = FromHandle(hWnd);
  // The id field holds the menu handle of a top-level window but the control id of a child, so a
  // child's value must not be handed out as a menu.
  if (!w || w->Child()) return nullptr;
  return (HMENU)w->id;
}

BOOL SetMenu(HWND hWnd, HMENU hMenu)
{
  Wnd* w = FromHandle(hWnd);
  // A null hMenu is accepted and removes the bar; any other handle must be live.
  if (!w || w->Child() || (hMenu && !MenuFromHandle(hMenu))) return FALSE;
  w->id = (UINT_PTR)hMenu;
  if (MenuObj* m = MenuFromHandle(hMenu)) m->popup = false;
  // The frame change has the non-client area worked out again, so the client area gives up or
  // regains the room of the bar.
  SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

BOOL DrawMenuBar(HWND hWnd)
{
  Wnd* w = FromHandle(hWnd);
  if (!w || w->Child()) return FALSE;
  // The bar may need another row or one fewer: the frame is laid out again.
  SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  // The redraw is needed even when the bar keeps its height, for instance after only an item's
  // text has changed.
  RedrawWindow(hWnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
  return TRUE;
}

HMENU GetSystemMenu(HWND hWnd, BOOL bRevert)
{
  Wnd* w = FromHandle(hWnd);
  if (!w) return nullptr;
  // The menu is kept as a window property, so later calls return the same handle with the changes
  // the program has made to it.
  HMENU h = (HMENU)GetPropA(hWnd, "OrvaSystemMenu");
  if (bRevert) {
    if (h) {
      DestroyMenu(h);
      RemovePropA(hWnd, "OrvaSystemMenu");
    }
    return nullptr;
  }
  // The program may have destroyed the menu while the property still names it; then a new one is
  // built and replaces the old value.
  if (h && MenuFromHandle(h)) return h;
  h = CreatePopupMenu();
  MenuFromHandle(h)->system = true;
  // An MDI child is closed with Ctrl+F4 instead of Alt+F4 and gets an extra item for moving to the
  // next window.
  bool child = (w->exStyle & WS_EX_MDICHILD) != 0;
  AppendMenuA(h, MF_STRING, SC_RESTORE, "&Restore");
  AppendMenuA(h, MF_STRING, SC_MOVE, "&Move");
  AppendMenuA(h, MF_STRING, SC_SIZE, "&Size");
  AppendMenuA(h, MF_STRING, SC_MINIMIZE, "Mi&nimize");
  AppendMenuA(h, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
  AppendMenuA(h, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(h, MF_STRING, SC_CLOSE, child ? "&Close\tCtrl+F4" : "&Close\tAlt+F4");
  if (child) {
    AppendMenuA(h, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(h, MF_STRING, SC_NEXTWINDOW, "Nex&t\tCtrl+F6");
  }
  SetPropA(hWnd, "OrvaSystemMenu", (HANDLE)h);
  return h;
}

// ---- items

int GetMenuItemCount(HMENU hMenu)
{
  MenuObj* m = MenuFromHandle(hMenu);
  return m ? int(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU hMenu, int nPos)
{
  MenuObj* m = MenuFromHandle(hMenu);
  if (!m || nPos < 0 || size_t(nPos) >= m->items.size() || m->items[size_t(nPos)].sub) return UINT(-1);
  return m->items[size_t(nPos)].id;
}

HMENU GetSubMenu(HMENU hMenu, int nPos)
{
  MenuObj* m = MenuFromHandle(hMenu);
  if (!m || nPos < 0 || size_t(nPos) >= m->items.size()) return nullptr;
  return m->items[size_t(nPos)].sub;
}

UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags)
{
  MenuObj* owner = nullptr;
  int i = FindItem(hMenu, uId, uFlags, &owner);
  if (i < 0) return UINT(-1);
  const MenuItem& it = owner->items[size_t(i)];
  UINT r = (it.type & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW | MF_MENUBARBREAK | MF_MENUBREAK | MF_HELP)) |
           (it.state & (MF_CHECKED | MF_HILITE | MF_DEFAULT));
  // In the Windows headers MFS_GRAYED covers both the grey and the disabled bit, so either one set
  // alone is reported as it is.
  if (it.state & MFS_GRAYED) r |= it.state & MFS_GRAYED;
  if (it.sub) {
    MenuObj* sub = MenuFromHandle(it.sub);
    // The count goes into bits 8 to 15: a pop-up of 3 items adds 0x300. It is held to 255, as a
    // larger count would spill into the bits above.
    r |= MF_POPUP | (UINT(std::min<size_t>(sub ? sub->items.size() : 0, 255)) << 8);
  }
  return r;
}

int GetMenuStringA(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT flags)
{
  MenuObj* owner = nullptr;
  int i = FindItem(hMenu, uIDItem, flags, &owner);
  if (i < 0) {
    if (lpString && cchMax > 0) lpString[0] = 0;
    return 0;
  }
  const std::string& text = owner->items[size_t(i)].text;
  // Without a buffer the result is the full length, not counting the terminator, so a caller can
  // ask for the size first.
  if (!lpString || cchMax <= 0) return int(text.size());
  // The text is cut to leave room for the terminator: "&Open" with cchMax 4 is copied as "&Op" and
  // returns 3. cchMax is at least 1 here, so the subtraction cannot wrap.
  size_t n = std::min(text.size(), size_t(cchMax) - 1);
  std::memcpy(lpString, text.data(), n);
  lpString[n] = 0;
  return int(n);
}

DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck)
{
  MenuObj* owner = nullptr;
  // uCheck does two jobs: it says how to find the item (by position or command) and carries the
  // new check state.
  int i = FindItem(hMenu, uIDCheckItem, uCheck, &owner);
  if (i < 0) return DWORD(-1);
  MenuItem& it = owner->items[size_t(i)];
  DWORD old = it.state & MF_CHECKED;
  it.state = (it.state & ~MF_CHECKED) | (uCheck & MF_CHECKED);
  if (old != (it.state & MF_CHECKED)) MenuChanged(owner->handle);
  return old;
}

BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable)
{
  MenuObj* owner = nullptr;
  int i = FindItem(hMenu, uIDEnableItem, uEnable, &owner);
  if (i < 0) return -1;
  MenuItem& it = owner->items[size_t(i)];
  // Both bits are read and replaced together, so MF_ENABLED, which is 0, clears grey and disabled
  // alike. The old value cannot be mistaken for the -1 of a missing item.
  UINT old = it.state & MFS_GRAYED;
  UINT now = uEnable & (MF_GRAYED | MF_DISABLED);
  it.state = (it.state & ~MFS_GRAYED) | now;
  if (old != now) MenuChanged(owner->handle);
  return BOOL(old);
}

BOOL CheckMenuRadioItem(HMENU hmenu, UINT first, UINT last, UINT check, UINT flags)
{
  MenuObj* owner = nullptr;
  int a = FindItem(hmenu, first, flags, &owner);
  MenuObj* owner2 = nullptr;
  int b = FindItem(hmenu, last, flags, &owner2);
  int c = FindItem(hmenu, check, flags, &owner2);
  if (a < 0 || b < 0 || c < 0 || owner != owner2) return FALSE;
  // The ends may come in either order: with a = 4, b = 2 and c = 3, items 2 to 4 lose their check
  // and item 3 gets it back.
  for (int i = std::min(a, b); i <= std::max(a, b); ++i) {
    MenuItem& it = owner->items[size_t(i)];
    it.state &= ~MF_CHECKED;
    if (i == c) {
      it.state |= MF_CHECKED;
      // The radio mark is part of the type, so an item keeps it when a later call moves the check
      // elsewhere.
      it.type |= MFT_RADIOCHECK;
    }
  }
  MenuChanged(owner->handle);
  return TRUE;
}

BOOL HiliteMenuItem(HWND hWnd, HMENU hMenu, UINT uIDHiliteItem, UINT uHilite)
{
  MenuObj* owner = nullptr;
  int i = FindItem(hMenu, uIDHiliteItem, uHilite, &owner);
  if (i < 0) return FALSE;
  MenuItem& it = owner->items[size_t(i)];
  it.state = (it.state & ~MF_HILITE) | (uHilite & MF_HILITE);
  // Repaints the frame of hWnd, where a menu bar is drawn; an open pop-up is not repainted by this
  // call.
  if (hWnd) RedrawWindow(hWnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
  return TRUE;
}

BOOL InsertMenuA(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem)
{
  MenuObj* m = MenuFromHandle(hMenu);
  if (!m) return FALSE;
  MenuItem item;
  if (!ItemFromFlags(item, uFlags, uIDNewItem, lpNewItem)) return FALSE;
  // The new item does not always land in hMenu: by command, FindItem may move owner to a nested
  // pop-up, and the item goes in front of the one found there.
  MenuObj* owner = m;
  size_t pos = m->items.size();
  // Position -1 means the end whatever the flags say, which AppendMenuA relies on. A position past
  // the end is also brought back to the end.
  if (uPosition != UINT(-1)) {
    if (uFlags & MF_BYPOSITION) {
      pos = std::min<size_t>(uPosition, m->items.size());
    } else {
      int i = FindItem(hMenu, uPosition, MF_BYCOMMAND, &owner);
      if (i < 0) return FALSE;  // no item with that command
      pos = size_t(i);
    }
  }
  // The insert may move the whole list, so references to this menu's items do not survive it.
  owner->items.insert(owner->items.begin() + std::ptrdiff_t(pos), std::move(item));
  MenuChanged(owner->handle);
  return TRUE;
}

BOOL AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem)
{
  return InsertMenuA(hMenu, UINT(-1), uFlags | MF_BYPOSITION, uIDNewItem, lpNewItem);
}

BOOL ModifyMenuA(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem)
{
  MenuObj* owner = nullptr;
  int i = FindItem(hMnu, uPosition, uFlags, &owner);
  if (i < 0) return FALSE;
  MenuItem item;
  if (!ItemFromFlags(item, uFlags, uIDNewItem, lpNewItem)) return FALSE;
  // A pop-up replaced by another item is destroyed with it.
  HMENU oldSub = owner->items[size_t(i)].sub;
  // The new item is in place before the old pop-up is destroyed, so the menu does not name a dead
  // handle. Passing the same pop-up again, for example to change its title, keeps it alive.
  owner->items[size_t(i)] = std::move(item);
  if (oldSub && oldSub != owner->items[size_t(i)].sub) DestroyMenu(oldSub);
  MenuChanged(owner->handle);
  return TRUE;
}

BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags)
{
  MenuObj* owner = nullptr;
  int i = FindItem(hMenu, uPosition, uFlags, &owner);
  if (i < 0) return FALSE;
  // The pop-up of the removed item stays in the table and can be attached elsewhere; the caller
  // must destroy it when it is no longer wanted.
  owner->items.erase(owner->items.begin() + i);
  MenuChanged(owner->handle);
  return TRUE;
}

BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags)
{
  MenuObj* owner = nullptr;
  int i = FindItem(hMenu, uPosition, uFlags, &owner);
  if (i < 0) return FALSE;
  // Read before the erase, which destroys the item holding the handle.
  HMENU sub = owner->items[size_t(i)].sub;
  owner->items.erase(owner->items.begin() + i);
  MenuChanged(owner->handle);
  if (sub) DestroyMenu(sub);
  return TRUE;
}

BOOL GetMenuItemInfoA(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFOA lpmii)
{
  MenuObj* owner = nullptr;
  int i = FindItem(hmenu, item, fByPosition ? MF_BYPOSITION : MF_BYCOMMAND, &owner);
  if (i < 0 || !lpmii) return FALSE;
  const MenuItem& it = owner->items[size_t(i)];
  // Only the fields named in fMask are written; the rest of the caller's structure stays as it
  // was.
  if (lpmii->fMask & (MIIM_TYPE | MIIM_FTYPE)) lpmii->fType = it.type;
  if (lpmii->fMask & MIIM_STATE) lpmii->fState = it.state;
  // A pop-up reports its handle, cut to UINT, as its id, much as FindItem accepts the handle as
  // the name of a pop-up.
  if (lpmii->fMask & MIIM_ID) lpmii->wID = it.sub ? UINT((UINT_PTR)it.sub) : it.id;
  if (lpmii->fMask & MIIM_SUBMENU) lpmii->hSubMenu = it.sub;
  if (lpmii->fMask & MIIM_DATA) lpmii->dwItemData = it.data;
  if (lpmii->fMask & MIIM_BITMAP) lpmii->hbmpItem = it.bitmap;
  if (lpmii->fMask & (MIIM_TYPE | MIIM_STRING)) {
    // cch is the buffer size going in and the text length coming out. For "&Open" a call without a
    // buffer sets cch to 5; the caller must then pass 6 to get the whole text with its terminator.
    if (lpmii->dwTypeData && lpmii->cch > 0) {
      size_t n = std::min(it.text.size(), size_t(lpmii->cch) - 1);
      std::memcpy(lpmii->dwTypeData, it.text.data(), n);
      lpmii->dwTypeData[n] = 0;
      lpmii->cch = UINT(n);
    } else {
      lpmii->cch = UINT(it.text.size());
    }
  }
  return TRUE;
}

static void ApplyItemInfo(MenuItem& it, LPCMENUITEMINFOA lpmii)
{
  // MF_POPUP is dropped because sub alone says whether the item opens a pop-up.
  if (lpmii->fMask & (MIIM_TYPE | MIIM_FTYPE)) it.type = lpmii->fType & ~MF_POPUP;
  if (lpmii->fMask & MIIM_STATE) it.state = lpmii->fState;
  if (lpmii->fMask & MIIM_ID) it.id = lpmii->wID;
  // An unknown handle leaves the item without a pop-up. The one it had before is not destroyed
  // here, unlike in ModifyMenuA.
  if (lpmii->fMask & MIIM_SUBMENU) it.sub = MenuFromHandle(lpmii->hSubMenu) ? lpmii->hSubMenu : nullptr;
  if (lpmii->fMask & MIIM_DATA) it.data = lpmii->dwItemData;
  if (lpmii->fMask & MIIM_BITMAP) it.bitmap = lpmii->hbmpItem;
  bool text = (lpmii->fMask & MIIM_STRING) ||
              ((lpmii->fMask & MIIM_TYPE) && !(lpmii->fType & (MFT_SEPARATOR | MFT_BITMAP)));
  // A null pointer becomes an empty text, since a std::string must not be assigned from null.
  if (text) it.text = lpmii->dwTypeData ? lpmii->dwTypeData : "";
}

BOOL SetMenuItemInfoA(HMENU hmenu, UINT item, BOOL fByPositon, LPCMENUITEMINFOA lpmii)
{
  MenuObj* owner = nullptr;
  int i = FindItem(hmenu, item, fByPositon ? MF_BYPOSITION : MF_BYCOMMAND, &owner);
  if (i < 0 || !lpmii) return FALSE;
  ApplyItemInfo(owner->items[size_t(i)], lpmii);
  MenuChanged(owner->handle);
  return TRUE;
}

BOOL InsertMenuItemA(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFOA lpmi)
{
  MenuObj* m = MenuFromHandle(hmenu);
  if (!m || !lpmi) return FALSE;
  MenuObj* owner = m;
  size_t pos = m->items.size();
  if (fByPosition) {
    pos = std::min<size_t>(item, m->items.size());
  } else {
    int i = FindItem(hmenu, item, MF_BYCOMMAND, &owner);
    if (i < 0) return FALSE;
    pos = size_t(i);
  }
  MenuItem it;
  // Fields not named in fMask keep the defaults of a new MenuItem.
  ApplyItemInfo(it, lpmi);
  owner->items.insert(owner->items.begin() + std::ptrdiff_t(pos), std::move(it));
  MenuChanged(owner->handle);
  return TRUE;
}

UINT GetMenuDefaultItem(HMENU hMenu, UINT fByPos, UINT)
{
  MenuObj* m = MenuFromHandle(hMenu);
  if (!m) return UINT(-1);
  for (size_t i = 0; i < m->items.size(); ++i)
    if (m->items[i].state & MFS_DEFAULT) return fByPos ? UINT(i) : m->items[i].id;
  return UINT(-1);
}

BOOL SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos)
{
  MenuObj* m = MenuFromHandle(hMenu);
  if (!m) return FALSE;
  // An id or position of -1 means no default item: the loop then clears the mark where nothing
  // matches and the call still succeeds.
  bool found = uItem == UINT(-1);
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItem& it = m->items[i];
    bool match = fByPos ? i == uItem : (!it.sub && it.id == uItem);
    // The whole list is walked without stopping at the match, so the previous default loses its
    // mark in the same pass.
    it.state = match ? (it.state | MFS_DEFAULT) : (it.state & ~MFS_DEFAULT);
    found = found || match;
  }
  return found;
}

DWORD GetMenuContextHelpId(HMENU hMenu)
{
  MenuObj* m = MenuFromHandle(hMenu);
  return m ? m->helpId : 0;
}

BOOL SetMenuContextHelpId(HMENU hMenu, DWORD dwContextHelpId)
{
  MenuObj* m = MenuFromHandle(hMenu);
  if (!m) return FALSE;
  m->helpId = dwContextHelpId;
  return TRUE;
}

// ---- accelerators

HACCEL LoadAcceleratorsA(HINSTANCE hInstance, LPCSTR lpTableName)
{
  HRSRC res = FindResourceA(hInstance, lpTableName, RT_ACCELERATOR);
  if (!res) return nullptr;
  HGLOBAL data = LoadResource(hInstance, res);
  std::vector<OrvaAccelEntry> entries;
  if (!data || !OrvaParseAcceleratorTable(LockResource(data), SizeofResource(hInstance, res), entries))
    return nullptr;
  std::vector<ACCEL> table;
  for (const OrvaAccelEntry& e : entries) table.push_back(ACCEL{e.fVirt, e.key, e.cmd});
  return NewAccel(std::move(table));
}

HACCEL CreateAcceleratorTableA(LPACCEL paccel, int cAccel)
{
  if (!paccel || cAccel <= 0) return nullptr;
  // The entries are copied, so the caller's array need not outlive the call.
  return NewAccel(std::vector<ACCEL>(paccel, paccel + cAccel));
}

BOOL DestroyAcceleratorTable(HACCEL hAccel)
{
  std::lock_guard<std::recursive_mutex> guard(TableLock());
  return g_accels.erase(hAccel) ? TRUE : FALSE;
}

int CopyAcceleratorTableA(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries)
{
  AccelTable* t = AccelFromHandle(hAccelSrc);
  if (!t) return 0;
  // A null destination asks for the number of entries, so the caller can size its array.
  if (!lpAccelDst) return int(t->entries.size());
  int n = std::min<int>(cAccelEntries, int(t->entries.size()));
  for (int i = 0; i < n; ++i) lpAccelDst[i] = t->entries[size_t(i)];
  return n;
}

int TranslateAcceleratorA(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg)
{
  AccelTable* t = AccelFromHandle(hAccTable);
  if (!t || !lpMsg || !IsWindow(hWnd)) return 0;
  UINT msg = lpMsg->message;
  bool keyDown = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
  bool chr = msg == WM_CHAR || msg == WM_SYSCHAR;
  if (!keyDown && !chr) return 0;
  bool shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0;
  // Bit 29 of a key message's lParam is set while Alt is held; the key state is asked as well.
  bool alt = (lpMsg->lParam & (1 << 29)) != 0 || GetKeyState(VK_MENU) < 0;
  for (const ACCEL& a : t->entries) {
    if (a.fVirt & FVIRTKEY) {
      if (!keyDown || a.key != (lpMsg->wParam & 0xFFFF)) continue;
      // The modifiers must match exactly: an entry for Ctrl+S does not fire on Ctrl+Shift+S.
      if (bool(a.fVirt & FSHIFT) != shift || bool(a.fVirt & FCONTROL) != control ||
          bool(a.fVirt & FALT) != alt)
        continue;
    } else {
      // An ASCII entry matches the character made by the key; Alt is part of the match.
      if (!chr || a.key != (lpMsg->wParam & 0xFF)) continue;
      // Shift and Ctrl are not compared here, because they have already shaped the character.
      if (bool(a.fVirt & FALT) != alt) continue;
    }
    // The command of a greyed item of the window's menu is not sent.
    HMENU bar = GetMenu(hWnd);
    bool grayed = false;
    // Only in this case is the menu asked about the command. A child window has no bar, so its
    // commands skip the grey test.
    if (bar && !(a.fVirt & FNOINVERT) && GetCapture() == nullptr && !IsIconic(hWnd)) {
      MenuObj* owner = nullptr;
      if (FindItem(bar, a.cmd, MF_BYCOMMAND, &owner) >= 0) {
        // Programs often set the grey state of items in answer to this message, so it must come
        // before the state is read.
        SendMessageA(hWnd, WM_INITMENU, (WPARAM)bar, 0);
        // The pop-up holding the item gets its update first.
        MenuObj* bm = MenuFromHandle(bar);
        for (size_t i = 0; bm && i < bm->items.size(); ++i) {
          MenuObj* dummy = nullptr;
          HMENU sub = bm->items[i].sub;
          if (sub && FindItem(sub, a.cmd, MF_BYCOMMAND, &dummy) >= 0) {
            SendMessageA(hWnd, WM_INITMENUPOPUP, (WPARAM)sub, MAKELPARAM(i, 0));
            break;
          }
          // The handler of a sent message may change or destroy menus, so the bar is looked up
          // again before the loop goes on.
          bm = MenuFromHandle(bar);
        }
        owner = nullptr;
        // Searched anew for the same reason: the index found before the messages may no longer be
        // right.
        int i = FindItem(bar, a.cmd, MF_BYCOMMAND, &owner);
        grayed = i >= 0 && owner->items[size_t(i)].Grayed();
      }
    }
    if (!grayed && !IsWindowEnabled(hWnd)) grayed = true;
    // The 1 in the high word tells the window that the command came from an accelerator; menu
    // choices carry 0.
    if (!grayed) SendMessageA(hWnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    // The key counts as used even when the command was held back, so the caller should not
    // dispatch it as ordinary input.
    return 1;
  }
  return 0;
}
