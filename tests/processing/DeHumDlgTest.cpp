// Restore > DeHum and Test > DeHum through the real program: the run form's Process against the
// notcher run file to file with the dialog's record and its kind-22 history record, the test form's
// Fit finding planted hum, and the comb plot's fit and marker rules.
#include "ProcessingTestSupport.h"

#include "core/ProcessRunner.h"
#include "dialogs/restore/DeHumDlg.h"
#include "dialogs/restore/DeHumRun.h"
#include "processors/NotcherSoundProcessor.h"
#include "filerecords/HistoryItem.h"
#include "tests/support/TempNameWatch.h"

#include <cmath>

namespace {

const double kPi = 3.14159265358979323846;
const int kRate = 22050;

// Hum at the base frequency and its third and fifth harmonics, and a 1 kHz tone.
void WriteHum(const std::string& path, double dBase, int nFrames)
{
  WriteWav(path, 1, 16, kRate, nFrames, [&](int f, int) {
    const double t = double(f) / kRate;
    return int(
      std::lround(3000 * std::sin(2 * kPi * dBase * t) + 2000 * std::sin(2 * kPi * 3 * dBase * t + 1) +
                  1500 * std::sin(2 * kPi * 5 * dBase * t + 2) + 4000 * std::sin(2 * kPi * 1000 * t)));
  });
}

std::vector<uint8_t> History(const std::string& result, int& nType)
{
  CInfoFile info;
  CString inf;
  nType = 0;
  if (!MakeInfoFileName(result.c_str(), inf) || info.Read(inf) != InfoReadResult::Ok) return {};
  nType = info.GetProcessType();
  return std::vector<uint8_t>(info.GetProcessBlob(), info.GetProcessBlob() + DEHUM_RECORD_SIZE);
}

}  // namespace

TEST(HumFit, TheBestMeanOverTheHarmonicsOfTheSetWins)
{
  const int nPoints = 512, nMax = 1000;
  // Peaks at the points of 2 x 57, 4 x 57 and 6 x 57 Hz only: Even finds 57, Odd does not see them.
  std::vector<double> curve(nPoints, -80.0);
  for (int h : {2, 4, 6}) curve[size_t(nPoints * h * 57 / nMax)] = 0.0;
  EXPECT_EQ(FitHumFrequency(curve.data(), nPoints, nMax, 60.0, 1, 3), 57.0);
  EXPECT_EQ(FitHumFrequency(curve.data(), nPoints, nMax, 60.0, 2, 6), 57.0);
  // A flat curve: every candidate ties, the first (54 Hz) stays.
  const std::vector<double> flat(nPoints, -50.0);
  EXPECT_EQ(FitHumFrequency(flat.data(), nPoints, nMax, 60.0, 0, 3), 54.0);
  // No harmonic below the maximum: the frequency stays.
  EXPECT_EQ(FitHumFrequency(flat.data(), nPoints, nMax, 990.0, 1, 3), 990.0);
}

TEST(HumCurveCtrl, MarkersSitAtTheHarmonicsOfTheirSet)
{
  EXPECT_EQ(CHumCurveCtrl::HarmonicOf(1, 0), 1);
  EXPECT_EQ(CHumCurveCtrl::HarmonicOf(3, 0), 5);
  EXPECT_EQ(CHumCurveCtrl::HarmonicOf(3, 1), 6);
  EXPECT_EQ(CHumCurveCtrl::HarmonicOf(3, 2), 3);
  CHumCurveCtrl plot;
  plot.m_dSpacing = 10.0;
  plot.m_nMarkerCount = 3;
  EXPECT_EQ(plot.HitTest(50), 5);  // the third odd marker
  EXPECT_EQ(plot.HitTest(40), 0);  // an even harmonic in the odd set
  EXPECT_EQ(plot.HitTest(70), 0);  // a fourth marker that is not there
  // Harmonic 5 dragged to point 250 of 512 over 1000 Hz: spacing 50, 97 Hz.
  const double dSpacing = 250.0 / 5;
  EXPECT_EQ(std::trunc(1000 * dSpacing / 512), 97.0);
}

