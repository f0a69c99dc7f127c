/*
 * Implements CString on top of one std::string, plus the formatting behind its Format members.
 * Typed arguments go through OrvaFormatString, which parses the format itself and hands snprintf
 * one conversion at a time, while FormatV rewrites the length modifiers and passes the whole
 * va_list to vsnprintf. Members that take positions clamp or reject those out of range first,
 * where substr, insert and erase would throw. Positions and lengths count bytes, and failed
 * searches return -1.
 */
#include "platform/afx/String.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/base/Resource.h"
#include "platform/base/Text.h"

namespace {

bool IsSpace(char c)
{
  // The range from tab to carriage return covers codes 9 to 13. No locale is involved, so bytes
  // above 127 are not spaces.
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// Appends one conversion formatted by snprintf.
template <class V>
void AppendPrintf(std::string& out, const std::string& spec, V value)
{
  char small[128];
  int n = std::snprintf(small, sizeof(small), spec.c_str(), value);
  if (n < 0) return;
  // snprintf returns the full length without the terminator: 127 characters still fit in small,
  // while 128 need the second pass with a buffer of 129.
  if ((size_t)n < sizeof(small)) {
    // Appending by count keeps a zero byte that %c may have produced.
    out.append(small, (size_t)n);
    return;
  }
  std::vector<char> big((size_t)n + 1);
  std::snprintf(big.data(), big.size(), spec.c_str(), value);
  out.append(big.data(), (size_t)n);
}

// The format with MSVC's length modifiers turned into C99 ones for a va_list of Windows-typed values.
std::string TranslateForVaList(LPCSTR f)
{
  std::string out;
  for (const char* p = f; *p; ++p) {
    out += *p;
    if (*p != '%') continue;
    ++p;
    while (*p && std::strchr("-+ #0123456789.*", *p)) out += *p++;
    if (!*p) break;
    // "%I64d" becomes "%lld" here, while "%I32d" below loses its modifier and becomes "%d".
    if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
      out += "ll";
      p += 3;
    } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
      p += 3;
    } else if (p[0] == 'l' && p[1] != 'l' && p[1] && std::strchr("diouxX", p[1])) {
      // "%5ld" becomes "%5d", so vsnprintf fetches 32 bits. The test above leaves "ll" alone, and
      // it checks p[1] for zero because strchr also finds the terminator.
      ++p;  // a Windows long is 32 bits
    }
    if (!*p) break;
    out += *p;
  }
  return out;
}

}  // namespace

OrvaFormatArg orva_detail::MakeFormatArg(const CString& s)
{
  OrvaFormatArg a;
  a.kind = OrvaFormatArg::kString;
  // The pointer is borrowed: s must stay alive and unchanged until the formatting is done.
  a.s = (LPCSTR)s;
  return a;
}

