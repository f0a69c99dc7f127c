// The windows and files a restoration run leaves for its results, as the user sees them afterwards.
#include "ProgramTestSupport.h"
#include "ProgressWatch.h"

#include "dialogs/restore/DeClickDlg.h"
#include "platform/user/MessageBox.h"
#include "tests/support/DetectionFlags.h"

#include <cmath>

using namespace program_test;

namespace {

class RunResultWindowsTest : public ProgramTest {
 protected:
  // Restore > DeClick on the active file, its dialog's defaults taken with Process; the boxes that
  // follow are answered with OK.
  void RunDeClick(COrvaMessageBoxScript& boxes)
  {
    boxes.Answer(IDOK);
    CDialogScript script;
    script.Then(IDD_DECLICK, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
    EXPECT_EQ(ChooseCommand(40048, FALSE, FALSE) & MF_GRAYED, 0);
    Pump();
  }
};

// With automatic strip on, the result and detection windows of Restore > DeClick take their places
// beside the open files instead of lying over them, and the source files stay as they were.
TEST_F(RunResultWindowsTest, DeClickResultsAreStrippedBesideTheOpenFiles)
{
  StartEmpty();
  const char* names[] = {"A.WAV", "B.WAV", "C.WAV"};
  std::vector<CWaveWnd*> waves;
  for (const char* name : names) {
    WriteWav(Path(name), 1, 40000);
    waves.push_back(Open(Path(name)));
    ASSERT_TRUE(waves.back());
  }
  ClickCaption(waves[1]);
  ASSERT_EQ(Active(), waves[1]);
  std::vector<uint64_t> hashes;
  for (const char* name : names) hashes.push_back(HashOf(Path(name)));

  COrvaMessageBoxScript boxes;
  RunDeClick(boxes);

  std::vector<CChartWnd*> charts = Frame()->GetCharts();
  ASSERT_EQ(charts.size(), 5u);
  EXPECT_TRUE(Frame()->FindChildByPath(Path("RESULT.WAV").c_str()));
  EXPECT_TRUE(Frame()->FindChildByPath(Path("RESULT.DET").c_str()));
  for (size_t i = 0; i < charts.size(); ++i) {
    SCOPED_TRACE(std::string(charts[i]->GetPathName()));
    EXPECT_TRUE(::IsWindowVisible(charts[i]->m_hWnd));
    CRect a;
    ::GetWindowRect(charts[i]->m_hWnd, &a);
    for (size_t j = i + 1; j < charts.size(); ++j) {
      CRect b, both;
      ::GetWindowRect(charts[j]->m_hWnd, &b);
      EXPECT_FALSE(both.IntersectRect(&a, &b)) << "overlaps " << (LPCSTR)charts[j]->GetPathName();
    }
  }
  for (size_t i = 0; i < hashes.size(); ++i) EXPECT_EQ(HashOf(Path(names[i])), hashes[i]) << names[i];
}

class DeClickReportTest : public RunResultWindowsTest, public testing::WithParamInterface<int> {};

// A whole file of 40000 frames, mono or stereo, is reported as 40000 samples processed; the result
// and its detection file cover the whole file, and the other open file stays as it was.
TEST_P(DeClickReportTest, CountsTheSamplesOfTheFile)
{
  StartEmpty();
  for (const char* name : {"FIRST.WAV", "SECOND.WAV"})
    WriteWav(Path(name), GetParam(), 16, 22050, 40000,
             [](int f, int c) { return int(std::lround(8000 * std::sin(f * (c + 1) * 0.01))); });
  CWaveWnd* pFirst = Open(Path("FIRST.WAV"));
  ASSERT_TRUE(pFirst && Open(Path("SECOND.WAV")));
  ClickCaption(pFirst);
  const uint64_t second = HashOf(Path("SECOND.WAV"));
  COrvaMessageBoxScript boxes;
  RunDeClick(boxes);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(
    boxes.LastText().rfind("Processing completed succesfully. Processing time for 40000 samples = 0 min.", 0),
    0u)
    << boxes.LastText();
  EXPECT_EQ(HashOf(Path("SECOND.WAV")), second);
  // The last 2051 frames lie past the model's reach and are copied as they are.
  const std::vector<uint8_t> result = DataOf(Path("RESULT.WAV")), source = DataOf(Path("FIRST.WAV"));
  ASSERT_EQ(result.size(), source.size());
  const size_t nTail = 2051 * 2 * size_t(GetParam());
  EXPECT_TRUE(std::equal(result.end() - long(nTail), result.end(), source.end() - long(nTail)));
  const std::vector<BYTE> flags = ReadDetectionFlags(Path("RESULT.DET"));
  ASSERT_EQ(flags.size(), 40000u);
  EXPECT_EQ(std::count(flags.end() - 2051, flags.end(), 0), 2051);
}

// The box counts the alarms the run filled, and the detection file marks each of them as one run of
// its channel's alarm bit (0x02 left or mono, 0x08 right); the pulse bits (0x40, 0x80) it also holds
// on periodic sound are no interventions. A clean sine gives pulse marks and no intervention. The
// run is in speech-and-music mode without smoothing.
TEST_P(DeClickReportTest, CountsTheAlarmsItsDetectionFileMarks)
{
  StartEmpty();
  Frame()->GetDeClickParams() = CDeClickParams();
  const int nChannels = GetParam();
  for (int nClicks : {0, 1}) {
    SCOPED_TRACE(nClicks);
    const std::string sine = "SINE" + std::to_string(nClicks) + ".WAV";
    const char* name = sine.c_str();
    WriteWav(Path(name), nChannels, 16, 22050, 40000, [&](int f, int c) {
      int v = int(std::lround(8000 * std::sin(f * (c + 1) * 0.01)));
      if (nClicks && f % 3001 == 1500 + 7 * c) v += 9000;
      if (nClicks && f % 4999 == 2000) v -= 7000;
      return v;
    });
    CWaveWnd* pWave = Open(Path(name));
    ASSERT_TRUE(pWave);
    ClickToggle(pWave, IDC_SOURCE_TOGGLE);
    ASSERT_EQ(Frame()->GetSourceWnd(), pWave);
    const uint64_t hash = HashOf(Path(name));
    COrvaMessageBoxScript boxes;
    boxes.Answer(IDYES);  // RESULT.WAV of the first run is replaced
    RunDeClick(boxes);
    const std::string report = boxes.LastText();
    const size_t at = report.rfind("Number of interventions: ");
    ASSERT_NE(at, std::string::npos) << report;
    const int nReported = std::atoi(report.c_str() + at + 25);
    const std::vector<BYTE> flags = ReadDetectionFlags(Path("RESULT.DET"));
    ASSERT_EQ(flags.size(), 40000u);
    int nRuns = 0, nPulses = 0;
    for (size_t i = 0; i < flags.size(); ++i) {
      for (BYTE bit : {BYTE(0x02), BYTE(0x08)})
        nRuns += (flags[i] & bit) && (i == 0 || !(flags[i - 1] & bit));
      nPulses += (flags[i] & 0xC0) != 0;
      ASSERT_EQ(flags[i] & ~0xCA, 0) << i;
    }
    EXPECT_EQ(nReported, nRuns);
    EXPECT_GT(nPulses, 0);
    if (nClicks)
      EXPECT_GE(nRuns, 8 * nChannels);
    else
      EXPECT_EQ(nRuns, 0);
    EXPECT_EQ(HashOf(Path(name)), hash);
  }
}

// Abort in the progress window part way through: the report names as many samples as RESULT.WAV
// holds frames (the run had read ahead of what it wrote), and the source stays as it was.
TEST_P(DeClickReportTest, InterruptedRunNamesTheFramesItWrote)
{
  StartEmpty();
  WriteWav(Path("LONG.WAV"), GetParam(), 16, 22050, 22050 * 60,
           [](int f, int c) { return int(std::lround(8000 * std::sin(f * (c + 1) * 0.01))); });
  WriteWav(Path("OTHER.WAV"), 1, 3000);
  CWaveWnd* pLong = Open(Path("LONG.WAV"));
  ASSERT_TRUE(pLong && Open(Path("OTHER.WAV")));
  ClickCaption(pLong);
  const uint64_t source = HashOf(Path("LONG.WAV"));
  CProgressWatch user([](HWND hProgress, int nPercent) {
    if (nPercent < 10 || nPercent > 80) return false;
    const POINT pt = OrvaClientCenter(::GetDlgItem(hProgress, IDOK));
    OrvaClick(pt.x, pt.y);
    return true;
  });
  COrvaMessageBoxScript boxes;
  RunDeClick(boxes);
  ASSERT_TRUE(user.Done());
  std::string report;
  for (const auto& box : boxes.Boxes())
    if (box.text.rfind("Processing interrupted by user. Processing time for ", 0) == 0) report = box.text;
  ASSERT_FALSE(report.empty()) << boxes.LastText();
  const long long nReported = std::atoll(report.c_str() + 52);
  const size_t nFrames = DataOf(Path("RESULT.WAV")).size() / (2 * size_t(GetParam()));
  EXPECT_GT(nFrames, 0u);
  EXPECT_LT(nFrames, size_t(22050 * 60));
  EXPECT_EQ(nReported, (long long)nFrames) << report;
  EXPECT_EQ(HashOf(Path("LONG.WAV")), source);
}

INSTANTIATE_TEST_SUITE_P(Channels, DeClickReportTest, testing::Values(1, 2));

// The DeClick form through the menu: Default sets 50 as the longest alarm,
// and the next DeClick shows what the last Process took, a row switched off keeping its factor.
TEST_F(RunResultWindowsTest, DeClickShowsTheLastSettingsAndDefaultSetsTheAlarmLength)
{
  StartEmpty();
  auto [pFirst, pSecond] = OpenTwo(2, 30000);
  ASSERT_TRUE(pFirst && pSecond);
  ClickCaption(pFirst);
  const uint64_t first = HashOf(Path("FIRST.WAV")), second = HashOf(Path("SECOND.WAV"));
  struct Shown {
    std::string smoothing, threshold, postfiltering, alarm;
    BOOL bSpeech = FALSE, bPostfiltering = FALSE;
  };
  auto read = [](HWND h) {
    return Shown{CDialogScript::GetText(h, 102),
                 CDialogScript::GetText(h, 103),
                 CDialogScript::GetText(h, 110),
                 CDialogScript::GetText(h, IDC_DECLICK_ALARM),
                 ::IsDlgButtonChecked(h, IDC_DECLICK_SPEECH) == BST_CHECKED,
                 ::IsDlgButtonChecked(h, 1101) == BST_CHECKED};
  };
  Shown atFirst, afterDefault, atNext, switchedOn;
  COrvaMessageBoxScript boxes;
  boxes.Answer(IDOK);
  CDialogScript script;
  script
    .Then(IDD_DECLICK,
          [&](HWND h) {
            atFirst = read(h);
            CDialogScript::SetText(h, IDC_DECLICK_ALARM, "80");
            CDialogScript::Press(h, IDC_DECLICK_DEFAULT);
          })
    .Then(IDD_DECLICK,
          [&](HWND h) {
            afterDefault = read(h);
            CDialogScript::Press(h, IDC_DECLICK_SPEECH);
          })
    .Then(IDD_DECLICK,
          [&](HWND h) {
            CDialogScript::SetText(h, 102, "0.1");
            CDialogScript::Press(h, 1101);
          })
    .Then(IDD_DECLICK, [&](HWND h) { CDialogScript::Press(h, IDOK); });
  EXPECT_EQ(ChooseCommand(40048, FALSE, FALSE) & MF_GRAYED, 0);
  Pump();
  ASSERT_TRUE(script.Finished());
  ASSERT_TRUE(std::filesystem::exists(Path("RESULT.WAV")));
  ClickCaption(pFirst);
  CDialogScript next;
  next
    .Then(IDD_DECLICK,
          [&](HWND h) {
            atNext = read(h);
            CDialogScript::Press(h, 1101);
          })
    .Then(IDD_DECLICK, [&](HWND h) {
      switchedOn = read(h);
      CDialogScript::Press(h, IDCANCEL);
    });
  EXPECT_EQ(ChooseCommand(40048, FALSE, FALSE) & MF_GRAYED, 0);
  Pump();
  ASSERT_TRUE(next.Finished());

  EXPECT_EQ(atFirst.alarm, "50");
  EXPECT_TRUE(atFirst.bPostfiltering);
  EXPECT_EQ(afterDefault.alarm, "50");
  EXPECT_EQ(atNext.smoothing, "0.1");
  EXPECT_EQ(atNext.threshold, "3.5");
  EXPECT_EQ(atNext.postfiltering, "0");
  EXPECT_EQ(atNext.alarm, "50");
  EXPECT_TRUE(atNext.bSpeech);
  EXPECT_FALSE(atNext.bPostfiltering);
  EXPECT_EQ(switchedOn.postfiltering, atFirst.postfiltering);
  EXPECT_NE(atFirst.postfiltering, "0");
  EXPECT_EQ(HashOf(Path("FIRST.WAV")), first);
  EXPECT_EQ(HashOf(Path("SECOND.WAV")), second);
}

}  // namespace
