/*
 * Records path and flags once the base open succeeds; closing resets all but the flags.
 */
#include "core/BufFile.h"

IMPLEMENT_DYNCREATE(CBufFile, CFile)

BOOL CBufFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
  if (!CFile::Open(lpszFileName, nOpenFlags, pError)) return FALSE;
  // Qualified, since the override would just return m_strPath.
  m_strPath = CFile::GetFilePath();
  m_bOpen = TRUE;
  // Without modeCreate, reopening with these flags does not truncate the file.
  m_nFlags = nOpenFlags & ~(UINT)modeCreate;
  return TRUE;
}

void CBufFile::Close()
{
  CException* pCaught = nullptr;
  if (m_bOpen || m_strPath.IsEmpty()) {
    try {
      CFile::Close();
    } catch (CException* e) {
      pCaught = e;
    }
  }
  m_strPath.Empty();
  m_bOpen = FALSE;
  if (pCaught) throw pCaught;
}
