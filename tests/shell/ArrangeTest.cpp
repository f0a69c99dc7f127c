// Window > Strip: wave charts share the client area in full-width rows; when their minimum heights
// do not fit, they go into columns.
#include "ShellTestSupport.h"

#include "resources/resource.h"
#include "windows/ChartInfoDlg.h"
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

namespace {

// Alt+W, then an item's mnemonic.
void ChooseInWindowMenu(UINT mnemonic)
{
  OrvaInjectKey(VK_MENU, TRUE);
  OrvaPressKey('W');
  OrvaInjectKey(VK_MENU, FALSE);
  OrvaPressKey(mnemonic);
  OrvaRunUntilIdle();
}

CRect InClient(CMainFrame* pFrame, CWnd* pWnd)
{
  CRect r;
  pWnd->GetWindowRect(&r);
  ::ScreenToClient(pFrame->m_hWndMDIClient, (POINT*)&r.left);
  ::ScreenToClient(pFrame->m_hWndMDIClient, (POINT*)&r.right);
  return r;
}

// The Window pop-up of the frame's menu bar and the texts of its items.
HMENU WindowMenu(CMainFrame* pFrame)
{
  HMENU bar = ::GetMenu(pFrame->m_hWnd);
  for (int i = 0; i < ::GetMenuItemCount(bar); ++i)
    if (HMENU sub = ::GetSubMenu(bar, i))
      if (::GetMenuState(sub, ID_WINDOW_CASCADE_ALL, MF_BYCOMMAND) != UINT(-1)) return sub;
  return nullptr;
}

std::vector<std::string> ItemTexts(HMENU menu)
{
  std::vector<std::string> texts;
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
    char text[300] = "";
    ::GetMenuStringA(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
    texts.push_back(text);
  }
  return texts;
}

WNDPROC g_frameProc = nullptr;
int g_selectRow = 0;

// Chooses a row of the "Select window" list when its dialog waits for input.
LRESULT CALLBACK SelectRowOnIdle(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (msg == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX) {
    HWND list = OrvaFindWindow(HWND(lParam), "ListBox", nullptr);
    if (list && g_selectRow >= 0) {
      ::SendMessageA(list, LB_SETCURSEL, WPARAM(g_selectRow), 0);
      g_selectRow = -1;
      OrvaPressKey(VK_RETURN);
    }
  }
  return ::CallWindowProcA(g_frameProc, hWnd, msg, wParam, lParam);
}

}  // namespace

TEST_F(ShellTest, WindowMenuCascadesTilesAndListsTheOpenWindows)
{
  ASSERT_TRUE(Start());
  CMainFrame* pFrame = Frame();
  CRect client;
  ::GetClientRect(pFrame->m_hWndMDIClient, &client);
  for (int i = 0; i < 3; ++i) {
    std::string name = Path(("take" + std::to_string(i) + ".wav").c_str());
    WriteWav(name, 1, 300);
    ASSERT_NE(pFrame->OpenFile(name.c_str(), FALSE), nullptr);
  }
  // In opening order (their names sort so); the active one lies on top.
  std::vector<CChartWnd*> charts = pFrame->GetCharts();
  std::sort(charts.begin(), charts.end(),
            [](CChartWnd* a, CChartWnd* b) { return std::strcmp(a->GetPathName(), b->GetPathName()) < 0; });
  ASSERT_EQ(charts.size(), 3u);

  // Tile: the windows share the client area without overlapping.
  ChooseInWindowMenu('T');
  long area = 0;
  for (size_t i = 0; i < charts.size(); ++i) {
    CRect r = InClient(pFrame, charts[i]);
    area += long(r.Width()) * r.Height();
    EXPECT_TRUE(CRect().IntersectRect(&r, &client) && r == (r & client)) << i;
    for (size_t j = 0; j < i; ++j) EXPECT_TRUE((r & InClient(pFrame, charts[j])).IsRectEmpty()) << i << j;
  }
  EXPECT_EQ(area, long(client.Width()) * client.Height());

  // Cascade: equal sizes, each a step further down and right.
  ChooseInWindowMenu('C');
  std::vector<CRect> rects;
  for (CChartWnd* pChart : charts) rects.push_back(InClient(pFrame, pChart));
  std::sort(rects.begin(), rects.end(), [](const CRect& a, const CRect& b) { return a.top < b.top; });
  for (size_t i = 1; i < rects.size(); ++i) {
    EXPECT_EQ(rects[i].Size(), rects[0].Size());
    EXPECT_GT(rects[i].top, rects[i - 1].top);
    EXPECT_EQ(rects[i].left - rects[i - 1].left, rects[i].top - rects[i - 1].top);
  }

  // The list below the menu's items, in opening order, the active window checked; choosing activates.
  HMENU menu = WindowMenu(pFrame);
  ASSERT_NE(menu, nullptr);
  auto listed = [&] {
    std::vector<std::string> texts = ItemTexts(menu), tail;
    for (size_t i = 0; i < texts.size(); ++i)
      if (texts[i].size() > 1 && texts[i][0] == '&' &&
          (std::isdigit((unsigned char)texts[i][1]) || texts[i][1] == 'M'))
        tail.push_back(texts[i] + (::GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_CHECKED ? " *" : ""));
    return tail;
  };
  auto title = [](CWnd* pWnd) {
    CString s;
    pWnd->GetWindowText(s);
    return std::string(LPCSTR(s));
  };
  std::vector<std::string> expected;
  for (size_t i = 0; i < charts.size(); ++i)
    expected.push_back("&" + std::to_string(i + 1) + " " + title(charts[i]) +
                       (charts[i] == pFrame->GetActiveChart() ? " *" : ""));
  EXPECT_EQ(listed(), expected);
  ChooseInWindowMenu('1');
  EXPECT_EQ(pFrame->GetActiveChart(), charts[0]);
  EXPECT_EQ(listed()[0], "&1 " + title(charts[0]) + " *");

  // Past nine windows: nine listed and "More windows...", whose list activates any of them.
  for (int i = 3; i < 11; ++i) {
    std::string name = Path(("take" + std::to_string(i) + ".wav").c_str());
    WriteWav(name, 1, 300);
    ASSERT_NE(pFrame->OpenFile(name.c_str(), FALSE), nullptr);
  }
  charts = pFrame->GetCharts();
  ASSERT_EQ(charts.size(), 11u);
  std::vector<std::string> many = listed();
  ASSERT_EQ(many.size(), 10u);
  EXPECT_EQ(many.back(), "&More windows...");
  EXPECT_EQ(many[8], "&9 " + title(pFrame->GetActiveChart()) + " *") << "the active window is listed";
  ChooseInWindowMenu('1');
  CChartWnd* pFirst = pFrame->GetActiveChart();
  g_selectRow = 9;
  g_frameProc = WNDPROC(::SetWindowLongPtrA(pFrame->m_hWnd, GWLP_WNDPROC, LONG_PTR(SelectRowOnIdle)));
  ChooseInWindowMenu('M');
  ::SetWindowLongPtrA(pFrame->m_hWnd, GWLP_WNDPROC, LONG_PTR(g_frameProc));
  EXPECT_EQ(g_selectRow, -1) << "no Select window dialog";
  EXPECT_NE(pFrame->GetActiveChart(), pFirst);
  EXPECT_EQ(title(pFrame->GetActiveChart()), Path("take9.wav")) << "the tenth window opened";
}

