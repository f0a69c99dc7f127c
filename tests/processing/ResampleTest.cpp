// Toolbox > Sample rate > Resample through the real program: the Resample dialog's rate list and
// "Other" limits, the whole file converted into the result with its header, history record and the
// ratio message, and a file without frames refused.
#include "ProcessingTestSupport.h"

#include "dialogs/conversions/RateChoice.h"
#include "dialogs/conversions/ResampleHistoryItem.h"
#include "dialogs/conversions/ResampleRun.h"
#include "dialogs/conversions/ResampleSettingsDlg.h"
#include "platform/backends/AudioBackend.h"
#include "filerecords/HistoryItem.h"
#include "filerecords/LeBytes.h"

#include <cmath>
#include <memory>

namespace {

const double kPi = 3.14159265358979323846;

// Writes 16-bit mono with a peak of 8000, well inside the sample range, so conversion has
// headroom. Zero frames gives a file with no sample data, which the refusal test relies on.
void WriteTone(const std::string& path, int nRate, int nFrames, double dHz)
{
  WriteWav(path, 1, 16, nRate, nFrames,
           [&](int f, int) { return int(std::lround(8000.0 * std::sin(2 * kPi * dHz * f / nRate))); });
}

// Joins little-endian byte pairs; the cast restores the sign, so FF FF becomes 65535 and then -1.
// An odd last byte is dropped.
std::vector<SHORT> Mono(const std::vector<uint8_t>& data)
{
  std::vector<SHORT> s(data.size() / 2);
  for (size_t i = 0; i < s.size(); ++i) s[i] = SHORT(data[2 * i] | (data[2 * i + 1] << 8));
  return s;
}

// The tone's frequency from the rising zero crossings of the middle half.
double ToneFrequency(const std::vector<SHORT>& s, int nRate)
{
  // The outer quarters are left out so that edge effects of the conversion at the file's start and
  // end do not disturb the measurement.
  const size_t a = s.size() / 4, b = 3 * s.size() / 4;
  double first = -1, last = -1;
  int n = 0;
  for (size_t i = a; i + 1 < b; ++i)
    if (s[i] < 0 && s[i + 1] >= 0) {
      // Interpolates the crossing between two samples: -300 followed by 100 gives i + 0.75. The
      // condition above makes the divisor at least 1.
      const double at = double(i) + double(-s[i]) / double(s[i + 1] - s[i]);
      if (first < 0) first = at;
      last = at;
      ++n;
    }
  // n crossings enclose n - 1 periods: 1001 crossings spread over 44100 samples at 44100 Hz give
  // 1000 Hz. With fewer than two there is no period to measure, and 0 fails the caller's check.
  return n > 1 ? (n - 1) * nRate / (last - first) : 0.0;
}

// CB_SETCURSEL does not notify the parent, so CBN_SELCHANGE is sent by hand; without it the dialog
// would not react to the new choice.
void SelectRate(HWND hDlg, int nIndex)
{
  ::SendDlgItemMessageA(hDlg, IDC_RATE_LIST, CB_SETCURSEL, nIndex, 0);
  ::SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDC_RATE_LIST, CBN_SELCHANGE),
                 LPARAM(::GetDlgItem(hDlg, IDC_RATE_LIST)));
}

}  // namespace

