#include "WindowsTestSupport.h"

#include "platform/afxwin/Menu.h"
#include "platform/backends/FileAudio.h"
#include "platform/user/MessageBox.h"
#include "ui/ProgramState.h"
#include "windows/MarkersDlg.h"

#include <cstring>

namespace {
// A key pressed while the playback runs: posted when the block from frame nFrame on is read.
struct KeyDuringPlay {
  UINT key;
  int nFrame;
  bool posted = false;
  static void Filter(CWaveWnd* pWnd, BYTE*, int nFirst, int, void* pContext)
  {
    auto* p = static_cast<KeyDuringPlay*>(pContext);
    if (p->posted || nFirst < p->nFrame) return;
    p->posted = true;
    pWnd->PostMessage(WM_KEYDOWN, p->key, 0);
  }
};

class PlayTest : public WindowsTest {
 protected:
  void SetUp() override
  {
    WindowsTest::SetUp();
    out = Path("played.wav");
    OrvaSetAudioBackend(std::make_shared<CFileAudio>(out, "", AudioPace::fast));
  }
  void TearDown() override
  {
    OrvaSetAudioBackend(nullptr);
    WindowsTest::TearDown();
  }
  std::string out;
};
}  // namespace

TEST_F(PlayTest, PlayBlockWritesExactlyTheBlockFrames)
{
  std::string path = Path("music.wav");
  auto value = [](int f, int c) { return (f * 7 + c * 1000) & 0x7FFF; };
  WriteWav(path, 2, 16, 22050, 20000, value);
  CWaveWnd* pWnd = Open(path);
  ASSERT_NE(pWnd, nullptr);
  pWnd->SetCursor(300, CursorMove::redraw | CursorMove::ensureVisible);
  pWnd->SetBlock(1000, 5000, Redraw::yes);
  pWnd->SendMessage(WM_COMMAND, ID_PLAY_BLOCK);
  EXPECT_EQ(pWnd->GetLastPlayCommand(), ID_PLAY_BLOCK);
  // The frames from the smaller block end up to and including the larger one.
  std::vector<uint8_t> data = DataOf(out);
  ASSERT_EQ(data.size(), size_t(4001 * 4));
  for (int f = 0; f <= 4000; f += 400) {
    short s[2];
    std::memcpy(s, &data[size_t(f) * 4], 4);
    EXPECT_EQ(s[0], value(1000 + f, 0));
    EXPECT_EQ(s[1], value(1000 + f, 1));
  }
  // The natural end puts the cursor back.
  EXPECT_EQ(pWnd->GetCursor(), 300);
}

TEST_F(PlayTest, RightChannelViewPlaysTheRightChannelAsMono)
{
  std::string path = Path("lr.wav");
  WriteWav(path, 2, 16, 8000, 3000, [](int f, int c) { return c == 0 ? 1000 : -f; });
  CWaveWnd* pWnd = Open(path);
  ASSERT_NE(pWnd, nullptr);
  pWnd->SetChannelView(1, FALSE);
  pWnd->Play(0, 2999);
  std::vector<uint8_t> data = DataOf(out);
  ASSERT_EQ(data.size(), size_t(2999 * 2));
  short s;
  std::memcpy(&s, &data[2 * 1234], 2);
  EXPECT_EQ(s, -1234);
}

TEST_F(PlayTest, PlaybackWithVeryShortBlocksStillEnds)
{
  // 8-bit mono at 4000 Hz with 5000 buffers a second (a value from a damaged setup file): a block
  // would hold no frame at all.
  std::string path = Path("slow.wav");
  WriteWav(path, 1, 8, 4000, 100, [](int f, int) { return 100 + f; });
  host.buffersPerSecond = 5000;
  CWaveWnd* pWnd = Open(path);
  ASSERT_NE(pWnd, nullptr);
  pWnd->SendMessage(WM_COMMAND, ID_PLAY_ALL);
  std::vector<uint8_t> data = DataOf(out);
  ASSERT_EQ(data.size(), 100u);  // every frame, the last one included
  EXPECT_EQ(data[0], 100);
  EXPECT_EQ(data[99], 199);
}

