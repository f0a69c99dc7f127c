/*
 * Turns a list of named colour arrays into the bytes of the scheme file and back. The writer puts
 * the names first and the arrays behind them in the same order, so the reader can pair name and
 * array only by index. Reading goes through a cursor that checks the bytes left before it takes
 * any, and the first failure ends the parse. The caller's list is filled only after the whole
 * input has been used up.
 */
#include "shell/ColorSchemes.h"

namespace {

void Put16(std::vector<BYTE>& out, unsigned v)
{
  out.push_back(BYTE(v));
  out.push_back(BYTE(v >> 8));
}

void Put32(std::vector<BYTE>& out, DWORD v)
{
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// 0xFFFF is the marker for a wide count, so 65534 still takes two bytes while 65535 takes six: FF
// FF, then FF FF 00 00.
void PutCount(std::vector<BYTE>& out, size_t n)
{
  if (n < 0xFFFF) {
    Put16(out, unsigned(n));
  } else {
    Put16(out, 0xFFFF);
    Put32(out, DWORD(n));
  }
}

class CReader {
 public:
  CReader(const BYTE* p, size_t n) : m_p(p), m_n(n) {}
  size_t Left() const { return m_n - m_pos; }
  bool Get8(DWORD& v)
  {
    if (Left() < 1) return false;
    v = m_p[m_pos++];
    return true;
  }
  bool Get16(DWORD& v)
  {
    if (Left() < 2) return false;
    v = DWORD(m_p[m_pos]) | DWORD(m_p[m_pos + 1]) << 8;
    m_pos += 2;
    return true;
  }
  bool Get32(DWORD& v)
  {
    DWORD lo = 0, hi = 0;
    if (!Get16(lo) || !Get16(hi)) return false;
    v = lo | hi << 16;
    return true;
  }
  // A count of items each at least nItemSize bytes long; no count beyond what the bytes can hold.
  bool GetCount(DWORD& n, size_t nItemSize)
  {
    if (!Get16(n)) return false;
    if (n == 0xFFFF && !Get32(n)) return false;
    // Dividing avoids the overflow that n * nItemSize could bring, and the limit keeps a damaged
    // count from causing a huge allocation: with 10 bytes left and items of 4, at most 2 pass.
    return n <= Left() / nItemSize;
  }
  bool GetText(CString& s)
  {
    DWORD n = 0;
    if (!Get8(n)) return false;
    if (n == 0xFF) {
      if (!Get16(n)) return false;
      // 0xFFFE marks wide text, which this file never holds.
      if (n == 0xFFFE) return false;
      if (n == 0xFFFF && !Get32(n)) return false;
    }
    if (n > Left()) return false;
    s = CString(reinterpret_cast<const char*>(m_p + m_pos), int(n));
    m_pos += n;
    return true;
  }

 private:
  const BYTE* m_p;
  size_t m_n;
  size_t m_pos = 0;
};

}  // namespace

std::vector<BYTE> MakeColorSchemeBytes(const std::vector<CColorScheme>& schemes)
{
  std::vector<BYTE> out;
  PutCount(out, schemes.size());
  for (const CColorScheme& scheme : schemes) {
    const size_t n = size_t(scheme.strName.GetLength());
    if (n < 255) {
      out.push_back(BYTE(n));
    } else if (n < 0xFFFE) {
      // 255 itself needs this form, because a single FF byte announces a longer length: it is
      // stored as FF FF 00.
      out.push_back(0xFF);
      Put16(out, unsigned(n));
    } else {
      out.push_back(0xFF);
      Put16(out, 0xFFFF);
      Put32(out, DWORD(n));
    }
    const char* psz = scheme.strName;
    out.insert(out.end(), psz, psz + n);
  }
  for (const CColorScheme& scheme : schemes) {
    PutCount(out, scheme.colors.size());
    for (COLORREF c : scheme.colors) Put32(out, c);
  }
  return out;
}

BOOL ParseColorSchemes(const BYTE* pData, size_t nSize, std::vector<CColorScheme>& schemes)
{
  schemes.clear();
  CReader in(pData, nSize);
  DWORD nCount = 0;
  // Each scheme takes at least a length byte and an array count.
  std::vector<CColorScheme> read;
  bool bOk = in.GetCount(nCount, 3);
  if (bOk) read.resize(nCount);
  for (DWORD i = 0; bOk && i < nCount; ++i) bOk = in.GetText(read[i].strName);
  for (DWORD i = 0; bOk && i < nCount; ++i) {
    DWORD nColors = 0;
    bOk = in.GetCount(nColors, 4);
    for (DWORD k = 0; bOk && k < nColors; ++k) {
      DWORD c = 0;
      bOk = in.Get32(c);
      // The top byte of a stored colour is dropped, so comparisons with plain RGB values work.
      read[i].colors.push_back(c & 0x00FFFFFF);
    }
  }
  if (!bOk || in.Left() != 0) return FALSE;
  schemes = std::move(read);
  return TRUE;
}
