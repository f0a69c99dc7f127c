// File > Open through the program's Open dialog: several files typed at once, and its Play and
// Delete buttons (a wave file through its window's delete, Yes to all for the rest).
#include "ShellTestSupport.h"

#include "platform/backends/AudioBackend.h"
#include "platform/user/CommDlg.h"
#include "resources/resource.h"
#include "tests/support/DialogScript.h"
#include "windows/DeleteFileDlg.h"
#include "windows/FilePrompts.h"
#include "windows/WaveWnd.h"

namespace {

// The real file dialog, in the test's folder as the current one.
class OpenDialogTest : public ShellTest {
 protected:
  // The base set-up runs first, since dir is read after it. The procedure that was in place is
  // kept in m_pfnPrevious so that TearDown can put it back. With dir as the current folder, bare
  // names such as "two.wav" in the name box mean the test's own files.
  void SetUp() override
  {
    ShellTest::SetUp();
    m_pfnPrevious = OrvaSetFileDialogProc(OrvaFileDialogWindow);
    std::filesystem::current_path(dir);
  }
  // Undoes SetUp in reverse: the file dialog procedure goes back before the base class takes the
  // rest down, so the real dialog does not stay in force for later tests.
  void TearDown() override
  {
    OrvaSetFileDialogProc(m_pfnPrevious);
    ShellTest::TearDown();
  }
  void Command(UINT nID)
  {
    // SendMessage returns only when the command has been handled, and the dialog runs inside it. A
    // script must therefore be filled before Command is called, and its results can be checked
    // right after.
    Frame()->SendMessage(WM_COMMAND, nID, 0);
    OrvaRunUntilIdle();
  }
  // The Open dialog the hook's buttons sit in.
  static HWND OpenDialogOf(HWND hButtons) { return ::GetParent(hButtons); }

  ORVA_FILE_DIALOG_PROC m_pfnPrevious = nullptr;
};

bool Exists(const std::string& path)
{
  return std::filesystem::exists(path);
}

}  // namespace

TEST(FilePrompts, SplitFileSpecMakesFullPaths)
{
  struct {
    // A closing slash is not doubled: "/d" and "/d/" both give /d/a.wav. A name that is already
    // absolute, like /e/f.wav, ignores the folder.
    const char* folder;
    // Text without quotes is one name. Once there are quotes, just the quoted pieces count, so
    // junk between them is dropped, and a quote that is never closed yields no name.
    const char* spec;
    // Added to a name that has no extension of its own: a becomes a.wav, b.det stays. A dot in a
    // folder does not count, so x.dir/a still becomes x.dir/a.wav. With nullptr nothing is added.
    const char* ext;
    // The most paths to write. Three names with a limit of 2 give the first two. It must not
    // exceed the 16 elements of the array below.
    int nMax;
    std::vector<std::string> paths;
  } cases[] = {
    {"/d", "a.wav", "wav", 16, {"/d/a.wav"}},
    {"/d/", "a", "wav", 16, {"/d/a.wav"}},
    {"/d", "a", nullptr, 16, {"/d/a"}},
    {"/d", "\"a\" \"b.det\" junk \"c.x\"", "wav", 16, {"/d/a.wav", "/d/b.det", "/d/c.x"}},
    {"/d", "\"a\" \"b\" \"c\"", nullptr, 2, {"/d/a", "/d/b"}},
    {"/d", "\"x.dir/a\"", "wav", 16, {"/d/x.dir/a.wav"}},
    {"/d", "\"/e/f.wav\"", "wav", 16, {"/e/f.wav"}},
    {"/d", "", "wav", 16, {}},
    {"/d", "\"unclosed", "wav", 16, {}},
  };
  for (auto& c : cases) {
    CString paths[16];
    int n = SplitFileSpec(c.folder, c.spec, paths, c.nMax, c.ext);
    // Just the first n elements are compared, so the count and the order of the names are checked
    // together.
    std::vector<std::string> got;
    for (int i = 0; i < n; ++i) got.push_back((LPCSTR)paths[i]);
    EXPECT_EQ(got, c.paths) << c.spec;
  }
}

