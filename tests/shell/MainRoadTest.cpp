// The main road through the real program: a file opened at start-up, its view zoomed and scrolled
// through the frame's commands and the keys, a block selected with the mouse, the block played on the
// file audio device, the marks of the processing source and destination, and the end while playing.
#include "ShellTestSupport.h"

#include "platform/afxwin/Menu.h"

#include "platform/backends/AudioBackend.h"
#include "resources/resource.h"
#include "windows/ChartInfoDlg.h"
#include "windows/WaveWnd.h"

namespace {

CWaveWnd* ActiveWave(CMainFrame* pFrame)
{
  return dynamic_cast<CWaveWnd*>(pFrame->GetActiveChart());
}

// A point of a chart's client area in screen coordinates.
POINT Screen(CWnd* pWnd, int x, int y)
{
  POINT p{x, y};
  ::ClientToScreen(pWnd->m_hWnd, &p);
  return p;
}

void Command(CMainFrame* pFrame, UINT nID)
{
  pFrame->SendMessage(WM_COMMAND, nID, 0);
  OrvaRunUntilIdle();
}

void Key(UINT vk, BOOL bShift = FALSE, BOOL bControl = FALSE)
{
  OrvaPressKey(vk, bShift, bControl);
  OrvaRunUntilIdle();
}

// The sample frames of a canonical 16-bit file written by WriteWav (after its 44-byte header).
std::vector<uint8_t> Frames(const std::vector<uint8_t>& wav, int nFirst, int nCount, int nChannels)
{
  size_t from = 44 + size_t(nFirst) * nChannels * 2;
  return std::vector<uint8_t>(wav.begin() + from, wav.begin() + from + size_t(nCount) * nChannels * 2);
}

}  // namespace

TEST_F(ShellTest, ZoomAndScrollThroughTheFrameCommandsAndKeys)
{
  const int kLength = 200000;
  WriteWav(Path("long.wav"), 2, kLength);
  ASSERT_TRUE(Start({Path("long.wav")}));
  CMainFrame* pFrame = Frame();
  CWaveWnd* pWave = ActiveWave(pFrame);
  ASSERT_NE(pWave, nullptr);
  ASSERT_EQ(::GetFocus(), pWave->m_hWnd);
  const int columns = pWave->GetChartWidth() + 1;
  ASSERT_GT(columns, 200);

  // The context menu's resolution commands reach the chart through the frame, their owner.
  Command(pFrame, ID_CHART_RES_100);
  EXPECT_EQ(pWave->GetResolution(), 100);
  EXPECT_EQ(pWave->GetFirstVisible(), 0);

  // Ctrl+Right moves the cursor ten columns; Page Down halves the resolution around the cursor's
  // column, Ctrl+Page Up multiplies it by ten, held at the start of the file.
  for (int i = 0; i < 3; ++i) Key(VK_RIGHT, FALSE, TRUE);
  EXPECT_EQ(pWave->GetCursor(), 3000);
  Key(VK_NEXT);
  EXPECT_EQ(pWave->GetResolution(), 50);
  EXPECT_EQ(pWave->GetFirstVisible(), 3000 - 30 * 50);
  Key(VK_PRIOR, FALSE, TRUE);
  EXPECT_EQ(pWave->GetResolution(), 500);
  EXPECT_EQ(pWave->GetFirstVisible(), 0);
  Key(VK_NEXT, FALSE, TRUE);
  EXPECT_EQ(pWave->GetResolution(), 50);

  // End shows the end of the file with the cursor on the last sample; Home goes back.
  Key(VK_END);
  EXPECT_EQ(pWave->GetCursor(), kLength - 1);
  EXPECT_GT(pWave->GetFirstVisible(), 0);
  EXPECT_LE(pWave->GetFirstVisible(), kLength - 50 * (columns - 1));
  EXPECT_TRUE(pWave->IsSampleVisible(kLength - 50 * 3));
  Key(VK_HOME);
  EXPECT_EQ(pWave->GetCursor(), 0);
  EXPECT_EQ(pWave->GetFirstVisible(), 0);

  // The scroll bar: a page is five units.
  pWave->SendMessage(WM_HSCROLL, SB_PAGERIGHT, 0);
  OrvaRunUntilIdle();
  EXPECT_EQ(pWave->GetHScrollPos(), 5);
  EXPECT_EQ(pWave->GetFirstVisible(), 5 * pWave->GetSamplesPerScrollUnit());
  // Tab centres the view on the cursor (here: back to the start).
  Key(VK_TAB);
  EXPECT_EQ(pWave->GetFirstVisible(), 0);

  // Fit to size shows the whole file.
  Command(pFrame, ID_CHART_FIT_TO_SIZE);
  EXPECT_EQ(pWave->GetResolution(), kLength / pWave->GetChartWidth() + 1);
  EXPECT_EQ(pWave->GetFirstVisible(), 0);
}

