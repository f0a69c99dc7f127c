// Modeless tools beside the charts: a tool follows the active chart (a burst of activations rebinds it
// once), hears only the view changes of its synchronisation mask, and goes with the frame.
#include "ShellTestSupport.h"

#include "shell/OrvaModelessDialog.h"
#include "windows/WaveWnd.h"

namespace {

int g_nToolsDeleted = 0;

class CTestTool : public COrvaModelessDialog {
 public:
  CTestTool(int nMask, CWnd* pParent) : COrvaModelessDialog(122, pParent), m_nMask(nMask) {}
  ~CTestTool() override { ++g_nToolsDeleted; }
  void SetActiveChild(CChartWnd* pChart) override
  {
    COrvaModelessDialog::SetActiveChild(pChart);
    bindings.push_back(pChart);
  }
  int GetSyncMask() override { return m_nMask; }
  void OnSync(int nFeature) override { features.push_back(nFeature); }

  int m_nMask;
  std::vector<CChartWnd*> bindings;
  std::vector<int> features;
};

}  // namespace

TEST_F(ShellTest, ModelessToolFollowsTheActiveChartAndHearsOnlyItsFeatures)
{
  for (const char* name : {"a.wav", "b.wav", "c.wav"}) WriteWav(Path(name), 1, 20000);
  ASSERT_TRUE(Start({Path("a.wav")}));
  CMainFrame* pFrame = Frame();
  CChartWnd* pA = pFrame->GetActiveChart();
  CChartWnd* pB = pFrame->OpenFile(Path("b.wav").c_str(), FALSE);
  CChartWnd* pC = pFrame->OpenFile(Path("c.wav").c_str(), FALSE);
  ASSERT_TRUE(pA && pB && pC);
  OrvaRunUntilIdle();

  // The cursor and block tool's mask, and one that wants nothing.
  g_nToolsDeleted = 0;
  auto* pTool = new CTestTool(0x8011, pC);
  auto* pDeaf = new CTestTool(0, pC);
  ASSERT_TRUE(pTool->Create(122, pFrame, FALSE, FALSE, nullptr));
  ASSERT_TRUE(pDeaf->Create(122, pFrame, FALSE, FALSE, nullptr));
  EXPECT_EQ(pTool->GetChart(), pC);
  pFrame->RegisterModeless(pTool);
  EXPECT_EQ(pFrame->m_modeless.size(), 2u);
  EXPECT_EQ(pFrame->FindModeless(RUNTIME_CLASS(COrvaModelessDialog)), pTool);

  // Three activations in a row: one rebinding, to the last chart.
  pFrame->MDIActivate(pA);
  pFrame->MDIActivate(pB);
  pFrame->MDIActivate(pC);
  pFrame->MDIActivate(pB);
  OrvaRunUntilIdle();
  ASSERT_EQ(pTool->bindings.size(), 1u);
  EXPECT_EQ(pTool->bindings[0], pB);
  EXPECT_EQ(pTool->GetChart(), pB);

  // The cursor key moves the cursor (feature 0), the bar's resolution spin changes the zoom
  // (feature 1, not in the mask), a block is feature 4; with synchronisation off the tool still
  // hears of them.
  pB->SetFocus();
  OrvaPressKey(VK_RIGHT);
  OrvaRunUntilIdle();
  CRect spin;
  ::GetWindowRect(::GetDlgItem(pFrame->GetButtonBar()->m_hWnd, 103), &spin);
  OrvaClick(spin.CenterPoint().x, spin.top + 3);
  OrvaRunUntilIdle();
  EXPECT_EQ(pB->GetResolution() > 1, true);
  POINT sync = OrvaClientCenter(::GetDlgItem(pFrame->GetButtonBar()->m_hWnd, 101));
  OrvaClick(sync.x, sync.y);
  OrvaRunUntilIdle();
  ASSERT_TRUE(pFrame->m_wSyncFlags & 0x4000);
  pB->SetBlock(100, 900, Redraw::yes);
  OrvaRunUntilIdle();
  EXPECT_EQ(pTool->features, (std::vector<int>{0, 4}));
  EXPECT_TRUE(pDeaf->features.empty());

  // Closing every chart rebinds the tools to none.
  for (CChartWnd* pChart : pFrame->GetCharts()) pChart->SendMessage(WM_CLOSE);
  OrvaRunUntilIdle();
  ASSERT_FALSE(pTool->bindings.empty());
  EXPECT_EQ(pTool->bindings.back(), nullptr);
  EXPECT_EQ(pTool->GetChart(), nullptr);

  // Cancel destroys a tool and deletes it; the frame's end takes the other.
  ::SendMessageA(pDeaf->m_hWnd, WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(g_nToolsDeleted, 1);
  EXPECT_EQ(pFrame->m_modeless.size(), 1u);
  HWND hTool = pTool->m_hWnd;
  pFrame->SendMessage(WM_CLOSE);
  OrvaRunUntilIdle();
  EXPECT_FALSE(::IsWindow(hTool));
  EXPECT_EQ(g_nToolsDeleted, 2);
}

TEST_F(ShellTest, ClosingTheFrameEndsWithAToolThatStaysRegistered)
{
  ASSERT_TRUE(Start());
  // A tool whose window was never made cannot unregister itself by its destruction.
  auto* pTool = new CTestTool(0x8011, Frame());
  ASSERT_EQ(Frame()->m_modeless.size(), 1u);
  HWND hFrame = Frame()->m_hWnd;
  Frame()->SendMessage(WM_CLOSE);
  OrvaRunUntilIdle();
  EXPECT_FALSE(::IsWindow(hFrame));
  delete pTool;
}
