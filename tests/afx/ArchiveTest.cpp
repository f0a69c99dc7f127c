/*
 * Pins down the byte format of CArchive and its behaviour on damaged input, using memory files. A
 * typical test stores inside an inner block, because the archive's destructor flushes its buffer
 * into the file, then compares the bytes and loads them through a second archive. Loading by class
 * name relies on the IMPLEMENT_SERIAL registrations below. Loaded objects belong to the test,
 * which has to delete each one once even where several references lead to it.
 */
#include "platform/afx/Archive.h"

#include <gtest/gtest.h>

#include <vector>

// True when the call throws a framework exception of type E; the object is deleted, as every
// catcher must.
template <class E, class F>
bool ThrowsFrameworkException(F f)
{
  // Only a pointer to E is caught. An exception of another type leaves the function and fails the
  // test, so it cannot pass for the expected one.
  try {
    f();
  } catch (E* e) {
    e->Delete();
    return true;
  }
  return false;
}

// Serializable classes of the tests (outside the anonymous namespace: their operator>> is global).
class CNode : public CObject {
  DECLARE_SERIAL(CNode)

 public:
  LONG m_nValue = 0;
  // Not owned: there is no destructor to free it, so chains and cycles of nodes can be built from
  // locals, and a test deletes loaded nodes one by one.
  CNode* m_pNext = nullptr;
  void Serialize(CArchive& ar) override
  {
    if (ar.IsStoring()) {
      // The pointer goes through the archive's object map, so a node already stored becomes an
      // index. That is what ends the recursion when nodes form a cycle.
      ar << m_nValue << m_pNext;
    } else {
      ar >> m_nValue;
      ar >> m_pNext;
    }
  }
};
// The schema number is part of the stored class record. Changing it breaks the byte tables below
// that contain 2, 0 after the new-class tag.
IMPLEMENT_SERIAL(CNode, CObject, 2)

class CLeaf : public CObject {
  DECLARE_SERIAL(CLeaf)

 public:
  void Serialize(CArchive&) override {}
};
IMPLEMENT_SERIAL(CLeaf, CObject, 1)

class CVersioned : public CObject {
  DECLARE_SERIAL(CVersioned)

 public:
  UINT m_nLoadedSchema = 0;
  void Serialize(CArchive& ar) override
  {
    // The schema comes from the file, so it has a meaning only while loading.
    if (ar.IsLoading()) m_nLoadedSchema = ar.GetObjectSchema();
  }
};
// The flag lets files of another schema reach Serialize instead of being refused; 3 is the number
// written now.
IMPLEMENT_SERIAL(CVersioned, CObject, VERSIONABLE_SCHEMA | 3)

namespace {

// The storing archive must be gone before this is called, or its buffered bytes are missing. The
// final rewind lets a loading archive start at offset 0 without a seek of its own.
std::vector<BYTE> Bytes(CMemFile& f)
{
  std::vector<BYTE> out((size_t)f.GetLength());
  f.SeekToBegin();
  f.Read(out.data(), (UINT)out.size());
  f.SeekToBegin();
  return out;
}

std::vector<BYTE> Prefix(const std::vector<BYTE>& v, size_t n)
{
  // A count beyond the end is cut to the size, which keeps the end iterator valid.
  return std::vector<BYTE>(v.begin(), v.begin() + (long)std::min(n, v.size()));
}

// Loads one object from the bytes; returns the cause of the archive exception, or -1.
int LoadCause(const std::vector<BYTE>& bytes)
{
  CMemFile f;
  f.Write(bytes.data(), (UINT)bytes.size());
  f.SeekToBegin();
  CArchive ar(&f, CArchive::load);
  try {
    // A null class accepts an object of whatever class the bytes name, so badClass can come only
    // from the class record itself.
    CObject* p = ar.ReadObject(nullptr);
    delete p;
  } catch (CArchiveException* e) {
    int cause = e->m_cause;
    e->Delete();
    return cause;
  }
  return -1;
}

}  // namespace