TEST_F(OpenDialogTest, OpenTakesSeveralFilesAndPlaysOne)
{
  WriteWav(Path("one.wav"), 1, 1000);
  WriteWav(Path("two.wav"), 2, 1500);
  std::filesystem::create_directories(dir / "sub");
  ASSERT_TRUE(Start());
  std::string out = Path("played.wav");
  // Playback goes into a wave file instead of a device, so the test can compare what was heard
  // with the file named.
  OrvaSetAudioBackend(OrvaCreateAudioBackend(("file:fast:" + out).c_str()));
  CDialogScript script;
  std::string title;
  // The first step plays from within the dialog; the second opens two files once the played file
  // is complete. Its size tells: 44 bytes of header and 1500 frames of two 16-bit channels, 44 +
  // 1500 * 4 = 6044 bytes.
  script
    .Then(IDD_OPEN_BUTTONS,
          [&](HWND hButtons) {
            char text[100] = "";
            ::GetWindowTextA(OpenDialogOf(hButtons), text, sizeof text);
            title = text;
            // Play hears the one file named, without leaving the dialog.
            CDialogScript::SetText(OpenDialogOf(hButtons), edt1, "two.wav");
            CDialogScript::Press(hButtons, IDC_OPEN_PLAY);
          })
    .Then(
      IDD_OPEN_BUTTONS,
      [&](HWND hButtons) {
        // The first name is typed without its extension; the dialog has to find one.wav for it.
        CDialogScript::SetText(OpenDialogOf(hButtons), edt1, "\"one\" \"two.wav\"");
        CDialogScript::Press(OpenDialogOf(hButtons), IDOK);
      },
      [&] { return std::filesystem::exists(out) && std::filesystem::file_size(out) == 44 + 1500 * 4; });
  Command(ID_FILE_OPEN);
  // Reset before the assertions, because a failing ASSERT leaves the test at once and would keep
  // the file backend for the tests after it.
  OrvaSetAudioBackend(nullptr);
  ASSERT_TRUE(script.Finished());
  EXPECT_EQ(title, "ORVA: Open File");
  EXPECT_EQ(DataOf(out), DataOf(Path("two.wav")));
  std::vector<CWaveWnd*> waves = Frame()->GetWaveCharts();
  ASSERT_EQ(waves.size(), 2u);
  EXPECT_NE(Frame()->FindChildByPath(Path("one.wav").c_str()), nullptr);
  EXPECT_NE(Frame()->FindChildByPath(Path("two.wav").c_str()), nullptr);

  // Cancel opens nothing; the current folder follows the file chosen.
  CDialogScript cancel;
  cancel.Then(IDD_OPEN_BUTTONS,
              [](HWND hButtons) { CDialogScript::Press(OpenDialogOf(hButtons), IDCANCEL); });
  Command(ID_FILE_OPEN);
  EXPECT_TRUE(cancel.Finished());
  EXPECT_EQ(Frame()->GetWaveCharts().size(), 2u);
  WriteWav(Path("sub/three.wav"), 1, 100);
  CDialogScript deeper;
  // A full path into another folder: accepting it opens the file and also moves the process's
  // current folder to sub.
  deeper.Then(IDD_OPEN_BUTTONS, [&](HWND hButtons) {
    CDialogScript::SetText(OpenDialogOf(hButtons), edt1, Path("sub/three.wav"));
    CDialogScript::Press(OpenDialogOf(hButtons), IDOK);
  });
  Command(ID_FILE_OPEN);
  EXPECT_TRUE(deeper.Finished());
  EXPECT_EQ(std::filesystem::current_path(), dir / "sub");
  EXPECT_EQ(Frame()->GetWaveCharts().size(), 3u);
}

