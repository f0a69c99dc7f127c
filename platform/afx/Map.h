// Hash maps iterated with POSITION: the CMap template and the classes of fixed key and value types.
// GetNextAssoc walks the buckets in order; a POSITION stays valid until its own entry is removed.
#pragma once

#include <type_traits>
#include <vector>

#include "platform/afx/Array.h"
#include "platform/afx/Position.h"

// Stores key and value pairs in chained hash buckets, with the hash functions first and the map
// template built on them. A key's hash modulo the number of buckets selects a chain, which is
// searched by comparing keys. Buckets are allocated at the first insertion and their number stays
// fixed while the map holds entries, so entries do not move. Iteration follows each chain and then
// looks for the next bucket in use. The fixed-type classes and the typed wrapper rest on the same
// template.
inline UINT OrvaHashKey(LPCSTR key)
{
  // Each step multiplies by 33 and adds a byte: "ab" gives 97 * 33 + 98 = 3299, which is bucket 1
  // of 17. Null and the empty string both give 0.
  UINT nHash = 0;
  while (key && *key) nHash = (nHash << 5) + nHash + (BYTE)*key++;
  return nHash;
}
inline UINT OrvaHashKey(const CString& key)
{
  return OrvaHashKey((LPCSTR)key);
}
// The low four bits are dropped, so keys that differ only there share a chain: 32 and 47 both hash
// to 2. Other key types need an overload of their own, or the assertion stops the build.
template <class KEY>
UINT OrvaHashKey(const KEY& key)
{
  static_assert(std::is_integral_v<KEY> || std::is_enum_v<KEY> || std::is_pointer_v<KEY>,
                "give OrvaHashKey for this key type");
  if constexpr (std::is_pointer_v<KEY>)
    return (UINT)((UINT_PTR)key >> 4);
  else
    return (UINT)((ULONGLONG)key >> 4);
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
  // The full hash is kept so that iteration can find an entry's bucket without hashing the key
  // again.
  struct CAssoc {
    CAssoc* pNext;
    UINT nHashValue;
    KEY key;
    VALUE value;
  };

 public:
  typedef KEY BASE_KEY;
  typedef VALUE BASE_VALUE;

  explicit CMap(INT_PTR nBlockSize = 10) {}
  ~CMap() override { RemoveAll(); }

  INT_PTR GetCount() const { return m_nCount; }
  INT_PTR GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }

  // When the key is missing, rValue is left unchanged.
  BOOL Lookup(ARG_KEY key, VALUE& rValue) const
  {
    CAssoc* p = Find(key);
    if (!p) return FALSE;
    rValue = p->value;
    return TRUE;
  }
  // The value of the key, added default-initialised when missing.
  VALUE& operator[](ARG_KEY key)
  {
    // Reading a missing key this way adds it; use Lookup to test for presence. The returned
    // reference stays valid until the entry is removed.
    if (CAssoc* p = Find(key)) return p->value;
    if (m_buckets.empty()) InitHashTable(m_nHashTableSize);
    UINT nHash = OrvaHashKey(key);
    CAssoc* p = new CAssoc{nullptr, nHash, KEY(key), VALUE()};
    size_t bucket = nHash % m_buckets.size();
    // New entries go to the front of their chain. The table does not grow by itself, so a large
    // map should get its size from InitHashTable beforehand.
    p->pNext = m_buckets[bucket];
    m_buckets[bucket] = p;
    ++m_nCount;
    return p->value;
  }
  void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }
  BOOL RemoveKey(ARG_KEY key)
  {
    if (m_buckets.empty()) return FALSE;
    // pp points at the link that leads to the entry, so the first entry of a chain and a later one
    // are unlinked in the same way.
    CAssoc** pp = &m_buckets[OrvaHashKey(key) % m_buckets.size()];
    for (; *pp; pp = &(*pp)->pNext) {
      if ((*pp)->key == key) {
        CAssoc* p = *pp;
        *pp = p->pNext;
        delete p;
        --m_nCount;
        return TRUE;
      }
    }
    return FALSE;
  }
  void RemoveAll()
  {
    for (CAssoc*& head : m_buckets) {
      while (head) {
        CAssoc* p = head;
        head = p->pNext;
        delete p;
      }
    }
    // m_nHashTableSize is kept, so the next insertion allocates the same number of buckets again.
    m_buckets.clear();
    m_nCount = 0;
  }

  // The start value is a marker, not an entry; GetNextAssoc swaps it for the first real entry.
  POSITION GetStartPosition() const { return m_nCount == 0 ? nullptr : BEFORE_START_POSITION; }
  void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const
  {
    CAssoc* p = (CAssoc*)rNextPosition;
    if (!p) throw std::out_of_range("CMap: no entry");
    if (rNextPosition == BEFORE_START_POSITION && !(p = FirstFrom(0)))
      throw std::out_of_range("CMap: no entry");
    rKey = p->key;
    rValue = p->value;
    // Takes the rest of the chain, then the first used bucket after it: from hash 3299 with 17
    // buckets the search resumes at bucket 2. The position has moved on by the time of return, so
    // the entry just delivered may be removed.
    CAssoc* pNext = p->pNext ? p->pNext : FirstFrom(p->nHashValue % m_buckets.size() + 1);
    rNextPosition = (POSITION)pNext;
  }

  // Changes the number of buckets; only while the map is empty.
  void InitHashTable(UINT nHashSize, BOOL bAllocNow = TRUE)
  {
    // A change of size would put existing entries in the wrong buckets, and 0 would make the
    // modulo divide by zero; both requests are ignored.
    if (m_nCount != 0 || nHashSize == 0) return;
    m_nHashTableSize = nHashSize;
    m_buckets.assign(nHashSize, nullptr);
  }
  UINT GetHashTableSize() const { return m_nHashTableSize; }

 protected:
  CAssoc* Find(ARG_KEY key) const
  {
    // No buckets exist before the first insertion, and the modulo below needs at least one.
    if (m_buckets.empty()) return nullptr;
    for (CAssoc* p = m_buckets[OrvaHashKey(key) % m_buckets.size()]; p; p = p->pNext)
      if (p->key == key) return p;
    return nullptr;
  }
  // Accepts a bucket number equal to the table size, as happens after the last bucket, and returns
  // null, which ends the iteration.
  CAssoc* FirstFrom(size_t bucket) const
  {
    for (; bucket < m_buckets.size(); ++bucket)
      if (m_buckets[bucket]) return m_buckets[bucket];
    return nullptr;
  }

  std::vector<CAssoc*> m_buckets;
  INT_PTR m_nCount = 0;
  UINT m_nHashTableSize = 17;
};

