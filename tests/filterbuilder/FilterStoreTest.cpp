// The filter store: its bytes, a round trip, older item records and damaged stores.
#include <gtest/gtest.h>

#include <filesystem>

#include "../support/TestFolder.h"
#include "../support/WavFixture.h"
#include "filterbuilder/FilterBuilderDoc.h"
#include "filterbuilder/FilterKinds.h"

namespace {

// Little-endian byte images in the archive's encodings.
struct Bytes {
  std::vector<uint8_t> v;
  // Two bytes from an int, so 0xFFFF goes in as FF FF, the form of a new-class tag and of a
  // missing link.
  Bytes& W(int n)
  {
    PutLe(v, uint32_t(n), 2);
    return *this;
  }
  Bytes& L(int n)
  {
    PutLe(v, uint32_t(n), 4);
    return *this;
  }
  // One length byte, then the characters with no terminator. This is the archive's form only for
  // strings shorter than 255 bytes; longer ones need a wider length.
  Bytes& S(const std::string& s)
  {
    v.push_back(uint8_t(s.size()));
    v.insert(v.end(), s.begin(), s.end());
    return *this;
  }
  // The first mention of a class in an archive: the new-class tag 0xFFFF, schema 1, a 16-bit name
  // length and the name. Later mentions use an index instead.
  Bytes& Class(const std::string& name)
  {
    W(0xFFFF).W(1).W(int(name.size()));
    v.insert(v.end(), name.begin(), name.end());
    return *this;
  }
  Bytes& Zeros(int n)
  {
    v.insert(v.end(), size_t(n), 0);
    return *this;
  }
  // The current item record, 20 bytes ahead of the parameter block. The -1234 stands where an
  // older record has its row, and the row follows it.
  Bytes& Item(int index, int row, int blockBytes)
  {
    L(index).L(0).L(-1234).L(row).L(0);
    return Zeros(blockBytes);
  }
  // The links and flags of Start -> File -> End.
  Bytes& ThreeLinks()
  {
    // Each array is led by its count of 3. The first holds the next links 1, 2, none; the third
    // the previous links none, 0, 1; the second and fourth hold no links, and the fifth has the
    // flags clear.
    W(3).W(1).W(2).W(0xFFFF);
    W(3).W(0xFFFF).W(0xFFFF).W(0xFFFF);
    W(3).W(0xFFFF).W(0).W(1);
    W(3).W(0xFFFF).W(0xFFFF).W(0xFFFF);
    return W(3).W(0).W(0).W(0);
  }
};

class FilterStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { m_dir = MakeTestFolder("fbstore_"); }
  void TearDown() override { std::filesystem::remove_all(m_dir); }
  std::string Path(const char* name) const { return (m_dir / name).string(); }
  void Write(const std::string& path, const std::vector<uint8_t>& bytes) const
  {
    // The stream is a temporary, so the file is flushed and closed when this statement ends and a
    // load may follow at once.
    std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  std::filesystem::path m_dir;
};

TEST_F(FilterStoreTest, TwoFiltersHaveTheArchiveBytes)
{
  CFilterBuilderDoc doc;
  doc.AddFilter("A");
  doc.SelectFilter(doc.AddFilter("B"));
  ASSERT_TRUE(doc.SaveStore(Path("orvawin.fbd").c_str()));

  Bytes expected;
  // The filter names come first as an array of two, then the array of filter objects opens with
  // its own count.
  expected.W(2).S("A").S("B").W(2);
  // Indexes count classes and objects together: CFilter 1, A 2, CFilterStart 3, its object 4,
  // CFilterFile 5, 6, CFilterEnd 7, 8; B is 9 and its items refer to their classes by index.
  expected.Class("CFilter").L(0).L(2).S("A").S("").W(3);
  expected.Class("CFilterStart").Item(0, 0, 1);
  expected.Class("CFilterFile").Item(1, 0, 12);
  expected.Class("CFilterEnd").Item(2, 0, 1);
  expected.ThreeLinks();
  // A known class is written as 0x8000 plus its index, so 0x8001 is CFilter, and 0x8003, 0x8005
  // and 0x8007 below are the three item classes.
  expected.W(0x8001).L(0).L(2).S("B").S("").W(3);
  expected.W(0x8003).Item(0, 0, 1);
  expected.W(0x8005).Item(1, 0, 12);
  expected.W(0x8007).Item(2, 0, 1);
  expected.ThreeLinks();
  expected.L(1);
  EXPECT_EQ(expected.v, ReadBytes(Path("orvawin.fbd")));
}

TEST_F(FilterStoreTest, RoundTripKeepsFiltersStepsAndFlags)
{
  CFilterBuilderDoc doc;
  doc.AddFilter("MyFilter 1");
  doc.SelectFilter(doc.AddFilter("Chain"));
  CFilter* pFilter = doc.GetFilter();
  pFilter->m_strDescription = "three steps";
  int nCount = 0;
  const FILTERKIND* pKinds = GetFilterKinds(nCount);
  int nAt = 1;
  // Each tool brings a second item with it: InsertTool gives the tool's index, and the next tool
  // is inserted at the item after it. With Start, File and End at 0 to 2, kind i lands at 3 + 2 *
  // i.
  for (int i = 0; i < nCount; ++i) nAt = pFilter->InsertTool(nAt, pKinds[i].pClass) + 1;
  const int nStep = pFilter->GetNext(1);
  pFilter->GetItem(nStep)->m_bBypass = 1;
  pFilter->m_highlight[size_t(nStep)] = 1;
  auto* pDeHum = dynamic_cast<CDeHumFilterItem*>(pFilter->GetItem(3 + 2 * 10));
  // Kind 10 is expected at item 23. Should the table's order change, the test stops here and not
  // on a null pointer.
  ASSERT_NE(nullptr, pDeHum);
  pDeHum->m_params.m_dFrequency = 50.0;
  pDeHum->m_params.m_nMultiplicity = 7;
  ASSERT_TRUE(doc.SaveStore(Path("orvawin.fbd").c_str()));

  CFilterBuilderDoc loaded;
  ASSERT_TRUE(loaded.LoadStore(Path("orvawin.fbd").c_str(), TRUE)) << (LPCSTR)loaded.GetLoadError();
  ASSERT_EQ(2, loaded.GetCount());
  EXPECT_EQ("Chain", loaded.m_names[1]);
  EXPECT_EQ(1, loaded.m_nCurrent);
  CFilter* pLoaded = loaded.GetFilter();
  EXPECT_EQ("three steps", pLoaded->m_strDescription);
  ASSERT_EQ(pFilter->GetCount(), pLoaded->GetCount());
  for (int i = 0; i < pFilter->GetCount(); ++i) {
    const CFilterItem* a = pFilter->GetItem(i);
    const CFilterItem* b = pLoaded->GetItem(i);
    EXPECT_EQ(a->GetRuntimeClass(), b->GetRuntimeClass());
    // Parameters are compared as raw bytes, so each kind's block is covered without naming its
    // fields.
    EXPECT_EQ(0, std::memcmp(a->m_block, b->m_block, size_t(a->GetParamSize()))) << i;
    EXPECT_EQ(a->m_bBypass, b->m_bBypass);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(pFilter->m_links[k], pLoaded->m_links[k]);
  }
  EXPECT_EQ(pFilter->m_highlight, pLoaded->m_highlight);
  auto* pLoadedDeHum = dynamic_cast<CDeHumFilterItem*>(pLoaded->GetItem(3 + 2 * 10));
  ASSERT_NE(nullptr, pLoadedDeHum);
  EXPECT_EQ(50.0, pLoadedDeHum->m_params.m_dFrequency);
  EXPECT_EQ(7, pLoadedDeHum->m_params.m_nMultiplicity);
}

TEST_F(FilterStoreTest, OlderItemRecordReadsItsRow)
{
  // The File item's record has no marker: index, column, row, then the block.
  Bytes store;
  store.W(1).S("Old").W(1);
  store.Class("CFilter").L(0).L(2).S("Old").S("").W(3);
  store.Class("CFilterStart").Item(0, 0, 1);
  // Three numbers, then a 12-byte block holding 0, 1, 0. The row 1 stands where the current form
  // has -1234.
  store.Class("CFilterFile").L(1).L(0).L(1).L(0).L(1).L(0);
  // End is in the current form, so its row 2 comes out right only if the reader took exactly the
  // shorter record before it.
  store.Class("CFilterEnd").Item(2, 2, 1);
  store.ThreeLinks().L(0);
  Write(Path("orvawin.fbd"), store.v);
  CFilterBuilderDoc doc;
  ASSERT_TRUE(doc.LoadStore(Path("orvawin.fbd").c_str(), TRUE)) << (LPCSTR)doc.GetLoadError();
  const CFilterItem* pFile = doc.GetFilter()->GetItem(1);
  EXPECT_EQ(1, pFile->m_nRow);
  EXPECT_EQ(0, pFile->m_bBypass);
  EXPECT_EQ(1, pFile->GetInt(CFilterFile::KEEP));
  EXPECT_EQ(2, doc.GetFilter()->GetItem(2)->m_nRow);
}

TEST_F(FilterStoreTest, DamagedStoresAreRefusedAndKept)
{
  // The reason; the archive's faults give the offset where reading stopped, a graph's the filter.
  using E = FilterStoreError;
  struct Case {
    const char* name;
    std::function<void(CFilter&)> damage;
    size_t nCut;
    size_t nAdd;
    FilterStoreError error;
    int nFilter;
  } cases[] = {
    {"cycle",
     [](CFilter& f) {
       // Both directions are changed together, End to Start and back, so the links still mirror
       // each other and what is wrong is the loop itself.
       f.m_links[CFilter::NEXT][2] = 0;
       f.m_links[CFilter::PREV][0] = 2;
     },
     0, 0, E::badFilter, 1},
    {"link past the count", [](CFilter& f) { f.m_links[CFilter::NEXT][1] = 7; }, 0, 0, E::badFilter, 1},
    {"prev not mirroring next", [](CFilter& f) { f.m_links[CFilter::PREV][2] = 0; }, 0, 0, E::badFilter, 1},
    {"tail out of range", [](CFilter& f) { f.m_nTail = 9; }, 0, 0, E::badFilter, 1},
    {"truncated", [](CFilter&) {}, 5, 0, E::unreadable, 0},
    {"bytes after the end", [](CFilter&) {}, 0, 3, E::dataAfterEnd, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path("orvawin.fbd");
    // Each case must produce its own backup; one left by the case before could satisfy the check
    // below.
    std::filesystem::remove(path + ".bak");
    {
      CFilterBuilderDoc doc;
      doc.SelectFilter(doc.AddFilter("Mine"));
      // SaveStore writes the links as they are, so a broken graph gets into the file.
      c.damage(*doc.GetFilter());
      ASSERT_TRUE(doc.SaveStore(path.c_str()));
    }
    std::vector<uint8_t> bytes = ReadBytes(path);
    const size_t nWhole = bytes.size();
    // With nCut 5 the store loses its last five bytes; with nAdd 3 it gains three of 0x55. Both
    // zero leave it whole.
    bytes.resize(bytes.size() - c.nCut + c.nAdd, 0x55);
    Write(path, bytes);
    CFilterBuilderDoc doc;
    EXPECT_FALSE(doc.LoadStore(path.c_str(), TRUE));
    EXPECT_FALSE(doc.GetLoadError().IsEmpty());
    EXPECT_EQ(doc.GetLoadFault().error, c.error);
    EXPECT_EQ(doc.GetLoadFault().nFilter, c.nFilter);
    // A cut store is read to its end; bytes after the store are found where it ends.
    const LONGLONG nStop = c.error == E::unreadable     ? LONGLONG(bytes.size())
                           : c.error == E::dataAfterEnd ? LONGLONG(nWhole)
                                                        : 0;
    // For a bad graph the offset stays 0 and nFilter names the filter, counted from 1.
    EXPECT_EQ(doc.GetLoadFault().nOffset, nStop);
    if (c.error == E::dataAfterEnd) {
      EXPECT_EQ(doc.GetLoadError(), "data after the end");
    }
    if (c.error == E::badFilter) {
      EXPECT_EQ(std::string(doc.GetLoadError()).rfind("filter 1: ", 0), 0u);
    }
    EXPECT_EQ(bytes, ReadBytes(path + ".bak")) << "the damaged store is kept whole";
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_EQ(1, doc.GetCount());
    EXPECT_EQ("MyFilter 1", doc.m_names[0]);
    EXPECT_EQ(3, doc.GetFilter()->GetCount());
  }
}

TEST_F(FilterStoreTest, MissingStoreGivesOneFilterAndRemovingTheLastMakesANewOne)
{
  CFilterBuilderDoc doc;
  EXPECT_TRUE(doc.LoadStore(Path("none.fbd").c_str(), TRUE));
  ASSERT_EQ(1, doc.GetCount());
  EXPECT_EQ("MyFilter 1", doc.m_names[0]);
  EXPECT_EQ(0, doc.m_nCurrent);
  // MyFilter 1 is taken, so the new name gets 2; once that filter is removed, 1 is free again.
  EXPECT_EQ("MyFilter 2", doc.MakeNewName());
  doc.RemoveFilter(0);
  ASSERT_EQ(1, doc.GetCount());
  EXPECT_EQ("MyFilter 1", doc.m_names[0]);
  EXPECT_FALSE(std::filesystem::exists(Path("none.fbd")));
}

}  // namespace
