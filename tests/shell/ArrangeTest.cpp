// Window > Strip: wave charts share the client area in full-width rows; when their minimum heights
// do not fit, they go into columns.
#include "ShellTestSupport.h"

#include "resources/resource.h"
#include "windows/ChartWnd.h"

#include <set>

TEST_F(ShellTest, StripPutsWaveChartsInRowsAndFallsBackToColumns)
{
  ASSERT_TRUE(Start());
  CMainFrame* pFrame = Frame();
  int nColumnLayouts = 0;
  CRect client;
  ::GetClientRect(pFrame->m_hWndMDIClient, &client);
  for (int i = 0; i < 10; ++i) {
    std::string name = Path(("take" + std::to_string(i) + ".wav").c_str());
    WriteWav(name, 1, 300);
    ASSERT_NE(pFrame->OpenFile(name.c_str(), FALSE), nullptr);
    std::vector<CChartWnd*> charts = pFrame->GetCharts();
    int nMin = charts[0]->GetMinTrackHeight();
    ASSERT_GT(nMin, 0);
    pFrame->SendMessage(WM_COMMAND, ID_WINDOW_STRIP, 0);
    OrvaRunUntilIdle();

    int n = int(charts.size());
    std::set<int> lefts;
    for (CChartWnd* pChart : charts) {
      CRect r;
      pChart->GetWindowRect(&r);
      ::ScreenToClient(pFrame->m_hWndMDIClient, (POINT*)&r.left);
      lefts.insert(r.left);
    }
    if (n * nMin < client.Height()) {
      // Rows: full width, one under the other, each an equal share.
      EXPECT_EQ(lefts, std::set<int>{0}) << n << " charts";
      std::set<int> tops;
      for (CChartWnd* pChart : charts) {
        CRect r;
        pChart->GetWindowRect(&r);
        EXPECT_EQ(r.Width(), client.Width());
        EXPECT_EQ(r.Height(), client.Height() / n);
        tops.insert(r.top);
      }
      EXPECT_EQ(int(tops.size()), n);
    } else {
      // Columns of the rows that fit (or the system's vertical tiling).
      EXPECT_GT(lefts.size(), 1u) << n << " charts";
      EXPECT_EQ(pFrame->m_nStripHeight, -99);
      ++nColumnLayouts;
    }
  }
  EXPECT_GT(nColumnLayouts, 0);
}
