// The Destination mark after a run whose result name is already open in a window.
#include "ProgramTestSupport.h"

#include "dialogs/restore/DeClickDlg.h"
#include "dialogs/restore/DeHumDlg.h"
#include "dialogs/restore/DeNoiseDlg.h"
#include "platform/user/MessageBox.h"

using namespace program_test;

namespace {

// One row of the tables at the end of the file. The command nID is chosen from the menus,
// nTemplate is the dialog it must bring up, and name becomes the last part of the test's name.
// OverwriteQuestionTest never reads bMarkB, so its rows leave it FALSE.
struct MarkedRun {
  const char* name;
  UINT nID;
  int nTemplate;
  BOOL bMarkB;  // B.WAV marked Destination before the run
};

class ResultMarksTest : public ProgramTest, public testing::WithParamInterface<MarkedRun> {
 protected:
  // The caption without its folder: "C:\T\A.WAV (Source)" gives "A.WAV (Source)". With no
  // separator find_last_of returns npos, npos + 1 wraps to 0, and the whole caption is returned.
  static std::string Title(CWnd* pWnd)
  {
    char text[300] = "";
    ::GetWindowTextA(pWnd->m_hWnd, text, sizeof text);
    const std::string s = text;
    return s.substr(s.find_last_of("/\\") + 1);
  }
};

// A.WAV the source, B.WAV and an earlier RESULT.WAV open; the run's overwrite question answered Yes.
// The file that took the result is the window marked Destination and active afterwards; the others
// keep their files and marks.
TEST_P(ResultMarksTest, TheWindowThatTookTheResultIsTheDestination)
{
  const MarkedRun& run = GetParam();
  StartEmpty();
  // Each file gets its own multiplier and range, so the three differ in content and a result
  // written to the wrong one shows in its hash. Here f = 100 gives 3700 - 2000 = 1700.
  WriteWav(Path("A.WAV"), 1, 16, 22050, 30000, [](int f, int) { return (f * 37) % 4000 - 2000; });
  WriteWav(Path("B.WAV"), 1, 16, 22050, 30000, [](int f, int) { return (f * 53) % 6000 - 3000; });
  WriteWav(Path("RESULT.WAV"), 1, 16, 22050, 30000, [](int f, int) { return (f * 71) % 5000 - 2500; });
  CWaveWnd* pA = Open(Path("A.WAV"));
  CWaveWnd* pB = Open(Path("B.WAV"));
  CWaveWnd* pResult = Open(Path("RESULT.WAV"));
  ASSERT_TRUE(pA && pB && pResult);
  ChooseCommand(ID_WINDOW_TILE_ROWS);
  ClickToggle(pA, IDC_SOURCE_TOGGLE);
  if (run.bMarkB) ClickToggle(pB, IDC_DESTINATION_TOGGLE);
  ClickCaption(pA);
  // Taken after the windows are set up and before the command, so a later difference comes from
  // the run.
  const uint64_t a = HashOf(Path("A.WAV")), b = HashOf(Path("B.WAV")), r = HashOf(Path("RESULT.WAV"));

  // Both scripts must be in place before ChooseCommand, since the dialog and the question come up
  // while the command runs.
  COrvaMessageBoxScript boxes;
  boxes.Answer(IDYES);
  CDialogScript script;
  script.Then(run.nTemplate, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
  EXPECT_EQ(ChooseCommand(run.nID, FALSE, FALSE) & MF_GRAYED, 0);
  Pump();
  ASSERT_TRUE(script.Finished());

  // A marked B.WAV takes the result and RESULT.WAV stays as it was; without a mark the roles are
  // swapped.
  CWaveWnd* pTook = run.bMarkB ? pB : pResult;
  CWaveWnd* pKept = run.bMarkB ? pResult : pB;
  EXPECT_EQ(HashOf(Path("A.WAV")), a);
  EXPECT_NE(HashOf(Path(run.bMarkB ? "B.WAV" : "RESULT.WAV")), run.bMarkB ? b : r);
  EXPECT_EQ(HashOf(Path(run.bMarkB ? "RESULT.WAV" : "B.WAV")), run.bMarkB ? r : b);
  // The expected caption is the window's own text up to the first space plus the mark, as in
  // "B.WAV" + " (Destination)". An unmarked caption has no space, so it is compared with itself
  // plus the mark and fails.
  EXPECT_EQ(Title(pTook), Title(pTook).substr(0, Title(pTook).find(' ')) + " (Destination)");
  EXPECT_EQ(Title(pA), "A.WAV (Source)");
  // Either mark would bring a parenthesis into the caption, so this rules out both Source and
  // Destination.
  EXPECT_EQ(Title(pKept).find('('), std::string::npos) << Title(pKept);
  EXPECT_EQ(Active(), pTook);
}

// RESULT.WAV open in a window that is not the destination: every run asks before it replaces the
// file, and No keeps it and leaves the dialog open.
class OverwriteQuestionTest : public ResultMarksTest {};

TEST_P(OverwriteQuestionTest, NoKeepsTheOpenResult)
{
  const MarkedRun& run = GetParam();
  StartEmpty();
  WriteWav(Path("A.WAV"), 1, 16, 22050, 30000, [](int f, int) { return (f * 37) % 4000 - 2000; });
  WriteWav(Path("RESULT.WAV"), 1, 16, 22050, 30000, [](int f, int) { return (f * 71) % 5000 - 2500; });
  CWaveWnd* pA = Open(Path("A.WAV"));
  ASSERT_TRUE(pA && Open(Path("RESULT.WAV")));
  ClickToggle(pA, IDC_SOURCE_TOGGLE);
  ClickCaption(pA);
  const uint64_t a = HashOf(Path("A.WAV")), r = HashOf(Path("RESULT.WAV"));

  COrvaMessageBoxScript boxes;
  boxes.Answer(IDNO);
  CDialogScript script;
  // The same dialog is scripted twice: OK raises the question, and after No the second step
  // cancels the dialog that is still open. Had No closed it, the second step would stay undone and
  // Finished() would fail.
  script.Then(run.nTemplate, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); })
    .Then(run.nTemplate, [](HWND hDlg) { CDialogScript::Press(hDlg, IDCANCEL); });
  ChooseCommand(run.nID, FALSE, FALSE);
  Pump();
  ASSERT_TRUE(script.Finished());
  // Stops here if no question came up, before its text is compared.
  ASSERT_FALSE(boxes.Boxes().empty());
  EXPECT_EQ(boxes.LastText(), "The file already exists. Overwrite?\n" + Path("RESULT.WAV"));
  EXPECT_EQ(HashOf(Path("A.WAV")), a);
  EXPECT_EQ(HashOf(Path("RESULT.WAV")), r);
}

