// CFilterBuilderDoc: the user filters while a Filter Builder dialog is open: their names, the filters
// and the current one, and the store "orvawin.fbd" in the framework's archive format. A store that
// cannot be read or holds a graph that does not hold together is reported, kept beside as ".bak" and
// replaced by the default document; the store is written beside and renamed into place.
#pragma once

#include <vector>

#include "filterbuilder/Filter.h"
#include "platform/afxwin/Document.h"

// Why a store was refused.
enum class FilterStoreError {
  none,
  unreadable,    // the archive could not be read (the detail is its exception's text)
  dataAfterEnd,  // bytes follow the end of the store
  badFilter,     // a filter's graph does not hold together (the detail is what its check found)
};

// Why a store was refused, the file offset where reading stopped (for the archive's faults) or the
// filter (1 the first) whose check failed, and the detail.
struct FilterStoreFault {
  FilterStoreError error = FilterStoreError::none;
  LONGLONG nOffset = 0;
  int nFilter = 0;
  CString strDetail;
};

class CFilterBuilderDoc : public CDocument {
 public:
  CFilterBuilderDoc() = default;
  ~CFilterBuilderDoc() override;

  void Serialize(CArchive& ar) override;
  BOOL OnNewDocument() override;
  void DeleteContents() override;

  int AddFilter(LPCSTR lpszName);
  int SelectFilter(int nIndex);
  void SelectFilterByName(LPCSTR lpszName);
  int FindFilter(LPCSTR lpszName) const;
  CFilter* GetFilter(int nIndex = -1) const;
  int RemoveFilter(int nIndex);
  void ResetToDefault();
  int GetGraphColumns();
  int GetGraphRows();
  int GetCount() const { return int(m_filters.size()); }
  // The first "MyFilter %d" that no filter has.
  CString MakeNewName() const;

  // Reads the store; a missing store gives the default document. A damaged one is reported (unless
  // bQuiet), renamed to ".bak" and replaced by the default; FALSE then.
  BOOL LoadStore(LPCSTR lpszPath, BOOL bQuiet = FALSE);
  // Writes the store beside and renames it into place; FALSE (reported) when it could not be written.
  BOOL SaveStore(LPCSTR lpszPath);
  // Why the last LoadStore refused the store; empty when it did not.
  const CString& GetLoadError() const { return m_strLoadError; }
  const FilterStoreFault& GetLoadFault() const { return m_loadFault; }

  std::vector<CString> m_names;
  std::vector<CFilter*> m_filters;
  int m_nCurrent = -1;

 private:
  // The store's filters into this document; the fault when it could not be read whole.
  FilterStoreFault ReadStore(LPCSTR lpszPath);
  CString m_strLoadError;
  FilterStoreFault m_loadFault;
};

// "orvawin.fbd" in the program folder.
CString GetFilterStorePath();
