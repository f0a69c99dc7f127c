// The Toolbox's whole-file commands through the real program, headless, against sox on the same
// 44.1 kHz 16-bit files, each run in a child process of its own: Split against "remix 1" and
// "remix 2", Unite against "-M", Add against "-m", Fade in and Fade out (one second) against
// "fade"; Trim length (to 50 %) and Adjust RPM rate (33.33 to 45) against ResampleFile at the same
// rates. CPU time (user and system) of the command, sox kept to one thread; peak resident memory.
//
//   periphery_bench [command...] [minutes...]   (commands by their names below, by default all; the
//   lengths of the files, by default 2 and 10; files in $TMPDIR)
#include "dialogs/conversions/AdjustRpmDlg.h"
#include "dialogs/DialogCommands.h"
#include "dialogs/conversions/TrimLengthDlg.h"
#include "dsp/Resampler.h"
#include "dialogs/toolbox/FadeDlg.h"
#include "dialogs/conversions/SplitStereoDlg.h"
#include "dialogs/conversions/UniteStereoDlg.h"
#include "platform/user/Automation.h"
#include "platform/user/CommDlg.h"
#include "platform/user/MessageBox.h"
#include "shell/MainApp.h"
#include "shell/MainFrame.h"
#include "support/ChildRun.h"
#include "support/ProgramRun.h"
#include "tests/support/DialogScript.h"
#include "windows/WaveWnd.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

CMainApp theApp;

namespace {

const int kRuns = 5;

struct Figures {
  long nPeakKiB = 0;
  double dCpu = 0;
  bool bOk = false;
};

enum Command { split, unite, add, fadeInCmd, fadeOutCmd, trim, rpm };
const char* const kNames[] = {"split", "unite", "add", "fade in", "fade out", "trim", "rpm"};

// The program started in the folder on the files, the command answered as a user would.
Figures CommandRun(Command command, const std::filesystem::path& folder)
{
  Figures figures;
  std::filesystem::current_path(folder);
  CMainFrame* pFrame = bench::StartProgram((folder / "home").string());
  if (!pFrame) return figures;
  pFrame->m_bPromptToRegister = FALSE;
  auto open = [&](const char* name) {
    return dynamic_cast<CWaveWnd*>(pFrame->OpenFile((folder / name).c_str(), FALSE));
  };
  const bool bUnite = command == unite;
  CWaveWnd* pSource = open(bUnite ? "left.wav" : "take.wav");
  CWaveWnd* pSecond = command == add ? open("take2.wav") : bUnite ? open("right.wav") : nullptr;
  if (!pSource) return figures;
  if (pSecond) pFrame->SetDestinationWnd(pSecond);
  pFrame->SetSourceWnd(pSource);
  pFrame->MDIActivate(pSource);
  OrvaRunUntilIdle();
  COrvaMessageBoxScript boxes;
  COrvaCommonDialogScript dialogs;
  dialogs.Answer(folder.string(), {"sum.wav"});
  CDialogScript script;
  auto ok = [](HWND hDlg) { ::SendMessageA(hDlg, WM_COMMAND, IDOK, 0); };
  UINT nCommand = 0;
  switch (command) {
    case split:
      script.Then(IDD_SPLIT_STEREO, ok);
      nCommand = 40028;
      break;
    case unite:
      script.Then(IDD_UNITE_STEREO, ok);
      nCommand = 40029;
      break;
    case add:
      nCommand = 40100;
      break;
    case fadeInCmd:
      script.Then(IDD_FADE_IN, ok);
      nCommand = 40034;
      break;
    case fadeOutCmd:
      script.Then(IDD_FADE_OUT, ok);
      nCommand = 40040;
      break;
    case trim:
      script.Then(IDD_TRIM_LENGTH, [ok](HWND hDlg) {
        ::SetDlgItemTextA(hDlg, IDC_TRIM_PERCENT, "50");
        ok(hDlg);
      });
      nCommand = 40075;
      break;
    case rpm:
      script.Then(IDD_ADJUST_RPM, [ok](HWND hDlg) {
        ::SendDlgItemMessageA(hDlg, IDC_RPM_INPUT, CB_SETCURSEL, 1, 0);
        ::SendDlgItemMessageA(hDlg, IDC_RPM_OUTPUT, CB_SETCURSEL, 2, 0);
        ok(hDlg);
      });
      nCommand = 40105;
      break;
  }
  // The windows' overview threads finish before the figures are taken.
  OrvaRunUntilIdle();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  OrvaRunUntilIdle();
  const double dStart = bench::CpuSeconds();
  pFrame->SendMessage(WM_COMMAND, nCommand, 0);
  figures.dCpu = bench::CpuSeconds() - dStart;
  // The resampling commands end with their ratio message.
  figures.bOk = script.Finished();
  for (const auto& box : boxes.Boxes())
    if (box.text.rfind("Processing time/play time ratio", 0) != 0) {
      figures.bOk = false;
      std::fprintf(stderr, "periphery_bench: %s\n", box.text.c_str());
    }
  return figures;
}

// sox on one thread; its CPU time from the child's usage.
Figures SoxRun(const std::vector<std::string>& args)
{
  Figures figures;
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    std::vector<std::string> copy = args;
    copy.insert(copy.begin(), {"sox", "--single-threaded", "-q"});
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp("sox", argv.data());
    _exit(127);
  }
  if (pid < 0) return figures;
  int status = 0;
  rusage usage = {};
  if (wait4(pid, &status, 0, &usage) != pid) return figures;
  figures.dCpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  figures.nPeakKiB = usage.ru_maxrss;
  figures.bOk = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return figures;
}

