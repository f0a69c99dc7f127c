// The filter graph: inserting and removing steps, the grid layout, run numbers and copies.
#include <gtest/gtest.h>

#include "dialogs/conversions/ConversionHistory.h"
#include "dialogs/conversions/ResampleHistoryItem.h"
#include "filterbuilder/Filter.h"
#include "filterbuilder/FilterBuilderDoc.h"
#include "filterbuilder/FilterKinds.h"

namespace {

// Indices along next links from the head.
std::vector<int> Chain(const CFilter& filter)
{
  std::vector<int> chain;
  // The cap of 100 ends the walk if the links ever form a cycle, so a broken graph fails the
  // comparison instead of hanging the test.
  for (int n = filter.m_nHead; n >= 0 && chain.size() < 100; n = filter.GetNext(n)) chain.push_back(n);
  return chain;
}

// Follows the next links only, so an item reached through a second output is not visited. For each
// link from n, the item behind it must name n as its previous one; then Check() must return an
// empty text, and a non-empty text becomes the failure message.
void ExpectPrevMirrorsNext(const CFilter& filter)
{
  for (int n : Chain(filter))
    if (filter.GetNext(n) >= 0) {
      EXPECT_EQ(n, filter.GetPrev(filter.GetNext(n)));
    }
  EXPECT_TRUE(filter.Check().IsEmpty()) << (LPCSTR)filter.Check();
}

// AddFilter's result goes straight to SelectFilter, so GetFilter returns the new filter. The
// callers keep doc alive for as long as they use the reference.
CFilter& NewFilter(CFilterBuilderDoc& doc)
{
  doc.SelectFilter(doc.AddFilter("MyFilter 1"));
  return *doc.GetFilter();
}

TEST(FilterGraphTest, InsertAndRemoveToolsKeepTheChain)
{
  CFilterBuilderDoc doc;
  CFilter& filter = NewFilter(doc);
  filter.Layout();
  // A new filter already holds three items, linked 0, 1, 2 in a single column, which gives depth 3
  // and highest column 0.
  EXPECT_EQ(0, filter.m_nHead);
  EXPECT_EQ(2, filter.m_nTail);
  EXPECT_EQ(3, filter.m_nDepth);
  EXPECT_EQ(0, filter.m_nMaxColumn);

  // One insertion adds two items, the step as 3 and a follower as 4, so the depth grows from 3 to
  // 5. Existing items keep their indices, which is why chain order and index order differ from
  // here on.
  const int nTool = filter.InsertTool(1, RUNTIME_CLASS(CFilterDeClick));
  EXPECT_EQ(3, nTool);
  EXPECT_EQ((std::vector<int>{0, 1, 3, 4, 2}), Chain(filter));
  ExpectPrevMirrorsNext(filter);
  filter.Layout();
  EXPECT_EQ(5, filter.m_nDepth);
  EXPECT_EQ(0, filter.m_nMaxColumn);

  // A second tool at the first File item comes before the first.
  EXPECT_EQ(5, filter.InsertTool(1, RUNTIME_CLASS(CFilterHighPass)));
  EXPECT_EQ((std::vector<int>{0, 1, 5, 6, 3, 4, 2}), Chain(filter));
  EXPECT_TRUE(filter.GetItem(5)->IsKindOf(RUNTIME_CLASS(CFilterHighPass)));
  ExpectPrevMirrorsNext(filter);

  // Removing a step takes its follower along: 5 goes together with 6, and below 3 goes together
  // with 4.
  filter.RemoveTool(5);
  EXPECT_EQ((std::vector<int>{0, 1, 3, 4, 2}), Chain(filter));
  filter.RemoveTool(3);
  EXPECT_EQ((std::vector<int>{0, 1, 2}), Chain(filter));
  EXPECT_EQ(3, filter.GetCount());
  // Links and GetItem address items by position, so each m_nIndex must still equal its position
  // after removals.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(i, filter.GetItem(i)->m_nIndex);
  ExpectPrevMirrorsNext(filter);

  // Refused: a class that is not a step, an item without a connector, an index out of range.
  EXPECT_EQ(-1, filter.InsertTool(1, RUNTIME_CLASS(CFilterFile)));
  EXPECT_EQ(-1, filter.InsertTool(0, RUNTIME_CLASS(CFilterReverse)));
  EXPECT_EQ(-1, filter.RemoveTool(7));
  // A refused call must leave the graph as it was, not half changed.
  EXPECT_EQ(3, filter.GetCount());
}

TEST(FilterGraphTest, SecondOutputBranchesOneColumnRight)
{
  // Start -> A, A -> B (next) and A -> C (next2), B and C -> their ends.
  CFilter filter;
  CFilterStart start;
  CFilterReverse step;
  CFilterEnd end;
  // The four numbers are next, next2, previous and second previous, with -1 for no link. The same
  // step object is passed three times, yet items 2 and 3 are expected in different columns below,
  // so the filter has to hold a separate object for each.
  filter.AddItem(&start, 1, -1, -1, -1);  // 0
  filter.AddItem(&step, 2, 3, 0, -1);     // 1
  filter.AddItem(&step, 4, -1, 1, -1);    // 2
  filter.AddItem(&step, -1, -1, -1, 1);   // 3 (second input is A)
  filter.AddItem(&end, -1, -1, 2, -1);    // 4
  filter.Layout();
  // Items 0, 1, 2 and 4 fill rows 0 to 3 of column 0. Item 3 hangs on the second output of item 1
  // in row 1, so it lands in column 1, row 2, beside item 2. GetGridCell takes column, then row,
  // and answers the item index.
  EXPECT_EQ(2, filter.m_nGridColumns);
  EXPECT_EQ(4, filter.m_nDepth);
  EXPECT_EQ(0, filter.GetItem(2)->m_nColumn);
  EXPECT_EQ(1, filter.GetItem(3)->m_nColumn);
  EXPECT_EQ(2, filter.GetItem(3)->m_nRow);
  EXPECT_EQ(3, filter.GetGridCell(1, 2));
}

TEST(FilterGraphTest, NumberItemsSkipsBypassedSteps)
{
  CFilterBuilderDoc doc;
  CFilter& filter = NewFilter(doc);
  const int a = filter.InsertTool(1, RUNTIME_CLASS(CFilterReverse));
  // InsertTool returns the step's index and a + 1 is its follower, so inserting there places the
  // new step behind a. The chain runs a, b, c.
  const int b = filter.InsertTool(a + 1, RUNTIME_CLASS(CFilterMaximize));
  const int c = filter.InsertTool(b + 1, RUNTIME_CLASS(CFilterReverse));
  filter.GetItem(b)->m_bBypass = 1;
  // Numbering starts at 1: a gets 1, the bypassed b uses up no number, c gets 2. The result is the
  // next free number, 3.
  EXPECT_EQ(3, filter.NumberItems(-1, 1));
  EXPECT_EQ(1, filter.GetItem(a)->m_nRunNumber);
  EXPECT_EQ(2, filter.GetItem(c)->m_nRunNumber);
}

TEST(FilterGraphTest, CopyKeepsTheNameAndClonesEverythingElse)
{
  CFilterBuilderDoc doc;
  CFilter& source = NewFilter(doc);
  const int n = source.InsertTool(1, RUNTIME_CLASS(CFilterLowPass));
  source.GetItem(n)->SetInt(0, 3210);
  source.m_highlight[size_t(n)] = 1;
  source.m_strDescription = "text";
  CFilter copy;
  // Set before the copy, so that the check below shows CopyFrom leaving an existing name alone.
  copy.m_strName = "Other";
  copy.CopyFrom(source);
  EXPECT_EQ("Other", copy.m_strName);
  EXPECT_EQ("text", copy.m_strDescription);
  ASSERT_EQ(source.GetCount(), copy.GetCount());
  // The pointers must differ: with shared items, a change to one filter's step would show up in
  // the other.
  EXPECT_NE(source.GetItem(n), copy.GetItem(n));
  EXPECT_EQ(3210, copy.GetItem(n)->GetInt(0));
  EXPECT_EQ(1, copy.m_highlight[size_t(n)]);
  EXPECT_EQ(Chain(source), Chain(copy));
}

TEST(FilterGraphTest, BypassBoxTogglesOnlyOnProcessingItems)
{
  CFilterReverse step;
  CFilterStart start;
  step.SetPosition(0, 0, 160, 15);
  // The box spans bitmap columns w-17 .. w-6 and rows h-17 .. h-6 of the 112 x 20 bitmap; relative
  // to the centre that is x 39..50 and y -7..4.
  struct Case {
    // Expected 2 is a hit in the box, 1 a hit elsewhere on the item, 0 a miss. Points 51 and 38
    // lie one pixel outside the box. Half the bitmap is 56 x 10, and x = 56 and y = 10 already
    // count as outside.
    int x, y, expected;
  } cases[] = {{39, -7, 2}, {50, 4, 2}, {51, 4, 1}, {38, 0, 1}, {0, 0, 1}, {56, 0, 0}, {0, 10, 0}};
  for (const Case& c : cases) {
    // The same step serves all cases and keeps its state, so each case compares with the value
    // just before its own call.
    const int nBefore = step.m_bBypass;
    EXPECT_EQ(c.expected, step.HitTestBypass(c.x, c.y)) << c.x << "," << c.y;
    EXPECT_EQ(c.expected == 2 ? !nBefore : nBefore, step.m_bBypass);
  }
  EXPECT_EQ(317, step.GetBitmapId(FALSE)) << "the second toggle switched it back";
  // The two box hits in the loop cancelled out, so this third one leaves the step bypassed, and
  // the bitmap changes with it.
  step.HitTestBypass(45, 0);
  EXPECT_EQ(373, step.GetBitmapId(FALSE));
  EXPECT_EQ(372, step.GetBitmapId(TRUE));
  EXPECT_EQ(1, start.HitTestBypass(0, 0));
  EXPECT_EQ(0, start.m_bBypass);
}

TEST(FilterGraphTest, EveryKindClonesItsBlockAndNamesItsHistory)
{
  int nCount = 0;
  const FILTERKIND* pKinds = GetFilterKinds(nCount);
  ASSERT_EQ(15, nCount);
  for (int i = 0; i < nCount; ++i) {
    SCOPED_TRACE(pKinds[i].lpszToolText);
    // The unique_ptr owns the created object; pItem is only a typed view of it and must not be
    // deleted.
    std::unique_ptr<CObject> pObject(pKinds[i].pClass->CreateObject());
    auto* pItem = dynamic_cast<CFilterSingleIO*>(pObject.get());
    ASSERT_NE(nullptr, pItem);
    EXPECT_TRUE(pItem->IsProcessor());
    EXPECT_EQ(321, pItem->GetMenuId());
    EXPECT_FALSE(pItem->GetName().IsEmpty());
    // FillHistoryItem is given no buffer size, so the buffer has to be large enough for the record
    // of any kind.
    BYTE record[1024] = {};
    const int nKind = pItem->FillHistoryItem(record);
    EXPECT_GE(nKind, 2);
    EXPECT_LE(nKind, 24);
    EXPECT_LE(pItem->GetParamSize(), 36);
  }
}

// A new conversion step starts from what the Toolbox dialog of its purpose last accepted.
TEST(FilterGraphTest, ConversionStepsStartFromTheToolboxRecords)
{
  CHistoryItem& stereo = StereoDefaults();
  CHistoryItem& mono = MonoDefaults();
  CHistoryItem& cd = CDFormatDefaults();
  // The defaults are shared by the whole process, so the old values are kept here and put back at
  // the end; otherwise later tests would start from the changed ones.
  const STEREORECORD oldStereo = RecordOf<STEREORECORD>(stereo);
  const MONORECORD oldMono = RecordOf<MONORECORD>(mono);
  const CDFORMATRECORD oldCd = RecordOf<CDFORMATRECORD>(cd);
  const CResampleHistoryItem oldResample = g_resampleSettings;
  const STEREORECORD newStereo = {2};
  const MONORECORD newMono = {30, 1, 0};
  const CDFORMATRECORD newCd = {1, 4};
  stereo.Load(&newStereo);
  mono.Load(&newMono);
  cd.Load(&newCd);
  g_resampleSettings.Set(32000, 4, 22050, RESAMPLE_MODE_RESAMPLE);

  // The block order need not follow the record order. The CD format record {1, 4} is expected as
  // {4, 1}, and the resample block holds the second and then the first argument of Set, {4,
  // 32000}.
  const struct {
    const CRuntimeClass* pClass;
    std::vector<int> block;  // the ints of the parameter block
  } cases[] = {
    {RUNTIME_CLASS(CFilterStereo), {2}},
    {RUNTIME_CLASS(CFilterMono), {30, 1, 0}},
    {RUNTIME_CLASS(CFilterResample), {4, 32000}},
    {RUNTIME_CLASS(CFilterCDFormat), {4, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pClass->m_lpszClassName);
    std::unique_ptr<CObject> pObject(c.pClass->CreateObject());
    auto* pItem = dynamic_cast<CFilterItem*>(pObject.get());
    ASSERT_NE(nullptr, pItem);
    std::vector<int> block;
    // GetInt takes a byte offset, not an index: the second int of a block is at offset 4.
    for (size_t i = 0; i < c.block.size(); ++i) block.push_back(pItem->GetInt(int(4 * i)));
    EXPECT_EQ(c.block, block);
  }

  stereo.Load(&oldStereo);
  mono.Load(&oldMono);
  cd.Load(&oldCd);
  g_resampleSettings = oldResample;
}

TEST(FilterGraphTest, FormatsFollowTheSteps)
{
  CWaveHeader mono = {};
  mono.m_nChannels = 1;
  mono.m_nSamplesPerSec = 22050;
  mono.m_wBitsPerSample = 16;
  mono.m_nBlockAlign = 2;
  mono.m_nAvgBytesPerSec = 44100;
  CWaveHeader format = mono;
  CFilterStereo stereo;
  // AdjustFormat changes the header in place, so each step below starts again from mono. Here two
  // channels of 2 bytes give a block of 4, and 22050 * 4 = 88200 bytes per second.
  EXPECT_TRUE(stereo.AdjustFormat(&format, FALSE));
  EXPECT_EQ(2, format.m_nChannels);
  EXPECT_EQ(4, format.m_nBlockAlign);
  EXPECT_EQ(88200u, format.m_nAvgBytesPerSec);
  format = mono;
  CFilterCDFormat cd;
  EXPECT_TRUE(cd.AdjustFormat(&format, FALSE));
  EXPECT_EQ(44100u, format.m_nSamplesPerSec);
  // 176400 is 44100 * 4, so the step must also have turned the mono input into 16-bit stereo.
  EXPECT_EQ(176400u, format.m_nAvgBytesPerSec);
  format = mono;
  CFilterResample resample;
  // Offset 4 holds the target rate. The format stays 16-bit mono, so 8000 * 2 = 16000 bytes per
  // second.
  resample.SetInt(4, 8000);
  EXPECT_TRUE(resample.AdjustFormat(&format, FALSE));
  EXPECT_EQ(8000u, format.m_nSamplesPerSec);
  EXPECT_EQ(16000u, format.m_nAvgBytesPerSec);
  // A frequency at or above half the rate cannot be filtered.
  CFilterLowPass low;
  // Half of 22050 is 11025, so 11024 is the highest cutoff accepted and 11025 itself is already
  // refused.
  for (auto [nCutoff, bOk] : {std::pair{11024, true}, {11025, false}, {30000, false}}) {
    low.SetInt(0, nCutoff);
    format = mono;
    EXPECT_EQ(bOk, low.AdjustFormat(&format, FALSE) != 0) << nCutoff;
  }
}

}  // namespace