TEST_F(ShellTest, MaximisedChartKeepsItsScrollBarsInsideTheClientArea)
{
  ASSERT_TRUE(Start());
  CMainFrame* pFrame = Frame();
  std::string name = Path("long.wav");
  WriteWav(name, 1, 200000);
  CChartWnd* pChart = pFrame->OpenFile(name.c_str(), FALSE);
  ASSERT_NE(pChart, nullptr);
  // Another chart in front of it first: the maximised one comes to the top.
  std::string other = Path("other.wav");
  WriteWav(other, 1, 300);
  CChartWnd* pOther = pFrame->OpenFile(other.c_str(), FALSE);
  ASSERT_NE(pOther, nullptr);
  pOther->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  pChart->MDIActivate();
  pOther->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  pChart->ShowWindow(SW_MAXIMIZE);
  OrvaRunUntilIdle();
  ASSERT_TRUE(pChart->IsZoomed());
  EXPECT_EQ(::GetWindow(pFrame->m_hWndMDIClient, GW_CHILD), pChart->m_hWnd) << "another chart drawn over it";
  CRect mdi, inner;
  ::GetClientRect(pFrame->m_hWndMDIClient, &mdi);
  ::ClientToScreen(pFrame->m_hWndMDIClient, (POINT*)&mdi.left);
  ::ClientToScreen(pFrame->m_hWndMDIClient, (POINT*)&mdi.right);
  pChart->GetClientRect(&inner);
  pChart->ClientToScreen(&inner);
  DWORD style = pChart->GetStyle();
  ASSERT_TRUE(style & WS_HSCROLL);
  EXPECT_EQ(inner.left, mdi.left);
  EXPECT_EQ(inner.top, mdi.top);
  EXPECT_EQ(inner.bottom + GetSystemMetrics(SM_CYHSCROLL), mdi.bottom) << "the horizontal bar is cut off";
  EXPECT_EQ(inner.right + (style & WS_VSCROLL ? GetSystemMetrics(SM_CXVSCROLL) : 0), mdi.right);
}

TEST_F(ShellTest, StripedStereoChartsShowTheirScrollBarsWholeUnderTheInfoBar)
{
  // Seven stereo charts in rows: each is about as short as its info bar, which reaches below the
  // chart's client area, over the scroll bar's top rows.
  ASSERT_TRUE(Start());
  CMainFrame* pFrame = Frame();
  auto square = [](int f, int c) { return int16_t((c ? 9000 : 20000) * ((f / 40) % 2 ? 1 : -1)); };
  for (int i = 0; i < 7; ++i) {
    std::string name = Path(("take" + std::to_string(i) + ".wav").c_str());
    WriteWav(name, 2, 16, 22050, 50000, square);
    ASSERT_NE(pFrame->OpenFile(name.c_str(), FALSE), nullptr);
  }
  ChooseInWindowMenu('S');
  int nReaching = 0;
  for (CChartWnd* pChart : pFrame->GetCharts()) {
    CRect client, bar;
    pChart->GetClientRect(&client);
    pChart->ClientToScreen(&client);
    pChart->GetInfoBar()->GetWindowRect(&bar);
    if (bar.bottom <= client.bottom) continue;
    ++nReaching;
    // The scroll bar's track under the info bar: its grey and white, none of the bar's black text.
    int nBlack = 0;
    for (int y = client.bottom; y < bar.bottom; ++y)
      for (int x = bar.left; x < bar.right; ++x) nBlack += OrvaScreenPixel(x, y) == 0;
    EXPECT_EQ(nBlack, 0) << pChart->GetPathName();
  }
  EXPECT_GT(nReaching, 0);
  if (HasFailure()) OrvaSaveScreen((::testing::TempDir() + "striped_stereo.png").c_str());
}
