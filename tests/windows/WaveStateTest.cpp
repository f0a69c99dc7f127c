/*
 * Checks how a wave window stores its view in a fixed-size byte record and restores it from there.
 * The tests read and patch the record at literal offsets, so they pin its layout as well as the
 * values. Markers are split: their count sits in the record, while WriteExtraState and
 * ReadExtraState carry the rest through a separate file. A load takes a version number that
 * decides which fields count, and ReadExtraState has to follow it.
 */
#include "WindowsTestSupport.h"

#include <cstring>

namespace {
// The cast to short keeps the sign: bytes FF FF give -1, not 65535.
int Get16(const std::vector<BYTE>& r, int off)
{
  return short(WORD(r[off] | (r[off + 1] << 8)));
}
int Get32(const std::vector<BYTE>& r, int off)
{
  // Copying bytes avoids a misaligned int read, as offsets such as 2530 are not multiples of four.
  int v;
  std::memcpy(&v, &r[off], 4);
  return v;
}
void Put32(std::vector<BYTE>& r, int off, int v)
{
  std::memcpy(&r[off], &v, 4);
}
void Put16(std::vector<BYTE>& r, int off, int v)
{
  short s = short(v);
  std::memcpy(&r[off], &s, 2);
}
}  // namespace

TEST_F(WindowsTest, WaveStateRecordRoundTrip)
{
  std::string path = Path("state.wav");
  WriteWav(path, 2, 16, 44100, 10000, [](int f, int) { return f; });
  CWaveWnd* pWnd = Open(path);
  ASSERT_NE(pWnd, nullptr);
  pWnd->SetVerticalZoom(4);
  pWnd->SetChannelView(2, FALSE);
  pWnd->GetNumberedMarkers() = {10, 200, 3000};
  // The common part has written something else in the size and kind fields.
  std::vector<BYTE> record(CWaveWnd::WINDOWSTATE_SIZE, 0xAB);
  ASSERT_TRUE(pWnd->SaveWaveState(record.data()));
  EXPECT_EQ(Get16(record, 0), 4796);
  EXPECT_EQ(Get16(record, 2), 'W');
  EXPECT_STREQ(reinterpret_cast<const char*>(&record[4]), path.c_str());
  EXPECT_EQ(Get16(record, 2528), ID_PLAY_ALL);
  // The visible span is the 65536 sample values divided by the zoom: 65536 / 4 = 16384.
  EXPECT_EQ(Get32(record, 2530), 16384);
  EXPECT_EQ(Get32(record, 2534), pWnd->GetVisibleBottom());
  EXPECT_EQ(Get16(record, 2548), 1);  // stereo
  EXPECT_EQ(Get16(record, 2550), 2);  // channel view
  EXPECT_EQ(Get32(record, 2556), -1);
  EXPECT_EQ(Get32(record, 2748), -1);
  EXPECT_EQ(Get32(record, 2760), 3);
  // The marker count fills bytes 2760 to 2763, so this is the first byte after it and must keep
  // the fill value.
  EXPECT_EQ(record[2764], 0xAB);  // the rest is not the wave part's
  CMemFile extra;
  ASSERT_TRUE(pWnd->WriteExtraState(extra));

  CWaveWnd* pOther = Open(path);
  ASSERT_NE(pOther, nullptr);
  pOther->LoadWaveState(record.data(), 28);
  // Writing left the file position at the end, so reading has to start over.
  extra.SeekToBegin();
  ASSERT_TRUE(pOther->ReadExtraState(record.data(), extra));
  EXPECT_EQ(pOther->GetNumberedMarkers(), (std::vector<int>{10, 200, 3000}));
  EXPECT_EQ(pOther->GetChannelView(), 2);
  EXPECT_EQ(pOther->GetVisibleTop(), pWnd->GetVisibleTop());
}

TEST_F(WindowsTest, WaveStateLoadHoldsStoredValuesWithinLimits)
{
  std::string path = Path("bounds.wav");
  WriteWav(path, 2, 16, 44100, 1000, [](int f, int) { return f; });
  CWaveWnd* pWnd = Open(path);
  ASSERT_NE(pWnd, nullptr);
  std::vector<BYTE> record(CWaveWnd::WINDOWSTATE_SIZE, 0);
  Put32(record, 2530, 3);        // span below the smallest
  Put32(record, 2534, -900000);  // bottom below the lowest value
  Put32(record, 2538, 900000);
  Put16(record, 2550, 7);  // no such channel view
  Put16(record, 2552, 300);
  Put32(record, 2748, 50);
  Put32(record, 2760, 1000000000);  // far more markers than the data holds
  pWnd->LoadWaveState(record.data(), 21);
  // An unknown view falls back to 0; it is not clamped to the nearest valid one.
  EXPECT_EQ(pWnd->GetChannelView(), 0);
  EXPECT_EQ(pWnd->GetVisibleBottom(), -32768);
  EXPECT_EQ(pWnd->GetVisibleTop(), 32767);
  EXPECT_EQ(pWnd->GetAnalysisFirst(), -1);  // version 21 has no analysis frame
  // Two little-endian ints, 1 and 2, against a claimed count of a billion.
  BYTE four[8] = {1, 0, 0, 0, 2, 0, 0, 0};
  CMemFile short1(four, sizeof(four));
  pWnd->LoadWaveState(record.data(), 28);
  EXPECT_EQ(pWnd->GetAnalysisFirst(), 50);
  EXPECT_FALSE(pWnd->ReadExtraState(record.data(), short1));
  // Before version 27 the count is not read at all.
  CMemFile short2(four, sizeof(four));
  // The record still claims a billion markers; only the version passed here makes the next
  // ReadExtraState succeed with none.
  pWnd->LoadWaveState(record.data(), 26);
  EXPECT_TRUE(pWnd->ReadExtraState(record.data(), short2));
  EXPECT_TRUE(pWnd->GetNumberedMarkers().empty());
  // A path that does not fit the record's field is refused, not cut.
  std::string longPath = Path((std::string(150, 'a') + ".wav").c_str());
  WriteWav(longPath, 1, 16, 8000, 10, [](int f, int) { return f; });
  CWaveWnd* pLong = Open(longPath);
  ASSERT_NE(pLong, nullptr);
  EXPECT_FALSE(pLong->SaveWaveState(record.data()));
}

TEST_F(WindowsTest, SourceMarkShowsInTheCaptionAndGoesWhenMinimised)
{
  std::string path = Path("marked.wav");
  WriteWav(path, 1, 16, 8000, 4000, [](int f, int) { return f; });
  CWaveWnd* pWnd = Open(path);
  ASSERT_NE(pWnd, nullptr);
  std::vector<BYTE> record(CWaveWnd::WINDOWSTATE_SIZE, 0);
  ASSERT_TRUE(pWnd->SaveWaveState(record.data()));
  // Patched after saving, so the mark can reach the window only through the load.
  Put16(record, 2544, 1);  // source
  pWnd->LoadWaveState(record.data(), 39);
  pWnd->UpdateTitle();
  CString caption;
  pWnd->GetWindowText(caption);
  EXPECT_EQ(caption, "marked.wav (Source)");
  pWnd->ShowWindow(SW_MINIMIZE);
  OrvaRunUntilIdle();
  pWnd->GetWindowText(caption);
  EXPECT_EQ(caption, "marked.wav");
}
