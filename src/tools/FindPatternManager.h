// CFindPatternManager: the pattern library, an array of the patterns it owns, kept in "orvawin.pat" in
// the program folder. Names are unique without regard to case.
#pragma once

#include "platform/afx/Array.h"
#include "tools/FindPatternPattern.h"

class CFindPatternManager : public CObArray {
  DECLARE_SERIAL(CFindPatternManager)
 public:
  enum { MAX_PATTERNS = 500 };
  CFindPatternManager() = default;
  ~CFindPatternManager() override;

  // The new index, or -1 (after message 5345) when the name is taken.
  int AddPattern(LPCSTR lpszName, const SHORT* pSamples, int nCount);
  CFindPatternPattern* GetPattern(int nIndex) const;
  void RemovePattern(int nIndex);
  void DeleteAll();

  // A missing file gives an empty library. A damaged one (a count above 500 or a pattern that does not
  // read) is reported, leaves the library empty and is never written over by Store.
  BOOL Load(LPCSTR lpszPath);
  // Writes beside the file and renames, so a failed write keeps the old library; FALSE after its message.
  BOOL Store(LPCSTR lpszPath);
  BOOL IsDamaged() const { return m_bDamaged; }

 protected:
  BOOL m_bDamaged = FALSE;
};

// "orvawin.pat" in the program folder.
CString GetPatternLibraryPath();
