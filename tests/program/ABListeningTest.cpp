// Restore > Test > DeHiss, DeNoise and DeClick on line, A/B: with the file device recording what
// plays, Play source while the result plays and Play result while the source plays are heard
// within half a second of sound, and then what plays is the source exactly, or exactly what Play
// result alone plays. Stop silences the device within a quarter of a second.
#include "ProgramTestSupport.h"

#include "dialogs/restore/DeClickDlg.h"
#include "dialogs/restore/DeNoiseDlg.h"
#include "platform/backends/AudioBackend.h"
#include "resources/resource.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>

using namespace program_test;

namespace {

const int kRate = 22050, kFrames = 3 * kRate, kHalf = kRate / 2;
// The buttons and the on-line box, the same in the three forms.
const int kOnline = IDC_TEST_ONLINE, kPlaySource = IDC_TEST_PLAY_SOURCE, kPlayResult = IDC_TEST_PLAY_RESULT;

class ABListeningTest : public ProgramTest {
 protected:
  // Frames the device has been given since the mark.
  size_t Played() const { return SamplesOf(m_played).size() - m_nMark; }
  std::function<bool()> PlayedAtLeast(size_t nFrames)
  {
    return CDialogScript::Within([this, nFrames] { return Played() >= nFrames; }, 30);
  }
  // The device has been given nothing for 300 ms.
  std::function<bool()> Silent()
  {
    auto last = std::make_shared<std::pair<size_t, std::chrono::steady_clock::time_point>>(
      size_t(-1), std::chrono::steady_clock::now());
    return CDialogScript::Within(
      [this, last] {
        const size_t n = SamplesOf(m_played).size();
        const auto now = std::chrono::steady_clock::now();
        if (n != last->first) *last = {n, now};
        return now - last->second > std::chrono::milliseconds(300);
      },
      30);
  }
  // What the device was given since the mark; the mark moves to the end.
  std::vector<int16_t> TakePlayed()
  {
    const std::vector<int16_t> all = SamplesOf(m_played);
    std::vector<int16_t> fresh(all.begin() + long(std::min(m_nMark, all.size())), all.end());
    m_nMark = all.size();
    return fresh;
  }

  std::string m_played;
  size_t m_nMark = 0;
};

// Tones, hiss and a click every tenth of a second: each of the three processes changes it.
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

}  // namespace

TEST_F(ABListeningTest, PlaySourceAndPlayResultAreHeardAtOnceAndExactly)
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
  m_played = Path("played.wav");
  OrvaSetAudioBackend(OrvaCreateAudioBackend(("file:" + m_played).c_str()));

  struct Form {
    const char* name;
    UINT nCommand;
    int nTemplate;
  };
  const Form forms[] = {{"DeNoise", ID_TEST_DENOISE, IDD_DENOISE_TEST},
                        {"DeHiss", ID_TEST_DEHISS, IDD_DEHISS_TEST},
                        {"DeClick", ID_TEST_DECLICK, IDD_DECLICK_TEST}};
  // The switches at 0.3 s and 1.3 s of sound, the stop at 2.3 s.
  const size_t nToSource = size_t(0.3 * kRate), nToResult = size_t(1.3 * kRate), nEnd = size_t(2.3 * kRate);
  for (const Form& form : forms) {
    SCOPED_TRACE(form.name);
    std::vector<int16_t> result, switched;
    size_t nResultStop = 0, nSourceClick = 0, nResultClick = 0, nStopClick = 0, nAfterStop = 0;
    const int t = form.nTemplate;
    COrvaMessageBoxScript boxes;
    CDialogScript script;
    script.Then(t, [&](HWND h) { CDialogScript::SetCheck(h, kOnline, TRUE); })
      .Then(
        t,
        [&](HWND h) {
          TakePlayed();
          CDialogScript::Press(h, kPlayResult);
        },
        Silent())
      .Then(
        t,
        [&](HWND h) {
          nResultStop = Played();
          CDialogScript::Press(h, kPlayResult);
        },
        PlayedAtLeast(nEnd))
      .Then(
        t,
        [&](HWND h) {
          result = TakePlayed();
          CDialogScript::Press(h, kPlayResult);
        },
        Silent())
      .Then(
        t,
        [&](HWND h) {
          nSourceClick = Played();
          CDialogScript::Press(h, kPlaySource);
        },
        PlayedAtLeast(nToSource))
      .Then(
        t,
        [&](HWND h) {
          nResultClick = Played();
          CDialogScript::Press(h, kPlayResult);
        },
        PlayedAtLeast(nToResult))
      .Then(
        t,
        [&](HWND h) {
          nStopClick = Played();
          CDialogScript::Press(h, kPlayResult);
        },
        PlayedAtLeast(nEnd))
      .Then(
        t,
        [&](HWND h) {
          switched = TakePlayed();
          nAfterStop = switched.size() - nStopClick;
          OrvaPressKey(VK_ESCAPE);
        },
        Silent());
    ClickCaption(pTape);
    OrvaPressKey(VK_HOME);  // the cursor to the start: the preview plays from it
    Pump();
    ASSERT_EQ(pTape->GetCursor(), 0);
    ASSERT_GE(ChooseCommand(form.nCommand, FALSE, FALSE), 0);
    ASSERT_TRUE(script.Finished()) << script.Done() << " " << boxes.LastText();
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
    ASSERT_GE(result.size(), nEnd);
    ASSERT_GE(switched.size(), nEnd);
    EXPECT_NE(std::vector<int16_t>(result.begin(), result.begin() + kHalf),
              std::vector<int16_t>(tape.begin(), tape.begin() + kHalf))
      << "the result is processed";
    size_t nWrong = 0, nFirst = 0;
    for (size_t f = nSourceClick + kHalf; f < nResultClick; ++f)
      if (switched[f] != tape[f % tape.size()] && !nWrong++) nFirst = f;
    EXPECT_EQ(nWrong, 0u) << "the source differs from frame " << nFirst << ", Play source at "
                          << nSourceClick;
    nWrong = 0;
    for (size_t f = nResultClick + kHalf; f < std::min(nStopClick, nResultStop); ++f)
      if (switched[f] != result[f] && !nWrong++) nFirst = f;
    EXPECT_EQ(nWrong, 0u) << "the result differs from frame " << nFirst << ", Play result at " << nResultClick
                          << ": " << switched[nFirst] << " for " << result[nFirst];
    EXPECT_LE(nAfterStop, size_t(kRate / 4)) << "frames after Stop";
    std::printf("%s: %zu frames played after Stop\n", form.name, nAfterStop);
  }
  OrvaSetAudioBackend(nullptr);
  EXPECT_EQ(hashes, (std::vector<uint64_t>{HashOf(Path("OTHER.WAV")), HashOf(Path("TAPE.WAV"))}));
}