std::string OrvaFormatString(LPCSTR lpszFormat, const OrvaFormatArg* pArgs, int nArgs)
{
  std::string out;
  if (!lpszFormat) return out;
  int nNext = 0;
  auto next = [&]() -> OrvaFormatArg {
    // A format with more conversions than arguments gets integer zeros instead of reading past the
    // list.
    if (nNext < nArgs) return pArgs[nNext++];
    OrvaFormatArg zero;
    zero.kind = OrvaFormatArg::kInt;
    zero.i = 0;
    return zero;
  };
  // Lets integer conversions accept whatever type was passed: doubles lose their fraction, and
  // strings and pointers give their address.
  auto asInt = [](const OrvaFormatArg& a) -> LONGLONG {
    switch (a.kind) {
      case OrvaFormatArg::kInt:
        return a.i;
      case OrvaFormatArg::kUInt:
        return (LONGLONG)a.u;
      case OrvaFormatArg::kDouble:
        return (LONGLONG)a.d;
      default:
        return (LONGLONG)(ULONG_PTR)a.p;
    }
  };
  for (const char* p = lpszFormat; *p; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    ++p;
    if (*p == '%') {
      out += '%';
      continue;
    }
    // The conversion is rebuilt without its length modifier. The cases below add the one that
    // matches the type they really pass to snprintf.
    std::string spec = "%";
    while (*p && std::strchr("-+ #0", *p)) spec += *p++;
    if (*p == '*') {
      // The star is replaced by digits, so snprintf gets just one argument. A width of -8 yields
      // "%-8", which left-justifies as C requires.
      spec += std::to_string((int)asInt(next()));
      ++p;
    } else {
      while (*p >= '0' && *p <= '9') spec += *p++;
    }
    if (*p == '.') {
      spec += *p++;
      if (*p == '*') {
        spec += std::to_string((int)asInt(next()));
        ++p;
      } else {
        while (*p >= '0' && *p <= '9') spec += *p++;
      }
    }
    // Length: 0 default (32 bits), 1 short, 2 char, 3 64 bits.
    int length = 0;
    if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
      length = 3;
      p += 3;
    } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
      p += 3;
    } else if (p[0] == 'l' && p[1] == 'l') {
      length = 3;
      p += 2;
    } else if (p[0] == 'h' && p[1] == 'h') {
      length = 2;
      p += 2;
    } else if (*p == 'h') {
      length = 1;
      ++p;
    } else if (*p && std::strchr("lLqjztI", *p)) {
      // A single l or L keeps the 32-bit default; the other letters here select 64 bits.
      length = (*p == 'l' || *p == 'L') ? 0 : 3;
      ++p;
    }
    char conv = *p;
    // The format ended inside a conversion, which is dropped. Going on would let the loop step
    // past the terminator.
    if (!conv) break;
    switch (conv) {
      case 'd':
      case 'i': {
        LONGLONG v = asInt(next());
        // Narrowing follows the format, not the argument: an unsigned 4294967295 prints as -1 with
        // %d and as 4294967295 with %I64d, and 300 prints as 44 with %hhd.
        v = length == 3   ? v
            : length == 2 ? (LONGLONG)(signed char)v
            : length == 1 ? (LONGLONG)(SHORT)v
                          : (LONGLONG)(LONG)v;
        AppendPrintf(out, spec + "lld", (long long)v);
        break;
      }
      case 'u':
      case 'o':
      case 'x':
      case 'X': {
        ULONGLONG v = (ULONGLONG)asInt(next());
        // Cuts off the sign extension made by asInt: an int of -1 prints as ffffffff with %x and
        // as ffff with %hx.
        v = length == 3   ? v
            : length == 2 ? (ULONGLONG)(BYTE)v
            : length == 1 ? (ULONGLONG)(WORD)v
                          : (ULONGLONG)(DWORD)v;
        AppendPrintf(out, spec + "ll" + conv, (unsigned long long)v);
        break;
      }
      case 'c':
      case 'C':
        AppendPrintf(out, spec + "c", (int)(unsigned char)asInt(next()));
        break;
      case 's':
      case 'S': {
        // Only string and pointer arguments are read as text. A number, a missing argument or a
        // null pointer prints "(null)" and is never dereferenced.
        OrvaFormatArg a = next();
        const char* s =
          (a.kind == OrvaFormatArg::kString || a.kind == OrvaFormatArg::kPointer) ? a.s : nullptr;
        AppendPrintf(out, spec + "s", s ? s : "(null)");
        break;
      }
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G':
      case 'a':
      case 'A': {
        OrvaFormatArg a = next();
        // An integer argument is converted to double, so %f with 3 prints 3.000000.
        double v = a.kind == OrvaFormatArg::kDouble ? a.d : (double)asInt(a);
        AppendPrintf(out, spec + conv, v);
        break;
      }
      case 'p':
        AppendPrintf(out, spec + "p", next().p);
        break;
      case 'n':
        // Consumes its argument to keep the later ones in step, but writes nothing through it.
        next();
        break;
      default:
        // An unknown conversion is copied to the output and takes no value for itself.
        out += spec;
        out += conv;
        break;
    }
  }
  return out;
}

