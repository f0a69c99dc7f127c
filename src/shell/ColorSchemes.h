// The colour scheme file "orvawin.clr": the scheme count, the names, then one colour array per name,
// in the framework's archive encoding (little-endian; counts of 16 bits widened to 32 behind
// 0xFFFF, names with a length of 8, 16 or 32 bits).
#pragma once

#include "platform/afx/String.h"
#include "platform/base/WinTypes.h"

#include <vector>

struct CColorScheme {
  CString strName;
  std::vector<COLORREF> colors;  // as stored: usually eight
};

// The file's bytes for the schemes.
std::vector<BYTE> MakeColorSchemeBytes(const std::vector<CColorScheme>& schemes);
// FALSE, with the list empty, when the bytes are short, a count or length runs past their end, or
// anything follows the last array.
BOOL ParseColorSchemes(const BYTE* pData, size_t nSize, std::vector<CColorScheme>& schemes);
