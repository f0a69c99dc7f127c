// The Toolbox filters and the equalizer on line, beside another window: a value typed (or a slider
// dragged) while the result plays changes what the file device gets within half a second of sound,
// and the change, however large, gives no sample above the source's peak (or what a design gives by
// itself).
#include "ProgramTestSupport.h"

#include "dialogs/filters/EqualizerDlg.h"
#include "platform/backends/AudioBackend.h"
#include "resources/resource.h"
#include "tests/support/SliderDrag.h"

#include <algorithm>
#include <cmath>

using namespace program_test;

namespace {

// A tone of a whole number of periods per second, so that the file loops without a seam.
const int kRate = 44100, kFrames = 3 * kRate, kTone = 1050, kPeak = 3277;
enum { ONLINE = 4005, PLAY_RESULT = 1349, EQ_PLAY_RESULT = 4003, FREQUENCY = 103, BAND = 1031 };

class OnlineFilterChangesTest : public ProgramTest {
 protected:
  size_t Played() const { return SamplesOf(m_played).size(); }
  std::function<bool()> PlayedAtLeast(size_t nFrames)
  {
    return CDialogScript::Within([this, nFrames] { return Played() >= nFrames; }, 30);
  }
  // Types the text over what the edit holds, as a user does.
  static void TypeOver(HWND hDlg, int nID, const char* text)
  {
    const POINT p = OrvaClientCenter(::GetDlgItem(hDlg, nID));
    OrvaClick(p.x, p.y);
    OrvaPressKey(VK_END);
    OrvaPressKey(VK_HOME, TRUE);
    OrvaType(text);
  }

  // The tone's window beside another, the tone the source with its cursor at the start (the
  // preview plays from the cursor), and the sound device a file named played.
  void OpenToneBesideAnother(const std::string& played)
  {
    StartEmpty();
    ASSERT_NE(Open(Path("OTHER.WAV")), nullptr);
    CWaveWnd* pTone = Open(Path("TONE.WAV"));
    ASSERT_NE(pTone, nullptr);
    Frame()->SetSourceWnd(pTone);
    ClickCaption(pTone);
    OrvaPressKey(VK_HOME);
    Pump();
    m_played = Path(played.c_str());
    OrvaSetAudioBackend(OrvaCreateAudioBackend(("file:" + m_played).c_str()));
  }

  std::string m_played;
};

int PeakOf(const std::vector<int16_t>& samples, size_t nFirst, size_t nEnd)
{
  int nPeak = 0;
  for (size_t i = nFirst; i < std::min(nEnd, samples.size()); ++i)
    nPeak = std::max(nPeak, std::abs(int(samples[i])));
  return nPeak;
}

}  // namespace