TEST_F(PlayTest, RangeListPlaysEachPairOnce)
{
  std::string path = Path("cut.wav");
  WriteWav(path, 1, 16, 8000, 4000, [](int f, int) { return f; });
  CWaveWnd* pWnd = Open(path);
  ASSERT_NE(pWnd, nullptr);
  CWaveWnd::s_bLoop = TRUE;  // a range list is never repeated
  const int list[] = {100, 200, 1000, 1050, -1};
  pWnd->Play(-1, -1, nullptr, nullptr, nullptr, FALSE, TRUE, nullptr, FALSE, list);
  CWaveWnd::s_bLoop = FALSE;
  std::vector<uint8_t> data = DataOf(out);
  ASSERT_EQ(data.size(), size_t(150 * 2));
  short s;
  std::memcpy(&s, &data[2 * 99], 2);
  EXPECT_EQ(s, 199);
  std::memcpy(&s, &data[2 * 100], 2);
  EXPECT_EQ(s, 1000);
}

TEST_F(PlayTest, EscapeKeepsThePositionAndSpaceRestoresTheCursor)
{
  std::string path = Path("stop.wav");
  WriteWav(path, 1, 16, 8000, 40000, [](int f, int) { return f & 0x7FFF; });
  CWaveWnd* pWnd = Open(path);
  ASSERT_NE(pWnd, nullptr);
  struct {
    UINT key;
    bool keeps;
  } cases[] = {{VK_ESCAPE, true}, {VK_SPACE, false}};
  for (auto c : cases) {
    pWnd->SetCursor(100, CursorMove::redraw | CursorMove::ensureVisible);
    KeyDuringPlay key{c.key, 5000};
    pWnd->AddPlayFilter(KeyDuringPlay::Filter, &key);
    pWnd->SendMessage(WM_COMMAND, ID_PLAY_FROM_CURSOR);
    pWnd->RemovePlayFilter(KeyDuringPlay::Filter, &key);
    EXPECT_LT(DataOf(out).size(), size_t(39900 * 2)) << c.key;
    if (c.keeps)
      EXPECT_GT(pWnd->GetCursor(), 100);
    else
      EXPECT_EQ(pWnd->GetCursor(), 100);
  }
}

// An Esc pressed while the first blocks are read (a slow seek an hour into a long file) stops the
// playback of a block instead of going to the window.
TEST_F(PlayTest, EscapeWhileTheFirstBlocksAreReadStopsTheBlock)
{
  std::string path = Path("long.wav");
  WriteWav(path, 1, 16, 8000, 60000, [](int f, int) { return f & 0x7FFF; });
  CWaveWnd* pWnd = Open(path);
  ASSERT_NE(pWnd, nullptr);
  pWnd->SetBlock(20000, 59999, Redraw::yes);
  KeyDuringPlay key{VK_ESCAPE, 20000};
  pWnd->AddPlayFilter(KeyDuringPlay::Filter, &key);
  pWnd->SendMessage(WM_COMMAND, ID_PLAY_BLOCK);
  pWnd->RemovePlayFilter(KeyDuringPlay::Filter, &key);
  ASSERT_TRUE(key.posted);
  EXPECT_LT(DataOf(out).size(), size_t(20000 * 2));
}

