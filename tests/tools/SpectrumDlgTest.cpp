// The Spectrum dialog through the real program: Toolbox > Spectral analysis > Spectrum on tone files.
#include "tests/tools/SpectrumTestSupport.h"

#include "tools/SpectrumDlg.h"
#include "tools/SpectrumOptions.h"

#include <algorithm>
#include <complex>
#include <random>

namespace {

const int kSpectrumRate = 44100;

int PeakColumn(const CSpectrumPoint* c, int nPoints, int nFrom = 0, int nTo = -1)
{
  if (nTo < 0) nTo = nPoints - 1;
  int best = nFrom;
  for (int i = nFrom; i <= nTo; ++i)
    if (c[i].fShown > c[best].fShown) best = i;
  return best;
}

double ColumnHz(int nColumn, int nPoints)
{
  return double(nColumn) * kSpectrumRate / (2.0 * nPoints);
}

class SpectrumDlgTest : public ToolsTest {
 protected:
  void TearDown() override
  {
    if (CSpectrumDlg* p = CSpectrumDlg::GetOpen()) p->Close();
    OrvaRunUntilIdle();
    KeptSpectrumOptions() = CSpectrumOptions();
    g_nSpectrumCursorColumn = -1;
    CSpectrumGraph::s_bFirstLayout = TRUE;
    ToolsTest::TearDown();
  }
  CSpectrumDlg* OpenSpectrum()
  {
    SendCommand(40042);
    return CSpectrumDlg::GetOpen();
  }
  // A click in the graph at a column, as the user puts the frequency cursor there.
  static void ClickGraph(CSpectrumDlg* pDlg, int nColumn)
  {
    CSpectrumGraph& g = pDlg->GetGraph();
    POINT pt = {g.GetPlotRect().left + nColumn, g.GetPlotRect().top + 20};
    g.ClientToScreen(&pt);
    OrvaClick(pt.x, pt.y);
    OrvaRunUntilIdle();
  }
};

TEST_F(SpectrumDlgTest, FollowsTheCursorAndReadsThePeakFrequency)
{
  // 1 kHz for the first two seconds, 3 kHz after.
  const std::string path = Path("tones.wav");
  WriteSignal(path, 2, kSpectrumRate, 4 * kSpectrumRate, [](int i, int) {
    return 8000 * std::sin(2 * kPi * (i < 2 * kSpectrumRate ? 1000 : 3000) * i / kSpectrumRate);
  });
  CWaveWnd* pWave = StartOn(path);
  ASSERT_NE(pWave, nullptr);
  pWave->SetCursor(kSpectrumRate, CursorMove::redraw | CursorMove::ensureVisible);
  CSpectrumDlg* pDlg = OpenSpectrum();
  ASSERT_NE(pDlg, nullptr);
  HWND hDlg = pDlg->m_hWnd;
  EXPECT_EQ(OrvaDialogTemplateId(hDlg), 11031);
  char caption[256] = {};
  ::GetWindowTextA(hDlg, caption, sizeof caption);
  EXPECT_STREQ(caption, "Spectrum - tones.wav");
  ASSERT_TRUE(pDlg->IsComputed());
  // The graph shows on black.
  CSpectrumGraph& graph = pDlg->GetGraph();
  ASSERT_TRUE(::IsWindowVisible(graph.m_hWnd));
  POINT corner = {graph.GetPlotRect().left + 2, graph.GetPlotRect().bottom - 2};
  graph.ClientToScreen(&corner);
  EXPECT_EQ(OrvaScreenPixel(corner.x, corner.y) & 0xFFFFFF, 0u);
  const double bin = double(kSpectrumRate) / 1024;  // the FFT size of the full form
  for (int curve : {CSpectrumGraph::FFT_LEFT, CSpectrumGraph::AR_LEFT, CSpectrumGraph::AR_RIGHT}) {
    const int peak = PeakColumn(pDlg->Curve(curve), 512);
    EXPECT_NEAR(ColumnHz(peak, 512), 1000.0, bin) << curve;
    // The graph's cursor on the peak: the readout names the frequency.
    ClickGraph(pDlg, peak);
    const double hz = std::atof(CDialogScript::GetText(hDlg, 1076).c_str());
    EXPECT_NEAR(hz, 1000.0, bin) << curve;
  }
  // A right click moves the cursor one column towards it.
  {
    CSpectrumGraph& g = pDlg->GetGraph();
    const int before = g.GetCursorColumn();
    POINT pt = {g.GetPlotRect().left + before + 50, g.GetPlotRect().top + 20};
    g.ClientToScreen(&pt);
    OrvaClick(pt.x, pt.y, VK_RBUTTON);
    OrvaRunUntilIdle();
    EXPECT_EQ(g.GetCursorColumn(), before + 1);
  }
  // The Info box follows a drag inside the plot and keeps its place; the cursor stays.
  {
    CSpectrumGraph& g = pDlg->GetGraph();
    const RECT box = CSpectrumGraph::s_rcInfo;
    const int nCursor = g.GetCursorColumn();
    POINT from = {(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    POINT to = {from.x - 120, from.y + 40};
    g.ClientToScreen(&from);
    g.ClientToScreen(&to);
    OrvaDrag(from.x, from.y, to.x, to.y);
    OrvaRunUntilIdle();
    EXPECT_EQ(CSpectrumGraph::s_rcInfo.left, box.left - 120);
    EXPECT_EQ(CSpectrumGraph::s_rcInfo.top, box.top + 40);
    EXPECT_EQ(g.GetCursorColumn(), nCursor);
  }
  // A click in the wave window in the second part moves the analysis there (Auto is on).
  ClickAtFrame(pWave, 3 * kSpectrumRate);
  ASSERT_EQ(CSpectrumDlg::GetOpen(), pDlg);
  EXPECT_NEAR(ColumnHz(PeakColumn(pDlg->Curve(CSpectrumGraph::FFT_LEFT), 512), 512), 3000.0, bin);
  EXPECT_NEAR(ColumnHz(PeakColumn(pDlg->Curve(CSpectrumGraph::AR_RIGHT), 512), 512), 3000.0, bin);
  SavePicture("spectrum-dialog.png");

  // Opening it again leaves the one dialog.
  SendCommand(40042);
  EXPECT_EQ(CSpectrumDlg::GetOpen(), pDlg);
  // A cursor column one past the points (as the 3-D view's mapping of column 0 gives) reads the last.
  g_nSpectrumCursorColumn = 512;
  pDlg->GetGraph().Redraw();
  EXPECT_NEAR(std::atof(CDialogScript::GetText(hDlg, 1076).c_str()), kSpectrumRate / 2.0, 1.0);
}

TEST_F(SpectrumDlgTest, NormalizeGivesZeroDbAndSilenceReadsTheFloor)
{
  // Mono: a tone, then silence.
  const std::string path = Path("mono.wav");
  WriteSignal(path, 1, kSpectrumRate, 2 * kSpectrumRate, [](int i, int) {
    return i < kSpectrumRate ? 5000 * std::sin(2 * kPi * 1000.0 * i / kSpectrumRate) : 0.0;
  });
  CWaveWnd* pWave = StartOn(path);
  ASSERT_NE(pWave, nullptr);
  pWave->SetCursor(kSpectrumRate / 2, CursorMove::redraw | CursorMove::ensureVisible);
  CSpectrumDlg* pDlg = OpenSpectrum();
  ASSERT_NE(pDlg, nullptr);
  HWND hDlg = pDlg->m_hWnd;
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hDlg, 1090)));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hDlg, 1091)));
  // FFT alone, normalised: the peak is the reference.
  Click(hDlg, 1082);
  ASSERT_FALSE(::IsDlgButtonChecked(hDlg, 1082));
  const CSpectrumPoint* fft = pDlg->Curve(CSpectrumGraph::FFT_LEFT);
  const int peak = PeakColumn(fft, 512);
  EXPECT_FLOAT_EQ(fft[peak].fShown, 1.0f);
  EXPECT_EQ(std::string(CSpectrumGraph::ReadoutText(fft[peak].fShown, 0)), " 0.0");
  // Unchecking FFT as well checks AR again.
  Click(hDlg, 1081);
  EXPECT_TRUE(::IsDlgButtonChecked(hDlg, 1082));
  EXPECT_FALSE(::IsDlgButtonChecked(hDlg, 1081));
  Click(hDlg, 1081);

  // In the silence every value is the floor: finite, and -110.0 dB.
  ClickAtFrame(pWave, kSpectrumRate + kSpectrumRate / 2);
  ASSERT_TRUE(pDlg->IsComputed());
  for (int c : {CSpectrumGraph::FFT_LEFT, CSpectrumGraph::AR_LEFT}) {
    EXPECT_TRUE(pDlg->IsSilent(c));
    for (int i = 0; i < 512; ++i) {
      ASSERT_TRUE(std::isfinite(pDlg->Curve(c)[i].fShown));
      ASSERT_EQ(std::string(CSpectrumGraph::ReadoutText(pDlg->Curve(c)[i].fShown, 0)), "-110.0");
    }
  }
}

