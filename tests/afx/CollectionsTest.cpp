/*
 * Checks the array, list and map templates for their editing rules, their archive form and their
 * behaviour at the limits. Expected contents are written out or kept in a standard container
 * beside the one under test. The serialization tests store in an inner block so that the archive
 * is flushed before the memory file is read back. Containers of object pointers do not own their
 * elements, so the tests delete originals and loaded objects themselves.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <vector>

#include "platform/afx/Array.h"
#include "platform/afx/List.h"
#include "platform/afx/Map.h"

namespace {

// Rewinds before and after reading, so the caller can load from the same file at once.
std::vector<BYTE> MemFileBytes(CMemFile& f)
{
  std::vector<BYTE> out((size_t)f.GetLength());
  f.SeekToBegin();
  f.Read(out.data(), (UINT)out.size());
  f.SeekToBegin();
  return out;
}

template <class T, class A>
std::vector<T> Items(const CArray<T, A>& a)
{
  return std::vector<T>(a.GetData(), a.GetData() + a.GetSize());
}

}  // namespace

TEST(CArray, EditingKeepsOrder)
{
  CArray<int> a;
  a.Add(1);
  a.Add(2);
  a.InsertAt(1, 9, 2);
  EXPECT_EQ(Items(a), (std::vector<int>{1, 9, 9, 2}));
  a.RemoveAt(0, 2);
  EXPECT_EQ(Items(a), (std::vector<int>{9, 2}));
  // Writing at index 4 of a two-element array grows it to five, and the gap at 2 and 3 is filled
  // with zeros.
  a.SetAtGrow(4, 7);
  EXPECT_EQ(Items(a), (std::vector<int>{9, 2, 0, 0, 7}));
  // The argument refers into the array's own storage. If Add reallocates, the value must still be
  // read before the old buffer goes away.
  a.Add(a[0]);  // an element of the array itself
  EXPECT_EQ(a.GetUpperBound(), 5);
  EXPECT_EQ(a[5], 9);
  CArray<int> b;
  b.Copy(a);
  // Six copied elements plus the same six appended make 12; inserting those into a then gives 6 +
  // 12 = 18.
  b.Append(a);
  EXPECT_EQ(b.GetSize(), 12);
  a.InsertAt(0, &b);
  EXPECT_EQ(a.GetSize(), 18);
  a.SetSize(1);
  EXPECT_EQ(Items(a), (std::vector<int>{9}));

  EXPECT_THROW(a[1], std::out_of_range);
  EXPECT_THROW(a.GetAt(-1), std::out_of_range);
  // The start is valid but the range is not: one element is left and two are to be removed.
  EXPECT_THROW(a.RemoveAt(0, 2), std::out_of_range);
}

TEST(CArray, ArchiveFormOfTheFixedArrays)
{
  CWordArray words;
  words.Add(0x1234);
  words.Add(0xFFFF);
  CDWordArray dwords;
  dwords.Add(0xA1B2C3D4);
  CStringArray strings;
  strings.Add("ab");
  strings.Add(CString());
  CMemFile f;
  {
    CArchive ar(&f, CArchive::store);
    words.Serialize(ar);
    dwords.Serialize(ar);
    strings.Serialize(ar);
  }
  // Each array is a WORD count followed by its elements. The strings carry their own length byte,
  // so the empty one is a single 0.
  const std::vector<BYTE> want = {2,    0,    0x34, 0x12, 0xFF, 0xFF, 1,   0,   0xD4,
                                  0xC3, 0xB2, 0xA1, 2,    0,    2,    'a', 'b', 0};
  EXPECT_EQ(MemFileBytes(f), want);

  CWordArray words2;
  // Loading must replace the old contents; appending would leave three elements.
  words2.Add(5);  // replaced by what is loaded
  CDWordArray dwords2;
  CStringArray strings2;
  CArchive ar(&f, CArchive::load);
  words2.Serialize(ar);
  dwords2.Serialize(ar);
  strings2.Serialize(ar);
  EXPECT_EQ(Items(words2), Items(words));
  EXPECT_EQ(Items(dwords2), Items(dwords));
  EXPECT_EQ(strings2.GetSize(), 2);
  EXPECT_EQ(strings2[0], "ab");
}

TEST(CArray, DamagedCountEndsAtTheEndOfTheFile)
{
  const BYTE bytes[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0};  // 2^31 - 1 DWORDs, one present
  CMemFile f;
  f.Write(bytes, sizeof(bytes));
  f.SeekToBegin();
  CArchive ar(&f, CArchive::load);
  CDWordArray a;
  try {
    a.Serialize(ar);
    FAIL() << "no exception";
  } catch (CArchiveException* e) {
    EXPECT_EQ(e->m_cause, CArchiveException::endOfFile);
    e->Delete();
  }
  // The claimed count would need about 8 GB. The bound requires the array to grow as data arrives
  // rather than be sized from the count.
  EXPECT_LE(a.GetSize(), 65536);
}

TEST(CArray, ObjectArrayKeepsSharedObjects)
{
  CObArray objects;
  CStringArray* pShared = new CStringArray;
  pShared->Add("x");
  objects.Add(pShared);
  objects.Add(nullptr);
  // The same pointer in slots 0 and 2 must be stored once and then referenced, so that loading
  // yields one object and not two equal ones.
  objects.Add(pShared);
  CMemFile f;
  {
    CArchive ar(&f, CArchive::store);
    ar << &objects;
  }
  // Deleted once although it sits in two slots; the array is not used afterwards.
  delete pShared;
  f.SeekToBegin();
  CArchive ar(&f, CArchive::load);
  CObArray* pLoaded = nullptr;
  ar >> pLoaded;
  ASSERT_NE(pLoaded, nullptr);
  ASSERT_EQ(pLoaded->GetSize(), 3);
  EXPECT_EQ(pLoaded->GetAt(1), nullptr);
  EXPECT_EQ(pLoaded->GetAt(0), pLoaded->GetAt(2));
  CStringArray* pStrings = DYNAMIC_DOWNCAST(CStringArray, pLoaded->GetAt(0));
  ASSERT_NE(pStrings, nullptr);
  EXPECT_EQ(pStrings->GetAt(0), "x");
  // The array does not free its elements, so the shared one is deleted here, once for both slots.
  delete pStrings;
  delete pLoaded;
}

TEST(CList, PositionsSurviveEditsAroundThem)
{
  CStringList list(10);
  // The positions of b and d are kept through the inserts and removals below and must go on naming
  // the same elements.
  POSITION b = list.AddTail("b");
  list.AddHead("a");
  POSITION d = list.AddTail("d");
  list.InsertBefore(d, "c");
  list.InsertAfter(d, "e");
  auto text = [&] {
    CString s;
    // GetNext returns the element at pos and then advances it, to null after the last one.
    for (POSITION pos = list.GetHeadPosition(); pos;) s += list.GetNext(pos);
    return s;
  };
  EXPECT_EQ(text(), "abcde");
  EXPECT_EQ(list.Find("c"), list.FindIndex(2));
  EXPECT_EQ(list.Find("a", b), nullptr);  // searches after b only
  list.RemoveAt(list.Find("c"));
  list.SetAt(b, "B");
  EXPECT_EQ(text(), "aBde");
  EXPECT_EQ(list.GetAt(d), "d");
  CString back;
  for (POSITION pos = list.GetTailPosition(); pos;) back += list.GetPrev(pos);
  EXPECT_EQ(back, "edBa");
  EXPECT_EQ(list.RemoveHead(), "a");
  EXPECT_EQ(list.RemoveTail(), "e");
  EXPECT_EQ(list.GetCount(), 2);
  // Two elements remain, at indexes 0 and 1, so index 2 gives null rather than an exception.
  EXPECT_EQ(list.FindIndex(2), nullptr);
  list.RemoveAll();
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_THROW(list.GetHead(), std::out_of_range);

  CTypedPtrList<CPtrList, int*> ptrs;
  int x = 5;
  ptrs.AddTail(&x);
  EXPECT_EQ(*ptrs.GetHead(), 5);
}

TEST(CMap, LookupRemoveAndVisitEveryEntryOnce)
{
  CMap<CString, LPCSTR, int, int> map;
  // With 7 buckets for 100 keys, collisions are certain, so lookup and removal have to work along
  // the chains.
  map.InitHashTable(7);
  std::map<std::string, int> model;
  for (int i = 0; i < 100; ++i) {
    CString key;
    key.Format("key%d", i);
    map.SetAt(key, i);
    model[(LPCSTR)key] = i;
  }
  // Assigning through an existing key must replace its value without adding an entry; the count
  // check below would notice.
  map["key5"] = 55;
  model["key5"] = 55;
  // Removes 34 keys, 0 to 99 in steps of 3, leaving 66. key5 is not among them and keeps its new
  // value.
  for (int i = 0; i < 100; i += 3) {
    CString key;
    key.Format("key%d", i);
    EXPECT_TRUE(map.RemoveKey(key));
    model.erase((LPCSTR)key);
  }
  EXPECT_FALSE(map.RemoveKey("key0"));
  int value = 0;
  EXPECT_TRUE(map.Lookup("key5", value));
  EXPECT_EQ(value, 55);
  EXPECT_FALSE(map.Lookup("key3", value));
  EXPECT_EQ(map.GetCount(), (INT_PTR)model.size());

  std::map<std::string, int> seen;
  for (POSITION pos = map.GetStartPosition(); pos;) {
    CString key;
    map.GetNextAssoc(pos, key, value);
    // The insertion fails for a key already seen, so a repeated visit is caught here and a missed
    // one by the comparison below.
    EXPECT_TRUE(seen.emplace((LPCSTR)key, value).second);
  }
  EXPECT_EQ(seen, model);

  CMapWordToPtr empty;
  EXPECT_EQ(empty.GetStartPosition(), nullptr);
  void* p;
  EXPECT_FALSE(empty.Lookup(3, p));
}

TEST(CMap, ObjectMapsSerialize)
{
  CMapWordToOb map;
  CStringArray* pArray = new CStringArray;
  pArray->Add("v");
  map.SetAt(7, pArray);
  // A null value is still an entry: after loading, Lookup must return TRUE for 9 and set the
  // pointer to null.
  map.SetAt(9, nullptr);
  CMapStringToString names;
  names.SetAt("a", "1");
  CMemFile f;
  {
    CArchive ar(&f, CArchive::store);
    map.Serialize(ar);
    names.Serialize(ar);
  }
  delete pArray;
  f.SeekToBegin();
  CArchive ar(&f, CArchive::load);
  CMapWordToOb loaded;
  CMapStringToString names2;
  loaded.Serialize(ar);
  names2.Serialize(ar);
  CObject* pOb = nullptr;
  ASSERT_TRUE(loaded.Lookup(7, pOb));
  ASSERT_NE(DYNAMIC_DOWNCAST(CStringArray, pOb), nullptr);
  EXPECT_EQ(static_cast<CStringArray*>(pOb)->GetAt(0), "v");
  EXPECT_TRUE(loaded.Lookup(9, pOb));
  EXPECT_EQ(pOb, nullptr);
  CString one;
  EXPECT_TRUE(names2.Lookup("a", one));
  EXPECT_EQ(one, "1");
  // The lookup of 9 overwrote pOb with null, so the array is fetched again to be deleted.
  loaded.Lookup(7, pOb);
  delete pOb;
}