TEST_F(PlayTest, LocalStepsWalkThroughTheFileUpToItsEnd)
{
  std::string path = Path("local.wav");
  WriteWav(path, 1, 16, 8000, 40000, [](int f, int) { return f & 0x7FFF; });
  CWaveWnd* pWnd = Open(path);
  ASSERT_NE(pWnd, nullptr);
  COrvaMessageBoxScript boxes;
  pWnd->SetResolution(1);
  pWnd->SetCursor(10000, CursorMove::all);
  // Two seconds of local play time: 8000 frames each side of the cursor, steps of 16000.
  pWnd->SendMessage(WM_COMMAND, ID_PLAY_LOCAL);       // 2000 .. 18000
  pWnd->SendMessage(WM_COMMAND, ID_PLAY_NEXT_LOCAL);  // 18000 .. 34000
  EXPECT_EQ(pWnd->GetCursor(), 26000);
  pWnd->SendMessage(WM_COMMAND, ID_PLAY_NEXT_LOCAL);  // 34000 .. 39999
  EXPECT_TRUE(boxes.Boxes().empty());
  pWnd->SendMessage(WM_COMMAND, ID_PLAY_NEXT_LOCAL);
  EXPECT_EQ(boxes.LastText(), "Already at the end of the file.");
  std::vector<uint8_t> data = DataOf(out);
  ASSERT_EQ(data.size(), size_t((16000 + 16000 + 5999) * 2));
  short s;
  std::memcpy(&s, &data[2 * 16000], 2);
  EXPECT_EQ(s, 18000);
  // Moving the cursor starts the steps around it again; at frame 0 there is no previous step.
  pWnd->SetCursor(5000, CursorMove::all);
  pWnd->SendMessage(WM_COMMAND, ID_PLAY_PREVIOUS_LOCAL);  // 0 .. 16000
  pWnd->SendMessage(WM_COMMAND, ID_PLAY_PREVIOUS_LOCAL);
  EXPECT_EQ(boxes.LastText(), "Already at the beginning of the file.");
  EXPECT_EQ(boxes.Boxes().size(), 2u);
}

