#include "core/BlockFlags.h"

#include <algorithm>
#include <bit>

void CBlockFlags::Resize(size_t n)
{
  if (m_bAll) {
    if (n <= m_nSize) {
      m_nSize = n;
      return;
    }
    Unfold();  // the new flags come in clear
  }
  // The flags past the end in the last word are kept clear; whole words come back zeroed.
  if (n < m_nSize && n % 64) m_words[n / 64] &= (uint64_t(1) << (n % 64)) - 1;
  m_words.Resize((n + 63) / 64);
  m_nSize = n;
}

void CBlockFlags::SetAll()
{
  m_words.Adopt(nullptr, 0, 0);
  m_bAll = true;
}

void CBlockFlags::Unfold()
{
  m_bAll = false;
  m_words.Resize((m_nSize + 63) / 64);
  std::fill_n(m_words.data(), m_words.size(), ~uint64_t(0));
  if (m_nSize % 64) m_words[m_words.size() - 1] = (uint64_t(1) << (m_nSize % 64)) - 1;
}

size_t CBlockFlags::FirstClear(size_t nFirst, size_t nEnd) const
{
  nEnd = std::min(nEnd, m_nSize);
  if (m_bAll) return nEnd;
  size_t i = nFirst;
  while (i < nEnd) {
    // The clear flags of this word from i on.
    const uint64_t clear = ~m_words[i / 64] & (~uint64_t(0) << (i % 64));
    if (clear) return std::min(nEnd, i / 64 * 64 + size_t(std::countr_zero(clear)));
    i = i / 64 * 64 + 64;
  }
  return nEnd;
}