// The power of a direct DFT of the frame around the cursor, zero-padded to n, at the graph's points.
std::vector<double> DirectPower(const std::vector<double>& x, int nCursor, int nFrame, int n, int nPoints)
{
  std::vector<double> frame(size_t(n), 0.0);
  const int first = std::max(0, nCursor - nFrame / 2 + 1);
  const int last = std::min<int>(int(x.size()) - 1, nCursor + nFrame / 2);
  for (int i = first; i <= last; ++i) frame[size_t(i - first)] = x[size_t(i)];
  const double g = nFrame < n ? double(n / nFrame) : 1.0;
  std::vector<double> out(static_cast<size_t>(nPoints));
  for (int k = 0; k < nPoints; ++k) {
    std::complex<double> s = 0;
    for (int i = 0; i < n; ++i) s += frame[size_t(i)] * std::polar(1.0, -2 * kPi * k * i / n);
    out[size_t(k)] = g * std::norm(s) / n;
  }
  return out;
}

TEST_F(SpectrumDlgTest, WindowingOffEqualsADirectDft)
{
  std::mt19937 rng(5);
  std::normal_distribution<double> noise(0.0, 30.0);
  std::vector<double> x(static_cast<size_t>(kSpectrumRate));
  for (size_t i = 0; i < x.size(); ++i)
    x[i] = std::round(6000 * std::sin(2 * kPi * 1234.5 * double(i) / kSpectrumRate) + noise(rng));
  const std::string path = Path("noisy.wav");
  WriteSignal(path, 1, kSpectrumRate, kSpectrumRate, [&](int i, int) { return x[size_t(i)]; });
  CWaveWnd* pWave = StartOn(path);
  ASSERT_NE(pWave, nullptr);
  const int nCursor = 20000;
  pWave->SetCursor(nCursor, CursorMove::redraw | CursorMove::ensureVisible);
  CSpectrumDlg* pDlg = OpenSpectrum();
  ASSERT_NE(pDlg, nullptr);
  HWND hDlg = pDlg->m_hWnd;
  Click(hDlg, 1082);  // AR off
  Click(hDlg, 1083);  // Windowing off
  Click(hDlg, 1085);  // Normalize off: values over the fixed reference
  ASSERT_FALSE(::IsDlgButtonChecked(hDlg, 1083));
  const double ref = std::pow(10.0, 11.1);
  // 1024 fills the transform; 512 is zero-padded to it and takes the gain 2.
  for (int index : {3, 2}) {
    SelectCombo(hDlg, 1075, index);
    const int nFrame = SpectrumFrameLength(index);
    const std::vector<double> direct = DirectPower(x, nCursor, nFrame, 1024, 512);
    const CSpectrumPoint* fft = pDlg->Curve(CSpectrumGraph::FFT_LEFT);
    int nCompared = 0;
    for (int i = 0; i < 512; ++i) {
      const double db = 10 * std::log10(double(fft[i].fShown));
      if (db <= -80) continue;
      ++nCompared;
      EXPECT_NEAR(db, 10 * std::log10(direct[size_t(i)] / ref), 0.1) << "frame " << nFrame << " point " << i;
    }
    EXPECT_GT(nCompared, 400);
  }
}