CString::CString(LPCSTR lpsz)
{
  // Values small enough to be a resource ID are loaded from the string table, and a failed load
  // leaves the string empty.
  if (lpsz && IS_INTRESOURCE(lpsz))
    this->LoadString((UINT)(ULONG_PTR)lpsz);
  else if (lpsz)
    m_str = lpsz;
}

CString::CString(LPCSTR lpch, int nLength)
{
  // Copies exactly nLength bytes, zero bytes included, so lpch needs no terminator.
  if (lpch && nLength > 0) m_str.assign(lpch, (size_t)nLength);
}

CString::CString(char ch, int nRepeat)
{
  if (nRepeat > 0) m_str.assign((size_t)nRepeat, ch);
}

CString& CString::operator=(LPCSTR lpsz)
{
  // Unlike the constructor, this treats every non-null value as a pointer to text, never as a
  // resource ID.
  if (lpsz)
    m_str = lpsz;  // also right when lpsz points into this string
  else
    m_str.clear();
  return *this;
}

CString& CString::operator=(char ch)
{
  m_str.assign(1, ch);
  return *this;
}

CString& CString::operator+=(const CString& s)
{
  m_str += s.m_str;
  return *this;
}

CString& CString::operator+=(LPCSTR lpsz)
{
  if (lpsz) m_str += lpsz;
  return *this;
}

CString& CString::operator+=(char ch)
{
  m_str += ch;
  return *this;
}

char CString::GetAt(int nIndex) const
{
  // Reading at or past the end gives 0, so a scan by index can stop at the terminator.
  return (nIndex >= 0 && nIndex < GetLength()) ? m_str[(size_t)nIndex] : 0;
}

void CString::SetAt(int nIndex, char ch)
{
  if (nIndex >= 0 && nIndex < GetLength()) m_str[(size_t)nIndex] = ch;
}

LPSTR CString::GetBuffer(int nMinBufLength)
{
  // Growing changes the length at once: GetBuffer(260) on "abc" makes GetLength return 260 until
  // ReleaseBuffer. The buffer never shrinks here, and the pointer lasts only until the string is
  // next changed.
  if (nMinBufLength > GetLength()) m_str.resize((size_t)nMinBufLength);
  return m_str.data();
}

LPSTR CString::GetBufferSetLength(int nNewLength)
{
  m_str.resize((size_t)std::max(nNewLength, 0));
  return m_str.data();
}

void CString::ReleaseBuffer(int nNewLength)
{
  // A negative length means up to the first zero byte, with the search bounded by the current
  // size. The minimum below means this call can shorten the string but not extend it.
  if (nNewLength < 0) nNewLength = (int)::strnlen(m_str.c_str(), m_str.size());
  m_str.resize((size_t)std::min(nNewLength, GetLength()));
}

void CString::FormatV(LPCSTR lpszFormat, va_list argList)
{
  std::string f = TranslateForVaList(lpszFormat ? lpszFormat : "");
  va_list copy;
  // The measuring pass uses up the list it reads, so it runs on a copy and leaves argList for the
  // real pass.
  va_copy(copy, argList);
  int n = std::vsnprintf(nullptr, 0, f.c_str(), copy);
  va_end(copy);
  if (n < 0) {
    m_str.clear();
    return;
  }
  // Formatting into a separate buffer lets the arguments point into this string.
  std::vector<char> buf((size_t)n + 1);
  std::vsnprintf(buf.data(), buf.size(), f.c_str(), argList);
  m_str.assign(buf.data(), (size_t)n);
}

