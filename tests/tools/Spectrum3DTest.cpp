// The 3-D spectral view through the real program: Toolbox > Spectral analysis > Spectral view.
#include "tests/tools/SpectrumTestSupport.h"

#include "platform/user/CommCtrl.h"
#include "platform/user/CommDlg.h"
#include "tools/IntervalList.h"
#include "tools/Spectrum3DDialog.h"
#include "tools/SpectrumDlg.h"
#include "tools/SpectrumOptions.h"
#include "tools/SpectrumSettingsDlg.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

const int kRate = 44100;

class Spectrum3DTest : public ToolsTest {
 protected:
  void TearDown() override
  {
    if (CSpectrum3DDialog* p = CSpectrum3DDialog::FindOpen()) p->DestroyWindow();
    OrvaRunUntilIdle();
    SpectrumViewState() = CSpectrumViewState();
    KeptSpectrumOptions() = CSpectrumOptions();
    g_nSpectrum3DColumn = -1;
    g_nSpectrumCursorColumn = -1;
    ToolsTest::TearDown();
  }
  void SetUp() override
  {
    ToolsTest::SetUp();
    // No settings file from an earlier test of the run.
    SpectrumViewState() = CSpectrumViewState();
  }
  CSpectrum3DDialog* OpenView()
  {
    SendCommand(40070);
    return CSpectrum3DDialog::FindOpen();
  }
  // The pixels of the surface control as the screen shows them.
  static std::vector<DWORD> GraphPixels(C3DGraphCtrl& graph)
  {
    CRect rc;
    graph.GetWindowRect(&rc);
    std::vector<DWORD> px;
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x) px.push_back(OrvaScreenPixel(x, y) & 0xFFFFFF);
    return px;
  }
  // The column of the highest point of a row, as a frequency index (0 the lowest).
  static int PeakIndex(C3DGraphCtrl& g, int row)
  {
    int best = 0;
    for (int c = 1; c < g.GetColumns(); ++c)
      if (g.GetHeight(row, c) > g.GetHeight(row, best)) best = c;
    return g.GetColumns() - 1 - best;
  }
};

TEST_F(Spectrum3DTest, ChirpRowsPeakHigherWithTimeAndTheViewTurns)
{
  // A linear chirp from 500 Hz to 20 kHz over two seconds.
  const std::string path = Path("chirp.wav");
  const double f0 = 500, f1 = 20000, T = 2.0;
  WriteSignal(path, 1, kRate, int(T * kRate), [&](int i, int) {
    const double t = double(i) / kRate;
    return 9000 * std::sin(2 * kPi * (f0 * t + (f1 - f0) * t * t / (2 * T)));
  });
  CWaveWnd* pWave = StartOn(path);
  ASSERT_NE(pWave, nullptr);
  pWave->SetCursor(kRate, CursorMove::redraw | CursorMove::ensureVisible);
  CSpectrum3DDialog* pView = OpenView();
  ASSERT_NE(pView, nullptr);
  C3DGraphCtrl& g = pView->GetGraph();
  ASSERT_EQ(g.GetRows(), 31);
  ASSERT_EQ(g.GetColumns(), 64);
  // Mono: the channel radios are off.
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(pView->m_hWnd, 1135)));
  for (int r = 1; r < g.GetRows(); ++r) EXPECT_GE(PeakIndex(g, r), PeakIndex(g, r - 1)) << "row " << r;
  // 31 frames 32 ms apart sweep 9.4 kHz: about 27 of the 64 points.
  EXPECT_GT(PeakIndex(g, 30) - PeakIndex(g, 0), 20);
  OrvaRunUntilIdle();
  SavePicture("spectrum-spectral-view.png");

  // The rotation buttons change the picture; Reset gives back the first one pixel for pixel.
  const std::vector<DWORD> first = GraphPixels(g);
  // The current frame's row is the yellow one.
  EXPECT_EQ(g.GetMarkedRow(), 15);
  EXPECT_GT(std::count(first.begin(), first.end(), DWORD(0xFFFF00)), 100);
  for (int id : {1125, 1123}) {
    ::SendMessageA(::GetDlgItem(pView->m_hWnd, id), BM_CLICK, 0, 0);
    OrvaRunUntilIdle();
    EXPECT_NE(GraphPixels(g), first) << id;
  }
  ::SendMessageA(::GetDlgItem(pView->m_hWnd, 1130), BM_CLICK, 0, 0);
  OrvaRunUntilIdle();
  EXPECT_EQ(GraphPixels(g), first);

  // The cross-sections: Time cuts away the rows in front of the marked one (fewer lit pixels), Freq.
  // cuts at the column with a green edge; None gives the first picture back.
  auto lit = [](const std::vector<DWORD>& px) {
    return std::count_if(px.begin(), px.end(), [](DWORD p) { return p != 0; });
  };
  auto green = [](const std::vector<DWORD>& px) { return std::count(px.begin(), px.end(), DWORD(0x00FF00)); };
  ::SendMessageA(::GetDlgItem(pView->m_hWnd, 1138), BM_CLICK, 0, 0);
  OrvaRunUntilIdle();
  EXPECT_EQ(g.GetMode(), 1);
  EXPECT_LT(lit(GraphPixels(g)), lit(first));
  ::SendMessageA(::GetDlgItem(pView->m_hWnd, 1139), BM_CLICK, 0, 0);
  OrvaRunUntilIdle();
  EXPECT_EQ(g.GetMode(), 2);
  const std::vector<DWORD> freq = GraphPixels(g);
  SavePicture("spectrum-cross-section.png");
  EXPECT_NE(freq, first);
  EXPECT_GT(green(freq), green(first));
  ::SendMessageA(::GetDlgItem(pView->m_hWnd, 1137), BM_CLICK, 0, 0);
  OrvaRunUntilIdle();
  EXPECT_EQ(GraphPixels(g), first);
}

