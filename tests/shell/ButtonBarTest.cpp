// The button bar and the overview strip of the real program, driven by the injected mouse and keys:
// the Resolution field changes the active chart, a bad number beeps, buttons report hover to the
// frame, the strip moves the cursor and selects blocks, and playback moves the LED and the play mark.
#include "ShellTestSupport.h"

#include "platform/backends/AudioBackend.h"
#include "resources/resource.h"
#include "shell/ButtonBar.h"
#include "shell/HintDlg.h"
#include "shell/OverviewStrip.h"
#include "windows/WaveWnd.h"

#include <algorithm>
#include <set>

namespace {

// Hint messages the frame received: (message, control id).
std::vector<std::pair<UINT, int>> g_hints;
WNDPROC g_pfnFrameProc = nullptr;

LRESULT CALLBACK HintSpy(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_BUTTON_HINT || message == WM_BUTTON_HINT_END) g_hints.emplace_back(message, int(wParam));
  return ::CallWindowProcA(g_pfnFrameProc, hWnd, message, wParam, lParam);
}

const DWORD kWhite = 0xFFFFFF, kGrey = 0x808080, kBlack = 0, kCyan = 0x00FFFF, kLightGrey = 0xC0C0C0,
            kYellow = 0xFFFF00;

class ButtonBarTest : public ShellTest {
 protected:
  void TearDown() override
  {
    if (g_pfnFrameProc && Frame() && ::IsWindow(Frame()->m_hWnd))
      ::SetWindowLongPtrA(Frame()->m_hWnd, GWLP_WNDPROC, (LONG_PTR)g_pfnFrameProc);
    g_pfnFrameProc = nullptr;
    g_hints.clear();
    ShellTest::TearDown();
  }
  HWND Bar() { return Frame()->GetButtonBar()->m_hWnd; }
  HWND Item(int nID) { return ::GetDlgItem(Bar(), nID); }
  std::string Text(int nID)
  {
    char text[64] = {};
    ::GetWindowTextA(Item(nID), text, sizeof text);
    return text;
  }
  CWaveWnd* Active() { return dynamic_cast<CWaveWnd*>(Frame()->GetActiveChart()); }
  void SpyOnHints()
  {
    g_hints.clear();
    g_pfnFrameProc = (WNDPROC)::SetWindowLongPtrA(Frame()->m_hWnd, GWLP_WNDPROC, (LONG_PTR)HintSpy);
  }
  // Clicks into an edit of the bar, replaces its text and presses Enter.
  void TypeInto(int nID, const char* text)
  {
    // Clicks alternate between two points, so that two of them never make a double click.
    POINT p = OrvaClientCenter(Item(nID));
    m_bLeftHalf = !m_bLeftHalf;
    OrvaClick(p.x + (m_bLeftHalf ? -8 : 8), p.y);
    OrvaRunUntilIdle();
    OrvaPressKey(VK_END);
    for (int i = 0; i < 12; ++i) OrvaPressKey(VK_BACK);
    OrvaType(text);
    OrvaPressKey(VK_RETURN);
    PumpThroughTheApplication();
  }
  // Keys go through the application's loop, which offers them to the dialogs (Enter in the bar).
  void PumpThroughTheApplication()
  {
    MSG msg;
    for (int n = 0; n < 1000 && ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message != WM_QUIT;
         ++n)
      app.PumpMessage();
    OrvaRunUntilIdle();
  }
  BOOL m_bLeftHalf = FALSE;
  HWND Strip() { return Frame()->GetOverviewStrip()->m_hWnd; }
  CRect StripRect()
  {
    CRect r;
    ::GetClientRect(Strip(), &r);
    ::MapWindowPoints(Strip(), nullptr, (POINT*)&r, 2);
    return r;
  }
  DWORD StripPixel(int x, int y)
  {
    CRect r = StripRect();
    return OrvaScreenPixel(r.left + x, r.top + y);
  }
  // The strip's columns whose lower half shows the selection colour.
  std::vector<int> SelectionColumns()
  {
    CRect r = StripRect();
    std::vector<int> columns;
    for (int x = 0; x < r.Width(); ++x)
      if (StripPixel(x, r.Height() / 2 + 3) == kLightGrey) columns.push_back(x);
    return columns;
  }
};

}  // namespace

