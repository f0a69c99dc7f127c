// Toolbox > Mix heard before it runs: off line, Play source and Play result play the stretch around
// the source window's cursor, cut at the file's end and at the end of the shorter input; on line,
// the mix runs live over the "Local" window, which keeps its length inside the file, and follows the
// invert box a Play result before it set, and over the entire files it loops both inputs at the end of
// the shorter one, as the mix ends there. OK while the preview plays mixes the whole of both files.
// Stop and Play pressed again within the double-click time (a double click on the owner-drawn button)
// start the preview again from the start of its window.
#include "ProgramTestSupport.h"

#include "dialogs/previews/PreviewProcessDlg.h"
#include "platform/backends/AudioBackend.h"
#include "resources/resource.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

using namespace program_test;

namespace {

const int kMixTemplate = 11104, kInvertSecond = 1418;
const int kFirstFrames = 44100, kSecondFrames = 40000;

int16_t FirstSample(int f)
{
  return int16_t(std::lround(20000 * std::sin(f * 0.0123) + 7000 * std::sin(f * 0.31)));
}
int16_t SecondSample(int f)
{
  return int16_t((f * 7919) % 50001 - 25000);
}
// The mix at balance 50 % and 0 dB: the average, truncated toward zero; with the second input
// inverted, half the difference.
int16_t Mixed(int f, bool bInvertSecond)
{
  const double b = bInvertSecond ? -SecondSample(f) : SecondSample(f);
  return int16_t(0.5 * FirstSample(f) + 0.5 * b);
}

class MixAuditionTest : public ProgramTest {
 protected:
  // FIRST.WAV (the source, 44100 frames) and SECOND.WAV (the destination, 40000 frames), 16-bit mono
  // at 44100 Hz, beside a third window; the source's cursor at nCursor.
  void OpenInputs(int nCursor)
  {
    WriteWav(Path("FIRST.WAV"), 1, 16, 44100, kFirstFrames, [](int f, int) { return FirstSample(f); });
    WriteWav(Path("SECOND.WAV"), 1, 16, 44100, kSecondFrames, [](int f, int) { return SecondSample(f); });
    WriteWav(Path("OTHER.WAV"), 1, 3000);
    ASSERT_NE(Open(Path("OTHER.WAV")), nullptr);
    CWaveWnd* pFirst = Open(Path("FIRST.WAV"));
    CWaveWnd* pSecond = Open(Path("SECOND.WAV"));
    ASSERT_TRUE(pFirst && pSecond);
    Frame()->SetSourceWnd(pFirst);
    Frame()->SetDestinationWnd(pSecond);
    ClickCaption(pFirst);
    pFirst->SetCursor(nCursor, CursorMove::redraw);
    m_hashes = {HashOf(Path("FIRST.WAV")), HashOf(Path("SECOND.WAV")), HashOf(Path("OTHER.WAV"))};
  }
  // The program on the inputs, off line by default, playing to the real-time file device.
  void StartOnInputs(int nCursor)
  {
    StartEmpty();
    OpenInputs(nCursor);
    ASSERT_FALSE(HasFatalFailure());
    Frame()->m_bOnLineTuning = FALSE;
    m_played = Path("played.wav");
    OrvaSetAudioBackend(OrvaCreateAudioBackend(("file:" + m_played).c_str()));
  }
  // Ticks On-line and chooses the "Local" range.
  static void ChooseOnlineLocal(HWND h)
  {
    CDialogScript::Press(h, IDC_ONLINE);
    ::SendDlgItemMessageA(h, IDC_ONLINE_RANGE, CB_SETCURSEL, 2, 0);
    ::SendMessageA(h, WM_COMMAND, MAKEWPARAM(IDC_ONLINE_RANGE, CBN_SELCHANGE),
                   LPARAM(::GetDlgItem(h, IDC_ONLINE_RANGE)));
  }
  // The frames the device was given since the last call.
  std::vector<int16_t> NewlyPlayed()
  {
    const std::vector<int16_t> all = SamplesOf(m_played);
    std::vector<int16_t> fresh(all.begin() + long(std::min(m_nSeen, all.size())), all.end());
    m_nSeen = all.size();
    return fresh;
  }
  // Waits on the dialog's loop until the device has been given nFrames more than at the last call.
  std::function<bool()> PlayedAtLeast(size_t nFrames)
  {
    return [this, nFrames] { return SamplesOf(m_played).size() >= m_nSeen + nFrames; };
  }
  void ExpectInputsUnchanged()
  {
    EXPECT_EQ(m_hashes, (std::vector<uint64_t>{HashOf(Path("FIRST.WAV")), HashOf(Path("SECOND.WAV")),
                                               HashOf(Path("OTHER.WAV"))}));
  }