TEST_F(ShellTest, CtrlDragSelectsABlockAndPlayBlockPlaysExactlyItsFrames)
{
  WriteWav(Path("take.wav"), 2, 20000);
  std::string out = Path("played.wav");
  ASSERT_TRUE(Start({Path("take.wav")}));
  CMainFrame* pFrame = Frame();
  CWaveWnd* pWave = ActiveWave(pFrame);
  ASSERT_NE(pWave, nullptr);
  Command(pFrame, ID_CHART_RES_10);
  ASSERT_EQ(pWave->GetFirstVisible(), 0);

  // Opening the menu bar lets the active chart grey the block commands while it has no block.
  auto blockCommandGreyed = [&] {
    CMenu* pMenu = pFrame->GetMenu();
    pFrame->SendMessage(WM_INITMENU, (WPARAM)pMenu->m_hMenu, 0);
    return (pMenu->GetMenuState(ID_CHART_BLOCK_END, MF_BYCOMMAND) & MF_GRAYED) != 0;
  };
  EXPECT_TRUE(blockCommandGreyed());

  // The program selects blocks with Ctrl held: a plain drag only moves the cursor.
  POINT a = Screen(pWave, 180, 150), b = Screen(pWave, 480, 150);
  OrvaDrag(a.x, a.y, b.x, b.y);
  OrvaRunUntilIdle();
  EXPECT_FALSE(pWave->HasBlock());
  OrvaInjectKey(VK_CONTROL, TRUE);
  OrvaDrag(a.x, a.y, b.x, b.y);
  OrvaInjectKey(VK_CONTROL, FALSE);
  OrvaRunUntilIdle();
  ASSERT_TRUE(pWave->HasBlock());
  EXPECT_EQ(pWave->GetBlockStart(), 1000);
  EXPECT_EQ(pWave->GetBlockEnd(), 4000);
  // 1000 and 4000 samples at 22050 Hz, in seconds and milliseconds.
  CChartInfoDlg* pBar = pWave->GetInfoBar();
  ASSERT_NE(pBar, nullptr);
  EXPECT_EQ(pBar->GetField(103), "0.045");
  EXPECT_EQ(pBar->GetField(104), "0.181");
  EXPECT_EQ(pBar->GetField(101), "0.181");
  EXPECT_TRUE(pBar->IsWindowVisible());
  EXPECT_FALSE(blockCommandGreyed());

  // Play > Play block through the frame's menu: the block's frames, both ends included.
  const std::vector<uint8_t> source = ReadBytes(Path("take.wav"));
  const std::vector<uint8_t> block = Frames(source, 1000, 3001, 2);
  OrvaSetAudioBackend(OrvaCreateAudioBackend(("file:fast:" + out).c_str()));
  Command(pFrame, ID_PLAY_BLOCK);
  OrvaSetAudioBackend(nullptr);
  EXPECT_EQ(DataOf(out), block);
  EXPECT_EQ(pWave->GetLastPlayCommand(), ID_PLAY_BLOCK);
  EXPECT_TRUE(pWave->HasBlock());

  // Space, the accelerator that repeats the last play command, plays the block again: the key goes
  // through the application's message loop, which offers it to the frame's accelerators.
  std::filesystem::remove(out);
  OrvaSetAudioBackend(OrvaCreateAudioBackend(("file:fast:" + out).c_str()));
  OrvaPressKey(VK_SPACE);
  MSG msg;
  for (int n = 0; n < 1000 && ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message != WM_QUIT; ++n)
    app.PumpMessage();
  OrvaRunUntilIdle();
  OrvaSetAudioBackend(nullptr);
  EXPECT_EQ(DataOf(out), block);
}

