// A termination signal (kill -TERM) sent to the program while a box, dialog or progress waits: the
// program ends with a clean exit, leaves none of its temporary files and changes no file the user
// did not ask it to. Each case runs the program in a child process: the test kills it once the box
// or dialog shows; a run raises the signal itself from its progress window once that shows it under
// way, so that small sources do.
#include "ProgramTestSupport.h"
#include "ProgressWatch.h"

#include "dialogs/conversions/AdjustRpmDlg.h"
#include "dialogs/conversions/ResampleSettingsDlg.h"
#include "dialogs/conversions/SplitStereoDlg.h"
#include "dialogs/restore/DeClickDlg.h"
#include "dialogs/restore/DeHumDlg.h"
#include "dialogs/restore/DeNoiseDlg.h"
#include "filerecords/InfoFile.h"
#include "filerecords/SoundFileManager.h"

#include <cmath>
#include <poll.h>

using namespace program_test;

namespace {

const int kMixTemplate = 11104, kSuppressVocalTemplate = 11124;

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
    // 0 or more: the run raises the signal itself once its progress window shows more than this.
    int nAtPercent = -1;
  };

  // Runs the case in a child, sends it SIGTERM once the case is shown (or lets its run's progress
  // raise it) and returns its wait status (-1 when it did not come that far or did not end).
  int RunTerminated(const Case& c)
  {
    if (c.nAtPercent >= 0) return RunSignalledByItsProgress(c);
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
  int RunSignalledByItsProgress(const Case& c)
  {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
      if (!c.start()) ::_exit(2);
      {
        CSignalOnceUnderway signal(SIGTERM, c.nAtPercent);
        c.reach();
        if (!signal.Raised()) ::_exit(4);
      }
      const int nCode = app.Run();
      ::_exit(nCode == 0 && !app.GetMainFrame() ? 0 : 3);
    }
    const int status = WaitForChild(child, 600);
    if (status == -1) ADD_FAILURE() << c.name << ": did not end";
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
  WriteWav(Path("LONG.WAV"), 2, 16, 44100, 20 * 44100, music);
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
     [&] { RunWithOk(ID_RESTORE_DENOISE, IDD_DENOISE); }, nullptr, nullptr, false, 0},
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

