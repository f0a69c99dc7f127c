/*
 * Folds the case of single bytes by fixed Windows-1252 rules, and builds the comparisons and
 * in-place conversions on that one pair of functions. The other half decodes one UTF-8 character
 * at a time. The text test runs that decoder over the whole string, and the cursor steps ask the
 * test first, so one valid-looking sequence in Windows-1252 text does not move the cursor by more
 * than a byte.
 */
#include "platform/base/Text.h"

BYTE OrvaToUpper1252(BYTE c)
{
  if (c >= 'a' && c <= 'z') return (BYTE)(c - 32);
  // 0xF7, the division sign, sits among the letters without a case partner. 0xFF has its partner
  // outside the 32-step pattern and is handled below.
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
    // Folding goes to lower case, so '_' (0x5F) sorts before every letter.
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
  return 0;
}

int OrvaCompareNoCase(LPCSTR a, LPCSTR b)
{
  // The largest count leaves the terminating zero as the only end.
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

int OrvaUtf8CharLength(LPCSTR s, int len, DWORD* pCode)
{
  if (len <= 0) return 0;
  BYTE b = BYTE(s[0]);
  if (b < 0x80) {
    if (pCode) *pCode = b;
    return 1;
  }
  int n = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
  if (n == 0 || n > len) return 0;
  // Keeps the lead byte's payload: E2 82 AC starts with 2, then becomes 0x82, then 0x20AC.
  DWORD code = b & (0x7F >> n);
  for (int i = 1; i < n; ++i) {
    BYTE c = BYTE(s[i]);
    if ((c & 0xC0) != 0x80) return 0;
    code = (code << 6) | (c & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  static const DWORD kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[n] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  if (pCode) *pCode = code;
  return n;
}

bool OrvaIsUtf8Text(LPCSTR s, int len)
{
  bool wide = false;
  for (int i = 0; i < len;) {
    if (BYTE(s[i]) < 0x80) {
      ++i;
      continue;
    }
    int n = OrvaUtf8CharLength(s + i, len - i);
    if (n == 0) return false;
    wide = true;
    i += n;
  }
  return wide;
}

int OrvaNextCharPos(LPCSTR s, int len, int pos)
{
  if (pos >= len) return len;
  // An ASCII byte is one character under either reading, which saves scanning the whole text.
  if (BYTE(s[pos]) < 0x80 || !OrvaIsUtf8Text(s, len)) return pos + 1;
  int n = OrvaUtf8CharLength(s + pos, len - pos);
  return pos + (n > 0 ? n : 1);
}

int OrvaPrevCharPos(LPCSTR s, int len, int pos)
{
  if (pos <= 0) return 0;
  pos = pos > len ? len : pos;
  if (BYTE(s[pos - 1]) < 0x80 || !OrvaIsUtf8Text(s, len)) return pos - 1;
  // The text is valid UTF-8 here, so stepping back over continuation bytes ends on a lead byte.
  int p = pos - 1;
  while (p > 0 && (BYTE(s[p]) & 0xC0) == 0x80) --p;
  return p;
}
