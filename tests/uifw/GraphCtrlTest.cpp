/*
 * Drives a graph control inside a recording parent window with injected mouse and keyboard input,
 * then checks pixels, handles, offset and brush width. Each test sizes the control, adds a curve
 * with values and an upper limit, and lets the message loop run idle before it looks at the
 * result, because painting and input arrive as messages. Points to click come from the curve's own
 * mapping, so they follow the plot rectangle.
 */
#include "ui/GraphCtrl.h"

#include "UiTestSupport.h"
#include "platform/base/Sync.h"

namespace {

class GraphCtrlTest : public UiTest {
 protected:
  void Make(int cx, int cy)
  {
    ASSERT_TRUE(m_parent.CreateAt(20, 20, cx + 40, cy + 40));
    ASSERT_TRUE(m_graph.Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                               CRect(10, 10, 10 + cx, 10 + cy), &m_parent, UINT(-1)));
  }
  // A point of the curve in screen coordinates.
  POINT At(int nIndex)
  {
    // The curve is asked for as -1, not by the index AddCurve gave; the tests call SetCurrentCurve
    // before they need a point. The mapping gives client coordinates, while the injected input
    // needs screen ones.
    POINT p = m_graph.GetCurve(-1)->IndexToPoint(nIndex);
    return ToScreen(m_graph.m_hWnd, p.x, p.y);
  }
  CRecordingParent m_parent;
  // Declared after the parent so that it is destroyed before it.
  CGraphCtrl m_graph;
};

TEST_F(GraphCtrlTest, PlotGridAndLabelsFollowTheSize)
{
  Make(400, 200);
  EXPECT_EQ(m_graph.m_rcPlot.left, 25);
  EXPECT_EQ(m_graph.m_rcPlot.top, 10);
  EXPECT_EQ(m_graph.m_rcPlot.right, 385);
  EXPECT_EQ(m_graph.m_rcPlot.bottom, 180);
  int c = m_graph.AddCurve();
  double v[36];
  for (double& x : v) x = 30.0;
  m_graph.GetCurve(c)->SetValues(v, 36);
  m_graph.GetCurve(c)->m_dMax = 60.0;
  OrvaRunUntilIdle();
  // Grid lines at 25 + 36 c (light grey), on the white background.
  HDC hdc = GetDC(m_graph.m_hWnd);
  // The plot is 385 - 25 = 360 pixels wide for 36 values, so 10 pixels a value; 61 and 349 are the
  // lines for c = 1 and c = 9. Row 100 misses the curve, which lies at 95: 30 is half of 60, and
  // the plot runs from 10 to 180.
  EXPECT_EQ(GetPixel(hdc, 61, 100), 0xC0C0C0u);
  EXPECT_EQ(GetPixel(hdc, 349, 100), 0xC0C0C0u);
  EXPECT_EQ(GetPixel(hdc, 62, 100), 0xFFFFFFu);
  // No current curve: no labels below the plot.
  auto anyLabel = [&]() {
    for (int x = 20; x < 390; x++)
      for (int y = 182; y < 199; y++)
        if (GetPixel(hdc, x, y) != 0xFFFFFFu) return true;
    return false;
  };
  EXPECT_FALSE(anyLabel());
  m_graph.SetCurrentCurve(c);
  OrvaRunUntilIdle();
  EXPECT_TRUE(anyLabel());
  ReleaseDC(m_graph.m_hWnd, hdc);
}

