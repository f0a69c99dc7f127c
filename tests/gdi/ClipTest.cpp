#include "Canvas.h"

#include <gtest/gtest.h>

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