TEST_F(ButtonBarTest, ResolutionFieldZoomsTheActiveChartAndBeepsAtNumbersBelowOne)
{
  // Long enough that every zoom below has its own scroll range.
  WriteWav(Path("take.wav"), 1, 2000000);
  ASSERT_TRUE(Start({Path("take.wav")}));
  CWaveWnd* pWave = Active();
  ASSERT_NE(pWave, nullptr);
  EXPECT_EQ(Text(104), std::to_string(pWave->GetResolution()));
  EXPECT_TRUE(::IsWindowEnabled(Item(104)));

  struct Case {
    const char* typed;
    int nResolution;  // the chart's afterwards; 0: unchanged
    const char* shown;
    bool bBeep;
  } cases[] = {
    {"250", 250, "250", false},
    {"5000000", CChartWnd::maxResolution, "1000000", false},  // clamped by the chart
    {"40", 40, "40", false},
    {"0", 0, "0", true},
    {"-5", 0, "-5", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const int nBefore = pWave->GetResolution();
    const SCROLLINFO before = HorzInfo(pWave);
    const int nBeeps = OrvaBeepCount();
    TypeInto(104, c.typed);
    EXPECT_EQ(OrvaBeepCount() - nBeeps > 0, c.bBeep);
    EXPECT_EQ(Text(104), c.shown);
    if (c.nResolution) {
      EXPECT_EQ(pWave->GetResolution(), c.nResolution);
      // The chart shows it: its scroll range follows the new zoom.
      EXPECT_NE(HorzInfo(pWave).nMax, before.nMax);
      EXPECT_EQ(::GetFocus(), pWave->m_hWnd);
    } else {
      EXPECT_EQ(pWave->GetResolution(), nBefore);
      EXPECT_EQ(HorzInfo(pWave).nMax, before.nMax);
    }
  }

  // The spin doubles and halves it.
  CRect spin;
  ::GetWindowRect(Item(103), &spin);
  OrvaClick(spin.CenterPoint().x, spin.top + 3);
  OrvaRunUntilIdle();
  EXPECT_EQ(pWave->GetResolution(), 80);
  EXPECT_EQ(Text(104), "80");
  OrvaClick(spin.CenterPoint().x, spin.bottom - 3);
  OrvaClick(spin.CenterPoint().x, spin.bottom - 3);
  OrvaRunUntilIdle();
  EXPECT_EQ(pWave->GetResolution(), 20);
  EXPECT_EQ(Text(104), "20");
  // Up and Down in the field do what the arrows do, and the field keeps the focus for the next key.
  ::SetFocus(Item(104));
  OrvaPressKey(VK_UP);
  OrvaPressKey(VK_UP);
  OrvaPressKey(VK_DOWN);
  OrvaRunUntilIdle();
  EXPECT_EQ(pWave->GetResolution(), 40);
  EXPECT_EQ(Text(104), "40");
  EXPECT_EQ(::GetFocus(), Item(104));
  pWave->SetFocus();
  OrvaRunUntilIdle();

  // The Multiplier field zooms the wave window vertically; the window clamps the factor.
  struct Zoom {
    const char* typed;
    int nZoom;  // 0: unchanged
    bool bBeep;
  } zooms[] = {{"4", 4, false}, {"1000", 128, false}, {"0", 0, true}};
  for (const Zoom& z : zooms) {
    SCOPED_TRACE(z.typed);
    const int nBefore = pWave->GetVerticalZoom();
    SCROLLINFO before = {sizeof before, SIF_ALL};
    ::GetScrollInfo(pWave->m_hWnd, SB_VERT, &before);
    const int nBeeps = OrvaBeepCount();
    TypeInto(105, z.typed);
    EXPECT_EQ(OrvaBeepCount() - nBeeps > 0, z.bBeep);
    SCROLLINFO after = {sizeof after, SIF_ALL};
    ::GetScrollInfo(pWave->m_hWnd, SB_VERT, &after);
    if (z.nZoom) {
      EXPECT_EQ(pWave->GetVerticalZoom(), z.nZoom);
      EXPECT_EQ(Text(105), std::to_string(z.nZoom));
      EXPECT_NE(after.nMax, before.nMax);
    } else {
      EXPECT_EQ(pWave->GetVerticalZoom(), nBefore);
      EXPECT_EQ(after.nMax, before.nMax);
    }
  }
}

TEST_F(ButtonBarTest, WithoutAChartTheFieldsAreEmptyAndDisabledAndTheStripShowsOnlyItsFrame)
{
  WriteWav(Path("take.wav"), 1, 5000);
  ASSERT_TRUE(Start());
  auto checkEmpty = [&]() {
    for (int nID : {103, 104, 105, 106}) {
      SCOPED_TRACE(nID);
      EXPECT_FALSE(::IsWindowEnabled(Item(nID)));
    }
    EXPECT_EQ(Text(104), "");
    EXPECT_EQ(Text(105), "");
    CRect r = StripRect();
    ASSERT_EQ(r.Height(), 15);
    // The windows' area starts under the strip.
    CRect client;
    ::GetWindowRect(Frame()->m_hWndMDIClient, &client);
    EXPECT_EQ(client.top, r.bottom);
    EXPECT_EQ(StripPixel(0, 7), kWhite);
    EXPECT_EQ(StripPixel(r.Width() / 2, 0), kWhite);
    EXPECT_EQ(StripPixel(r.Width() / 2, 7), kGrey);
    for (int x : {1, 3, r.Width() / 2, r.Width() - 2}) {
      SCOPED_TRACE(x);
      EXPECT_EQ(StripPixel(x, 3), kBlack);
      EXPECT_EQ(StripPixel(x, 11), kBlack);
    }
  };
  checkEmpty();

  // A chart fills them; closing it empties them again.
  CChartWnd* pChart = Frame()->OpenFile(Path("take.wav").c_str(), FALSE);
  ASSERT_NE(pChart, nullptr);
  OrvaRunUntilIdle();
  EXPECT_EQ(Text(104), std::to_string(pChart->GetResolution()));
  EXPECT_EQ(Text(105), "1");
  EXPECT_EQ(StripPixel(3, 3), kCyan);
  pChart->SendMessage(WM_CLOSE);
  OrvaRunUntilIdle();
  checkEmpty();
}

TEST_F(ButtonBarTest, ButtonsReportHoverAndChannelTogglesFollowTheWindow)
{
  WriteWav(Path("mono.wav"), 1, 5000);
  WriteWav(Path("stereo.wav"), 2, 5000);
  ASSERT_TRUE(Start({Path("stereo.wav")}));
  CWaveWnd* pStereo = Active();
  ASSERT_NE(pStereo, nullptr);
  SpyOnHints();

  // Entering a button reports it once; leaving it ends the hint.
  POINT open = OrvaClientCenter(Item(102));
  OrvaInjectMouseMove(open.x, open.y);
  OrvaInjectMouseMove(open.x + 1, open.y);
  OrvaRunUntilIdle();
  ASSERT_EQ(g_hints.size(), 1u);
  EXPECT_EQ(g_hints[0], std::make_pair(UINT(WM_BUTTON_HINT), 102));
  OrvaInjectMouseMove(open.x, open.y + 200);
  OrvaRunFor(300);
  ASSERT_EQ(g_hints.size(), 2u);
  EXPECT_EQ(g_hints[1], std::make_pair(UINT(WM_BUTTON_HINT_END), 102));
  // A field without the focus reports hover the same way.
  POINT zoom = OrvaClientCenter(Item(105));
  OrvaInjectMouseMove(zoom.x, zoom.y);
  OrvaInjectMouseMove(zoom.x, zoom.y + 200);
  OrvaRunFor(300);
  ASSERT_EQ(g_hints.size(), 4u);
  EXPECT_EQ(g_hints[2], std::make_pair(UINT(WM_BUTTON_HINT), 105));
  EXPECT_EQ(g_hints[3], std::make_pair(UINT(WM_BUTTON_HINT_END), 105));

  // The left-channel button switches the left channel off and on.
  POINT left = OrvaClientCenter(Item(110));
  OrvaClick(left.x, left.y);
  OrvaRunUntilIdle();
  EXPECT_EQ(pStereo->GetChannelView(), 1);
  OrvaClick(left.x + 6, left.y);  // not a double click
  OrvaRunUntilIdle();
  EXPECT_EQ(pStereo->GetChannelView(), 0);
  POINT right = OrvaClientCenter(Item(111));
  OrvaClick(right.x, right.y);
  OrvaRunUntilIdle();
  EXPECT_EQ(pStereo->GetChannelView(), 2);
  OrvaInjectMouseMove(open.x, open.y + 200);
  OrvaRunFor(300);

  // A mono window: the channel buttons cannot be pressed but still show their hints.
  CWaveWnd* pMono = dynamic_cast<CWaveWnd*>(Frame()->OpenFile(Path("mono.wav").c_str(), FALSE));
  ASSERT_NE(pMono, nullptr);
  OrvaRunUntilIdle();
  ASSERT_EQ(Active(), pMono);
  g_hints.clear();
  OrvaClick(left.x, left.y);
  OrvaRunUntilIdle();
  EXPECT_EQ(pMono->GetChannelView(), 0);
  EXPECT_EQ(pStereo->GetChannelView(), 2);
  ASSERT_FALSE(g_hints.empty());
  EXPECT_EQ(g_hints[0], std::make_pair(UINT(WM_BUTTON_HINT), 110));
  OrvaInjectMouseMove(open.x, open.y + 200);
  OrvaRunFor(300);

  // While a field of the bar has the focus, pointing at buttons shows nothing.
  POINT field = OrvaClientCenter(Item(104));
  OrvaClick(field.x, field.y);
  OrvaRunUntilIdle();
  ASSERT_EQ(::GetFocus(), Item(104));
  g_hints.clear();
  OrvaInjectMouseMove(open.x, open.y);
  OrvaRunFor(300);
  for (const auto& hint : g_hints) EXPECT_NE(hint.first, UINT(WM_BUTTON_HINT)) << hint.second;
}

TEST_F(ButtonBarTest, StripClickMovesTheCursorAndRightDragSelectsABlock)
{
  const int nFrames = 100000;
  WriteWav(Path("take.wav"), 1, nFrames);
  ASSERT_TRUE(Start({Path("take.wav")}));
  CWaveWnd* pWave = Active();
  ASSERT_NE(pWave, nullptr);
  OrvaRunUntilIdle();
  CRect strip = StripRect();
  const int w = strip.Width(), y = strip.top + 7;
  // Columns map to frames over the file's extent, two frames to the left.
  auto frameAt = [&](int x) { return int(double(nFrames - 1) * x / w - 2); };

  // The visible part at the start of the file.
  EXPECT_EQ(StripPixel(2, 3), kCyan);
  EXPECT_NE(StripPixel(w / 2, 3), kCyan);

  OrvaClick(strip.left + w / 2, y);
  OrvaRunUntilIdle();
  EXPECT_EQ(pWave->GetCursor(), frameAt(w / 2));
  EXPECT_EQ(::GetFocus(), pWave->m_hWnd);
  // The view is centred on the cursor, and the strip shows it.
  SCROLLINFO si = HorzInfo(pWave);
  EXPECT_NEAR(double(si.nPos) / std::max(1, si.nMax), 0.5, 0.05);
  const int nVisible = pWave->GetVisibleWidth() * pWave->GetResolution();
  EXPECT_NEAR(pWave->GetFirstVisible(), frameAt(w / 2) - nVisible / 2, pWave->GetResolution() + 1);
  EXPECT_EQ(StripPixel(w / 2, 3), kCyan);
  // The cursor's line.
  int nYellow = 0;
  for (int x = w / 2 - 2; x <= w / 2 + 2; ++x) nYellow += StripPixel(x, 1) == kYellow;
  EXPECT_EQ(nYellow, 1);
  EXPECT_NE(StripPixel(2, 3), kCyan);

  // A right drag selects the block; the strip shows it in its lower half.
  const int x1 = w / 5, x2 = w / 3;
  OrvaInjectMouseButton(strip.left + x1, y, VK_RBUTTON, TRUE);
  for (int x = x1; x <= x2; x += 20) OrvaInjectMouseMove(strip.left + x, y);
  OrvaInjectMouseButton(strip.left + x2, y, VK_RBUTTON, FALSE);
  OrvaRunUntilIdle();
  ASSERT_TRUE(pWave->HasBlock());
  EXPECT_EQ(pWave->GetBlockStart(), frameAt(x1));
  EXPECT_EQ(pWave->GetBlockEnd(), frameAt(x2));
  std::vector<int> columns = SelectionColumns();
  ASSERT_FALSE(columns.empty());
  // The ends map back to within a column; the right edge is exclusive.
  EXPECT_NEAR(columns.front(), x1, 1);
  EXPECT_NEAR(columns.back(), x2, 2);

  // Grabbing the first end moves that end; the other one stays.
  const int x3 = w / 10;
  OrvaInjectMouseMove(strip.left + x1 + 2, y);
  OrvaInjectMouseMove(strip.left + x1 + 1, y);
  OrvaInjectMouseButton(strip.left + x1 + 1, y, VK_RBUTTON, TRUE);
  OrvaInjectMouseMove(strip.left + (x1 + x3) / 2, y);
  OrvaInjectMouseButton(strip.left + x3, y, VK_RBUTTON, FALSE);
  OrvaRunUntilIdle();
  EXPECT_EQ(pWave->GetBlockStart(), frameAt(x3));
  EXPECT_EQ(pWave->GetBlockEnd(), frameAt(x2));

  // A right click without a drag leaves an empty block: none.
  OrvaClick(strip.left + w * 3 / 4, y, VK_RBUTTON);
  OrvaRunUntilIdle();
  EXPECT_FALSE(pWave->HasBlock());
  EXPECT_TRUE(SelectionColumns().empty());
}

namespace {

struct PlaySamples {
  HWND hStrip;
  POINT led;
  std::vector<int> marks;  // the strip's column of the play mark at each block
  int nLit = 0;
};

void SampleWhilePlaying(CWaveWnd*, BYTE*, int, int, void* pContext)
{
  auto* p = static_cast<PlaySamples*>(pContext);
  CRect r;
  ::GetClientRect(p->hStrip, &r);
  ::MapWindowPoints(p->hStrip, nullptr, (POINT*)&r, 2);
  for (int x = 1; x < r.Width() - 1; ++x)
    if (OrvaScreenPixel(r.left + x, r.top + 1) == kYellow) {
      p->marks.push_back(x);
      break;
    }
  // The lit LED has a bright green centre.
  DWORD c = OrvaScreenPixel(p->led.x, p->led.y);
  if (((c >> 8) & 0xFF) > 200 && (c >> 16) < 128) ++p->nLit;
}

}  // namespace

TEST_F(ButtonBarTest, PlaybackMovesThePlayMarkAndLightsTheLed)
{
  WriteWav(Path("tune.wav"), 2, 22050 * 3);
  ASSERT_TRUE(Start({Path("tune.wav")}));
  CWaveWnd* pWave = Active();
  ASSERT_NE(pWave, nullptr);
  // The whole file in view.
  TypeInto(104, "100");
  PlaySamples samples{Strip(), OrvaClientCenter(Item(115))};
  const DWORD dark = OrvaScreenPixel(samples.led.x, samples.led.y);
  pWave->AddPlayFilter(SampleWhilePlaying, &samples);
  const std::string out = Path("played.wav");
  OrvaSetAudioBackend(OrvaCreateAudioBackend(("file:fast:" + out).c_str()));
  Frame()->SendMessage(WM_COMMAND, ID_PLAY_ALL, 0);
  OrvaRunUntilIdle();
  OrvaSetAudioBackend(nullptr);
  pWave->RemovePlayFilter(SampleWhilePlaying, &samples);

  EXPECT_GT(samples.nLit, 0);
  ASSERT_GE(samples.marks.size(), 3u);
  EXPECT_TRUE(std::is_sorted(samples.marks.begin(), samples.marks.end()));
  EXPECT_GT(samples.marks.back(), samples.marks.front() + 10);
  // After the playback the LED is dark again.
  EXPECT_EQ(OrvaScreenPixel(samples.led.x, samples.led.y), dark);
}

TEST_F(ButtonBarTest, StripDrawsTheMarksOfTheActiveWindow)
{
  const int nFrames = 10000;
  WriteWav(Path("take.wav"), 1, nFrames);
  ASSERT_TRUE(Start({Path("take.wav")}));
  OrvaRunUntilIdle();
  CMainFrame* pFrame = Frame();
  const int w = StripRect().Width();
  auto column = [&](int nFrame) { return int(double(nFrame) * (w - 1) / (nFrames - 1)); };
  auto redColumns = [&]() {
    std::vector<int> columns;
    for (int x = 1; x < w - 1; ++x)
      if (StripPixel(x, 12) == 0xFF0000) columns.push_back(x);
    return columns;
  };

  // Click markers in slots 2 and 5, a numbered marker, and an analysis frame.
  int click[8] = {-1, -1, 2000, -1, -1, 6000, -1, -1};
  const int numbered[1] = {4000};
  pFrame->SetOverviewMarkers(click, 1, numbered, 7000, 8000);
  OrvaRunUntilIdle();
  EXPECT_EQ(redColumns(), (std::vector<int>{column(2000), column(6000)}));
  EXPECT_EQ(StripPixel(column(4000), 12), 0x00FF00u);
  EXPECT_EQ(StripPixel((column(7000) + column(8000)) / 2, 1), 0x0000FFu);

  // Clearing the highest slot keeps the lower one drawn; clearing that too leaves none.
  click[5] = -1;
  pFrame->SetOverviewMarkers(click, 0, nullptr, -1, -1);
  OrvaRunUntilIdle();
  EXPECT_EQ(redColumns(), (std::vector<int>{column(2000)}));
  EXPECT_NE(StripPixel(column(4000), 12), 0x00FF00u);
  EXPECT_NE(StripPixel((column(7000) + column(8000)) / 2, 1), 0x0000FFu);
  click[2] = -1;
  pFrame->SetOverviewMarkers(click, 0, nullptr, -1, -1);
  OrvaRunUntilIdle();
  EXPECT_TRUE(redColumns().empty());

  // A one-frame file maps everything to the left edge.
  COverviewStrip* pStrip = pFrame->GetOverviewStrip();
  pStrip->SetLength(0, 0);
  EXPECT_EQ(pStrip->FrameToX(0), 1);
  EXPECT_EQ(pStrip->FrameToX(1), w - 1);
  pStrip->SetLength(-1, -1);
  EXPECT_EQ(pStrip->FrameToX(500), 1);
}

TEST_F(ShellTest, ProgressCallbackShowsTruncatedPercentsAndReportsAbort)
{
  ASSERT_TRUE(Start());
  auto* pDlg = new CCallbackProgressDlg(Frame());
  ASSERT_TRUE(::IsWindowVisible(pDlg->m_hWnd));
  EXPECT_EQ(ProgressCallback(0.999, pDlg), 0);
  EXPECT_EQ(pDlg->GetPercent(), 99);
  EXPECT_EQ(ProgressCallback(1.0, pDlg), 0);
  EXPECT_EQ(pDlg->GetPercent(), 100);
  // Abort is pressed: the next call says so.
  POINT abort = OrvaClientCenter(::GetDlgItem(pDlg->m_hWnd, IDOK));
  OrvaClick(abort.x, abort.y);
  EXPECT_NE(ProgressCallback(0.5, pDlg), 0);
  delete pDlg;
}

TEST_F(ButtonBarTest, HintStripEndsWhenTheCursorLeavesTheButton)
{
  WriteWav(Path("mono.wav"), 1, 5000);
  ASSERT_TRUE(Start({Path("mono.wav")}));
  CWaveWnd* pMono = Active();
  ASSERT_NE(pMono, nullptr);
  // The strip lies along the bottom of the frame's client area, over the window's scroll bar.
  CRect client;
  ::GetClientRect(Frame()->m_hWndMDIClient, &client);
  POINT below{client.CenterPoint().x, client.bottom - 4};
  ::ClientToScreen(Frame()->m_hWndMDIClient, &below);
  auto hintShown = [&] {
    CHintDlg* pHint = Frame()->GetHintDlg();
    return pHint && pHint->m_hWnd && pHint->IsWindowVisible();
  };
  // Left at once: a command button, a logically disabled one clicked (the mono window's channel
  // toggle), a field.
  struct Case {
    int nID;
    bool bClick;
  } cases[] = {{107, false}, {110, true}, {110, false}, {105, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nID);
    POINT p = OrvaClientCenter(Item(c.nID));
    OrvaInjectMouseMove(p.x, p.y);
    OrvaRunUntilIdle();
    EXPECT_TRUE(hintShown());
    if (c.bClick) {
      OrvaInjectMouseButton(p.x, p.y, VK_LBUTTON, TRUE);
      OrvaInjectMouseButton(p.x, p.y, VK_LBUTTON, FALSE);
      OrvaRunUntilIdle();
    }
    OrvaInjectMouseMove(below.x, below.y);
    OrvaRunFor(300);
    EXPECT_FALSE(hintShown());
  }
}

TEST_F(ButtonBarTest, FieldsFollowTheKeyboardZoomAndARestartFromTheAutogroup)
{
  WriteWav(Path("long.wav"), 2, 200000);
  ASSERT_TRUE(Start({Path("long.wav")}));
  CWaveWnd* pWave = Active();
  ASSERT_NE(pWave, nullptr);
  ASSERT_EQ(::GetFocus(), pWave->m_hWnd);
  // Up and Ctrl+Up zoom the amplitude; the Multiplier shows the new factor at once.
  OrvaPressKey(VK_UP);
  OrvaRunUntilIdle();
  EXPECT_EQ(pWave->GetVerticalZoom(), 2);
  EXPECT_EQ(Text(105), "2");
  OrvaPressKey(VK_UP, FALSE, TRUE);
  OrvaRunUntilIdle();
  EXPECT_EQ(Text(105), "16");
  OrvaPressKey(VK_DOWN);
  OrvaRunUntilIdle();
  EXPECT_EQ(Text(105), "8");

  // Fitted, then the program ends and starts again from its autogroup file.
  Frame()->SendMessage(WM_COMMAND, ID_CHART_FIT_TO_SIZE);
  OrvaRunUntilIdle();
  const int nFitted = pWave->GetResolution();
  ASSERT_GT(nFitted, 1);
  EXPECT_EQ(Text(104), std::to_string(nFitted));
  Frame()->m_bAutoGroup = TRUE;
  Restart();
  pWave = Active();
  ASSERT_NE(pWave, nullptr);
  EXPECT_EQ(pWave->GetResolution(), nFitted);
  EXPECT_EQ(Text(104), std::to_string(nFitted));
  EXPECT_EQ(Text(105), std::to_string(pWave->GetVerticalZoom()));
}

TEST_F(ButtonBarTest, StripTimesReadOverTheBarsThatStillShowAroundThem)
{
  WriteWav(Path("take.wav"), 1, 100000);
  ASSERT_TRUE(Start({Path("take.wav")}));
  CWaveWnd* pWave = Active();
  ASSERT_NE(pWave, nullptr);
  // The whole file in view (resolution 200 in the bar) and selected (a right drag over the whole
  // strip): the cyan and light grey bars run under both times.
  TypeInto(104, "200");
  CRect strip = StripRect();
  const int w = strip.Width(), h = strip.Height();
  OrvaInjectMouseButton(strip.left + 1, strip.top + 10, VK_RBUTTON, TRUE);
  OrvaInjectMouseMove(strip.left + w / 2, strip.top + 10);
  OrvaInjectMouseButton(strip.right - 1, strip.top + 10, VK_RBUTTON, FALSE);
  OrvaRunUntilIdle();
  ASSERT_TRUE(pWave->HasBlock());
  OrvaSaveScreen((::testing::TempDir() + "overview_texts.png").c_str());
  // Each text's box: its white glyphs touch no bar pixel, and the bars fill much of the box.
  const int nBox = 40;
  for (int x0 : {1, w - 1 - nBox}) {
    SCOPED_TRACE(x0);
    auto isBar = [&](int x, int y) {
      DWORD c = StripPixel(x, y);
      return c == kCyan || c == kLightGrey;
    };
    int nGlyph = 0, nTouching = 0, nBar = 0;
    for (int y = 1; y < h - 1; ++y)
      for (int x = x0; x < x0 + nBox; ++x) {
        nBar += isBar(x, y);
        if (StripPixel(x, y) != 0xFFFFFFu) continue;
        ++nGlyph;
        nTouching += isBar(x - 1, y) || isBar(x + 1, y) || isBar(x, y - 1) || isBar(x, y + 1);
      }
    EXPECT_GT(nGlyph, 10);
    EXPECT_EQ(nTouching, 0);
    EXPECT_GT(nBar, nBox * (h - 2) / 3);
  }
}