BOOL CString::LoadString(UINT nID)
{
  std::vector<char> buf(256);
  for (;;) {
    int n = ::LoadStringA(OrvaGetInstanceHandle(), nID, buf.data(), (int)buf.size());
    if (n <= 0) {
      m_str.clear();
      return FALSE;
    }
    // A result that fills the buffer may have been cut: 254 characters are accepted from 256
    // bytes, but 255 cause a retry with 1024. Growth stops at 1048576 bytes, where the text is
    // taken as it is.
    if ((size_t)n < buf.size() - 1 || buf.size() > 65536 * 4) {
      m_str.assign(buf.data(), (size_t)n);
      return TRUE;
    }
    buf.resize(buf.size() * 4);
  }
}

int CString::Find(char ch, int nStart) const
{
  if (nStart < 0 || nStart >= GetLength()) return -1;
  size_t pos = m_str.find(ch, (size_t)nStart);
  return pos == std::string::npos ? -1 : (int)pos;
}

int CString::Find(LPCSTR lpszSub, int nStart) const
{
  // A start equal to the length is allowed here, since an empty substring matches at the end; the
  // single-character search rejects it.
  if (!lpszSub || nStart < 0 || nStart > GetLength()) return -1;
  size_t pos = m_str.find(lpszSub, (size_t)nStart);
  return pos == std::string::npos ? -1 : (int)pos;
}

int CString::ReverseFind(char ch) const
{
  size_t pos = m_str.rfind(ch);
  return pos == std::string::npos ? -1 : (int)pos;
}

int CString::FindOneOf(LPCSTR lpszCharSet) const
{
  if (!lpszCharSet || !*lpszCharSet) return -1;
  size_t pos = m_str.find_first_of(lpszCharSet);
  return pos == std::string::npos ? -1 : (int)pos;
}

CString CString::Mid(int nFirst) const
{
  // A start past the end makes this count negative, which the other overload clamps to zero.
  return Mid(nFirst, GetLength() - std::max(nFirst, 0));
}

CString CString::Mid(int nFirst, int nCount) const
{
  // The start is clamped first because the count's limit depends on it: on "hello", Mid(3, 10)
  // gives "lo" and Mid(-2, 3) gives "hel".
  nFirst = std::clamp(nFirst, 0, GetLength());
  nCount = std::clamp(nCount, 0, GetLength() - nFirst);
  return CString(m_str.substr((size_t)nFirst, (size_t)nCount));
}

CString CString::Left(int nCount) const
{
  return CString(m_str.substr(0, (size_t)std::clamp(nCount, 0, GetLength())));
}

CString CString::Right(int nCount) const
{
  nCount = std::clamp(nCount, 0, GetLength());
  return CString(m_str.substr(m_str.size() - (size_t)nCount));
}

CString CString::SpanIncluding(LPCSTR lpszCharSet) const
{
  // strspn works on the C string, so the span ends at an embedded zero byte at the latest.
  size_t n = std::strspn(m_str.c_str(), lpszCharSet ? lpszCharSet : "");
  return CString(m_str.substr(0, n));
}

CString CString::SpanExcluding(LPCSTR lpszCharSet) const
{
  size_t n = std::strcspn(m_str.c_str(), lpszCharSet ? lpszCharSet : "");
  return CString(m_str.substr(0, n));
}

void CString::MakeUpper()
{
  // The BYTE cast passes characters above 127 as 128 to 255 instead of as negative values.
  for (char& c : m_str) c = (char)OrvaToUpper1252((BYTE)c);
}

void CString::MakeLower()
{
  for (char& c : m_str) c = (char)OrvaToLower1252((BYTE)c);
}

void CString::MakeReverse()
{
  std::reverse(m_str.begin(), m_str.end());
}

void CString::TrimLeft()
{
  size_t n = 0;
  while (n < m_str.size() && IsSpace(m_str[n])) ++n;
  m_str.erase(0, n);
}

void CString::TrimLeft(char chTarget)
{
  size_t n = 0;
  while (n < m_str.size() && m_str[n] == chTarget) ++n;
  m_str.erase(0, n);
}

