// The windows a restoration run opens for its results, as the user sees them afterwards.
#include "ProgramTestSupport.h"

#include "dialogs/restore/DeClickDlg.h"
#include "platform/user/MessageBox.h"

using namespace program_test;

namespace {

class RunResultWindowsTest : public ProgramTest {};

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
  boxes.Answer(IDOK);
  CDialogScript script;
  script.Then(IDD_DECLICK, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
  EXPECT_EQ(ChooseCommand(40048, FALSE, FALSE) & MF_GRAYED, 0);
  Pump();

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

}  // namespace
