// Dynamic arrays: the CArray template and the classes of fixed element types. Indexes out of range throw
// std::out_of_range instead of reaching outside the array; a failed allocation throws CMemoryException*.
// Loading from an archive grows the array as the elements arrive, so a damaged count ends at the end of
// the file instead of in a huge allocation.
#pragma once

#include <algorithm>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "platform/afx/Archive.h"

// Archive form of n elements: raw little-endian bytes for plain types; CString and CObject* have their own.
template <class TYPE>
void SerializeElements(CArchive& ar, TYPE* pElements, INT_PTR nCount)
{
  static_assert(std::is_trivially_copyable_v<TYPE>, "give SerializeElements for this type");
  if (ar.IsStoring()) {
    ar.Write(pElements, (UINT)(nCount * (INT_PTR)sizeof(TYPE)));
  } else if (ar.Read(pElements, (UINT)(nCount * (INT_PTR)sizeof(TYPE))) !=
             (UINT)(nCount * (INT_PTR)sizeof(TYPE))) {
    AfxThrowArchiveException(CArchiveException::endOfFile);
  }
}
void SerializeElements(CArchive& ar, CString* pElements, INT_PTR nCount);
void SerializeElements(CArchive& ar, CObject** pElements, INT_PTR nCount);

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
 public:
  CArray() = default;

  INT_PTR GetSize() const { return (INT_PTR)m_data.size(); }
  INT_PTR GetCount() const { return GetSize(); }
  BOOL IsEmpty() const { return m_data.empty(); }
  INT_PTR GetUpperBound() const { return GetSize() - 1; }
  // nGrowBy is a hint that the vector underneath does not need.
  void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1)
  {
    if (nNewSize < 0) throw std::out_of_range("CArray::SetSize");
    Guard([&] { m_data.resize((size_t)nNewSize); });
  }
  void FreeExtra() { m_data.shrink_to_fit(); }
  void RemoveAll() { m_data.clear(); }

  const TYPE& GetAt(INT_PTR nIndex) const { return m_data.at(Index(nIndex)); }
  TYPE& GetAt(INT_PTR nIndex) { return m_data.at(Index(nIndex)); }
  void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { m_data.at(Index(nIndex)) = newElement; }
  TYPE& ElementAt(INT_PTR nIndex) { return m_data.at(Index(nIndex)); }
  const TYPE& ElementAt(INT_PTR nIndex) const { return m_data.at(Index(nIndex)); }
  const TYPE* GetData() const { return m_data.data(); }
  TYPE* GetData() { return m_data.data(); }
  const TYPE& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
  TYPE& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }

  void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement)
  {
    if (nIndex < 0) throw std::out_of_range("CArray::SetAtGrow");
    TYPE copy = newElement;  // newElement may live in this array
    if (nIndex >= GetSize()) SetSize(nIndex + 1);
    m_data[(size_t)nIndex] = std::move(copy);
  }
  INT_PTR Add(ARG_TYPE newElement)
  {
    TYPE copy = newElement;
    Guard([&] { m_data.push_back(std::move(copy)); });
    return GetSize() - 1;
  }
  INT_PTR Append(const CArray& src)
  {
    INT_PTR nOld = GetSize();
    std::vector<TYPE> copy(src.m_data);
    Guard([&] { m_data.insert(m_data.end(), copy.begin(), copy.end()); });
    return nOld;
  }
  void Copy(const CArray& src)
  {
    if (&src != this) Guard([&] { m_data = src.m_data; });
  }
  // Inserting past the end grows the array first, as SetAtGrow does.
  void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1)
  {
    if (nIndex < 0 || nCount < 0) throw std::out_of_range("CArray::InsertAt");
    TYPE copy = newElement;
    if (nIndex > GetSize()) SetSize(nIndex);
    Guard([&] { m_data.insert(m_data.begin() + nIndex, (size_t)nCount, copy); });
  }
  void InsertAt(INT_PTR nStartIndex, const CArray* pNewArray)
  {
    if (nStartIndex < 0 || !pNewArray) throw std::out_of_range("CArray::InsertAt");
    std::vector<TYPE> copy(pNewArray->m_data);
    if (nStartIndex > GetSize()) SetSize(nStartIndex);
    Guard([&] { m_data.insert(m_data.begin() + nStartIndex, copy.begin(), copy.end()); });
  }
  void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1)
  {
    if (nIndex < 0 || nCount < 0 || nIndex + nCount > GetSize()) throw std::out_of_range("CArray::RemoveAt");
    m_data.erase(m_data.begin() + nIndex, m_data.begin() + nIndex + nCount);
  }

  void Serialize(CArchive& ar) override
  {
    if (ar.IsStoring()) {
      ar.WriteCount((DWORD_PTR)GetSize());
      if (!m_data.empty()) SerializeElements(ar, m_data.data(), GetSize());
      return;
    }
    DWORD_PTR nCount = ar.ReadCount();
    RemoveAll();
    const DWORD_PTR nChunk = 65536;
    for (DWORD_PTR done = 0; done < nCount;) {
      DWORD_PTR n = std::min(nChunk, nCount - done);
      SetSize((INT_PTR)(done + n));
      SerializeElements(ar, m_data.data() + done, (INT_PTR)n);
      done += n;
    }
  }

 protected:
  template <class F>
  static void Guard(F f)
  {
    try {
      f();
    } catch (std::bad_alloc&) {
      AfxThrowMemoryException();
    } catch (std::length_error&) {
      AfxThrowMemoryException();
    }
  }
  static size_t Index(INT_PTR nIndex) { return nIndex < 0 ? (size_t)-1 : (size_t)nIndex; }

  std::vector<TYPE> m_data;
};