// Restore > DeHum (50 Hz, odd harmonics, three notches) on a registered file: the result is the
// notcher's run file to file with the dialog's record, and its record of kind 22 keeps the bandwidth
// the user gave also with linear phase.
TEST_F(ProcessingTest, DeHumFromItsDialogIsTheNotcherWithTheDialogsRecord)
{
  const std::string source = Path("HUM__00.WAV");
  WriteHum(source, 50.0, 3 * kRate);
  Register(source);
  CWaveWnd* pWave = StartOn(source);
  ASSERT_NE(pWave, nullptr);
  for (BOOL bLinear : {FALSE, TRUE}) {
    SCOPED_TRACE(bLinear ? "linear phase" : "one pass");
    Frame()->SetDestinationWnd(nullptr);
    Frame()->SetSourceWnd(pWave);
    CDialogScript script;
    script.Then(IDD_DEHUM, [&](HWND hDlg) {
      CDialogScript::SetText(hDlg, IDC_DEHUM_FREQUENCY, "50");
      CDialogScript::SetText(hDlg, IDC_DEHUM_BANDWIDTH, "10");
      CDialogScript::SetText(hDlg, IDC_DEHUM_MULTIPLICITY, "3");
      Click(hDlg, IDC_DEHUM_ODD);
      Click(hDlg, IDC_DEHUM_RANGE_ALL);
      ::CheckDlgButton(hDlg, IDC_DEHUM_LINEAR, bLinear ? BST_CHECKED : BST_UNCHECKED);
      EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hDlg, IDC_DEHUM_RANGE_BLOCK)));
    });
    script.Then(IDD_DEHUM, [&](HWND hDlg) {
      if (!bLinear) OrvaSaveScreen((::testing::TempDir() + "dehum-367.png").c_str());
      Click(hDlg, IDOK);
    });
    Command(40093);
    ASSERT_TRUE(script.Finished());
    CWaveWnd* pResult = Frame()->GetDestinationWnd();
    ASSERT_NE(pResult, nullptr);
    const std::string result = (LPCSTR)pResult->GetPathName();
    CNotcherParams record;
    record.m_nMultiplicity = 3;
    record.m_dFrequency = 50.0;
    record.m_dBandwidth = 10.0;
    record.m_nLinearPhase = bLinear;
    const std::string reference = Path("reference.wav");
    CNotcherParams run = record;
    ASSERT_EQ(
      RunProcessorFileToFile(StartFileNotcherProcessor(), &run, source.c_str(), reference.c_str(), nullptr),
      0);
    EXPECT_EQ(DataOf(result), DataOf(reference));
    int nType = 0;
    const std::vector<uint8_t> blob = History(result, nType);
    EXPECT_EQ(nType, HISTORY_DEHUM);
    BYTE expected[DEHUM_RECORD_SIZE];
    MakeDeHumRecord(record, expected);
    EXPECT_EQ(blob, std::vector<uint8_t>(expected, expected + DEHUM_RECORD_SIZE));
  }
}

// Test > DeHum: with the plot over 0 to 1000 Hz, Fit moves the comb from the default 60 Hz to hum
// planted at 57 Hz.
TEST_F(ProcessingTest, DeHumTestFormFitsTheCombToPlantedHum)
{
  const std::string source = Path("HUM57.WAV");
  WriteHum(source, 57.0, 3 * kRate);
  CWaveWnd* pWave = StartOn(source);
  ASSERT_NE(pWave, nullptr);
  pWave->SetCursor(kRate, CursorMove::none);
  std::string before, after;
  BOOL bResultShown = FALSE;
  CDialogScript script;
  script.Then(IDD_DEHUM_TEST, [&](HWND hDlg) {
    CDialogScript::SetText(hDlg, IDC_DEHUM_FREQUENCY, "60");
    CDialogScript::SetText(hDlg, IDC_DEHUM_MULTIPLICITY, "3");
    Click(hDlg, IDC_DEHUM_ODD);
    CDialogScript::SetText(hDlg, IDC_DEHUM_MAX_FREQUENCY, "1000");
    before = CDialogScript::GetText(hDlg, IDC_DEHUM_FREQUENCY);
    Click(hDlg, IDC_DEHUM_FIT);
    after = CDialogScript::GetText(hDlg, IDC_DEHUM_FREQUENCY);
    Click(hDlg, IDC_DEHUM_BOTH);
    Click(hDlg, IDC_DEHUM_APPLY);
    auto* pDlg = dynamic_cast<CDeHumDlg*>(CWnd::FromHandle(hDlg));
    bResultShown = pDlg && pDlg->IsResultComputed();
  });
  // The picture once the dialog has painted what the clicks did.
  script.Then(IDD_DEHUM_TEST, [](HWND hDlg) {
    OrvaSaveScreen((::testing::TempDir() + "dehum-11102.png").c_str());
    Click(hDlg, IDCANCEL);
  });
  Command(40108);
  ASSERT_TRUE(script.Finished());
  EXPECT_EQ(before, "60");
  EXPECT_EQ(after, "57");
  EXPECT_TRUE(bResultShown);
}

