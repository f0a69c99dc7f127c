// Toolbox > Sample rate and CD format on line, with two windows open: Play source plays the source
// exactly, at its own rate, and Play result plays what Process then writes, frame for frame, at
// the result's rate, in each of the five forms; Play source followed by Play result runs the form's
// own process.
#include "PlayedAudio.h"
#include "ProgramTestSupport.h"

#include "dialogs/conversions/AdjustRpmDlg.h"
#include "dialogs/conversions/ChangeSpeedDlg.h"
#include "dialogs/conversions/RateChoice.h"
#include "dialogs/conversions/ResampleSettingsDlg.h"
#include "dialogs/conversions/TrimLengthDlg.h"
#include "dialogs/previews/PreviewProcessDlg.h"
#include "resources/resource.h"

#include <cmath>

using namespace program_test;

namespace {

class OnlineConversionsTest : public ProgramTest {};

// Two seconds of source, 88200 frames, so a play of kHeard frames (a quarter of a second at this
// rate) ends well before the file does.
const int kTakeRate = 44100, kTakeFrames = 2 * kTakeRate;
// Frames heard of each side.
const size_t kHeard = 11025;
// A play button carries this caption while its sound plays; the script waits for it to go before
// it takes what was heard.
const char kStopText[] = "#@Stop";

// The amplitudes add up to 10500 at most, so nothing clips in 16 bits, and the highest tone lies
// below 11025 Hz, half of the 22050 rate chosen below. The phase of 1 makes frame 0 come out as
// 2524, not as silence.
int TakeSample(int f)
{
  const double t = double(f) / kTakeRate;
  return int(std::lround(6000 * std::sin(2 * M_PI * 310 * t) + 3000 * std::sin(2 * M_PI * 2750 * t + 1) +
                         1500 * std::sin(2 * M_PI * 7100 * t)));
}

// Picks the item of a drop-down list that begins with the text.
void PickItem(HWND hDlg, int nID, const char* text)
{
  // The search starts at the top of the list and matches beginnings, so "22050" also finds an item
  // with more text after the number. No match gives -1.
  const int nItem = int(::SendDlgItemMessageA(hDlg, nID, CB_FINDSTRING, WPARAM(-1), LPARAM(text)));
  ASSERT_GE(nItem, 0) << text;
  CDialogScript::Pick(hDlg, nID, nItem);
}

}  // namespace

