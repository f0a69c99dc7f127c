// A termination signal (kill -TERM) sent to the program while a box, dialog or progress waits: the
// program ends with a clean exit, leaves none of its temporary files and changes no file the user
// did not ask it to. Each case runs the program in a child process that the test kills.
#include "ProgramTestSupport.h"

#include "dialogs/conversions/ResampleSettingsDlg.h"
#include "dialogs/restore/DeClickDlg.h"
#include "dialogs/restore/DeNoiseDlg.h"

#include <cmath>
#include <poll.h>

using namespace program_test;

namespace {

// The child tells the parent through a pipe once what the signal is to meet is shown.
int g_nTellFd = -1;
BOOL g_bTold = FALSE;
std::function<bool()> g_shown;

void CALLBACK TellWhenShown(HWND, UINT, UINT_PTR, DWORD)
{
  if (g_bTold || !g_shown || !g_shown()) return;
  g_bTold = TRUE;
  (void)!::write(g_nTellFd, "y", 1);
}

// A box or dialog holds the frame disabled and a control of it holds the needle.
bool BoxSays(const char* needle)
{
  HWND hActive = ::GetActiveWindow();
  CWnd* pFrame = AfxGetMainWnd();
  if (!hActive || !pFrame || hActive == pFrame->m_hWnd || pFrame->IsWindowEnabled()) return false;
  for (HWND h = ::GetWindow(hActive, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    char text[512] = "";
    ::GetWindowTextA(h, text, sizeof text);
    if (std::strstr(text, needle)) return true;
  }
  return false;
}

class TerminationTest : public ProgramTest {
 protected:
  struct Case {
    const char* name;
    std::function<bool()> start;    // starts the program and opens its files (in the child)
    std::function<void()> reach;    // drives it to what the signal meets
    std::function<bool()> shown;    // TRUE once that is shown; none: the parent waits for growing
    const char* growing = nullptr;  // a file the run writes, big enough once it is under way
    bool bFormer = false;           // a result left by a former run lies where the run writes its own
  };

  // Runs the case in a child, sends it SIGTERM once the case is shown and returns its wait status
  // (-1 when it did not come that far or did not end).
  int RunTerminated(const Case& c)
  {
    int tell[2];
    if (::pipe(tell) != 0) return -1;
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
      ::close(tell[0]);
      g_nTellFd = tell[1];
      g_shown = c.shown;
      ::SetTimer(nullptr, 0, 5, TellWhenShown);
      if (!c.start()) ::_exit(2);
      c.reach();
      // The quit the signal posted ended the loops it met; the program's own loop ends on it.
      const int nCode = app.Run();
      ::_exit(nCode == 0 && !app.GetMainFrame() ? 0 : 3);
    }
    ::close(tell[1]);
    BOOL bShown = FALSE;
    for (int n = 0; n < 600 && !bShown; ++n) {
      if (c.shown) {
        pollfd fd{tell[0], POLLIN, 0};
        char ch;
        bShown = ::poll(&fd, 1, 100) == 1 && ::read(tell[0], &ch, 1) == 1;
      } else {
        std::error_code error;
        bShown = std::filesystem::file_size(Path(c.growing), error) > 400000 && !error;
        if (!bShown) ::usleep(100000);
      }
      int status;
      if (::waitpid(child, &status, WNOHANG) == child) {
        ::close(tell[0]);
        ADD_FAILURE() << c.name << ": ended before the signal, status " << status;
        return -1;
      }
    }
    ::close(tell[0]);
    EXPECT_TRUE(bShown) << c.name;
    ::kill(child, SIGTERM);
    const int status = WaitForChild(child, 600);
    if (status == -1) ADD_FAILURE() << c.name << ": did not end after the signal";
    return status;
  }
  // Opens a file in the started program.
  bool StartOn(const char* name)
  {
    StartEmpty();
    return Open(Path(name)) != nullptr;
  }
  // Chooses a menu command and presses OK in the dialog of the template that it opens.
  void RunWithOk(UINT nID, int nTemplate)
  {
    CDialogScript script;
    script.Then(nTemplate, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
    ChooseCommand(nID, FALSE, FALSE);
  }
};

TEST_F(TerminationTest, ASignalWhileABoxDialogOrProgressWaitsEndsTheProgramCleanly)
{
  // A damaged file for the command line; short and long recordings; a result left by a former run.
  std::ofstream(Path("BAD.WAV"), std::ios::binary) << std::string("RIFF\x10\0\0\0WAVEfmt junk", 20);
  auto music = [](int f, int c) { return int(9000 * std::sin(f * 0.031 + c) + (f * 37 % 601) - 300); };
  WriteWav(Path("SHORT.WAV"), 1, 16, 22050, 5 * 22050, music);
  WriteWav(Path("LONG.WAV"), 2, 16, 44100, 120 * 44100, music);
  const std::string former = Path("RESULT.WAV");
  const std::vector<Case> cases = {
    {"start-up error box",
     [&] {
       std::filesystem::current_path(dir);
       Start({"BAD.WAV"});
       return true;
     },
     [] {}, [] { return BoxSays(""); }},
    {"DeNoise's Processing completed box", [&] { return StartOn("SHORT.WAV"); },
     [&] { RunWithOk(ID_RESTORE_DENOISE, IDD_DENOISE); }, [] { return BoxSays("Processing completed"); }},
    {"Sample rate's result box", [&] { return StartOn("SHORT.WAV"); },
     [&] { RunWithOk(ID_TOOLBOX_RESAMPLE, IDD_RESAMPLE); }, [] { return BoxSays("play time ratio"); }},
    {"DeClick's overwrite question", [&] { return StartOn("SHORT.WAV"); },
     [&] { RunWithOk(40048, IDD_DECLICK); }, [] { return BoxSays("Overwrite?"); }, nullptr, true},
    {"DeNoise's progress", [&] { return StartOn("LONG.WAV"); },
     [&] { RunWithOk(ID_RESTORE_DENOISE, IDD_DENOISE); }, nullptr, "RESULT.WAV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh settings: no workspace of the case before is opened again.
    std::filesystem::remove_all(dir / "home");
    std::filesystem::create_directories(dir / "home");
    std::filesystem::remove(former);
    if (c.bFormer) WriteWav(former, 1, 1000);
    const uint64_t hashFormer = HashOf(former);
    const uint64_t hashShort = HashOf(Path("SHORT.WAV")), hashLong = HashOf(Path("LONG.WAV"));
    const int status = RunTerminated(c);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::error_code error;
    // (The peak summaries are kept between runs on purpose.)
    for (const auto& entry : std::filesystem::directory_iterator(dir / "tmp", error))
      if (entry.path().filename() != "orvapeak") ADD_FAILURE() << "left: " << entry.path();
    EXPECT_EQ(HashOf(Path("SHORT.WAV")), hashShort);
    EXPECT_EQ(HashOf(Path("LONG.WAV")), hashLong);
    EXPECT_TRUE(std::filesystem::exists(Path("BAD.WAV")));
    // A question left unanswered is a No: a former result is as it was.
    if (c.bFormer) EXPECT_EQ(HashOf(former), hashFormer);
  }
}

}  // namespace
