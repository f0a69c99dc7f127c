/*
 * Checks a curve without any window: how it maps indexes and values to pixels, how handles and the
 * brush change its values, and how it passes through an archive. The rectangles give a round
 * number of pixels per value, so the expected numbers can be worked out by hand. Store and Load
 * turn a curve into bytes and back, which lets the archive tests read single fields at their
 * offsets and damage them one at a time.
 */
#include "ui/GraphCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/afx/Exception.h"
#include "platform/afx/File.h"

namespace {

CGraphCurve MakeCurve(int n, double value, RECT rc, double dMin = 0.0, double dMax = 100.0)
{
  CGraphCurve c;
  std::vector<double> v(size_t(n), value);
  c.SetValues(v.data(), n);
  c.m_dMin = dMin;
  c.m_dMax = dMax;
  c.SetRect(rc);
  return c;
}

std::vector<BYTE> Store(CGraphCurve& c)
{
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    c.Serialize(ar);
    // Close writes out what the archive still buffers, so it has to come before the length is
    // read.
    ar.Close();
  }
  std::vector<BYTE> bytes(size_t(file.GetLength()));
  file.SeekToBegin();
  file.Read(bytes.data(), UINT(bytes.size()));
  return bytes;
}

// Loads bytes into c; true when the load was accepted.
bool Load(CGraphCurve& c, std::vector<BYTE> bytes)
{
  // The file reads from this function's own copy of the bytes, which outlives both file and
  // archive and leaves the caller's block as it was.
  CMemFile file(bytes.data(), UINT(bytes.size()));
  CArchive ar(&file, CArchive::load);
  try {
    c.Serialize(ar);
  } catch (CException* e) {
    // Framework exceptions are thrown by pointer, and whoever catches one has to free it.
    e->Delete();
    return false;
  }
  return true;
}

void PutLong(std::vector<BYTE>& b, size_t at, int32_t v)
{
  std::memcpy(&b[at], &v, 4);
}

TEST(GraphCurve, MapsIndexesValuesAndPositions)
{
  const int L = 20;
  CGraphCurve c = MakeCurve(8, 50.0, RECT{L, 0, L + 80, 100});
  EXPECT_EQ(c.IndexToPoint(0).x, L);
  EXPECT_EQ(c.IndexToPoint(7).x, L + 70);
  EXPECT_EQ(c.IndexToPoint(8).x, L + 80);
  // 80 pixels for 8 values are 10 a value. 74 rounds to index 7; 76 would round to 8, which only
  // marks the right edge, so it is held at the last index, 7.
  EXPECT_EQ(c.PosToIndex(POINT{L + 74, 0}), 7);
  EXPECT_EQ(c.PosToIndex(POINT{L + 76, 0}), 7);
  EXPECT_EQ(c.PosToIndex(POINT{L - 30, 0}), 0);
  EXPECT_EQ(c.IndexToPoint(3).y, 50);
  // Out-of-range values are drawn on the edges.
  double outside[2] = {-40.0, 400.0};
  c.SetValues(outside, 2);
  EXPECT_EQ(c.IndexToPoint(0).y, 100);
  EXPECT_EQ(c.IndexToPoint(1).y, 0);

  CGraphCurve log = MakeCurve(4, 10.0, RECT{0, 50, 100, 350}, 1.0, 1000.0);
  log.m_bLog = TRUE;
  // The range 1 to 1000 spans three decades over 300 pixels, so 10 lies one decade, 100 pixels,
  // above the bottom at 350.
  EXPECT_EQ(log.IndexToPoint(0).y, 50 + 200);
  EXPECT_NEAR(log.PosToValue(POINT{0, 250}), 10.0, 1e-9);
  // A flat range or an empty rectangle maps without faulting.
  CGraphCurve flat = MakeCurve(4, 5.0, RECT{0, 0, 0, 0}, 5.0, 5.0);
  EXPECT_EQ(flat.PosToIndex(POINT{10, 10}), 0);
  EXPECT_EQ(flat.IndexToPoint(2).y, 0);
}

