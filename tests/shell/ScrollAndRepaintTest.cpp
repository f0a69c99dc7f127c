// The wave window's scroll bars and its block, through the real program with the injected mouse and
// keys: the bars show the range and thumb of the view, clicks and drags on them scroll, and after
// every scroll or block step the chart shows exactly what a full repaint shows.
#include "ShellTestSupport.h"

#include "platform/afxwin/Menu.h"
#include "resources/resource.h"
#include "windows/WaveWnd.h"

namespace {

CWaveWnd* ActiveWave(CMainFrame* pFrame)
{
  return dynamic_cast<CWaveWnd*>(pFrame->GetActiveChart());
}

void Command(CMainFrame* pFrame, UINT nID)
{
  pFrame->SendMessage(WM_COMMAND, nID, 0);
  OrvaRunUntilIdle();
}

// The pixels of a window's client area, as the screen shows them.
std::vector<DWORD> ClientPixels(CWnd* pWnd)
{
  CRect client;
  pWnd->GetClientRect(&client);
  POINT origin{0, 0};
  ::ClientToScreen(pWnd->m_hWnd, &origin);
  std::vector<DWORD> pixels;
  pixels.reserve(size_t(client.Width()) * client.Height());
  for (int y = 0; y < client.Height(); ++y)
    for (int x = 0; x < client.Width(); ++x) pixels.push_back(OrvaScreenPixel(origin.x + x, origin.y + y));
  return pixels;
}

// Columns of the client area where the shown pixels differ from those of a full repaint.
std::vector<int> ColumnsUnlikeAFullRepaint(CWnd* pWnd)
{
  OrvaRunUntilIdle();
  std::vector<DWORD> shown = ClientPixels(pWnd);
  pWnd->Invalidate();
  pWnd->UpdateWindow();
  OrvaRunUntilIdle();
  std::vector<DWORD> repainted = ClientPixels(pWnd);
  CRect client;
  pWnd->GetClientRect(&client);
  std::vector<int> columns;
  for (int x = 0; x < client.Width(); ++x)
    for (int y = 0; y < client.Height(); ++y)
      if (shown[size_t(y) * client.Width() + x] != repainted[size_t(y) * client.Width() + x]) {
        columns.push_back(x);
        break;
      }
  return columns;
}

SCROLLINFO BarInfo(CWnd* pWnd, int nBar)
{
  SCROLLINFO si = {sizeof si, SIF_ALL};
  EXPECT_TRUE(::GetScrollInfo(pWnd->m_hWnd, nBar, &si));
  return si;
}

// Screen points of a window's scroll bars (below and right of the client area).
struct Bars {
  CRect client;  // in screen coordinates
  int thickness = ::GetSystemMetrics(SM_CYHSCROLL);
  explicit Bars(CWnd* pWnd)
  {
    pWnd->GetClientRect(&client);
    pWnd->ClientToScreen(&client);
  }
  POINT HorzAt(int x) const { return {client.left + x, client.bottom + thickness / 2}; }
  POINT RightArrow() const { return HorzAt(client.Width() - thickness / 2); }
  POINT VertAt(int y) const { return {client.right + thickness / 2, client.top + y}; }
  POINT DownArrow() const { return VertAt(client.Height() - thickness / 2); }
};

void Click(POINT p)
{
  OrvaClick(p.x, p.y);
  OrvaRunUntilIdle();
}

}  // namespace

