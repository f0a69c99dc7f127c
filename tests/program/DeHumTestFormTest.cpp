// Test > DeHum chosen from the menu with two windows open: what Apply's result spectrum and Play
// result compute from the start of a file with a steady hum.
#include "ProgramTestSupport.h"

#include "dialogs/restore/DeHumDlg.h"
#include "core/ProcessRunner.h"
#include "processors/NotcherSoundProcessor.h"
#include "platform/user/MessageBox.h"
#include "resources/resource.h"
#include "tests/support/ToneLevel.h"

#include <cmath>
#include <cstring>

using namespace program_test;

namespace {

class DeHumTestFormTest : public ProgramTest {};

const int kHumRate = 22050;
const double kHum[3][3] = {{50, 3000, 0}, {150, 2000, 1}, {250, 1500, 2}};  // hertz, amplitude, phase

// The loudest point of a curve within two points of a frequency (curves span 0 to nMax Hz).
double PeakNear(CGraphCurve* pCurve, double dHz, int nMax)
{
  const int n = int(std::lround(dHz * double(CDeHumDlg::POINTS) / nMax));
  double dPeak = -1e30;
  for (int i = std::max(0, n - 2); i <= n + 2 && i < pCurve->GetCount(); ++i)
    dPeak = std::max(dPeak, pCurve->GetValue(i));
  return dPeak;
}

// Cursor at the file's first frame, 50 Hz with its third and fifth harmonics under two tones: the
// result spectrum (curve 4 against the source's curve 0) holds the hum far down, and Play result
// plays what the DeHum run writes for the same comb, hum-free from its first 100 ms; neither file
// changes.
TEST_F(DeHumTestFormTest, ResultSpectrumAndAuditionAreFreeOfTheHumFromTheFirstFrame)
{
  StartEmpty();
  const int kFrames = 4 * kHumRate;
  WriteWav(Path("OTHER.WAV"), 1, 3000);
  WriteWav(Path("HUM.WAV"), 1, 16, kHumRate, kFrames, [&](int f, int) {
    const double t = double(f) / kHumRate;
    double v = 3000 * std::sin(2 * M_PI * 440 * t) + 2000 * std::sin(2 * M_PI * 1000 * t);
    for (const auto& h : kHum) v += h[1] * std::sin(2 * M_PI * h[0] * t + h[2]);
    return int(std::lround(v));
  });
  ASSERT_NE(Open(Path("OTHER.WAV")), nullptr);
  CWaveWnd* pHum = Open(Path("HUM.WAV"));
  ASSERT_NE(pHum, nullptr);
  ASSERT_EQ(pHum->GetCursor(), 0);
  Frame()->SetSourceWnd(pHum);
  const uint64_t other = HashOf(Path("OTHER.WAV")), hum = HashOf(Path("HUM.WAV"));

  std::vector<double> spectrumDrop;  // source less result, decibels, per harmonic
  std::vector<uint8_t> audition;
  int nAuditionFirst = -1;
  CDialogScript script;
  script.Then(IDD_DEHUM_TEST, [&](HWND hDlg) {
    CDialogScript::SetText(hDlg, IDC_DEHUM_FREQUENCY, "50");
    CDialogScript::SetText(hDlg, IDC_DEHUM_BANDWIDTH, "2");
    CDialogScript::SetText(hDlg, IDC_DEHUM_MULTIPLICITY, "3");
    CDialogScript::Press(hDlg, IDC_DEHUM_ODD);
    CDialogScript::SetText(hDlg, IDC_DEHUM_MAX_FREQUENCY, "1000");
    CDialogScript::SetCheck(hDlg, IDC_ONLINE, FALSE);
    CDialogScript::Press(hDlg, IDC_DEHUM_APPLY);
  });
  script.Then(IDD_DEHUM_TEST, [&](HWND hDlg) {
    auto* pDlg = dynamic_cast<CDeHumDlg*>(CWnd::FromHandle(hDlg));
    if (!pDlg || !pDlg->IsResultComputed()) return;
    for (const auto& h : kHum)
      spectrumDrop.push_back(PeakNear(pDlg->GetPlot().GetCurve(0), h[0], 1000) -
                             PeakNear(pDlg->GetPlot().GetCurve(4), h[0], 1000));
    CDialogScript::Press(hDlg, IDC_PLAY_RESULT);
  });
  script.Then(IDD_DEHUM_TEST, [&](HWND hDlg) {
    auto* pDlg = dynamic_cast<CDeHumDlg*>(CWnd::FromHandle(hDlg));
    if (!pDlg) return;
    nAuditionFirst = pDlg->GetAuditionRange().m_nFirst;
    audition = DataOf(std::string(pDlg->GetResultFile().GetName()));
    CDialogScript::Press(hDlg, IDCANCEL);
  });
  ASSERT_GE(ChooseCommand(ID_TEST_DEHUM, FALSE, FALSE), 0);
  ASSERT_TRUE(script.Finished());

  ASSERT_EQ(spectrumDrop.size(), 3u);
  for (size_t i = 0; i < 3; ++i)
    EXPECT_GT(spectrumDrop[i], 40.0) << kHum[i][0] << " Hz in the result spectrum";
  // The audition is what the DeHum run writes for the same comb, frame for frame.
  ASSERT_EQ(nAuditionFirst, 0);
  CNotcherParams comb;
  comb.m_nMultiplicity = 3;
  comb.m_dFrequency = 50.0;
  comb.m_dBandwidth = 2.0;
  ASSERT_EQ(RunProcessorFileToFile(StartFileNotcherProcessor(), &comb, Path("HUM.WAV").c_str(),
                                   Path("RUN.WAV").c_str(), nullptr),
            0);
  const std::vector<uint8_t> run = DataOf(Path("RUN.WAV"));
  ASSERT_GE(audition.size(), size_t(2 * kHumRate));
  ASSERT_LE(audition.size(), run.size());
  EXPECT_TRUE(std::equal(audition.begin(), audition.end(), run.begin()));
  std::vector<int16_t> heard(audition.size() / 2);
  std::memcpy(heard.data(), audition.data(), heard.size() * 2);
  const size_t n100ms = kHumRate / 10;
  for (const auto& h : kHum) {
    const double dLeft = 20 * std::log10(std::max(ToneLevel(heard, h[0], kHumRate, 0, n100ms), 1e-3) / h[1]);
    EXPECT_LT(dLeft, -30.0) << h[0] << " Hz in the first 100 ms of the audition";
  }
  // The tones stay.
  EXPECT_NEAR(ToneLevel(heard, 440, kHumRate, 0, n100ms), 3000, 150);
  EXPECT_NEAR(ToneLevel(heard, 1000, kHumRate, 0, n100ms), 2000, 100);
  EXPECT_EQ(HashOf(Path("OTHER.WAV")), other);
  EXPECT_EQ(HashOf(Path("HUM.WAV")), hum);
}

// Restore > DeHum on a file not in an audio tree asks whether to register it; after No, the dialog's
// Test button opens the test form without asking again.
TEST_F(DeHumTestFormTest, TestButtonAsksNoSecondTimeAboutRegistering)
{
  StartEmpty();
  Frame()->m_bPromptToRegister = TRUE;
  WriteWav(Path("OTHER.WAV"), 1, 3000);
  WriteWav(Path("HUM.WAV"), 1, 20000);
  ASSERT_NE(Open(Path("OTHER.WAV")), nullptr);
  CWaveWnd* pHum = Open(Path("HUM.WAV"));
  ASSERT_NE(pHum, nullptr);
  ChooseCommand(ID_WINDOW_TILE_ROWS);
  ClickToggle(pHum, IDC_SOURCE_TOGGLE);
  ASSERT_EQ(Frame()->GetSourceWnd(), pHum);
  COrvaMessageBoxScript boxes;
  boxes.Answer(IDNO);
  CDialogScript script;
  script.Then(IDD_DEHUM, [](HWND hDlg) { CDialogScript::Press(hDlg, IDC_DEHUM_TEST); })
    .Then(IDD_DEHUM_TEST, [](HWND hDlg) { CDialogScript::Press(hDlg, IDCANCEL); });
  ChooseCommand(ID_RESTORE_DEHUM, FALSE, FALSE);
  Pump();
  EXPECT_TRUE(script.Finished());
  ASSERT_EQ(boxes.Boxes().size(), 1u) << boxes.LastText();
  EXPECT_EQ(boxes.Boxes()[0].text, "Do you want to register this file?");
  EXPECT_FALSE(pHum->IsRegistered());
}

}  // namespace
