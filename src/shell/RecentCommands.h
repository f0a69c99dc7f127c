// CRecentCommands: the last ten distinct processing and editing commands the user gave, newest
// last, with their texts from the wave window's menu; the wave window's floating menu lists them.
#pragma once

#include "platform/afx/String.h"

#include <vector>

class CRecentCommands {
 public:
  enum { limit = 10 };
  struct Entry {
    int nID;
    CString strText;
  };

  // Builds the texts table from menu "MENU_WAVE" and the fixed test entries.
  CRecentCommands();

  // Records a command the user gave; ids outside the table never enter the list.
  void Add(UINT nID);
  // {id, text} of the command at the index (0 the oldest); {-1, ""} for an id the table lacks.
  Entry GetAt(int nIndex) const;
  int GetCount() const { return int(m_commands.size()); }
  const std::vector<Entry>& GetTable() const { return m_table; }

 private:
  const Entry* Find(UINT nID) const;

  std::vector<UINT> m_commands;
  std::vector<Entry> m_table;
};
