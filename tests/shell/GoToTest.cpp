// Go to > New position through the frame: percentages, times and sample numbers move the cursor;
// bad texts keep the dialog open with their message.
#include "ShellTestSupport.h"

#include "windows/GoToDlg.h"
#include "windows/WaveWnd.h"

namespace {

// The texts typed into the dialog, one per timer tick while it is open; the last is confirmed.
std::vector<std::string> g_typed;
size_t g_nStep = 0;

void CALLBACK TypeIntoGoTo(HWND, UINT, UINT_PTR nID, DWORD)
{
  HWND hDlg = OrvaFindWindow(nullptr, nullptr, "Go to");
  if (!hDlg || g_nStep >= g_typed.size()) return;
  SetDlgItemTextA(hDlg, IDC_GOTO_TEXT, g_typed[g_nStep++].c_str());
  PostMessageA(hDlg, WM_COMMAND, IDOK, 0);
  if (g_nStep == g_typed.size()) KillTimer(nullptr, nID);
}

}  // namespace

TEST_F(ShellTest, GoToMovesTheCursorByPercentTimeOrSample)
{
  WriteWav(Path("long.wav"), 1, 16, 22050, 22050 * 62, [](int, int) { return 0; });
  ASSERT_TRUE(Start({Path("long.wav")}));
  CWaveWnd* pWave = dynamic_cast<CWaveWnd*>(Frame()->GetActiveChart());
  ASSERT_NE(pWave, nullptr);
  COrvaMessageBoxScript boxes;
  struct {
    std::vector<std::string> typed;
    int nTimeScale;
    int nCursor;
    size_t nBoxes;
  } cases[] = {
    {{"50%"}, 1, 22050 * 31, 0},
    {{"1:00.5"}, 1, 22050 * 60 + 11025, 0},
    {{"150%"}, 1, 22050 * 62 - 1, 0},  // the last frame
    {{"abc%", "-5%"}, 1, 0, 1},
    {{"xyz", "1234abc"}, 0, 1234, 1},
    {{"m3", "m0", "10%"}, 1, 22050 * 62 / 10, 0},  // no such markers: the dialog stays silently
  };
  for (auto& c : cases) {
    size_t nBefore = boxes.Boxes().size();
    g_typed = c.typed;
    g_nStep = 0;
    Frame()->m_bTimeScaleSeconds = c.nTimeScale;
    SetTimer(nullptr, 0, 1, TypeIntoGoTo);
    Frame()->SendMessage(WM_COMMAND, ID_CHART_GO_TO, 0);
    OrvaRunUntilIdle();
    EXPECT_EQ(g_nStep, c.typed.size()) << c.typed[0];
    EXPECT_EQ(pWave->GetCursor(), c.nCursor) << c.typed[0];
    EXPECT_EQ(boxes.Boxes().size() - nBefore, c.nBoxes) << c.typed[0];
  }
  EXPECT_EQ(boxes.Boxes()[0].text, "Invalid percentage value.");
  EXPECT_EQ(boxes.Boxes()[1].text, "Invalid sample number.");
}

TEST_F(ShellTest, GoToKeysOfTheWaveWindow)
{
  WriteWav(Path("long.wav"), 1, 16, 22050, 22050 * 10, [](int, int) { return 0; });
  WriteWav(Path("other.wav"), 1, 16, 22050, 5000, [](int, int) { return 0; });
  ASSERT_TRUE(Start({Path("long.wav"), Path("other.wav")}));
  CWaveWnd* pWave = dynamic_cast<CWaveWnd*>(Frame()->GetActiveChart());
  ASSERT_NE(pWave, nullptr);
  ASSERT_EQ(::GetFocus(), pWave->m_hWnd);
  pWave->SetBlock(30000, 90000, Redraw::yes);
  auto press = [this](UINT vk) {
    OrvaPressKey(vk);
    MSG msg;
    for (int n = 0; n < 1000 && ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message != WM_QUIT;
         ++n)
      app.PumpMessage();
    OrvaRunUntilIdle();
  };
  // F12 and F11: the end and the beginning of the block.
  press(VK_F12);
  EXPECT_EQ(pWave->GetCursor(), 90000);
  press(VK_F11);
  EXPECT_EQ(pWave->GetCursor(), 30000);
  // G: New position (Edit > Go to > New position, greyed before).
  g_typed = {"50%"};
  g_nStep = 0;
  Frame()->m_bTimeScaleSeconds = 1;
  SetTimer(nullptr, 0, 1, TypeIntoGoTo);
  press('G');
  EXPECT_EQ(g_nStep, 1u);
  EXPECT_EQ(pWave->GetCursor(), 22050 * 5);
}