// Each command appears twice, without and with B.WAV marked. The names must be unique within the
// suite, hence the "ToMarked" endings.
INSTANTIATE_TEST_SUITE_P(Runs, ResultMarksTest,
                         testing::Values(MarkedRun{"DeClick", ID_RESTORE_DECLICK, IDD_DECLICK, FALSE},
                                         MarkedRun{"DeClickToMarked", ID_RESTORE_DECLICK, IDD_DECLICK, TRUE},
                                         MarkedRun{"DeHiss", ID_RESTORE_DEHISS, IDD_DEHISS, FALSE},
                                         MarkedRun{"DeHissToMarked", ID_RESTORE_DEHISS, IDD_DEHISS, TRUE},
                                         MarkedRun{"DeNoise", ID_RESTORE_DENOISE, IDD_DENOISE, FALSE},
                                         MarkedRun{"DeNoiseToMarked", ID_RESTORE_DENOISE, IDD_DENOISE, TRUE},
                                         MarkedRun{"DeHum", ID_RESTORE_DEHUM, IDD_DEHUM, FALSE},
                                         MarkedRun{"DeHumToMarked", ID_RESTORE_DEHUM, IDD_DEHUM, TRUE},
                                         MarkedRun{"LowPass", ID_TOOLBOX_LOWPASS, 154, FALSE},
                                         MarkedRun{"LowPassToMarked", ID_TOOLBOX_LOWPASS, 154, TRUE}),
                         [](const testing::TestParamInfo<MarkedRun>& info) {
                           return std::string(info.param.name);
                         });

// The derived fixture is a suite of its own and does not inherit the rows above, so it needs this
// list.
INSTANTIATE_TEST_SUITE_P(Runs, OverwriteQuestionTest,
                         testing::Values(MarkedRun{"DeClick", ID_RESTORE_DECLICK, IDD_DECLICK, FALSE},
                                         MarkedRun{"DeHiss", ID_RESTORE_DEHISS, IDD_DEHISS, FALSE},
                                         MarkedRun{"DeNoise", ID_RESTORE_DENOISE, IDD_DENOISE, FALSE},
                                         MarkedRun{"DeHum", ID_RESTORE_DEHUM, IDD_DEHUM, FALSE},
                                         MarkedRun{"LowPass", ID_TOOLBOX_LOWPASS, 154, FALSE}),
                         [](const testing::TestParamInfo<MarkedRun>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
