#include "WindowsTestSupport.h"

#include "platform/backends/FileAudio.h"
#include "platform/user/MessageBox.h"
#include "ui/TimeTexts.h"
#include "windows/ChartInfoDlg.h"

#include <cmath>

namespace {
int Sine(int frame, double period, double amplitude)
{
  return int(std::lround(amplitude * std::sin(2 * M_PI * frame / period)));
}

const DWORD kWhite = 0xFFFFFF;

// Pixels of a colour in a rectangle of a window's client area.
int CountPixels(CWnd* pWnd, int left, int top, int right, int bottom, DWORD colour)
{
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      POINT p{x, y};
      pWnd->ClientToScreen(&p);
      n += OrvaScreenPixel(p.x, p.y) == colour;
    }
  return n;
}
}  // namespace

TEST_F(WindowsTest, StereoFileShowsBothChannelsInTwoBands)
{
  std::string path = Path("stereo.wav");
  // Left loud, right quiet: each band shows its own channel's extent.
  WriteWav(path, 2, 16, 44100, 20000,
           [](int f, int c) { return c == 0 ? Sine(f, 400, 30000) : Sine(f, 1000, 6000); });
  CWaveWnd* pWnd = Open(path, 800, 412);
  ASSERT_NE(pWnd, nullptr);
  pWnd->OnFitToSize();
  OrvaRunUntilIdle();
  EXPECT_EQ(pWnd->GetResolution(), 20000 / (800 - 80 - 1) + 1);
  CString caption;
  pWnd->GetWindowText(caption);
  EXPECT_EQ(caption, "stereo.wav");
  ASSERT_NE(pWnd->GetInfoBar(), nullptr);
  EXPECT_EQ(pWnd->GetInfoBar()->GetTemplate(), (UINT)IDD_INFOBAR_STEREO);

  // Chart height 400: the upper band is rows 0..199 (zero row 100), the lower 200..399 (zero row 300).
  // The loud left channel reaches near both edges of its band, the quiet right one stays near its middle.
  const int l = 81, r = 700;
  EXPECT_GT(CountPixels(pWnd, l, 10, r, 30, kWhite), 50);    // left channel near the top of the upper band
  EXPECT_GT(CountPixels(pWnd, l, 170, r, 190, kWhite), 50);  // and near its bottom
  EXPECT_GT(CountPixels(pWnd, l, 290, r, 310, kWhite), 50);  // right channel around its zero row
  EXPECT_EQ(CountPixels(pWnd, l, 215, r, 270, kWhite), 0);   // but not far from it
  if (HasFailure()) OrvaSaveScreen((::testing::TempDir() + "orva_wave_window.png").c_str());

  // Showing only the right channel draws it over the whole height: its extent grows.
  pWnd->SendMessage(WM_COMMAND, ID_VIEW_RIGHT_CHANNEL);
  OrvaRunUntilIdle();
  pWnd->GetWindowText(caption);
  EXPECT_EQ(caption, "stereo.wav [Right]");
  EXPECT_GT(CountPixels(pWnd, l, 140, r, 170, kWhite), 50);
  EXPECT_EQ(CountPixels(pWnd, l, 10, r, 100, kWhite), 0);
}

