// CString: a byte string of Windows-1252 text with the MFC surface.
#pragma once

#include <cstdarg>
#include <functional>
#include <string>
#include <type_traits>

#include "platform/base/Resource.h"  // LoadString is a macro there: include it before the class

// One argument of CString::Format, taken by type so that CString, 64-bit and 32-bit values format right
// whatever the length modifiers of the format say.
struct OrvaFormatArg {
  // Tells which union member was set, and must be read before choosing one. Text and pointers are
  // borrowed, not copied.
  enum Kind { kInt, kUInt, kDouble, kString, kPointer } kind;
  union {
    LONGLONG i;
    ULONGLONG u;
    double d;
    const char* s;
    const void* p;
  };
};

class CString;

namespace orva_detail {
// As a non-template this overload wins for CString arguments, which the template below would
// reject at its static_assert.
OrvaFormatArg MakeFormatArg(const CString& s);
// Pointers to any of the three char types count as text, with const or volatile ignored; other
// pointers keep just their address.
template <class E>
OrvaFormatArg MakeFormatArgPtr(const E* p)
{
  OrvaFormatArg a;
  using B = std::remove_cv_t<E>;
  if constexpr (std::is_same_v<B, char> || std::is_same_v<B, unsigned char> ||
                std::is_same_v<B, signed char>) {
    a.kind = OrvaFormatArg::kString;
    a.s = (const char*)p;
  } else {
    a.kind = OrvaFormatArg::kPointer;
    a.p = (const void*)p;
  }
  return a;
}
// Chooses the kind at compile time from the argument's own type, so the value keeps its full width
// until the format narrows it.
template <class T>
OrvaFormatArg MakeFormatArg(const T& v)
{
  OrvaFormatArg a;
  if constexpr (std::is_array_v<T>) {
    // A string literal arrives by reference as an array, for example char const[6] for "hello",
    // and is passed on as a pointer to its first element.
    return MakeFormatArgPtr(&v[0]);
  } else if constexpr (std::is_pointer_v<T>) {
    return MakeFormatArgPtr(v);
  } else if constexpr (std::is_null_pointer_v<T>) {
    a.kind = OrvaFormatArg::kPointer;
    a.p = nullptr;
  } else if constexpr (std::is_same_v<T, bool>) {
    a.kind = OrvaFormatArg::kInt;
    a.i = v ? 1 : 0;
  } else if constexpr (std::is_enum_v<T>) {
    a.kind = OrvaFormatArg::kInt;
    a.i = (LONGLONG)v;
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    a.kind = OrvaFormatArg::kInt;
    a.i = v;
  } else if constexpr (std::is_integral_v<T>) {
    a.kind = OrvaFormatArg::kUInt;
    a.u = v;
  } else {
    // Class types other than CString stop the build here, where a C variadic call might have
    // accepted them.
    static_assert(std::is_floating_point_v<T>, "CString::Format takes numbers, strings and pointers");
    a.kind = OrvaFormatArg::kDouble;
    a.d = (double)v;
  }
  return a;
}
}  // namespace orva_detail

// printf formatting of typed arguments: %d and %ld take 32 bits as on Windows, %I64d and %lld 64 bits.
std::string OrvaFormatString(LPCSTR lpszFormat, const OrvaFormatArg* pArgs, int nArgs);

// Holds its text by count, so it can contain zero bytes, which GetLength includes. Members that
// work on C strings, such as Compare and the Span functions, stop at the first one. LPCSTR
// parameters are tested for null before they are read.
class CString {
 public:
  CString() = default;
  CString(const CString& other) = default;
  CString(CString&& other) noexcept = default;
  CString(LPCSTR lpsz);  // a MAKEINTRESOURCE value loads that string
  CString(LPCSTR lpch, int nLength);
  // Takes byte buffers without a cast at the call; it delegates to the LPCSTR constructor, so null
  // and resource IDs behave the same.
  CString(const unsigned char* lpsz) : CString((LPCSTR)lpsz) {}
  CString(char ch, int nRepeat = 1);
  // Copies the whole std::string, including any zero bytes.
  CString(const std::string& s) : m_str(s) {}

