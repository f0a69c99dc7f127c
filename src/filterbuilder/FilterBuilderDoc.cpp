/*
 * Keeps a list of filters with their names and a current index, and moves them to and from a store
 * file. m_names and m_filters run in parallel, so an index means the same filter in both, and the
 * document owns the filter objects. LoadStore reads through ReadStore and Serialize and starts
 * over with a default filter when the file is absent or faulty; SaveStore writes through the same
 * Serialize. Changes of the current filter are announced with UpdateAllViews.
 */
#include "filterbuilder/FilterBuilderDoc.h"

#include "platform/afx/Archive.h"
#include "platform/afx/Exception.h"
#include "platform/afx/File.h"
#include "platform/base/Files.h"
#include "platform/base/ProgramFolder.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"

enum { IDS_FILTER_STORE_DAMAGED = 5482, IDS_FILTER_STORE_NOT_WRITTEN = 5483 };

CString GetFilterStorePath()
{
  return CString(OrvaGetProgramFolder().c_str()) + "orvawin.fbd";
}

CFilterBuilderDoc::~CFilterBuilderDoc()
{
  DeleteContents();
}

void CFilterBuilderDoc::DeleteContents()
{
  for (CFilter* pFilter : m_filters) delete pFilter;
  m_filters.clear();
  m_names.clear();
  m_nCurrent = -1;
  CDocument::DeleteContents();
}

BOOL CFilterBuilderDoc::OnNewDocument()
{
  return CDocument::OnNewDocument();
}

void CFilterBuilderDoc::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    // Names, filters and the current index are written in this order, and the loading half below
    // must read them in the same one.
    ar.WriteCount(m_names.size());
    for (const CString& strName : m_names) ar << strName;
    ar.WriteCount(m_filters.size());
    for (const CFilter* pFilter : m_filters) ar << static_cast<const CObject*>(pFilter);
    ar << LONG(m_nCurrent);
    return;
  }
  DeleteContents();
  const DWORD_PTR nNames = ar.ReadCount();
  // A count above 65535 is rejected before the loop, so a damaged file cannot make it run on for
  // an absurd number of names.
  if (nNames > 0xFFFF) AfxThrowArchiveException(CArchiveException::badIndex);
  for (DWORD_PTR i = 0; i < nNames; ++i) {
    CString strName;
    ar >> strName;
    m_names.push_back(strName);
  }
  const DWORD_PTR nFilters = ar.ReadCount();
  if (nFilters != nNames) AfxThrowArchiveException(CArchiveException::badIndex);
  for (DWORD_PTR i = 0; i < nFilters; ++i) {
    CObject* pObject = ar.ReadObject(RUNTIME_CLASS(CFilter));
    CFilter* pFilter = dynamic_cast<CFilter*>(pObject);
    if (!pFilter) AfxThrowArchiveException(CArchiveException::badClass);
    // Stored at once, so if a later object fails to load, the next DeleteContents still frees this
    // one.
    m_filters.push_back(pFilter);
  }
  LONG nCurrent;
  ar >> nCurrent;
  // Taken as read; LoadStore checks it against the number of filters.
  m_nCurrent = nCurrent;
}

int CFilterBuilderDoc::AddFilter(LPCSTR lpszName)
{
  CFilter* pFilter = new CFilter;
  CFilterStart start;
  CFilterFile file;
  CFilterEnd end;
  // A new filter is the chain start, file, end at indices 0, 1 and 2: start points on to 1, file
  // on to 2 and back to 0, end back to 1. The filter is added but not made current.
  pFilter->AddItem(&start, 1, -1, -1, -1);
  pFilter->AddItem(&file, 2, -1, 0, -1);
  pFilter->AddItem(&end, -1, -1, 1, -1);
  pFilter->m_strName = lpszName;
  m_names.push_back(lpszName);
  m_filters.push_back(pFilter);
  UpdateAllViews(nullptr);
  return GetCount() - 1;
}

int CFilterBuilderDoc::SelectFilter(int nIndex)
{
  // Only too large an index is refused; a negative one passes and leaves no filter current.
  if (nIndex >= GetCount()) return -1;
  if (nIndex != m_nCurrent) {
    m_nCurrent = nIndex;
    UpdateAllViews(nullptr);
  }
  return nIndex;
}