TEST(GraphCurve, HandleListKeepsOrderAndLockedHandles)
{
  CGraphCurve c = MakeCurve(40, 50.0, RECT{0, 0, 400, 100});
  // AddHandle returns the handle's place in a list sorted by index: 10 goes in before 20 and gets
  // place 0. Adding 20 a second time makes no new handle and gives the place of the one that is
  // there.
  EXPECT_EQ(c.AddHandle(20), 0);
  EXPECT_EQ(c.AddHandle(10), 0);
  EXPECT_EQ(c.AddHandle(30), 2);
  EXPECT_EQ(c.AddHandle(20), 1);
  EXPECT_EQ(c.GetHandleCount(), 3);

  // A handle stays strictly between its neighbours, here 10 and 30, so a move to 5 ends at 11 and
  // one to 35 ends at 29.
  c.MoveHandle(1, 5);
  EXPECT_EQ(c.GetHandle(1).first, 11);
  c.MoveHandle(1, 35);
  EXPECT_EQ(c.GetHandle(1).first, 29);

  c.LockHandle(0, TRUE);
  c.MoveHandle(0, 3);
  c.RemoveHandle(0);
  EXPECT_EQ(c.GetHandleCount(), 3);
  EXPECT_EQ(c.GetHandle(0).first, 10);
  // A locked handle's value still follows a drag.
  c.DragHandle(POINT{100, 20}, 0);
  EXPECT_NEAR(c.GetValue(10), 80.0, 1e-9);
  EXPECT_EQ(c.GetHandle(0).first, 10);
}

TEST(GraphCurve, BrushPaintsWidthAndRampsKeepingTheirEnds)
{
  std::vector<double> v(100);
  for (int i = 0; i < 100; i++) v[size_t(i)] = i % 2 ? 10.0 : 20.0;
  CGraphCurve c;
  c.SetValues(v.data(), 100);
  c.m_dMax = 100.0;
  c.SetRect(RECT{0, 0, 100, 100});
  // Height 40 of 100 is the value 60. Width 9 covers 4 indexes on either side of 50, so 46 to 54,
  // and the ramps of 16 end at 30 and 70, which keep their values. Index 38 is 8 of 16 steps up
  // the ramp: 20 + 0.5 * (60 - 20) = 40.
  c.PaintValues(POINT{50, 40}, 9, 16);
  for (int i = 46; i <= 54; i++) EXPECT_DOUBLE_EQ(c.GetValue(i), 60.0) << i;
  EXPECT_DOUBLE_EQ(c.GetValue(30), v[30]);
  EXPECT_DOUBLE_EQ(c.GetValue(70), v[70]);
  EXPECT_DOUBLE_EQ(c.GetValue(38), v[30] + 8.0 / 16.0 * (60.0 - v[30]));
  EXPECT_DOUBLE_EQ(c.GetValue(62), v[70] + 8.0 / 16.0 * (60.0 - v[70]));
  EXPECT_DOUBLE_EQ(c.GetValue(29), v[29]);
  EXPECT_DOUBLE_EQ(c.GetValue(71), v[71]);
  EXPECT_TRUE(c.m_bEdited);
}

TEST(GraphCurve, DragNearNeighboursReshapesWithStraightLinesAndKeepsNeighbours)
{
  CGraphCurve c = MakeCurve(20, 50.0, RECT{0, 0, 200, 100});
  // One point per 10 pixels: neighbours 2 points away are near (at most 3 steps).
  c.AddHandle(6);
  c.AddHandle(8);
  c.AddHandle(10);
  c.LockHandle(0, TRUE);
  c.LockHandle(2, TRUE);
  // x 80 is index 8 and y 10 is the value 90. Index 7 lies halfway to the neighbour at 50, which
  // gives 70, and so does index 9.
  c.DragHandle(POINT{80, 10}, 1);
  EXPECT_NEAR(c.GetValue(8), 90.0, 1e-9);
  EXPECT_DOUBLE_EQ(c.GetValue(6), 50.0);
  EXPECT_DOUBLE_EQ(c.GetValue(10), 50.0);
  EXPECT_NEAR(c.GetValue(7), 70.0, 1e-9);
  EXPECT_NEAR(c.GetValue(9), 70.0, 1e-9);
  EXPECT_DOUBLE_EQ(c.GetValue(2), 50.0);
  EXPECT_DOUBLE_EQ(c.GetValue(15), 50.0);
}

TEST(GraphCurve, FarNeighboursReshapeSmoothlyInsideTheirSpan)
{
  CGraphCurve c = MakeCurve(200, 50.0, RECT{0, 0, 200, 100});
  c.AddHandle(20);
  c.AddHandle(100);
  c.AddHandle(180);
  c.DragHandle(POINT{100, 20}, 1);
  EXPECT_NEAR(c.GetValue(100), 80.0, 1e-9);
  EXPECT_DOUBLE_EQ(c.GetValue(20), 50.0);
  EXPECT_DOUBLE_EQ(c.GetValue(180), 50.0);
  EXPECT_DOUBLE_EQ(c.GetValue(10), 50.0);
  // The smooth shape may swing past 50 and 80, but by no more than 5.
  for (int i = 21; i < 180; i++) {
    EXPECT_GE(c.GetValue(i), 45.0) << i;
    EXPECT_LE(c.GetValue(i), 85.0) << i;
  }
  EXPECT_GT(c.GetValue(60), 50.0);
  EXPECT_GT(c.GetValue(140), 50.0);
}