TEST_F(ShellTest, PlayBlockKeyPlaysBothBlockEnds)
{
  const int kLength = 20000;
  WriteWav(Path("take.wav"), 2, kLength);
  WriteWav(Path("other.wav"), 1, 3000);
  const std::vector<uint8_t> source = ReadBytes(Path("take.wav"));
  ASSERT_TRUE(Start({Path("take.wav"), Path("other.wav")}));
  CWaveWnd* pWave = ActiveWave(Frame());
  ASSERT_NE(pWave, nullptr);
  ASSERT_EQ(pWave->GetLength(), kLength);
  const std::string out = Path("played.wav");
  struct Case {
    int a, b;
  } cases[] = {{700, 701}, {0, 5}, {5, 0}, {kLength - 100, kLength - 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + ".." + std::to_string(c.b));
    pWave->SetBlock(c.a, c.b, Redraw::yes);
    std::filesystem::remove(out);
    OrvaSetAudioBackend(OrvaCreateAudioBackend(("file:fast:" + out).c_str()));
    // Play > Play block through the menu bar: Alt+P, then the item's mnemonic.
    OrvaInjectKey(VK_MENU, TRUE);
    OrvaPressKey('P');
    OrvaInjectKey(VK_MENU, FALSE);
    OrvaPressKey('B');
    OrvaRunUntilIdle();
    OrvaSetAudioBackend(nullptr);
    const int first = std::min(c.a, c.b), count = std::abs(c.b - c.a) + 1;
    EXPECT_EQ(DataOf(out), Frames(source, first, count, 2));
  }
}

namespace {

struct CloseRequest {
  int nAtBlock;
  int nBlocks = 0;
};

// Asks the frame to close when the given block of sound is read.
void CloseFrameWhilePlaying(CWaveWnd*, BYTE*, int, int, void* pContext)
{
  auto* pRequest = static_cast<CloseRequest*>(pContext);
  if (++pRequest->nBlocks == pRequest->nAtBlock) GetMainFrame()->PostMessage(WM_CLOSE);
}

}  // namespace

TEST_F(ShellTest, ClosingTheFrameWhileAWindowPlaysEndsCleanly)
{
  // Block 1: the request comes while the first blocks are read, before any sound is queued: the
  // playback stops at once. Block 8: it waits in the queue while the sound plays out.
  struct Case {
    int nAtBlock;
    bool bWholeFile;
  } cases[] = {{1, false}, {8, true}};
  WriteWav(Path("tune.wav"), 2, 16000);
  const std::vector<uint8_t> source = ReadBytes(Path("tune.wav"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nAtBlock);
    std::string out = Path("played.wav");
    std::filesystem::remove(out);
    ASSERT_TRUE(Start({Path("tune.wav")}));
    CMainFrame* pFrame = Frame();
    CWaveWnd* pWave = ActiveWave(pFrame);
    ASSERT_NE(pWave, nullptr);
    HWND hFrame = pFrame->m_hWnd, hWave = pWave->m_hWnd;
    CloseRequest request{c.nAtBlock};
    pWave->AddPlayFilter(CloseFrameWhilePlaying, &request);

    // A device in real time, so that the request arrives while the sound is still playing.
    OrvaSetAudioBackend(OrvaCreateAudioBackend(("file:" + out).c_str()));
    pFrame->PostMessage(WM_COMMAND, ID_PLAY_ALL, 0);
    OrvaRunUntilIdle();
    OrvaSetAudioBackend(nullptr);
    EXPECT_GE(request.nBlocks, c.nAtBlock);
    EXPECT_FALSE(::IsWindow(hWave));
    EXPECT_FALSE(::IsWindow(hFrame));
    app.m_pMainWnd = nullptr;
    app.ExitInstance();
    bStarted = FALSE;
    DropQuit();

    // The output was closed as a whole file: a header whose data size matches what follows it, and
    // the frames of the file from its start.
    std::vector<uint8_t> played = ReadBytes(out);
    ASSERT_GE(played.size(), 44u);
    uint32_t dataSize = played[40] | played[41] << 8 | played[42] << 16 | uint32_t(played[43]) << 24;
    EXPECT_EQ(dataSize, played.size() - 44);
    EXPECT_TRUE(std::equal(played.begin() + 44, played.end(), source.begin() + 44));
    if (c.bWholeFile) {
      EXPECT_EQ(played.size(), source.size());  // the last frame included
    } else {
      EXPECT_EQ(dataSize, 0u);
    }
  }
}

