// The Test forms and the filter forms on line, A/B: with the file device recording what plays, Play
// source while the result plays and Play result while the source plays are heard within half a
// second of sound, by the mouse and by the buttons' letters alike, and then what plays is the
// source exactly, or exactly what Play result alone plays. Nothing plays after Stop. The device is
// stalled from each click until the form has handled it, so every figure is in frames of sound.
#include "PlayedAudio.h"
#include "ProgramTestSupport.h"

#include "dialogs/filters/FilterDlgBase.h"
#include "dialogs/previews/PreviewProcessDlg.h"
#include "dialogs/restore/DeClickDlg.h"
#include "dialogs/restore/DeHumDlg.h"
#include "dialogs/restore/DeNoiseDlg.h"
#include "resources/resource.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <random>

using namespace program_test;

namespace {

const int kRate = 22050, kFrames = 3 * kRate, kHalf = kRate / 2;
const char kStop[] = "#@Stop";

class ABListeningTest : public ProgramTest {};

// Tones, hiss and a click every tenth of a second: each of the processes changes it.
int TapeSample(int f)
{
  static const std::vector<int16_t> tape = [] {
    std::mt19937 rng(5);
    std::normal_distribution<double> hiss(0.0, 400.0);
    std::vector<int16_t> v(kFrames);
    for (int i = 0; i < kFrames; ++i) {
      const double t = double(i) / kRate;
      double x = 5000 * std::sin(2 * M_PI * 220 * t) + 2500 * std::sin(2 * M_PI * 1330 * t) + hiss(rng);
      if (i % (kRate / 10) == 77) x += 14000;
      v[size_t(i)] = int16_t(std::lround(std::clamp(x, -32768.0, 32767.0)));
    }
    return v;
  }();
  return tape[size_t(f)];
}

// The underlined letter of a button's caption (0 when it has none).
char Letter(HWND hDlg, int nID)
{
  const std::string text = CDialogScript::GetText(hDlg, nID);
  const size_t n = text.find('&');
  return n == std::string::npos || n + 1 >= text.size() ? 0 : char(std::toupper(text[n + 1]));
}

void PressLetter(char cLetter)
{
  OrvaInjectKey(VK_MENU, TRUE);
  OrvaInjectKey(UINT(cLetter), TRUE);
  OrvaInjectKey(UINT(cLetter), FALSE);
  OrvaInjectKey(VK_MENU, FALSE);
}

enum class Drive { mouse, keys };

}  // namespace