TEST_F(Spectrum3DTest, ACursorBeyond48SecondsPlacesTheFramesAtItsTime)
{
  const std::string path = Path("long.wav");
  const int nFrames = 60 * kRate;
  WriteSignal(path, 1, kRate, nFrames,
              [](int i, int) { return 3000 * std::sin(2 * kPi * 1000.0 * i / kRate); });
  CWaveWnd* pWave = StartOn(path);
  ASSERT_NE(pWave, nullptr);
  pWave->SetCursor(55 * kRate, CursorMove::redraw | CursorMove::ensureVisible);
  CSpectrum3DDialog* pView = OpenView();
  ASSERT_NE(pView, nullptr);
  EXPECT_EQ(pView->GetFirstMs(), 55000 - 32 * 15);
  EXPECT_EQ(pView->GetLastMs(), 55000 + 32 * 15);
  EXPECT_EQ(pView->GetCurrentFrame(), 15);
  EXPECT_EQ(CDialogScript::GetText(pView->m_hWnd, 1151), "55.000 sec");
  // Every row holds the tone's spectrum (no row left empty).
  C3DGraphCtrl& g = pView->GetGraph();
  for (int r = 0; r < g.GetRows(); ++r) EXPECT_GT(g.GetHeight(r, 63 - 3), 250.0) << r;
}

TEST_F(Spectrum3DTest, TheHandOverKeepsTheFrequencyCursorBothWays)
{
  const std::string path = Path("tone.wav");
  WriteSignal(path, 2, kRate, 2 * kRate,
              [](int i, int) { return 4000 * std::sin(2 * kPi * 2000.0 * i / kRate); });
  ASSERT_NE(StartOn(path), nullptr);
  SendCommand(40042);
  CSpectrumDlg* pDlg = CSpectrumDlg::GetOpen();
  ASSERT_NE(pDlg, nullptr);
  // The Spectrum graph's cursor at column 256 of 512, then its 3-D button.
  CSpectrumGraph& graph = pDlg->GetGraph();
  POINT pt = {graph.GetPlotRect().left + 256, graph.GetPlotRect().top + 30};
  graph.ClientToScreen(&pt);
  OrvaClick(pt.x, pt.y);
  OrvaRunUntilIdle();
  ::SendMessageA(::GetDlgItem(pDlg->m_hWnd, 1154), BM_CLICK, 0, 0);
  OrvaRunUntilIdle();
  EXPECT_EQ(CSpectrumDlg::GetOpen(), nullptr);
  CSpectrum3DDialog* pView = CSpectrum3DDialog::FindOpen();
  ASSERT_NE(pView, nullptr);
  EXPECT_EQ(pView->GetGraph().GetCutColumn(), 64 - (63 * 256) / 512 - 1);
  EXPECT_EQ(CDialogScript::GetText(pView->m_hWnd, 1147), std::string(" 10850"));

  // Cross-section column 0 (the highest frequency) hands back the last point, not one past it.
  pView->GetGraph().SetMarkedColumn(0);
  g_nSpectrum3DColumn = 0;
  ::SendMessageA(::GetDlgItem(pView->m_hWnd, 1149), BM_CLICK, 0, 0);
  OrvaRunUntilIdle();
  EXPECT_EQ(CSpectrum3DDialog::FindOpen(), nullptr);
  ASSERT_NE(CSpectrumDlg::GetOpen(), nullptr);
  EXPECT_EQ(g_nSpectrumCursorColumn, 511);
  EXPECT_NEAR(std::atof(CDialogScript::GetText(CSpectrumDlg::GetOpen()->m_hWnd, 1076).c_str()), kRate / 2.0,
              1.0);
  CSpectrumDlg::GetOpen()->Close();
}

