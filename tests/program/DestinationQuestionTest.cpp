// A window marked Destination whose file the user brought: a run writes over it only when asked.
#include "ProgramTestSupport.h"

#include "dialogs/conversions/SplitStereoDlg.h"
#include "dialogs/conversions/UniteStereoDlg.h"
#include "platform/user/MessageBox.h"

using namespace program_test;

namespace {

class DestinationQuestionTest : public ProgramTest {
 protected:
  // Toolbox > Low-pass from the active window, OK in its dialog; the dialog is left with Cancel when
  // it stays up. Returns the boxes shown.
  std::vector<COrvaMessageBoxScript::Box> LowPass(int nAnswer)
  {
    COrvaMessageBoxScript boxes;
    boxes.Answer(nAnswer);
    CDialogScript script;
    script.Then(154, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
    if (nAnswer != IDYES) script.Then(154, [](HWND hDlg) { CDialogScript::Press(hDlg, IDCANCEL); });
    EXPECT_EQ(ChooseCommand(ID_TOOLBOX_LOWPASS, FALSE, FALSE) & MF_GRAYED, 0);
    Pump();
    EXPECT_TRUE(script.Finished());
    return boxes.Boxes();
  }
};

// Unite stereo leaves the user's RIGHT.WAV marked Destination; a later run from LEFT.WAV would write
// there. It asks first, and No leaves RIGHT.WAV as it was. Once a run has written RIGHT.WAV, the next
// run writes over it without a question.
TEST_F(DestinationQuestionTest, AUsersFileMarkedDestinationIsWrittenOverOnlyWhenAsked)
{
  StartEmpty();
  WriteWav(Path("LEFT.WAV"), 1, 16, 22050, 20000, [](int f, int) { return (f * 37) % 4000 - 2000; });
  WriteWav(Path("RIGHT.WAV"), 1, 16, 22050, 20000, [](int f, int) { return (f * 53) % 6000 - 3000; });
  CWaveWnd* pLeft = Open(Path("LEFT.WAV"));
  CWaveWnd* pRight = Open(Path("RIGHT.WAV"));
  ASSERT_TRUE(pLeft && pRight);
  ChooseCommand(ID_WINDOW_TILE_ROWS);
  ClickToggle(pLeft, IDC_SOURCE_TOGGLE);
  ClickToggle(pRight, IDC_DESTINATION_TOGGLE);
  ASSERT_EQ(Frame()->GetSourceWnd(), pLeft);
  ASSERT_EQ(Frame()->GetDestinationWnd(), pRight);
  {
    COrvaMessageBoxScript boxes;
    CDialogScript unite;
    unite.Then(IDD_UNITE_STEREO, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
    ChooseCommand(ID_TOOLBOX_UNITE, FALSE, FALSE);
    Pump();
    ASSERT_TRUE(unite.Finished());
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
  }
  ASSERT_TRUE(Frame()->FindChildByPath(Path("STEREO.WAV").c_str()));
  ASSERT_EQ(Frame()->GetDestinationWnd(), pRight);
  const uint64_t left = HashOf(Path("LEFT.WAV")), right = HashOf(Path("RIGHT.WAV"));

  ClickCaption(pLeft);
  ASSERT_EQ(Active(), pLeft);
  auto shown = LowPass(IDNO);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "The file already exists. Overwrite?\n" + Path("RIGHT.WAV"));
  EXPECT_EQ(HashOf(Path("RIGHT.WAV")), right);
  EXPECT_EQ(HashOf(Path("LEFT.WAV")), left);

  shown = LowPass(IDYES);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "The file already exists. Overwrite?\n" + Path("RIGHT.WAV"));
  const uint64_t filtered = HashOf(Path("RIGHT.WAV"));
  EXPECT_NE(filtered, right);

  // RIGHT.WAV now holds this session's result: a second run replaces it silently.
  ClickCaption(pLeft);
  shown = LowPass(IDYES);
  EXPECT_TRUE(shown.empty()) << shown.front().text;
  EXPECT_EQ(HashOf(Path("LEFT.WAV")), left);
}

// The files Split makes are the user's to keep, not a run's scratch result: a later run into RIGHT.WAV
// marked Destination asks first, as for any file of the user's.
TEST_F(DestinationQuestionTest, SplitOutputsMarkedDestinationAreWrittenOverOnlyWhenAsked)
{
  StartEmpty();
  WriteWav(Path("TAKE.WAV"), 2, 20000);
  WriteWav(Path("OTHER.WAV"), 1, 20000);
  CWaveWnd* pTake = Open(Path("TAKE.WAV"));
  ASSERT_NE(pTake, nullptr);
  ASSERT_NE(Open(Path("OTHER.WAV")), nullptr);
  ASSERT_EQ(Frame()->GetSourceWnd(), pTake);
  {
    COrvaMessageBoxScript boxes;
    CDialogScript split;
    split.Then(IDD_SPLIT_STEREO, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
    EXPECT_EQ(ChooseCommand(ID_TOOLBOX_SPLIT, FALSE, FALSE), 0);
    Pump();
    ASSERT_TRUE(split.Finished());
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
  }
  auto* pLeft = dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(Path("LEFT.WAV").c_str()));
  auto* pRight = dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(Path("RIGHT.WAV").c_str()));
  ASSERT_TRUE(pLeft && pRight);
  ChooseCommand(ID_WINDOW_TILE_ROWS);
  ClickToggle(pLeft, IDC_SOURCE_TOGGLE);
  if (Frame()->GetDestinationWnd() != pRight) ClickToggle(pRight, IDC_DESTINATION_TOGGLE);
  ASSERT_EQ(Frame()->GetSourceWnd(), pLeft);
  ASSERT_EQ(Frame()->GetDestinationWnd(), pRight);
  const uint64_t right = HashOf(Path("RIGHT.WAV")), take = HashOf(Path("TAKE.WAV"));

  ClickCaption(pLeft);
  auto shown = LowPass(IDNO);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "The file already exists. Overwrite?\n" + Path("RIGHT.WAV"));
  EXPECT_EQ(HashOf(Path("RIGHT.WAV")), right);
  EXPECT_EQ(HashOf(Path("TAKE.WAV")), take);
}

}  // namespace