// The classes of fixed element types. The serializable ones keep the framework's archive form: a count,
// then the elements (raw little-endian numbers, counted strings, objects).
#define ORVA_DECLARE_ARRAY(class_name, TYPE, ARG_TYPE, DECLARE) \
  class class_name : public CArray<TYPE, ARG_TYPE> {            \
    DECLARE(class_name)                                         \
   public:                                                      \
    class_name() = default;                                     \
  };

ORVA_DECLARE_ARRAY(CByteArray, BYTE, BYTE, DECLARE_SERIAL)
ORVA_DECLARE_ARRAY(CWordArray, WORD, WORD, DECLARE_SERIAL)
ORVA_DECLARE_ARRAY(CDWordArray, DWORD, DWORD, DECLARE_SERIAL)
ORVA_DECLARE_ARRAY(CUIntArray, UINT, UINT, DECLARE_DYNAMIC)
ORVA_DECLARE_ARRAY(CPtrArray, void*, void*, DECLARE_DYNAMIC)
ORVA_DECLARE_ARRAY(CObArray, CObject*, CObject*, DECLARE_SERIAL)
ORVA_DECLARE_ARRAY(CStringArray, CString, LPCSTR, DECLARE_SERIAL)
#undef ORVA_DECLARE_ARRAY

// An array of pointers of one type over CPtrArray or CObArray.
template <class BASE_CLASS, class TYPE>
class CTypedPtrArray : public BASE_CLASS {
 public:
  TYPE GetAt(INT_PTR nIndex) const { return (TYPE)BASE_CLASS::GetAt(nIndex); }
  TYPE& ElementAt(INT_PTR nIndex) { return (TYPE&)BASE_CLASS::ElementAt(nIndex); }
  void SetAt(INT_PTR nIndex, TYPE ptr) { BASE_CLASS::SetAt(nIndex, ptr); }
  void SetAtGrow(INT_PTR nIndex, TYPE newElement) { BASE_CLASS::SetAtGrow(nIndex, newElement); }
  INT_PTR Add(TYPE newElement) { return BASE_CLASS::Add(newElement); }
  void InsertAt(INT_PTR nIndex, TYPE newElement, INT_PTR nCount = 1)
  {
    BASE_CLASS::InsertAt(nIndex, newElement, nCount);
  }
  TYPE operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
  TYPE& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }
};