TEST_F(SpectrumDlgTest, BlockAveragingShowsBothTones)
{
  // Stereo: 1 kHz for a second, then 5 kHz; a block over both is averaged.
  const std::string path = Path("two.wav");
  WriteSignal(path, 2, kSpectrumRate, 2 * kSpectrumRate, [](int i, int) {
    return 6000 * std::sin(2 * kPi * (i < kSpectrumRate ? 1000 : 5000) * i / kSpectrumRate);
  });
  CWaveWnd* pWave = StartOn(path);
  ASSERT_NE(pWave, nullptr);
  CSpectrumDlg* pDlg = OpenSpectrum();
  ASSERT_NE(pDlg, nullptr);
  HWND hDlg = pDlg->m_hWnd;
  Click(hDlg, 1087);  // Auto off
  pWave->SetBlock(kSpectrumRate / 2, kSpectrumRate + kSpectrumRate / 2, Redraw::yes);
  OrvaRunUntilIdle();
  Click(hDlg, 2);  // Update
  ASSERT_TRUE(pDlg->IsComputed());
  const double bin = double(kSpectrumRate) / 1024;
  for (int c = 0; c < 4; ++c) {
    const CSpectrumPoint* p = pDlg->Curve(c);
    const int low = PeakColumn(p, 512, 0, 60), high = PeakColumn(p, 512, 80, 511);
    EXPECT_NEAR(ColumnHz(low, 512), 1000.0, bin) << c;
    EXPECT_NEAR(ColumnHz(high, 512), 5000.0, bin) << c;
    // Both peaks stand out: within 6 dB of each other and far above the floor between them.
    EXPECT_LT(std::fabs(10 * std::log10(p[low].fRaw / p[high].fRaw)), 6.0) << c;
    EXPECT_GT(10 * std::log10(p[low].fRaw / p[70].fRaw), 20.0) << c;
  }
}

