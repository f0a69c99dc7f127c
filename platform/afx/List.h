// Doubly linked lists iterated with POSITION: the CList template, CObList, CPtrList and CStringList.
// A POSITION stays valid until its own element is removed.
#pragma once

#include <stdexcept>

#include "platform/afx/Array.h"
#include "platform/afx/Position.h"

// Keeps elements in separately allocated, doubly linked nodes and hands out node addresses as
// POSITION values. Additions go through InsertBefore or InsertAfter and single removals through
// FreeNode, which together keep the end pointers and the count in step. Reading through a null
// position, or from an empty list, throws std::out_of_range. The fixed-type classes and the typed
// pointer wrapper below reuse this code and change only the types seen by the caller.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
  // pPrev is null in the head node and pNext is null in the tail node, which is how a walk ends.
  struct CNode {
    CNode* pNext;
    CNode* pPrev;
    TYPE data;
  };

 public:
  // nBlockSize has no effect; each node is allocated on its own.
  explicit CList(INT_PTR nBlockSize = 10) {}
  ~CList() override { RemoveAll(); }

  INT_PTR GetCount() const { return m_nCount; }
  INT_PTR GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }

  TYPE& GetHead() { return Check(m_pNodeHead)->data; }
  const TYPE& GetHead() const { return Check(m_pNodeHead)->data; }
  TYPE& GetTail() { return Check(m_pNodeTail)->data; }
  const TYPE& GetTail() const { return Check(m_pNodeTail)->data; }
  // The value is copied out before its node is deleted. In a list of pointers only the node goes;
  // the object pointed to is untouched.
  TYPE RemoveHead()
  {
    CNode* p = Check(m_pNodeHead);
    TYPE value = p->data;
    FreeNode(p);
    return value;
  }
  TYPE RemoveTail()
  {
    CNode* p = Check(m_pNodeTail);
    TYPE value = p->data;
    FreeNode(p);
    return value;
  }
  // On an empty list the head position is null, which InsertBefore accepts.
  POSITION AddHead(ARG_TYPE newElement) { return InsertBefore(GetHeadPosition(), newElement); }
  POSITION AddTail(ARG_TYPE newElement) { return InsertAfter(GetTailPosition(), newElement); }
  // Walks the other list backwards so that its order survives: adding [1, 2] in front of [3]
  // inserts 2, then 1, giving [1, 2, 3]. The other list is not changed.
  void AddHead(CList* pNewList)
  {
    for (POSITION pos = pNewList->GetTailPosition(); pos;) AddHead(pNewList->GetPrev(pos));
  }
  void AddTail(CList* pNewList)
  {
    for (POSITION pos = pNewList->GetHeadPosition(); pos;) AddTail(pNewList->GetNext(pos));
  }
  void RemoveAll()
  {
    while (m_pNodeHead) FreeNode(m_pNodeHead);
  }

  POSITION GetHeadPosition() const { return (POSITION)m_pNodeHead; }
  POSITION GetTailPosition() const { return (POSITION)m_pNodeTail; }
  // Steps rPosition on before returning, so a loop that saved the old position may remove that
  // element and carry on. After the tail, rPosition is null; calling again with it throws.
  TYPE& GetNext(POSITION& rPosition)
  {
    CNode* p = Check((CNode*)rPosition);
    rPosition = (POSITION)p->pNext;
    return p->data;
  }
  const TYPE& GetNext(POSITION& rPosition) const
  {
    CNode* p = Check((CNode*)rPosition);
    rPosition = (POSITION)p->pNext;
    return p->data;
  }
  TYPE& GetPrev(POSITION& rPosition)
  {
    CNode* p = Check((CNode*)rPosition);
    rPosition = (POSITION)p->pPrev;
    return p->data;
  }
  const TYPE& GetPrev(POSITION& rPosition) const
  {
    CNode* p = Check((CNode*)rPosition);
    rPosition = (POSITION)p->pPrev;
    return p->data;
  }
  TYPE& GetAt(POSITION position) { return Check((CNode*)position)->data; }
  const TYPE& GetAt(POSITION position) const { return Check((CNode*)position)->data; }
  void SetAt(POSITION pos, ARG_TYPE newElement) { Check((CNode*)pos)->data = newElement; }
  void RemoveAt(POSITION position) { FreeNode(Check((CNode*)position)); }

  // A null position inserts at the head (InsertBefore) or the tail (InsertAfter).
  POSITION InsertBefore(POSITION position, ARG_TYPE newElement)
  {
    CNode* pOld = (CNode*)position;
    // The node is complete before any link of the list changes, so an exception from the
    // allocation or the element copy leaves the list intact.
    CNode* p = new CNode{pOld, pOld ? pOld->pPrev : nullptr, newElement};
    if (!pOld) {
      p->pNext = m_pNodeHead;
      if (m_pNodeHead)
        m_pNodeHead->pPrev = p;
      else
        m_pNodeTail = p;
      m_pNodeHead = p;
    } else {
      // pOld->pPrev still names the old neighbour here and must be read before it is overwritten
      // below. Putting B before C in [A, C] links A to B, then C back to B.
      if (pOld->pPrev)
        pOld->pPrev->pNext = p;
      else
        m_pNodeHead = p;
      pOld->pPrev = p;
    }
    ++m_nCount;
    return (POSITION)p;
  }
  POSITION InsertAfter(POSITION position, ARG_TYPE newElement)
  {
    CNode* pOld = (CNode*)position;
    CNode* p = new CNode{pOld ? pOld->pNext : nullptr, pOld, newElement};
    // Mirror image of InsertBefore: null means after the tail, and in an empty list the new node
    // becomes both ends.
    if (!pOld) {
      p->pPrev = m_pNodeTail;
      if (m_pNodeTail)
        m_pNodeTail->pNext = p;
      else
        m_pNodeHead = p;
      m_pNodeTail = p;
    } else {
      if (pOld->pNext)
        pOld->pNext->pPrev = p;
      else
        m_pNodeTail = p;
      pOld->pNext = p;
    }
    ++m_nCount;
    return (POSITION)p;
  }

  // Searches after startAfter (from the head when null).
  template <class V>
  POSITION Find(const V& searchValue, POSITION startAfter = nullptr) const
  {
    // startAfter itself is skipped, so passing the last hit finds the next one: in [5, 7, 5] a
    // search for 5 gives the first element, then the third.
    CNode* p = startAfter ? ((CNode*)startAfter)->pNext : m_pNodeHead;
    for (; p; p = p->pNext)
      if (p->data == searchValue) return (POSITION)p;
    return nullptr;
  }
  // Walks from the head, so the cost grows with the index. An index out of range gives null
  // instead of an exception.
  POSITION FindIndex(INT_PTR nIndex) const
  {
    if (nIndex < 0 || nIndex >= m_nCount) return nullptr;
    CNode* p = m_pNodeHead;
    while (nIndex--) p = p->pNext;
    return (POSITION)p;
  }

  void Serialize(CArchive& ar) override
  {
    if (ar.IsStoring()) {
      ar.WriteCount((DWORD_PTR)m_nCount);
      // Elements go one at a time because the nodes are not contiguous in memory.
      for (CNode* p = m_pNodeHead; p; p = p->pNext) SerializeElements(ar, &p->data, 1);
      return;
    }
    // Loaded elements are appended to whatever the list already holds, so clear it first when the
    // archive should replace the contents.
    DWORD_PTR nCount = ar.ReadCount();
    for (DWORD_PTR i = 0; i < nCount; ++i) {
      TYPE value{};
      SerializeElements(ar, &value, 1);
      AddTail(value);
    }
  }

 private:
  // Detects null only; a position must come from this list and its element must still be there.
  static CNode* Check(CNode* p)
  {
    if (!p) throw std::out_of_range("CList: no element");
    return p;
  }
  // Each conditional picks the link that pointed at p, either a neighbour's or the list's own end
  // pointer. For a sole node both ends become null.
  void FreeNode(CNode* p)
  {
    (p->pPrev ? p->pPrev->pNext : m_pNodeHead) = p->pNext;
    (p->pNext ? p->pNext->pPrev : m_pNodeTail) = p->pPrev;
    delete p;
    --m_nCount;
  }

  // Both end pointers are null exactly when m_nCount is 0.
  CNode* m_pNodeHead = nullptr;
  CNode* m_pNodeTail = nullptr;
  INT_PTR m_nCount = 0;
};

