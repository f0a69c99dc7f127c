// The output-file choice every Change button makes: Cancel, a name the dialog's check refuses (asked
// again, or the end of the choice), the overwrite question as part of a check, and the check at OK.
#include "dialogs/process/OutputChooser.h"
#include "platform/user/CommDlg.h"
#include "shell/MainFrame.h"
#include "tests/processing/ProcessingTestSupport.h"

#include <filesystem>

namespace {

// Runs the output chooser on scripted answers instead of a real Save dialog. The first test queues
// file names in g_answers, AnswerSave hands them out and counts the dialogs in g_nShown, and the
// choice, the final name and the box texts are compared with a table. The second test calls the
// check at OK directly, so it needs neither global. Both globals outlive a case, so the loop sets
// them again before it calls the chooser.
std::vector<std::string> g_answers;
int g_nShown = 0;

// Each Save dialog takes the next answer; an empty one (or none left) is Cancel.
void AnswerSave(LPOPENFILENAMEA, BOOL, ORVA_FILE_DIALOG_ANSWER* pAnswer)
{
  ++g_nShown;
  // Set before the early return, so that an exhausted queue still reports Cancel.
  pAnswer->bOk = !g_answers.empty() && !g_answers.front().empty();
  if (g_answers.empty()) return;
  const std::filesystem::path path(g_answers.front());
  // An empty answer is removed too, so a Cancel uses up its place in the queue.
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
  const std::string strOverwrite = "The file already exists. Overwrite?\n" + existing;
  struct Case {
    const char* what;
    OutputRefused refused;
    BOOL bAskOverwrite;
    std::vector<std::string> answers;
    std::vector<int> boxAnswers;
    BOOL bChosen;
    // The value of strName after the call; "before.wav" means the choice left it untouched.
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
  // The handler found here is put back after the loop, so later tests do not get AnswerSave.
  ORVA_FILE_DIALOG_PROC previous = OrvaSetFileDialogProc(AnswerSave);
  for (const Case& c : cases) {
    g_answers = c.answers;
    g_nShown = 0;
    COrvaMessageBoxScript boxes;
    // Answers are queued in the order of the questions. With {IDNO, IDYES} the first check fails,
    // the Save dialog comes up again, and the second check passes: two dialogs, two boxes.
    for (int nAnswer : c.boxAnswers) boxes.Answer(nAnswer);
    CString strName = "before.wav";
    const BOOL bChosen = COutputChooser::Choose(
      pWave, 5056, strName, OutputFiles::wave, c.refused, [&](const CString& strChosen) {
        // The order matters: a name that matches the source fails here and the overwrite question
        // is skipped. A result of 0 from CheckOverwrite counts as leave to write.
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

// At OK the source's own file is refused under any spelling of its path, before the overwrite
// question; another existing file is asked about, and a declined question keeps the dialog open.
TEST_F(ProcessingTest, OkRefusesTheSourceUnderAnySpellingBeforeTheOverwriteQuestion)
{
  const std::string source = Path("take.wav"), other = Path("other.wav");
  WriteWav(source, 1, 16, 22050, 100, [](int f, int) { return f; });
  WriteWav(other, 1, 16, 22050, 100, [](int f, int) { return f; });
  const std::string link = Path("link.wav");
  // The link has a name of its own, so comparing the path texts would not show that it leads to
  // the source.
  std::filesystem::create_symlink(source, link);
  const std::filesystem::path folder = std::filesystem::path(source).parent_path();
  CWaveWnd* pWave = StartOn(source);
  ASSERT_NE(pWave, nullptr);
  const std::string strSame =
    "The name of the output file must be different from the name of the input file.";
  const std::string strOverwrite = "The file already exists. Overwrite?\n" + other;
  struct {
    std::string destination;
    int nAnswer;  // to the overwrite question, when it is asked
    BOOL bMayWrite;
    std::string box;
  } cases[] = {
    {source, IDYES, FALSE, strSame},
    {(folder / "." / "take.wav").string(), IDYES, FALSE, strSame},
    {(folder / ".." / folder.filename() / "take.wav").string(), IDYES, FALSE, strSame},
    {link, IDYES, FALSE, strSame},
    {other, IDNO, FALSE, strOverwrite},
    {other, IDYES, TRUE, strOverwrite},
    {Path("new.wav"), IDYES, TRUE, ""},
  };
  const std::vector<uint8_t> before = ReadBytes(source);
  for (const auto& c : cases) {
    COrvaMessageBoxScript boxes;
    // The source's spellings get IDYES, so an overwrite question asked by mistake would be
    // accepted and show up as a wrong result.
    boxes.Answer(c.nAnswer);
    EXPECT_EQ(COutputChooser::MayWrite(source.c_str(), c.destination.c_str(), 5053), c.bMayWrite)
      << c.destination;
    // Stops the test on a mismatch because Boxes()[0] is read next. A count of one also shows that
    // no overwrite question followed the refusal.
    ASSERT_EQ(boxes.Boxes().size(), c.box.empty() ? 0u : 1u) << c.destination;
    if (!c.box.empty()) {
      EXPECT_EQ(boxes.Boxes()[0].text, c.box) << c.destination;
    }
  }
  // The check only decides; the source must keep its bytes, also when it was named through the
  // link.
  EXPECT_EQ(ReadBytes(source), before);
}
