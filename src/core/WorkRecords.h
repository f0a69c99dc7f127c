// CWorkRecords: work under way that leaves files behind when the program is killed, recorded in the
// program folder while it runs: a copy written beside its destination under another name, an edit
// whose undo copy in the temporary folder is all that holds the file as it was. Each record names its
// writer by process id and start time, so a new start tells the work of a copy that is gone from the
// work of one still running, whatever their names.
#pragma once

#include "platform/afx/String.h"

#include <set>
#include <string>

class CWorkRecords {
 public:
  enum class Work { copy, edit };

  // Records this process's work on lpszPath (the partial copy, or the edit's mark) and the file it
  // keeps (the edit's undo copy). Returns the record's path, empty when none could be made. Any thread.
  static CString Add(Work work, LPCSTR lpszPath, LPCSTR lpszKept = nullptr);
  static void Remove(const CString& strRecord);
  // Removes the records of edits marked by lpszMark, with the files they keep.
  static void RemoveEdit(LPCSTR lpszMark);
  // For the work of processes that are gone: deletes a partial copy and its record; an edit whose mark
  // still stands keeps its undo copy (returned, with those of running processes), else its record goes.
  static std::set<std::string> SettleAbandoned();
};
