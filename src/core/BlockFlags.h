// CBlockFlags: a flag per block, a bit each, for the blocks of a long file's summary (a 120-minute file
// has over a million). The flags lie in a block fresh from the system, so that a long file's clear flags
// cost no writes. Once all are set (a summary built whole) they take no memory until one is cleared.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/ZeroedArray.h"

class CBlockFlags {
 public:
  size_t size() const { return m_nSize; }
  // New flags are clear.
  void Resize(size_t n);
  bool Get(size_t i) const { return m_bAll || ((m_words[i / 64] >> (i % 64)) & 1); }
  void Set(size_t i)
  {
    if (!m_bAll) m_words[i / 64] |= uint64_t(1) << (i % 64);
  }
  void Clear(size_t i)
  {
    if (m_bAll) Unfold();
    m_words[i / 64] &= ~(uint64_t(1) << (i % 64));
  }
  // Sets every flag and lets the words go.
  void SetAll();
  // TRUE when flags [nFirst, nEnd) are all set (an empty range is).
  bool AllSet(size_t nFirst, size_t nEnd) const { return FirstClear(nFirst, nEnd) == nEnd; }
  // The first clear flag in [nFirst, nEnd), nEnd when there is none.
  size_t FirstClear(size_t nFirst, size_t nEnd) const;

 private:
  // Gives the flags, all set, their words again.
  void Unfold();

  CZeroedArray<uint64_t> m_words;  // empty while m_bAll
  size_t m_nSize = 0;
  bool m_bAll = false;
};