TEST(RateChoice, OtherRatesAreHeldToTheSourceRateAndTheAbsoluteLimits)
{
  // The edges fit a range from a twentieth of the source rate, rounded down, to twenty times it,
  // capped at 100000: 22050 / 20 gives 1102, 2000 * 20 gives 40000, while 8000 * 20 exceeds the
  // cap.
  struct Case {
    int nSource, nRate;
    BOOL bAccepted;
  } cases[] = {
    {22050, 1102, TRUE}, {22050, 1101, FALSE}, {22050, 100000, TRUE}, {22050, 100001, FALSE},
    {8000, 400, TRUE},   {8000, 399, FALSE},   {8000, 100000, TRUE},  {2000, 100, TRUE},
    {2000, 99, FALSE},   {2000, 40000, TRUE},  {2000, 40001, FALSE},  {44100, 0, FALSE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CRateChoice::IsAcceptable(c.nRate, c.nSource), c.bAccepted) << c.nSource << " " << c.nRate;
  EXPECT_EQ(CRateChoice::IndexOf(44100), 6);
  EXPECT_EQ(CRateChoice::IndexOf(44000), int(CRateChoice::OTHER_INDEX));
  // The "Other" entry carries no rate of its own, so 0 marks that the rate has to come from the
  // edit field.
  EXPECT_EQ(CRateChoice::RateAt(CRateChoice::OTHER_INDEX), 0);
}

TEST(ResampleHistoryItem, DescribesItsRatesAndIsNamedByItsMode)
{
  // The destination rate comes first and the source rate third, the reverse of the order in the
  // description.
  CResampleHistoryItem item(44100, 8, 22050, RESAMPLE_MODE_RESAMPLE);
  CString text;
  item.Describe(text);
  EXPECT_STREQ(text, "Source frequency: 22050\r\nDestination frequency: 44100\r\nQuality: Very good");
  EXPECT_STREQ(item.GetName(), "Resample");
  // A stored item of the kind reads the same.
  std::unique_ptr<CHistoryItem> stored(CHistoryItem::Create(HISTORY_RESAMPLE));
  stored->Load(item.GetBlob());
  EXPECT_TRUE(stored->IsEqual(item));
  CResampleHistoryItem trim(48000, 4, 44100, RESAMPLE_MODE_TRIM);
  trim.Describe(text);
  EXPECT_STREQ(text, "Source frequency: 44100\r\nDestination frequency: 48000\r\nQuality: Good");
  EXPECT_STREQ(trim.GetName(), "Trim length");
  EXPECT_FALSE(trim.IsEqual(item));
  // 88200 frames at 22050 Hz play for 4 seconds, so 1 second of processing gives 0.25.
  EXPECT_STREQ(FormatTimingRatio(1.0, 22050, 4 * 22050), "Processing time/play time ratio: 0.25");
}

// 22050 -> 44100 from the dialog on a registered source: twice the frames, the header at the new
// rate, the tone at its frequency, the kind-15 record, and the ratio message at the end. An "Other"
// rate below the source's limit is refused first and the dialog stays.
TEST_F(ProcessingTest, ResampleDoublesTheFramesAndKeepsTheTone)
{
  const int kRate = 22050, kFrames = 2 * kRate;
  const std::string source = Path("TONE__00.WAV");
  WriteTone(source, kRate, kFrames, 1000.0);
  Register(source);
  CWaveWnd* pWave = StartOn(source);
  ASSERT_NE(pWave, nullptr);

  COrvaMessageBoxScript boxes;
  CDialogScript script;
  std::string sourceRate;
  BOOL bOtherShown = FALSE;
  // All three steps act on the same open dialog: the refused OK leaves it up, and the second step
  // presses nothing that closes it.
  script
    .Then(IDD_RESAMPLE,
          [&](HWND hDlg) {
            sourceRate = CDialogScript::GetText(hDlg, IDC_RESAMPLE_SOURCE_RATE);
            SelectRate(hDlg, CRateChoice::OTHER_INDEX);
            bOtherShown = ::IsWindowVisible(::GetDlgItem(hDlg, IDC_RATE_OTHER));
            CDialogScript::SetText(hDlg, IDC_RATE_OTHER, "1101");
            CDialogScript::Press(hDlg, IDOK);
          })
    .Then(IDD_RESAMPLE,
          [&](HWND hDlg) {
            EXPECT_EQ(boxes.LastText(), "Frequency out of range.");
            // Index 6 is 44100 Hz, as the rate list test checks.
            SelectRate(hDlg, 6);
            EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(hDlg, IDC_RATE_OTHER)));
            ::SendDlgItemMessageA(hDlg, IDC_RESAMPLE_QUALITY, CB_SETCURSEL, 0, 0);
          })
    .Then(IDD_RESAMPLE, [&](HWND hDlg) {
      OrvaSaveScreen((::testing::TempDir() + "dehum-resample.png").c_str());
      // A second mouse click at the same place so soon would be a double click.
      Click(hDlg, IDOK);
    });
  Command(40073);
  ASSERT_TRUE(script.Finished()) << script.Done();
  EXPECT_EQ(sourceRate, "22050");
  EXPECT_TRUE(bOtherShown);
  // One box is the range refusal, the other the closing ratio; a further one would mean an
  // unexpected message.
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  // Only the beginning is compared, because the ratio itself depends on the machine's speed.
  EXPECT_EQ(boxes.LastText().rfind("Processing time/play time ratio: ", 0), 0u) << boxes.LastText();

  CWaveWnd* pResult = Frame()->GetDestinationWnd();
  ASSERT_NE(pResult, nullptr);
  const std::string result = (LPCSTR)pResult->GetPathName();
  EXPECT_NE(result, source);
  const std::vector<uint8_t> bytes = ReadBytes(result);
  ASSERT_GT(bytes.size(), 44u);
  EXPECT_EQ(LeI32(&bytes[24]), 44100);
  // Bytes per second must follow the new rate: 44100 frames of 2 bytes each.
  EXPECT_EQ(LeI32(&bytes[28]), 88200);
  const std::vector<SHORT> out = Mono(DataOf(result));
  EXPECT_EQ(int(out.size()), 2 * kFrames);
  // Frames merely relabelled with the doubled rate would measure 2000 Hz here.
  EXPECT_NEAR(ToneFrequency(out, 44100), 1000.0, 0.5);

  CInfoFile info;
  CString strInfo;
  MakeInfoFileName(result.c_str(), strInfo);
  ASSERT_EQ(info.Read(strInfo), InfoReadResult::Ok);
  EXPECT_EQ(info.GetProcessType(), HISTORY_RESAMPLE);
  CResampleHistoryItem record;
  record.Load(info.GetProcessBlob());
  EXPECT_EQ(record.GetDestinationRate(), 44100);
  // Quality 8 is what the first entry of the quality list, chosen in the dialog, stands for.
  EXPECT_EQ(record.GetQuality(), 8);
  EXPECT_EQ(record.GetSourceRate(), 22050);
  EXPECT_EQ(record.GetMode(), RESAMPLE_MODE_RESAMPLE);
  EXPECT_EQ(g_resampleSettings.GetDestinationRate(), 44100);
}

