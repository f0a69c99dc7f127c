/*
 * Checks rectangle helpers and region operations against results worked out by hand. In both, a
 * shape owns its left and top edges but not its right and bottom ones, which decides most of the
 * probe points. The region test keeps overwriting one destination region, so a check always speaks
 * of the latest CombineRgn, and calls cannot be reordered freely.
 */
#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

bool Same(const RECT& a, const RECT& b)
{
  return EqualRect(&a, &b) != 0;
}

}  // namespace

TEST(Rect, HelpersFollowExcludedRightAndBottomEdges)
{
  RECT a{0, 0, 10, 10}, b{5, 5, 15, 15}, touching{10, 0, 20, 10}, out;
  EXPECT_TRUE(IntersectRect(&out, &a, &b));
  EXPECT_TRUE(Same(out, RECT{5, 5, 10, 10}));
  // The two share only the line x = 10, which the first rectangle excludes, so nothing overlaps
  // and the result is emptied.
  EXPECT_FALSE(IntersectRect(&out, &a, &touching));
  EXPECT_TRUE(IsRectEmpty(&out));
  EXPECT_TRUE(UnionRect(&out, &a, &b));
  EXPECT_TRUE(Same(out, RECT{0, 0, 15, 15}));
  RECT empty{3, 3, 3, 8};
  // A rectangle of zero width adds nothing to a union, although its corners lie outside the other
  // one.
  EXPECT_TRUE(UnionRect(&out, &empty, &b));
  EXPECT_TRUE(Same(out, b));
  EXPECT_TRUE(PtInRect(&a, POINT{0, 0}));
  EXPECT_FALSE(PtInRect(&a, POINT{10, 5}));
  EXPECT_FALSE(PtInRect(&a, POINT{5, 10}));

  // A cut shortens the source only if it spans it fully in one direction, because the result must
  // be a single rectangle.
  struct Case {
    RECT src, cut, expect;
    BOOL nonEmpty;
  } cases[] = {
    {{0, 0, 10, 10}, {0, 0, 4, 10}, {4, 0, 10, 10}, TRUE},    // left strip removed
    {{0, 0, 10, 10}, {6, -5, 20, 20}, {0, 0, 6, 10}, TRUE},   // right part removed
    {{0, 0, 10, 10}, {0, 7, 10, 10}, {0, 0, 10, 7}, TRUE},    // bottom removed
    {{0, 0, 10, 10}, {3, 3, 6, 6}, {0, 0, 10, 10}, TRUE},     // hole: not a rectangle, unchanged
    {{0, 0, 10, 10}, {-1, -1, 11, 11}, {0, 0, 0, 0}, FALSE},  // all removed
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SubtractRect(&out, &c.src, &c.cut), c.nonEmpty);
    EXPECT_TRUE(Same(out, c.expect)) << out.left << "," << out.top << "," << out.right << "," << out.bottom;
  }
  RECT r{1, 2, 3, 4};
  // {1, 2, 3, 4} grows to {-1, 1, 5, 5}, and the offset then moves it to {9, 21, 15, 25}.
  InflateRect(&r, 2, 1);
  OffsetRect(&r, 10, 20);
  EXPECT_TRUE(Same(r, RECT{9, 21, 15, 25}));
}

TEST(Region, CombineModesGiveTheExpectedPixels)
{
  HRGN a = CreateRectRgn(0, 0, 10, 10);
  HRGN b = CreateRectRgn(5, 5, 15, 15);
  // CombineRgn needs an existing region to write into; what it held before does not matter.
  HRGN d = CreateRectRgn(0, 0, 0, 0);
  // The points in "in" must belong to the result and those in "out" must not. For XOR, (5, 5) lies
  // in both sources and therefore drops out.
  struct Case {
    int mode;
    int kind;
    POINT in[2];
    POINT out[2];
  } cases[] = {
    {RGN_AND, SIMPLEREGION, {{5, 5}, {9, 9}}, {{4, 4}, {10, 10}}},
    {RGN_OR, COMPLEXREGION, {{0, 0}, {14, 14}}, {{14, 0}, {0, 14}}},
    {RGN_XOR, COMPLEXREGION, {{0, 0}, {14, 14}}, {{5, 5}, {9, 9}}},
    {RGN_DIFF, COMPLEXREGION, {{0, 0}, {9, 4}}, {{5, 5}, {12, 12}}},
    {RGN_COPY, SIMPLEREGION, {{0, 0}, {9, 9}}, {{10, 0}, {12, 12}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CombineRgn(d, a, b, c.mode), c.kind) << c.mode;
    for (const POINT& p : c.in) EXPECT_TRUE(PtInRegion(d, p.x, p.y)) << c.mode << " " << p.x << "," << p.y;
    for (const POINT& p : c.out) EXPECT_FALSE(PtInRegion(d, p.x, p.y)) << c.mode << " " << p.x << "," << p.y;
  }
  // Two halves of a rectangle join into one rectangle and equal it.
  HRGN left = CreateRectRgn(0, 0, 5, 10), right = CreateRectRgn(5, 0, 10, 10);
  EXPECT_EQ(CombineRgn(d, left, right, RGN_OR), SIMPLEREGION);
  EXPECT_TRUE(EqualRgn(d, a));
  // A hole and its box; offset moves both.
  HRGN hole = CreateRectRgn(3, 3, 6, 6);
  EXPECT_EQ(CombineRgn(d, a, hole, RGN_DIFF), COMPLEXREGION);
  RECT box;
  EXPECT_EQ(GetRgnBox(d, &box), COMPLEXREGION);
  RECT whole{0, 0, 10, 10};
  EXPECT_TRUE(EqualRect(&box, &whole));
  RECT probe{3, 3, 6, 6}, probe2{2, 2, 4, 4};
  // The first probe is exactly the hole and touches no covered pixel; the second reaches out to
  // (2, 2), which is covered.
  EXPECT_FALSE(RectInRegion(d, &probe));
  EXPECT_TRUE(RectInRegion(d, &probe2));
  // Its rectangles, in bands: above, beside and below the hole.
  DWORD need = GetRegionData(d, 0, nullptr);
  std::vector<char> buf(need);
  ASSERT_EQ(GetRegionData(d, need, (LPRGNDATA)buf.data()), need);
  const RGNDATA* data = (const RGNDATA*)buf.data();
  ASSERT_EQ(data->rdh.nCount, 4u);
  const RECT* rects = (const RECT*)data->Buffer;
  const RECT expect[4] = {{0, 0, 10, 3}, {0, 3, 3, 6}, {6, 3, 10, 6}, {0, 6, 10, 10}};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(EqualRect(&rects[i], &expect[i])) << i;
  // One byte less than needed gives 0, not a partial copy.
  EXPECT_EQ(GetRegionData(d, need - 1, (LPRGNDATA)buf.data()), 0u);
  OffsetRgn(d, 100, 0);
  EXPECT_TRUE(PtInRegion(d, 100, 0));
  // The hole's columns 3 to 5 are now 103 to 105.
  EXPECT_FALSE(PtInRegion(d, 104, 4));
  EXPECT_EQ(CombineRgn(d, a, a, RGN_DIFF), NULLREGION);
  // AND needs two sources, so a null second one is an error.
  EXPECT_EQ(CombineRgn(d, a, nullptr, RGN_AND), ERROR);
  for (HRGN r : {a, b, d, left, right, hole}) EXPECT_TRUE(DeleteObject(r));
}