TEST(CArchive, PrimitivesAreLittleEndian)
{
  CMemFile f;
  {
    CArchive ar(&f, CArchive::store);
    ar << (BYTE)0x12 << (WORD)0x3456 << (LONG)-2 << (DWORD)0x89ABCDEF << 1.5f << -2.0 << (SHORT)-1
       << (LONGLONG)0x0102030405060708LL << 'z' << true << "hi";
  }
  // The less obvious values: 1.5f is 0x3FC00000, stored 00 00 C0 3F; -2.0 is seven zero bytes and
  // C0; the bool takes one byte; the string is its length 2 followed by the characters, without a
  // terminator.
  const std::vector<BYTE> want = {0x12, 0x56, 0x34, 0xFE, 0xFF, 0xFF, 0xFF, 0xEF, 0xCD, 0xAB, 0x89, 0,    0,
                                  0xC0, 0x3F, 0,    0,    0,    0,    0,    0,    0,    0xC0, 0xFF, 0xFF, 8,
                                  7,    6,    5,    4,    3,    2,    1,    'z',  1,    2,    'h',  'i'};
  EXPECT_EQ(Bytes(f), want);

  CArchive ar(&f, CArchive::load);
  BYTE b;
  WORD w;
  LONG l;
  DWORD dw;
  float fl;
  double d;
  SHORT sh;
  LONGLONG ll;
  char c;
  bool flag;
  CString text;
  ar >> b >> w >> l >> dw >> fl >> d >> sh >> ll >> c >> flag >> text;
  EXPECT_TRUE(flag);
  EXPECT_EQ(text, "hi");
  EXPECT_EQ(b, 0x12);
  EXPECT_EQ(w, 0x3456);
  EXPECT_EQ(l, -2);
  EXPECT_EQ(dw, 0x89ABCDEFu);
  EXPECT_EQ(fl, 1.5f);
  EXPECT_EQ(d, -2.0);
  EXPECT_EQ(sh, -1);
  EXPECT_EQ(ll, 0x0102030405060708LL);
  EXPECT_EQ(c, 'z');
  // The reads above used up the 38 bytes, so one more BYTE has to throw.
  EXPECT_TRUE(ThrowsFrameworkException<CArchiveException>([&] { ar >> b; }));
}