TEST_F(WindowsTest, ScrollRangeAndZoomFollowTheView)
{
  std::string path = Path("long.wav");
  WriteWav(path, 1, 16, 44100, 100000, [](int f, int) { return Sine(f, 5000, 10000); });
  CWaveWnd* pWnd = Open(path, 580, 300);
  ASSERT_NE(pWnd, nullptr);
  pWnd->SetResolution(10);
  // 10000 columns over 500 pixels: 160 units, 8 per screen.
  EXPECT_EQ(pWnd->GetVisibleWidth(), 500);
  EXPECT_EQ(pWnd->GetMaxScrollPos(), 153);
  EXPECT_EQ(pWnd->GetSamplesPerScrollUnit(), 625);
  pWnd->ScrollToSample(50000, 0);
  EXPECT_EQ(pWnd->GetHScrollPos(), 80);

  // The thumb released at 40 shows sample 25000 first; a page is five units.
  pWnd->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 40));
  EXPECT_EQ(pWnd->GetFirstVisible(), 40 * 625);
  pWnd->SendMessage(WM_HSCROLL, SB_PAGERIGHT);
  EXPECT_EQ(pWnd->GetFirstVisible(), 45 * 625);
  // The last screen: first visible never passes length - resolution x (columns - 1).
  pWnd->SendMessage(WM_HSCROLL, SB_RIGHT);
  EXPECT_EQ(pWnd->GetFirstVisible(), 100000 - 10 * 499);

  // One column to the right reads exactly one new column from the file.
  pWnd->ScrollToSample(20000, 0);
  int read = pWnd->GetColumnsRead();
  pWnd->ScrollToSample(10, 1);
  EXPECT_EQ(pWnd->GetFirstVisible(), 20010);
  EXPECT_EQ(pWnd->GetColumnsRead() - read, 1);

  // Zoom with the Page keys keeps the cursor in its column.
  pWnd->SetCursor(22000, CursorMove::all);
  int column = pWnd->SampleToPixel(22000);
  OrvaPressKey(VK_NEXT);
  OrvaRunUntilIdle();
  EXPECT_EQ(pWnd->GetResolution(), 5);
  EXPECT_EQ(pWnd->SampleToPixel(pWnd->GetCursor()), column);
  OrvaPressKey(VK_PRIOR, FALSE, TRUE);
  OrvaRunUntilIdle();
  EXPECT_EQ(pWnd->GetResolution(), 50);
  EXPECT_EQ(pWnd->SampleToPixel(pWnd->GetCursor()), column);

  // Requests are held within 1..1000000; the context-menu commands give exact values.
  struct {
    int request, expected;
  } cases[] = {{0, 1}, {-5, 1}, {2000000, 1000000}, {37, 37}};
  for (auto c : cases) {
    pWnd->SetResolution(c.request);
    EXPECT_EQ(pWnd->GetResolution(), c.expected) << c.request;
  }
  pWnd->SendMessage(WM_COMMAND, ID_CHART_RES_100);
  EXPECT_EQ(pWnd->GetResolution(), 100);
  OrvaPressKey(VK_NEXT, FALSE, TRUE);  // Ctrl+Page Down at 100 gives 10
  OrvaPressKey(VK_NEXT, FALSE, TRUE);
  OrvaPressKey(VK_NEXT, FALSE, TRUE);
  OrvaRunUntilIdle();
  EXPECT_EQ(pWnd->GetResolution(), 1);
}

TEST_F(WindowsTest, VerticalZoomKeysAndLimits)
{
  std::string path = Path("v.wav");
  WriteWav(path, 1, 16, 44100, 5000, [](int f, int) { return Sine(f, 500, 10000); });
  CWaveWnd* pWnd = Open(path, 600, 300);
  ASSERT_NE(pWnd, nullptr);
  OrvaPressKey(VK_UP);
  OrvaRunUntilIdle();
  EXPECT_EQ(pWnd->GetVerticalZoom(), 2);
  EXPECT_EQ(pWnd->GetVisibleBottom(), -16384);
  EXPECT_EQ(pWnd->GetVisibleTop(), 16384);
  OrvaPressKey(VK_UP, FALSE, TRUE);
  OrvaRunUntilIdle();
  EXPECT_EQ(pWnd->GetVerticalZoom(), 16);
  // Beyond the smallest span of 512 nothing changes.
  EXPECT_NE(pWnd->SetVerticalZoom(128), -1);
  EXPECT_EQ(pWnd->SetVerticalZoom(1024), -1);
  EXPECT_EQ(pWnd->GetVisibleTop() - pWnd->GetVisibleBottom(), 512);
  // Centring near the top keeps the top edge at the highest value.
  pWnd->SetVerticalZoom(4);
  pWnd->CenterOnValue(32000);
  EXPECT_EQ(pWnd->GetVisibleTop(), 32767);
  EXPECT_EQ(pWnd->GetVisibleBottom(), 32767 - 16384);
  // The scroll position read back gives the same view.
  int top = pWnd->GetVisibleTop();
  pWnd->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, pWnd->GetVerticalScrollPos()));
  EXPECT_EQ(pWnd->GetVisibleTop(), top);
  OrvaPressKey(VK_DOWN, FALSE, TRUE);
  OrvaRunUntilIdle();
  EXPECT_EQ(pWnd->GetVerticalZoom(), 1);
}

