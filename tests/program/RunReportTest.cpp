// The box a restoration run ends with, as the user reads it after Restore > DeClick.
#include "ProgramTestSupport.h"

#include "dialogs/restore/DeClickDlg.h"
#include "platform/user/MessageBox.h"

using namespace program_test;

namespace {

class RunReportTest : public ProgramTest, public testing::WithParamInterface<int> {};

// A whole file of 40000 frames, mono or stereo, is reported as 40000 samples processed, and the
// other open file stays as it was.
TEST_P(RunReportTest, DeClickReportsTheSamplesOfTheFile)
{
  StartEmpty();
  auto [pFirst, pSecond] = OpenTwo(GetParam(), 40000);
  ASSERT_TRUE(pFirst && pSecond);
  ClickCaption(pFirst);
  const uint64_t second = HashOf(Path("SECOND.WAV"));
  COrvaMessageBoxScript boxes;
  boxes.Answer(IDOK);
  CDialogScript script;
  script.Then(IDD_DECLICK, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
  EXPECT_EQ(ChooseCommand(40048, FALSE, FALSE) & MF_GRAYED, 0);
  Pump();
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(
    boxes.LastText().rfind("Processing completed succesfully. Processing time for 40000 samples = 0 min.", 0),
    0u)
    << boxes.LastText();
  EXPECT_EQ(HashOf(Path("SECOND.WAV")), second);
}

INSTANTIATE_TEST_SUITE_P(Channels, RunReportTest, testing::Values(1, 2));

}  // namespace