TEST(CArchive, StringLengthPrefixes)
{
  struct Case {
    int length;
    std::vector<BYTE> prefix;
  } cases[] = {
    {0, {0x00}},
    {254, {0xFE}},
    {255, {0xFF, 0xFF, 0x00}},
    {0xFFFD, {0xFF, 0xFD, 0xFF}},
    {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
    {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
  };
  // Lengths up to 254 take one byte. From 255 an FF escape and a WORD follow, and from 0xFFFE a
  // further FFFF escape and a DWORD: 70000 is 0x11170, hence 70 11 01 00. The cases sit on both
  // sides of each switch.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    CString s;
    for (int i = 0; i < c.length; ++i) s += (char)('a' + i % 26);
    CMemFile f;
    {
      CArchive ar(&f, CArchive::store);
      // The byte after the string shows on loading that the reader consumed exactly the prefix and
      // the characters.
      ar << s << (BYTE)0x5A;
    }
    std::vector<BYTE> bytes = Bytes(f);
    // For length 255 this is 3 + 255 + 1 = 259 bytes.
    ASSERT_EQ(bytes.size(), c.prefix.size() + (size_t)c.length + 1);
    EXPECT_EQ(Prefix(bytes, c.prefix.size()), c.prefix);
    CArchive ar(&f, CArchive::load);
    CString back;
    BYTE tail;
    ar >> back >> tail;
    EXPECT_EQ(back, s);
    EXPECT_EQ(tail, 0x5A);
  }
}

TEST(CArchive, DamagedStringLengthEndsAtTheEndOfTheFile)
{
  // Claims 4 GB - 2 bytes but holds three.
  const BYTE bytes[] = {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c'};
  CMemFile f;
  f.Write(bytes, sizeof(bytes));
  f.SeekToBegin();
  CArchive ar(&f, CArchive::load);
  CString s;
  // Only an archive exception is caught, so a failed attempt to allocate the claimed length up
  // front would also fail the test.
  try {
    ar >> s;
    FAIL() << "no exception";
  } catch (CArchiveException* e) {
    EXPECT_EQ(e->m_cause, CArchiveException::endOfFile);
    e->Delete();
  }
}

TEST(CArchive, ObjectGraphWithClassAndObjectReferences)
{
  CNode a, b;
  a.m_nValue = 7;
  a.m_pNext = &b;
  b.m_nValue = 9;
  b.m_pNext = &a;
  CMemFile f;
  {
    CArchive ar(&f, CArchive::store);
    ar << &a << (CObject*)nullptr;
  }
  // Classes and objects share one numbering: CNode is 1, a is 2, b is 3. A class reference has the
  // top bit set, so index 1 is written as 0x8001. Object a gets its index before its members are
  // stored, which is why b can point back to it.
  const std::vector<BYTE> want = {0xFF, 0xFF, 2,   0,   5,   0,
                                  'C',  'N',  'o', 'd', 'e',  // new class, schema 2, name
                                  7,    0,    0,   0,         // a.m_nValue
                                  0x01, 0x80,                 // b: the class of index 1 again
                                  9,    0,    0,   0,         // b.m_nValue
                                  0x02, 0x00,                 // b.m_pNext: object index 2 (a)
                                  0x00, 0x00};                // null
  EXPECT_EQ(Bytes(f), want);

  CArchive ar(&f, CArchive::load);
  CNode* pA = nullptr;
  // Starts non-null so that the check below proves the load wrote the null.
  CObject* pNull = &a;
  ar >> pA >> pNull;
  ASSERT_NE(pA, nullptr);
  EXPECT_EQ(pNull, nullptr);
  EXPECT_EQ(pA->m_nValue, 7);
  ASSERT_NE(pA->m_pNext, nullptr);
  EXPECT_EQ(pA->m_pNext->m_nValue, 9);
  EXPECT_EQ(pA->m_pNext->m_pNext, pA);
  // The nodes point at each other, so the second is deleted through the first while that one still
  // exists.
  delete pA->m_pNext;
  delete pA;
}

TEST(CArchive, BigIndexesUseTheLongTags)
{
  // More than 0x7FFF map entries: later references need the DWORD forms.
  std::vector<CLeaf> leaves(0x7FFF);
  CNode node;
  CMemFile f;
  {
    CArchive ar(&f, CArchive::store);
    for (CLeaf& leaf : leaves) ar << &leaf;
    ar << &node << &node << &leaves.back();
    node.m_nValue = 1;
  }
  std::vector<BYTE> bytes = Bytes(f);
  // Index 1 is CLeaf, the leaves 2 to 0x8000, CNode 0x8001: the references to node (0x8002) and to the
  // last leaf.
  std::vector<BYTE> tail(bytes.end() - 12, bytes.end());
  // An index above 0x7FFF does not fit the short form: 0x7FFF is written as an escape, then the
  // index as a DWORD. Two such references make 6 + 6 = 12 bytes.
  EXPECT_EQ(tail,
            (std::vector<BYTE>{0xFF, 0x7F, 0x02, 0x80, 0x00, 0x00, 0xFF, 0x7F, 0x00, 0x80, 0x00, 0x00}));

  CArchive ar(&f, CArchive::load);
  std::vector<CObject*> loaded;
  for (size_t i = 0; i < leaves.size() + 3; ++i) {
    CObject* p;
    ar >> p;
    loaded.push_back(p);
  }
  // Slots 0 to 0x7FFE hold the leaves and 0x7FFF the node; the last two slots repeat the node and
  // the last leaf.
  EXPECT_TRUE(loaded[0x7FFF]->IsKindOf(RUNTIME_CLASS(CNode)));
  EXPECT_EQ(loaded[0x8000], loaded[0x7FFF]);
  EXPECT_EQ(loaded[0x8001], loaded[0x7FFE]);
  EXPECT_TRUE(loaded[0x7FFE]->IsKindOf(RUNTIME_CLASS(CLeaf)));
  // Stops before the two repeated pointers, which would otherwise be deleted twice.
  for (size_t i = 0; i < 0x8000; ++i) delete loaded[i];
}

TEST(CArchive, BigClassTag)
{
  std::vector<CLeaf> leaves(0x7FFF);
  CNode n1, n2;
  CMemFile f;
  {
    CArchive ar(&f, CArchive::store);
    for (CLeaf& leaf : leaves) ar << &leaf;
    ar << &n1 << &n2;  // the class CNode gets index 0x8001
  }
  std::vector<BYTE> bytes = Bytes(f);
  std::vector<BYTE> tail(bytes.end() - 12, bytes.end());
  // The escape is followed by 0x80000000 | 0x8001, the long form of a class reference. The six
  // zero bytes are n2's value and its null pointer.
  EXPECT_EQ(tail, (std::vector<BYTE>{0xFF, 0x7F, 0x01, 0x80, 0x00, 0x80, 0, 0, 0, 0, 0, 0}));
  CArchive ar(&f, CArchive::load);
  std::vector<CObject*> loaded;
  for (size_t i = 0; i < leaves.size() + 2; ++i) {
    CObject* p;
    ar >> p;
    loaded.push_back(p);
  }
  EXPECT_TRUE(loaded.back()->IsKindOf(RUNTIME_CLASS(CNode)));
  EXPECT_NE(loaded.back(), loaded[loaded.size() - 2]);
  // Unlike the test above, no object was stored twice, so the whole vector can be deleted.
  for (CObject* p : loaded) delete p;
}

TEST(CArchive, SchemaAndDamageAreRefused)
{
  // Offsets used below: schema at 2, name length at 4, name at 6, m_nValue at 11, m_pNext at 15.
  const std::vector<BYTE> good = {0xFF, 0xFF, 2, 0, 5, 0, 'C', 'N', 'o', 'd', 'e', 7, 0, 0, 0, 0, 0};
  EXPECT_EQ(LoadCause(good), -1);
  std::vector<BYTE> schema1 = good;
  schema1[2] = 1;
  EXPECT_EQ(LoadCause(schema1), CArchiveException::badSchema);
  std::vector<BYTE> unknown = good;
  unknown[6] = 'X';
  EXPECT_EQ(LoadCause(unknown), CArchiveException::badClass);
  std::vector<BYTE> longName = good;
  // The name claims 200 bytes where 11 remain. The expected cause is the bad class, not the end of
  // the file.
  longName[4] = 200;
  EXPECT_EQ(LoadCause(longName), CArchiveException::badClass);
  std::vector<BYTE> badRef = good;
  badRef[15] = 9;  // m_pNext refers to an object never loaded
  EXPECT_EQ(LoadCause(badRef), CArchiveException::badIndex);
  std::vector<BYTE> classAsObject = good;
  classAsObject[15] = 1;  // index 1 is the class, not an object
  EXPECT_EQ(LoadCause(classAsObject), CArchiveException::badIndex);
  EXPECT_EQ(LoadCause({0x05, 0x80}), CArchiveException::badIndex);  // a class never seen
  // Thirteen bytes end halfway through m_nValue, after the class has been accepted.
  EXPECT_EQ(LoadCause(Prefix(good, 13)), CArchiveException::endOfFile);

  // A versionable class reads older schemas and is told which.
  const std::vector<BYTE> older = {0xFF, 0xFF, 1, 0, 10, 0, 'C', 'V', 'e', 'r', 's', 'i', 'o', 'n', 'e', 'd'};
  CMemFile f;
  f.Write(older.data(), (UINT)older.size());
  f.SeekToBegin();
  CArchive ar(&f, CArchive::load);
  CVersioned* p = static_cast<CVersioned*>(ar.ReadObject(RUNTIME_CLASS(CVersioned)));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->m_nLoadedSchema, 1u);
  delete p;
}

TEST(CArchive, WrongClassRequested)
{
  CLeaf leaf;
  CMemFile f;
  {
    CArchive ar(&f, CArchive::store);
    ar << &leaf;
  }
  // Storing leaves the position at the end, and this test does not call Bytes, which would have
  // rewound the file.
  f.SeekToBegin();
  CArchive ar(&f, CArchive::load);
  try {
    CNode* p;
    // The typed operator asks for a CNode, so the CLeaf record is refused although its class is
    // known and undamaged.
    ar >> p;
    delete p;
    FAIL() << "no exception";
  } catch (CArchiveException* e) {
    EXPECT_EQ(e->m_cause, CArchiveException::badClass);
    e->Delete();
  }
}

TEST(CArchive, CountsAndRawBlocksAndFilePosition)
{
  CMemFile f;
  {
    // The 128-byte buffer is smaller than the 1000-byte block, so the block has to pass through or
    // around it intact.
    CArchive ar(&f, CArchive::store, 128);
    ar.WriteCount(3);
    // 0xFFFF is itself the escape for a long count, so it takes a WORD and a DWORD, the 6 in the
    // length below.
    ar.WriteCount(0xFFFF);
    std::vector<BYTE> block(1000, 0x42);
    ar.Write(block.data(), (UINT)block.size());
  }
  EXPECT_EQ(f.GetLength(), 2u + 6u + 1000u);
  f.SeekToBegin();
  {
    CArchive ar(&f, CArchive::load, 128);
    EXPECT_EQ(ar.ReadCount(), 3u);
    EXPECT_EQ(ar.ReadCount(), 0xFFFFu);
    BYTE b[10];
    EXPECT_EQ(ar.Read(b, 10), 10u);
    // Closing has to move the file back from the end of the buffered data to the bytes really
    // consumed: 2 + 6 + 10 = 18.
    ar.Close();
  }
  // The file is left where the reader stopped, not where the buffer did.
  EXPECT_EQ(f.GetPosition(), 18u);
}