TEST(GraphCurve, ArchiveFormRoundTripsWithoutOffset)
{
  double values[5] = {1.5, -2.0, 3.25, 4.0, 5.0};
  CGraphCurve c;
  c.SetValues(values, 5);
  c.m_dMin = -10.0;
  c.m_dMax = 10.0;
  c.m_crColor = 0x123456;
  c.m_bLog = TRUE;
  for (int i = 0; i < 5; i++) c.AddHandle(i);
  c.LockHandle(4, TRUE);
  c.SetOffset(7.5);
  std::vector<BYTE> bytes = Store(c);
  // 4 bytes for the count, 5 * 8 for the values, 2 * 8 for the range, 4 for the colour, 4 for the
  // handle count, 5 * 8 for the handles (index, then lock flag) and 4 for the logarithmic flag
  // make 112.
  ASSERT_EQ(bytes.size(), 112u);
  int32_t n;
  std::memcpy(&n, &bytes[0], 4);
  EXPECT_EQ(n, 5);
  double d;
  std::memcpy(&d, &bytes[4 + 8], 8);
  EXPECT_EQ(d, -2.0);
  std::memcpy(&d, &bytes[4 + 40 + 8], 8);
  EXPECT_EQ(d, 10.0);
  uint32_t color;
  std::memcpy(&color, &bytes[60], 4);
  EXPECT_EQ(color, 0x123456u);
  int32_t m, last, locked, log;
  std::memcpy(&m, &bytes[64], 4);
  std::memcpy(&last, &bytes[68 + 32], 4);
  std::memcpy(&locked, &bytes[68 + 36], 4);
  std::memcpy(&log, &bytes[108], 4);
  EXPECT_EQ(m, 5);
  EXPECT_EQ(last, 4);
  EXPECT_EQ(locked, 1);
  EXPECT_EQ(log, 1);

  CGraphCurve back;
  back.m_bEdited = TRUE;
  ASSERT_TRUE(Load(back, bytes));
  EXPECT_EQ(back.GetCount(), 5);
  EXPECT_EQ(back.GetValue(2), 3.25);
  // The offset is not stored, so 7.5 comes back as 0. The edited mark is not stored either, and
  // loading leaves it as it was.
  EXPECT_EQ(back.GetOffset(), 0.0);
  EXPECT_TRUE(back.m_bEdited);
  EXPECT_EQ(back.GetHandleCount(), 5);
  EXPECT_EQ(back.GetHandle(4).second, 1);
  EXPECT_EQ(back.m_crColor, 0x123456u);
}

TEST(GraphCurve, DamagedArchiveLoadsNothing)
{
  double values[5] = {1, 2, 3, 4, 5};
  CGraphCurve good;
  good.SetValues(values, 5);
  good.m_dMax = 10.0;
  good.AddHandle(1);
  good.AddHandle(3);
  const std::vector<BYTE> bytes = Store(good);  // 32 + 8 * 5 + 8 * 2 = 88 bytes
  ASSERT_EQ(bytes.size(), 88u);
  const double nan = std::nan("");
  struct Case {
    const char* what;
    size_t at;
    int32_t value;
    bool truncate;
  } cases[] = {
    {"negative count", 0, -1, false},         {"huge count", 0, 0x7FFFFFFF, false},
    {"count past the data", 0, 9, false},     {"more handles than values", 64, 6, false},
    {"negative handle count", 64, -3, false}, {"handle index past the end", 68, 5, false},
    {"negative handle index", 68, -1, false}, {"handles out of order", 76, 1, false},
    {"truncated block", 0, 0, true},
  };
  // Nine values would need at least 32 + 8 * 9 = 104 bytes, more than the 88 there are. Handle
  // index 5 is one past the last of five values. Writing 1 at byte 76 makes the second handle
  // equal to the first, so handle indexes have to rise strictly.
  for (const Case& k : cases) {
    std::vector<BYTE> b = bytes;
    if (k.truncate)
      b.resize(70);
    else
      PutLong(b, k.at, k.value);
    CGraphCurve c;
    double mine[3] = {7, 8, 9};
    c.SetValues(mine, 3);
    EXPECT_FALSE(Load(c, b)) << k.what;
    // A refused load must not leave a half-read curve: the three values set before it are still
    // there.
    EXPECT_EQ(c.GetCount(), 3) << k.what;
    EXPECT_EQ(c.GetValue(2), 9.0) << k.what;
  }
  std::vector<BYTE> b = bytes;
  // Byte 44 follows the count and the five values and is the lower end of the range.
  std::memcpy(&b[44], &nan, 8);
  CGraphCurve c;
  EXPECT_FALSE(Load(c, b)) << "range not a number";
}

}  // namespace