// TYPE is what a node stores and ARG_TYPE what callers pass; CStringList takes an LPCSTR and
// stores its own CString.
#define ORVA_DECLARE_LIST(class_name, TYPE, ARG_TYPE, DECLARE)                          \
  class class_name : public CList<TYPE, ARG_TYPE> {                                     \
    DECLARE(class_name)                                                                 \
   public:                                                                              \
    explicit class_name(INT_PTR nBlockSize = 10) : CList<TYPE, ARG_TYPE>(nBlockSize) {} \
  };

ORVA_DECLARE_LIST(CObList, CObject*, CObject*, DECLARE_SERIAL)
ORVA_DECLARE_LIST(CPtrList, void*, void*, DECLARE_DYNAMIC)
ORVA_DECLARE_LIST(CStringList, CString, LPCSTR, DECLARE_SERIAL)
#undef ORVA_DECLARE_LIST

// A list of pointers of one type over CPtrList or CObList.
template <class BASE_CLASS, class TYPE>
class CTypedPtrList : public BASE_CLASS {
 public:
  explicit CTypedPtrList(INT_PTR nBlockSize = 10) : BASE_CLASS(nBlockSize) {}
  // The casts are unchecked, so the list must hold only pointers that really are of type TYPE.
  TYPE GetHead() const { return (TYPE)BASE_CLASS::GetHead(); }
  TYPE GetTail() const { return (TYPE)BASE_CLASS::GetTail(); }
  TYPE RemoveHead() { return (TYPE)BASE_CLASS::RemoveHead(); }
  TYPE RemoveTail() { return (TYPE)BASE_CLASS::RemoveTail(); }
  TYPE GetNext(POSITION& rPosition) const { return (TYPE)BASE_CLASS::GetNext(rPosition); }
  TYPE GetPrev(POSITION& rPosition) const { return (TYPE)BASE_CLASS::GetPrev(rPosition); }
  TYPE GetAt(POSITION position) const { return (TYPE)BASE_CLASS::GetAt(position); }
  // This hides the base overload that adds a whole list; that one must be called with the base
  // class name in front.
  POSITION AddHead(TYPE newElement) { return BASE_CLASS::AddHead(newElement); }
  POSITION AddTail(TYPE newElement) { return BASE_CLASS::AddTail(newElement); }
};
