// A run killed (SIGKILL, as kill -9) while it writes its result, in a child that runs the program: the
// result's header counts none of the frames written. Its next opening says so once and all of them
// are opened; the header then counts them, and the opening after says nothing.
#include "ProgramTestSupport.h"

#include "platform/user/MessageBox.h"
#include "windows/FilePrompts.h"

using namespace program_test;

namespace {

class KilledRunTest : public ProgramTest {
 protected:
  // File > Open with the name typed; the window that shows it.
  CWaveWnd* OpenFromTheMenu(const char* name)
  {
    CDialogScript open;
    open.Then(IDD_OPEN_BUTTONS, [name](HWND hButtons) {
      CDialogScript::SetText(::GetParent(hButtons), edt1, name);
      CDialogScript::Press(::GetParent(hButtons), IDOK);
    });
    ChooseCommand(ID_FILE_OPEN, FALSE, FALSE);
    EXPECT_TRUE(open.Finished());
    return dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(Path(name).c_str()));
  }
};

}  // namespace

TEST_F(KilledRunTest, TheHeaderOfAKilledRunsResultIsMendedOnceItIsTold)
{
  WriteWav(Path("OTHER.WAV"), 1, 20000);
  WriteWav(Path("SOURCE.WAV"), 1, 16, 22050, 400000, [](int f, int) { return (f * 37) % 9000 - 4500; });
  const int status = RunKilledAtWrite(
    "RESULT.WAV", 6,
    [&] {
      StartEmpty();
      CWaveWnd* pSource = Open(Path("SOURCE.WAV"));
      if (!Open(Path("OTHER.WAV")) || !pSource) return false;
      ClickToggle(pSource, IDC_SOURCE_TOGGLE);
      return Frame()->GetSourceWnd() == pSource;
    },
    [&] {
      CDialogScript script;
      script.Then(154, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
      ChooseCommand(ID_TOOLBOX_LOWPASS, FALSE, FALSE);
    });
  ASSERT_TRUE(KilledBySigkill(status)) << status;
  const uintmax_t nSize = std::filesystem::file_size(Path("RESULT.WAV"));
  ASSERT_GT(nSize, 44u + 2 * 1000);

  StartEmpty();
  ASSERT_NE(Open(Path("OTHER.WAV")), nullptr);
  for (int nOpening = 0; nOpening < 2; ++nOpening) {
    SCOPED_TRACE(nOpening);
    COrvaMessageBoxScript boxes;
    CWaveWnd* pResult = OpenFromTheMenu("RESULT.WAV");
    ASSERT_NE(pResult, nullptr);
    EXPECT_EQ(uintmax_t(pResult->GetLength()) * 2 + 44, nSize);
    if (nOpening == 0) {
      ASSERT_EQ(boxes.Boxes().size(), 1u);
      EXPECT_NE(boxes.LastText().find("All of them are opened."), std::string::npos) << boxes.LastText();
    } else {
      EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
    }
    pResult->SendMessage(WM_CLOSE);
    Pump();
  }
  EXPECT_EQ(std::filesystem::file_size(Path("RESULT.WAV")), nSize);
}