// With Auto off, a block of two whole frames and a remainder averages the two frames from the block
// start; a block shorter than a frame is the one frame at its middle.
TEST_F(SpectrumDlgTest, ABlockAveragesItsWholeFramesAndAShortBlockIsItsMiddleFrame)
{
  std::mt19937 rng(7);
  std::normal_distribution<double> noise(0.0, 2000.0);
  std::vector<double> x(static_cast<size_t>(kSpectrumRate));
  for (size_t i = 0; i < x.size(); ++i)
    x[i] = std::round(3000 * std::sin(2 * kPi * (i < 10600 ? 700.0 : 3100.0) * double(i) / kSpectrumRate) +
                      noise(rng));
  const std::string path = Path("blocks.wav");
  WriteSignal(path, 1, kSpectrumRate, kSpectrumRate, [&](int i, int) { return x[size_t(i)]; });
  CWaveWnd* pWave = StartOn(path);
  ASSERT_NE(pWave, nullptr);
  CSpectrumDlg* pDlg = OpenSpectrum();
  ASSERT_NE(pDlg, nullptr);
  HWND hDlg = pDlg->m_hWnd;
  for (int id : {1087, 1082, 1083, 1085}) Click(hDlg, id);  // Auto, AR, Windowing, Normalize off
  SelectCombo(hDlg, 1075, 2);                               // frames of 512
  const double ref = std::pow(10.0, 11.1);
  struct Case {
    int s, e;
    std::vector<int> centres;  // of the frames averaged
  } cases[] = {
    {10000, 10000 + 2 * 512 + 99, {10000 + 255, 10512 + 255}},
    {10000, 10299, {10149}},
  };
  for (const Case& c : cases) {
    ClickAtFrame(pWave, c.s);  // a click leaves the curves stale, so that Update recomputes them
    pWave->SetBlock(c.s, c.e, Redraw::yes);
    OrvaRunUntilIdle();
    Click(hDlg, 2);  // Update
    ASSERT_TRUE(pDlg->IsComputed());
    std::vector<double> want(512, 0.0);
    for (int centre : c.centres) {
      const std::vector<double> one = DirectPower(x, centre, 512, 1024, 512);
      for (int i = 0; i < 512; ++i) want[size_t(i)] += one[size_t(i)] / double(c.centres.size());
    }
    const CSpectrumPoint* fft = pDlg->Curve(CSpectrumGraph::FFT_LEFT);
    for (int i = 0; i < 512; ++i)
      ASSERT_NEAR(10 * std::log10(double(fft[i].fShown)), 10 * std::log10(want[size_t(i)] / ref), 0.1)
        << c.e << " point " << i;
  }
}