TEST_F(OpenDialogTest, DeleteGoesThroughTheWindowAndYesToAllAsksNoMore)
{
  WriteWav(Path("open.wav"), 1, 1000);
  WriteWav(Path("shut.wav"), 2, 1000);
  WriteWav(Path("keep.wav"), 1, 1000);
  // Files that tell how far a delete reaches: open.det shares the whole base name of open.wav and
  // goes with it, openx.det shares just its beginning and stays.
  for (const char* name : {"open.det", "openx.det", "notes.txt"}) std::ofstream(Path(name)) << "x";
  // The extension is right but the contents are not, so this name shows that the question comes
  // for a file that could not be opened as a wave.
  std::ofstream(Path("bad.wav")) << "not a wave file";
  ASSERT_TRUE(Start({Path("open.wav")}));
  // The handle is taken now, as the window is to be destroyed by the delete; later IsWindow is
  // asked about the handle alone.
  HWND hOpen = Frame()->FindChildByPath(Path("open.wav").c_str())->m_hWnd;

  CDialogScript script;
  std::vector<std::string> questions;
  std::vector<BOOL> yesToAllShown;
  // Makes a script step that notes the question and whether Yes to all is visible, then presses
  // the given button. nButton is captured by value because it ends when this outer lambda returns,
  // before the step runs; the two vectors live as long as the test.
  auto answer = [&](int nButton) {
    return [&, nButton](HWND hDlg) {
      questions.push_back(CDialogScript::GetText(hDlg, IDC_DELETE_TEXT));
      yesToAllShown.push_back(::IsWindowVisible(::GetDlgItem(hDlg, IDC_DELETE_YES_TO_ALL)));
      CDialogScript::Press(hDlg, nButton);
    };
  };
  // Four names lead to two questions. No for bad.wav concerns that file alone and the run goes on;
  // Yes to all for open.wav also covers shut.wav and notes.txt, which go unasked. The last step
  // waits until the multiple delete has ended, as the Open dialog is there the whole time.
  script
    .Then(IDD_OPEN_BUTTONS,
          [](HWND hButtons) {
            CDialogScript::SetText(OpenDialogOf(hButtons), edt1,
                                   "\"bad.wav\" \"open.wav\" \"shut.wav\" \"notes.txt\"");
            CDialogScript::Press(hButtons, IDC_OPEN_DELETE);
          })
    .Then(IDD_DELETE_FILE_MULTIPLE, answer(IDCANCEL))               // bad.wav: No keeps it
    .Then(IDD_DELETE_FILE_MULTIPLE, answer(IDC_DELETE_YES_TO_ALL))  // open.wav, through its window
    .Then(
      IDD_OPEN_BUTTONS,
      [](HWND hButtons) {
        // The name box is emptied after a delete.
        EXPECT_EQ(CDialogScript::GetText(OpenDialogOf(hButtons), edt1), "");
        CDialogScript::Press(OpenDialogOf(hButtons), IDCANCEL);
      },
      [] { return !CDeleteFileDlg::s_bMultipleFiles; });
  Command(ID_FILE_OPEN);
  ASSERT_TRUE(script.Finished());
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0], "Are you sure you want to delete the file \n" + Path("bad.wav") + "?");
  EXPECT_EQ(questions[1], "Are you sure you want to delete the file \n" + Path("open.wav") + "?");
  EXPECT_EQ(yesToAllShown, (std::vector<BOOL>{TRUE, TRUE}));
  EXPECT_TRUE(Exists(Path("bad.wav")));
  for (const char* gone : {"open.wav", "open.det", "shut.wav", "notes.txt"})
    EXPECT_FALSE(Exists(Path(gone))) << gone;
  for (const char* kept : {"keep.wav", "openx.det"}) EXPECT_TRUE(Exists(Path(kept))) << kept;
  EXPECT_FALSE(::IsWindow(hOpen));
  EXPECT_TRUE(Frame()->GetWaveCharts().empty());
  // Both flags are static and outlive the dialog. Were s_bYesToAll left set, a later delete could
  // go through without its question.
  EXPECT_FALSE(CDeleteFileDlg::s_bMultipleFiles);
  EXPECT_FALSE(CDeleteFileDlg::s_bYesToAll);

  // File > Delete of a window asks without Yes to all; No keeps the file and the window.
  CWaveWnd* pKeep = dynamic_cast<CWaveWnd*>(Frame()->OpenFile(Path("keep.wav").c_str(), FALSE));
  ASSERT_NE(pKeep, nullptr);
  CDialogScript single;
  single.Then(IDD_DELETE_FILE, answer(IDCANCEL));
  pKeep->SendMessage(WM_COMMAND, ID_CHART_DELETE_FILE, 0);
  OrvaRunUntilIdle();
  EXPECT_TRUE(single.Finished());
  // The same answer helper added this entry, so back() belongs to the single delete, whose dialog
  // does not show the button.
  EXPECT_FALSE(yesToAllShown.back());
  EXPECT_TRUE(Exists(Path("keep.wav")));
  EXPECT_TRUE(::IsWindow(pKeep->m_hWnd));
}