TEST_F(GraphCtrlTest, ClickAddsHandleThenDragKeepsLockedHandles)
{
  Make(400, 200);
  int c = m_graph.AddCurve();
  std::vector<double> v(72, 50.0);
  CGraphCurve* pCurve = m_graph.GetCurve(c);
  pCurve->SetValues(v.data(), 72);
  pCurve->m_dMax = 100.0;
  pCurve->AddHandle(10);
  pCurve->AddHandle(60);
  pCurve->LockHandle(0, TRUE);
  pCurve->LockHandle(1, TRUE);
  m_graph.SetCurrentCurve(c);
  int hovers = 0;
  m_graph.m_onHover = [&](CGraphHover*) { hovers++; };
  OrvaRunUntilIdle();

  // A click on the curve adds a handle and starts no drag.
  POINT p = At(36);
  OrvaClick(p.x, p.y);
  OrvaRunUntilIdle();
  ASSERT_EQ(pCurve->GetHandleCount(), 3);
  EXPECT_EQ(pCurve->GetHandle(1).first, 36);
  EXPECT_EQ(m_graph.m_nDragMode, CGraphCtrl::dragHover);
  EXPECT_GT(hovers, 0);

  // Dragged far left and up (a second press, not a double click), it stops beside the locked handle;
  // the locked ones keep place and value.
  Sleep(GetDoubleClickTime() + 20);
  // With 72 values a value takes 5 pixels, so x 30 is index (30 - 25) / 5 = 1, beyond the locked
  // handle at 10. y 40 is the value 100 * (180 - 40) / 170, about 82.
  POINT to = ToScreen(m_graph.m_hWnd, 30, 40);
  OrvaDrag(p.x, p.y, to.x, to.y, 6);
  OrvaRunUntilIdle();
  EXPECT_EQ(pCurve->GetHandle(1).first, 11);
  EXPECT_EQ(pCurve->GetHandle(0).first, 10);
  EXPECT_EQ(pCurve->GetHandle(2).first, 60);
  EXPECT_DOUBLE_EQ(pCurve->GetValue(10), 50.0);
  EXPECT_DOUBLE_EQ(pCurve->GetValue(60), 50.0);
  EXPECT_GT(pCurve->GetValue(11), 75.0);
  EXPECT_TRUE(pCurve->m_bEdited);
  EXPECT_FALSE(GetCapture());

  // Right-click and Delete leave locked handles; the free one goes.
  POINT locked = At(60);
  OrvaClick(locked.x, locked.y, VK_RBUTTON);
  OrvaRunUntilIdle();
  EXPECT_EQ(pCurve->GetHandleCount(), 3);
  // Asked for again, because the drag moved the handle from 36 to 11 and raised its value.
  POINT free = At(11);
  OrvaClick(free.x, free.y, VK_RBUTTON);
  OrvaRunUntilIdle();
  EXPECT_EQ(pCurve->GetHandleCount(), 2);
}

TEST_F(GraphCtrlTest, ShiftDragMovesTheWholeCurve)
{
  Make(400, 200);
  int c = m_graph.AddCurve();
  std::vector<double> v(72, 50.0);
  CGraphCurve* pCurve = m_graph.GetCurve(c);
  pCurve->SetValues(v.data(), 72);
  pCurve->m_dMax = 100.0;
  pCurve->AddHandle(36);
  m_graph.SetCurrentCurve(c);
  int moves = 0, ends = 0;
  m_graph.m_onOffsetDrag = [&](int) { moves++; };
  m_graph.m_onOffsetDragEnd = [&](int) { ends++; };
  OrvaRunUntilIdle();
  POINT p = At(36);
  OrvaInjectKey(VK_SHIFT, TRUE);
  // 34 of the plot's 170 pixels are a fifth of the height, so the offset becomes about 20 of 100.
  // The shift is kept apart from the values, which stay at 50.
  OrvaDrag(p.x, p.y, p.x, p.y - 34, 4);
  OrvaInjectKey(VK_SHIFT, FALSE);
  OrvaRunUntilIdle();
  EXPECT_GT(moves, 0);
  EXPECT_EQ(ends, 1);
  EXPECT_NEAR(pCurve->GetOffset(), 20.0, 1.0);
  EXPECT_DOUBLE_EQ(pCurve->GetValue(36), 50.0);
}

TEST_F(GraphCtrlTest, BrushWidthFollowsControlDragDistance)
{
  Make(400, 200);
  int c = m_graph.AddCurve();
  std::vector<double> v(72, 50.0);
  m_graph.GetCurve(c)->SetValues(v.data(), 72);
  m_graph.GetCurve(c)->m_dMax = 100.0;
  m_graph.m_bHandleEditing = FALSE;
  m_graph.m_bBrushEditing = TRUE;
  m_graph.m_nBrushPos = 36;
  m_graph.SetCurrentCurve(c);
  OrvaRunUntilIdle();
  POINT body = At(36);
  POINT right = At(39);
  OrvaInjectKey(VK_CONTROL, TRUE);
  // Indexes 36 and 39 lie 3 * 5 = 15 pixels apart. The drag stays at one height, so the width of 3
  // comes from the horizontal distance alone.
  OrvaDrag(body.x, body.y, right.x, body.y, 3);
  OrvaInjectKey(VK_CONTROL, FALSE);
  OrvaRunUntilIdle();
  EXPECT_EQ(m_graph.m_nBrushWidth, 3);
}

}  // namespace
