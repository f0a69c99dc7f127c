/*
 * Checks a narrow overview strip that turns a click into a fraction from 0 to 1, reports it to its
 * parent and draws a position line there. The messages recorded by the parent give the fraction,
 * and single pixels show the line and the range bar.
 */
#include "ui/OverViewLite.h"

#include "UiTestSupport.h"
#include "ui/ProgramState.h"

namespace {

class OverViewLiteTest : public UiTest {};

TEST_F(OverViewLiteTest, ClickReportsFractionAndMovesTheLine)
{
  CRecordingParent parent;
  ASSERT_TRUE(parent.CreateAt(10, 10, 300, 100));
  COverViewLite::RegisterClass();
  HWND h = CreateWindowExA(0, "OverViewLite", "", WS_CHILD | WS_VISIBLE, 10, 10, 202, 30, parent.m_hWnd,
                           (HMENU)5, nullptr, nullptr);
  ASSERT_TRUE(h);
  COverViewLite* pView = static_cast<COverViewLite*>(CWnd::FromHandlePermanent(h));
  ASSERT_TRUE(pView);
  pView->SetRange(0.25, 0.5);
  OrvaRunUntilIdle();
  POINT pt = ToScreen(h, 101, 20);
  OrvaClick(pt.x, pt.y);
  OrvaRunUntilIdle();
  auto clicks = parent.Of(WM_OVERVIEW_CLICK);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].wParam, 101u);
  // The clickable pixels run from 1 to 201, so x 101 is (101 - 1) / 200 = 0.5.
  EXPECT_DOUBLE_EQ(clicks[0].dValue, 0.5);
  EXPECT_DOUBLE_EQ(pView->m_dPosition, 0.5);
  // The position line in the cursor colour at trunc(201 * 0.5) + 1 = 101; the range bar in the upper half.
  HDC hdc = GetDC(h);
  EXPECT_EQ(GetPixel(hdc, 101, 25), ChartColors[CHART_CURSOR]);
  EXPECT_EQ(GetPixel(hdc, 100, 25), 0u);
  // The range 0.25 to 0.5 covers roughly x 50 to 101, so 70 is inside it. Of the 30 rows, 8 is in
  // the upper half, where the bar is cyan, and 22 in the lower half, which stays black.
  EXPECT_EQ(GetPixel(hdc, 70, 8), 0xFFFF00u);
  EXPECT_EQ(GetPixel(hdc, 70, 22), 0u);
  ReleaseDC(h, hdc);

  // Clicks at the edges give 0 and 1.
  pt = ToScreen(h, 1, 20);
  OrvaClick(pt.x, pt.y);
  pt = ToScreen(h, 201, 20);
  OrvaClick(pt.x, pt.y);
  OrvaRunUntilIdle();
  clicks = parent.Of(WM_OVERVIEW_CLICK);
  ASSERT_EQ(clicks.size(), 3u);
  EXPECT_DOUBLE_EQ(clicks[1].dValue, 0.0);
  EXPECT_DOUBLE_EQ(clicks[2].dValue, 1.0);
}

}  // namespace
