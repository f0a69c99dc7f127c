// F2 (Restore > DeClick) through the real program, headless, against the bare DeClick engine (as
// bench/restoration's runner drives it) on the same 44.1 kHz stereo files: CPU time (user and system,
// all threads) and peak resident memory, each run in a child process of its own. The command road
// should cost under 5 % more CPU than the engine, and its memory should not grow with the file.
//
//   command_bench [minutes...]   (the lengths of the files, by default 2 and 10; files in $TMPDIR)
#include "restoration/EngineRestoreIO.h"
#include "restoration/StereoEngine.h"

#include "dialogs/DeClickDlg.h"
#include "dialogs/DialogCommands.h"
#include "platform/user/Automation.h"
#include "platform/user/MessageBox.h"
#include "shell/MainApp.h"
#include "shell/MainFrame.h"
#include "support/ChildRun.h"
#include "tests/support/DialogScript.h"
#include "windows/WaveWnd.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

CMainApp theApp;

namespace {

const int kRuns = 3;

struct Figures {
  long nPeakKiB = 0;
  double dCpu = 0;
  double dOpenCpu = 0;  // opening a window on a file of the same length
  bool bOk = false;
  CDeClickParams params;  // the record the run used
};

double CpuSeconds()
{
  rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The program started on the file, F2 answered with OK over the whole file.
Figures CommandRun(const std::string& source, const std::string& home)
{
  Figures figures;
  std::filesystem::create_directories(home);
  ::setenv("ORVA_HOME", home.c_str(), 1);
  if (!OrvaStartHeadless(1024, 768)) return figures;
  theApp.AddCommandTarget(GetDialogCommands());
  std::vector<std::string> args = {"orvapro", source};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  theApp.m_argc = int(args.size());
  theApp.m_argv = argv.data();
  if (!theApp.InitInstance()) return figures;
  OrvaRunUntilIdle();
  CMainFrame* pFrame = theApp.GetMainFrame();
  auto* pWave = pFrame ? dynamic_cast<CWaveWnd*>(pFrame->FindChildByPath(source.c_str())) : nullptr;
  if (!pWave) return figures;
  pFrame->SetSourceWnd(pWave);
  pFrame->m_bPromptToRegister = FALSE;
  COrvaMessageBoxScript boxes;
  CDialogScript script;
  script.Then(IDD_DECLICK, [](HWND hDlg) {
    ::SendMessageA(::GetDlgItem(hDlg, IDC_RANGE_ALL), BM_CLICK, 0, 0);
    ::SendMessageA(hDlg, WM_COMMAND, IDOK, 0);
  });
  // The windows' overview threads get their time before the figures are taken.
  auto settle = [] {
    OrvaRunUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    OrvaRunUntilIdle();
  };
  const std::string again = source.substr(0, source.size() - 4) + "-again.wav";
  std::filesystem::copy_file(source, again, std::filesystem::copy_options::overwrite_existing);
  settle();
  double dStart = CpuSeconds();
  pFrame->SendMessage(WM_COMMAND, ID_RESTORE_DECLICK, 0);
  settle();
  figures.dCpu = CpuSeconds() - dStart;
  dStart = CpuSeconds();
  pFrame->OpenFile(again.c_str(), FALSE);
  settle();
  figures.dOpenCpu = CpuSeconds() - dStart;
  // The run's report is expected; so is the refusal to open the detection file where the program
  // has no detection window.
  bool bUnexpected = false;
  for (const auto& box : boxes.Boxes())
    if (box.text.rfind("Processing completed", 0) != 0 && box.text.find(".DET") == std::string::npos) {
      std::fprintf(stderr, "command_bench: %s\n", box.text.c_str());
      bUnexpected = true;
    }
  const std::string result = (LPCSTR)pFrame->m_strDefaultWaveName;
  std::error_code ec;
  figures.bOk = script.Finished() && !bUnexpected &&
                std::filesystem::file_size(result, ec) == std::filesystem::file_size(source, ec);
  figures.params = pFrame->GetDeClickParams();
  return figures;
}

class CQuietRestoreIO : public CEngineRestoreIO {
 public:
  void ErrorMessage(UINT, const char* pszText) override { std::fprintf(stderr, "engine: %s\n", pszText); }
  void InfoMessage(const char*) override {}
};

Figures EngineRun(const std::string& source, const std::string& output, CDeClickParams params)
{
  Figures figures;
  CDeClickStereoEngine engine;
  CQuietRestoreIO io;
  engine.SetIO(&io);
  engine.SetProgressCallback([](double) { return 0; });
  CDeClickResults results;
  const std::string detection = output.substr(0, output.size() - 4) + ".DET";
  const double dStart = CpuSeconds();
  figures.bOk =
    engine.Run(&params, &results, source.c_str(), output.c_str(), detection.c_str()) == RESTORE_DONE;
  figures.dCpu = CpuSeconds() - dStart;
  figures.params = params;
  return figures;
}

}  // namespace

int main(int argc, char** argv)
{
  const char* tmp = std::getenv("TMPDIR");
  const std::filesystem::path folder = std::filesystem::path(tmp ? tmp : "/tmp") / "command_bench";
  std::vector<int> minutes;
  for (int i = 1; i < argc; ++i) minutes.push_back(std::atoi(argv[i]));
  if (minutes.empty()) minutes = {2, 10};
  // "F2 - open": the command without the opening of its result window (measured on a copy).
  std::printf("%-8s %12s %12s %8s %12s %8s %12s %12s\n", "minutes", "engine cpu", "F2 cpu", "more",
              "F2 - open", "more", "engine peak", "F2 peak");
  int nFailed = 0;
  for (int n : minutes) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string source = (folder / "take.wav").string();
    if (!bench::WriteTestFile(source, n)) {
      std::fprintf(stderr, "cannot write %s\n", source.c_str());
      return 1;
    }
    // The machine's other work makes single CPU figures vary: each road's least of kRuns, in turn.
    Figures command, engine;
    for (int r = 0; r < kRuns; ++r) {
      const Figures c =
        bench::RunInChild<Figures>([&] { return CommandRun(source, (folder / "home").string()); });
      const Figures e = bench::RunInChild<Figures>(
        [&] { return EngineRun(source, (folder / "engine.wav").string(), c.params); });
      if (r == 0 || !c.bOk || (command.bOk && c.dCpu < command.dCpu)) command = c;
      if (r == 0 || !e.bOk || (engine.bOk && e.dCpu < engine.dCpu)) engine = e;
      // Every file of the runs goes (results, detection, information and tree files); the source stays.
      for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename() != "take.wav") std::filesystem::remove_all(entry.path());
    }
    const bool bOk = command.bOk && engine.bOk;
    if (!bOk) ++nFailed;
    auto more = [&](double d) { return engine.dCpu > 0 ? 100.0 * (d / engine.dCpu - 1.0) : 0.0; };
    const double dBare = command.dCpu - command.dOpenCpu;
    std::printf("%-8d %10.2f s %10.2f s %7.1f%% %10.2f s %7.1f%% %8ld KiB %8ld KiB%s\n", n, engine.dCpu,
                command.dCpu, more(command.dCpu), dBare, more(dBare), engine.nPeakKiB, command.nPeakKiB,
                bOk ? "" : "  (run failed)");
    std::fflush(stdout);
  }
  std::filesystem::remove_all(folder);
  return nFailed ? 1 : 0;
}
