// F2 (Restore > DeClick) and F5 (Restore > DeNoise, with a print of the file's first two seconds)
// through the real program, headless, against the bare DeClick and DeNoise engines (as the runners of
// bench/restoration and bench/dehiss drive them) on the same 44.1 kHz stereo files: CPU time (user and
// system, all threads) and peak resident memory, each run in a child process of its own. The command
// road should cost under 5 % more CPU than the engine, and its memory should not grow with the file.
//
//   command_bench [F2] [F5] [runs=N] [minutes...]   (by default both keys on files of 2 and 10 minutes,
//   in $TMPDIR, 5 runs of each road)
//
// Each pair (a command run, then an engine run) is printed as it ends; the table row gives each road's
// least of its runs, then the median and range of the pairs' added CPU.
#include "restoration/DeHissEngineIO.h"
#include "restoration/EngineRestoreIO.h"
#include "restoration/NoisePrintEstimate.h"
#include "restoration/NoiseReductionParams.h"
#include "restoration/StereoEngine.h"

#include "dialogs/restore/DeClickDlg.h"
#include "dialogs/restore/DeNoiseDlg.h"
#include "dialogs/DialogCommands.h"
#include "platform/user/Automation.h"
#include "platform/user/MessageBox.h"
#include "shell/MainApp.h"
#include "shell/MainFrame.h"
#include "support/ChildRun.h"
#include "support/ProgramRun.h"
#include "support/FileView.h"
#include "tests/support/DialogScript.h"
#include "windows/WaveWnd.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

CMainApp theApp;

namespace {

int g_nRuns = 5;
const double kPrintSeconds = 2.0;

enum Command { declick, denoise };
const char* const kNames[] = {"F2", "F5"};

struct Figures {
  long nPeakKiB = 0;
  double dCpu = 0;
  double dOpenCpu = 0;  // opening a window on a file of the same length
  bool bOk = false;
  CDeClickParams params;  // the records the run used
  CNoiseReductionParams noise;
};

class CQuietProgress : public CDeHissProgress {
 public:
  void ErrorMessage(UINT nId) override { std::fprintf(stderr, "engine: message %u\n", nId); }
  void InfoMessage(const char*) override {}
};

// The current noiseprint from the file's first seconds, as Take makes it from a block there.
bool TakePrint(const std::string& source)
{
  CWaveFile file;
  if (!file.Open(source.c_str(), DISKFILE_MODE_READ)) return false;
  bench::CFileView view(file, LONG(kPrintSeconds * file.Header().m_nSamplesPerSec) - 1);
  CQuietProgress quiet;
  return TakeNoisePrint(view, quiet) != FALSE;
}

// The program started on the file, F2 or F5 answered with OK over the whole file.
Figures CommandRun(Command command, const std::string& source, const std::string& home)
{
  Figures figures;
  CWaveWnd* pWave = bench::StartProgramOn(source, home);
  if (!pWave) return figures;
  CMainFrame* pFrame = theApp.GetMainFrame();
  pFrame->SetSourceWnd(pWave);
  pFrame->m_bPromptToRegister = FALSE;
  COrvaMessageBoxScript boxes;
  CDialogScript script;
  if (command == declick) {
    script.Then(IDD_DECLICK, [](HWND hDlg) {
      ::SendMessageA(::GetDlgItem(hDlg, IDC_RANGE_ALL), BM_CLICK, 0, 0);
      ::SendMessageA(hDlg, WM_COMMAND, IDOK, 0);
    });
  } else {
    if (!TakePrint(source)) return figures;
    script.Then(IDD_DENOISE, [](HWND hDlg) {
      CDialogScript::SetCheck(hDlg, 1083, TRUE);
      CDialogScript::Press(hDlg, IDOK);
    });
  }
  // The windows' overview threads get their time before the figures are taken.
  auto settle = [] {
    OrvaRunUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    OrvaRunUntilIdle();
  };
  const std::string again = source.substr(0, source.size() - 4) + "-again.wav";
  std::filesystem::copy_file(source, again, std::filesystem::copy_options::overwrite_existing);
  settle();
  double dStart = bench::CpuSeconds();
  pFrame->SendMessage(WM_COMMAND, command == declick ? ID_RESTORE_DECLICK : 40047, 0);
  settle();
  figures.dCpu = bench::CpuSeconds() - dStart;
  dStart = bench::CpuSeconds();
  pFrame->OpenFile(again.c_str(), FALSE);
  settle();
  figures.dOpenCpu = bench::CpuSeconds() - dStart;
  // The run's report is expected; so is the refusal to open the detection file where the program
  // has no detection window.
  bool bUnexpected = false;
  for (const auto& box : boxes.Boxes())
    if (box.text.rfind("Processing completed", 0) != 0 && box.text.find(".DET") == std::string::npos &&
        box.text.find("Processing time") == std::string::npos) {
      std::fprintf(stderr, "command_bench: %s\n", box.text.c_str());
      bUnexpected = true;
    }
  const std::string result = (LPCSTR)pFrame->m_strDefaultWaveName;
  std::error_code ec;
  figures.bOk = script.Finished() && !bUnexpected &&
                std::filesystem::file_size(result, ec) == std::filesystem::file_size(source, ec);
  figures.params = pFrame->GetDeClickParams();
  figures.noise = pFrame->GetNoiseprintHolderRecord();
  return figures;
}

class CQuietRestoreIO : public CEngineRestoreIO {
 public:
  void ErrorMessage(UINT, const char* pszText) override { std::fprintf(stderr, "engine: %s\n", pszText); }
  void InfoMessage(const char*) override {}
};

Figures DeClickEngineRun(const std::string& source, const std::string& output, CDeClickParams params)
{
  Figures figures;
  CDeClickStereoEngine engine;
  CQuietRestoreIO io;
  engine.SetIO(&io);
  engine.SetProgressCallback([](double) { return 0; });
  CDeClickResults results;
  const std::string detection = output.substr(0, output.size() - 4) + ".DET";
  const double dStart = bench::CpuSeconds();
  figures.bOk =
    engine.Run(&params, &results, source.c_str(), output.c_str(), detection.c_str()) == RESTORE_DONE;
  figures.dCpu = bench::CpuSeconds() - dStart;
  figures.params = params;
  return figures;
}

// The DeNoise engine over the whole file with the command's record and a print of the same stretch.
Figures DeNoiseEngineRun(const std::string& source, const std::string& output, const CNoiseReductionParams& r)
{
  Figures figures;
  if (!TakePrint(source)) return figures;
  CWaveFile file;
  if (!file.Open(source.c_str(), DISKFILE_MODE_READ)) return figures;
  CDeHissParams p;
  p.m_pSourceFile = &file;
  p.m_strOutput = output.c_str();
  p.m_nSmoothing = r.m_nSmoothing;
  p.m_nFrameSize = r.m_nFrameSize;
  p.m_nOverlay = r.m_nOverlay;
  p.m_nCarving = r.m_nCarving;
  p.m_nHissColour = 0;
  p.m_bDeNoise = TRUE;
  p.m_fStrength = r.m_fWeight;
  p.m_nStart = 0;
  p.m_nEnd = file.GetLength() - 1;
  const double dStart = bench::CpuSeconds();
  figures.bOk = RunDeHissFile(p) == 0;
  figures.dCpu = bench::CpuSeconds() - dStart;
  figures.noise = r;
  return figures;
}

Figures EngineRun(Command command, const std::string& source, const std::string& output, const Figures& c)
{
  return command == declick ? DeClickEngineRun(source, output, c.params)
                            : DeNoiseEngineRun(source, output, c.noise);
}

}  // namespace

