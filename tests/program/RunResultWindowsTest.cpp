// The windows and files a restoration run leaves for its results, as the user sees them afterwards.
#include "ProgramTestSupport.h"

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

INSTANTIATE_TEST_SUITE_P(Channels, DeClickReportTest, testing::Values(1, 2));

}  // namespace
