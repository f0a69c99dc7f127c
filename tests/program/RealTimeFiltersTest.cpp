// Restore > Real-time from a file into a file through the hum and notch tools, their pages set as a
// user sets them: the tones the page names are taken out, the others pass, and the settings are
// there again when the dialog comes back.
#include "ProgramTestSupport.h"
#include "RealTimeScript.h"

#include "resources/resource.h"
#include "tests/support/SliderDrag.h"
#include "tests/support/ToneLevel.h"

#include <cmath>
#include <cstring>

using namespace program_test;

namespace {

const int kCombPage = 377, kNotchPage = 11113, kEqualizerPage = 11118, kLowPassPage = 11114,
          kBandStopPage = 11116;

class RealTimeFiltersTest : public ProgramTest {
 protected:
  // Tones of 4000 each at the frequencies, two seconds in one mono file opened beside another window.
  void OpenTones(const std::vector<double>& tones, int nRate = 44100)
  {
    m_nRate = nRate;
    WriteWav(Path("OTHER.WAV"), 1, 3000);
    WriteWav(Path("TONES.WAV"), 1, 16, nRate, 2 * nRate, [&](int f, int) {
      double v = 0;
      for (double hz : tones) v += 4000 * std::sin(2 * M_PI * hz * f / nRate);
      return int(std::lround(v));
    });
    ASSERT_NE(Open(Path("OTHER.WAV")), nullptr);
    CWaveWnd* pSource = Open(Path("TONES.WAV"));
    ASSERT_NE(pSource, nullptr);
    Frame()->SetSourceWnd(pSource);
  }
  // Restore > Real-time: the source file as the input, result.wav as the output, the tool chosen
  // from its list, its page given to edit, then the run; the page's texts (read when it came up)
  // are kept in shown.
  void Run(int nTool, int nPage, const std::function<void(HWND)>& edit)
  {
    std::filesystem::remove(Path("result.wav"));
    CDialogScript script;
    script.Then(IDD_REALTIME, [&](HWND hDlg) { ChooseFileToFileTool(hDlg, nTool); });
    script.Then(nPage, [&](HWND hPage) {
      shown.clear();
      for (int nID : {1356, 1361, 1363, 1031, 2001, 2009, 2010, 2011, 1229, 1248, 1231})
        shown[nID] = CDialogScript::GetText(hPage, nID);
      for (int nID : {1359, 1365, 1366}) shown[nID] = ::IsDlgButtonChecked(hPage, nID) ? "x" : "";
      edit(hPage);
    });
    script.Then(IDD_REALTIME, [&](HWND hDlg) {
      for (int nID : {int(IDC_RT_START), IDOK}) ::SendDlgItemMessageA(hDlg, nID, BM_CLICK, 0, 0);
    });
    COrvaMessageBoxScript boxes;
    ASSERT_GE(ChooseCommand(ID_RESTORE_REAL_TIME, FALSE, FALSE), 0);
    EXPECT_TRUE(script.Finished());
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
    result = DataOf(Path("result.wav"));
    ASSERT_EQ(result.size(), size_t(4 * m_nRate));
  }
  // The level of a tone in the result's second half (the first is left to the filters' settling)
  // against its 4000 in the source, in dB.
  double Gain(double hz)
  {
    std::vector<int16_t> s(result.size() / 2);
    std::memcpy(s.data(), result.data(), 2 * s.size());
    return 20 * std::log10(ToneLevel(s, hz, m_nRate, s.size() / 2, s.size()) / 4000);
  }

  std::map<int, std::string> shown;
  std::vector<uint8_t> result;
  int m_nRate = 44100;
};

// DeHum's comb page at 50 Hz, three notches: the odd set takes out 50, 150 and 250 Hz and keeps
// 100 Hz and 350 Hz (the fourth odd harmonic); the set "All" takes out 50, 100 and 150 Hz and keeps
// 250 Hz. The page comes back with what was typed.
TEST_F(RealTimeFiltersTest, DeHumTakesOutTheHarmonicsItsPageNames)
{
  StartEmpty();
  OpenTones({50, 100, 150, 250, 350});
  const std::string source = std::to_string(HashOf(Path("TONES.WAV")));
  Run(kDeHum, kCombPage, [](HWND hPage) {
    CDialogScript::SetText(hPage, 1356, "50");
    CDialogScript::SetText(hPage, 1363, "3");
    ::SendDlgItemMessageA(hPage, 1359, BM_CLICK, 0, 0);
  });
  for (double hz : {50, 150, 250}) EXPECT_LT(Gain(hz), -20) << hz;
  for (double hz : {100, 350}) EXPECT_NEAR(Gain(hz), 0, 1) << hz;

  Run(kDeHum, kCombPage, [](HWND hPage) { ::SendDlgItemMessageA(hPage, 1366, BM_CLICK, 0, 0); });
  EXPECT_EQ(shown[1356], "50");
  EXPECT_EQ(shown[1363], "3");
  EXPECT_EQ(shown[1359], "x");
  for (double hz : {50, 100, 150}) EXPECT_LT(Gain(hz), -20) << hz;
  for (double hz : {250, 350}) EXPECT_NEAR(Gain(hz), 0, 1) << hz;
  EXPECT_EQ(std::to_string(HashOf(Path("TONES.WAV"))), source);
}

// The notch tool at 1000 Hz with a 3-dB band of 10 Hz takes out its tone and keeps one at 1500 Hz;
// a frequency below 20 Hz is refused by the page, which keeps the last one it took.
TEST_F(RealTimeFiltersTest, NotchTakesOutItsFrequencyAndKeepsTheLastValidOne)
{
  StartEmpty();
  OpenTones({1000, 1500});
  Run(kNotch, kNotchPage, [](HWND hPage) {
    CDialogScript::SetText(hPage, 1356, "1000");
    CDialogScript::SetText(hPage, 1031, "10");
  });
  EXPECT_LT(Gain(1000), -20);
  EXPECT_NEAR(Gain(1500), 0, 1);

  Run(kNotch, kNotchPage, [](HWND hPage) { CDialogScript::SetText(hPage, 1356, "10"); });
  EXPECT_EQ(shown[1356], "1000");
  EXPECT_EQ(shown[1031], "10");
  EXPECT_LT(Gain(1000), -20);
  EXPECT_NEAR(Gain(1500), 0, 1);
}

// On the comb filter page the harmonic radios show whole beside the "Hz" and "%" labels: each has its
// white circle. The notch page's arrows step its frequency the way they point, by hundreds.
TEST_F(RealTimeFiltersTest, HumAndNotchPagesShowTheirRadiosAndStepUpwardsWithTheUpperArrow)
{
  StartEmpty();
  OpenTones({1000});
  std::vector<BOOL> circles;
  Run(kDeHum, kCombPage, [&](HWND hPage) {
    Pump();
    for (int nID : {1359, 1365, 1366}) {
      RECT rc;
      ::GetWindowRect(::GetDlgItem(hPage, nID), &rc);
      BOOL bWhite = FALSE;
      for (LONG y = rc.top; y < rc.bottom; ++y)
        for (LONG x = rc.left; x < rc.left + 12; ++x) bWhite = bWhite || OrvaScreenPixel(x, y) == 0xFFFFFF;
      circles.push_back(bWhite);
    }
  });
  EXPECT_EQ(circles, (std::vector<BOOL>{TRUE, TRUE, TRUE}));

  std::vector<std::string> steps;
  Run(kNotch, kNotchPage, [&](HWND hPage) {
    CDialogScript::SetText(hPage, 1356, "60");
    HWND hSpin = ::GetDlgItem(hPage, 1360);
    for (BOOL bUp : {TRUE, TRUE, FALSE}) {
      ClickSpinArrow(hSpin, bUp);
      Pump();
      steps.push_back(CDialogScript::GetText(hPage, 1356));
    }
  });
  EXPECT_EQ(steps, (std::vector<std::string>{"100", "200", "100"}));
}

}  // namespace