TEST_F(Spectrum3DTest, PlacementTable)
{
  struct Case {
    LONGLONG cursor, length;
    int spacing;
    BOOL ok;
    LONGLONG first, last;
    int spacingAfter;
  } cases[] = {
    {0, 10 * kRate, 32, TRUE, 0, 960, 32},                               // frames start at 0 ms
    {10 * kRate - 1, 10 * kRate, 32, TRUE, 9999 - 960, 9999, 32},        // end at the last whole ms
    {kRate / 4, kRate / 2, 32, TRUE, 250 - 16 * 15, 250 + 16 * 15, 16},  // 0.5 s: the spacing shrinks
    {100, 30 * kRate / 1000 - 10, 32, FALSE, 0, 0, 0},                   // shorter than 31 ms
    {LONGLONG(49) * kRate, LONGLONG(50) * kRate, 32, TRUE, 49000 - 480, 49000 + 480, 32},  // past 48.7 s
  };
  for (const Case& c : cases) {
    int z = c.spacing;
    LONGLONG first = -1, last = -1;
    const BOOL ok = PlaceSpectrumFrames(c.cursor, c.length, kRate, 31, z, first, last);
    EXPECT_EQ(ok, c.ok) << c.cursor;
    if (!ok || !c.ok) continue;
    EXPECT_EQ(first, c.first) << c.cursor;
    EXPECT_EQ(last, c.last) << c.cursor;
    EXPECT_EQ(z, c.spacingAfter) << c.cursor;
  }
}

TEST_F(Spectrum3DTest, AFileShorterThanTheFramesSaysSoAndCloses)
{
  const std::string path = Path("short.wav");
  WriteSignal(path, 2, kRate, kRate / 50, [](int i, int) { return 1000.0 * (i % 7); });
  ASSERT_NE(StartOn(path), nullptr);
  COrvaMessageBoxScript boxes;
  SendCommand(40070);
  OrvaRunUntilIdle();
  EXPECT_EQ(boxes.LastText(), "File is too short.");
  EXPECT_EQ(CSpectrum3DDialog::FindOpen(), nullptr);
  EXPECT_EQ(OrvaFindDialog(279), nullptr);
}

TEST_F(Spectrum3DTest, SettingsAreSavedReadBackAtTheNextOpeningAndCheckedField)
{
  const std::string path = Path("tone.wav");
  WriteSignal(path, 2, kRate, 4 * kRate,
              [](int i, int c) { return 4000 * std::sin(2 * kPi * (c ? 700 : 1500) * double(i) / kRate); });
  CWaveWnd* pWave = StartOn(path);
  ASSERT_NE(pWave, nullptr);
  pWave->SetCursor(2 * kRate, CursorMove::redraw | CursorMove::ensureVisible);
  CSpectrum3DDialog* pView = OpenView();
  ASSERT_NE(pView, nullptr);

  // The frames spin keeps the count odd within 15..61; Save writes the file, Cancel keeps the view.
  std::vector<std::string> spun;
  COrvaMessageBoxScript boxes;
  CDialogScript script;
  script.Then(11054, [&](HWND hDlg) {
    auto spin = [&](const char* start, int delta) {
      CDialogScript::SetText(hDlg, 1058, start);
      NMUPDOWN nm = {};
      nm.hdr.hwndFrom = ::GetDlgItem(hDlg, 1133);
      nm.hdr.idFrom = 1133;
      nm.hdr.code = UDN_DELTAPOS;
      nm.iDelta = delta;
      ::SendMessageA(hDlg, WM_NOTIFY, 1133, LPARAM(&nm));
      spun.push_back(CDialogScript::GetText(hDlg, 1058));
    };
    spin("20", 1);
    spin("61", 1);
    spin("15", -1);
    CDialogScript::SetText(hDlg, 1058, "21");
    CDialogScript::SetText(hDlg, 1148, "20");
    SavePicture("spectrum-settings.png");
    CDialogScript::Press(hDlg, 3);
    CDialogScript::Press(hDlg, IDCANCEL);
  });
  ::SendMessageA(::GetDlgItem(pView->m_hWnd, 1045), BM_CLICK, 0, 0);
  OrvaRunUntilIdle();
  ASSERT_TRUE(script.Finished());
  EXPECT_EQ(spun, (std::vector<std::string>{"23", "61", "15"}));
  EXPECT_EQ(boxes.LastText(), "Settings saved succesfully.");
  EXPECT_EQ(pView->GetGraph().GetRows(), 31);  // saving does not apply

  const std::string svs = (dir / "home" / "orvawin.svs").string();
  std::ifstream in(svs, std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 1068u);
  EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 8),
            (std::vector<unsigned char>{1, 0, 0, 0, 21, 0, 0, 0}));
  EXPECT_EQ(bytes[40], 20);

  // The next run's first opening takes it.
  pView->DestroyWindow();
  OrvaRunUntilIdle();
  SpectrumViewState() = CSpectrumViewState();
  pView = OpenView();
  ASSERT_NE(pView, nullptr);
  EXPECT_EQ(pView->GetGraph().GetRows(), 21);
  EXPECT_EQ(pView->GetSpacing(), 20);
  pView->DestroyWindow();
  OrvaRunUntilIdle();

  // A crafted file is taken only when every field is in range.
  struct Bad {
    int offset, value;
  } bad[] = {{40, 0}, {4, 20}, {4, 63}, {28, 5}, {16, 7}, {20, -1}, {44, 2}, {40, 1001}};
  for (const Bad& b : bad) {
    std::vector<unsigned char> crafted = bytes;
    for (int k = 0; k < 4; ++k)
      crafted[size_t(b.offset + k)] = static_cast<unsigned char>(unsigned(b.value) >> (8 * k));
    std::ofstream(svs, std::ios::binary)
      .write(reinterpret_cast<const char*>(crafted.data()), std::streamsize(crafted.size()));
    CSpectrumViewSettings s;
    s.nFrames = 99;
    EXPECT_FALSE(ReadSpectrumSettings(svs.c_str(), s)) << b.offset << " " << b.value;
    EXPECT_EQ(s.nFrames, 99);
  }
  // Spacing 0 at an opening: the view keeps its own values.
  SpectrumViewState() = CSpectrumViewState();
  pView = OpenView();
  ASSERT_NE(pView, nullptr);
  EXPECT_EQ(pView->GetGraph().GetRows(), 31);
  EXPECT_EQ(pView->GetSpacing(), 32);
  // A short file is no settings file either.
  std::ofstream(svs, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 1000);
  CSpectrumViewSettings s;
  EXPECT_FALSE(ReadSpectrumSettings(svs.c_str(), s));
}

