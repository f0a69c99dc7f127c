// The Real-time dialog's cache of parameter records, one per process name, so that the settings of
// every process survive from one use of the dialog to the next while the program runs. Entries
// created while a dialog exists are not owned; when the dialog is destroyed it marks every entry
// owned, and an owned entry's record is deleted with the cache (at program exit).
#pragma once

#include "platform/afx/Array.h"
#include "platform/afx/String.h"

class CProcessParams;
class CSoundProcessor;

struct CRealTimeParamsEntry {
  CProcessParams* m_pParams = nullptr;
  CString m_strName;
  BOOL m_bOwned = FALSE;
};

class CRealTimeParamsCache {
 public:
  CRealTimeParamsCache() = default;
  ~CRealTimeParamsCache();

  // The record of the processor's process (by GetName); a new one from CreateParameters, appended
  // not owned, when the cache has none.
  CProcessParams* Lookup(CSoundProcessor* pProcessor);
  // Sets or clears the owned flag of every entry.
  void SetOwned(BOOL bOwned);
  int GetCount() const { return int(m_entries.GetSize()); }

 private:
  CArray<CRealTimeParamsEntry*, CRealTimeParamsEntry*> m_entries;

  CRealTimeParamsCache(const CRealTimeParamsCache&) = delete;
  CRealTimeParamsCache& operator=(const CRealTimeParamsCache&) = delete;
};

// The program-wide cache.
CRealTimeParamsCache& GetRealTimeParamsCache();