TEST_F(ShellTest, ScrollBarsShowTheViewAndScrollLikeAFullRepaint)
{
  const int kLength = 200000;
  WriteWav(Path("long.wav"), 1, kLength);
  ASSERT_TRUE(Start({Path("long.wav")}));
  CMainFrame* pFrame = Frame();
  CWaveWnd* pWave = ActiveWave(pFrame);
  ASSERT_NE(pWave, nullptr);
  Command(pFrame, ID_CHART_RES_10);
  ASSERT_EQ(pWave->GetResolution(), 10);
  EXPECT_TRUE(pWave->GetStyle() & WS_VSCROLL);
  EXPECT_TRUE(pWave->GetStyle() & WS_HSCROLL);

  // Eight scroll units per screen width; the range ends seven units before them.
  const int width = pWave->GetVisibleWidth();
  const long long units = std::min(32767LL, 8LL * (kLength / 10) / width);
  const int samplesPerUnit = int(kLength / units);
  SCROLLINFO h = BarInfo(pWave, SB_HORZ);
  EXPECT_EQ(h.nMin, 0);
  EXPECT_EQ(h.nMax, units - 7);
  EXPECT_EQ(h.nPos, 0);
  // The whole value range is shown: the vertical bar has nothing to scroll.
  EXPECT_EQ(BarInfo(pWave, SB_VERT).nMax, 0);

  // The right arrow: one unit; the track right of the thumb: five more.
  Bars bars(pWave);
  Click(bars.RightArrow());
  EXPECT_EQ(BarInfo(pWave, SB_HORZ).nPos, 1);
  EXPECT_EQ(pWave->GetFirstVisible(), samplesPerUnit);
  EXPECT_EQ(ColumnsUnlikeAFullRepaint(pWave), std::vector<int>{});
  Click(bars.HorzAt(bars.client.Width() / 2));
  EXPECT_EQ(BarInfo(pWave, SB_HORZ).nPos, 6);
  EXPECT_EQ(pWave->GetFirstVisible(), 6 * samplesPerUnit);
  EXPECT_EQ(ColumnsUnlikeAFullRepaint(pWave), std::vector<int>{});

  // The thumb dragged to the middle of the bar: the view follows on release.
  const int track = bars.client.Width() - 2 * bars.thickness;
  const int thumbX = bars.thickness + int(static_cast<long long>(track - bars.thickness) * 6 / (units - 7)) +
                     bars.thickness / 2;
  POINT from = bars.HorzAt(thumbX), to = bars.HorzAt(bars.client.Width() / 2);
  OrvaDrag(from.x, from.y, to.x, to.y);
  OrvaRunUntilIdle();
  h = BarInfo(pWave, SB_HORZ);
  EXPECT_GT(h.nPos, (units - 7) / 3);
  EXPECT_LT(h.nPos, (units - 7) * 2 / 3);
  EXPECT_EQ(pWave->GetFirstVisible(), h.nPos * samplesPerUnit);
  EXPECT_EQ(ColumnsUnlikeAFullRepaint(pWave), std::vector<int>{});

  // Zoomed in four times the vertical bar has 4 x 65535 / 16384 = 15 units (range 0..12), the thumb
  // in the middle for the view centred on 0; its down arrow moves the view one unit down.
  OrvaPressKey(VK_UP);
  OrvaPressKey(VK_UP);
  OrvaRunUntilIdle();
  SCROLLINFO v = BarInfo(pWave, SB_VERT);
  EXPECT_EQ(v.nMax, 12);
  EXPECT_EQ(v.nPos, 6);
  Click(bars.DownArrow());
  EXPECT_EQ(BarInfo(pWave, SB_VERT).nPos, 7);
  EXPECT_LT(pWave->GetCenterValue(), 0);
  EXPECT_EQ(ColumnsUnlikeAFullRepaint(pWave), std::vector<int>{});
  OrvaSaveScreen((dir / "scrolled.png").c_str());
}

TEST_F(ShellTest, BlockStepsOfCtrlDragAndShiftArrowsShowLikeAFullRepaint)
{
  WriteWav(Path("take.wav"), 2, 40000);
  ASSERT_TRUE(Start({Path("take.wav")}));
  CMainFrame* pFrame = Frame();
  CWaveWnd* pWave = ActiveWave(pFrame);
  ASSERT_NE(pWave, nullptr);
  Command(pFrame, ID_CHART_RES_10);

  // Ctrl+drag to the right, then back to the left past the start: each step is drawn exactly.
  auto at = [&](int x) {
    POINT p{x, 150};
    ::ClientToScreen(pWave->m_hWnd, &p);
    return p;
  };
  OrvaInjectKey(VK_CONTROL, TRUE);
  POINT p = at(200);
  OrvaInjectMouseButton(p.x, p.y, VK_LBUTTON, TRUE);
  OrvaRunUntilIdle();
  for (int x : {230, 260, 330, 300, 150, 120}) {
    SCOPED_TRACE(x);
    p = at(x);
    OrvaInjectMouseMove(p.x, p.y);
    EXPECT_EQ(ColumnsUnlikeAFullRepaint(pWave), std::vector<int>{});
  }
  OrvaInjectMouseButton(p.x, p.y, VK_LBUTTON, FALSE);
  OrvaInjectKey(VK_CONTROL, FALSE);
  OrvaRunUntilIdle();
  ASSERT_TRUE(pWave->HasBlock());
  EXPECT_EQ(pWave->GetBlockStart(), (120 - 80) * 10);
  EXPECT_EQ(pWave->GetBlockEnd(), (200 - 80) * 10);
  OrvaSaveScreen((dir / "block.png").c_str());

  // Shift+Right and Shift+Left extend the block from the cursor one column a step.
  for (int i = 0; i < 4; ++i) {
    OrvaPressKey(VK_RIGHT, TRUE);
    EXPECT_EQ(ColumnsUnlikeAFullRepaint(pWave), std::vector<int>{}) << "Shift+Right " << i;
  }
  for (int i = 0; i < 6; ++i) {
    OrvaPressKey(VK_LEFT, TRUE);
    EXPECT_EQ(ColumnsUnlikeAFullRepaint(pWave), std::vector<int>{}) << "Shift+Left " << i;
  }
  EXPECT_TRUE(pWave->HasBlock());
}
