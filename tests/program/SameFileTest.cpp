// Which files the program takes for one file: two names that differ only in letter case are two
// files.
#include "ProgramTestSupport.h"

#include "platform/user/MessageBox.h"

using namespace program_test;

namespace {

class SameFileTest : public ProgramTest {
 protected:
  void SetUp() override
  {
    ProgramTest::SetUp();
    // The file dialogs answer from the test's script.
    OrvaSetFileDialogProc(m_pfnFileDialog);
    StartEmpty();
  }

  // File > Open of a name in the test's folder.
  void OpenByMenu(const char* lpszName)
  {
    COrvaCommonDialogScript files;
    files.Answer(dir.string(), {lpszName});
    ChooseCommand(ID_FILE_OPEN, FALSE, FALSE);
    Pump();
    EXPECT_EQ(files.Dialogs().size(), 1u);
  }

  CWaveWnd* Window(const char* lpszName)
  {
    return dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(Path(lpszName).c_str()));
  }
};

TEST_F(SameFileTest, NamesDifferingOnlyInCaseAreTwoFilesOpenTogether)
{
  WriteWav(Path("A.WAV"), 1, 3000);
  WriteWav(Path("a.wav"), 2, 5000);
  std::filesystem::create_hard_link(Path("A.WAV"), Path("LINK.WAV"));
  const uint64_t upper = HashOf(Path("A.WAV")), lower = HashOf(Path("a.wav"));
  {
    COrvaMessageBoxScript boxes;
    OpenByMenu("A.WAV");
    OpenByMenu("a.wav");
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
  }
  CWaveWnd* pUpper = Window("A.WAV");
  CWaveWnd* pLower = Window("a.wav");
  ASSERT_TRUE(pUpper && pLower);
  EXPECT_NE(pUpper, pLower);
  EXPECT_EQ(Frame()->GetCharts().size(), 2u);
  EXPECT_EQ(pUpper->GetLength(), 3000);
  EXPECT_EQ(pLower->GetLength(), 5000);
  EXPECT_EQ(pLower->GetWaveFile().Header().m_nChannels, 2);

  // An edit in one window leaves the other file as it was, and the closing of one the other window.
  pLower->SetBlock(100, 199, Redraw::yes);
  ClickCaption(pLower);
  ChooseCommand(ID_WAVE_MUTE);
  EXPECT_NE(HashOf(Path("a.wav")), lower);
  EXPECT_EQ(HashOf(Path("A.WAV")), upper);
  pLower->SendMessage(WM_CLOSE);
  Pump();
  EXPECT_EQ(Window("A.WAV"), pUpper);

  // The same file under a second name is the file already open: the user is asked, and No keeps
  // the window.
  Frame()->m_bAskBeforeReopen = TRUE;
  {
    COrvaMessageBoxScript boxes;
    boxes.Answer(IDNO);
    OpenByMenu("LINK.WAV");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.LastText().find("already open"), std::string::npos) << boxes.LastText();
  }
  EXPECT_EQ(Frame()->GetCharts().size(), 1u);
  EXPECT_EQ(Window("A.WAV"), pUpper);
}

}  // namespace