TEST_F(WindowsTest, MouseDragSelectsABlockShownInTheInfoBar)
{
  std::string path = Path("sel.wav");
  WriteWav(path, 1, 16, 44100, 100000, [](int f, int) { return Sine(f, 700, 12000); });
  CWaveWnd* pWnd = Open(path, 800, 300);
  ASSERT_NE(pWnd, nullptr);
  pWnd->SetResolution(100);
  OrvaRunUntilIdle();
  POINT a = Screen(pWnd, 180, 150), b = Screen(pWnd, 380, 150);
  OrvaDrag(a.x, a.y, b.x, b.y);
  OrvaRunUntilIdle();
  ASSERT_TRUE(pWnd->HasBlock());
  EXPECT_EQ(pWnd->GetBlockStart(), 10000);
  EXPECT_EQ(pWnd->GetBlockEnd(), 30000);
  EXPECT_EQ(pWnd->GetCursor(), 30000);
  CChartInfoDlg* pBar = pWnd->GetInfoBar();
  EXPECT_EQ(pBar->GetField(103), "0.226");
  EXPECT_EQ(pBar->GetField(104), "0.680");
  CRect withBlock;
  pBar->GetWindowRect(&withBlock);
  // A drag to the left of the anchor reverses the block; a Shift+click extends from the cursor.
  POINT c = Screen(pWnd, 480, 150);
  OrvaInjectKey(VK_SHIFT, TRUE);
  OrvaClick(c.x, c.y);
  OrvaInjectKey(VK_SHIFT, FALSE);
  OrvaRunUntilIdle();
  EXPECT_EQ(pWnd->GetBlockStart(), 30000);
  EXPECT_EQ(pWnd->GetBlockEnd(), 40000);
  // In sample-number mode the same fields show sample numbers.
  host.timeScale = 0;
  pWnd->UpdateInfoField(4);
  EXPECT_EQ(pBar->GetField(103), "30000");
  // A click without a drag leaves no block, the cursor on the clicked sample and the bar shorter.
  POINT d = Screen(pWnd, 280, 150);
  OrvaClick(d.x, d.y);
  OrvaRunUntilIdle();
  EXPECT_FALSE(pWnd->HasBlock());
  EXPECT_EQ(pWnd->GetCursor(), 20000);
  EXPECT_EQ(pBar->GetField(103), "");
  CRect without;
  pBar->GetWindowRect(&without);
  EXPECT_LT(without.Height(), withBlock.Height());
}

TEST_F(WindowsTest, KeyboardExtendsTheBlockFromTheAnchor)
{
  std::string path = Path("keys.wav");
  WriteWav(path, 1, 16, 44100, 50000, [](int f, int) { return Sine(f, 700, 12000); });
  CWaveWnd* pWnd = Open(path, 800, 300);
  ASSERT_NE(pWnd, nullptr);
  pWnd->SetResolution(10);
  pWnd->SetCursor(1000, CursorMove::all);
  for (int i = 0; i < 3; ++i) OrvaPressKey(VK_RIGHT, TRUE);
  OrvaRunUntilIdle();
  EXPECT_EQ(pWnd->GetBlockStart(), 1000);
  EXPECT_EQ(pWnd->GetBlockEnd(), 1030);
  OrvaPressKey(VK_RIGHT, TRUE, TRUE);
  OrvaRunUntilIdle();
  EXPECT_EQ(pWnd->GetBlockEnd(), 1130);
  // Blocks are clipped to the file; one wholly outside is cleared.
  pWnd->SetBlock(49900, 52000, Redraw::yes);
  EXPECT_EQ(pWnd->GetBlockEnd(), 49999);
  pWnd->SetBlock(60000, 70000, Redraw::yes);
  EXPECT_FALSE(pWnd->HasBlock());
  // Snapping to the resolution, clamping to the file.
  pWnd->SetResolution(100);
  pWnd->SetCursor(250, CursorMove::all);
  EXPECT_EQ(pWnd->GetCursor(), 200);
  pWnd->SetCursor(250, CursorMove::redraw | CursorMove::ensureVisible);
  EXPECT_EQ(pWnd->GetCursor(), 250);
  pWnd->SetCursor(50010, CursorMove::redraw | CursorMove::ensureVisible);
  EXPECT_EQ(pWnd->GetCursor(), 49999);
}

