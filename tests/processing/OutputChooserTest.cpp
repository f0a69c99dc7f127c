// The output-file choice every Change button makes: Cancel, a name the dialog's check refuses (asked
// again, or the end of the choice), and the overwrite question as part of a check.
#include "dialogs/OutputChooser.h"
#include "platform/user/CommDlg.h"
#include "shell/MainFrame.h"
#include "tests/processing/ProcessingTestSupport.h"

#include <filesystem>

namespace {

std::vector<std::string> g_answers;
int g_nShown = 0;

// Each Save dialog takes the next answer; an empty one (or none left) is Cancel.
void AnswerSave(LPOPENFILENAMEA, BOOL, ORVA_FILE_DIALOG_ANSWER* pAnswer)
{
  ++g_nShown;
  pAnswer->bOk = !g_answers.empty() && !g_answers.front().empty();
  if (g_answers.empty()) return;
  const std::filesystem::path path(g_answers.front());
  g_answers.erase(g_answers.begin());
  pAnswer->folder = path.parent_path().string();
  pAnswer->names = {path.filename().string()};
}

}  // namespace

TEST_F(ProcessingTest, OutputChoiceAsksAgainAfterARefusalAndKeepsTheNameOnCancel)
{
  const std::string source = Path("take.wav"), existing = Path("kept.wav");
  WriteWav(source, 1, 16, 22050, 100, [](int f, int) { return f; });
  WriteWav(existing, 1, 16, 22050, 100, [](int f, int) { return f; });
  CWaveWnd* pWave = StartOn(source);
  ASSERT_NE(pWave, nullptr);
  const std::string strSame = "The source and destination files have the same name.";
  const std::string strOverwrite = "The file already exists. Overwrite?";
  struct Case {
    const char* what;
    OutputRefused refused;
    BOOL bAskOverwrite;
    std::vector<std::string> answers;
    std::vector<int> boxAnswers;
    BOOL bChosen;
    std::string name;
    int nShown;
    std::vector<std::string> boxes;
  } cases[] = {
    {"cancel", OutputRefused::askAgain, FALSE, {""}, {}, FALSE, "before.wav", 1, {}},
    {"the source, then cancel",
     OutputRefused::askAgain,
     FALSE,
     {source, ""},
     {},
     FALSE,
     "before.wav",
     2,
     {strSame}},
    {"the source, then another",
     OutputRefused::askAgain,
     FALSE,
     {source, Path("new.wav")},
     {},
     TRUE,
     Path("new.wav"),
     2,
     {strSame}},
    {"the source ends a single choice",
     OutputRefused::end,
     FALSE,
     {source, Path("new.wav")},
     {},
     FALSE,
     "before.wav",
     1,
     {strSame}},
    {"an existing file, not overwritten, then overwritten",
     OutputRefused::askAgain,
     TRUE,
     {existing, existing},
     {IDNO, IDYES},
     TRUE,
     existing,
     2,
     {strOverwrite, strOverwrite}},
    {"a new file is not asked about",
     OutputRefused::askAgain,
     TRUE,
     {Path("new.wav")},
     {},
     TRUE,
     Path("new.wav"),
     1,
     {}},
  };
  ORVA_FILE_DIALOG_PROC previous = OrvaSetFileDialogProc(AnswerSave);
  for (const Case& c : cases) {
    g_answers = c.answers;
    g_nShown = 0;
    COrvaMessageBoxScript boxes;
    for (int nAnswer : c.boxAnswers) boxes.Answer(nAnswer);
    CString strName = "before.wav";
    const BOOL bChosen = COutputChooser::Choose(
      pWave, 5056, strName, OutputFiles::wave, c.refused, [&](const CString& strChosen) {
        return COutputChooser::CheckAgainstSource(source.c_str(), strChosen) &&
               (!c.bAskOverwrite || Frame()->CheckOverwrite(strChosen, TRUE) == 0);
      });
    EXPECT_EQ(bChosen, c.bChosen) << c.what;
    EXPECT_EQ(std::string(strName), c.name) << c.what;
    EXPECT_EQ(g_nShown, c.nShown) << c.what;
    std::vector<std::string> shown;
    for (const auto& box : boxes.Boxes()) shown.push_back(box.text);
    EXPECT_EQ(shown, c.boxes) << c.what;
  }
  OrvaSetFileDialogProc(previous);
}
