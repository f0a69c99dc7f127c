#include "Canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// A window DC over a screen surface: origin at the client area, drawing limited to the visible region
// and then to the clip region.
TEST(Clip, WindowDcDrawsOnlyWhereVisibleAndClipped)
{
  OrvaSurface* screen = OrvaCreateSurface(40, 30);
  HRGN visible = CreateRectRgn(10, 5, 30, 25);
  HRGN covered = CreateRectRgn(20, 5, 30, 10);  // a window above this one
  CombineRgn(visible, visible, covered, RGN_DIFF);
  HDC dc = OrvaCreateDC(screen, POINT{10, 5}, visible);
  ASSERT_NE(dc, nullptr);
  RECT all{-10, -5, 30, 25};
  OrvaTakeSurfaceDirty(screen, nullptr);
  FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
  // The display is told which part changed.
  RECT dirty;
  EXPECT_TRUE(OrvaTakeSurfaceDirty(screen, &dirty));
  RECT visibleBox{10, 5, 30, 25};
  EXPECT_TRUE(EqualRect(&dirty, &visibleBox));
  EXPECT_FALSE(OrvaTakeSurfaceDirty(screen, &dirty));
  EXPECT_EQ(screen->Row(5)[10], 0xFFFFFFu);
  EXPECT_EQ(screen->Row(4)[10], 0u);
  EXPECT_EQ(screen->Row(5)[25], 0u);  // under the covering window
  EXPECT_EQ(screen->Row(24)[29], 0xFFFFFFu);
  EXPECT_EQ(screen->Row(24)[30], 0u);
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.top, 0);
  EXPECT_EQ(box.right, 20);
  EXPECT_EQ(box.bottom, 20);

  // Clip region in device coordinates, narrowed further by IntersectClipRect and ExcludeClipRect.
  HRGN clip = CreateRectRgn(2, 2, 12, 12);
  EXPECT_EQ(SelectClipRgn(dc, clip), COMPLEXREGION);  // with the covered corner taken out
  DeleteObject(clip);                                 // the DC keeps its own copy
  IntersectClipRect(dc, 0, 0, 8, 20);
  ExcludeClipRect(dc, 4, 4, 6, 6);
  FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
  OrvaSurface s = *screen;
  EXPECT_EQ(s.Row(5 + 2)[10 + 2], 0u);
  EXPECT_EQ(s.Row(5 + 2)[10 + 8], 0xFFFFFFu);   // cut by IntersectClipRect
  EXPECT_EQ(s.Row(5 + 4)[10 + 4], 0xFFFFFFu);   // excluded
  EXPECT_EQ(s.Row(5 + 12)[10 + 3], 0xFFFFFFu);  // outside the clip region
  EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
  EXPECT_EQ(box.right, 8);
  EXPECT_FALSE(PtVisible(dc, 4, 4));
  EXPECT_TRUE(PtVisible(dc, 3, 3));

  // The window moves: the clip region follows the origin.
  SelectClipRgn(dc, nullptr);
  HRGN moved = CreateRectRgn(0, 0, 40, 30);
  OrvaSetDCVisibleRegion(dc, moved);
  OrvaSetDCOrigin(dc, POINT{0, 0});
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 40);
  // Viewport and window origins shift logical coordinates.
  SetViewportOrgEx(dc, 5, 0, nullptr);
  SetWindowOrgEx(dc, 0, 2, nullptr);
  SetPixel(dc, 0, 2, RGB(255, 0, 0));
  EXPECT_EQ(screen->Row(0)[5], 0xFF0000u);
  GetClipBox(dc, &box);
  EXPECT_EQ(box.left, -5);
  EXPECT_EQ(box.top, 2);

  DeleteDC(dc);
  for (HRGN r : {visible, covered, moved}) DeleteObject(r);
  OrvaDestroySurface(screen);
}

// The screen is sent to the display by the parts drawing changed: far-apart drawings stay apart, so a
// moving cursor line and a changing field in a corner do not send the screen between them; pieces
// close together are joined, and there are never more than a few.
TEST(Clip, ChangedPartsStayApartAndAreFew)
{
  OrvaSurface* screen = OrvaCreateSurface(800, 600);
  HDC dc = OrvaCreateDC(screen, POINT{0, 0}, nullptr);
  ASSERT_NE(dc, nullptr);
  std::vector<RECT> parts;
  EXPECT_FALSE(OrvaTakeSurfaceDirtyRects(screen, parts));
  SetROP2(dc, R2_XORPEN);
  SelectObject(dc, GetStockObject(WHITE_PEN));
  MoveToEx(dc, 100, 50, nullptr);
  LineTo(dc, 100, 450);
  MoveToEx(dc, 101, 50, nullptr);
  LineTo(dc, 101, 450);
  RECT field{700, 560, 780, 580};
  FillRect(dc, &field, (HBRUSH)GetStockObject(WHITE_BRUSH));
  ASSERT_TRUE(OrvaTakeSurfaceDirtyRects(screen, parts));
  ASSERT_EQ(parts.size(), 2u);
  std::sort(parts.begin(), parts.end(), [](const RECT& a, const RECT& b) { return a.left < b.left; });
  const RECT line{100, 50, 102, 450};
  EXPECT_TRUE(EqualRect(&parts[0], &line));
  EXPECT_TRUE(EqualRect(&parts[1], &field));
  EXPECT_FALSE(OrvaTakeSurfaceDirtyRects(screen, parts));

  // A grid of dots far apart: few parts, together covering every dot.
  for (int y = 10; y < 600; y += 100)
    for (int x = 10; x < 800; x += 100) SetPixel(dc, x, y, RGB(255, 0, 0));
  ASSERT_TRUE(OrvaTakeSurfaceDirtyRects(screen, parts));
  EXPECT_LE(parts.size(), size_t(kOrvaDirtyRects));
  for (int y = 10; y < 600; y += 100)
    for (int x = 10; x < 800; x += 100) {
      const POINT pt{x, y};
      EXPECT_TRUE(std::any_of(parts.begin(), parts.end(), [&](const RECT& r) { return PtInRect(&r, pt); }))
        << x << "," << y;
    }
  DeleteDC(dc);
  OrvaDestroySurface(screen);
}
