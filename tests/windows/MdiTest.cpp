// Charts as MDI children of the frame: activation, the frame's messages, closing.
#include "WindowsTestSupport.h"

#include "platform/user/Menu.h"
#include "windows/ChartInfoDlg.h"

namespace {
// Runs while a menu waits for input: counts the waits and types the keys of the script, one per wait.
std::vector<UINT> g_menuKeys;
// Counts the waits so far and is also the index of the next key in g_menuKeys, so keys and count
// have to be reset together.
int g_menuWaits = 0;
void MenuIdle(int, HWND)
{
  // Once the script has run out, each further wait gets an Escape. A menu that is still open is
  // then closed, and the test goes on to its checks instead of waiting for input without end.
  if (size_t(g_menuWaits) < g_menuKeys.size())
    OrvaPressKey(g_menuKeys[size_t(g_menuWaits)]);
  else
    OrvaPressKey(VK_ESCAPE);
  // Waits answered with Escape count too, so a menu that opens under an empty script still shows
  // up as a count above zero.
  ++g_menuWaits;
}
// Sets the script for one scope: the constructor fills the shared globals before it installs
// MenuIdle, and the destructor puts the former idle procedure back. A second script inside the
// scope of the first would overwrite its keys and count.
struct MenuScript {
  ORVA_MODAL_IDLE_PROC old;
  explicit MenuScript(std::vector<UINT> keys)
  {
    g_menuKeys = std::move(keys);
    g_menuWaits = 0;
    old = OrvaSetModalIdleProc(MenuIdle);
  }
  ~MenuScript() { OrvaSetModalIdleProc(old); }
};
}  // namespace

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
  // Only the last report is looked at, as opening the first chart may have sent reports too. Its
  // values are 1 and the address of the chart that became active.
  EXPECT_EQ(frame->activated.back(), std::make_pair(WPARAM(1), LPARAM(pB)));

  // A right click in the inactive chart only activates it: no menu opens.
  frame->activated.clear();
  POINT p = Screen(pA, 200, 100);
  {
    // With no keys to type, a menu opened by mistake gets Escape on its first wait, so the test
    // fails on the count below and does not hang.
    MenuScript script({});
    OrvaClick(p.x, p.y, VK_RBUTTON);
    OrvaRunUntilIdle();
    EXPECT_EQ(g_menuWaits, 0);
  }
  EXPECT_EQ(frame->MDIGetActive(), pA);
  EXPECT_TRUE(pA->IsActive());
  EXPECT_FALSE(pB->IsActive());
  // The whole list is compared, having been cleared before the click: one report for the chart
  // that gains activation, and none for the one that loses it.
  EXPECT_EQ(frame->activated, (std::vector<std::pair<WPARAM, LPARAM>>{{1, LPARAM(pA)}}));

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
  // The window is gone by now; pA serves only as an address to compare and must not be used to
  // reach the chart.
  EXPECT_EQ(frame->closed[0], std::make_pair(WPARAM('W'), LPARAM(pA)));
  OrvaRunUntilIdle();
  // The second message is counted only after the queue has run. The count of 1 before that shows
  // that it was posted, not sent.
  ASSERT_EQ(frame->closed.size(), 2u);
  EXPECT_EQ(frame->closed[1], std::make_pair(WPARAM('E'), LPARAM(0)));
  EXPECT_EQ(frame->MDIGetActive(), pB);
  EXPECT_TRUE(pB->IsActive());
  // Another chart takes over: no "none active" in between.
  EXPECT_EQ(frame->activated, (std::vector<std::pair<WPARAM, LPARAM>>{{1, LPARAM(pB)}}));
}