// Top-level windows with a caption.
int CountCaptioned(const char* caption)
{
  int n = 0;
  for (HWND h = ::GetWindow(::GetDesktopWindow(), GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    char text[128] = "";
    ::GetWindowTextA(h, text, sizeof text);
    n += std::string(text) == caption;
  }
  return n;
}

TEST_F(PlayTest, AFileNamedByTheCallerPlaysBehindTheProgressDialog)
{
  std::string own = Path("own.wav"), other = Path("other.wav");
  WriteWav(own, 1, 16, 8000, 1000, [](int, int) { return 0; });
  WriteWav(other, 1, 16, 8000, 3000, [](int f, int) { return f; });
  CWaveWnd* pWnd = Open(own);
  ASSERT_NE(pWnd, nullptr);
  pWnd->SetCursor(500, CursorMove::redraw | CursorMove::ensureVisible);
  COrvaMessageBoxScript boxes;
  // While it plays, the dialog is captioned with the file's name; the window's view stays.
  struct Seen {
    int dialogs = -1;
    static void Filter(CWaveWnd*, BYTE*, int, int, void* p)
    {
      static_cast<Seen*>(p)->dialogs = CountCaptioned("Play: other.wav");
    }
  } seen;
  pWnd->AddPlayFilter(Seen::Filter, &seen);
  pWnd->Play(0, -1, other.c_str(), nullptr, nullptr, TRUE);
  pWnd->RemovePlayFilter(Seen::Filter, &seen);
  EXPECT_EQ(seen.dialogs, 1);
  EXPECT_EQ(DataOf(out).size(), size_t(3000 * 2));  // every frame, the last one included
  EXPECT_EQ(pWnd->GetCursor(), 500);
  EXPECT_EQ(CountCaptioned("Play: other.wav"), 0);
  // A name that cannot be opened plays nothing and leaves no dialog behind.
  pWnd->Play(0, -1, Path("missing.wav").c_str());
  EXPECT_EQ(DataOf(out).size(), size_t(3000 * 2));
  EXPECT_EQ(CountCaptioned("Playing..."), 0);
  EXPECT_TRUE(boxes.Boxes().empty());
  // A wave-window object without a window plays a path through the dialog as well.
  {
    CWaveWnd windowless;
    windowless.Play(1000, 2000, other.c_str());
  }
  std::vector<uint8_t> data = DataOf(out);  // the device's output follows on
  ASSERT_EQ(data.size(), size_t((3000 + 1000) * 2));
  EXPECT_EQ(data[3000 * 2] | (data[3000 * 2 + 1] << 8), 1000);
  EXPECT_EQ(CountCaptioned("Playing..."), 0);
}

TEST_F(PlayTest, EnterSetsANumberedMarkerBeforeTheHeardPosition)
{
  struct DelayHost : RecordingHost {
    int GetResponseDelay() override { return 300; }
  } delayHost;
  SetChartHost(&delayHost);
  std::string path = Path("mark.wav");
  WriteWav(path, 1, 16, 44100, 100000, [](int f, int) { return f & 0x7FFF; });
  CWaveWnd* pWnd = Open(path);
  ASSERT_NE(pWnd, nullptr);
  // Near the start the marker is clamped to frame 0; the playback goes on to its end. The key comes
  // while the sixth block (of 4410 frames) is read, when the first has come back: the position shown
  // is then the middle of the first block plus one block.
  KeyDuringPlay early{VK_RETURN, 5 * 4410};
  pWnd->AddPlayFilter(KeyDuringPlay::Filter, &early);
  pWnd->Play(0, 99999);
  pWnd->RemovePlayFilter(KeyDuringPlay::Filter, &early);
  ASSERT_EQ(pWnd->GetNumberedMarkers(), (std::vector<int>{0}));
  EXPECT_EQ(DataOf(out).size(), size_t(99999 * 2));
  // Later on it lies 13230 frames (300 ms) before the position shown.
  pWnd->GetNumberedMarkers().clear();
  KeyDuringPlay later{VK_RETURN, 50000 + 5 * 4410};
  pWnd->AddPlayFilter(KeyDuringPlay::Filter, &later);
  pWnd->Play(50000, 99999);
  pWnd->RemovePlayFilter(KeyDuringPlay::Filter, &later);
  ASSERT_EQ(pWnd->GetNumberedMarkers().size(), 1u);
  EXPECT_EQ(pWnd->GetNumberedMarkers()[0], 50000 + 4410 / 2 + 4410 - 13230);
  SetChartHost(&host);
}

TEST_F(PlayTest, PlayCommandsMoveTheFrameMenuCheckAndLoopRepeatsUntilSpace)
{
  CMenu bar, play;
  bar.CreateMenu();
  play.CreatePopupMenu();
  for (UINT id :
       {ID_PLAY_ALL, ID_PLAY_WINDOW, ID_PLAY_BLOCK, ID_PLAY_LOCAL, ID_PLAY_FROM_CURSOR, ID_PLAY_LOOP})
    play.AppendMenu(MF_STRING, id, "item");
  bar.AppendMenu(MF_POPUP, UINT_PTR(play.Detach()), "&Play");
  frame->SetMenu(&bar);
  HMENU hMenu = bar.Detach();  // the frame's now

  std::string path = Path("loop.wav");
  WriteWav(path, 1, 16, 8000, 20000, [](int f, int) { return f & 0x7FFF; });
  CWaveWnd* pWnd = Open(path);
  ASSERT_NE(pWnd, nullptr);
  // The active wave window's own menu (MENU_WAVE) may have taken the frame's bar.
  hMenu = ::GetMenu(frame->m_hWnd);
  pWnd->SetLastPlayCommand(ID_PLAY_ALL);
  ::CheckMenuItem(hMenu, ID_PLAY_ALL, MF_BYCOMMAND | MF_CHECKED);
  auto checked = [&](UINT id) { return (::GetMenuState(hMenu, id, MF_BYCOMMAND) & MF_CHECKED) != 0; };

  // Loop, then Play block through the frame: the block plays until Space in its third pass.
  frame->SendMessage(WM_COMMAND, ID_PLAY_LOOP);
  EXPECT_TRUE(CWaveWnd::s_bLoop);
  EXPECT_TRUE(checked(ID_PLAY_LOOP));
  // 8000 frames in blocks of 800; Space comes with the sixth block of the third pass.
  pWnd->SetBlock(1000, 9000, Redraw::yes);
  struct Passes {
    int starts = 0;
    static void Filter(CWaveWnd* pWnd, BYTE*, int nFirst, int, void* p)
    {
      auto* self = static_cast<Passes*>(p);
      if (nFirst == 1000) ++self->starts;
      if (nFirst == 5000 && self->starts == 3) pWnd->PostMessage(WM_KEYDOWN, VK_SPACE, 0);
      if (self->starts > 5) CWaveWnd::s_bLoop = FALSE;  // the key was lost: end the test
    }
  } passes;
  pWnd->AddPlayFilter(Passes::Filter, &passes);
  frame->SendMessage(WM_COMMAND, ID_PLAY_BLOCK);
  pWnd->RemovePlayFilter(Passes::Filter, &passes);
  EXPECT_EQ(passes.starts, 3);
  size_t played = DataOf(out).size();
  EXPECT_GT(played, size_t(2 * 8000 * 2));
  EXPECT_LT(played, size_t(3 * 8000 * 2));
  EXPECT_TRUE(checked(ID_PLAY_BLOCK));
  EXPECT_FALSE(checked(ID_PLAY_ALL));
  EXPECT_EQ(CWaveWnd::s_nLastPlayCommand, ID_PLAY_BLOCK);
  ASSERT_TRUE(CWaveWnd::s_bLoop);
  frame->SendMessage(WM_COMMAND, ID_PLAY_LOOP);
  EXPECT_FALSE(CWaveWnd::s_bLoop);
  EXPECT_FALSE(checked(ID_PLAY_LOOP));

  // Repeat goes through the frame to the window's last play command: the block once more, both
  // ends included.
  pWnd->SendMessage(WM_COMMAND, ID_PLAY_REPEAT);
  EXPECT_EQ(DataOf(out).size(), played + 8001 * 2);
  CWaveWnd::s_nLastPlayCommand = ID_PLAY_ALL;
}

// While it plays, the view shows one cursor line, in the column of the frame reached: a line that
// stays in its column over several blocks is kept, and one that moves on leaves nothing behind.
TEST_F(PlayTest, PlaybackShowsOneCursorLineInTheColumnReached)
{
  std::string path = Path("walk.wav");
  WriteWav(path, 1, 16, 8000, 40000, [](int, int) { return 0; });
  CWaveWnd* pWnd = Open(path);
  ASSERT_NE(pWnd, nullptr);
  pWnd->SetResolution(2000);  // two and a half blocks a column
  struct Lines {
    std::vector<int> expected;              // the cursor's column at each block
    std::vector<std::vector<int>> columns;  // the columns drawn in the cursor colour
    static void Filter(CWaveWnd* pWnd, BYTE*, int, int, void* p)
    {
      auto* self = static_cast<Lines*>(p);
      const COLORREF c = ChartColors[CHART_CURSOR];
      const DWORD cursor = (DWORD(GetRValue(c)) << 16) | (DWORD(GetGValue(c)) << 8) | GetBValue(c);
      CRect r;
      pWnd->GetClientRect(&r);
      std::vector<int> found;
      for (int x = 0; x < r.right; ++x) {
        POINT pt = {x, r.bottom / 4};
        pWnd->ClientToScreen(&pt);
        if (OrvaScreenPixel(pt.x, pt.y) == cursor) found.push_back(x);
      }
      self->columns.push_back(found);
      // The view's left margin is 80 pixels wide.
      self->expected.push_back(80 + (pWnd->GetCursor() - pWnd->GetFirstVisible()) / pWnd->GetResolution());
    }
  } lines;
  pWnd->AddPlayFilter(Lines::Filter, &lines);
  pWnd->SendMessage(WM_COMMAND, ID_PLAY_ALL);
  pWnd->RemovePlayFilter(Lines::Filter, &lines);
  ASSERT_GE(lines.columns.size(), 40u);
  for (size_t i = 1; i < lines.columns.size(); ++i)
    EXPECT_EQ(lines.columns[i], std::vector<int>{lines.expected[i]}) << "block " << i;
  EXPECT_GE(lines.expected.back(), 80 + 15);
}

TEST_F(PlayTest, IndicatorAndLedShowThePlaybackAndThePlayButtonRestartsIt)
{
  // A stand-in for the button bar: the Play button (107) and the LED's place (115).
  CWnd bar;
  ASSERT_TRUE(bar.CreateEx(0, "Static", "", WS_POPUP | WS_VISIBLE, CRect(600, 720, 700, 760), nullptr, 0));
  CWnd playButton, ledPlace;
  ASSERT_TRUE(playButton.Create("Static", "", WS_CHILD | WS_VISIBLE, CRect(2, 2, 30, 30), &bar, 107));
  ASSERT_TRUE(ledPlace.Create("Static", "", WS_CHILD | WS_VISIBLE, CRect(50, 5, 72, 26), &bar, 115));
  struct BarHost : RecordingHost {
    CWnd* pBar = nullptr;
    CWnd* GetButtonBar() override { return pBar; }
  } barHost;
  barHost.pBar = &bar;
  SetChartHost(&barHost);

  std::string path = Path("show.wav");
  WriteWav(path, 1, 16, 8000, 8000, [](int f, int) { return f; });
  CWaveWnd* pWnd = Open(path);
  ASSERT_NE(pWnd, nullptr);
  pWnd->SetResolution(100);  // the whole file is in view
  POINT led = Screen(&bar, 61, 15), button = Screen(&bar, 15, 15);
  struct During {
    POINT led, button;
    bool clicked = false;
    bool indicator = false;
    DWORD ledColour = 0;
    static void Filter(CWaveWnd* pWnd, BYTE*, int nFirst, int, void* p)
    {
      auto* self = static_cast<During*>(p);
      if (nFirst != 4000 || self->clicked) return;
      self->indicator = OrvaFindControl(pWnd->m_hWnd, IDC_PLAY_INDICATOR) != nullptr;
      self->ledColour = OrvaScreenPixel(self->led.x, self->led.y);
      self->clicked = true;
      OrvaClick(self->button.x, self->button.y);
    }
  } during{led, button};
  pWnd->AddPlayFilter(During::Filter, &during);
  pWnd->SendMessage(WM_COMMAND, ID_PLAY_ALL);
  pWnd->RemovePlayFilter(During::Filter, &during);
  SetChartHost(&host);

  EXPECT_TRUE(during.indicator);
  EXPECT_EQ(during.ledColour, 0x00FF00u);               // lit while the sound is in view
  EXPECT_EQ(OrvaScreenPixel(led.x, led.y), 0x006000u);  // off at the end
  EXPECT_EQ(OrvaFindControl(pWnd->m_hWnd, IDC_PLAY_INDICATOR), nullptr);
  // The click stopped the first pass and started the request again from its beginning.
  std::vector<uint8_t> data = DataOf(out);
  ASSERT_GT(data.size(), size_t(8000 * 2));
  size_t second = data.size() - 8000 * 2;
  EXPECT_EQ(data[second] | (data[second + 1] << 8), 0);
  EXPECT_EQ(data[second + 2] | (data[second + 3] << 8), 1);
  bar.DestroyWindow();
}

TEST_F(PlayTest, PlayMixSwitchesFilesWithTabAtTheSameFrames)
{
  std::string a = Path("source.wav"), b = Path("destination.wav"), c = Path("other_rate.wav");
  WriteWav(a, 1, 16, 8000, 12000, [](int f, int) { return f; });
  WriteWav(b, 1, 16, 8000, 10000, [](int f, int) { return -f; });
  WriteWav(c, 1, 16, 11025, 10000, [](int f, int) { return 0; });
  CWaveWnd* pA = Open(a);
  CWaveWnd* pB = CWaveWnd::OpenWindow(b.c_str(), nullptr, frame, CRect(0, 0, 500, 300));
  CWaveWnd* pC = CWaveWnd::OpenWindow(c.c_str(), nullptr, frame, CRect(0, 0, 500, 300));
  ASSERT_TRUE(pA && pB && pC);
  COrvaMessageBoxScript boxes;
  pA->PlayMix(pC);
  EXPECT_EQ(boxes.LastText(),
            "The soundfiles are not compatible (they differ in the number of channels, sampling frequency or "
            "sampling resolution).");
  EXPECT_TRUE(DataOf(out).empty());

  // From the cursor to the shorter file's last frame; Tab with the seventh block (800 frames each).
  pA->SetCursor(1000, CursorMove::redraw | CursorMove::ensureVisible);
  struct Indicators {
    CWaveWnd *pA, *pB;
    bool shownInA = false, hiddenInB = false;
    static void Filter(CWaveWnd* pWnd, BYTE*, int nFirst, int, void* p)
    {
      auto* self = static_cast<Indicators*>(p);
      if (nFirst != 5000) return;
      HWND a = OrvaFindControl(self->pA->m_hWnd, IDC_PLAY_INDICATOR);
      HWND b = OrvaFindControl(self->pB->m_hWnd, IDC_PLAY_INDICATOR);
      self->shownInA = a && ::IsWindowVisible(a);
      self->hiddenInB = b && !::IsWindowVisible(b);
      pWnd->PostMessage(WM_KEYDOWN, VK_TAB, 0);
    }
  } seen{pA, pB};
  pA->AddPlayFilter(Indicators::Filter, &seen);
  pA->PlayMix(pB);
  pA->RemovePlayFilter(Indicators::Filter, &seen);
  EXPECT_TRUE(seen.shownInA);
  EXPECT_TRUE(seen.hiddenInB);
  EXPECT_EQ(pA->GetLastPlayCommand(), ID_PLAY_MIX);
  EXPECT_EQ(pB->GetLastPlayCommand(), ID_PLAY_MIX);
  std::vector<uint8_t> data = DataOf(out);
  ASSERT_EQ(data.size(), size_t((9999 - 1000) * 2));
  auto at = [&](int frame) {
    return short(data[size_t(frame - 1000) * 2] | (data[size_t(frame - 1000) * 2 + 1] << 8));
  };
  EXPECT_EQ(at(1000), 1000);
  EXPECT_EQ(at(5799), 5799);   // the block being read when Tab was pressed is still the source's
  EXPECT_EQ(at(5800), -5800);  // then the destination at the same frames
  EXPECT_EQ(at(9998), -9998);
  CWaveWnd::s_nLastPlayCommand = ID_PLAY_ALL;
}

TEST_F(PlayTest, PlayPasteBufferPlaysTheFramesBufferByItsName)
{
  std::string path = Path("win.wav"), paste = Path("paste.wav");
  WriteWav(path, 1, 16, 8000, 4000, [](int, int) { return 0; });
  WriteWav(paste, 1, 16, 8000, 1500, [](int f, int) { return 7 * f; });
  struct PasteHost : RecordingHost {
    CWaveFile buffer;
    CWaveFile* GetWavePasteBuffer() override { return buffer.IsOpened() ? &buffer : nullptr; }
    BOOL IsPasteBufferEmpty() override { return !buffer.IsOpened(); }
  } pasteHost;
  SetChartHost(&pasteHost);
  CWaveWnd* pWnd = Open(path);
  ASSERT_NE(pWnd, nullptr);
  pWnd->SendMessage(WM_COMMAND, ID_PLAY_PASTE_BUFFER);  // no buffer: nothing
  EXPECT_TRUE(DataOf(out).empty());
  ASSERT_TRUE(pasteHost.buffer.Open(paste.c_str(), DISKFILE_MODE_READWRITE));
  pWnd->SendMessage(WM_COMMAND, ID_PLAY_PASTE_BUFFER);
  std::vector<uint8_t> data = DataOf(out);
  ASSERT_EQ(data.size(), size_t(1500 * 2));  // the whole buffer
  EXPECT_EQ(data[2 * 100] | (data[2 * 100 + 1] << 8), 700);
  EXPECT_EQ(pWnd->GetLastPlayCommand(), ID_PLAY_ALL);  // no check mark moves
  EXPECT_EQ(CountCaptioned("Playing..."), 0);
  pasteHost.buffer.Close();
  SetChartHost(&host);
}

TEST_F(PlayTest, ClosingAPlayingWindowStopsTheSoundAndClosesItAfterwards)
{
  std::string path = Path("long.wav");
  WriteWav(path, 1, 16, 22050, 40000, [](int f, int) { return (f * 5) & 0x3FFF; });
  CWaveWnd* pWnd = Open(path);
  ASSERT_NE(pWnd, nullptr);
  HWND hWnd = pWnd->m_hWnd;
  // The close arrives in the middle of the playback, from inside it.
  struct CloseAt {
    int nFrame;
    bool sent = false;
    bool bStillThere = false;
    static void Filter(CWaveWnd* pWnd, BYTE*, int nFirst, int, void* pContext)
    {
      auto* p = static_cast<CloseAt*>(pContext);
      if (p->sent || nFirst < p->nFrame) return;
      p->sent = true;
      pWnd->SendMessage(WM_CLOSE);
      p->bStillThere = ::IsWindow(pWnd->m_hWnd) && pWnd->IsPlaying();
    }
  } closeAt{10000};
  pWnd->AddPlayFilter(CloseAt::Filter, &closeAt);
  pWnd->SendMessage(WM_COMMAND, ID_PLAY_ALL);
  ASSERT_TRUE(closeAt.sent);
  EXPECT_TRUE(closeAt.bStillThere);
  // The sound stopped early; the window goes once the playback has returned.
  EXPECT_LT(DataOf(out).size(), size_t(39999 * 2));
  EXPECT_TRUE(::IsWindow(hWnd));
  EXPECT_FALSE(pWnd->IsPlaying());
  OrvaRunUntilIdle();
  EXPECT_FALSE(::IsWindow(hWnd));
}

TEST_F(PlayTest, MarkersDialogAuditionsAnUnsetClickMarkerAndLeavesItUnset)
{
  std::string path = Path("silence.wav");
  WriteWav(path, 1, 16, 22050, 60000, [](int, int) { return 0; });
  CWaveWnd* pWnd = Open(path);
  ASSERT_NE(pWnd, nullptr);
  pWnd->SetCursor(30000, CursorMove::redraw | CursorMove::ensureVisible);
  pWnd->SendMessage(WM_COMMAND, ID_SET_REMOVE_CLICK_MARKERS);
  OrvaRunUntilIdle();
  HWND hDlg = OrvaFindDialog(IDD_CLICK_MARKERS);
  ASSERT_NE(hDlg, nullptr);
  ::SetDlgItemTextA(hDlg, IDC_MARKER_AMPLITUDE, "1000");
  const int nCommand = pWnd->GetLastPlayCommand();
  POINT p = OrvaClientCenter(::GetDlgItem(hDlg, IDC_MARKER_PLAY));
  OrvaClick(p.x, p.y);
  OrvaRunUntilIdle();
  // One click in the silence, at the cursor's place in the played stretch.
  std::vector<uint8_t> data = DataOf(out);
  ASSERT_GT(data.size(), 0u);
  std::vector<std::pair<size_t, short>> clicks;
  for (size_t i = 0; i + 1 < data.size(); i += 2) {
    short s;
    std::memcpy(&s, &data[i], 2);
    if (s) clicks.emplace_back(i / 2, s);
  }
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].second, -1000);
  EXPECT_EQ(pWnd->GetMarker(0, TRUE), -1);
  EXPECT_EQ(pWnd->GetLastPlayCommand(), nCommand);
  CMarkersDlg::CloseOpen();
}