TEST_F(WindowsTest, DamagedFileGivesItsMessageAndNoWindow)
{
  std::string path = Path("damaged.wav");
  std::ofstream(path, std::ios::binary) << "RIFF\x10\0\0\0WAVEfmt \xff\xff\xff\x7f";
  COrvaMessageBoxScript boxes;
  EXPECT_EQ(CWaveWnd::OpenWindow(path.c_str(), nullptr, frame, CRect(0, 0, 400, 300)), nullptr);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.LastText(), "Couldn't read the header of the file\n" + path);
  EXPECT_EQ(::GetWindow(frame->m_hWndMDIClient, GW_CHILD), nullptr);
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(WindowsTest, ReloadFollowsAFormatChangeOnDisk)
{
  std::string path = Path("edit.wav");
  WriteWav(path, 2, 16, 44100, 8000, [](int f, int c) { return c ? -f : f; });
  CWaveWnd* pWnd = Open(path, 700, 300);
  ASSERT_NE(pWnd, nullptr);
  CRect before;
  pWnd->GetInfoBar()->GetWindowRect(&before);
  pWnd->SetCursor(7000, CursorMove::redraw | CursorMove::ensureVisible);
  // The file becomes a shorter mono file underneath the window.
  pWnd->GetWaveFile().Close();
  WriteWav(path, 1, 16, 22050, 3000, [](int f, int) { return 3 * f; });
  ASSERT_TRUE(pWnd->GetWaveFile().Open(path.c_str(), DISKFILE_MODE_READWRITE));
  host.features.clear();
  pWnd->Reload();
  OrvaRunUntilIdle();
  EXPECT_FALSE(pWnd->IsStereo());
  EXPECT_EQ(pWnd->GetSampleRate(), 22050);
  EXPECT_EQ(pWnd->GetCursor(), 2999);
  ASSERT_NE(pWnd->GetInfoBar(), nullptr);
  EXPECT_EQ(pWnd->GetInfoBar()->GetTemplate(), (UINT)IDD_INFOBAR_MONO);
  CRect after;
  pWnd->GetInfoBar()->GetWindowRect(&after);
  EXPECT_EQ(after.TopLeft(), before.TopLeft());
  EXPECT_EQ(pWnd->GetInfoBar()->GetField(102), "0.136");
  EXPECT_EQ(host.features.back(), (int)syncAll);
  int left, right;
  pWnd->SetResolution(1);
  pWnd->SetCursor(100, CursorMove::all);
  pWnd->GetSamplesAtCursor(left, right);
  EXPECT_EQ(left, 300);
}

TEST_F(WindowsTest, DraggingABlockEdgeMovesOnlyThatEdge)
{
  std::string path = Path("edge.wav");
  WriteWav(path, 1, 16, 44100, 100000, [](int f, int) { return Sine(f, 700, 12000); });
  CWaveWnd* pWnd = Open(path, 800, 300);
  ASSERT_NE(pWnd, nullptr);
  pWnd->SetResolution(100);
  pWnd->SetBlock(20000, 40000, Redraw::yes);  // columns 280 and 480
  OrvaRunUntilIdle();
  // Pressed 3 pixels right of the start edge and dragged past the other edge: the block turns round
  // on its end.
  POINT a = Screen(pWnd, 283, 150), b = Screen(pWnd, 580, 150);
  OrvaDrag(a.x, a.y, b.x, b.y);
  OrvaRunUntilIdle();
  ASSERT_TRUE(pWnd->HasBlock());
  EXPECT_EQ(pWnd->GetBlockStart(), 40000);
  EXPECT_EQ(pWnd->GetBlockEnd(), 50000);
}