int main(int argc, char** argv)
{
  const char* tmp = std::getenv("TMPDIR");
  const std::filesystem::path folder = std::filesystem::path(tmp ? tmp : "/tmp") / "command_bench";
  std::vector<int> minutes;
  std::vector<Command> commands;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "F2" || arg == "F5")
      commands.push_back(arg == "F2" ? declick : denoise);
    else if (arg.rfind("runs=", 0) == 0)
      g_nRuns = std::max(1, std::atoi(arg.c_str() + 5));
    else
      minutes.push_back(std::atoi(argv[i]));
  }
  if (minutes.empty()) minutes = {2, 10};
  if (commands.empty()) commands = {declick, denoise};
  // "- open": the command without the opening of its result window (measured on a copy).
  std::printf("%-4s %-8s %12s %12s %8s %12s %8s %12s %12s\n", "key", "minutes", "engine cpu", "cmd cpu",
              "more", "cmd - open", "more", "engine peak", "cmd peak");
  int nFailed = 0;
  for (int n : minutes) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string source = (folder / "take.wav").string();
    if (!bench::WriteTestFile(source, n)) {
      std::fprintf(stderr, "cannot write %s\n", source.c_str());
      return 1;
    }
    for (Command which : commands) {
      // The machine's other work makes single CPU figures vary: each road's least of its runs, in turn.
      Figures command, engine;
      std::vector<double> pairs;
      for (int r = 0; r < g_nRuns; ++r) {
        const Figures c =
          bench::RunInChild<Figures>([&] { return CommandRun(which, source, (folder / "home").string()); });
        const Figures e = bench::RunInChild<Figures>(
          [&] { return EngineRun(which, source, (folder / "engine.wav").string(), c); });
        if (c.bOk && e.bOk && e.dCpu > 0) {
          pairs.push_back(100.0 * (c.dCpu / e.dCpu - 1.0));
          std::printf(
            "  %s %d min, pair %d: engine %.2f s %ld KiB, command %.2f s (open %.2f s) %ld KiB, %+.1f%%\n",
            kNames[which], n, r + 1, e.dCpu, e.nPeakKiB, c.dCpu, c.dOpenCpu, c.nPeakKiB, pairs.back());
          std::fflush(stdout);
        }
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
      std::printf("%-4s %-8d %10.2f s %10.2f s %7.1f%% %10.2f s %7.1f%% %8ld KiB %8ld KiB%s\n", kNames[which],
                  n, engine.dCpu, command.dCpu, more(command.dCpu), dBare, more(dBare), engine.nPeakKiB,
                  command.nPeakKiB, bOk ? "" : "  (run failed)");
      if (!pairs.empty()) {
        std::sort(pairs.begin(), pairs.end());
        const size_t k = pairs.size();
        const double dMedian = k % 2 ? pairs[k / 2] : (pairs[k / 2 - 1] + pairs[k / 2]) / 2;
        std::printf("     pairs' added CPU: median %+.1f%%, range %+.1f%% .. %+.1f%% over %zu pairs\n",
                    dMedian, pairs.front(), pairs.back(), k);
      }
      std::fflush(stdout);
    }
  }
  std::filesystem::remove_all(folder);
  return nFailed ? 1 : 0;
}
