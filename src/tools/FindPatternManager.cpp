/*
 * Holds the patterns as owned heap objects in the array and moves them to and from one archive
 * file. Load empties the array before reading, and an exception while reading sets m_bDamaged and
 * empties it again. Store refuses while that flag is set, so a library that did not read is not
 * replaced by an empty one.
 */
#include "tools/FindPatternManager.h"

#include "platform/afx/Exception.h"
#include "platform/afx/File.h"
#include "platform/base/Files.h"
#include "platform/base/ProgramFolder.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"

#include <algorithm>
#include <cstdio>

IMPLEMENT_SERIAL(CFindPatternManager, CObArray, 1)

namespace {
const UINT kNameTaken = 5345;
const UINT kDamaged = 5982;
const UINT kReadFailed = 5983;
const UINT kWriteFailed = 5984;

void PathMessage(UINT nId, LPCSTR lpszPath)
{
  CString text;
  text.Format(nId, lpszPath);
  ErrorBox(text);
}
}  // namespace

CString GetPatternLibraryPath()
{
  return CString(OrvaMakePath(OrvaGetProgramFolder().c_str(), "orvawin", "pat").c_str());
}

CFindPatternManager::~CFindPatternManager()
{
  DeleteAll();
}

void CFindPatternManager::DeleteAll()
{
  for (INT_PTR i = 0; i < GetSize(); ++i) delete GetAt(i);
  RemoveAll();
}

CFindPatternPattern* CFindPatternManager::GetPattern(int nIndex) const
{
  return nIndex >= 0 && nIndex < GetSize() ? static_cast<CFindPatternPattern*>(GetAt(nIndex)) : nullptr;
}

void CFindPatternManager::RemovePattern(int nIndex)
{
  if (CFindPatternPattern* p = GetPattern(nIndex)) {
    // The array holds bare pointers, so RemoveAt alone would leak the pattern.
    delete p;
    RemoveAt(nIndex);
  }
}

int CFindPatternManager::AddPattern(LPCSTR lpszName, const SHORT* pSamples, int nCount)
{
  for (INT_PTR i = 0; i < GetSize(); ++i)
    if (GetPattern(int(i))->m_strName.CompareNoCase(lpszName) == 0) {
      ErrorBoxId(kNameTaken);
      return -1;
    }
  auto* p = new CFindPatternPattern;
  p->m_strName = lpszName;
  // 600 samples keep their first 500, and a negative count gives an empty pattern.
  p->m_nCount = DWORD(std::clamp(nCount, 0, int(CFindPatternPattern::MAX_SAMPLES)));
  std::copy(pSamples, pSamples + p->m_nCount, p->m_samples);
  return int(Add(p));
}

BOOL CFindPatternManager::Load(LPCSTR lpszPath)
{
  DeleteAll();
  m_bDamaged = FALSE;
  if (!FileExists(lpszPath)) return TRUE;
  CFile file;
  if (!file.Open(lpszPath, CFile::modeRead | CFile::shareDenyWrite)) {
    PathMessage(kReadFailed, lpszPath);
    return FALSE;
  }
  try {
    CArchive ar(&file, CArchive::load, 4096);
    DWORD_PTR nCount = ar.ReadCount();
    // The count is checked before the loop, so a corrupt one cannot drive the reading: 500 passes,
    // 501 throws.
    if (nCount > MAX_PATTERNS) AfxThrowArchiveException(CArchiveException::badIndex);
    for (DWORD_PTR i = 0; i < nCount; ++i) {
      CObject* pObject = ar.ReadObject(RUNTIME_CLASS(CFindPatternPattern));
      // An archive can hold a null object; it counts as damage because AddPattern uses every entry
      // without a test.
      if (!pObject) AfxThrowArchiveException(CArchiveException::badClass);
      // Each pattern joins the array at once, so DeleteAll also frees those read before a later
      // failure.
      Add(pObject);
    }
  } catch (CException* e) {
    e->Delete();
    m_bDamaged = TRUE;
  }
  if (m_bDamaged) {
    DeleteAll();
    PathMessage(kDamaged, lpszPath);
    return FALSE;
  }
  return TRUE;
}

BOOL CFindPatternManager::Store(LPCSTR lpszPath)
{
  if (m_bDamaged) return FALSE;
  const CString temp = CString(lpszPath) + ".new";
  BOOL bOk = FALSE;
  try {
    CFile file;
    if (file.Open(temp, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive)) {
      CArchive ar(&file, CArchive::store, 4096);
      ar.WriteCount(DWORD_PTR(GetSize()));
      for (INT_PTR i = 0; i < GetSize(); ++i) ar.WriteObject(GetAt(i));
      // Close writes out the archive's buffer, so it must precede file.Close; a failure here
      // throws while bOk is still FALSE.
      ar.Close();
      file.Flush();
      file.Close();
      bOk = TRUE;
    }
  } catch (CException* e) {
    e->Delete();
    bOk = FALSE;
  }
  // The old library stays in place until the new file is complete and closed.
  if (bOk) bOk = MoveFileExA(temp, lpszPath, MOVEFILE_REPLACE_EXISTING);
  if (!bOk) {
    std::remove(temp);
    PathMessage(kWriteFailed, lpszPath);
  }
  return bOk;
}
