// Toolbox > Sample rate > Trim length, Adjust RPM rate and Change speed through their dialogs: the
// lengths and rates of the results, the frequency of a tone, the ratio message and the history.
#include "PeripheryTestSupport.h"

#include "dialogs/conversions/AdjustRpmDlg.h"
#include "dialogs/conversions/ChangeSpeedDlg.h"
#include "dialogs/conversions/RateChoice.h"
#include "dialogs/conversions/TrimLengthDlg.h"
#include "filerecords/HistoryItem.h"

#include <cmath>
#include <memory>

namespace {

// A tone's frequency from the upward zero crossings of the first channel, at a declared rate.
double ToneFrequency(const std::vector<int16_t>& samples, int channels, int rate)
{
  // A first of -1 means that no crossing has been seen yet. The index steps over whole frames, so
  // interleaved data needs no splitting.
  int first = -1, last = -1, count = 0;
  for (size_t f = 1; f * channels < samples.size(); f++) {
    if (samples[(f - 1) * channels] < 0 && samples[f * channels] >= 0) {
      if (first < 0) first = int(f);
      last = int(f);
      count++;
    }
  }
  // Crossings enclose one period fewer than their count. For 882 Hz at a rate of 44100 they lie 50
  // frames apart, so 11 of them span 500 frames and give 10 * 44100 / 500 = 882. Fewer than two
  // enclose no period, and returning 0.0 then also avoids dividing by last - first = 0.
  return count > 1 ? double(count - 1) * rate / double(last - first) : 0.0;
}

// The channel argument is ignored, so each channel carries the same wave. The mask keeps the low
// 16 bits of a negative sample: -1 becomes 65535.
void WriteTone(const std::string& path, int channels, int rate, int frames, double hz)
{
  WriteWav(path, channels, 16, rate, frames,
           [&](int f, int) { return int(std::lround(12000 * std::sin(2 * M_PI * hz * f / rate))) & 0xFFFF; });
}

}  // namespace

TEST_F(PeripheryTest, TrimToHalfGivesFiveSecondsAtTheSourceRateAndIsRecorded)
{
  const std::string source = Path("TAPE__00.WAV");
  WriteTone(source, 2, 44100, 441000, 441.0);
  Register(source);
  StartHere();
  Mark(source);
  COrvaMessageBoxScript boxes;
  CDialogScript script;
  // The step is queued before Command, because the dialog is answered while the command runs;
  // Finished then proves that it really opened.
  script.Then(IDD_TRIM_LENGTH, [](HWND hDlg) {
    CDialogScript::SetText(hDlg, IDC_TRIM_PERCENT, "50");
    Click(hDlg, IDOK);
  });
  Command(40075);
  ASSERT_TRUE(script.Finished());
  CWaveWnd* pResult = Frame()->GetDestinationWnd();
  ASSERT_NE(pResult, nullptr);
  const std::string result = (LPCSTR)pResult->GetPathName();
  std::vector<uint8_t> bytes = ReadBytes(result);
  // Half of 441000 frames is 220500, which at 4 bytes a frame makes 882000 after the 44-byte
  // header. A wrong size stops the test before the header fields are read.
  ASSERT_EQ(bytes.size(), 44u + 882000u);
  EXPECT_EQ(Le32(bytes, 24), 44100u);
  EXPECT_EQ(Le32(bytes, 28), 176400u);
  // The tone plays twice as high.
  EXPECT_NEAR(ToneFrequency(Samples16(result), 2, 44100), 882.0, 2.0);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  // rfind from position 0 matches only at the start of the text, so the ratio itself, which
  // depends on the machine's speed, stays unchecked.
  EXPECT_EQ(boxes.LastText().rfind("Processing time/play time ratio: ", 0), 0u) << boxes.LastText();
  // The record names the rate converted to, 44100 * 0.5 = 22050, while the header still declares
  // 44100; that difference is what shortens the sound.
  EXPECT_EQ(History(result),
            "15 Source frequency: 44100\r\nDestination frequency: 22050\r\nQuality: Very good");
}