  std::string m_played;
  size_t m_nSeen = 0;
  std::vector<uint64_t> m_hashes;
};

std::vector<int16_t> Expected(int nFirst, int nLast, bool bInvertSecond)
{
  std::vector<int16_t> v;
  for (int f = nFirst; f <= nLast; ++f) v.push_back(Mixed(f, bInvertSecond));
  return v;
}

TEST_F(MixAuditionTest, OfflineStretchIsCutAtTheEndsAndOnlineLocalWindowKeepsItsLength)
{
  StartOnInputs(43000);
  ASSERT_FALSE(HasFatalFailure());
  std::vector<std::vector<int16_t>> plays;
  auto keep = [&] { plays.push_back(NewlyPlayed()); };
  const std::vector<int16_t> first = SamplesOf(Path("FIRST.WAV"));
  COrvaMessageBoxScript boxes;
  CDialogScript script;
  // Half a second around frame 43000: 31975..44099 of the source; the mix ends with SECOND.WAV.
  script
    .Then(kMixTemplate,
          [&](HWND h) {
            CDialogScript::SetText(h, IDC_AUDITION_SECONDS, "0.5");
            CDialogScript::Press(h, IDC_PLAY_SOURCE);
          })
    .Then(
      kMixTemplate,
      [&](HWND h) {
        keep();
        CDialogScript::Press(h, IDC_PLAY_RESULT);
      },
      PlayedAtLeast(1))
    .Then(
      kMixTemplate,
      [&](HWND h) {
        keep();
        // A changed box makes the next Play result mix the stretch again.
        CDialogScript::Press(h, kInvertSecond);
        CDialogScript::Press(h, IDC_PLAY_RESULT);
      },
      PlayedAtLeast(1))
    .Then(
      kMixTemplate,
      [&](HWND h) {
        keep();
        // On line, "Local": the window of 0.5 s ends at the file's last frame.
        ChooseOnlineLocal(h);
        CDialogScript::Press(h, IDC_PLAY_RESULT);
      },
      PlayedAtLeast(1))
    .Then(
      kMixTemplate,
      [&](HWND h) {
        keep();
        CDialogScript::Press(h, IDOK);  // while it plays
      },
      PlayedAtLeast(size_t(kSecondFrames - 22049)));
  ASSERT_GE(ChooseCommand(ID_TOOLBOX_MIX, FALSE, FALSE), 0);
  Pump();
  OrvaSetAudioBackend(nullptr);
  ASSERT_TRUE(script.Finished()) << script.Done();
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
  ASSERT_EQ(plays.size(), 4u);
  EXPECT_TRUE(plays[0] == std::vector<int16_t>(first.begin() + 31975, first.end())) << plays[0].size();
  EXPECT_TRUE(plays[1] == Expected(31975, kSecondFrames - 1, false)) << plays[1].size();
  EXPECT_TRUE(plays[2] == Expected(31975, kSecondFrames - 1, true)) << plays[2].size();
  // The "Local" window: frames 22049..44099, of which the mix has 22049..39999.
  ASSERT_GE(plays[3].size(), size_t(kSecondFrames - 22049));
  plays[3].resize(size_t(kSecondFrames - 22049));
  EXPECT_TRUE(plays[3] == Expected(22049, kSecondFrames - 1, true));
  // OK mixes the whole of both files with the second inverted, ending with the shorter one.
  EXPECT_TRUE(SamplesOf(Path("mixed.wav")) == Expected(0, kSecondFrames - 1, true));
  ExpectInputsUnchanged();
}

TEST_F(MixAuditionTest, OnlinePlayStopPlayInQuickSuccessionPlaysTheWindowAgain)
{
  StartOnInputs(43000);
  ASSERT_FALSE(HasFatalFailure());
  std::vector<int16_t> again;
  std::chrono::steady_clock::time_point stopped;
  COrvaMessageBoxScript boxes;
  CDialogScript script;
  script
    .Then(kMixTemplate,
          [&](HWND h) {
            CDialogScript::SetText(h, IDC_AUDITION_SECONDS, "0.5");
            ChooseOnlineLocal(h);
            CDialogScript::Press(h, IDC_PLAY_RESULT);
          })
    .Then(
      kMixTemplate,
      [&](HWND h) {
        CDialogScript::Press(h, IDC_PLAY_RESULT);  // Stop
        stopped = std::chrono::steady_clock::now();
      },
      CDialogScript::Within(PlayedAtLeast(30000)))
    .Then(
      kMixTemplate,
      [&](HWND h) {
        NewlyPlayed();
        CDialogScript::Press(h, IDC_PLAY_RESULT);  // within the double-click time
      },
      [&] { return std::chrono::steady_clock::now() - stopped > std::chrono::milliseconds(150); })
    .Then(
      kMixTemplate,
      [&](HWND h) {
        again = NewlyPlayed();
        CDialogScript::Press(h, IDCANCEL);
      },
      CDialogScript::Within(PlayedAtLeast(3 * 44100), 3));
  ASSERT_GE(ChooseCommand(ID_TOOLBOX_MIX, FALSE, FALSE), 0);
  Pump();
  OrvaSetAudioBackend(nullptr);
  ASSERT_TRUE(script.Finished()) << script.Done();
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
  // In 3 s of real time after the presses (behind what the device still played up to the Stop): the
  // window from its first frame, 22049, to the end of the mix.
  EXPECT_GE(again.size(), size_t(2 * 44100));
  const std::vector<int16_t> window = Expected(22049, kSecondFrames - 1, false);
  const auto at = std::search(again.begin(), again.end(), window.begin(), window.end());
  ASSERT_TRUE(at != again.end()) << again.size();
  EXPECT_LT(at - again.begin(), 8192);
  ExpectInputsUnchanged();
}

// On line over the entire files (44100 and 40000 frames): the mix is heard to the end of the shorter
// input and then again from the start of both, in step, never the longer input's rest against the
// shorter one's start.
TEST_F(MixAuditionTest, OnlineEntireFilesLoopBothInputsAtTheEndOfTheShorter)
{
  StartOnInputs(0);
  ASSERT_FALSE(HasFatalFailure());
  const size_t nHeard = size_t(kSecondFrames + 20000);
  std::vector<int16_t> heard;
  COrvaMessageBoxScript boxes;
  CDialogScript script;
  script.Then(kMixTemplate, [](HWND h) { CDialogScript::Press(h, IDC_ONLINE); })
    .Then(kMixTemplate,
          [](HWND h) {
            CDialogScript::Pick(h, IDC_ONLINE_RANGE, 1);  // "Entire file"
            CDialogScript::Press(h, IDC_PLAY_RESULT);
          })
    .Then(
      kMixTemplate,
      [&](HWND h) {
        heard = NewlyPlayed();
        CDialogScript::Press(h, IDCANCEL);
      },
      CDialogScript::Within(PlayedAtLeast(nHeard), 5));
  ASSERT_GE(ChooseCommand(ID_TOOLBOX_MIX, FALSE, FALSE), 0);
  Pump();
  OrvaSetAudioBackend(nullptr);
  ASSERT_TRUE(script.Finished()) << script.Done();
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
  ASSERT_GE(heard.size(), nHeard);
  heard.resize(nHeard);
  std::vector<int16_t> expected = Expected(0, kSecondFrames - 1, false);
  const std::vector<int16_t> again = Expected(0, 19999, false);
  expected.insert(expected.end(), again.begin(), again.end());
  EXPECT_TRUE(heard == expected);
  EXPECT_FALSE(std::filesystem::exists(Path("mixed.wav")));
  ExpectInputsUnchanged();
}

}  // namespace

// Toolbox > Mix opens with the focus on its first setting, not on the output's Change button: Enter
// mixes (Process, the default) instead of opening the output chooser.
TEST_F(MixAuditionTest, EnterInTheFreshDialogMixesRatherThanChoosingTheOutput)
{
  StartOnInputs(0);
  ASSERT_FALSE(HasFatalFailure());
  COrvaMessageBoxScript boxes;
  COrvaCommonDialogScript files;
  files.Cancel();
  CDialogScript script;
  script.Then(kMixTemplate, [](HWND) { OrvaPressKey(VK_RETURN); });
  // Only reached when Enter left the dialog up.
  script.Then(kMixTemplate, [](HWND hDlg) { ::PostMessageA(hDlg, WM_COMMAND, IDCANCEL, 0); });
  ASSERT_GE(ChooseCommand(ID_TOOLBOX_MIX, FALSE, FALSE), 0);
  Pump();
  EXPECT_TRUE(files.Dialogs().empty());
  EXPECT_EQ(script.Done(), 1u);
  OrvaSetAudioBackend(nullptr);
}