TEST_F(SpectrumDlgTest, UpdateWithAutoOffRecomputesOnlyTheStaleMethod)
{
  const std::string path = Path("tones.wav");
  WriteSignal(path, 2, kSpectrumRate, 2 * kSpectrumRate, [](int i, int) {
    return 8000 * std::sin(2 * kPi * (i < kSpectrumRate ? 1000 : 4000) * i / kSpectrumRate);
  });
  CWaveWnd* pWave = StartOn(path);
  ASSERT_NE(pWave, nullptr);
  pWave->SetCursor(kSpectrumRate / 2, CursorMove::redraw | CursorMove::ensureVisible);
  CSpectrumDlg* pDlg = OpenSpectrum();
  ASSERT_NE(pDlg, nullptr);
  HWND hDlg = pDlg->m_hWnd;
  Click(hDlg, 1087);  // Auto off
  // The cursor moves to the 4 kHz part without a computation; a new FFT frame length makes FFT stale.
  ClickAtFrame(pWave, kSpectrumRate + kSpectrumRate / 2);
  EXPECT_NEAR(ColumnHz(PeakColumn(pDlg->Curve(CSpectrumGraph::FFT_LEFT), 512), 512), 1000.0, 44.0);
  SelectCombo(hDlg, 1075, 4);
  Click(hDlg, 2);  // Update: the cursor moved, so both methods are stale and both follow it
  EXPECT_NEAR(ColumnHz(PeakColumn(pDlg->Curve(CSpectrumGraph::FFT_LEFT), 512), 512), 4000.0, 44.0);
  EXPECT_NEAR(ColumnHz(PeakColumn(pDlg->Curve(CSpectrumGraph::AR_LEFT), 512), 512), 4000.0, 44.0);
  // Back at 1 kHz with both methods fresh; then a block over the 4 kHz part and a new AR frame: Update
  // reads the block and recomputes AR alone (over the block), while the FFT curve keeps its raw values
  // (1 kHz at the cursor) and is only referenced again.
  pWave->SetCursor(kSpectrumRate / 2, CursorMove::redraw | CursorMove::ensureVisible);
  Click(hDlg, 2);
  ASSERT_NEAR(ColumnHz(PeakColumn(pDlg->Curve(CSpectrumGraph::FFT_LEFT), 512), 512), 1000.0, 44.0);
  const std::vector<CSpectrumPoint> fftBefore(pDlg->Curve(CSpectrumGraph::FFT_LEFT),
                                              pDlg->Curve(CSpectrumGraph::FFT_LEFT) + 512);
  pWave->SetBlock(kSpectrumRate + 1000, kSpectrumRate + 9000, Redraw::yes);
  SelectCombo(hDlg, 1086, 2);  // AR stale only
  Click(hDlg, 2);
  const CSpectrumPoint* fft = pDlg->Curve(CSpectrumGraph::FFT_LEFT);
  for (int i = 0; i < 512; ++i) ASSERT_EQ(fft[i].fRaw, fftBefore[size_t(i)].fRaw) << i;
  EXPECT_NEAR(ColumnHz(PeakColumn(pDlg->Curve(CSpectrumGraph::AR_LEFT), 512), 512), 4000.0, 44.0);
  // One reference for both curves of the channel: the larger of the two methods' maxima.
  const float ref = pDlg->GetWorkingReference(0);
  for (int c : {CSpectrumGraph::FFT_LEFT, CSpectrumGraph::AR_LEFT})
    for (int i = 0; i < 512; i += 37) EXPECT_FLOAT_EQ(pDlg->Curve(c)[i].fShown, pDlg->Curve(c)[i].fRaw / ref);
}