  CString& operator=(const CString& other) = default;
  CString& operator=(CString&& other) noexcept = default;
  CString& operator=(LPCSTR lpsz);
  CString& operator=(const unsigned char* lpsz) { return *this = (LPCSTR)lpsz; }
  CString& operator=(char ch);

  CString& operator+=(const CString& s);
  CString& operator+=(LPCSTR lpsz);
  CString& operator+=(char ch);

  int GetLength() const { return (int)m_str.size(); }
  BOOL IsEmpty() const { return m_str.empty(); }
  void Empty() { m_str.clear(); }
  char GetAt(int nIndex) const;
  void SetAt(int nIndex, char ch);
  char operator[](int nIndex) const { return GetAt(nIndex); }
  // The pointer belongs to this string and becomes invalid when the string is changed or
  // destroyed.
  operator LPCSTR() const { return m_str.c_str(); }
  const std::string& str() const { return m_str; }

  // A writable buffer of at least nMinBufLength characters; ReleaseBuffer fixes the length (-1: up to the
  // first zero byte).
  LPSTR GetBuffer(int nMinBufLength);
  // Sets the length exactly, up or down; a negative value counts as 0.
  LPSTR GetBufferSetLength(int nNewLength);
  void ReleaseBuffer(int nNewLength = -1);
  void FreeExtra() { m_str.shrink_to_fit(); }
  // Asking for 0 never grows the buffer. UnlockBuffer does nothing, so text shortened while locked
  // keeps its old length.
  LPSTR LockBuffer() { return GetBuffer(0); }
  void UnlockBuffer() {}

  template <class... Args>
  void Format(LPCSTR lpszFormat, const Args&... args)
  {
    // The extra element avoids an array of size zero when there are no arguments.
    OrvaFormatArg list[sizeof...(Args) + 1] = {orva_detail::MakeFormatArg(args)...};
    // The result is complete before m_str is replaced, so the string may be its own argument, as
    // in s.Format("%s!", s).
    m_str = OrvaFormatString(lpszFormat, list, (int)sizeof...(Args));
  }
  template <class... Args>
  void Format(UINT nFormatID, const Args&... args)
  {
    CString strFormat;
    // A failed load leaves the format empty, and the result is then an empty string.
    strFormat.LoadString(nFormatID);
    Format((LPCSTR)strFormat, args...);
  }
  template <class... Args>
  void AppendFormat(LPCSTR lpszFormat, const Args&... args)
  {
    // The temporary keeps this string unchanged while its own text may still be in use as an
    // argument.
    CString s;
    s.Format(lpszFormat, args...);
    m_str += s.m_str;
  }
  // For a va_list of C callers; 'l' means 32 bits here too.
  void FormatV(LPCSTR lpszFormat, va_list argList);
  BOOL LoadString(UINT nID);

  int Find(char ch) const { return Find(ch, 0); }
  int Find(char ch, int nStart) const;
  int Find(LPCSTR lpszSub) const { return Find(lpszSub, 0); }
  int Find(LPCSTR lpszSub, int nStart) const;
  int ReverseFind(char ch) const;
  int FindOneOf(LPCSTR lpszCharSet) const;

  CString Mid(int nFirst) const;
  CString Mid(int nFirst, int nCount) const;
  CString Left(int nCount) const;
  CString Right(int nCount) const;
  CString SpanIncluding(LPCSTR lpszCharSet) const;
  CString SpanExcluding(LPCSTR lpszCharSet) const;

