// The box a restoration run ends with, as the user reads it after Restore > DeClick.
#include "ProgramTestSupport.h"

#include "dialogs/restore/DeClickDlg.h"
#include "platform/user/MessageBox.h"
#include "tests/support/DetectionFlags.h"

#include <cmath>

using namespace program_test;

namespace {

class RunReportTest : public ProgramTest, public testing::WithParamInterface<int> {};

// A whole file of 40000 frames, mono or stereo, is reported as 40000 samples processed; the result
// and its detection file cover the whole file, and the other open file stays as it was.
TEST_P(RunReportTest, DeClickReportsTheSamplesOfTheFile)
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
  // The last 2051 frames lie past the model's reach and are copied as they are.
  const std::vector<uint8_t> result = DataOf(Path("RESULT.WAV")), source = DataOf(Path("FIRST.WAV"));
  ASSERT_EQ(result.size(), source.size());
  const size_t nTail = 2051 * 2 * size_t(GetParam());
  EXPECT_TRUE(std::equal(result.end() - long(nTail), result.end(), source.end() - long(nTail)));
  const std::vector<BYTE> flags = ReadDetectionFlags(Path("RESULT.DET"));
  ASSERT_EQ(flags.size(), 40000u);
  EXPECT_EQ(std::count(flags.end() - 2051, flags.end(), 0), 2051);
}

INSTANTIATE_TEST_SUITE_P(Channels, RunReportTest, testing::Values(1, 2));

}  // namespace