TEST_F(SpectrumDlgTest, TheChannelBoxesSwitchTheWaveWindowsViewAndTheCaption)
{
  const std::string path = Path("st.wav");
  WriteSignal(path, 2, kSpectrumRate, kSpectrumRate,
              [](int i, int c) { return 5000 * std::sin(2 * kPi * (c ? 3000 : 1000) * i / kSpectrumRate); });
  CWaveWnd* pWave = StartOn(path);
  ASSERT_NE(pWave, nullptr);
  CSpectrumDlg* pDlg = OpenSpectrum();
  ASSERT_NE(pDlg, nullptr);
  HWND hDlg = pDlg->m_hWnd;
  char caption[256];
  Click(hDlg, 1090);  // Left off: the right channel alone
  EXPECT_EQ(pWave->GetChannelView(), 1);
  EXPECT_FALSE(::IsDlgButtonChecked(hDlg, 1090));
  EXPECT_TRUE(::IsDlgButtonChecked(hDlg, 1091));
  ::GetWindowTextA(hDlg, caption, sizeof caption);
  EXPECT_STREQ(caption, "Spectrum - st.wav [Right]");
  Click(hDlg, 1090);
  EXPECT_EQ(pWave->GetChannelView(), 0);
  ::GetWindowTextA(hDlg, caption, sizeof caption);
  EXPECT_STREQ(caption, "Spectrum - st.wav");
  // The window's own toggle reaches the dialog too.
  SendCommand(ID_VIEW_LEFT_CHANNEL);
  EXPECT_TRUE(::IsDlgButtonChecked(hDlg, 1090));
  EXPECT_FALSE(::IsDlgButtonChecked(hDlg, 1091));
}

TEST_F(SpectrumDlgTest, ClosingTheLastWaveWindowLeavesTheDialogUnbound)
{
  const std::string path = Path("tone.wav");
  WriteSignal(path, 1, kSpectrumRate, kSpectrumRate,
              [](int i, int) { return 8000 * std::sin(2 * kPi * 1000.0 * i / kSpectrumRate); });
  CWaveWnd* pWave = StartOn(path);
  ASSERT_NE(pWave, nullptr);
  CSpectrumDlg* pDlg = OpenSpectrum();
  ASSERT_NE(pDlg, nullptr);
  HWND hDlg = pDlg->m_hWnd;
  COrvaMessageBoxScript boxes;
  pWave->SendMessage(WM_CLOSE);
  OrvaRunUntilIdle();
  ASSERT_EQ(Frame()->MDIGetActive(), nullptr);
  ASSERT_EQ(CSpectrumDlg::GetOpen(), pDlg);
  EXPECT_EQ(pDlg->GetWave(), nullptr);
  // Only the black background; the options do nothing until a wave window comes back.
  CSpectrumGraph& g = pDlg->GetGraph();
  CRect rc;
  g.GetWindowRect(&rc);
  int nLit = 0;
  for (int y = rc.top; y < rc.bottom; y += 3)
    for (int x = rc.left; x < rc.right; x += 3) nLit += (OrvaScreenPixel(x, y) & 0xFFFFFF) != 0;
  EXPECT_EQ(nLit, 0);
  Click(hDlg, 2);
  Click(hDlg, 1077);
  SelectCombo(hDlg, 1075, 0);
  EXPECT_EQ(pDlg->GetOptions().nScale, 0);
  EXPECT_EQ(pDlg->GetOptions().nFFTFrameIndex, 3);
  // A wave window opened again binds it.
  Frame()->OpenFile(path.c_str(), FALSE);
  OrvaRunUntilIdle();
  EXPECT_NE(pDlg->GetWave(), nullptr);
}

