// Off-line auditions from the menus with the cursor near the end of the file: Play source plays the
// stretch around the cursor cut at the file's end, and Play result plays as many frames, processed.
#include "ProgramTestSupport.h"

#include "dialogs/process/ProcessDlg.h"
#include "dialogs/restore/DeHumDlg.h"
#include "dialogs/restore/DeNoiseDlg.h"
#include "platform/backends/AudioBackend.h"
#include "resources/resource.h"

#include <cmath>
#include <cstring>

using namespace program_test;

namespace {

const int kAuditionRate = 22050, kAuditionFrames = 2 * kAuditionRate;

// The data is read as interleaved 16-bit samples, left then right, so a frame takes two entries.
// An odd last byte is dropped by the division, and empty data gives an empty vector without
// touching memory.
std::vector<int16_t> StereoSamples(const std::string& path)
{
  const std::vector<uint8_t> data = DataOf(path);
  std::vector<int16_t> s(data.size() / 2);
  if (!s.empty()) std::memcpy(s.data(), data.data(), 2 * s.size());
  return s;
}

class AuditionNearTheEndTest : public ProgramTest {};

// The test forms of DeHum, DeHiss and DeNoise and Suppress lead vocal, off line, one second around a
// cursor 0.1 s before the end: frames cursor - 11025 .. the last.
TEST_F(AuditionNearTheEndTest, TheStretchIsCutAtTheEndOfTheFile)
{
  StartEmpty();
  // The fixed seed, captured by reference and stepped once per sample, gives the same noise on
  // each run. The noise stays within 200 of zero, so the sum peaks below 7200 and cannot clip 16
  // bits.
  uint32_t seed = 3;
  WriteWav(Path("FIRST.WAV"), 2, 3000);
  WriteWav(Path("TAKE.WAV"), 2, 16, kAuditionRate, kAuditionFrames, [&](int f, int c) {
    seed = seed * 1664525u + 1013904223u;
    const double noise = (double(seed >> 8) / double(1 << 24) - 0.5) * 400;
    return int(std::lround(noise + 3000 * std::sin(2 * M_PI * 50 * f / kAuditionRate) +
                           4000 * std::sin(2 * M_PI * (440 + 110 * c) * f / kAuditionRate)));
  });
  ASSERT_NE(Open(Path("FIRST.WAV")), nullptr);
  CWaveWnd* pTake = Open(Path("TAKE.WAV"));
  ASSERT_NE(pTake, nullptr);
  Frame()->SetSourceWnd(pTake);
  const int nCursor = kAuditionFrames - kAuditionRate / 10;
  pTake->SetCursor(nCursor, CursorMove::redraw);
  const std::vector<int16_t> source = StereoSamples(Path("TAKE.WAV"));
  // With the cursor at 44100 - 2205 = 41895, the stretch starts at 30870. A full second would run
  // to 52920, past the end, so only 13230 frames are left to play.
  const int nFirst = nCursor - kAuditionRate / 2;
  const std::vector<int16_t> stretch(source.begin() + 2 * nFirst, source.end());

  struct Form {
    const char* name;
    UINT nCommand;
    int nTemplate, nOnline, nPlaySource, nPlayResult, nClose;
  };
  const Form forms[] = {
    {"Test DeNoise", ID_TEST_DENOISE, IDD_DENOISE_TEST, 1341, 1099, 1102, IDOK},
    {"Test DeHum", ID_TEST_DEHUM, IDD_DEHUM_TEST, 4005, IDC_PLAY_SOURCE, IDC_PLAY_RESULT, IDCANCEL},
    {"Suppress lead vocal", ID_RESTORE_SUPPRESS_VOCAL, 11124, 4005, IDC_PLAY_SOURCE, IDC_PLAY_RESULT,
     IDCANCEL},
    {"Test DeHiss", ID_TEST_DEHISS, IDD_DEHISS_TEST, 1341, 1099, 1102, IDOK},
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(form.name);
    const std::string played = Path("played.wav");
    // The recording of the form before must go, or its samples would count as a play of this one.
    std::filesystem::remove(played);
    OrvaSetAudioBackend(OrvaCreateAudioBackend(("file:fast:" + played).c_str()));
    std::vector<std::vector<int16_t>> plays;
    size_t nSeen = 0;
    // Has a side effect: when the recording has grown since the last look, the new samples become
    // one entry of plays and nSeen moves past them. A second call without growth returns false.
    auto playedNow = [&] {
      const std::vector<int16_t> all = StereoSamples(played);
      if (all.size() <= nSeen) return false;
      plays.emplace_back(all.begin() + long(nSeen), all.end());
      nSeen = all.size();
      return true;
    };
    CDialogScript script;
    // The size tests in the two conditions come first because playedNow reports a play only once.
    // If a poll collects the play while the window is still playing, later polls need only wait
    // for it to stop.
    script
      .Then(form.nTemplate,
            [&](HWND hDlg) {
              CDialogScript::SetCheck(hDlg, form.nOnline, FALSE);
              CDialogScript::SetText(hDlg, IDC_AUDITION_SECONDS, "1");
              CDialogScript::Press(hDlg, form.nPlaySource);
            })
      .Then(
        form.nTemplate, [&](HWND hDlg) { CDialogScript::Press(hDlg, form.nPlayResult); },
        [&] { return (plays.size() == 1 || playedNow()) && !pTake->IsPlaying(); })
      // Cancel once the play has ended (a click while it plays stops it).
      .Then(
        form.nTemplate, [&](HWND hDlg) { CDialogScript::Press(hDlg, form.nClose); },
        [&] { return (plays.size() == 2 || playedNow()) && !pTake->IsPlaying(); });
    COrvaMessageBoxScript boxes;
    ChooseCommand(form.nCommand, FALSE, FALSE);
    Pump();
    // The file device is removed before the checks, since a failed ASSERT leaves the test at once.
    OrvaSetAudioBackend(nullptr);
    EXPECT_TRUE(script.Finished()) << script.Done();
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].size(), stretch.size());
    EXPECT_TRUE(plays[0] == stretch);
    EXPECT_EQ(plays[1].size(), stretch.size());
    // The lengths being equal, this asks for at least one changed sample.
    EXPECT_FALSE(plays[1] == stretch);
  }
  // None of the auditions may have written to the file itself.
  EXPECT_EQ(StereoSamples(Path("TAKE.WAV")), source);
}

}  // namespace
