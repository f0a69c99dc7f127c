// Marking a window as source or destination changes its caption and its toggle, not its chart.
#include "ProgramTestSupport.h"

#include "tests/support/ScreenPixels.h"

using namespace program_test;

namespace {

class MarkedWindowsTest : public ProgramTest {
 protected:
  // The chart's pixels right of the toggles (they change with the mark).
  static std::vector<DWORD> Chart(CWnd* pWnd)
  {
    CRect client;
    pWnd->GetClientRect(&client);
    const std::vector<DWORD> all = ClientPixels(pWnd);
    std::vector<DWORD> chart;
    for (int y = 0; y < client.Height(); ++y)
      for (int x = 60; x < client.Width(); ++x) chart.push_back(all[size_t(y) * client.Width() + x]);
    return chart;
  }
  static int Differing(const std::vector<DWORD>& a, const std::vector<DWORD>& b)
  {
    int n = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) n += a[i] != b[i];
    return n;
  }
};

// Three tiled windows, each with a block; the second is marked as destination by its key (D) and
// then by its toggle, the third as source by S: each chart keeps its block as it was drawn (its
// grey fill, the same in every window), where a caption change used to draw the block a second time over it
// (black).
TEST_F(MarkedWindowsTest, MarkingAWindowLeavesItsBlockAsDrawn)
{
  StartEmpty();
  WriteWav(Path("A.WAV"), 2, 100000);
  WriteWav(Path("B.WAV"), 2, 100000);
  WriteWav(Path("C.WAV"), 1, 100000);
  CWaveWnd* pA = Open(Path("A.WAV"));
  CWaveWnd* pB = Open(Path("B.WAV"));
  CWaveWnd* pC = Open(Path("C.WAV"));
  ASSERT_TRUE(pA && pB && pC);
  ChooseCommand(ID_WINDOW_TILE_ROWS);
  for (CWaveWnd* pWave : {pA, pB, pC}) {
    ClickCaption(pWave);
    DragBlock(pWave);
  }
  const std::vector<DWORD> before[3] = {Chart(pA), Chart(pB), Chart(pC)};

  ClickCaption(pB);
  Keys({'D'});
  ASSERT_TRUE(pB->IsDestination());
  EXPECT_EQ(Differing(Chart(pB), before[1]), 0);

  // The toggle takes the mark off and puts it back.
  CRect toggle(27, 2, 45, 20);
  for (int n = 0; n < 2; ++n) {
    POINT p = toggle.CenterPoint();
    ::ClientToScreen(pB->m_hWnd, &p);
    OrvaClick(p.x, p.y);
    Pump();
  }
  ASSERT_TRUE(pB->IsDestination());
  EXPECT_EQ(Differing(Chart(pB), before[1]), 0);

  ClickCaption(pC);
  Keys({'S'});
  ASSERT_TRUE(pC->IsSource());
  EXPECT_EQ(Differing(Chart(pC), before[2]), 0);
  EXPECT_EQ(Differing(Chart(pA), before[0]), 0);
}

// A click on a toggle of a window that is not the active one activates the window and marks it; a
// click into its chart only activates it (the cursor stays).
TEST_F(MarkedWindowsTest, AToggleOfAnInactiveWindowTakesItsFirstClick)
{
  StartEmpty();
  for (const char* name : {"A.WAV", "B.WAV", "C.WAV"}) WriteWav(Path(name), 1, 100000);
  CWaveWnd* pA = Open(Path("A.WAV"));
  CWaveWnd* pB = Open(Path("B.WAV"));
  CWaveWnd* pC = Open(Path("C.WAV"));
  ASSERT_TRUE(pA && pB && pC);
  ChooseCommand(ID_WINDOW_TILE_ROWS);
  auto clickAt = [this](CWnd* pWnd, POINT p) {
    ::ClientToScreen(pWnd->m_hWnd, &p);
    OrvaClick(p.x, p.y);
    Pump();
  };
  auto caption = [](CWnd* pWnd) {
    char text[256] = "";
    ::GetWindowTextA(pWnd->m_hWnd, text, sizeof text);
    return std::string(text);
  };
  ClickCaption(pA);
  const std::string plainB = caption(pB), plainC = caption(pC);
  clickAt(pB, CRect(27, 2, 45, 20).CenterPoint());
  EXPECT_EQ(Active(), pB);
  EXPECT_EQ(Frame()->GetDestinationWnd(), pB);
  EXPECT_NE(caption(pB), plainB);

  clickAt(pC, CRect(2, 2, 20, 20).CenterPoint());
  EXPECT_EQ(Active(), pC);
  EXPECT_EQ(Frame()->GetSourceWnd(), pC);
  EXPECT_NE(caption(pC), plainC);
  EXPECT_EQ(Frame()->GetDestinationWnd(), pB);

  CRect client;
  pA->GetClientRect(&client);
  const int nCursor = pA->GetCursor();
  clickAt(pA, client.CenterPoint());
  EXPECT_EQ(Active(), pA);
  EXPECT_EQ(pA->GetCursor(), nCursor);
}

}  // namespace
