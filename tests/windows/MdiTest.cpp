// Charts as MDI children of the frame: activation, the frame's messages, closing.
#include "WindowsTestSupport.h"

TEST_F(WindowsTest, ChartsAreMdiChildrenThatReportActivationAndClosing)
{
  std::string a = Path("a.wav"), b = Path("b.wav");
  WriteWav(a, 1, 16, 8000, 4000, [](int f, int) { return f; });
  WriteWav(b, 1, 16, 8000, 4000, [](int f, int) { return -f; });
  CWaveWnd* pA = Open(a, 400, 200);
  ASSERT_NE(pA, nullptr);
  CWaveWnd* pB = CWaveWnd::OpenWindow(b.c_str(), nullptr, frame, CRect(420, 0, 820, 250));
  ASSERT_NE(pB, nullptr);
  OrvaRunUntilIdle();
  EXPECT_EQ(::GetParent(pA->m_hWnd), frame->m_hWndMDIClient);
  EXPECT_EQ(::GetParent(pB->m_hWnd), frame->m_hWndMDIClient);
  EXPECT_EQ(frame->MDIGetActive(), pB);
  EXPECT_TRUE(pB->IsActive());
  EXPECT_FALSE(pA->IsActive());
  ASSERT_FALSE(frame->activated.empty());
  EXPECT_EQ(frame->activated.back(), std::make_pair(WPARAM(1), LPARAM(pB)));

  // A right click in the inactive chart only activates it.
  frame->activated.clear();
  POINT p = Screen(pA, 200, 100);
  OrvaClick(p.x, p.y, VK_RBUTTON);
  OrvaRunUntilIdle();
  EXPECT_EQ(frame->MDIGetActive(), pA);
  EXPECT_TRUE(pA->IsActive());
  EXPECT_FALSE(pB->IsActive());
  EXPECT_EQ(frame->activated, (std::vector<std::pair<WPARAM, LPARAM>>{{1, LPARAM(pA)}}));
  EXPECT_EQ(::FindWindowA("#32768", nullptr), nullptr);

  // Commands given to the frame reach the active chart.
  frame->SendMessage(WM_COMMAND, ID_CHART_RES_100);
  EXPECT_EQ(pA->GetResolution(), 100);
  EXPECT_NE(pB->GetResolution(), 100);

  // Closing: the kind and the window are sent, then 'E' is posted; the other chart takes over.
  HWND hA = pA->m_hWnd;
  frame->activated.clear();
  frame->SendMessage(WM_COMMAND, ID_CHART_CLOSE);
  EXPECT_FALSE(::IsWindow(hA));
  ASSERT_EQ(frame->closed.size(), 1u);
  EXPECT_EQ(frame->closed[0], std::make_pair(WPARAM('W'), LPARAM(pA)));
  OrvaRunUntilIdle();
  ASSERT_EQ(frame->closed.size(), 2u);
  EXPECT_EQ(frame->closed[1], std::make_pair(WPARAM('E'), LPARAM(0)));
  EXPECT_EQ(frame->MDIGetActive(), pB);
  EXPECT_TRUE(pB->IsActive());
  ASSERT_FALSE(frame->activated.empty());
  EXPECT_EQ(frame->activated.back(), std::make_pair(WPARAM(1), LPARAM(pB)));
}