// Apply filters the stretch around the cursor through a temporary file that keeps the name made for
// it until it is deleted: no other running program can take it between.
TEST_F(ProcessingTest, DeHumApplyKeepsItsTemporaryNameUntilTheEnd)
{
  const std::string source = Path("HUM50.WAV");
  WriteHum(source, 50.0, 3 * kRate);
  CWaveWnd* pWave = StartOn(source);
  ASSERT_NE(pWave, nullptr);
  pWave->SetCursor(kRate, CursorMove::none);
  CTempNameWatch watch{std::string(g_strTempFolder)};
  ASSERT_TRUE(watch.IsWatching());
  BOOL bResultShown = FALSE;
  CDialogScript script;
  script.Then(IDD_DEHUM_TEST, [&](HWND hDlg) {
    Click(hDlg, IDC_DEHUM_APPLY);
    auto* pDlg = dynamic_cast<CDeHumDlg*>(CWnd::FromHandle(hDlg));
    bResultShown = pDlg && pDlg->IsResultComputed();
    Click(hDlg, IDCANCEL);
  });
  Command(40108);
  ASSERT_TRUE(script.Finished());
  EXPECT_TRUE(bResultShown);
  const std::map<std::string, std::string> history = watch.History("orv");
  EXPECT_FALSE(history.empty());
  for (const auto& [name, events] : history) EXPECT_EQ(events, "cd") << name;
}

// Test > DeHum: the readout box sits in the plot's top right corner and follows the mouse; swept over
// the plot, its loudest reading names the planted hum's frequency.
TEST_F(ProcessingTest, DeHumTestFormReadoutNamesTheFrequencyAndLevelUnderTheMouse)
{
  const std::string source = Path("HUM57.WAV");
  WriteHum(source, 57.0, 3 * kRate);
  CWaveWnd* pWave = StartOn(source);
  ASSERT_NE(pWave, nullptr);
  pWave->SetCursor(kRate, CursorMove::none);
  double dLoudestHz = -1, dLoudestDb = -1e9;
  int nReadings = 0;
  CDialogScript script;
  script.Then(IDD_DEHUM_TEST, [&](HWND hDlg) {
    CDialogScript::SetText(hDlg, IDC_DEHUM_MAX_FREQUENCY, "1000");
    OrvaRunUntilIdle();
    auto* pDlg = dynamic_cast<CDeHumDlg*>(CWnd::FromHandle(hDlg));
    ASSERT_NE(pDlg, nullptr);
    HWND hPlot = ::GetDlgItem(hDlg, IDC_DEHUM_PLOT);
    HWND hReadout = pDlg->GetReadout().m_hWnd;
    EXPECT_FALSE(::IsWindowVisible(hReadout)) << "no box while it has nothing to say";
    EXPECT_EQ(::GetParent(hReadout), hPlot);
    RECT rcPlot, rcBox;
    ::GetClientRect(hPlot, &rcPlot);
    ::GetWindowRect(hReadout, &rcBox);
    POINT origin = {0, 0};
    ::ClientToScreen(hPlot, &origin);
    EXPECT_EQ(rcBox.right - origin.x, rcPlot.right - 12);
    EXPECT_EQ(rcBox.top - origin.y, 10);
    EXPECT_EQ(rcBox.right - rcBox.left, 47);
    EXPECT_EQ(rcBox.bottom - rcBox.top, 30);
    const CGraphCtrl& plot = pDlg->GetPlot();
    const int y = origin.y + (plot.m_rcPlot.top + plot.m_rcPlot.bottom) / 2;
    for (int x = plot.m_rcPlot.left; x < plot.m_rcPlot.right; ++x) {
      OrvaInjectMouseMove(origin.x + x, y);
      OrvaRunUntilIdle();
      const auto& cells = pDlg->GetReadout().m_columns.at(0);
      double dHz = 0, dDb = 0;
      if (std::sscanf(cells.at(0).strText, "%lf Hz", &dHz) != 1 ||
          std::sscanf(cells.at(1).strText, "%lf dB", &dDb) != 1)
        continue;
      ++nReadings;
      if (dDb > dLoudestDb) {
        dLoudestDb = dDb;
        dLoudestHz = dHz;
      }
    }
    EXPECT_TRUE(::IsWindowVisible(hReadout));
    Click(hDlg, IDCANCEL);
  });
  Command(40108);
  ASSERT_TRUE(script.Finished());
  EXPECT_GT(nReadings, 100);
  EXPECT_NEAR(dLoudestHz, 57.0, 3.0);
}
