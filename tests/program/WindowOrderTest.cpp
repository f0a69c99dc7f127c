// The window a user sees in front is the one the commands change: after every arrangement of the
// Window menu, an opening and a closing, the active chart lies on top of the others; Tile places
// the files by path.
#include "ProgramTestSupport.h"

#include "platform/user/MessageBox.h"
#include "platform/user/WindowHooks.h"
#include "windows/ChartInfoDlg.h"
#include "resources/resource.h"
#include "shell/SynchronizationDlg.h"

using namespace program_test;

namespace {

class WindowOrderTest : public ProgramTest {
 protected:
  // The chart drawn at a point of the screen (the chart whose window holds it), NULL when none.
  CChartWnd* ChartAt(POINT pt)
  {
    for (HWND h = ::WindowFromPoint(pt); h; h = ::GetParent(h))
      for (CChartWnd* pChart : Frame()->GetCharts())
        if (pChart->m_hWnd == h) return pChart;
    return nullptr;
  }
  // The topmost of the charts shown.
  CChartWnd* TopChart()
  {
    for (HWND h = ::GetWindow(Frame()->m_hWndMDIClient, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
      for (CChartWnd* pChart : Frame()->GetCharts())
        if (pChart->m_hWnd == h && ::IsWindowVisible(h)) return pChart;
    return nullptr;
  }
  static CRect ScreenRect(CWnd* pWnd)
  {
    CRect rc;
    ::GetWindowRect(pWnd->m_hWnd, &rc);
    return rc;
  }
};

TEST_F(WindowOrderTest, AfterCascadeTheActiveWindowIsInFrontAndMuteNamesTheFileItChanges)
{
  StartEmpty();
  auto [a, b] = OpenTwo("a.wav", 1, "b.wav", 1, 20000);
  ASSERT_TRUE(a && b);
  ASSERT_EQ(Active(), b);
  // Window > Cascade by its keys.
  Keys({'W', 'C'}, TRUE);
  CRect both;
  ASSERT_TRUE(both.IntersectRect(ScreenRect(a), ScreenRect(b)));
  EXPECT_EQ(ChartAt(both.CenterPoint()), b);
  EXPECT_EQ(Active(), b);

  // Edit > Mute with no block asks about the whole of the file it names, the one in front.
  const uint64_t hashA = HashOf(Path("a.wav")), hashB = HashOf(Path("b.wav"));
  COrvaMessageBoxScript boxes;
  boxes.Answer(IDYES);
  ChooseCommand(ID_WAVE_MUTE);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.LastText(), "Are you sure you want to mute the entire soundfile?\n" + Path("b.wav"));
  EXPECT_EQ(HashOf(Path("a.wav")), hashA);
  EXPECT_NE(HashOf(Path("b.wav")), hashB);
}

TEST_F(WindowOrderTest, EveryArrangementLeavesTheActiveWindowOnTop)
{
  StartEmpty();
  const char* names[] = {"a.wav", "b.wav", "c.wav", "d.wav", "e.wav"};
  std::vector<CWaveWnd*> waves;
  for (const char* name : names) {
    WriteWav(Path(name), 1, 20000);
    waves.push_back(Open(Path(name)));
    ASSERT_TRUE(waves.back());
    EXPECT_EQ(TopChart(), waves.back()) << "opening " << name;
  }
  Frame()->m_bAutoStrip = FALSE;
  ClickCaption(waves[1]);
  ASSERT_EQ(Active(), waves[1]);
  const UINT commands[] = {ID_WINDOW_CASCADE_ALL, ID_WINDOW_TILE_ROWS, ID_WINDOW_STRIP,
                           ID_WINDOW_CASCADE_ALL};
  for (UINT nID : commands) {
    SCOPED_TRACE(nID);
    ChooseCommand(nID);
    EXPECT_EQ(Active(), waves[1]);
    EXPECT_EQ(TopChart(), waves[1]);
  }

  // Tile: the files by path in columns, the active one in its place (a, b | c, d, e).
  ChooseCommand(ID_WINDOW_TILE_ROWS);
  const CRect first = ScreenRect(waves[0]);
  EXPECT_EQ(ScreenRect(waves[1]).left, first.left);
  EXPECT_EQ(ScreenRect(waves[1]).top, first.bottom);
  for (int i = 2; i < 5; ++i) EXPECT_EQ(ScreenRect(waves[size_t(i)]).left, first.right) << names[i];
  for (int i = 3; i < 5; ++i)
    EXPECT_EQ(ScreenRect(waves[size_t(i)]).top, ScreenRect(waves[size_t(i - 1)]).bottom) << names[i];

  // Closing the active one: the one activated in its place is on top, with and without the strip.
  for (BOOL bStrip : {FALSE, TRUE}) {
    Frame()->m_bAutoStrip = bStrip;
    ChooseCommand(ID_WINDOW_CASCADE_ALL);
    ClickCaption(waves[2]);
    const HWND hClosing = waves[2]->m_hWnd;
    waves.erase(waves.begin() + 2);
    ChooseCommand(ID_FILE_CLOSE);
    ASSERT_FALSE(::IsWindow(hClosing));
    ASSERT_NE(Active(), nullptr);
    EXPECT_EQ(TopChart(), Active()) << bStrip;
  }
}

// Cascade, Tile and Strip resize every window; a resize moves no cursor and no view. The files differ
// in length, so a cursor pushed from one window to the others would land at a shorter file's end.
TEST_F(WindowOrderTest, ArrangingKeepsEveryCursorAndViewInFilesOfDifferentLengths)
{
  StartEmpty();
  Frame()->m_bAutoStrip = FALSE;
  Frame()->m_nDefaultResolution = 0;  // windows open fitted to their own file
  Frame()->RestoreSync(SYNC_NONE);
  std::vector<CWaveWnd*> waves;
  for (auto [name, nFrames] : {std::pair{"short.wav", 20000}, {"long.wav", 300000}, {"mid.wav", 80000}}) {
    WriteWav(Path(name), 1, nFrames);
    waves.push_back(Open(Path(name)));
    ASSERT_TRUE(waves.back());
  }
  // The long file's cursor placed by a click three quarters across its chart, past the others' ends.
  // Every view synchronised, as the program starts.
  Frame()->RestoreSync(SYNC_FULL);
  CWaveWnd* pLong = waves[1];
  ClickCaption(pLong);
  CRect client;
  pLong->GetClientRect(&client);
  POINT pt{client.right * 3 / 4, client.bottom / 2};
  pLong->ClientToScreen(&pt);
  OrvaClick(pt.x, pt.y);
  Pump();
  ASSERT_GT(pLong->GetCursor(), 80000);
  auto positions = [&] {
    std::vector<std::string> shown;
    for (CWaveWnd* p : waves) {
      char text[64] = "";
      ::GetDlgItemTextA(p->GetInfoBar()->m_hWnd, 101, text, sizeof text);
      shown.push_back(std::string(text) + " from " + std::to_string(p->GetFirstVisible()));
    }
    return shown;
  };
  const std::vector<std::string> before = positions();
  for (UINT nID : {ID_WINDOW_CASCADE_ALL, ID_WINDOW_TILE_ROWS, ID_WINDOW_STRIP, ID_WINDOW_CASCADE_ALL}) {
    SCOPED_TRACE(nID);
    ChooseCommand(nID);
    EXPECT_EQ(positions(), before);
  }
}

// With the automatic strip, minimising the active window leaves its icon in sight under the others,
// still showing it active; Edit > Mute then changes the file of that icon and no other.
TEST_F(WindowOrderTest, MinimisedActiveWindowKeepsItsIconInSight)
{
  StartEmpty();
  Frame()->m_bAutoStrip = TRUE;
  auto [a, b] = OpenTwo("a.wav", 1, "b.wav", 1, 20000);
  ASSERT_TRUE(a && b);
  ClickCaption(a);
  DragBlock(a);
  ASSERT_TRUE(a->HasBlock());
  RECT rcMin;
  ASSERT_TRUE(OrvaGetCaptionButtonRect(a->m_hWnd, HTMINBUTTON, &rcMin));
  OrvaClick((rcMin.left + rcMin.right) / 2, (rcMin.top + rcMin.bottom) / 2);
  Pump();
  ASSERT_TRUE(a->IsIconic());
  const CRect icon = ScreenRect(a);
  CRect both;
  EXPECT_FALSE(both.IntersectRect(ScreenRect(b), icon));
  EXPECT_EQ(ChartAt(icon.CenterPoint()), a);
  EXPECT_EQ(OrvaScreenPixel(icon.left + 4, icon.top + 4), 0x000080u) << "the icon's caption is not active";
  // Arrange icons keeps it there.
  ChooseCommand(ID_WINDOW_ARRANGE_ICONS);
  EXPECT_EQ(ChartAt(ScreenRect(a).CenterPoint()), a);

  const uint64_t hashA = HashOf(Path("a.wav")), hashB = HashOf(Path("b.wav"));
  ASSERT_EQ(Active(), a);
  ChooseCommand(ID_WAVE_MUTE);
  EXPECT_NE(HashOf(Path("a.wav")), hashA);
  EXPECT_EQ(HashOf(Path("b.wav")), hashB);
}

}  // namespace
