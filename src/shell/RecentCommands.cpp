#include "shell/RecentCommands.h"

#include "platform/afxwin/Menu.h"
#include "resources/ProgramResources.h"

#include <algorithm>

namespace {

// The commands whose texts come from the wave window's menu, in table order.
const UINT kMenuCommands[] = {40048, 40050, 40047, 40056, 40013, 40016, 40052, 40018, 40020, 40022, 303,
                              302,   301,   304,   40100, 40004, 40025, 40028, 40029, 40085, 40086, 40091,
                              40103, 40104, 40034, 40040, 40041, 40106, 40107, 40049, 40055, 40093, 40084,
                              40081, 40109, 40073, 40074, 40105, 40075, 40087, 40071, 40042, 40070, 303};

const struct {
  UINT nID;
  const char* text;
} kFixedCommands[] = {{40051, "Test DeClick"},
                      {40054, "Test DeHiss"},
                      {40053, "Test DeNoise"},
                      {40108, "Test DeHum"},
                      {40088, "Test MyFilter"}};

}  // namespace

CRecentCommands::CRecentCommands()
{
  OrvaLoadProgramResources();
  HMENU hMenu = ::LoadMenuA(::OrvaGetInstanceHandle(), "MENU_WAVE");
  for (UINT nID : kMenuCommands) {
    if (Find(nID)) continue;
    char text[256] = "";
    if (hMenu) ::GetMenuStringA(hMenu, nID, text, sizeof text, MF_BYCOMMAND);
    m_table.push_back(Entry{int(nID), text});
  }
  if (hMenu) ::DestroyMenu(hMenu);
  for (const auto& fixed : kFixedCommands)
    if (!Find(fixed.nID)) m_table.push_back(Entry{int(fixed.nID), fixed.text});
}

const CRecentCommands::Entry* CRecentCommands::Find(UINT nID) const
{
  for (const Entry& e : m_table)
    if (UINT(e.nID) == nID) return &e;
  return nullptr;
}

void CRecentCommands::Add(UINT nID)
{
  m_commands.erase(std::remove(m_commands.begin(), m_commands.end(), nID), m_commands.end());
  if (Find(nID)) m_commands.push_back(nID);
  if (m_commands.size() > limit) m_commands.erase(m_commands.begin());
}

CRecentCommands::Entry CRecentCommands::GetAt(int nIndex) const
{
  if (nIndex < 0 || nIndex >= GetCount()) return Entry{-1, ""};
  const Entry* e = Find(m_commands[size_t(nIndex)]);
  return e ? *e : Entry{-1, ""};
}
