/*
 * Keeps two maps from menu handles to CMenu objects, both under one lock: one for objects that own
 * their menu, one for temporary objects made on demand. Attach enters an object in the first map
 * and Detach takes it out; FromHandle looks there first, then finds or makes a temporary.
 * DestroyMenu goes through Detach, so an object's permanent entry is gone before its menu is.
 */
#include "platform/afxwin/Menu.h"
#include "platform/afx/String.h"
#include "platform/afxwin/Wnd.h"

#include <map>
#include <memory>
#include <mutex>

IMPLEMENT_DYNCREATE(CMenu, CObject)

namespace {

struct MenuMaps {
  std::mutex lock;
  std::map<HMENU, CMenu*> permanent;
  // Declared last and so destroyed first: a temporary's destructor can reach Detach, which still
  // needs the lock and the permanent map.
  std::map<HMENU, std::unique_ptr<CMenu>> temporary;
};

MenuMaps& MenuHandleMaps()
{
  static MenuMaps maps;
  return maps;
}

}  // namespace

CMenu::~CMenu()
{
  DestroyMenu();
}

CMenu* PASCAL CMenu::FromHandle(HMENU hMenu)
{
  if (!hMenu || !::IsMenu(hMenu)) return nullptr;
  MenuMaps& maps = MenuHandleMaps();
  std::lock_guard<std::mutex> guard(maps.lock);
  auto p = maps.permanent.find(hMenu);
  if (p != maps.permanent.end()) return p->second;
  // Temporary objects of menus destroyed since are let go.
  for (auto it = maps.temporary.begin(); it != maps.temporary.end();) {
    if (!::IsMenu(it->first)) {
      // Clearing the handle first keeps ~CMenu from calling Detach, which would ask for the lock
      // already held here.
      it->second->m_hMenu = nullptr;
      it = maps.temporary.erase(it);
    } else {
      ++it;
    }
  }
  auto& slot = maps.temporary[hMenu];
  if (!slot) {
    slot = std::make_unique<CMenu>();
    slot->m_hMenu = hMenu;
  }
  return slot.get();
}

BOOL CMenu::Attach(HMENU hMenu)
{
  if (!hMenu) return FALSE;
  MenuMaps& maps = MenuHandleMaps();
  std::lock_guard<std::mutex> guard(maps.lock);
  auto t = maps.temporary.find(hMenu);
  if (t != maps.temporary.end()) {
    // With the handle left in, erasing the temporary would run ~CMenu on the very menu being
    // attached.
    t->second->m_hMenu = nullptr;
    maps.temporary.erase(t);
  }
  m_hMenu = hMenu;
  maps.permanent[hMenu] = this;
  return TRUE;
}

HMENU CMenu::Detach()
{
  HMENU h = m_hMenu;
  if (h) {
    MenuMaps& maps = MenuHandleMaps();
    std::lock_guard<std::mutex> guard(maps.lock);
    auto p = maps.permanent.find(h);
    if (p != maps.permanent.end() && p->second == this) maps.permanent.erase(p);
  }
  m_hMenu = nullptr;
  return h;
}

BOOL CMenu::DestroyMenu()
{
  if (!m_hMenu) return FALSE;
  return ::DestroyMenu(Detach());
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
  int n = ::GetMenuStringA(m_hMenu, nIDItem, nullptr, 0, nFlags);
  // One byte more for the terminator: "Open" gives n = 4 and a buffer of 5. A failed call leaves
  // an empty string.
  std::string buffer(size_t(n) + 1, '\0');
  n = ::GetMenuStringA(m_hMenu, nIDItem, buffer.data(), n + 1, nFlags);
  rString = buffer.c_str();
  return n;
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect)
{
  return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, (pWnd ? pWnd->m_hWnd : nullptr), lpRect);
}

BOOL CMenu::TrackPopupMenuEx(UINT fuFlags, int x, int y, CWnd* pWnd, LPTPMPARAMS lptpm)
{
  return ::TrackPopupMenuEx(m_hMenu, fuFlags, x, y, (pWnd ? pWnd->m_hWnd : nullptr), lptpm);
}
