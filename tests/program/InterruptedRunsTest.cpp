// Runs of the Sample rate menu stopped in their progress window: the user is told that the
// result is incomplete, as for every other process.
#include "ProgramTestSupport.h"

#include "dialogs/conversions/AdjustRpmDlg.h"
#include "dialogs/conversions/TrimLengthDlg.h"
#include "platform/user/MessageBox.h"
#include "resources/resource.h"

using namespace program_test;

namespace {

class InterruptedRunsTest : public ProgramTest {};

// Clicks the Abort button of the progress window as soon as it shows.
void CALLBACK AbortProgress(HWND, UINT, UINT_PTR, DWORD)
{
  if (HWND hProgress = OrvaFindDialog(IDD_PROGRESS)) CDialogScript::Press(hProgress, IDOK);
}

TEST_F(InterruptedRunsTest, AbortInTheProgressSaysTheResultIsIncomplete)
{
  struct {
    UINT nCommand;
    int nDialog;
  } rows[] = {{ID_TOOLBOX_TRIM_LENGTH, IDD_TRIM_LENGTH}, {ID_TOOLBOX_ADJUST_RPM, IDD_ADJUST_RPM}};
  StartEmpty();
  WriteWav(Path("LONG.WAV"), 2, 16, 44100, 44100 * 60,
           [](int f, int c) { return (f * 37 + c * 911) % 16000 - 8000; });
  WriteWav(Path("OTHER.WAV"), 1, 3000);
  ASSERT_NE(Open(Path("OTHER.WAV")), nullptr);
  CWaveWnd* pSource = Open(Path("LONG.WAV"));
  ASSERT_NE(pSource, nullptr);
  const std::vector<uint8_t> original = ReadBytes(Path("LONG.WAV"));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.nDialog);
    Frame()->SetSourceWnd(pSource);
    ClickCaption(pSource);
    COrvaMessageBoxScript boxes;
    CDialogScript script;
    script.Then(row.nDialog, [](HWND hDlg) {
      if (::GetDlgItem(hDlg, IDC_TRIM_PERCENT)) CDialogScript::SetText(hDlg, IDC_TRIM_PERCENT, "110");
      CDialogScript::Press(hDlg, IDOK);
    });
    const UINT_PTR nTimer = ::SetTimer(nullptr, 0, 1, &AbortProgress);
    ChooseCommand(row.nCommand, FALSE, FALSE);
    ::KillTimer(nullptr, nTimer);
    ASSERT_TRUE(script.Finished());
    ASSERT_FALSE(boxes.Boxes().empty());
    EXPECT_EQ(
      boxes.LastText(),
      "The processing was interrupted. Its result is incomplete and was not entered in the processing "
      "history.");
    EXPECT_EQ(ReadBytes(Path("LONG.WAV")), original);
  }
}

}  // namespace