TEST_F(ProcessingTest, ResampleRefusesAFileWithoutFrames)
{
  const std::string source = Path("EMPTY.WAV");
  WriteTone(source, 22050, 0, 1000.0);
  CWaveWnd* pWave = StartOn(source);
  ASSERT_NE(pWave, nullptr);
  COrvaMessageBoxScript boxes;
  CDialogScript script;
  // This step is expected not to run. If the dialog did open, Cancel would close it and Finished()
  // would expose it.
  script.Then(IDD_RESAMPLE, [](HWND hDlg) { CDialogScript::Press(hDlg, IDCANCEL); });
  Command(40073);
  EXPECT_FALSE(script.Finished());
  EXPECT_EQ(boxes.LastText(), "The file has no samples to resample.");
  EXPECT_EQ(Frame()->GetDestinationWnd(), nullptr);
}

TEST_F(ProcessingTest, ResampleRateListWaitsWhileTheOnLinePreviewPlays)
{
  const std::string source = Path("tone.wav");
  WriteTone(source, 22050, 22050, 1000.0);
  CWaveWnd* pWave = StartOn(source);
  ASSERT_NE(pWave, nullptr);
  Frame()->m_bOnLineTuning = TRUE;
  OrvaSetAudioBackend(OrvaCreateAudioBackend(("file:" + Path("played.wav")).c_str()));
  // Each flag starts at the opposite of its expected value, so a step that never ran fails the
  // test.
  BOOL bPlaying = TRUE, bStopped = FALSE, bSourcePlaying = TRUE;
  CDialogScript script;
  script.Then(IDD_RESAMPLE, [&](HWND hDlg) {
    auto enabled = [hDlg] { return ::IsWindowEnabled(::GetDlgItem(hDlg, IDC_RATE_LIST)); };
    Click(hDlg, IDC_PLAY_RESULT);
    bPlaying = enabled();
    // The same button stops the preview, after which the list must be usable again.
    Click(hDlg, IDC_PLAY_RESULT);
    bStopped = enabled();
    Click(hDlg, IDC_PLAY_SOURCE);
    bSourcePlaying = enabled();
    CDialogScript::Press(hDlg, IDCANCEL);
  });
  Command(40073);
  // Drops the file backend so that later tests do not play into this test's file.
  OrvaSetAudioBackend(nullptr);
  EXPECT_TRUE(script.Finished());
  EXPECT_FALSE(bPlaying);
  EXPECT_TRUE(bStopped);
  EXPECT_FALSE(bSourcePlaying);
}
