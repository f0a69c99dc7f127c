// Bitmap resources of the program with the standard greys mapped to the current system colours:
// black -> button text, dark grey -> button shadow, light grey -> button face, white -> highlight.
#pragma once

#include "platform/afxwin/GdiObject.h"

// A new bitmap made from the bitmap resource, colours mapped; NULL when there is no such resource.
HBITMAP AfxLoadSysColorBitmap(HINSTANCE hInst, LPCSTR lpszName);
// Attaches the mapped bitmap of the resource (name or MAKEINTRESOURCE id) to pBitmap; FALSE when the
// resource is missing (pBitmap is then left empty).
BOOL LoadSysColorBitmap(CBitmap* pBitmap, LPCSTR lpszName);
inline BOOL LoadSysColorBitmap(CBitmap* pBitmap, UINT nID)
{
  return LoadSysColorBitmap(pBitmap, MAKEINTRESOURCE(nID));
}
// A plain load of the program's bitmap resource (no mapping); NULL when missing.
HBITMAP LoadProgramBitmap(LPCSTR lpszName);
inline HBITMAP LoadProgramBitmap(UINT nID)
{
  return LoadProgramBitmap(MAKEINTRESOURCE(nID));
}
// Width and height of a bitmap (0, 0 for none).
SIZE GetBitmapSize(HBITMAP hBitmap);
