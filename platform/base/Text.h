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

// UTF-8 in byte strings: names from the file system are UTF-8, the program's own texts Windows-1252.
// A string is taken as UTF-8 when its bytes are valid UTF-8 and hold at least one multi-byte
// character; otherwise every byte is one Windows-1252 character.
bool OrvaIsUtf8Text(LPCSTR s, int len);
// Length in bytes of the valid UTF-8 character at s (1 for ASCII), 0 when the bytes there are not one;
// its code point in *pCode when asked.
int OrvaUtf8CharLength(LPCSTR s, int len, DWORD* pCode = nullptr);
// The character boundary after or before byte position pos of the text: one character of UTF-8 text,
// one byte of other text.
int OrvaNextCharPos(LPCSTR s, int len, int pos);
int OrvaPrevCharPos(LPCSTR s, int len, int pos);