void CFilterBuilderDoc::SelectFilterByName(LPCSTR lpszName)
{
  const int n = FindFilter(lpszName);
  if (n >= 0) SelectFilter(n);
}

int CFilterBuilderDoc::FindFilter(LPCSTR lpszName) const
{
  // Searches from the end, so of two filters with one name the later is found.
  for (int i = GetCount() - 1; i >= 0; --i)
    if (m_names[size_t(i)] == lpszName) return i;
  return -1;
}

CFilter* CFilterBuilderDoc::GetFilter(int nIndex) const
{
  // A negative index, the default for callers that pass none, stands for the current filter. The
  // result is null when there is none.
  if (nIndex < 0) nIndex = m_nCurrent;
  if (nIndex < 0 || nIndex >= GetCount()) return nullptr;
  return m_filters[size_t(nIndex)];
}

int CFilterBuilderDoc::RemoveFilter(int nIndex)
{
  if (nIndex >= 0 && nIndex < GetCount()) {
    delete m_filters[size_t(nIndex)];
    m_filters.erase(m_filters.begin() + nIndex);
    m_names.erase(m_names.begin() + nIndex);
  }
  // The document is not left empty: removing the last filter brings back the default one,
  // otherwise the first becomes current. Either way the views are told, as they may still show the
  // deleted filter.
  if (GetCount() == 0) {
    ResetToDefault();
  } else {
    m_nCurrent = 0;
    UpdateAllViews(nullptr);
  }
  return m_nCurrent;
}

void CFilterBuilderDoc::ResetToDefault()
{
  OnNewDocument();
  DeleteContents();
  // DeleteContents has set the current index to -1, so selecting index 0 counts as a change and
  // updates the views.
  SelectFilter(AddFilter("MyFilter 1"));
}

int CFilterBuilderDoc::GetGraphColumns()
{
  CFilter* pFilter = GetFilter();
  if (!pFilter) return 0;
  pFilter->Layout();
  // Columns count from 0, so the highest one plus one is their number. Layout runs first because
  // it may be out of date after an edit.
  return pFilter->m_nMaxColumn + 1;
}

int CFilterBuilderDoc::GetGraphRows()
{
  CFilter* pFilter = GetFilter();
  if (!pFilter) return 0;
  pFilter->Layout();
  return pFilter->m_nDepth;
}

CString CFilterBuilderDoc::MakeNewName() const
{
  // Takes the lowest free number: with "MyFilter 1" and "MyFilter 3" present it returns "MyFilter
  // 2".
  for (int n = 1;; ++n) {
    CString strName;
    strName.Format("MyFilter %d", n);
    if (FindFilter(strName) < 0) return strName;
  }
}

namespace {

// What went wrong, in words that fit the store's message (which names the file itself).
CString ExceptionText(CException* e)
{
  CString strText = "the file cannot be read";
  if (auto* pArchive = dynamic_cast<CArchiveException*>(e)) {
    switch (pArchive->m_cause) {
      case CArchiveException::endOfFile:
        strText = "it ends too early";
        break;
      case CArchiveException::badIndex:
      case CArchiveException::badClass:
        strText = "an unknown object";
        break;
      case CArchiveException::badSchema:
        strText = "an object of an unknown version";
        break;
      default:
        strText = "unreadable data";
        break;
    }
  } else if (auto* pFile = dynamic_cast<CFileException*>(e)) {
    if (pFile->m_cause == CFileException::endOfFile) strText = "it ends too early";
  } else if (dynamic_cast<CMemoryException*>(e)) {
    strText = "out of memory";
  }
  // The exception was caught by pointer and must be released here, after its cause has been read.
  e->Delete();
  return strText;
}

// The reason's words in the message.
CString DescribeFault(const FilterStoreFault& fault)
{
  struct FaultText {
    FilterStoreError error;
    LPCSTR lpszFormat;  // %d the filter, %s the detail
  };
  static const FaultText kTexts[] = {
    {FilterStoreError::unreadable, "%s"},
    {FilterStoreError::dataAfterEnd, "data after the end"},
    {FilterStoreError::badFilter, "filter %d: %s"},
  };
  // Stays empty when no row matches the fault, which LoadStore takes as success.
  CString strText;
  for (const FaultText& t : kTexts) {
    if (t.error != fault.error) continue;
    if (fault.error == FilterStoreError::badFilter)
      strText.Format(t.lpszFormat, fault.nFilter, (LPCSTR)fault.strDetail);
    else if (fault.error == FilterStoreError::unreadable)
      strText.Format(t.lpszFormat, (LPCSTR)fault.strDetail);
    else
      strText = t.lpszFormat;
  }
  return strText;
}

}  // namespace