// The bare resampler over the whole file at the rate the command converts at, into a closed file.
Figures ResampleRun(const std::filesystem::path& folder, int nRate)
{
  Figures figures;
  CWaveFile source, destination;
  if (!source.Open((folder / "take.wav").c_str(), DISKFILE_MODE_READ) ||
      !destination.Open((folder / "engine.wav").c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE))
    return figures;
  // The closing of the result is timed as it is in the commands: the file system finishes its
  // writing then.
  const double dStart = bench::CpuSeconds();
  figures.bOk = ResampleFile(
                  &source, &destination, nRate, 8, [](double) { return 0; }, -1) == RESAMPLE_COMPLETE;
  figures.bOk = destination.Close() != 0 && figures.bOk;
  figures.dCpu = bench::CpuSeconds() - dStart;
  return figures;
}

Figures SoxCommand(Command command, const std::filesystem::path& folder)
{
  auto at = [&](const char* name) { return (folder / name).string(); };
  switch (command) {
    case split: {
      Figures a = SoxRun({at("take.wav"), at("sox-l.wav"), "remix", "1"});
      Figures b = SoxRun({at("take.wav"), at("sox-r.wav"), "remix", "2"});
      a.dCpu += b.dCpu;
      a.nPeakKiB = std::max(a.nPeakKiB, b.nPeakKiB);
      a.bOk = a.bOk && b.bOk;
      return a;
    }
    case unite:
      return SoxRun({"-M", at("left.wav"), at("right.wav"), at("sox-st.wav")});
    case add:
      return SoxRun({"-m", at("take.wav"), at("take2.wav"), at("sox-sum.wav")});
    case fadeInCmd:
      return SoxRun({at("take.wav"), at("sox-fade.wav"), "fade", "t", "1"});
    case fadeOutCmd:
      return SoxRun({at("take.wav"), at("sox-fade.wav"), "reverse", "fade", "t", "1", "reverse"});
    case trim:
      return bench::RunInChild<Figures>([&] { return ResampleRun(folder, 22050); });
    case rpm:
    default:
      return bench::RunInChild<Figures>([&] { return ResampleRun(folder, 59540); });
  }
}

}  // namespace

int main(int argc, char** argv)
{
  const char* tmp = std::getenv("TMPDIR");
  const std::filesystem::path folder = std::filesystem::path(tmp ? tmp : "/tmp") / "periphery_bench";
  std::vector<int> minutes;
  std::vector<Command> commands;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto named = std::find(std::begin(kNames), std::end(kNames), arg);
    if (named != std::end(kNames))
      commands.push_back(Command(named - std::begin(kNames)));
    else
      minutes.push_back(std::atoi(argv[i]));
  }
  if (minutes.empty()) minutes = {2, 10};
  if (commands.empty()) commands = {split, unite, add, fadeInCmd, fadeOutCmd, trim, rpm};
  // The reference is sox, or ResampleFile for trim and rpm.
  std::printf("%-8s %-9s %10s %10s %8s %12s %12s\n", "minutes", "command", "ours cpu", "ref cpu", "ratio",
              "ours peak", "ref peak");
  int nFailed = 0;
  for (int n : minutes) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string take = (folder / "take.wav").string();
    if (!bench::WriteTestFile(take, n)) return 1;
    std::filesystem::copy_file(take, folder / "take2.wav");
    // The mono inputs of Unite: sox's own split of the take.
    SoxRun({take, (folder / "left.wav").string(), "remix", "1"});
    SoxRun({take, (folder / "right.wav").string(), "remix", "2"});
    for (Command command : commands) {
      Figures ours, sox;
      for (int r = 0; r < kRuns; ++r) {
        // Fades change the take: each run starts from a fresh copy.
        std::filesystem::copy_file(folder / "take2.wav", take,
                                   std::filesystem::copy_options::overwrite_existing);
        const Figures o = bench::RunInChild<Figures>([&] { return CommandRun(command, folder); });
        const Figures s = SoxCommand(command, folder);
        if (r == 0 || !o.bOk || (ours.bOk && o.dCpu < ours.dCpu)) ours = o;
        if (r == 0 || !s.bOk || (sox.bOk && s.dCpu < sox.dCpu)) sox = s;
        // The results go; the inputs stay.
        std::vector<std::filesystem::path> results;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
          const std::string name = entry.path().filename().string();
          if (name != "take.wav" && name != "take2.wav" && name != "left.wav" && name != "right.wav")
            results.push_back(entry.path());
        }
        for (const auto& path : results) std::filesystem::remove_all(path);
      }
      const bool bOk = ours.bOk && sox.bOk;
      if (!bOk) ++nFailed;
      std::printf("%-8d %-9s %8.3f s %8.3f s %8.2f %8ld KiB %8ld KiB%s\n", n, kNames[command], ours.dCpu,
                  sox.dCpu, sox.dCpu > 0 ? ours.dCpu / sox.dCpu : 0.0, ours.nPeakKiB, sox.nPeakKiB,
                  bOk ? "" : "  (run failed)");
      std::fflush(stdout);
    }
  }
  std::filesystem::remove_all(folder);
  return nFailed ? 1 : 0;
}
