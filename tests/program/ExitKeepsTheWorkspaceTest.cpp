// File > Exit with two files open: the autogroup file is written before the windows close, and the
// next start brings back the same windows with their cursors and blocks; a window the file cannot keep
// is named at the exit.
#include "ProgramTestSupport.h"

#include "platform/user/MessageBox.h"
#include "shell/SynchronizationDlg.h"

using namespace program_test;

namespace {

class ExitKeepsTheWorkspaceTest : public ProgramTest {
 protected:
  // G and a text in the active window's Go to dialog.
  void GoTo(const char* text)
  {
    CDialogScript script;
    script.Then(271, [text](HWND hDlg) {
      CDialogScript::SetText(hDlg, 1116, text);
      CDialogScript::Press(hDlg, IDOK);
    });
    Keys({'G'});
    EXPECT_TRUE(script.Finished()) << text;
  }
  struct Seen {
    int nCursor, nBlockStart, nBlockEnd;
    bool operator==(const Seen&) const = default;
  };
  // The program, its frame gone, ended and started again with the arguments given (none: no file named).
  void StartAgain(std::vector<std::string> args = {})
  {
    app.m_pMainWnd = nullptr;
    app.ExitInstance();
    OrvaRunUntilIdle();
    DropQuit();
    args.insert(args.begin(), "orvapro");
    storedArgs = std::move(args);
    argv.clear();
    for (std::string& a : storedArgs) argv.push_back(a.data());
    argv.push_back(nullptr);
    app.m_argc = int(storedArgs.size());
    app.m_argv = argv.data();
    ASSERT_TRUE(app.InitInstance());
    OrvaRunUntilIdle();
  }
  std::map<std::string, Seen> Views()
  {
    std::map<std::string, Seen> views;
    for (CWaveWnd* pWave : Frame()->GetWaveCharts())
      views[(LPCSTR)pWave->GetPathName()] = {pWave->GetCursor(), pWave->GetBlockStart(),
                                             pWave->GetBlockEnd()};
    return views;
  }
};

TEST_F(ExitKeepsTheWorkspaceTest, ExitFromTheMenuAndAStartBringBackTheWindows)
{
  StartEmpty();
  ASSERT_TRUE(Frame()->m_bAutoGroup);
  auto [pFirst, pSecond] = OpenTwo(2, 40000);
  ASSERT_TRUE(pFirst && pSecond);
  Frame()->RestoreSync(SYNC_NONE);
  ChooseCommand(ID_WINDOW_TILE_ROWS);
  ClickCaption(pFirst);
  GoTo("25%");
  DragBlock(pFirst);
  ClickCaption(pSecond);
  GoTo("0.5");
  const std::map<std::string, Seen> before = Views();
  ASSERT_EQ(before.size(), 2u);
  ASSERT_EQ(before.at(Path("SECOND.WAV")).nCursor, 11025);  // 0.5 s at 22050 Hz
  ASSERT_GE(before.at(Path("FIRST.WAV")).nBlockStart, 0);
  const std::string autogroup = (dir / "home" / "autogrp.dgr").string();
  std::filesystem::remove(autogroup);

  COrvaMessageBoxScript boxes;
  const HWND hFrame = Frame()->m_hWnd;
  // Alt+F, X: File > Exit.
  Keys({'F', 'X'}, TRUE);
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
  ASSERT_FALSE(::IsWindow(hFrame));
  ASSERT_TRUE(std::filesystem::exists(autogroup));

  StartAgain();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(Views(), before);
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
}

// The autogroup file holds paths of up to 143 characters: File > Exit names the window whose file lies
// deeper, and the next start brings back the other one.
TEST_F(ExitKeepsTheWorkspaceTest, AWindowWhosePathIsTooLongIsNamedAtExit)
{
  StartEmpty();
  ASSERT_TRUE(Frame()->m_bAutoGroup);
  const std::string strLong = OpenNearAndDeep();
  ASSERT_GT(strLong.size(), 143u);
  ASSERT_EQ(Frame()->GetCharts().size(), 2u);

  COrvaMessageBoxScript boxes;
  const HWND hFrame = Frame()->m_hWnd;
  Keys({'F', 'X'}, TRUE);
  ASSERT_FALSE(::IsWindow(hFrame));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_NE(boxes.Boxes()[0].text.find("next start"), std::string::npos) << boxes.LastText();
  EXPECT_NE(boxes.Boxes()[0].text.find("at most 143 characters"), std::string::npos);
  EXPECT_NE(boxes.Boxes()[0].text.find(strLong), std::string::npos);
  EXPECT_EQ(boxes.Boxes()[0].text.find("NEAR.WAV"), std::string::npos);

  StartAgain();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(Frame()->GetCharts().size(), 1u);
  EXPECT_EQ(std::string(Frame()->GetCharts()[0]->GetPathName()), Path("NEAR.WAV"));
  EXPECT_EQ(boxes.Boxes().size(), 1u) << boxes.LastText();
}

// STNOISE.WAV, the first file opened, marked Source, and a Low-pass run into RESULT.WAV (the Destination
// then): File > Exit and a new start bring both marks back, and the next run writes over the restored result
// as the first session's second run would, without a question.
TEST_F(ExitKeepsTheWorkspaceTest, SourceAndDestinationMarksComeBackAndTheResultIsStillOurs)
{
  StartEmpty();
  ASSERT_TRUE(Frame()->m_bAutoGroup);
  WriteWav(Path("STNOISE.WAV"), 1, 16, 22050, 20000, [](int f, int) { return (f * 37) % 4000 - 2000; });
  CWaveWnd* pSource = Open(Path("STNOISE.WAV"));
  ASSERT_NE(pSource, nullptr);
  ASSERT_EQ(Frame()->GetSourceWnd(), pSource);  // the first file opened
  auto lowPass = [&] {
    COrvaMessageBoxScript boxes;
    CDialogScript script;
    script.Then(154, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
    script.Then(154, [](HWND hDlg) { CDialogScript::Press(hDlg, IDCANCEL); });
    ChooseCommand(ID_TOOLBOX_LOWPASS, FALSE, FALSE);
    Pump();
    EXPECT_EQ(script.Done(), 1u);
    return boxes.Boxes();
  };
  auto shown = lowPass();
  EXPECT_TRUE(shown.empty()) << shown.front().text;
  CWaveWnd* pResult = Frame()->GetDestinationWnd();
  ASSERT_NE(pResult, nullptr);
  ASSERT_EQ(std::string(pResult->GetPathName()), Path("RESULT.WAV"));
  auto captions = [&] {
    std::map<std::string, std::string> texts;
    for (CWaveWnd* pWave : Frame()->GetWaveCharts()) {
      CString text;
      pWave->GetWindowText(text);
      texts[(LPCSTR)pWave->GetPathName()] = (LPCSTR)text;
    }
    return texts;
  };
  const auto before = captions();

  COrvaMessageBoxScript boxes;
  Keys({'F', 'X'}, TRUE);
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
  StartAgain();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(captions(), before);
  ASSERT_NE(Frame()->GetSourceWnd(), nullptr);
  EXPECT_EQ(std::string(Frame()->GetSourceWnd()->GetPathName()), Path("STNOISE.WAV"));
  ASSERT_NE(Frame()->GetDestinationWnd(), nullptr);
  EXPECT_EQ(std::string(Frame()->GetDestinationWnd()->GetPathName()), Path("RESULT.WAV"));

  ClickCaption(Frame()->GetSourceWnd());
  shown = lowPass();
  EXPECT_TRUE(shown.empty()) << shown.front().text;
}

// A.WAV marked Source, B.WAV, RESULT.WAV marked Destination, File > Exit, and a start with A.WAV named on
// the command line: the window the workspace brought back for it keeps its Source mark and its cursor.
TEST_F(ExitKeepsTheWorkspaceTest, AFileNamedAtTheStartKeepsItsMarkAndCursorFromTheWorkspace)
{
  StartEmpty();
  ASSERT_TRUE(Frame()->m_bAutoGroup);
  Frame()->RestoreSync(SYNC_NONE);
  for (const char* name : {"A.WAV", "B.WAV", "RESULT.WAV"}) WriteWav(Path(name), 1, 20000);
  CWaveWnd* pA = Open(Path("A.WAV"));
  CWaveWnd* pB = Open(Path("B.WAV"));
  CWaveWnd* pResult = Open(Path("RESULT.WAV"));
  ASSERT_TRUE(pA && pB && pResult);
  ChooseCommand(ID_WINDOW_TILE_ROWS);
  if (Frame()->GetSourceWnd() != pA) ClickToggle(pA, IDC_SOURCE_TOGGLE);
  if (Frame()->GetDestinationWnd() != pResult) ClickToggle(pResult, IDC_DESTINATION_TOGGLE);
  ClickCaption(pA);
  GoTo("0.5");
  ClickCaption(pB);
  ASSERT_EQ(Frame()->GetSourceWnd(), pA);
  ASSERT_EQ(Frame()->GetDestinationWnd(), pResult);
  const std::map<std::string, Seen> before = Views();
  ASSERT_EQ(before.at(Path("A.WAV")).nCursor, 11025);

  COrvaMessageBoxScript boxes;
  Keys({'F', 'X'}, TRUE);
  StartAgain({Path("A.WAV")});
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
  EXPECT_EQ(Views(), before);
  ASSERT_NE(Frame()->GetSourceWnd(), nullptr);
  EXPECT_EQ(std::string(Frame()->GetSourceWnd()->GetPathName()), Path("A.WAV"));
  ASSERT_NE(Frame()->GetDestinationWnd(), nullptr);
  EXPECT_EQ(std::string(Frame()->GetDestinationWnd()->GetPathName()), Path("RESULT.WAV"));
  // The file named is the one in front.
  ASSERT_NE(Frame()->GetActiveChart(), nullptr);
  EXPECT_EQ(std::string(Frame()->GetActiveChart()->GetPathName()), Path("A.WAV"));
}

}  // namespace