TEST_F(ShellTest, SourceAndDestinationMarksLiveInTheWaveWindows)
{
  WriteWav(Path("one.wav"), 1, 500);
  WriteWav(Path("two.wav"), 1, 500);
  WriteWav(Path("three.wav"), 2, 500);
  ASSERT_TRUE(Start({Path("one.wav")}));
  CMainFrame* pFrame = Frame();
  auto* pOne = dynamic_cast<CWaveWnd*>(pFrame->FindChildByPath(Path("one.wav").c_str()));
  auto* pTwo = dynamic_cast<CWaveWnd*>(pFrame->OpenFile(Path("two.wav").c_str(), FALSE));
  auto* pThree = dynamic_cast<CWaveWnd*>(pFrame->OpenFile(Path("three.wav").c_str(), FALSE));
  ASSERT_TRUE(pOne && pTwo && pThree);
  auto caption = [](CWnd* pWnd) {
    CString s;
    pWnd->GetWindowText(s);
    return std::string((LPCSTR)s);
  };
  EXPECT_TRUE(pOne->IsSource());
  EXPECT_EQ(caption(pOne), Path("one.wav") + " (Source)");

  // Play mix needs both marks.
  {
    COrvaMessageBoxScript script;
    Command(pFrame, ID_PLAY_MIX);
    EXPECT_EQ(script.LastText(), "Indicate the source and destination soundfiles prior to using 'Play mix'.");
  }

  // One source and one destination at a time; the source is never the destination.
  pFrame->SetDestinationWnd(pOne);
  EXPECT_EQ(pFrame->GetDestinationWnd(), nullptr);
  pFrame->SetDestinationWnd(pTwo);
  EXPECT_EQ(caption(pTwo), Path("two.wav") + " (Destination)");
  EXPECT_STREQ(pFrame->m_strDefaultWaveName, Path("two.wav").c_str());
  pFrame->SetSourceWnd(pTwo);
  EXPECT_EQ(pFrame->GetSourceWnd(), pTwo);
  EXPECT_FALSE(pOne->IsSource());
  EXPECT_FALSE(pTwo->IsDestination());
  EXPECT_EQ(pFrame->GetDestinationWnd(), nullptr);
  EXPECT_EQ(caption(pOne), Path("one.wav"));
  EXPECT_EQ(caption(pTwo), Path("two.wav") + " (Source)");

  // Files that do not agree in format are not mixed.
  pFrame->SetDestinationWnd(pThree);
  {
    COrvaMessageBoxScript script;
    Command(pFrame, ID_PLAY_MIX);
    EXPECT_EQ(
      script.LastText(),
      "The soundfiles are not compatible (they differ in the number of channels, sampling frequency or "
      "sampling resolution).");
  }

  // A minimised window loses its mark, and the frame sees it.
  pTwo->ShowWindow(SW_MINIMIZE);
  OrvaRunUntilIdle();
  EXPECT_EQ(pFrame->GetSourceWnd(), nullptr);
  EXPECT_EQ(pFrame->GetDestinationWnd(), pThree);
}
