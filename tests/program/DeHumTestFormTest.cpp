// Test > DeHum chosen from the menu with two windows open: what Apply's result spectrum and Play
// result compute from the start of a file with a steady hum.
#include "PlayedAudio.h"
#include "ProgramTestSupport.h"

#include "dialogs/restore/DeHumDlg.h"
#include "core/ProcessRunner.h"
#include "processors/NotcherSoundProcessor.h"
#include "platform/backends/AudioBackend.h"
#include "platform/user/MessageBox.h"
#include "resources/resource.h"
#include "tests/support/ToneLevel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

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

// A mains hum of 50 Hz with six harmonics, the fundamental at -30 dBFS.
double MainsHum(int f, int nRate)
{
  static const double amp[6] = {1036, 520, 690, 260, 330, 140}, phase[6] = {0.3, 2.0, 4.1, 1.2, 5.5, 3.3};
  double v = 0;
  for (int k = 0; k < 6; ++k) v += amp[k] * std::sin(2 * M_PI * 50 * (k + 1) * f / nRate + phase[k]);
  return v;
}

// Real recordings (tests/dsp/data/README.md) with a steady hum from their first frame, each open
// beside the same recording alone: Restore > DeHum (all harmonics, 2 %, linear phase), Test, and Play
// result from the cursor at 5 s, off line over four seconds around the cursor and on line. What the
// audio device got from the hummed recording, less what it got from the recording alone, holds the
// hum 40 dB down off line and 50 dB down on line from the preview's first 100 ms on, as the notches
// start from the signal in both; neither file changes.
TEST_F(DeHumTestFormTest, PreviewPlaysTheRecordingWithoutTheHumFromItsFirstFrame)
{
  StartEmpty();
  const int nRate = 11025, n100ms = 1103;
  CPlayedAudio played(Path("played.wav"), AudioPace::fast);
  // What the device gets from the preview of the window's file (off line, its four seconds; on line,
  // its first 1.1 s), and the first frame it plays.
  auto preview = [&](CWaveWnd* pWnd, BOOL bOnline, int& nFirst) {
    if (Frame()->GetSourceWnd() != pWnd) ClickToggle(pWnd, IDC_SOURCE_TOGGLE);
    EXPECT_EQ(Frame()->GetSourceWnd(), pWnd);
    pWnd->SetCursor(5 * nRate, CursorMove::redraw);
    played.Mark();
    std::vector<int16_t> heard;
    CDialogScript script;
    script.Then(IDD_DEHUM, [](HWND hDlg) {
      CDialogScript::SetText(hDlg, IDC_DEHUM_FREQUENCY, "50");
      CDialogScript::SetText(hDlg, IDC_DEHUM_BANDWIDTH, "2");
      CDialogScript::SetText(hDlg, IDC_DEHUM_MULTIPLICITY, "6");
      CDialogScript::Press(hDlg, IDC_DEHUM_ALL);
      CDialogScript::SetCheck(hDlg, IDC_DEHUM_LINEAR, TRUE);
      CDialogScript::Press(hDlg, IDC_DEHUM_TEST);
    });
    script.Then(IDD_DEHUM_TEST, [bOnline](HWND hDlg) {
      CDialogScript::SetCheck(hDlg, IDC_ONLINE, bOnline);
      CDialogScript::SetText(hDlg, IDC_AUDITION_SECONDS, "4");
      CDialogScript::Press(hDlg, IDC_PLAY_RESULT);
    });
    size_t nWanted = size_t(11 * n100ms);
    if (bOnline) {
      script.Then(
        IDD_DEHUM_TEST, [](HWND hDlg) { CDialogScript::Press(hDlg, IDC_PLAY_RESULT); },
        CDialogScript::Within([&] { return played.Played() >= nWanted; }, 30));
      nFirst = 5 * nRate;
    }
    script.Then(
      IDD_DEHUM_TEST,
      [&](HWND hDlg) {
        auto* pDlg = dynamic_cast<CDeHumDlg*>(CWnd::FromHandle(hDlg));
        if (pDlg && !bOnline) nFirst = pDlg->GetAuditionRange().m_nFirst;
        heard = played.Take();
        CDialogScript::Press(hDlg, IDCANCEL);
      },
      CDialogScript::Within(
        [&] {
          auto* pDlg = dynamic_cast<CDeHumDlg*>(CWnd::FromHandle(OrvaFindDialog(IDD_DEHUM_TEST)));
          if (!pDlg) return false;
          // Off line the audition ends by itself; on line, once Stop has been handled.
          if (bOnline) return !pDlg->IsRunning();
          const CAuditionRange& range = pDlg->GetAuditionRange();
          return range.m_nLast > range.m_nFirst &&
                 played.Played() >= size_t(range.m_nLast - range.m_nFirst + 1);
        },
        30));
    ChooseCommand(ID_RESTORE_DEHUM, FALSE, FALSE);
    Pump();
    EXPECT_TRUE(script.Finished());
    return heard;
  };

  for (const char* name : {"guitar_drone_mono", "speech_lines_mono", "piano_mono", "journey_mono"}) {
    SCOPED_TRACE(name);
    std::vector<int16_t> music = SamplesOf(std::string(ORVA_SOURCE_DIR) + "/tests/dsp/data/" + name + ".wav");
    ASSERT_GE(music.size(), size_t(8 * nRate));
    music.resize(size_t(8 * nRate));
    // Room for the hum, so that nothing clips.
    int nPeak = 1;
    for (int16_t v : music) nPeak = std::max(nPeak, std::abs(int(v)));
    for (int16_t& v : music) v = int16_t(std::lround(v * std::min(1.0, 29000.0 / nPeak)));
    const std::string alone = Path((std::string(name) + ".wav").c_str()),
                      hummed = Path((std::string(name) + "_hum.wav").c_str());
    WriteWav(alone, 1, 16, nRate, int(music.size()), [&](int f, int) { return int(music[size_t(f)]); });
    WriteWav(hummed, 1, 16, nRate, int(music.size()),
             [&](int f, int) { return int(std::lround(music[size_t(f)] + MainsHum(f, nRate))); });
    CWaveWnd* pAlone = Open(alone);
    CWaveWnd* pHummed = Open(hummed);
    ASSERT_TRUE(pAlone && pHummed);
    const uint64_t hashes[2] = {HashOf(alone), HashOf(hummed)};

    for (BOOL bOnline : {FALSE, TRUE}) {
      SCOPED_TRACE(bOnline ? "on line" : "off line");
      int nFirst = -1, nAloneFirst = -2;
      const std::vector<int16_t> heard = preview(pHummed, bOnline, nFirst),
                                 heardAlone = preview(pAlone, bOnline, nAloneFirst);
      ASSERT_EQ(nFirst, bOnline ? 5 * nRate : 3 * nRate);
      ASSERT_EQ(nAloneFirst, nFirst);
      const size_t nCompared = bOnline ? size_t(10 * n100ms) : size_t(4 * nRate);
      ASSERT_GE(heard.size(), nCompared);
      ASSERT_GE(heardAlone.size(), nCompared);
      if (!bOnline) {
        EXPECT_EQ(heard.size(), heardAlone.size());
      }
      // The preview is the recording's stretch: the notches take little of the music.
      double dHeard = 0, dMusic = 0;
      for (size_t i = 0; i < nCompared; ++i) {
        dHeard += double(heardAlone[i]) * heardAlone[i];
        dMusic += double(music[size_t(nFirst) + i]) * music[size_t(nFirst) + i];
      }
      EXPECT_NEAR(10 * std::log10(dHeard / dMusic), 0.0, 1.0);
      // The hum left in the first 100 ms, and from there to the first second.
      auto down = [&](size_t nFrom, size_t nTo) {
        double dLeft = 0, dHum = 0;
        for (size_t i = nFrom; i < nTo; ++i) {
          const double d = double(heard[i]) - heardAlone[i];
          dLeft += d * d;
          dHum += MainsHum(nFirst + int(i), nRate) * MainsHum(nFirst + int(i), nRate);
        }
        return 10 * std::log10(std::max(dLeft, 1e-9) / dHum);
      };
      const double dFirst = down(0, n100ms), dOn = down(n100ms, 10 * n100ms);
      std::printf("%-18s Test DeHum %s: hum left %6.1f dB in the first 100 ms, %6.1f dB to 1 s\n", name,
                  bOnline ? "on line " : "off line", dFirst, dOn);
      const double dLimit = bOnline ? -50.0 : -40.0;
      EXPECT_LT(dFirst, dLimit);
      EXPECT_LT(dOn, dLimit);
    }
    EXPECT_EQ(HashOf(alone), hashes[0]);
    EXPECT_EQ(HashOf(hummed), hashes[1]);
  }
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