TEST_F(PeripheryTest, AdjustRpmConvertsAtTheSpeedRatioAndDeclaresTheNewRate)
{
  const std::string source = Path("DISC__00.WAV");
  const int frames = 44100 * 2;
  WriteTone(source, 1, 44100, frames, 333.3);
  Register(source);
  StartHere();
  Mark(source);
  COrvaMessageBoxScript boxes;
  std::string opened;
  CDialogScript script;
  script.Then(IDD_ADJUST_RPM, [&](HWND hDlg) {
    opened = CDialogScript::GetText(hDlg, IDC_RPM_INPUT) + " " +
             CDialogScript::GetText(hDlg, IDC_RPM_OUTPUT) + " " + CDialogScript::GetText(hDlg, IDC_RATE_LIST);
    ::SendDlgItemMessageA(hDlg, IDC_RPM_INPUT, CB_SETCURSEL, 1, 0);   // 33.33
    ::SendDlgItemMessageA(hDlg, IDC_RPM_OUTPUT, CB_SETCURSEL, 2, 0);  // 45
    Click(hDlg, IDOK);
  });
  Command(40105);
  ASSERT_TRUE(script.Finished());
  EXPECT_EQ(opened, "33.33 78.26 44100 Hz");
  CWaveWnd* pResult = Frame()->GetDestinationWnd();
  ASSERT_NE(pResult, nullptr);
  const std::string result = (LPCSTR)pResult->GetPathName();
  std::vector<uint8_t> bytes = ReadBytes(result);
  // The header carries the rate from the list, not the one converted to, which is 44100 * 45 /
  // 33.33 = 59540.95 cut to 59540. The 88200 frames therefore become 119080 and play longer.
  EXPECT_EQ(Le32(bytes, 24), 44100u);
  // Converted at 59540 Hz: 1.35 times the frames, and the tone lower by 33.33 / 45.
  const double expectedFrames = double(frames) * 59540 / 44100;
  EXPECT_NEAR(double(bytes.size() - 44) / 2, expectedFrames, 2.0);
  EXPECT_NEAR(ToneFrequency(Samples16(result), 1, 44100), 333.3 * 33.33 / 45, 1.0);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.LastText().rfind("Processing time/play time ratio: ", 0), 0u) << boxes.LastText();
  EXPECT_EQ(History(result), "25 Input RPM Rate: 33.33, output RPM rate: 45.00,\r\nQuality: very good");

  // "Other" speeds outside 10..300 are refused; the next dialog opens at 33.33 and 78.26 again.
  std::vector<std::string> texts;
  CDialogScript again;
  // CB_SETCURSEL sends no CBN_SELCHANGE of its own, so the dialog is told by hand that Other was
  // chosen before a speed is typed.
  again.Then(IDD_ADJUST_RPM, [&](HWND hDlg) {
    texts.push_back(CDialogScript::GetText(hDlg, IDC_RPM_INPUT) + " " +
                    CDialogScript::GetText(hDlg, IDC_RPM_OUTPUT));
    ::SendDlgItemMessageA(hDlg, IDC_RPM_INPUT, CB_SETCURSEL, 6, 0);  // Other
    ::SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDC_RPM_INPUT, CBN_SELCHANGE),
                   LPARAM(::GetDlgItem(hDlg, IDC_RPM_INPUT)));
    // The limits 300 and 10 are themselves refused: three refusals and the first run's ratio
    // message make the four boxes counted below.
    for (const char* rpm : {"300", "10", "5"}) {
      CDialogScript::SetText(hDlg, IDC_RPM_INPUT_OTHER, rpm);
      Click(hDlg, IDOK);
    }
    Click(hDlg, IDCANCEL);
  });
  // The first run left its result as the destination window, so both windows are set again before
  // the command is repeated.
  Frame()->SetSourceWnd(dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(source.c_str())));
  Frame()->SetDestinationWnd(nullptr);
  Command(40105);
  ASSERT_TRUE(again.Finished());
  EXPECT_EQ(texts, std::vector<std::string>{"33.33 78.26"});
  ASSERT_EQ(boxes.Boxes().size(), 4u);
  EXPECT_EQ(boxes.LastText(), "RPM rate has to be in <10,300> range.");
}

TEST_F(PeripheryTest, ChangeSpeedDeclaresTheNewRateInTheShownFile)
{
  const std::string source = Path("slow.wav");
  WriteWav(source, 2, 16, 22050, 5000, [](int f, int c) { return (f * 3 + c) & 0x7FFF; });
  std::vector<uint8_t> before = ReadBytes(source);
  StartHere();
  CWaveWnd* pWave = Mark(source);
  ASSERT_NE(pWave, nullptr);
  COrvaMessageBoxScript boxes;
  std::string rate;
  CDialogScript script;
  script.Then(IDD_CHANGE_SPEED, [&](HWND hDlg) {
    rate = CDialogScript::GetText(hDlg, IDC_RATE_LIST);
    Click(hDlg, IDOK);
  });
  Command(40074);
  ASSERT_TRUE(script.Finished());
  EXPECT_EQ(rate, "44100 Hz");
  std::vector<uint8_t> after = ReadBytes(source);
  // The sizes must match first, since std::equal takes its length from after and could otherwise
  // read past the end of before.
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(Le32(after, 24), 44100u);
  EXPECT_EQ(Le32(after, 28), 176400u);
  EXPECT_TRUE(std::equal(after.begin() + 44, after.end(), before.begin() + 44));
  // The open window keeps its own header, which must follow the file instead of still reporting
  // 22050.
  EXPECT_EQ(pWave->GetWaveFile().Header().m_nSamplesPerSec, 44100u);
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
}