// A run ended by the signal half way keeps what it wrote: its information file records the run as
// interrupted (beside the tree's other records when the source is registered; a note alone for a run
// that keeps no history), and the result's next opening in a window says so once; a note alone then
// goes. The Filter Builder writes its result beside (".part") and puts it in place at its end: the
// signal stops it as Break does, and the former result stays as it was.
TEST_F(TerminationTest, ARunEndedByASignalKeepsItsPartOfTheResultAndItsNextOpeningSaysSoOnce)
{
  auto music = [](int f, int c) { return int(9000 * std::sin(f * 0.031 + c) + (f * 37 % 601) - 300); };
  const struct {
    const char* name;
    UINT nCommand;
    int nDialog;
    const char* source;
    const char* result;
    BOOL bRegistered;
    int nKind;  // the process the information file records; 0: a run that keeps no history
    // The source's length: runs on a processor thread are looked at every tenth of a second, and the
    // fastest of them need long sources for a look to meet them under way.
    int nSeconds;
    BOOL bKept = TRUE;  // FALSE: the run's part of the result is not kept
  } rows[] = {
    {"DeClick", ID_RESTORE_DECLICK, IDD_DECLICK, "LONG.WAV", "RESULT.WAV", FALSE, HISTORY_RETOUCH, 20},
    {"DeClick", ID_RESTORE_DECLICK, IDD_DECLICK, "TAPE__00.WAV", "TAPE__01.WAV", TRUE, HISTORY_RETOUCH, 20},
    {"DeHum", ID_RESTORE_DEHUM, IDD_DEHUM, "TAPE__00.WAV", "TAPE__01.WAV", TRUE, HISTORY_DEHUM, 600},
    {"Resample", ID_TOOLBOX_RESAMPLE, IDD_RESAMPLE, "LONG.WAV", "RESULT.WAV", FALSE, HISTORY_RESAMPLE, 60},
    {"Adjust RPM", ID_TOOLBOX_ADJUST_RPM, IDD_ADJUST_RPM, "TAPE__00.WAV", "TAPE__01.WAV", TRUE, HISTORY_RPM,
     60},
    {"Mix", ID_TOOLBOX_MIX, kMixTemplate, "LONG.WAV", "mixed.wav", FALSE, 0, 600},
    {"Suppress lead vocal", ID_RESTORE_SUPPRESS_VOCAL, kSuppressVocalTemplate, "TAPE__00.WAV", "TAPE__01.WAV",
     TRUE, 0, 600},
    {"Split", ID_TOOLBOX_SPLIT, IDD_SPLIT_STEREO, "LONG.WAV", "LEFT.WAV", FALSE, 0, 60},
    {"Filter Builder", ID_RESTORE_MYFILTER, IDD_MYFILTER, "LONG.WAV", "RESULT.WAV", FALSE, 0, 600, FALSE},
  };
  // Mix's second input, as long as the longest source.
  WriteWav(Path("OTHER.WAV"), 2, 16, 44100, 600 * 44100, music);
  const uint64_t hashOther = HashOf(Path("OTHER.WAV"));
  // A row that fails goes on to the next.
  auto check = [&](const auto& row) {
    SCOPED_TRACE(std::string(row.name) + " " + row.source);
    // A row that failed half way left the program running.
    if (bStarted) StopProgram();
    std::filesystem::remove_all(dir / "home");
    std::filesystem::create_directories(dir / "home");
    // No information file or tree of an earlier row.
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      if (entry.path().extension() == ".INF" || entry.path().extension() == ".SFM")
        std::filesystem::remove(entry.path());
    WriteWav(Path(row.source), 2, 16, 44100, row.nSeconds * 44100, music);
    if (row.bRegistered) {
      CInfoFile info;
      info.SetI16(INFO_ROOT, 1);
      info.InitFromWave(Path(row.source).c_str());
      ASSERT_TRUE(info.Write(Path("TAPE__00.INF").c_str()));
      CSoundFileManager tree;
      ASSERT_EQ(tree.Open(GetSfmPath(Path(row.source).c_str())), TreeOpenResult::Ok);
      tree.Close();
    }
    const std::string result = Path(row.result);
    const std::string info = result.substr(0, result.size() - 3) + "INF";
    // A former result where the run writes its own.
    std::filesystem::remove(result);
    if (!row.bKept) WriteWav(result, 1, 1000);
    const uint64_t hashSource = HashOf(Path(row.source)), hashFormer = HashOf(result);
    const Case c{row.name,
                 [&] {
                   // The source beside another window, which is Mix's second input.
                   StartEmpty();
                   CWaveWnd* pOther = Open(Path("OTHER.WAV"));
                   CWaveWnd* pSource = Open(Path(row.source));
                   if (!pOther || !pSource) return false;
                   ClickToggle(pSource, IDC_SOURCE_TOGGLE);
                   if (row.nCommand == ID_TOOLBOX_MIX) ClickToggle(pOther, IDC_DESTINATION_TOGGLE);
                   // Restore > MyFilter runs a LowPass step.
                   if (row.nDialog == IDD_MYFILTER) BuildWithTheMouse({2});
                   return Frame()->GetSourceWnd() == pSource;
                 },
                 [&] {
                   CDialogScript script;
                   const int nButton = row.nDialog == IDD_MYFILTER ? IDC_FB_PROCESS : IDOK;
                   script.Then(row.nDialog, [nButton](HWND h) { CDialogScript::Press(h, nButton); });
                   ChooseCommand(row.nCommand, FALSE, FALSE);
                 },
                 // The Filter Builder shows its progress in its own dialog: the parent sends the
                 // signal once its result has grown.
                 nullptr, row.bKept ? nullptr : "RESULT.WAV.part", false, row.bKept ? 0 : -1};
    const int status = RunTerminated(c);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(HashOf(Path(row.source)), hashSource);
    EXPECT_EQ(HashOf(Path("OTHER.WAV")), hashOther);
    if (!row.bKept) {
      EXPECT_EQ(HashOf(result), hashFormer);
      EXPECT_FALSE(std::filesystem::exists(result + ".part"));
      EXPECT_FALSE(std::filesystem::exists(info));
      return;
    }
    // Part of the result is there, behind a header that counts it.
    std::error_code error;
    const uintmax_t nSize = std::filesystem::file_size(result, error);
    EXPECT_GT(nSize, 44u);
    EXPECT_LT(nSize, std::filesystem::file_size(Path(row.source)));
    {
      ASSERT_TRUE(std::filesystem::exists(info)) << "no information file";
      CInfoFile record;
      ASSERT_EQ(record.Read(info.c_str()), InfoReadResult::Ok);
      EXPECT_EQ(record.GetI16(INFO_UNFINISHED_RUN),
                row.bRegistered && row.nKind ? UNFINISHED_RUN_UNTOLD : UNFINISHED_RUN_NOTE_ONLY);
      EXPECT_EQ(record.GetProcessType(), row.nKind);
      EXPECT_EQ(record.GetText(INFO_SOURCE), CString(Path(row.source).c_str()));
    }
    // Opened twice: the first opening says it once, naming the file.
    std::filesystem::remove_all(dir / "home");
    std::filesystem::create_directories(dir / "home");
    StartEmpty();
    for (int nOpening = 0; nOpening < 2; ++nOpening) {
      SCOPED_TRACE(nOpening);
      COrvaMessageBoxScript boxes;
      CWaveWnd* pResult = Open(result);
      ASSERT_NE(pResult, nullptr);
      EXPECT_EQ(uintmax_t(pResult->GetLength()) * pResult->GetWaveFile().Header().m_nBlockAlign + 44, nSize);
      if (nOpening == 0) {
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_NE(boxes.LastText().find(result + " did not finish"), std::string::npos) << boxes.LastText();
      } else {
        EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
      }
      pResult->SendMessage(WM_CLOSE);
      Pump();
    }
    StopProgram();
    // A registered result keeps its record, told; the note alone goes.
    CInfoFile record;
    if (row.bRegistered && row.nKind) {
      ASSERT_EQ(record.Read(info.c_str()), InfoReadResult::Ok);
      EXPECT_EQ(record.GetI16(INFO_UNFINISHED_RUN), UNFINISHED_RUN_TOLD);
    } else {
      EXPECT_FALSE(std::filesystem::exists(info));
    }
  };
  for (const auto& row : rows) check(row);
}

}  // namespace
