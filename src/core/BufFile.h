// CBufFile: a framework file that remembers its full path and open flags.
#pragma once

#include "platform/afx/File.h"

class CBufFile : public CFile {
  DECLARE_DYNCREATE(CBufFile)

 public:
  CBufFile() = default;

  BOOL Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;
  // Closes when open (or without a path); a failure is thrown again after the object is reset.
  void Close() override;
  void SetFilePath(LPCSTR lpszNewName) override { m_strPath = lpszNewName; }
  CString GetFilePath() const override { return m_strPath; }
  UINT GetOpenFlags() const { return m_nFlags; }
  BOOL IsOpen() const { return m_bOpen; }

 private:
  CString m_strPath;
  UINT m_nFlags = 0;
  BOOL m_bOpen = FALSE;
};
