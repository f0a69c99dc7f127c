// Case rules of Windows-1252 text, and the C runtime's case-insensitive comparisons built on them.
#pragma once

#include "platform/base/WinTypes.h"

BYTE OrvaToUpper1252(BYTE c);
BYTE OrvaToLower1252(BYTE c);
// strcmp-like comparison with both strings folded to lower case.
int OrvaCompareNoCase(LPCSTR a, LPCSTR b);
int OrvaCompareNoCaseN(LPCSTR a, LPCSTR b, size_t nCount);

int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t nCount);
int _mbsicmp(const unsigned char* a, const unsigned char* b);
char* _strupr(char* s);
char* _strlwr(char* s);