TEST_F(WindowsTest, ContextMenuOffersResolutionsInfoAndTheRecentCommands)
{
  // Index 0 is the oldest command. The menu lists the newest first, so from its bottom upwards
  // come index 0 (resolution 10) and then index 1 (resolution 1000).
  struct RecentHost : RecordingHost {
    int GetRecentCommandCount() override { return 2; }
    void GetRecentCommand(int i, UINT& id, CString& text) override
    {
      id = i == 0 ? ID_CHART_RES_10 : ID_CHART_RES_1000;
      text = i == 0 ? "Older" : "Newer";
    }
  } recent;
  SetChartHost(&recent);
  std::string path = Path("menu.wav");
  // The mask keeps the samples within 0 to 32767, the positive range of 16 bits: frame 32768
  // starts again at 0.
  WriteWav(path, 1, 16, 8000, 100000, [](int f, int) { return f & 0x7FFF; });
  CWaveWnd* pWnd = Open(path, 600, 300);
  ASSERT_NE(pWnd, nullptr);
  POINT p = Screen(pWnd, 300, 150);
  // The first VK_UP in a fresh menu selects the last item. Each case expects another resolution
  // than the case before it, so a command that does nothing cannot pass on the value left over.
  struct {
    std::vector<UINT> keys;
    int resolution;
  } cases[] = {
    {{VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, 100},  // the third item, "Resolution = 100"
    {{VK_UP, VK_RETURN}, 10},                       // the last item: the oldest recent command
    {{VK_UP, VK_UP, VK_RETURN}, 1000},              // the newest comes first
  };
  for (auto& c : cases) {
    // Made anew for each case, which sets the count back to 0 and starts at the first key.
    MenuScript script(c.keys);
    OrvaClick(p.x, p.y, VK_RBUTTON);
    OrvaRunUntilIdle();
    EXPECT_GT(g_menuWaits, 0);
    EXPECT_EQ(pWnd->GetResolution(), c.resolution);
  }
  // Info toggles the info bar.
  EXPECT_TRUE(pWnd->IsInfoBarShown());
  {
    // Two steps up cover the two recent commands; the third reaches the Info item above them.
    MenuScript script({VK_UP, VK_UP, VK_UP, VK_RETURN});
    OrvaClick(p.x, p.y, VK_RBUTTON);
    OrvaRunUntilIdle();
  }
  EXPECT_FALSE(pWnd->IsInfoBarShown());
  EXPECT_FALSE(pWnd->GetInfoBar()->IsWindowVisible());
  // The host set above is a local of this test, so the usual one has to be back before it goes out
  // of scope.
  SetChartHost(&host);
}

TEST_F(WindowsTest, ChartTellsTheFrameOfButtonBarLocksSyncAndArrangement)
{
  // Writes down the calls in the order they come. SuspendSync hands out 77, an arbitrary value, so
  // that "restore 77" proves the chart gives back the very value it was given.
  struct FrameHost : RecordingHost {
    std::vector<std::string> calls;
    void UpdateButtonBar(CChartWnd*) override { calls.push_back("bar"); }
    void LockButtonBar(BOOL b) override { calls.push_back(b ? "lock" : "unlock"); }
    int SuspendSync() override
    {
      calls.push_back("suspend");
      return 77;
    }
    void RestoreSync(int n) override { calls.push_back("restore " + std::to_string(n)); }
    void CheckArrangement() override { calls.push_back("arrange"); }
  } frameHost;
  SetChartHost(&frameHost);
  std::string path = Path("calls.wav");
  WriteWav(path, 2, 16, 8000, 20000, [](int f, int) { return f; });
  CWaveWnd* pWnd = Open(path, 600, 300);
  ASSERT_NE(pWnd, nullptr);
  // The cases share one window and run in order: SW_RESTORE needs the minimized window left by the
  // case before it. For a reload the order matters as well, with the sync suspended before the
  // button bar is locked and restored after it is unlocked.
  struct {
    std::function<void()> action;
    std::vector<std::string> calls;
  } cases[] = {
    {[&] { pWnd->SendMessage(WM_COMMAND, ID_CHART_RES_10); }, {"bar"}},
    {[&] { pWnd->OnFitToSize(); }, {"bar"}},
    {[&] { pWnd->Reload(); }, {"suspend", "lock", "unlock", "restore 77"}},
    {[&] { pWnd->SendMessage(WM_COMMAND, ID_VIEW_RIGHT_CHANNEL); }, {"arrange"}},
    {[&] { pWnd->ShowWindow(SW_MINIMIZE); }, {"arrange"}},
    {[&] { pWnd->ShowWindow(SW_RESTORE); }, {"arrange"}},
  };
  for (auto& c : cases) {
    // Drops the calls made by opening the window or by the last case. The lists are compared
    // whole, so one call too many fails as well as one missing.
    frameHost.calls.clear();
    c.action();
    OrvaRunUntilIdle();
    EXPECT_EQ(frameHost.calls, c.calls);
  }
  SetChartHost(&host);
}

TEST_F(WindowsTest, GoToPlacesTheCursorByPercentSampleOrTime)
{
  // Stands in for the dialog: AskGoTo hands over the prepared answer, and ok set to FALSE acts as
  // a cancelled dialog.
  struct GoToHost : RecordingHost {
    CGoToTarget answer;
    BOOL ok = TRUE;
    BOOL AskGoTo(CChartWnd*, int, CGoToTarget& t) override
    {
      t = answer;
      return ok;
    }
    BOOL CanAskGoTo() override { return TRUE; }
  } goToHost;
  SetChartHost(&goToHost);
  std::string path = Path("goto.wav");
  WriteWav(path, 1, 16, 44100, 3000000, [](int, int) { return 0; });
  CWaveWnd* pWnd = Open(path, 600, 300);
  ASSERT_NE(pWnd, nullptr);
  pWnd->SetResolution(1);
  // The file has 3000000 samples, numbered 0 to 2999999. So 50 percent gives 1500000, while 100
  // percent would give 3000000, one past the end, and is held to the last sample. For the time,
  // 61500 * 44100 = 2712150000 exceeds the signed 32-bit limit of 2147483647 before the division
  // by 1000 gives 2712150.
  struct {
    CGoToTarget::Kind kind;
    double value;
    int cursor;
  } cases[] = {
    {CGoToTarget::percent, 100, 2999999},  // the last sample
    {CGoToTarget::percent, 50, 1500000},
    {CGoToTarget::sample, 1234, 1234},             // a sample number or a marker, in either time scale
    {CGoToTarget::milliseconds, 61500, 2712150},   // 61.5 s at 44100 Hz, beyond 32-bit products
    {CGoToTarget::milliseconds, 999999, 2999999},  // past the end
  };
  for (auto c : cases) {
    goToHost.answer = CGoToTarget{c.kind, c.value};
    pWnd->SendMessage(WM_COMMAND, ID_CHART_GO_TO);
    EXPECT_EQ(pWnd->GetCursor(), c.cursor) << c.value;
  }
  // Sample 7 is a valid target, so the cursor would move if the refusal were ignored. It has to
  // stay where the last case left it.
  goToHost.ok = FALSE;
  goToHost.answer = CGoToTarget{CGoToTarget::sample, 7};
  pWnd->SendMessage(WM_COMMAND, ID_CHART_GO_TO);
  EXPECT_EQ(pWnd->GetCursor(), 2999999);
  SetChartHost(&host);
}

TEST_F(WindowsTest, WindowMenuGreysBlockAndPasteCommandsAndChecksTheLastPlay)
{
  std::string path = Path("menu2.wav");
  WriteWav(path, 1, 16, 8000, 4000, [](int f, int) { return f; });
  CWaveWnd* pWnd = Open(path);
  ASSERT_NE(pWnd, nullptr);
  HMENU hMenu = ::CreatePopupMenu();
  for (UINT id : {202u, 203u, 207u, 40060u, 40061u, 204u, 205u, 208u, 217u, 1001u, 1003u})
    ::AppendMenuA(hMenu, MF_STRING, id, "item");
  // GetMenuState returns -1, with every flag set, for an id the menu lacks. Both helpers would
  // then say true, so they may be asked only about ids appended above.
  auto greyed = [&](UINT id) { return (::GetMenuState(hMenu, id, MF_BYCOMMAND) & MF_GRAYED) != 0; };
  auto checked = [&](UINT id) { return (::GetMenuState(hMenu, id, MF_BYCOMMAND) & MF_CHECKED) != 0; };
  pWnd->SetLastPlayCommand(ID_PLAY_BLOCK);
  // No menu is opened: the message is sent by hand, and the window sets the states of the items in
  // the menu passed with it.
  pWnd->SendMessage(WM_INITMENU, WPARAM(hMenu));
  for (UINT id : {202u, 203u, 207u, 40060u, 40061u}) EXPECT_TRUE(greyed(id)) << id;
  for (UINT id : {204u, 205u, 208u, 217u}) EXPECT_TRUE(greyed(id)) << id;  // empty paste buffer, no detection
  EXPECT_TRUE(checked(ID_PLAY_BLOCK));
  EXPECT_FALSE(checked(ID_PLAY_ALL));
  pWnd->SetBlock(100, 200, Redraw::yes);
  // The states change only when the message comes again. Using the same menu also shows that items
  // greyed before are enabled once there is a block.
  pWnd->SendMessage(WM_INITMENU, WPARAM(hMenu));
  for (UINT id : {202u, 203u, 40060u, 40061u}) EXPECT_FALSE(greyed(id)) << id;
  EXPECT_TRUE(greyed(207));  // Paste fill also needs something to paste
  ::DestroyMenu(hMenu);
  pWnd->SetLastPlayCommand(ID_PLAY_ALL);
}

TEST_F(WindowsTest, ChannelViewFollowsInTheWindowOfTheSameNamedDetectionFile)
{
  // A stereo wave file and, standing in for its detection window, a chart of "song.DET".
  std::string wav = Path("song.wav"), det = Path("song.DET");
  // The two channels mirror each other, f against -f, so they hold different samples.
  WriteWav(wav, 2, 16, 8000, 4000, [](int f, int c) { return c ? f : -f; });
  WriteWav(det, 2, 16, 8000, 4000, [](int, int) { return 0; });
  CWaveWnd* pDet = Open(det);
  CWaveWnd* pWav = CWaveWnd::OpenWindow(wav.c_str(), nullptr, frame, CRect(0, 0, 500, 300));
  ASSERT_TRUE(pDet && pWav);
  EXPECT_EQ(pWav->FindDetectionWnd(), pDet);
  pWav->SendMessage(WM_COMMAND, ID_VIEW_RIGHT_CHANNEL);
  EXPECT_EQ(pWav->GetChannelView(), 1);
  EXPECT_EQ(pDet->GetChannelView(), 1);
  pWav->SendMessage(WM_COMMAND, ID_VIEW_LEFT_CHANNEL);
  EXPECT_EQ(pDet->GetChannelView(), 2);
  // The second argument decides whether the detection window follows: TRUE takes it along to 0,
  // while the call with FALSE below leaves it there as this window goes to 1.
  pWav->SetChannelView(0, TRUE);
  EXPECT_EQ(pDet->GetChannelView(), 0);
  pWav->SetChannelView(1, FALSE);
  EXPECT_EQ(pDet->GetChannelView(), 0);
}

TEST_F(WindowsTest, OverviewStripGetsTheViewAndTheMarksOfTheActiveWaveWindow)
{
  struct StripHost : RecordingHost {
    // The fields start at -2 because -1 is what an emptied strip receives; a value never sent can
    // thus be told from an empty one.
    int first = -2, last = -2, position = -2, selA = -2, selB = -2, frameFirst = -2;
    std::vector<int> numbered;
    void SetOverview(int f, int l, int p, int a, int b) override
    {
      first = f, last = l, position = p, selA = a, selB = b;
    }
    void SetOverviewMarkers(const int*, int n, const int* pNumbered, int ff, int) override
    {
      // Here n counts the numbered markers, and they are copied out for the checks after the call.
      numbered.assign(pNumbered, pNumbered + n);
      frameFirst = ff;
    }
  } strip;
  SetChartHost(&strip);
  std::string path = Path("strip.wav");
  WriteWav(path, 1, 16, 8000, 100000, [](int, int) { return 0; });
  CWaveWnd* pWnd = Open(path, 580, 300);
  ASSERT_NE(pWnd, nullptr);
  pWnd->SetResolution(10);
  pWnd->ScrollToSample(20000, 0);
  // Writes straight into the window's list, which by itself tells the host nothing; the markers
  // reach the strip with a later call.
  pWnd->GetNumberedMarkers() = {500, 7000};
  pWnd->SetAnalysisFrame(100, 900, 1);
  pWnd->SetBlock(21000, 22000, Redraw::yes);
  EXPECT_EQ(strip.first, 20000);
  // The 580 wide window shows 498 columns of wave. At 10 samples each they cover 4980 samples, so
  // the view ends at 24980.
  EXPECT_EQ(strip.last, 20000 + 498 * 10);
  EXPECT_EQ(strip.selA, 21000);
  EXPECT_EQ(strip.selB, 22000);
  EXPECT_EQ(strip.numbered, (std::vector<int>{500, 7000}));
  EXPECT_EQ(strip.frameFirst, 100);
  // The last chart closed empties the strip.
  pWnd->SendMessage(WM_CLOSE);
  OrvaRunUntilIdle();
  EXPECT_EQ(strip.first, -1);
  SetChartHost(&host);
}