// Map classes of fixed types. CMapWordToOb, CMapStringToOb and CMapStringToString keep the framework's
// archive form: a count, then key and value pairs.
#define ORVA_DECLARE_MAP(class_name, KEY, ARG_KEY, VALUE, DECLARE, SERIALIZE)                      \
  class class_name : public CMap<KEY, ARG_KEY, VALUE, VALUE> {                                     \
    DECLARE(class_name)                                                                            \
   public:                                                                                         \
    explicit class_name(INT_PTR nBlockSize = 10) : CMap<KEY, ARG_KEY, VALUE, VALUE>(nBlockSize) {} \
    SERIALIZE                                                                                      \
  };
#define ORVA_MAP_SERIALIZE void Serialize(CArchive& ar) override;
#define ORVA_MAP_NO_SERIALIZE

// The string maps store a CString key but are searched with an LPCSTR, so a lookup needs no
// CString from the caller.
ORVA_DECLARE_MAP(CMapWordToOb, WORD, WORD, CObject*, DECLARE_SERIAL, ORVA_MAP_SERIALIZE)
ORVA_DECLARE_MAP(CMapWordToPtr, WORD, WORD, void*, DECLARE_DYNAMIC, ORVA_MAP_NO_SERIALIZE)
ORVA_DECLARE_MAP(CMapPtrToPtr, void*, void*, void*, DECLARE_DYNAMIC, ORVA_MAP_NO_SERIALIZE)
ORVA_DECLARE_MAP(CMapPtrToWord, void*, void*, WORD, DECLARE_DYNAMIC, ORVA_MAP_NO_SERIALIZE)
ORVA_DECLARE_MAP(CMapStringToOb, CString, LPCSTR, CObject*, DECLARE_SERIAL, ORVA_MAP_SERIALIZE)
ORVA_DECLARE_MAP(CMapStringToPtr, CString, LPCSTR, void*, DECLARE_DYNAMIC, ORVA_MAP_NO_SERIALIZE)
ORVA_DECLARE_MAP(CMapStringToString, CString, LPCSTR, CString, DECLARE_SERIAL, ORVA_MAP_SERIALIZE)
#undef ORVA_DECLARE_MAP
#undef ORVA_MAP_SERIALIZE
#undef ORVA_MAP_NO_SERIALIZE

// A map with pointer values of one type over one of the map classes.
template <class BASE_CLASS, class KEY, class VALUE>
class CTypedPtrMap : public BASE_CLASS {
 public:
  explicit CTypedPtrMap(INT_PTR nBlockSize = 10) : BASE_CLASS(nBlockSize) {}
  BOOL Lookup(KEY key, VALUE& rValue) const
  {
    // The base fills a variable of its own value type, since a VALUE reference cannot bind to it;
    // the unchecked cast follows only on success.
    typename BASE_CLASS::BASE_VALUE value;
    if (!BASE_CLASS::Lookup(key, value)) return FALSE;
    rValue = (VALUE)value;
    return TRUE;
  }
  void SetAt(KEY key, VALUE newValue) { BASE_CLASS::SetAt(key, newValue); }
  // rKey goes straight to the base by reference, so KEY must be exactly the base's stored key type
  // here, such as CString for the string maps.
  void GetNextAssoc(POSITION& rPosition, KEY& rKey, VALUE& rValue) const
  {
    typename BASE_CLASS::BASE_VALUE value;
    BASE_CLASS::GetNextAssoc(rPosition, rKey, value);
    rValue = (VALUE)value;
  }
};
