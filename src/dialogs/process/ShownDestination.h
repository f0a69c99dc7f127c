// CShownDestination: while a run writes a file that a wave window shows, the window keeps its file
// open (not parked), so that it takes the new contents afterwards: a parked file that another handle
// changed is refused on reopening.
#pragma once

#include "platform/base/WinTypes.h"

class CWaveWnd;

class CShownDestination {
 public:
  explicit CShownDestination(LPCSTR lpszPath);
  ~CShownDestination();
  CShownDestination(const CShownDestination&) = delete;
  CShownDestination& operator=(const CShownDestination&) = delete;

  CWaveWnd* GetWindow() const { return m_pWave; }

 private:
  CWaveWnd* m_pWave = nullptr;
  BOOL m_bParking = FALSE;
  BOOL m_bSummary = FALSE;
};