TEST_F(Spectrum3DTest, PrintWritesAOnePagePdf)
{
  const std::string path = Path("tone.wav");
  WriteSignal(path, 1, kRate, 2 * kRate,
              [](int i, int) { return 4000 * std::sin(2 * kPi * 2000.0 * i / kRate); });
  ASSERT_NE(StartOn(path), nullptr);
  CSpectrum3DDialog* pView = OpenView();
  ASSERT_NE(pView, nullptr);
  const std::string pdf = Path("view.pdf");
  COrvaCommonDialogScript dialogs;
  dialogs.AnswerPrint(pdf);
  ::SendMessageA(::GetDlgItem(pView->m_hWnd, 1047), BM_CLICK, 0, 0);
  OrvaRunUntilIdle();
  EXPECT_EQ(dialogs.PrintDialogsShown(), 1);
  std::ifstream in(pdf, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(text.size(), 5u);
  EXPECT_EQ(text.substr(0, 5), "%PDF-");
  int pages = 0;
  for (size_t at = text.find("/Type /Page"); at != std::string::npos; at = text.find("/Type /Page", at + 1))
    if (text.compare(at, 12, "/Type /Pages") != 0) ++pages;
  EXPECT_EQ(pages, 1);
}

TEST(IntervalListTest, CoverageRecordsFollowTheirRules)
{
  CIntervalList c;
  EXPECT_TRUE(c.IsVisible(0));
  c.InsertCovered(100);  // top 100
  EXPECT_FALSE(c.IsVisible(50));
  EXPECT_TRUE(c.IsVisible(101));
  c.InsertOpen(60);  // (0, 60) open below the top
  EXPECT_TRUE(c.IsVisible(30));
  EXPECT_FALSE(c.IsVisible(60));
  c.InsertOpen(80);  // (60, 80)
  EXPECT_EQ(c.Intervals(), (std::vector<std::pair<int, int>>{{0, 60}, {60, 80}}));
  c.InsertCovered(70);  // below the top: drops (0, 60) and raises the next one's lo
  EXPECT_EQ(c.Intervals(), (std::vector<std::pair<int, int>>{{70, 80}}));
  EXPECT_FALSE(c.IsVisible(65));
  EXPECT_TRUE(c.IsVisible(75));
  c.InsertCovered(200);  // above the top: a new top, no intervals
  EXPECT_EQ(c.GetTop(), 200);
  EXPECT_TRUE(c.Intervals().empty());
}

}  // namespace