  void MakeUpper();
  void MakeLower();
  void MakeReverse();
  void TrimLeft();
  void TrimLeft(char chTarget);
  void TrimLeft(LPCSTR lpszTargets);
  void TrimRight();
  void TrimRight(char chTarget);
  void TrimRight(LPCSTR lpszTargets);
  void Trim()
  {
    // Either order gives the same text; trimming the right end first leaves fewer bytes for
    // TrimLeft to move.
    TrimRight();
    TrimLeft();
  }

  int Compare(LPCSTR lpsz) const;
  int CompareNoCase(LPCSTR lpsz) const;
  // Collation uses no locale: the order is that of Compare, by unsigned byte value, so accented
  // letters sort after all ASCII ones.
  int Collate(LPCSTR lpsz) const { return Compare(lpsz); }
  int CollateNoCase(LPCSTR lpsz) const { return CompareNoCase(lpsz); }

  int Replace(char chOld, char chNew);
  int Replace(LPCSTR lpszOld, LPCSTR lpszNew);
  int Remove(char ch);
  // Both Insert overloads clamp the index to the string and return the new length, as Delete does.
  int Insert(int nIndex, char ch);
  int Insert(int nIndex, LPCSTR lpsz);
  int Delete(int nIndex, int nCount = 1);

  friend CString operator+(const CString& a, const CString& b);
  friend CString operator+(const CString& a, LPCSTR b);
  friend CString operator+(LPCSTR a, const CString& b);
  friend CString operator+(const CString& a, char b);
  friend CString operator+(char a, const CString& b);

 private:
  std::string m_str;
};

// The comparison operators all rest on Compare, so they are case-sensitive and treat a null LPCSTR
// as an empty string. The LPCSTR overloads are needed because CString converts to LPCSTR
// implicitly, and comparing the pointers themselves would otherwise compete as a candidate.
inline bool operator==(const CString& a, const CString& b)
{
  return a.Compare(b) == 0;
}
inline bool operator==(const CString& a, LPCSTR b)
{
  return a.Compare(b) == 0;
}
inline bool operator==(LPCSTR a, const CString& b)
{
  return b.Compare(a) == 0;
}
inline bool operator!=(const CString& a, const CString& b)
{
  return a.Compare(b) != 0;
}
inline bool operator!=(const CString& a, LPCSTR b)
{
  return a.Compare(b) != 0;
}
inline bool operator!=(LPCSTR a, const CString& b)
{
  return b.Compare(a) != 0;
}
inline bool operator<(const CString& a, const CString& b)
{
  return a.Compare(b) < 0;
}
inline bool operator<(const CString& a, LPCSTR b)
{
  return a.Compare(b) < 0;
}
// The operands are swapped to call Compare on the CString, so the test is reversed too: "abc" < b
// with b holding "abd" asks whether b.Compare("abc"), which is 1, is above 0.
inline bool operator<(LPCSTR a, const CString& b)
{
  return b.Compare(a) > 0;
}
inline bool operator>(const CString& a, const CString& b)
{
  return a.Compare(b) > 0;
}
inline bool operator>(const CString& a, LPCSTR b)
{
  return a.Compare(b) > 0;
}
inline bool operator>(LPCSTR a, const CString& b)
{
  return b.Compare(a) < 0;
}
inline bool operator<=(const CString& a, const CString& b)
{
  return a.Compare(b) <= 0;
}
inline bool operator<=(const CString& a, LPCSTR b)
{
  return a.Compare(b) <= 0;
}
// Swapping the operands turns <= into >=, not into >, so equal strings still pass.
inline bool operator<=(LPCSTR a, const CString& b)
{
  return b.Compare(a) >= 0;
}
inline bool operator>=(const CString& a, const CString& b)
{
  return a.Compare(b) >= 0;
}
inline bool operator>=(const CString& a, LPCSTR b)
{
  return a.Compare(b) >= 0;
}
inline bool operator>=(LPCSTR a, const CString& b)
{
  return b.Compare(a) <= 0;
}

template <>
struct std::hash<CString> {
  size_t operator()(const CString& s) const { return std::hash<std::string>()(s.str()); }
};
