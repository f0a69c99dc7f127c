/*
 * Registers and removes window classes, with the caller's name string serving as the record of
 * whether a class is registered.
 */
#include "ui/CustomClass.h"

#include "ui/MessageBoxes.h"

BOOL RegisterCustomClass(CString& strName, UINT nNameId, UINT nStyle, WNDPROC pfnProc, LPCSTR lpszCursor,
                         HBRUSH hbrBackground)
{
  if (!strName.IsEmpty()) return TRUE;
  CString strLoaded = LoadProgramString(nNameId);
  if (strLoaded.IsEmpty()) return FALSE;
  WNDCLASSA wc = {};
  wc.style = nStyle;
  wc.lpfnWndProc = pfnProc;
  wc.hInstance = OrvaGetInstanceHandle();
  wc.hCursor = LoadCursorA(nullptr, lpszCursor);
  wc.hbrBackground = hbrBackground;
  wc.lpszClassName = strLoaded;
  if (!RegisterClassA(&wc)) return FALSE;
  // Set only after registration succeeded, because a nonempty name makes later calls return TRUE
  // at once.
  strName = strLoaded;
  return TRUE;
}

void UnregisterCustomClass(CString& strName)
{
  if (strName.IsEmpty()) return;
  UnregisterClassA(strName, OrvaGetInstanceHandle());
  strName.Empty();
}
