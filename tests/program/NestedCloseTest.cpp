// The user closes the program (Alt+F4, the frame's close box) while a command still runs a loop of
// its own with the frame enabled: the command finishes, then the program closes as File > Exit
// closes it. Each case runs the program in a child process, which must end cleanly.
#include "ProgramTestSupport.h"

#include "platform/user/MessageBox.h"
#include "platform/user/WindowHooks.h"

#include <cmath>

using namespace program_test;

namespace {

class NestedCloseTest : public ProgramTest {
 protected:
  // Runs body in a child that then runs the program's loop to its end; returns the wait status
  // (-1 when it did not end within a minute).
  int RunInChild(const std::function<void()>& body)
  {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
      // A box the run may show is answered by its default button.
      COrvaMessageBoxScript boxes;
      body();
      const int nCode = app.Run();
      ::_exit(nCode == 0 && !app.GetMainFrame() ? 0 : 3);
    }
    return WaitForChild(child, 600);
  }
};

// The user presses OK in the Low-pass dialog and at once clicks the frame's close box: the click is
// taken by the loop the filter run pumps before its progress, while the frame is enabled again.
// The run finishes, then the program closes.
TEST_F(NestedCloseTest, ACloseTakenWhileAFilterRunPumpsWaitsForTheRun)
{
  auto music = [](int f, int c) { return int(9000 * std::sin(f * 0.031 + c) + (f * 37 % 601) - 300); };
  WriteWav(Path("A.WAV"), 2, 16, 44100, 20 * 44100, music);
  WriteWav(Path("B.WAV"), 1, 16, 22050, 3 * 22050, music);
  const uint64_t hashA = HashOf(Path("A.WAV")), hashB = HashOf(Path("B.WAV"));
  const int status = RunInChild([&] {
    StartEmpty();
    if (!Open(Path("B.WAV")) || !Open(Path("A.WAV"))) ::_exit(2);
    const HWND hFrame = Frame()->m_hWnd;
    CDialogScript script;
    script.Then(154, [&](HWND hDlg) {
      CDialogScript::Press(hDlg, IDOK);
      RECT rc;
      if (OrvaGetCaptionButtonRect(hFrame, HTCLOSE, &rc))
        OrvaClick((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    });
    ChooseCommand(ID_TOOLBOX_LOWPASS, FALSE, FALSE);
    if (!script.Finished()) ::_exit(4);
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(HashOf(Path("A.WAV")), hashA);
  EXPECT_EQ(HashOf(Path("B.WAV")), hashB);
  // The run finished and opened its result before the close, which saved the workspace with it.
  std::ifstream group(dir / "home" / "autogrp.dgr", std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(group)), std::istreambuf_iterator<char>());
  EXPECT_NE(saved.find(Path("RESULT.WAV") + " (Destination)"), std::string::npos);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "tmp", error))
    if (entry.path().filename() != "orvapeak") ADD_FAILURE() << "left: " << entry.path();
}

}  // namespace
