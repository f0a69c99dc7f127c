/*
 * Keeps a short list of command ids in order of use and a table that gives each known id its text.
 * The constructor fills the table once; afterwards Add uses it to decide which ids may enter the
 * list, and GetAt uses it to turn a list position into an id with its text.
 */
#include "shell/RecentCommands.h"

#include "platform/afxwin/Menu.h"
#include "resources/ProgramResources.h"
#include "resources/resource.h"

#include <algorithm>

namespace {

// The commands whose texts come from the wave window's menu, in table order.
const UINT kMenuCommands[] = {ID_RESTORE_DECLICK,
                              ID_RESTORE_DEHISS,
                              ID_RESTORE_DENOISE,
                              ID_RESTORE_DUPLICATE,
                              ID_TOOLBOX_LOWPASS,
                              ID_TOOLBOX_HIGHPASS,
                              ID_TOOLBOX_BANDSTOP,
                              ID_TOOLBOX_BANDPASS,
                              ID_TOOLBOX_NOTCH,
                              ID_TOOLBOX_EQUALIZE,
                              ID_WAVE_MUTE,
                              ID_WAVE_SCALE,
                              ID_WAVE_MAXIMIZE,
                              ID_WAVE_REVERSE,
                              ID_TOOLBOX_ADD,
                              ID_TOOLBOX_COMPARE,
                              ID_TOOLBOX_MIX,
                              ID_TOOLBOX_SPLIT,
                              ID_TOOLBOX_UNITE,
                              ID_TOOLBOX_TO_MONO,
                              ID_TOOLBOX_TO_STEREO,
                              ID_TOOLBOX_SMART_MUTE,
                              ID_TOOLBOX_SMART_CUT,
                              ID_TOOLBOX_CROSSFADE_CUT,
                              ID_TOOLBOX_FADE_IN,
                              ID_TOOLBOX_FADE_OUT,
                              ID_TOOLBOX_CROSSFADE,
                              ID_TOOLBOX_UNPACK,
                              ID_TOOLBOX_DIRECTX,
                              ID_RESTORE_RETOUCH,
                              ID_RESTORE_NOISEPRINT,
                              ID_RESTORE_DEHUM,
                              ID_RESTORE_MYFILTER,
                              ID_RESTORE_FILTER_BUILDER,
                              ID_RESTORE_REAL_TIME,
                              ID_TOOLBOX_RESAMPLE,
                              ID_TOOLBOX_CHANGE_SPEED,
                              ID_TOOLBOX_ADJUST_RPM,
                              ID_TOOLBOX_TRIM_LENGTH,
                              ID_TOOLBOX_CD_FORMAT,
                              ID_TOOLBOX_FIND_PATTERN,
                              ID_TOOLBOX_SPECTRUM,
                              ID_TOOLBOX_SPECTRAL_VIEW,
                              ID_WAVE_MUTE};

const struct {
  UINT nID;
  const char* text;
} kFixedCommands[] = {{ID_TEST_DECLICK, "Test DeClick"},
                      {ID_TEST_DEHISS, "Test DeHiss"},
                      {ID_TEST_DENOISE, "Test DeNoise"},
                      {ID_TEST_DEHUM, "Test DeHum"},
                      {ID_TEST_MYFILTER, "Test MyFilter"}};

}  // namespace

// Menu commands go in first and the fixed test entries after them, so GetTable shows them in that
// order.
CRecentCommands::CRecentCommands()
{
  OrvaLoadProgramResources();
  HMENU hMenu = ::LoadMenuA(::OrvaGetInstanceHandle(), "MENU_WAVE");
  for (UINT nID : kMenuCommands) {
    // ID_WAVE_MUTE stands twice in kMenuCommands; this check gives it one entry, at its first
    // place.
    if (Find(nID)) continue;
    // The text stays empty when the menu could not be loaded or lacks the command; the id is still
    // entered, so Add accepts it.
    char text[256] = "";
    if (hMenu) ::GetMenuStringA(hMenu, nID, text, sizeof text, MF_BYCOMMAND);
    m_table.push_back(Entry{int(nID), text});
  }
  // The menu is attached to no window, so nothing else would destroy it.
  if (hMenu) ::DestroyMenu(hMenu);
  for (const auto& fixed : kFixedCommands)
    if (!Find(fixed.nID)) m_table.push_back(Entry{int(fixed.nID), fixed.text});
}

// The result points into m_table and holds only while the table does not grow; growth happens in
// the constructor alone.
const CRecentCommands::Entry* CRecentCommands::Find(UINT nID) const
{
  for (const Entry& e : m_table)
    if (UINT(e.nID) == nID) return &e;
  return nullptr;
}

void CRecentCommands::Add(UINT nID)
{
  // Removing the id first moves a repeated command to the newest place: with A, B, C in the list,
  // adding A gives B, C, A.
  m_commands.erase(std::remove(m_commands.begin(), m_commands.end(), nID), m_commands.end());
  if (Find(nID)) m_commands.push_back(nID);
  // One call appends at most one id, so dropping the single oldest one is enough to return to the
  // limit.
  if (m_commands.size() > limit) m_commands.erase(m_commands.begin());
}

CRecentCommands::Entry CRecentCommands::GetAt(int nIndex) const
{
  // An index out of range gives the same {-1, ""} as an unknown id, so callers need one test only.
  if (nIndex < 0 || nIndex >= GetCount()) return Entry{-1, ""};
  const Entry* e = Find(m_commands[size_t(nIndex)]);
  return e ? *e : Entry{-1, ""};
}
