// Restore > Real-time from a file to the sound card, every tool whose Bypass can be ticked: the box
// shows its tick as the click is handled, the source is heard exactly from half a second of sound
// after the tick, and the processed sound, as a run without bypass plays it, from half a second
// after the untick. The device is stalled from each click until the dialog has handled it, so every
// figure is in frames of sound.
#include "PlayedAudio.h"
#include "ProgramTestSupport.h"
#include "RealTimeScript.h"

#include "resources/resource.h"

#include <cmath>
#include <random>

using namespace program_test;

namespace {

class RealTimeBypassTest : public ProgramTest {};

const int kTapeRate = 22050, kTapeFrames = 3 * kTapeRate, kTapeHalf = kTapeRate / 2;
const char kStopLabel[] = "#@Stop";

}  // namespace

TEST_F(RealTimeBypassTest, BypassIsHeardWithinHalfASecondForEveryTool)
{
  StartEmpty();
  std::mt19937 rng(3);
  std::normal_distribution<double> hiss(0.0, 500.0);
  std::vector<int16_t> tape(kTapeFrames);
  for (int i = 0; i < kTapeFrames; ++i) {
    const double t = double(i) / kTapeRate;
    double x = 5000 * std::sin(2 * M_PI * 50 * t) + 4000 * std::sin(2 * M_PI * 440 * t) +
               2500 * std::sin(2 * M_PI * 3100 * t) + hiss(rng);
    if (i % (kTapeRate / 10) == 77) x += 12000;
    tape[size_t(i)] = int16_t(std::lround(std::clamp(x, -32768.0, 32767.0)));
  }
  WriteWav(Path("OTHER.WAV"), 1, 3000);
  WriteWav(Path("TAPE.WAV"), 1, 16, kTapeRate, kTapeFrames, [&](int f, int) { return int(tape[size_t(f)]); });
  ASSERT_NE(Open(Path("OTHER.WAV")), nullptr);
  CWaveWnd* pTape = Open(Path("TAPE.WAV"));
  ASSERT_NE(pTape, nullptr);
  Frame()->SetSourceWnd(pTape);
  CPlayedAudio played(Path("played.wav"));

  // Bypass ticked at 0.4 s of sound, unticked at 1.0 s, Stop at 1.6 s.
  const size_t nOn = size_t(0.4 * kTapeRate), nOff = size_t(1.0 * kTapeRate), nEnd = size_t(1.6 * kTapeRate);
  const int nTools = 14;
  int nTested = 0;
  for (int nTool = 1; nTool <= nTools; ++nTool) {
    SCOPED_TRACE("tool " + std::to_string(nTool));
    std::string name;
    BOOL bBypassable = FALSE, bTickShown = FALSE, bUntickShown = FALSE;
    std::vector<int16_t> reference, heard;
    size_t nOnClick = 0, nOffClick = 0, nStopClick = 0;
    int nChannels = 0, nRate = 0;
    auto running = [](bool bRunning) {
      return CDialogScript::Within([=] {
        HWND h = OrvaFindDialog(IDD_REALTIME);
        return h && (CDialogScript::GetText(h, IDC_RT_START) == kStopLabel) == bRunning;
      });
    };
    auto ticked = [](BOOL bTicked) {
      return CDialogScript::Within([=] {
        HWND h = OrvaFindDialog(IDD_REALTIME);
        return h && (::IsDlgButtonChecked(h, IDC_RT_BYPASS) == BST_CHECKED) == bTicked;
      });
    };
    auto press = [&](HWND h, int nID, size_t* pClick) {
      played.Stall(TRUE);
      *pClick = played.Played();
      CDialogScript::Press(h, nID);
    };
    COrvaMessageBoxScript boxes;
    CDialogScript script;
    script.Then(IDD_REALTIME, [&](HWND h) {
      for (int nID : {IDC_RT_IN_FILE, IDC_RT_OUT_SOUNDCARD}) ::SendDlgItemMessageA(h, nID, BM_CLICK, 0, 0);
      ::SendDlgItemMessageA(h, IDC_RT_TOOL, CB_SETCURSEL, nTool, 0);
      ::SendMessageA(h, WM_COMMAND, MAKEWPARAM(IDC_RT_TOOL, CBN_SELCHANGE),
                     LPARAM(::GetDlgItem(h, IDC_RT_TOOL)));
      name = CDialogScript::GetText(h, IDC_RT_TOOL);
      bBypassable = ::IsWindowEnabled(::GetDlgItem(h, IDC_RT_BYPASS));
    });
    script.Then(IDD_REALTIME, [&](HWND h) {
      if (!bBypassable) return;
      // Without bypass, to 1.6 s.
      played.Mark();
      CDialogScript::Press(h, IDC_RT_START);
    });
    script.Then(
      IDD_REALTIME,
      [&](HWND h) {
        if (bBypassable) press(h, IDC_RT_START, &nStopClick);
      },
      CDialogScript::Within([&] { return !bBypassable || played.Played() >= nEnd; }, 30));
    script.Then(
      IDD_REALTIME,
      [&](HWND h) {
        played.Stall(FALSE);
        if (!bBypassable) return;
        nChannels = played.Channels();
        nRate = played.Rate();
        reference = played.Take();
        // Again, Bypass ticked at 0.4 s and unticked at 1.0 s.
        CDialogScript::Press(h, IDC_RT_START);
      },
      running(false));
    script.Then(
      IDD_REALTIME,
      [&](HWND h) {
        if (bBypassable) press(h, IDC_RT_BYPASS, &nOnClick);
      },
      CDialogScript::Within([&] { return !bBypassable || played.Played() >= nOn; }, 30));
    script.Then(
      IDD_REALTIME,
      [&](HWND) {
        bTickShown = bBypassable && played.Played() == nOnClick;
        played.Stall(FALSE);
      },
      ticked(bBypassable));
    script.Then(
      IDD_REALTIME,
      [&](HWND h) {
        if (bBypassable) press(h, IDC_RT_BYPASS, &nOffClick);
      },
      CDialogScript::Within([&] { return !bBypassable || played.Played() >= nOff; }, 30));
    script.Then(
      IDD_REALTIME,
      [&](HWND) {
        bUntickShown = bBypassable && played.Played() == nOffClick;
        played.Stall(FALSE);
      },
      ticked(FALSE));
    script.Then(
      IDD_REALTIME,
      [&](HWND h) {
        if (bBypassable) press(h, IDC_RT_START, &nStopClick);
      },
      CDialogScript::Within([&] { return !bBypassable || played.Played() >= nEnd; }, 30));
    script.Then(
      IDD_REALTIME,
      [&](HWND h) {
        played.Stall(FALSE);
        heard = played.Take();
        CDialogScript::Press(h, IDOK);
      },
      running(false));
    ASSERT_GE(ChooseCommand(ID_RESTORE_REAL_TIME, FALSE, FALSE), 0);
    played.Stall(FALSE);
    ASSERT_TRUE(script.Finished()) << name << ": " << script.Done() << " " << boxes.LastText();
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
    if (!bBypassable) {
      std::printf("%s: no bypass\n", name.c_str());
      continue;
    }
    SCOPED_TRACE(name);
    ++nTested;
    EXPECT_TRUE(bTickShown) << "the tick as the click is handled";
    EXPECT_TRUE(bUntickShown) << "the untick as the click is handled";
    ASSERT_GE(reference.size(), nEnd * size_t(std::max(nChannels, 1)));
    ASSERT_GE(heard.size(), nEnd * size_t(std::max(nChannels, 1)));
    // The source exactly where the tool keeps the rate and channels: from the last frame that is not.
    const bool bSourceFormat = nChannels == 1 && nRate == kTapeRate;
    size_t nSourceFrom = nOnClick, nResultFrom = nOffClick;
    for (size_t f = nOffClick; bSourceFormat && f-- > nOnClick;)
      if (heard[f] != tape[f % tape.size()]) {
        nSourceFrom = f + 1;
        break;
      }
    // The processed sound again: from the last frame that differs from the run without bypass.
    const size_t c = size_t(std::max(nChannels, 1));
    auto sameFrames = [&](size_t nFirst, size_t nEnd) {
      return std::equal(heard.begin() + long(nFirst * c), heard.begin() + long(nEnd * c),
                        reference.begin() + long(nFirst * c));
    };
    for (size_t f = std::min(nStopClick, reference.size() / c); f-- > nOffClick;)
      if (!sameFrames(f, f + 1)) {
        nResultFrom = f + 1;
        break;
      }
    std::printf("%-16s the source heard after %5zu frames, the processed sound again after %5zu\n",
                name.c_str(), nSourceFrom - nOnClick, nResultFrom - nOffClick);
    if (bSourceFormat) EXPECT_LE(nSourceFrom, nOnClick + kTapeHalf) << "the source is heard";
    EXPECT_LE(nResultFrom, nOffClick + kTapeHalf) << "the processed sound is heard";
    EXPECT_TRUE(sameFrames(0, nOnClick)) << "the processed sound before the tick";
  }
  EXPECT_GE(nTested, 10);
}
