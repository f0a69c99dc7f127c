// Toolbox > LowPass in linear phase over a whole file, stopped in its progress window during the
// forward pass: the output holds the beginning of the file filtered forwards and backwards.
#include "ProgramTestSupport.h"

#include "platform/user/MessageBox.h"
#include "resources/resource.h"
#include "tests/processing/FilterTestSupport.h"

#include <atomic>
#include <thread>

using namespace program_test;

namespace {

class FilterCancelTest : public ProgramTest {};

// Clicks Abort in the progress window a moment after it shows. The run keeps the program's thread
// busy (its timers wait), so the click comes from a thread of its own.
void AbortOnceUnderway(std::atomic<bool>& bStop)
{
  while (!bStop) {
    HWND hProgress = OrvaFindDialog(IDD_PROGRESS);
    if (hProgress) {
      ::usleep(100000);
      ::PostMessageA(hProgress, WM_COMMAND, IDOK, 0);
      return;
    }
    ::usleep(2000);
  }
}

TEST_F(FilterCancelTest, AbortInTheForwardPassKeepsTheBeginningInLinearPhase)
{
  const WAVEFORMATEX mono = {WAVE_FORMAT_PCM, 1, 44100, 44100 * 2, 2, 16, 0};
  const int kFrames = 44100 * 300;
  StartEmpty();
  WriteWav(Path("LONG.WAV"), 1, 16, 44100, kFrames, [](int f, int c) { return Sample(f, c, 16); });
  WriteWav(Path("OTHER.WAV"), 1, 3000);
  ASSERT_NE(Open(Path("OTHER.WAV")), nullptr);
  CWaveWnd* pSource = Open(Path("LONG.WAV"));
  ASSERT_NE(pSource, nullptr);
  Frame()->SetSourceWnd(pSource);
  ClickCaption(pSource);
  const FilterSettings s = {1500.0f, 0.0f, 2, 1};
  COrvaMessageBoxScript boxes;
  boxes.Answer(IDYES);
  CDialogScript script;
  // The low-pass dialog: cutoff 103, slope 1031 ("80"), linear phase 1113.
  script.Then(154, [&](HWND hDlg) {
    CDialogScript::SetText(hDlg, 103, "1500");
    ::SendDlgItemMessageA(hDlg, 1031, CB_SETCURSEL, 2, 0);
    ::CheckDlgButton(hDlg, 1113, BST_CHECKED);
    CDialogScript::Press(hDlg, IDOK);
  });
  std::atomic<bool> bStop{false};
  std::thread abort(AbortOnceUnderway, std::ref(bStop));
  ChooseCommand(ID_TOOLBOX_LOWPASS, FALSE, FALSE);
  bStop = true;
  abort.join();
  ASSERT_TRUE(script.Finished());
  const std::vector<uint8_t> in = DataOf(Path("LONG.WAV")), out = DataOf(Path("RESULT.WAV"));
  const int nDone = int(out.size() / 2);
  ASSERT_GT(nDone, 0) << "the frames filtered before the abort are kept";
  ASSERT_LT(nDone, kFrames);
  EXPECT_TRUE(out == Filtered(in, mono, FILTER_LOWPASS, s, 0, nDone - 1, 0, nDone - 1));
  ASSERT_FALSE(boxes.Boxes().empty());
  EXPECT_EQ(boxes.LastText(),
            "The processing was interrupted. Its result is incomplete and was not entered in the processing "
            "history.");
}

}  // namespace
