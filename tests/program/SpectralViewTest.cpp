// The Spectral view stays open and bound while the user goes on with the program: with two files
// open it is opened from its menu, then further menu commands run, each of which reaches the tool
// through the frame's notifications.
#include "ProgramTestSupport.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/user/MessageBox.h"
#include "platform/user/WindowHooks.h"
#include "resources/resource.h"
#include "shell/ButtonBar.h"
#include "shell/SynchronizationDlg.h"
#include "tests/support/ScreenPixels.h"
#include "tools/Spectrum3DDialog.h"

using namespace program_test;

namespace {

class SpectralViewTest : public ProgramTest {
 protected:
  HWND ToolWindow()
  {
    HWND hTool = nullptr;
    ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND h, LPARAM l) -> BOOL {
        if (OrvaDialogTemplateId(h) != 279) return TRUE;
        *reinterpret_cast<HWND*>(l) = h;
        return FALSE;
      },
      LPARAM(&hTool));
    return hTool;
  }
  // The Spectrum tool's window: the one top-level window with the 3-D button.
  HWND SpectrumWindow()
  {
    HWND hFound = nullptr;
    ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND h, LPARAM l) -> BOOL {
        if (!OrvaFindControl(h, 1154)) return TRUE;
        *reinterpret_cast<HWND*>(l) = h;
        return FALSE;
      },
      LPARAM(&hFound));
    return hFound;
  }
  void ClickControl(HWND hDlg, int nID)
  {
    POINT p = OrvaClientCenter(OrvaFindControl(hDlg, nID));
    OrvaClick(p.x, p.y);
    Pump();
  }
  void ClickCloseBox(CWnd* pWnd)
  {
    RECT rc;
    ASSERT_TRUE(OrvaGetCaptionButtonRect(pWnd->m_hWnd, HTCLOSE, &rc));
    OrvaClick((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    Pump();
  }
  // How the Spectrum tool's window goes.
  enum class Closing { closeBox, duringUpdate, groupNew };
  // The Spectrum tool open on a stereo file whose window then closes; the tool's buttons are used after.
  void UseSpectrumAfterItsWindowCloses(Closing how);
  static std::string Caption(HWND h)
  {
    char text[256] = "";
    ::GetWindowTextA(h, text, sizeof text);
    return text;
  }
};

TEST_F(SpectralViewTest, StaysUsableWhileLaterMenuCommandsRearrangeTheWindows)
{
  StartEmpty();
  auto [a, b] = OpenTwo("A.WAV", 1, "B.WAV", 1);
  ASSERT_TRUE(a && b);
  ChooseCommand(ID_WINDOW_TILE_ROWS);
  ClickCaption(b);
  ASSERT_EQ(Active(), b);
  COrvaMessageBoxScript boxes;
  const uint64_t hashA = HashOf(Path("A.WAV")), hashB = HashOf(Path("B.WAV"));

  ASSERT_GE(ChooseCommand(40070, FALSE, FALSE), 0);
  HWND hTool = ToolWindow();
  ASSERT_TRUE(hTool && ::IsWindowVisible(hTool));
  EXPECT_EQ(Caption(hTool), "Spectral View: B.WAV");

  // Each of these resizes the charts, which tells the tool of a cursor change while it works.
  for (UINT nID : {UINT(ID_OPTIONS_COLORS), UINT(ID_WINDOW_CASCADE_ALL), UINT(ID_FILE_INFO),
                   UINT(ID_WINDOW_TILE_ROWS), UINT(ID_OPTIONS_COLORS)}) {
    SCOPED_TRACE(nID);
    ClickCaption(nID == ID_FILE_INFO ? a : b);
    EXPECT_GE(ChooseCommand(nID), 0);
    ASSERT_TRUE(::IsWindow(hTool));
  }
  EXPECT_EQ(Caption(hTool), "Spectral View: B.WAV");
  // It follows the window made active.
  ClickCaption(a);
  EXPECT_EQ(Caption(hTool), "Spectral View: A.WAV");
  EXPECT_EQ(HashOf(Path("A.WAV")), hashA);
  EXPECT_EQ(HashOf(Path("B.WAV")), hashB);
}

// Cancels the Colors dialog once it is up and sets a timer due at once, which notes whether the dialog
// was still there when it ran.
HWND g_hColors = nullptr;
BOOL g_bTimerInsideCancel = FALSE;
void CALLBACK ProbeColors(HWND, UINT, UINT_PTR nTimer, DWORD)
{
  ::KillTimer(nullptr, nTimer);
  g_bTimerInsideCancel = ::IsWindow(g_hColors);
}
void CALLBACK CancelColors(HWND, UINT, UINT_PTR nTimer, DWORD)
{
  HWND hColors = OrvaFindDialog(300);
  if (!hColors) return;
  ::KillTimer(nullptr, nTimer);
  g_hColors = hColors;
  // The probe is due before the Cancel is taken; a posted message still comes before a timer.
  ::SetTimer(nullptr, 0, 0, &ProbeColors);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  ::PostMessageA(hColors, WM_COMMAND, IDCANCEL, 0);
}

// Closes the tool by its Cancel from a timer: the timer comes due while the tool binds a newly
// activated window and dispatches the waiting messages.
HWND g_hClosingTool = nullptr;
void CALLBACK CancelTool(HWND, UINT, UINT_PTR nTimer, DWORD)
{
  ::KillTimer(nullptr, nTimer);
  if (::IsWindow(g_hClosingTool)) ::SendMessageA(g_hClosingTool, WM_COMMAND, IDCANCEL, 0);
}

// Closes the wave window once a progress box of the thread is up, from another thread: the progress box
// dispatches posted messages (not timers or input) while the spectrum job reads the window.
BOOL ProgressShown(DWORD dwThread)
{
  BOOL bShown = FALSE;
  ::EnumThreadWindows(
    dwThread,
    [](HWND h, LPARAM l) -> BOOL {
      if (OrvaDialogTemplateId(h) == IDD_PROGRESS) *reinterpret_cast<BOOL*>(l) = TRUE;
      return TRUE;
    },
    LPARAM(&bShown));
  return bShown;
}

void SpectralViewTest::UseSpectrumAfterItsWindowCloses(Closing how)
{
  StartEmpty();
  auto [b, st] = OpenTwo("B.WAV", 1, "ST.WAV", 2);
  ASSERT_TRUE(st && b);
  const HWND hSt = st->m_hWnd;
  ChooseCommand(ID_WINDOW_TILE_ROWS);
  ClickCaption(st);
  ASSERT_EQ(Active(), st);
  const uint64_t hashB = HashOf(Path("B.WAV"));
  COrvaMessageBoxScript boxes;
  ASSERT_GE(ChooseCommand(ID_TOOLBOX_SPECTRUM, FALSE, FALSE), 0);
  HWND hSpectrum = SpectrumWindow();
  ASSERT_TRUE(hSpectrum);
  if (how == Closing::duringUpdate) {
    // Auto off: Update averages over the block behind a progress box.
    st->SetBlock(100, 30000, Redraw::yes);
    ClickControl(hSpectrum, 1087);
    std::atomic<bool> bClosedUnderProgress{false}, bStop{false};
    std::thread closer([&, dwThread = ::GetCurrentThreadId()] {
      while (!bStop && !ProgressShown(dwThread)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (bStop) return;
      bClosedUnderProgress = true;
      ::PostMessageA(hSt, WM_CLOSE, 0, 0);
    });
    ClickControl(hSpectrum, IDCANCEL);
    for (int i = 0; i < 100 && ::IsWindow(hSt); ++i) OrvaRunFor(10);
    bStop = true;
    closer.join();
    // The window went while the block's spectrum was being computed.
    EXPECT_TRUE(bClosedUnderProgress);
  } else if (how == Closing::groupNew) {
    boxes.Answer(IDNO);
    ASSERT_GE(ChooseCommand(ID_GROUP_NEW), 0);
  } else {
    ClickCloseBox(st);
  }
  EXPECT_FALSE(::IsWindow(hSt));
  ASSERT_TRUE(::IsWindow(hSpectrum));
  // Right, Left, Update, Linear, Log, Normalize.
  for (int nID : {1091, 1090, IDCANCEL, 1091, 1077, 1078, 1085}) {
    SCOPED_TRACE(nID);
    if (HWND hItem = OrvaFindControl(hSpectrum, nID); hItem && ::IsWindowEnabled(hItem))
      ClickControl(hSpectrum, nID);
  }
  EXPECT_TRUE(::IsWindow(hSpectrum));
  EXPECT_EQ(HashOf(Path("B.WAV")), hashB);
}

TEST_F(SpectralViewTest, SpectrumButtonsAfterItsWindowIsClosedByItsCloseBox)
{
  UseSpectrumAfterItsWindowCloses(Closing::closeBox);
}

TEST_F(SpectralViewTest, SpectrumButtonsAfterItsWindowClosesWhileUpdateComputes)
{
  UseSpectrumAfterItsWindowCloses(Closing::duringUpdate);
}

TEST_F(SpectralViewTest, SpectrumButtonsAfterGroupNewClosesEveryWindow)
{
  UseSpectrumAfterItsWindowCloses(Closing::groupNew);
}

// Colors' Cancel redraws the charts in the old colours; a timer that comes due meanwhile (as one that
// answers dialogs does) waits until the Cancel has returned, so no second Cancel starts inside it.
TEST_F(SpectralViewTest, ColorsCancelStartsNothingWhileItRedrawsTheCharts)
{
  StartEmpty();
  auto [a, b] = OpenTwo("A.WAV", 1, "B.WAV", 1);
  ASSERT_TRUE(a && b);
  g_hColors = nullptr;
  g_bTimerInsideCancel = FALSE;
  const UINT_PTR nTimer = ::SetTimer(nullptr, 0, 5, &CancelColors);
  EXPECT_GE(ChooseCommand(ID_OPTIONS_COLORS, FALSE, FALSE), 0);
  for (int i = 0; i < 100 && (!g_hColors || ::IsWindow(g_hColors)); ++i) OrvaRunFor(10);
  ::KillTimer(nullptr, nTimer);
  ASSERT_TRUE(g_hColors);
  EXPECT_FALSE(::IsWindow(g_hColors));
  EXPECT_FALSE(g_bTimerInsideCancel);
}

TEST_F(SpectralViewTest, ClosedWhileItBindsANewlyActiveWindow)
{
  StartEmpty();
  auto [a, b] = OpenTwo("A.WAV", 1, "B.WAV", 1);
  ASSERT_TRUE(a && b);
  ChooseCommand(ID_WINDOW_TILE_ROWS);
  ClickCaption(b);
  COrvaMessageBoxScript boxes;
  ASSERT_GE(ChooseCommand(40070, FALSE, FALSE), 0);
  g_hClosingTool = ToolWindow();
  ASSERT_TRUE(g_hClosingTool);
  ::SetTimer(nullptr, 0, 0, &CancelTool);
  ClickCaption(a);
  EXPECT_FALSE(::IsWindow(g_hClosingTool));
  EXPECT_EQ(Active(), a);
  // The program goes on: the tool opens again on A.
  ASSERT_GE(ChooseCommand(40070, FALSE, FALSE), 0);
  HWND hTool = ToolWindow();
  ASSERT_TRUE(hTool);
  EXPECT_EQ(Caption(hTool), "Spectral View: A.WAV");
}

// The view closed while its page button still moves the wave's cursor (which dispatches messages)
// lets the button's work end before the object goes.
TEST_F(SpectralViewTest, ClosedWhileItsPageButtonMovesTheCursor)
{
  StartEmpty();
  WriteWav(Path("A.WAV"), 1, 44100);
  CWaveWnd* a = Open(Path("A.WAV"));
  ASSERT_TRUE(a);
  COrvaMessageBoxScript boxes;
  ASSERT_GE(ChooseCommand(40070, FALSE, FALSE), 0);
  g_hClosingTool = ToolWindow();
  ASSERT_TRUE(g_hClosingTool);
  ::SetTimer(nullptr, 0, 0, &CancelTool);
  ClickControl(g_hClosingTool, 1056);
  // (Where the button's work dispatches no timer, the view closes just after it.)
  for (int i = 0; i < 100 && ::IsWindow(g_hClosingTool); ++i) OrvaRunFor(10);
  EXPECT_FALSE(::IsWindow(g_hClosingTool));
  // The program goes on: the view opens again.
  ASSERT_GE(ChooseCommand(40070, FALSE, FALSE), 0);
  EXPECT_TRUE(ToolWindow());
}

// Toolbox > Spectrum on a file of 40 frames, too short for a spectrum: the graph's area is painted
// black (an empty graph), not left showing what was on the screen there, also after the tool moves.
TEST_F(SpectralViewTest, SpectrumOfAFileTooShortPaintsAnEmptyGraph)
{
  StartEmpty();
  WriteWav(Path("TINY.WAV"), 1, 40);
  ASSERT_TRUE(Open(Path("TINY.WAV")));
  ASSERT_GE(ChooseCommand(ID_TOOLBOX_SPECTRUM, FALSE, FALSE), 0);
  HWND hSpectrum = SpectrumWindow();
  ASSERT_TRUE(hSpectrum);
  // Over the grey menu and button bar, so that an area left unpainted shows.
  ::SetWindowPos(hSpectrum, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Pump();
  RECT rc;
  ::GetWindowRect(::GetDlgItem(hSpectrum, 1084), &rc);
  ::InflateRect(&rc, -3, -3);
  int nOther = 0;
  for (LONG y = rc.top; y < rc.bottom; ++y)
    for (LONG x = rc.left; x < rc.right; ++x) nOther += OrvaScreenPixel(x, y) != 0x000000;
  EXPECT_EQ(nOther, 0);
}

// The Spectral view, opened by the Spectrum tool's 3-D button on a stereo file, stays bound to it
// while the user closes the other window by its close box.
TEST_F(SpectralViewTest, StaysOnItsFileWhileAnotherWindowIsClosedByItsCloseBox)
{
  StartEmpty();
  auto [st, b] = OpenTwo("ST.WAV", 2, "B.WAV", 1);
  ASSERT_TRUE(st && b);
  const HWND hB = b->m_hWnd;
  ChooseCommand(ID_WINDOW_TILE_ROWS);
  ClickCaption(st);
  ASSERT_EQ(Active(), st);
  const uint64_t hashSt = HashOf(Path("ST.WAV")), hashB = HashOf(Path("B.WAV"));
  COrvaMessageBoxScript boxes;
  ASSERT_GE(ChooseCommand(ID_TOOLBOX_SPECTRUM, FALSE, FALSE), 0);
  HWND hSpectrum = SpectrumWindow();
  ASSERT_TRUE(hSpectrum);
  ClickControl(hSpectrum, 1154);
  HWND hTool = ToolWindow();
  ASSERT_TRUE(hTool && ::IsWindowVisible(hTool));
  EXPECT_EQ(Caption(hTool).rfind("Spectral View: ST.WAV", 0), 0u) << Caption(hTool);

  ClickCloseBox(b);
  EXPECT_FALSE(::IsWindow(hB));
  ASSERT_TRUE(::IsWindow(hTool));
  EXPECT_EQ(Active(), st);
  EXPECT_EQ(Caption(hTool).rfind("Spectral View: ST.WAV", 0), 0u) << Caption(hTool);
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
  EXPECT_EQ(HashOf(Path("ST.WAV")), hashSt);
  EXPECT_EQ(HashOf(Path("B.WAV")), hashB);
}

// Group > New closes every window while the Spectral view still has a view change of the window it
// shows waiting in its queue.
TEST_F(SpectralViewTest, GroupNewClosesTheWindowsWhileTheViewHearsOfAViewChange)
{
  StartEmpty();
  std::vector<CWaveWnd*> charts;
  for (const char* name : {"A.WAV", "B.WAV", "C.WAV", "D.WAV", "E.WAV"}) {
    WriteWav(Path(name), 1, 44100);
    charts.push_back(Open(Path(name)));
    ASSERT_TRUE(charts.back());
  }
  CWaveWnd* d = charts[3];
  ChooseCommand(ID_WINDOW_TILE_ROWS);
  HWND hBar = Frame()->GetButtonBar()->m_hWnd;
  COrvaMessageBoxScript boxes;
  ClickControl(hBar, 117 /* Spectral view */);
  HWND hTool = ToolWindow();
  ASSERT_TRUE(hTool);
  ClickCaption(d);
  ASSERT_EQ(Active(), d);
  EXPECT_EQ(Caption(hTool), "Spectral View: D.WAV");
  DragBlock(d);
  OrvaPressKey(VK_INSERT, FALSE, TRUE);
  Pump();
  ASSERT_GE(ChooseCommand(ID_PLAY_BLOCK), 0);
  ClickControl(hBar, 101 /* synchronisation */);
  Keys({VK_NEXT});

  boxes.Answer(IDNO);
  ASSERT_GE(ChooseCommand(ID_GROUP_NEW), 0);
  EXPECT_TRUE(Frame()->GetCharts().empty());
  ASSERT_TRUE(::IsWindow(hTool));
  EXPECT_EQ(Caption(hTool), "Spectral View");
}

// Settings from the view's button, changed by clicks on the spinners and the AR box, and OK: the view
// takes them (more frames, half or double the spacing, the AR method) without saving anything.
TEST_F(SpectralViewTest, SettingsChangedByTheirSpinnersApplyOnOk)
{
  StartEmpty();
  auto [pFirst, pSecond] = OpenTwo(2, 88200);
  ASSERT_TRUE(pFirst && pSecond);
  Frame()->RestoreSync(SYNC_NONE);
  ClickCaption(pFirst);
  pFirst->SetCursor(44100, CursorMove::redraw);
  const uint64_t first = HashOf(Path("FIRST.WAV")), second = HashOf(Path("SECOND.WAV"));
  ChooseCommand(ID_TOOLBOX_SPECTRAL_VIEW, FALSE, FALSE);
  HWND hTool = ToolWindow();
  ASSERT_NE(hTool, nullptr);
  auto* pView = dynamic_cast<CSpectrum3DDialog*>(CWnd::FromHandlePermanent(hTool));
  ASSERT_NE(pView, nullptr);
  ASSERT_EQ(pView->GetGraph().GetRows(), 31);
  ASSERT_EQ(pView->GetSpacing(), 32);
  // A click on the upper or the lower arrow of a spinner.
  auto spin = [](HWND hDlg, int nID, BOOL bUp) { ClickSpinArrow(::GetDlgItem(hDlg, nID), bUp); };
  // Each step notes the frames, the spacing and the FFT box, then acts.
  std::vector<std::string> seen;
  const std::vector<std::function<void(HWND)>> steps = {
    [&](HWND hDlg) { spin(hDlg, 1133, TRUE); },           [&](HWND hDlg) { spin(hDlg, 1133, FALSE); },
    [&](HWND hDlg) { spin(hDlg, 1133, TRUE); },           [&](HWND hDlg) { spin(hDlg, 1145, TRUE); },
    [&](HWND hDlg) { spin(hDlg, 1145, TRUE); },           [&](HWND hDlg) { spin(hDlg, 1145, FALSE); },
    [&](HWND hDlg) { CDialogScript::Press(hDlg, 1082); },  // AR: FFT goes off
    [&](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); },
  };
  CDialogScript script;
  for (const auto& step : steps)
    script.Then(11054, [&, step](HWND hDlg) {
      seen.push_back(CDialogScript::GetText(hDlg, 1058) + " " + CDialogScript::GetText(hDlg, 1148) + " " +
                     std::to_string(::IsDlgButtonChecked(hDlg, 1081)));
      step(hDlg);
    });
  ClickControl(hTool, 1045);
  ASSERT_TRUE(script.Finished());
  // The upper arrow of the spacing's spinner, whose range runs backwards, is a negative change.
  EXPECT_EQ(seen, (std::vector<std::string>{"31 32 1", "33 32 1", "31 32 1", "33 32 1", "33 64 1", "33 128 1",
                                            "33 64 1", "33 64 0"}));
  EXPECT_EQ(pView->GetGraph().GetRows(), 33);
  EXPECT_EQ(pView->GetSpacing(), 64);
  EXPECT_EQ(pView->GetLastMs() - pView->GetFirstMs(), 32 * 64);
  EXPECT_EQ(::IsDlgButtonChecked(hTool, 1144), BST_CHECKED);  // the view's AR radio
  EXPECT_EQ(pView->GetFirstMs(), 2000 - 16 * 64);

  // Page right centres on the last frame at 3024 ms, frame 66690; 33 frames from there would pass the
  // end, so they end at the file's last whole millisecond, 3999, and the centre is frame 16 of them.
  // Close puts the cursor of FIRST.WAV on that frame's time.
  ClickControl(hTool, 1057);
  EXPECT_EQ(pFirst->GetCursor(), 66690);
  EXPECT_EQ(pView->GetLastMs(), 3999);
  EXPECT_EQ(pView->GetFirstMs(), 3999 - 32 * 64);
  EXPECT_EQ(pView->GetCurrentFrame(), 16);
  ClickControl(hTool, IDOK);
  EXPECT_FALSE(::IsWindow(hTool));
  EXPECT_EQ(pFirst->GetCursor(), (1951 + 16 * 64) * 22050 / 1000 + 11);
  EXPECT_EQ(pSecond->GetCursor(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "home" / "orvawin.svs"));
  EXPECT_EQ(HashOf(Path("FIRST.WAV")), first);
  EXPECT_EQ(HashOf(Path("SECOND.WAV")), second);
}

// A stereo window that shows only its right channel (the bar's Left button): the view opens on the
// right channel and its channel radios then choose the window's channel view; the other window keeps
// both channels.
TEST_F(SpectralViewTest, ChannelRadiosFollowAndSetTheWindowsChannelView)
{
  StartEmpty();
  auto [pFirst, pSecond] = OpenTwo(2, 88200);
  ASSERT_TRUE(pFirst && pSecond);
  Frame()->RestoreSync(SYNC_NONE);
  ClickCaption(pFirst);
  ClickControl(Frame()->GetButtonBarWnd()->m_hWnd, 110);
  ASSERT_EQ(pFirst->GetChannelView(), 1);  // the right channel only
  ChooseCommand(ID_TOOLBOX_SPECTRAL_VIEW, FALSE, FALSE);
  HWND hTool = ToolWindow();
  ASSERT_NE(hTool, nullptr);
  EXPECT_EQ(Caption(hTool), "Spectral View: FIRST.WAV [Right]");
  EXPECT_EQ(::IsDlgButtonChecked(hTool, 1136), BST_CHECKED);
  ClickControl(hTool, 1135);  // Left
  EXPECT_EQ(pFirst->GetChannelView(), 2);
  EXPECT_EQ(pSecond->GetChannelView(), 0);
  EXPECT_EQ(Caption(hTool), "Spectral View: FIRST.WAV [Left]");
  ClickControl(hTool, IDOK);
}

// The "frames overlap" lamp is lit (red) while the frames' spacing is shorter than a frame, and goes
// out (a grey picture, no red) when the view's spacing arrows take the spacing past it: 1 ms of a
// 22050 Hz file is 22 samples, 128 ms 2822, against frames of 128 to 2048.
TEST_F(SpectralViewTest, OverlapLampGoesOutWhenTheFramesNoLongerOverlap)
{
  StartEmpty();
  auto [pFirst, pSecond] = OpenTwo(1, 22050 * 10);
  ASSERT_TRUE(pFirst && pSecond);
  ClickCaption(pFirst);
  ChooseCommand(ID_TOOLBOX_SPECTRAL_VIEW, FALSE, FALSE);
  HWND hTool = ToolWindow();
  ASSERT_NE(hTool, nullptr);
  auto* pView = dynamic_cast<CSpectrum3DDialog*>(CWnd::FromHandlePermanent(hTool));
  ASSERT_NE(pView, nullptr);
  // A click on an arrow of the view's spacing spinner.
  auto spin = [&](BOOL bUp) {
    ClickSpinArrow(::GetDlgItem(hTool, 1145), bUp);
    Pump();
  };
  const DWORD kRed = 0xFF0000;
  Pump();
  // The view keeps the spacing and the method it was left with.
  auto spinTo = [&](int nSpacing) {
    for (int i = 0; i < 12 && pView->GetSpacing() != nSpacing; ++i) spin(pView->GetSpacing() < nSpacing);
    return pView->GetSpacing();
  };
  ASSERT_EQ(spinTo(1), 1);
  std::set<DWORD> lit = ScreenColours(::GetDlgItem(hTool, 1155));
  ASSERT_EQ(spinTo(128), 128);
  std::set<DWORD> out = ScreenColours(::GetDlgItem(hTool, 1155));
  ASSERT_EQ(spinTo(1), 1);
  std::set<DWORD> again = ScreenColours(::GetDlgItem(hTool, 1155));
  EXPECT_TRUE(lit.count(kRed));
  EXPECT_FALSE(out.count(kRed));
  EXPECT_TRUE(out.count(::GetSysColor(COLOR_BTNSHADOW)));
  EXPECT_EQ(again, lit);
  ClickControl(hTool, IDOK);
}

}  // namespace
