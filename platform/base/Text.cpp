#include "platform/base/Text.h"

BYTE OrvaToUpper1252(BYTE c)
{
  if (c >= 'a' && c <= 'z') return (BYTE)(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return (BYTE)(c - 32);
  switch (c) {
    case 0x9A:
      return 0x8A;
    case 0x9C:
      return 0x8C;
    case 0x9E:
      return 0x8E;
    case 0xFF:
      return 0x9F;
    default:
      return c;
  }
}

BYTE OrvaToLower1252(BYTE c)
{
  if (c >= 'A' && c <= 'Z') return (BYTE)(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return (BYTE)(c + 32);
  switch (c) {
    case 0x8A:
      return 0x9A;
    case 0x8C:
      return 0x9C;
    case 0x8E:
      return 0x9E;
    case 0x9F:
      return 0xFF;
    default:
      return c;
  }
}

int OrvaCompareNoCaseN(LPCSTR a, LPCSTR b, size_t nCount)
{
  for (size_t i = 0; i < nCount; ++i) {
    BYTE ca = OrvaToLower1252((BYTE)a[i]);
    BYTE cb = OrvaToLower1252((BYTE)b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
  return 0;
}

int OrvaCompareNoCase(LPCSTR a, LPCSTR b)
{
  return OrvaCompareNoCaseN(a, b, (size_t)-1);
}

int _stricmp(const char* a, const char* b)
{
  return OrvaCompareNoCase(a, b);
}

int _strnicmp(const char* a, const char* b, size_t nCount)
{
  return OrvaCompareNoCaseN(a, b, nCount);
}

int _mbsicmp(const unsigned char* a, const unsigned char* b)
{
  return OrvaCompareNoCase((LPCSTR)a, (LPCSTR)b);
}

char* _strupr(char* s)
{
  for (char* p = s; *p; ++p) *p = (char)OrvaToUpper1252((BYTE)*p);
  return s;
}

char* _strlwr(char* s)
{
  for (char* p = s; *p; ++p) *p = (char)OrvaToLower1252((BYTE)*p);
  return s;
}
