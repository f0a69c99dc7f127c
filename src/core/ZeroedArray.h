// CZeroedArray: a growable array whose new elements are zero, in blocks fresh from the system.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/base/Memory.h"

// A fresh block comes zeroed from the system, so its
// pages are not touched until used: a long file's summary costs the opening thread nothing. A long
// file's arrays lie on large pages where the system has them, so reading a stored summary into them
// does not fault a page per 4 KB.
template <class T>
class CZeroedArray {
 public:
  CZeroedArray() = default;
  ~CZeroedArray()
  {
    if (m_p) VirtualFree(m_p, 0, MEM_RELEASE);
  }
  CZeroedArray(const CZeroedArray&) = delete;
  CZeroedArray& operator=(const CZeroedArray&) = delete;
  void Resize(size_t n)
  {
    if (n > m_nCapacity) {
      const size_t nCapacity = std::max(n, m_nCapacity + m_nCapacity / 2);
      if (nCapacity > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
      T* p = (T*)VirtualAlloc(nullptr, nCapacity * sizeof(T), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
      if (!p) throw std::bad_alloc();
      if (m_nSize) std::memcpy(p, m_p, m_nSize * sizeof(T));
      if (m_p) VirtualFree(m_p, 0, MEM_RELEASE);
      m_p = p;
      m_nCapacity = nCapacity;
      m_nPopulated = m_nSize;
    } else if (n > m_nSize) {
      std::memset(m_p + m_nSize, 0, (n - m_nSize) * sizeof(T));
      m_nPopulated = std::max(m_nPopulated, n);
    }
    m_nSize = n;
  }
  // Gives the pages of the elements not populated yet their memory now (Resize gives none), so that a
  // thread writing them later, holding a lock, does not stop for the system. No other thread may use
  // those elements meanwhile.
  void Populate()
  {
    if (m_nPopulated >= m_nSize) return;
    if (OrvaPopulateMemory(m_p + m_nPopulated, (m_nSize - m_nPopulated) * sizeof(T))) m_nPopulated = m_nSize;
  }
  // Takes over a block of nCapacity elements from VirtualAlloc or OrvaMapFileCopy, the first nSize in use
  // (none: the array lets its block go and is empty).
  void Adopt(T* p, size_t nSize, size_t nCapacity)
  {
    if (m_p) VirtualFree(m_p, 0, MEM_RELEASE);
    m_p = p;
    m_nSize = nSize;
    m_nCapacity = nCapacity;
    // A file's values are read where they lie, never copied whole.
    m_nPopulated = nCapacity;
  }
  T* data() { return m_p; }
  const T* data() const { return m_p; }
  T& operator[](size_t i) { return m_p[i]; }
  const T& operator[](size_t i) const { return m_p[i]; }
  size_t size() const { return m_nSize; }

 private:
  T* m_p = nullptr;
  size_t m_nSize = 0, m_nCapacity = 0;
  size_t m_nPopulated = 0;  // the elements before it have their pages
};