TEST_F(SpectrumDlgTest, MinimiseAndMaximiseSwitchTheFormAndKeepTheOptions)
{
  const std::string path = Path("tone.wav");
  WriteSignal(path, 2, kSpectrumRate, kSpectrumRate,
              [](int i, int) { return 8000 * std::sin(2 * kPi * 1000.0 * i / kSpectrumRate); });
  ASSERT_NE(StartOn(path), nullptr);
  CSpectrumDlg* pDlg = OpenSpectrum();
  ASSERT_NE(pDlg, nullptr);
  HWND hDlg = pDlg->m_hWnd;
  SelectCombo(hDlg, 1075, 2);
  Click(hDlg, 1082);  // AR off
  Click(hDlg, 1077);  // linear
  ::SendMessageA(hDlg, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  OrvaRunUntilIdle();
  EXPECT_FALSE(::IsWindow(hDlg));
  HWND hCompact = OrvaFindDialog(11035);
  ASSERT_NE(hCompact, nullptr);
  ASSERT_NE(CSpectrumDlg::GetOpen(), nullptr);
  EXPECT_EQ(CSpectrumDlg::GetOpen()->GetPoints(), 128);
  EXPECT_TRUE(CSpectrumDlg::GetOpen()->IsComputed());
  EXPECT_TRUE(::IsDlgButtonChecked(hCompact, 1087));
  // Light grey pixels in the open dialog's graph: the cursor line and the Info box's frame.
  auto grey = [] {
    RECT rc;
    ::GetWindowRect(CSpectrumDlg::GetOpen()->GetGraph().m_hWnd, &rc);
    int n = 0;
    for (int y = rc.top + 1; y < rc.bottom - 1; ++y)
      for (int x = rc.left + 1; x < rc.right - 1; ++x) n += (OrvaScreenPixel(x, y) & 0xFFFFFF) == 0xC0C0C0;
    return n;
  };
  {
    // The compact graph has neither, and a click moves nothing.
    CSpectrumGraph& g = CSpectrumDlg::GetOpen()->GetGraph();
    const int nColumn = g_nSpectrumCursorColumn;
    POINT pt = {g.GetPlotRect().left + 20, g.GetPlotRect().top + 10};
    g.ClientToScreen(&pt);
    OrvaClick(pt.x, pt.y);
    OrvaRunUntilIdle();
    EXPECT_EQ(g_nSpectrumCursorColumn, nColumn);
    EXPECT_EQ(grey(), 0);
  }
  ::SendMessageA(hCompact, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  OrvaRunUntilIdle();
  EXPECT_FALSE(::IsWindow(hCompact));
  HWND hFull = OrvaFindDialog(11031);
  ASSERT_NE(hFull, nullptr);
  EXPECT_EQ(::SendDlgItemMessageA(hFull, 1075, CB_GETCURSEL, 0, 0), 2);
  EXPECT_FALSE(::IsDlgButtonChecked(hFull, 1082));
  EXPECT_TRUE(::IsDlgButtonChecked(hFull, 1081));
  EXPECT_TRUE(::IsDlgButtonChecked(hFull, 1077));
  EXPECT_GT(grey(), 0);
}

}  // namespace

// Heights of a plot from 10 to 110: values far out of range (a curve gone wild after an edit) are
// drawn at the plot's edge, or just below it.
TEST(SpectrumGraphPointY, HugeValuesStayAtThePlotsEdge)
{
  const struct {
    float v;
    int nScale;
    int y;
  } cases[] = {
    {0.5f, 1, 60},    {1.0f, 1, 10},   {0.0f, 1, 110}, {4e11f, 1, 10},
    {-4e11f, 1, 111}, {NAN, 1, 111},   {1.0f, 0, 10},  {1e-3f, 0, 10 + 30 * 100 / 70},
    {1e30f, 0, 10},   {1e-9f, 0, 111}, {NAN, 0, 111},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.v << " scale " << c.nScale);
    EXPECT_EQ(CSpectrumGraph::PointY(c.v, c.nScale, 10, 110, -70.0, 1e-7), c.y);
  }
}