TEST_F(ABListeningTest, PlaySourceAndPlayResultSwitchAtOnceAndExactlyByMouseAndByLetters)
{
  StartEmpty();
  WriteWav(Path("OTHER.WAV"), 1, 3000);
  WriteWav(Path("TAPE.WAV"), 1, 16, kRate, kFrames, [](int f, int) { return TapeSample(f); });
  ASSERT_NE(Open(Path("OTHER.WAV")), nullptr);
  CWaveWnd* pTape = Open(Path("TAPE.WAV"));
  ASSERT_NE(pTape, nullptr);
  Frame()->SetSourceWnd(pTape);
  ClickCaption(pTape);
  const std::vector<uint64_t> hashes = {HashOf(Path("OTHER.WAV")), HashOf(Path("TAPE.WAV"))};
  const std::vector<int16_t> tape = SamplesOf(Path("TAPE.WAV"));
  CPlayedAudio played(Path("played.wav"));

  struct Form {
    const char* name;
    UINT nCommand;
    int nTemplate, nOnline, nSource, nResult;
  };
  const Form forms[] = {
    {"Test DeNoise", ID_TEST_DENOISE, IDD_DENOISE_TEST, IDC_TEST_ONLINE, IDC_TEST_PLAY_SOURCE,
     IDC_TEST_PLAY_RESULT},
    {"Test DeHiss", ID_TEST_DEHISS, IDD_DEHISS_TEST, IDC_TEST_ONLINE, IDC_TEST_PLAY_SOURCE,
     IDC_TEST_PLAY_RESULT},
    {"Test DeClick", ID_TEST_DECLICK, IDD_DECLICK_TEST, IDC_TEST_ONLINE, IDC_TEST_PLAY_SOURCE,
     IDC_TEST_PLAY_RESULT},
    {"Test DeHum", ID_TEST_DEHUM, IDD_DEHUM_TEST, IDC_ONLINE, IDC_PLAY_SOURCE, IDC_PLAY_RESULT},
    {"LowPass", ID_TOOLBOX_LOWPASS, 154, IDC_ONLINE, IDC_FILTER_PLAY_SOURCE, IDC_FILTER_PLAY_RESULT},
    {"Notch", ID_TOOLBOX_NOTCH, 164, IDC_ONLINE, IDC_FILTER_PLAY_SOURCE, IDC_FILTER_PLAY_RESULT}};
  // The switches at 0.6 s and 1.2 s of sound, the stop at 1.8 s.
  const size_t nToSource = size_t(0.6 * kRate), nToResult = size_t(1.2 * kRate), nEnd = size_t(1.8 * kRate);
  for (const Form& form : forms) {
    SCOPED_TRACE(form.name);
    const int t = form.nTemplate;
    // The letters the form gives its two buttons.
    char cSource = 0, cResult = 0;
    std::vector<int16_t> result;
    struct Run {
      Drive drive;
      std::vector<int16_t> heard;
      size_t nSourceClick = 0, nResultClick = 0, nStopClick = 0, nAfterStop = 0;
      std::vector<char> letters;  // as the buttons show them when pressed
    } runs[] = {{Drive::mouse}, {Drive::keys}};

    // A click on the button, or its letter typed, with the device stalled until the form has
    // handled it (the button then reads as expected); the frames played before it.
    auto press = [&](HWND h, int nID, Drive drive, std::vector<char>* pLetters, size_t* pClick) {
      played.Stall(TRUE);
      if (pClick) *pClick = played.Played();
      if (pLetters) pLetters->push_back(Letter(h, nID));
      if (drive == Drive::keys)
        PressLetter(Letter(h, nID));
      else
        CDialogScript::Press(h, nID);
    };
    auto reads = [&](int nID, bool bStop) {
      return CDialogScript::Within([=] {
        HWND h = OrvaFindDialog(t);
        return h && (CDialogScript::GetText(h, nID) == kStop) == bStop;
      });
    };
    auto release = [&](HWND) { played.Stall(FALSE); };

    COrvaMessageBoxScript boxes;
    CDialogScript script;
    script.Then(t, [&](HWND h) {
      CDialogScript::SetCheck(h, form.nOnline, TRUE);
      cSource = Letter(h, form.nSource);
      cResult = Letter(h, form.nResult);
    });
    // Play result alone, to 1.8 s.
    script.Then(t, [&](HWND h) {
      played.Mark();
      CDialogScript::Press(h, form.nResult);
    });
    script.Then(
      t, [&](HWND h) { press(h, form.nResult, Drive::mouse, nullptr, nullptr); },
      CDialogScript::Within([&] { return played.Played() >= nEnd; }, 30));
    script.Then(
      t,
      [&](HWND h) {
        release(h);
        result = played.Take();
      },
      reads(form.nResult, false));
    for (Run& run : runs) {
      // Play result, switched to the source at 0.6 s and back at 1.2 s, stopped at 1.8 s.
      script.Then(t, [&](HWND h) {
        played.Mark();
        CDialogScript::Press(h, form.nResult);
      });
      script.Then(
        t, [&](HWND h) { press(h, form.nSource, run.drive, &run.letters, &run.nSourceClick); },
        CDialogScript::Within([&] { return played.Played() >= nToSource; }, 30));
      script.Then(t, release, reads(form.nSource, true));
      script.Then(
        t, [&](HWND h) { press(h, form.nResult, run.drive, &run.letters, &run.nResultClick); },
        CDialogScript::Within([&] { return played.Played() >= nToResult; }, 30));
      script.Then(t, release, reads(form.nResult, true));
      script.Then(
        t, [&](HWND h) { press(h, form.nResult, Drive::mouse, nullptr, &run.nStopClick); },
        CDialogScript::Within([&] { return played.Played() >= nEnd; }, 30));
      script.Then(
        t,
        [&](HWND h) {
          release(h);
          run.heard = played.Take();
          run.nAfterStop = run.heard.size() - run.nStopClick;
        },
        reads(form.nResult, false));
    }
    script.Then(t, [](HWND) { OrvaPressKey(VK_ESCAPE); });
    ClickCaption(pTape);
    OrvaPressKey(VK_HOME);  // the cursor to the start: the preview plays from it
    Pump();
    ASSERT_EQ(pTape->GetCursor(), 0);
    ASSERT_GE(ChooseCommand(form.nCommand, FALSE, FALSE), 0);
    played.Stall(FALSE);
    ASSERT_TRUE(script.Finished()) << script.Done() << " " << boxes.LastText();
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
    ASSERT_NE(cSource, 0);
    ASSERT_NE(cResult, 0);
    ASSERT_GE(result.size(), nEnd);
    EXPECT_NE(std::vector<int16_t>(result.begin(), result.begin() + kHalf),
              std::vector<int16_t>(tape.begin(), tape.begin() + kHalf))
      << "the result is processed";
    for (const Run& run : runs) {
      SCOPED_TRACE(run.drive == Drive::keys ? "by the letters" : "by the mouse");
      const std::vector<int16_t>& heard = run.heard;
      ASSERT_GE(heard.size(), nEnd);
      EXPECT_EQ(run.letters, (std::vector<char>{cSource, cResult})) << "the letters the buttons show";
      // Before the first switch, the result; from half a second after it, the source; from half a
      // second after the second, the result again.
      struct Stretch {
        size_t nFirst, nEnd;
        bool bSource;
      } stretches[] = {{0, run.nSourceClick, false},
                       {run.nSourceClick + kHalf, run.nResultClick, true},
                       {run.nResultClick + kHalf, run.nStopClick, false}};
      for (const Stretch& s : stretches) {
        size_t nWrong = 0, nFirst = 0;
        const size_t nEnd = std::min({s.nEnd, heard.size(), s.bSource ? heard.size() : result.size()});
        for (size_t f = s.nFirst; f < nEnd; ++f) {
          const int16_t expected = s.bSource ? tape[f % tape.size()] : result[f];
          if (heard[f] != expected && !nWrong++) nFirst = f;
        }
        EXPECT_EQ(nWrong, 0u) << (s.bSource ? "the source" : "the result") << " differs from frame " << nFirst
                              << " of " << s.nFirst << ".." << s.nEnd;
      }
      EXPECT_EQ(run.nAfterStop, 0u) << "frames after Stop";
    }
  }
  EXPECT_EQ(hashes, (std::vector<uint64_t>{HashOf(Path("OTHER.WAV")), HashOf(Path("TAPE.WAV"))}));
}