FilterStoreFault CFilterBuilderDoc::ReadStore(LPCSTR lpszPath)
{
  using E = FilterStoreError;
  try {
    CFile file;
    if (!file.Open(lpszPath, CFile::modeRead))
      AfxThrowFileException(CFileException::fileNotFound, -1, lpszPath);
    CArchive ar(&file, CArchive::load, 4096);
    // This inner block catches while the archive still exists, so the position reached can be
    // reported; the outer one has no position and gives 0.
    try {
      Serialize(ar);
    } catch (CException* e) {
      return {E::unreadable, LONGLONG(ar.GetLoadPosition()), 0, ExceptionText(e)};
    }
    if (!ar.IsBufferEmpty() || file.GetPosition() != file.GetLength())
      return {E::dataAfterEnd, LONGLONG(ar.GetLoadPosition()), 0, ""};
    ar.Close();
    file.Close();
  } catch (CException* e) {
    return {E::unreadable, 0, 0, ExceptionText(e)};
  }
  for (int i = 0; i < GetCount(); ++i) {
    // A file that reads well can still hold an unusable filter. The first failure is reported
    // counting from 1, so index 2 is named as filter 3.
    const CString strCheck = m_filters[size_t(i)]->Check();
    if (!strCheck.IsEmpty()) return {E::badFilter, 0, i + 1, strCheck};
  }
  return {};
}

BOOL CFilterBuilderDoc::LoadStore(LPCSTR lpszPath, BOOL bQuiet)
{
  m_strLoadError.Empty();
  m_loadFault = FilterStoreFault();
  if (!FileExists(lpszPath)) {
    ResetToDefault();
    return TRUE;
  }
  m_loadFault = ReadStore(lpszPath);
  const CString strError = DescribeFault(m_loadFault);
  if (strError.IsEmpty()) {
    // A stored index outside the list is replaced by the first filter: with 3 filters, 5 becomes
    // 0. A stored -1 is kept.
    if (m_nCurrent < -1 || m_nCurrent >= GetCount()) m_nCurrent = GetCount() > 0 ? 0 : -1;
    if (GetCount() == 0) ResetToDefault();
    UpdateAllViews(nullptr);
    return TRUE;
  }
  // The damaged store stays as it was under the name ".bak"; the filters start anew.
  m_strLoadError = strError;
  const CString strBackup = CString(lpszPath) + ".bak";
  ::MoveFileExA(lpszPath, strBackup, MOVEFILE_REPLACE_EXISTING);
  // Quiet loading suppresses only the message box; the reason remains in m_strLoadError and
  // m_loadFault.
  if (!bQuiet) {
    CString strText;
    strText.Format(LoadProgramString(IDS_FILTER_STORE_DAMAGED), lpszPath, (LPCSTR)strError,
                   (LPCSTR)strBackup);
    ErrorBox(strText);
  }
  ResetToDefault();
  return FALSE;
}

BOOL CFilterBuilderDoc::SaveStore(LPCSTR lpszPath)
{
  // Written beside the store and moved over it only when complete, so a failed save leaves the
  // former store in place.
  const CString strWork = CString(lpszPath) + ".new";
  BOOL bOk = FALSE;
  try {
    CFile file;
    if (file.Open(strWork, CFile::modeCreate | CFile::modeReadWrite)) {
      CArchive ar(&file, CArchive::store, 4096);
      Serialize(ar);
      // Closing writes out what is still buffered and can itself fail, so it belongs inside the
      // try and before bOk is set.
      ar.Close();
      file.Close();
      bOk = TRUE;
    }
  } catch (CException* e) {
    e->Delete();
  }
  if (bOk) bOk = ::MoveFileExA(strWork, lpszPath, MOVEFILE_REPLACE_EXISTING);
  if (!bOk) {
    ::DeleteFileA(strWork);
    CString strText;
    strText.Format(LoadProgramString(IDS_FILTER_STORE_NOT_WRITTEN), lpszPath);
    ErrorBox(strText);
  }
  return bOk;
}