// The equalizer on a 22050 Hz file lays out nine bands (31.5 to 8000 Hz, the tenth hidden), and the
// gain slider dragged to -6 shows a gain of 6 dB that the run gives the tones.
TEST_F(RealTimeFiltersTest, EqualizerLaysOutBandsByTheFileRateAndRunsWhatIsDragged)
{
  StartEmpty();
  OpenTones({250, 4000}, 22050);
  Run(kEqualizer, kEqualizerPage, [&](HWND hPage) {
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(hPage, 109)));
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(hPage, 110)));
    DragSlider(hPage, 211, -6);
    shown[2011] = CDialogScript::GetText(hPage, 2011);
  });
  EXPECT_EQ(shown[2001], "31.5");
  EXPECT_EQ(shown[2009], "8000");
  EXPECT_EQ(shown[2010], "");
  EXPECT_EQ(shown[2011], "6");
  for (double hz : {250, 4000}) EXPECT_NEAR(Gain(hz), 6.02, 0.2) << hz;
}

// The low-pass page at 22050 Hz with 80 dB per octave: 2000 Hz keeps a tone of 500 Hz and takes out
// one of 6000 Hz; 11025 Hz (half the rate) is taken and passes every tone; 11026 is refused and the
// page keeps 11025. The band-stop page from 1000 to 2000 Hz at 80 dB per octave takes out 1400 Hz
// and keeps 500 and 6000 Hz.
TEST_F(RealTimeFiltersTest, FilterPagesRunTheBandsTheyTakeAndRefuseCutoffsAboveHalfTheRate)
{
  StartEmpty();
  OpenTones({500, 1400, 6000}, 22050);
  const std::string source = std::to_string(HashOf(Path("TONES.WAV")));
  auto lowPass = [&](const char* cutoff) {
    Run(kLowPass, kLowPassPage, [&](HWND hPage) {
      CDialogScript::SetText(hPage, 1229, cutoff);
      ::SendDlgItemMessageA(hPage, 1227, CB_SETCURSEL, 2, 0);
      ::SendMessageA(hPage, WM_COMMAND, MAKEWPARAM(1227, CBN_SELCHANGE), LPARAM(::GetDlgItem(hPage, 1227)));
    });
  };
  lowPass("2000");
  EXPECT_NEAR(Gain(500), 0, 1);
  EXPECT_LT(Gain(6000), -40);
  lowPass("11025");
  EXPECT_EQ(shown[1229], "2000");
  for (double hz : {500, 1400, 6000}) EXPECT_NEAR(Gain(hz), 0, 1) << hz;
  lowPass("11026");
  EXPECT_EQ(shown[1229], "11025");
  for (double hz : {500, 1400, 6000}) EXPECT_NEAR(Gain(hz), 0, 1) << hz;

  Run(kBandStop, kBandStopPage, [](HWND hPage) {
    CDialogScript::SetText(hPage, 1248, "1000");
    CDialogScript::SetText(hPage, 1231, "2000");
    ::SendDlgItemMessageA(hPage, 1250, CB_SETCURSEL, 2, 0);
    ::SendMessageA(hPage, WM_COMMAND, MAKEWPARAM(1250, CBN_SELCHANGE), LPARAM(::GetDlgItem(hPage, 1250)));
  });
  EXPECT_LT(Gain(1400), -20);
  for (double hz : {500, 6000}) EXPECT_NEAR(Gain(hz), 0, 1) << hz;
  EXPECT_EQ(std::to_string(HashOf(Path("TONES.WAV"))), source);
}