TEST_F(WindowsTest, DraggingLeftOfTheChartScrollsTowardsTheStart)
{
  std::string path = Path("auto.wav");
  WriteWav(path, 1, 16, 44100, 200000, [](int f, int) { return Sine(f, 700, 12000); });
  CWaveWnd* pWnd = Open(path, 800, 300);
  ASSERT_NE(pWnd, nullptr);
  pWnd->SetResolution(10);
  pWnd->ScrollToSample(100000, 0);
  OrvaRunUntilIdle();
  POINT a = Screen(pWnd, 400, 150), out = Screen(pWnd, 20, 150);
  OrvaInjectMouseButton(a.x, a.y, VK_LBUTTON, TRUE);
  OrvaInjectMouseMove(out.x, out.y);
  OrvaRunFor(700);
  EXPECT_LT(pWnd->GetFirstVisible(), 100000 - 10 * 300);  // moved on by more than one drag step
  OrvaInjectMouseButton(out.x, out.y, VK_LBUTTON, FALSE);
  OrvaRunUntilIdle();
  int first = pWnd->GetFirstVisible();
  ASSERT_TRUE(pWnd->HasBlock());
  EXPECT_EQ(pWnd->GetBlockEnd(), 100000 + 320 * 10);
  EXPECT_LT(pWnd->GetBlockStart(), 100000 - 10 * 300);
  // Released: no more scrolling.
  OrvaRunFor(450);
  EXPECT_EQ(pWnd->GetFirstVisible(), first);
}

TEST_F(WindowsTest, ScrollBarActionsReportOnceAndCtrlArrowMovesOneColumn)
{
  std::string path = Path("sync.wav");
  WriteWav(path, 1, 16, 44100, 100000, [](int f, int) { return Sine(f, 700, 12000); });
  CWaveWnd* pWnd = Open(path, 580, 300);
  ASSERT_NE(pWnd, nullptr);
  pWnd->SetResolution(10);
  pWnd->ScrollToSample(20000, 0);
  host.features.clear();
  OrvaInjectKey(VK_CONTROL, TRUE);
  OrvaRunUntilIdle();
  pWnd->SendMessage(WM_HSCROLL, SB_LINERIGHT);
  OrvaInjectKey(VK_CONTROL, FALSE);
  OrvaRunUntilIdle();
  EXPECT_EQ(pWnd->GetFirstVisible(), 20010);
  EXPECT_EQ(host.features, (std::vector<int>{syncScroll}));
  // Without Ctrl an arrow is one scroll unit; thumb tracking does nothing.
  host.features.clear();
  pWnd->SendMessage(WM_HSCROLL, SB_LINERIGHT);
  EXPECT_EQ(pWnd->GetFirstVisible(), (20010 / 625 + 1) * 625);
  pWnd->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 3));
  EXPECT_EQ(host.features, (std::vector<int>{syncScroll}));
}

TEST_F(WindowsTest, AnalysisFrameIsOpenOnASideOutsideTheWindow)
{
  std::string path = Path("frame.wav");
  WriteWav(path, 1, 16, 8000, 100000, [](int, int) { return 0; });
  CWaveWnd* pWnd = Open(path, 600, 300);
  ASSERT_NE(pWnd, nullptr);
  pWnd->SetResolution(10);
  pWnd->ScrollToSample(10000, 0);
  const DWORD cyan = 0x00FFFF;
  const int yb = 300 - (12 + 5), mid = 150;
  struct {
    int first, last;
    bool leftSide, rightSide;
  } cases[] = {
    {11000, 13000, true, true},   // columns 180 and 380
    {5000, 13000, false, true},   // starts left of the view
    {11000, 90000, true, false},  // ends right of it
  };
  for (auto c : cases) {
    pWnd->SetAnalysisFrame(c.first, c.last, 1);
    OrvaRunUntilIdle();
    int x1 = pWnd->SampleToPixel(c.first), x2 = pWnd->SampleToPixel(c.last);
    auto pixel = [&](int x, int y) { return OrvaScreenPixel(Screen(pWnd, x, y).x, Screen(pWnd, x, y).y); };
    EXPECT_EQ(pixel(c.leftSide ? x1 : 82, mid) == cyan, c.leftSide) << c.first;
    EXPECT_EQ(pixel(c.rightSide ? x2 : 598, mid) == cyan, c.rightSide) << c.last;
    EXPECT_EQ(pixel(250, 3), cyan);
    EXPECT_EQ(pixel(250, yb), cyan);
  }
  pWnd->SetAnalysisFrame(-1, -1, 0);
  OrvaRunUntilIdle();
  EXPECT_NE(OrvaScreenPixel(Screen(pWnd, 250, 3).x, Screen(pWnd, 250, 3).y), cyan);
}