void CString::TrimLeft(LPCSTR lpszTargets)
{
  size_t n = lpszTargets ? m_str.find_first_not_of(lpszTargets) : 0;
  // No match means every character is a target (or the string is empty), so everything goes.
  m_str.erase(0, n == std::string::npos ? m_str.size() : n);
}

void CString::TrimRight()
{
  while (!m_str.empty() && IsSpace(m_str.back())) m_str.pop_back();
}

void CString::TrimRight(char chTarget)
{
  while (!m_str.empty() && m_str.back() == chTarget) m_str.pop_back();
}

void CString::TrimRight(LPCSTR lpszTargets)
{
  if (!lpszTargets) return;
  size_t n = m_str.find_last_not_of(lpszTargets);
  m_str.erase(n == std::string::npos ? 0 : n + 1);
}

int CString::Compare(LPCSTR lpsz) const
{
  // Null compares as an empty string. The result is normalised to -1, 0 or 1, because strcmp
  // promises only a sign.
  int r = std::strcmp(m_str.c_str(), lpsz ? lpsz : "");
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int CString::CompareNoCase(LPCSTR lpsz) const
{
  return OrvaCompareNoCase(m_str.c_str(), lpsz ? lpsz : "");
}

int CString::Replace(char chOld, char chNew)
{
  int n = 0;
  for (char& c : m_str)
    if (c == chOld) {
      c = chNew;
      ++n;
    }
  return n;
}

int CString::Replace(LPCSTR lpszOld, LPCSTR lpszNew)
{
  // An empty search text would match at every position without advancing, so it is refused.
  if (!lpszOld || !*lpszOld) return 0;
  std::string from = lpszOld;
  std::string to = lpszNew ? lpszNew : "";
  std::string out;
  int n = 0;
  size_t pos = 0;
  for (;;) {
    size_t hit = m_str.find(from, pos);
    if (hit == std::string::npos) break;
    out.append(m_str, pos, hit - pos);
    out += to;
    // The search resumes after the match in the old text, so matches don't overlap and inserted
    // text isn't searched again: replacing "aa" by "b" in "aaa" gives "ba" and returns 1.
    pos = hit + from.size();
    ++n;
  }
  if (n) {
    out.append(m_str, pos, std::string::npos);
    m_str.swap(out);
  }
  return n;
}

int CString::Remove(char ch)
{
  size_t before = m_str.size();
  m_str.erase(std::remove(m_str.begin(), m_str.end(), ch), m_str.end());
  return (int)(before - m_str.size());
}

int CString::Insert(int nIndex, char ch)
{
  nIndex = std::clamp(nIndex, 0, GetLength());
  m_str.insert((size_t)nIndex, 1, ch);
  return GetLength();
}

int CString::Insert(int nIndex, LPCSTR lpsz)
{
  nIndex = std::clamp(nIndex, 0, GetLength());
  if (lpsz) m_str.insert((size_t)nIndex, std::string(lpsz));
  return GetLength();
}

int CString::Delete(int nIndex, int nCount)
{
  // A negative index moves to 0 without reducing the count, so Delete(-2, 3) removes the first
  // three characters.
  nIndex = std::max(nIndex, 0);
  if (nCount > 0 && nIndex < GetLength())
    m_str.erase((size_t)nIndex, (size_t)std::min(nCount, GetLength() - nIndex));
  return GetLength();
}

CString operator+(const CString& a, const CString& b)
{
  return CString(a.m_str + b.m_str);
}

CString operator+(const CString& a, LPCSTR b)
{
  CString s(a);
  s += b;
  return s;
}

CString operator+(LPCSTR a, const CString& b)
{
  // Uses the LPCSTR constructor, so a resource ID on the left side loads its string.
  CString s(a);
  s += b;
  return s;
}

CString operator+(const CString& a, char b)
{
  CString s(a);
  s += b;
  return s;
}

CString operator+(char a, const CString& b)
{
  CString s(a);
  s += b;
  return s;
}