TEST_F(OnlineConversionsTest, PlaySourceIsTheSourceAndPlayResultWhatProcessWrites)
{
  StartEmpty();
  WriteWav(Path("OTHER.WAV"), 1, 3000);
  ASSERT_NE(Open(Path("OTHER.WAV")), nullptr);
  CPlayedAudio played(Path("played.wav"));
  struct Row {
    const char* name;
    UINT nCommand;
    int nTemplate;
    std::function<void(HWND)> settings;
    bool bInPlace;  // Process declares the new rate in the source itself
  } rows[] = {
    {"Resample", ID_TOOLBOX_RESAMPLE, IDD_RESAMPLE, [](HWND h) { PickItem(h, IDC_RATE_LIST, "22050"); },
     false},
    {"CD format", ID_TOOLBOX_CD_FORMAT, 11080, [](HWND h) { CDialogScript::Press(h, 1299); }, false},
    {"Change speed", ID_TOOLBOX_CHANGE_SPEED, IDD_CHANGE_SPEED,
     [](HWND h) { PickItem(h, IDC_RATE_LIST, "22050"); }, true},
    {"Adjust RPM rate", ID_TOOLBOX_ADJUST_RPM, IDD_ADJUST_RPM, [](HWND) {}, false},
    {"Trim length", ID_TOOLBOX_TRIM_LENGTH, IDD_TRIM_LENGTH,
     [](HWND h) { CDialogScript::SetText(h, IDC_TRIM_PERCENT, "110"); }, false},
  };
  int nRow = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row gets a file of its own, TAKE0.WAV onwards, so a rate declared in one row's source
    // does not reach the next row.
    const std::string source = Path(("TAKE" + std::to_string(nRow++) + ".WAV").c_str());
    WriteWav(source, 1, 16, kTakeRate, kTakeFrames, [](int f, int) { return TakeSample(f); });
    // Read before the dialog opens, because the in-place form changes this very file.
    const std::vector<int16_t> original = SamplesOf(source);
    CWaveWnd* pSource = Open(source);
    ASSERT_NE(pSource, nullptr);
    Frame()->SetSourceWnd(pSource);
    // With no destination left from the row before, the one found after Process belongs to this
    // row.
    Frame()->SetDestinationWnd(nullptr);
    ClickCaption(pSource);
    OrvaPressKey(VK_HOME);
    Pump();
    ASSERT_EQ(pSource->GetCursor(), 0);

    const int t = row.nTemplate;
    struct Side {
      std::vector<int16_t> heard;
      int nRate = 0, nChannels = 0;
    } sides[2];  // source, result
    // The template number is captured by value, since the returned condition is evaluated later,
    // while the dialog runs.
    auto reads = [t](int nID, bool bStop) {
      return CDialogScript::Within([=] {
        HWND h = OrvaFindDialog(t);
        return h && (CDialogScript::GetText(h, nID) == kStopText) == bStop;
      });
    };
    COrvaMessageBoxScript boxes;
    CDialogScript script;
    script.Then(t, [&](HWND h) {
      row.settings(h);
      CDialogScript::SetCheck(h, IDC_ONLINE, TRUE);
    });
    // The steps are only queued here and run inside ChooseCommand, after this loop has ended, so
    // they hold nSide and nButton by value.
    for (int nSide : {0, 1}) {
      const int nButton = nSide == 0 ? IDC_PLAY_SOURCE : IDC_PLAY_RESULT;
      script.Then(t, [&, nButton](HWND h) {
        played.Mark();
        CDialogScript::Press(h, nButton);
      });
      // The same button stops the play once enough frames have arrived.
      script.Then(
        t, [nButton](HWND h) { CDialogScript::Press(h, nButton); },
        CDialogScript::Within([&] { return played.Played() >= kHeard; }, 30));
      script.Then(
        t,
        [&, nSide](HWND) {
          sides[nSide].nRate = played.Rate();
          sides[nSide].nChannels = played.Channels();
          sides[nSide].heard = played.Take();
        },
        reads(nButton, false));
    }
    script.Then(t, [](HWND h) { CDialogScript::Press(h, IDOK); });
    ChooseCommand(row.nCommand, FALSE, FALSE);
    ASSERT_TRUE(script.Finished()) << script.Done() << " " << boxes.LastText();

    std::string result = source;
    if (!row.bInPlace) {
      CWaveWnd* pResult = Frame()->GetDestinationWnd();
      ASSERT_NE(pResult, nullptr);
      result = (LPCSTR)pResult->GetPathName();
    }
    // In the WAV header the channel count starts at byte 22 and the rate at byte 24, low byte
    // first: 22050 is stored as 34, 86, 0, and 34 + 86 * 256 gives it back.
    const std::vector<uint8_t> header = ReadBytes(result);
    ASSERT_GE(header.size(), 44u);
    const std::vector<int16_t> processed = SamplesOf(result);

    // The source, exactly, at its rate.
    EXPECT_EQ(sides[0].nRate, kTakeRate);
    EXPECT_EQ(sides[0].nChannels, 1);
    ASSERT_GE(sides[0].heard.size(), kHeard);
    EXPECT_TRUE(std::equal(original.begin(), original.begin() + kHeard, sides[0].heard.begin()))
      << "Play source plays the source";
    // What Process wrote, exactly, at its rate.
    EXPECT_EQ(sides[1].nRate, header[24] | header[25] << 8 | header[26] << 16);
    EXPECT_EQ(sides[1].nChannels, header[22]);
    // Samples of the channels are interleaved, so stereo needs 22050 of them for 11025 frames. The
    // floor of 1 keeps the comparison from being empty when no channel count was captured.
    const size_t nSamples = kHeard * size_t(std::max(sides[1].nChannels, 1));
    ASSERT_GE(sides[1].heard.size(), nSamples);
    ASSERT_GE(processed.size(), nSamples);
    // The count goes up only on a mismatch, and nFirst is set only while it is still zero, so it
    // keeps the first differing sample.
    size_t nWrong = 0, nFirst = 0;
    for (size_t i = 0; i < nSamples; ++i)
      if (sides[1].heard[i] != processed[i] && !nWrong++) nFirst = i;
    EXPECT_EQ(nWrong, 0u) << "Play result differs from the processed file from sample " << nFirst;
  }
}