TEST_F(OnlineFilterChangesTest, ATypedValueIsHeardAtOnceWithoutABang)
{
  WriteWav(Path("OTHER.WAV"), 1, 3000);
  WriteWav(Path("TONE.WAV"), 1, 16, kRate, kFrames,
           [](int f, int) { return int(std::lround(kPeak * std::sin(2 * M_PI * kTone * f / kRate))); });
  const int nSourcePeak = PeakOf(SamplesOf(Path("TONE.WAV")), 0, kFrames);
  ASSERT_GT(nSourcePeak, kPeak - 20);

  struct Row {
    const char* what;
    UINT nCommand;
    int nTemplate;
    int nPlayResult;
    std::function<void(HWND)> setUp, change;
    bool bLoudBefore;  // the tone passes before the change and is taken out after it, or the reverse
  };
  const Row rows[] = {
    {"LowPass 1000 Hz, then 30 typed", ID_TOOLBOX_LOWPASS, 154, PLAY_RESULT,
     [](HWND h) { CDialogScript::SetText(h, FREQUENCY, "1000"); },
     [](HWND h) { TypeOver(h, FREQUENCY, "30"); }, true},
    {"LowPass 30 Hz, then 30000 typed", ID_TOOLBOX_LOWPASS, 154, PLAY_RESULT,
     [](HWND h) { CDialogScript::SetText(h, FREQUENCY, "30"); },
     [](HWND h) { TypeOver(h, FREQUENCY, "30000"); }, false},
    {"HighPass 150 Hz, then 15000 typed", ID_TOOLBOX_HIGHPASS, 162, PLAY_RESULT,
     [](HWND h) { CDialogScript::SetText(h, FREQUENCY, "150"); },
     [](HWND h) { TypeOver(h, FREQUENCY, "15000"); }, true},
    {"BandPass 20 to 100 Hz, then 5000 typed as its upper edge", ID_TOOLBOX_BANDPASS, 159, PLAY_RESULT,
     [](HWND h) {
       CDialogScript::SetText(h, FREQUENCY, "20");
       CDialogScript::SetText(h, 1034, "100");
     },
     [](HWND h) { TypeOver(h, 1034, "5000"); }, false},
    {"BandStop 40 to 100 Hz, then 5000 typed as its upper edge", ID_TOOLBOX_BANDSTOP, 11049, PLAY_RESULT,
     [](HWND h) {
       CDialogScript::SetText(h, 1096, "40");
       CDialogScript::SetText(h, 1097, "100");
     },
     [](HWND h) { TypeOver(h, 1097, "5000"); }, true},
    {"Notch at 3000 Hz, then 1050 typed", ID_TOOLBOX_NOTCH, 164, PLAY_RESULT,
     [](HWND h) {
       CDialogScript::SetText(h, FREQUENCY, "3000");
       CDialogScript::SetText(h, BAND, "100");
     },
     [](HWND h) { TypeOver(h, FREQUENCY, "1050"); }, true},
    {"Equalizer, its 1000-Hz band dragged to a 15 dB cut", ID_TOOLBOX_EQUALIZE, IDD_EQUALIZER_10,
     EQ_PLAY_RESULT, [](HWND h) { DragSlider(h, 106, 0); }, [](HWND h) { DragSlider(h, 106, 15); }, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    OpenToneBesideAnother("played" + std::to_string(&row - rows) + ".wav");
    if (HasFatalFailure()) return;
    const size_t nStart = 0;
    size_t nChange = 0;
    const int t = row.nTemplate;
    COrvaMessageBoxScript boxes;
    CDialogScript script;
    script
      .Then(t,
            [&](HWND h) {
              CDialogScript::SetCheck(h, ONLINE, TRUE);
              row.setUp(h);
              CDialogScript::Press(h, row.nPlayResult);
            })
      .Then(
        t,
        [&](HWND h) {
          nChange = Played();
          row.change(h);
        },
        PlayedAtLeast(nStart + size_t(0.8 * kRate)))
      .Then(
        t, [&](HWND h) { CDialogScript::Press(h, row.nPlayResult); },
        PlayedAtLeast(nStart + size_t(1.6 * kRate)))
      .Then(t, [](HWND) { OrvaPressKey(VK_ESCAPE); });
    ASSERT_GE(ChooseCommand(row.nCommand, FALSE, FALSE), 0);
    ASSERT_TRUE(script.Finished()) << script.Done() << " " << boxes.LastText();
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
    const std::vector<int16_t> played = SamplesOf(m_played);
    ASSERT_GE(played.size(), nChange + size_t(0.7 * kRate));
    // The tone's level just before the keys and from half a second of sound after the first of them.
    const int nBefore = PeakOf(played, nChange - kRate / 5, nChange);
    const int nAfter = PeakOf(played, nChange + kRate / 2, nChange + size_t(0.7 * kRate));
    EXPECT_GE(row.bLoudBefore ? nBefore : nAfter, 1500) << nBefore << " before, " << nAfter << " after";
    EXPECT_LE(row.bLoudBefore ? nAfter : nBefore, 900) << nBefore << " before, " << nAfter << " after";
    // Past the start of the preview, where the filters begin from silence, nothing goes above the
    // source's peak or what the designs give by themselves (their coefficients are floats).
    const int nLimit = std::max({nSourcePeak, nBefore, nAfter});
    EXPECT_LE(nLimit, nSourcePeak + nSourcePeak / 200);
    EXPECT_LE(PeakOf(played, nStart + kRate / 4, played.size()), nLimit);
    std::printf("%s: peak %d before, %d after; whole %d\n", row.what, nBefore, nAfter,
                PeakOf(played, nStart + kRate / 4, played.size()));
    OrvaSetAudioBackend(nullptr);
    StopProgram();
  }
}

// Play result with a value the filter does not take says so and plays nothing (not the filter's
// defaults); a value typed while the source plays is what Play result then lets hear.
TEST_F(OnlineFilterChangesTest, PlayResultHearsTheTypedValuesOrSaysWhyNot)
{
  WriteWav(Path("OTHER.WAV"), 1, 3000);
  WriteWav(Path("TONE.WAV"), 1, 16, kRate, kFrames,
           [](int f, int) { return int(std::lround(kPeak * std::sin(2 * M_PI * kTone * f / kRate))); });
  enum { PLAY_SOURCE = 1348, BANDSTOP_LOWER = 1096, BANDSTOP_UPPER = 1097 };
  {
    SCOPED_TRACE("BandStop from 30 Hz");
    OpenToneBesideAnother("bandstop.wav");
    if (HasFatalFailure()) return;
    std::string strCaption;
    COrvaMessageBoxScript boxes;
    CDialogScript script;
    script
      .Then(11049,
            [&](HWND h) {
              CDialogScript::SetCheck(h, ONLINE, TRUE);
              CDialogScript::SetText(h, BANDSTOP_LOWER, "30");
              CDialogScript::SetText(h, BANDSTOP_UPPER, "100");
              CDialogScript::Press(h, PLAY_RESULT);
            })
      .Then(11049, [&](HWND h) {
        strCaption = CDialogScript::GetText(h, PLAY_RESULT);
        OrvaPressKey(VK_ESCAPE);
      });
    ASSERT_GE(ChooseCommand(ID_TOOLBOX_BANDSTOP, FALSE, FALSE), 0);
    ASSERT_TRUE(script.Finished()) << script.Done();
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.LastText().find("40"), std::string::npos) << boxes.LastText();
    EXPECT_EQ(Played(), 0u);
    EXPECT_EQ(strCaption.find("Stop"), std::string::npos) << strCaption;
    OrvaSetAudioBackend(nullptr);
    StopProgram();
  }
  {
    SCOPED_TRACE("LowPass 1000 Hz, 30 typed while the source plays");
    OpenToneBesideAnother("lowpass.wav");
    if (HasFatalFailure()) return;
    size_t nSwitch = 0;
    COrvaMessageBoxScript boxes;
    CDialogScript script;
    script
      .Then(154,
            [&](HWND h) {
              CDialogScript::SetCheck(h, ONLINE, TRUE);
              CDialogScript::SetText(h, FREQUENCY, "1000");
              CDialogScript::Press(h, PLAY_SOURCE);
            })
      .Then(
        154, [&](HWND h) { TypeOver(h, FREQUENCY, "30"); }, PlayedAtLeast(size_t(0.3 * kRate)))
      .Then(
        154,
        [&](HWND h) {
          nSwitch = Played();
          CDialogScript::Press(h, PLAY_RESULT);
        },
        PlayedAtLeast(size_t(0.6 * kRate)))
      .Then(
        154, [&](HWND h) { CDialogScript::Press(h, PLAY_RESULT); },
        CDialogScript::Within([&] { return Played() >= nSwitch + size_t(0.8 * kRate); }, 30))
      .Then(154, [](HWND) { OrvaPressKey(VK_ESCAPE); });
    ASSERT_GE(ChooseCommand(ID_TOOLBOX_LOWPASS, FALSE, FALSE), 0);
    ASSERT_TRUE(script.Finished()) << script.Done() << " " << boxes.LastText();
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
    const std::vector<int16_t> played = SamplesOf(m_played);
    ASSERT_GE(played.size(), nSwitch + size_t(0.7 * kRate));
    const int nBefore = PeakOf(played, nSwitch - kRate / 5, nSwitch);
    const int nAfter = PeakOf(played, nSwitch + kRate / 2, nSwitch + size_t(0.7 * kRate));
    EXPECT_GE(nBefore, 3000) << nBefore << " before, " << nAfter << " after";
    EXPECT_LE(nAfter, 900) << nBefore << " before, " << nAfter << " after";
    OrvaSetAudioBackend(nullptr);
    StopProgram();
  }
}
