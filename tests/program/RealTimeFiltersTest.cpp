// Restore > Real-time from a file into a file through the hum and notch tools, their pages set as a
// user sets them: the tones the page names are taken out, the others pass, and the settings are
// there again when the dialog comes back.
#include "ProgramTestSupport.h"

#include "dialogs/plugins/RealTimeDlg.h"
#include "resources/resource.h"

#include <cmath>

using namespace program_test;

namespace {

const int kRate = 44100, kFrames = 2 * 44100;
const int kDeHum = 4, kNotch = 9;  // "None" comes first
const int kCombPage = 377, kNotchPage = 11113;

// The amplitude of a frequency in the second half of a mono 16-bit data chunk (its start is left
// to the filters' settling).
double AmplitudeAt(const std::vector<uint8_t>& data, double hz)
{
  const size_t n = data.size() / 2, first = n / 2;
  double re = 0, im = 0;
  for (size_t i = first; i < n; ++i) {
    const double v = int16_t(data[2 * i] | (data[2 * i + 1] << 8));
    const double w = 2 * M_PI * hz * double(i) / kRate;
    re += v * std::cos(w);
    im += v * std::sin(w);
  }
  return 2 * std::hypot(re, im) / double(n - first);
}

class RealTimeFiltersTest : public ProgramTest {
 protected:
  // Tones of 4000 each at the frequencies, in one mono file opened beside another window.
  void OpenTones(const std::vector<double>& tones)
  {
    WriteWav(Path("OTHER.WAV"), 1, 3000);
    WriteWav(Path("TONES.WAV"), 1, 16, kRate, kFrames, [&](int f, int) {
      double v = 0;
      for (double hz : tones) v += 4000 * std::sin(2 * M_PI * hz * f / kRate);
      return int(std::lround(v));
    });
    ASSERT_NE(Open(Path("OTHER.WAV")), nullptr);
    CWaveWnd* pSource = Open(Path("TONES.WAV"));
    ASSERT_NE(pSource, nullptr);
    Frame()->SetSourceWnd(pSource);
  }
  // Restore > Real-time: the tool chosen from its list, its page given to edit, then the source
  // file run into result.wav; the page's texts (read when it came up) are kept in shown.
  void Run(int nTool, int nPage, const std::function<void(HWND)>& edit)
  {
    std::filesystem::remove(Path("result.wav"));
    CDialogScript script;
    script.Then(IDD_REALTIME, [&](HWND hDlg) {
      ::SendDlgItemMessageA(hDlg, IDC_RT_TOOL, CB_SETCURSEL, nTool, 0);
      ::SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDC_RT_TOOL, CBN_SELCHANGE),
                     LPARAM(::GetDlgItem(hDlg, IDC_RT_TOOL)));
    });
    script.Then(nPage, [&](HWND hPage) {
      shown.clear();
      for (int nID : {1356, 1361, 1363, 1031}) shown[nID] = CDialogScript::GetText(hPage, nID);
      for (int nID : {1359, 1365, 1366}) shown[nID] = ::IsDlgButtonChecked(hPage, nID) ? "x" : "";
      edit(hPage);
    });
    script.Then(IDD_REALTIME, [&](HWND hDlg) {
      for (int nID : {int(IDC_RT_IN_FILE), int(IDC_RT_OUT_FILE), int(IDC_RT_START), IDOK})
        ::SendDlgItemMessageA(hDlg, nID, BM_CLICK, 0, 0);
    });
    COrvaMessageBoxScript boxes;
    ASSERT_GE(ChooseCommand(ID_RESTORE_REAL_TIME, FALSE, FALSE), 0);
    EXPECT_TRUE(script.Finished());
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
    result = DataOf(Path("result.wav"));
    ASSERT_EQ(result.size(), size_t(2 * kFrames));
  }
  // The level of a tone in the result against its 4000 in the source, in dB.
  double Gain(double hz) { return 20 * std::log10(AmplitudeAt(result, hz) / 4000); }

  std::map<int, std::string> shown;
  std::vector<uint8_t> result;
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

}  // namespace
