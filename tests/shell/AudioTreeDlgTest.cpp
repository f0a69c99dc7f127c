// File > Open audio tree (F9) in the real program: the tree's lines with their glyph codes, Delete
// with its two confirmations, Info writing back what the user confirmed, and minimising.
#include "ShellTestSupport.h"

#include "platform/backends/AudioBackend.h"
#include "platform/user/CommDlg.h"
#include "resources/resource.h"
#include "shell/AudioTreeDlg.h"
#include "filerecords/InfoDlg.h"
#include "filerecords/InfoFile.h"
#include "filerecords/SoundFileManager.h"
#include "tests/support/DialogScript.h"
#include "windows/DeleteFromTreeDlg.h"
#include "windows/FilePrompts.h"

namespace {

// Control id of the comments field in the root information dialog. Text entered there is read back
// below as INFO_COMMENTS.
const int kInfoComments = 107;

// Runs the program inside the test folder with the Orva file dialog in place of the previous
// procedure. A test builds its tree on disk first, then queues the message box answers and dialog
// steps, and sends the command last, because the scripts must be waiting when the dialogs come up.
class AudioTreeDlgTest : public ShellTest {
 protected:
  void SetUp() override
  {
    ShellTest::SetUp();
    // The setter hands back the procedure it replaces. TearDown needs it to restore the shared
    // setting for whatever runs next.
    m_pfnPrevious = OrvaSetFileDialogProc(OrvaFileDialogWindow);
    // The scripts type the bare name TAPE__.SFM, which is found because the test folder is the
    // current one.
    std::filesystem::current_path(dir);
  }
  void TearDown() override
  {
    OrvaSetFileDialogProc(m_pfnPrevious);
    ShellTest::TearDown();
  }
  static void Wave(const std::string& path, int frames)
  {
    // One channel of 16 bits, so a frame takes two bytes. The samples are a ramp that wraps: frame
    // 0 gives -1000, frame 54 gives 998 and frame 55 gives -965.
    WriteWav(path, 1, 16, 22050, frames, [](int f, int) { return (f * 37) % 2000 - 1000; });
  }
  // A registered root TAPE__00.WAV with its information file and tree.
  std::string MakeRoot()
  {
    std::string root = Path("TAPE__00.WAV");
    Wave(root, 2205);
    CInfoFile info;
    info.SetI16(INFO_ROOT, 1);
    info.InitFromWave(root.c_str());
    CString strInfo;
    MakeInfoFileName(root.c_str(), strInfo);
    EXPECT_TRUE(info.Write(strInfo));
    CSoundFileManager tree;
    // There is no tree file at this point, so Ok also covers starting a new tree, not just reading
    // an existing one.
    EXPECT_EQ(tree.Open(GetSfmPath(root.c_str())), TreeOpenResult::Ok);
    return root;
  }
  // A result of the source, registered in the source's tree under the next free entry.
  std::string AddResult(const std::string& source, int nType)
  {
    // TRUE asks for a name from the source's tree: the first result of TAPE__00.WAV becomes
    // TAPE__01.WAV.
    std::string result = (LPCSTR)MakeResultFileName(source.c_str(), TRUE);
    // The wave has to be there before the registration, whose information record describes it.
    Wave(result, 1000);
    EXPECT_TRUE(RegisterProcessResult(source.c_str(), result.c_str(), nType, nullptr, TRUE, nullptr));
    return result;
  }
  // The first step of File > Open audio tree: the tree file chosen in the Open dialog.
  static void ChooseTree(CDialogScript& script, const std::string& name)
  {
    // The step is tied to the dialog holding the extra buttons, which is a child. The name field
    // and OK belong to its parent, the Open dialog.
    script.Then(IDD_OPEN_BUTTONS, [name](HWND hButtons) {
      HWND hOpen = ::GetParent(hButtons);
      CDialogScript::SetText(hOpen, edt1, name);
      CDialogScript::Press(hOpen, IDOK);
    });
  }
  static std::vector<std::string> Lines(HWND hDlg)
  {
    HWND hList = ::GetDlgItem(hDlg, IDC_TREE_LIST);
    std::vector<std::string> lines;
    int n = int(::SendMessageA(hList, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      // LB_GETTEXT is given no buffer size, so this must stay larger than the longest line a test
      // shows. The lines expected here are under 20 characters.
      char text[512] = "";
      ::SendMessageA(hList, LB_GETTEXT, WPARAM(i), LPARAM(text));
      lines.push_back(text);
    }
    return lines;
  }
  // Clicks a line of the list as a user would.
  static void ClickLine(HWND hDlg, int nLine)
  {
    // LB_GETITEMRECT answers in the list's client coordinates while the click is made in screen
    // coordinates, hence the conversion of the line's centre. Callers run the program until idle
    // afterwards, so that the selection is made before they press a button.
    HWND hList = ::GetDlgItem(hDlg, IDC_TREE_LIST);
    RECT r{};
    ::SendMessageA(hList, LB_GETITEMRECT, WPARAM(nLine), LPARAM(&r));
    POINT pt{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::ClientToScreen(hList, &pt);
    OrvaClick(pt.x, pt.y);
  }
  static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

  ORVA_FILE_DIALOG_PROC m_pfnPrevious = nullptr;
};

}  // namespace

// Entry 2 is a result of entry 1, while 1 and 3 are results of the root. Deleting 2 therefore
// removes a leaf, and the root still has results when its own deletion is tried.
TEST_F(AudioTreeDlgTest, ThreeGenerationsShowAsTreeLinesAndDeleteTakesTheFilesOfAnEntry)
{
  std::string root = MakeRoot();
  std::string first = AddResult(root, HISTORY_REVERSE);
  std::string second = AddResult(first, HISTORY_REVERSE);
  std::string other = AddResult(root, HISTORY_REVERSE);
  // Numbers run through the whole tree and not per parent: 1 and 2 are taken, so the root's second
  // result gets 3.
  ASSERT_EQ(other, Path("TAPE__03.WAV"));
  // An extra file beside entry 2, to check that Delete takes it along with the wave and
  // information files.
  std::ofstream(Path("TAPE__02.DET")) << "detection";
  // Starting with the first result open is what puts the open mark on its line.
  ASSERT_TRUE(Start({first}));
  ASSERT_NE(Frame()->FindChildByPath(first.c_str()), nullptr);

  COrvaMessageBoxScript boxes;
  // One answer is enough: the question about entry 2 consumes it, and the later notice about the
  // root is recorded without one.
  boxes.Answer(IDYES);
  CDialogScript script;
  ChooseTree(script, "TAPE__.SFM");
  std::vector<std::string> shown, after;
  std::string deleteName;
  script
    .Then(IDD_AUDIO_TREE,
          [&](HWND hDlg) {
            shown = Lines(hDlg);
            ClickLine(hDlg, 2);
            OrvaRunUntilIdle();
            OrvaSaveScreen((savedFolder / "marks-tree.png").c_str());
            CDialogScript::Press(hDlg, IDC_TREE_DELETE);
          })
    .Then(IDD_DELETE_FROM_TREE,
          [&](HWND hDlg) {
            deleteName = CDialogScript::GetText(hDlg, IDC_DELETE_FROM_TREE_NAME);
            CDialogScript::Press(hDlg, IDOK);
          })
    .Then(
      IDD_AUDIO_TREE,
      [&](HWND hDlg) {
        // The first step had the same dialog id, so the id alone cannot tell that the deletion is
        // over. The condition on this step waits until the confirmation question has been
        // recorded.
        after = Lines(hDlg);
        // The root of a tree with results is not deleted.
        ClickLine(hDlg, 0);
        OrvaRunUntilIdle();
        CDialogScript::Press(hDlg, IDC_TREE_DELETE);
        OrvaRunUntilIdle();
        CDialogScript::Press(hDlg, IDOK);
      },
      [&] { return boxes.Boxes().size() == 1; });
  // F9 goes through the application's message loop, which offers it to the frame's accelerators.
  OrvaPressKey(VK_F9);
  MSG msg;
  // PumpMessage waits when the queue is empty, so each round first looks for a message without
  // removing it. A WM_QUIT stays in the queue, and the count of 1000 ends a loop that would not
  // settle.
  for (int n = 0; n < 1000 && ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message != WM_QUIT; ++n)
    app.PumpMessage();
  OrvaRunUntilIdle();
  ASSERT_TRUE(script.Finished()) << script.Done();
  EXPECT_EQ(OrvaFindDialog(IDD_AUDIO_TREE), nullptr);

  // The open file's line starts with the open mark (134).
  EXPECT_EQ(shown, (std::vector<std::string>{" TAPE__00", "\x86\x82\x87TAPE__01", " \x81 \x83\x87TAPE__02",
                                             " \x83\x87TAPE__03"}));
  EXPECT_EQ(deleteName, second);
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Are you sure you want to delete the file \n" + second + "?");
  EXPECT_EQ(boxes.Boxes()[0].caption, "OrvaWin");
  // The second button is the default, so Enter alone does not give the first answer.
  EXPECT_EQ(boxes.Boxes()[0].type & MB_DEFMASK, UINT(MB_DEFBUTTON2));
  EXPECT_EQ(boxes.Boxes()[1].text, "Cannot delete the root soundfile - the audio tree is not empty.");
  // TAPE__03 keeps its number after entry 2 is gone, and the vertical line that ran past entry 2
  // goes with it.
  EXPECT_EQ(after, (std::vector<std::string>{" TAPE__00", "\x86\x82\x87TAPE__01", " \x83\x87TAPE__03"}));
  for (const char* gone : {"TAPE__02.WAV", "TAPE__02.INF", "TAPE__02.DET"})
    EXPECT_FALSE(Exists(Path(gone))) << gone;
  for (const char* kept : {"TAPE__00.WAV", "TAPE__00.INF", "TAPE__01.WAV", "TAPE__01.INF", "TAPE__.SFM"})
    EXPECT_TRUE(Exists(Path(kept))) << kept;
}

// The same question is asked twice about a tree holding just its root: the answers are used in the
// order queued, No first and Yes second.
TEST_F(AudioTreeDlgTest, NoToTheRootQuestionDeletesNothingAndYesEndsTheTree)
{
  std::string root = MakeRoot();
  ASSERT_TRUE(Start());
  COrvaMessageBoxScript boxes;
  boxes.Answer(IDNO);
  boxes.Answer(IDYES);
  CDialogScript script;
  ChooseTree(script, "TAPE__.SFM");
  std::vector<std::string> shown;
  // Starts as FALSE so that the check fails if the step that sets it does not run.
  BOOL bOpenAfterNo = FALSE;
  script
    .Then(IDD_AUDIO_TREE,
          [&](HWND hDlg) {
            shown = Lines(hDlg);
            ClickLine(hDlg, 0);
            OrvaRunUntilIdle();
            CDialogScript::Press(hDlg, IDC_TREE_DELETE);
          })
    .Then(IDD_DELETE_FROM_TREE, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); })
    .Then(
      IDD_AUDIO_TREE,
      [&](HWND hDlg) {
        // No: the dialog stays with the tree whole.
        bOpenAfterNo = Exists(Path("TAPE__.SFM")) && Exists(root) && Exists(Path("TAPE__00.INF"));
        // No second click is needed: the root's line is still selected after the No.
        CDialogScript::Press(hDlg, IDC_TREE_DELETE);
      },
      [&] { return boxes.Boxes().size() == 1; })
    .Then(IDD_DELETE_FROM_TREE, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
  Frame()->SendMessage(WM_COMMAND, ID_FILE_OPEN_AUDIO_TREE, 0);
  OrvaRunUntilIdle();
  ASSERT_TRUE(script.Finished());
  EXPECT_EQ(shown, std::vector<std::string>{" TAPE__00"});
  EXPECT_TRUE(bOpenAfterNo);
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  // Yes on the lone root: its files and the tree file go, and the dialog ends.
  EXPECT_EQ(OrvaFindDialog(IDD_AUDIO_TREE), nullptr);
  for (const char* gone : {"TAPE__00.WAV", "TAPE__00.INF", "TAPE__.SFM"})
    EXPECT_FALSE(Exists(Path(gone))) << gone;
}

TEST_F(AudioTreeDlgTest, PlayOpenInfoWritesTheConfirmedCommentsAndMinimisingReopensTheSameTree)
{
  std::string root = MakeRoot();
  ASSERT_TRUE(Start());
  std::string out = Path("played.wav");
  // Playback goes into played.wav instead of a sound device, so the result can be compared with
  // the root's samples.
  OrvaSetAudioBackend(OrvaCreateAudioBackend(("file:fast:" + out).c_str()));
  CDialogScript script;
  ChooseTree(script, "TAPE__.SFM");
  std::vector<std::string> opened;
  script
    .Then(IDD_AUDIO_TREE,
          [&](HWND hDlg) {
            ClickLine(hDlg, 0);
            OrvaRunUntilIdle();
            // The next step waits until played.wav holds 4454 bytes, a 44-byte header and 2205
            // frames of two bytes, so that opening the file does not cut into the playback.
            CDialogScript::Press(hDlg, IDC_TREE_PLAY);
          })
    .Then(
      IDD_AUDIO_TREE,
      [&](HWND hDlg) {
        // Open shows the file in a window; its line then carries the open mark.
        CDialogScript::Press(hDlg, IDC_TREE_OPEN);
        OrvaRunUntilIdle();
        opened = Lines(hDlg);
        CDialogScript::Press(hDlg, IDC_TREE_INFO);
      },
      [&] { return Exists(out) && std::filesystem::file_size(out) == 44 + 2205 * 2; })
    .Then(IDD_INFO_ROOT,
          [](HWND hDlg) {
            CDialogScript::SetText(hDlg, kInfoComments, "Side A, first take");
            CDialogScript::Press(hDlg, IDC_INFO_OK);
          })
    .Then(IDD_AUDIO_TREE, [](HWND hDlg) { ::SendMessageA(hDlg, WM_SYSCOMMAND, SC_MINIMIZE, 0); });
  Frame()->SendMessage(WM_COMMAND, ID_FILE_OPEN_AUDIO_TREE, 0);
  OrvaRunUntilIdle();
  // The backend is process-wide, so it is taken out again before the checks.
  OrvaSetAudioBackend(nullptr);
  ASSERT_TRUE(script.Finished());
  EXPECT_EQ(DataOf(out), DataOf(root));
  // The open mark takes the place of the leading space, so the name does not shift.
  EXPECT_EQ(opened, std::vector<std::string>{"\x86TAPE__00"});
  EXPECT_NE(Frame()->FindChildByPath(root.c_str()), nullptr);
  CInfoFile info;
  ASSERT_EQ(info.Read(Path("TAPE__00.INF").c_str()), InfoReadResult::Ok);
  EXPECT_STREQ(info.GetText(INFO_COMMENTS), "Side A, first take");

  // The next command shows the tree again without asking for a file.
  CDialogScript again;
  again.Then(IDD_AUDIO_TREE, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
  Frame()->SendMessage(WM_COMMAND, ID_FILE_OPEN_AUDIO_TREE, 0);
  OrvaRunUntilIdle();
  EXPECT_TRUE(again.Finished());
  // A single dialog seen means that the Open dialog did not come up this time.
  EXPECT_EQ(again.Seen(), std::vector<int>{IDD_AUDIO_TREE});
}
