// Toolbox > Filter > LowPass's run (ApplyFilterToWindow over the whole file of a window of the real
// program, headless) against the bare filter engine from file to file on the same 44.1 kHz stereo
// file, in one pass and in linear phase: CPU time of each; the command road should stay within 1.3
// times the engine. sox's lowpass on the same file is printed beside when sox is installed.
//
//   filter_bench [minutes]   (the length of the file, by default 5; files in $TMPDIR)
#include "core/WaveFile.h"
#include "dialogs/DialogCommands.h"
#include "dialogs/filters/FilterRun.h"
#include "dsp/FilterEngine.h"
#include "platform/user/Automation.h"
#include "processors/FilterParams.h"
#include "shell/MainApp.h"
#include "shell/MainFrame.h"
#include "support/ChildRun.h"
#include "support/ProgramRun.h"
#include "windows/WaveWnd.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

CMainApp theApp;

namespace {

struct Figures {
  long nPeakKiB = 0;
  double dCpu = 0;
  bool bOk = false;
};

const FilterSettings kSettings[2] = {{1000.0f, 0.0f, 1, 0}, {1000.0f, 0.0f, 1, 1}};

// The program on the file; the run of the window's filter alone is timed.
Figures CommandRun(const std::string& source, const std::string& output, const std::string& home, int nLinear)
{
  Figures figures;
  CWaveWnd* pWave = bench::StartProgramOn(source, home);
  if (!pWave) return figures;
  const double dStart = bench::CpuSeconds();
  figures.bOk =
    ApplyFilterToWindow(pWave, FILTER_LOWPASS, kSettings[nLinear], -1, -1, output.c_str()).IsDone();
  figures.dCpu = bench::CpuSeconds() - dStart;
  return figures;
}

// The engine from file to file in blocks of 8192 frames; linear phase forwards into a temporary
// file and backwards from it.
Figures EngineRun(const std::string& source, const std::string& output, int nLinear)
{
  Figures figures;
  const double dStart = bench::CpuSeconds();
  CWaveFile in, out;
  if (!in.Open(source.c_str(), 0) || !out.Open(output.c_str(), 0x1002)) return figures;
  out.SetHeader(in.Header());
  figures.bOk = FilterFeedToSink(FILTER_LOWPASS, kSettings[nLinear], &in, &out, nullptr) == 0;
  out.Close();
  figures.dCpu = bench::CpuSeconds() - dStart;
  return figures;
}

double Wall(const std::string& command)
{
  const auto t0 = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv)
{
  const int nMinutes = argc > 1 ? std::atoi(argv[1]) : 5;
  const char* pszTmp = std::getenv("TMPDIR");
  const std::filesystem::path folder = std::filesystem::path(pszTmp ? pszTmp : "/tmp") / "filter_bench";
  std::filesystem::create_directories(folder);
  const std::string source = (folder / "source.wav").string();
  if (!bench::WriteTestFile(source, nMinutes)) return 1;
  std::printf("%d min stereo 44.1 kHz, low-pass 1000 Hz, 40 dB/oct (CPU seconds, best of 3)\n", nMinutes);
  for (int nLinear : {0, 1}) {
    double dCommand = 1e9, dEngine = 1e9;
    bool bOk = true;
    for (int i = 0; i < 3; ++i) {
      const Figures c = bench::RunInChild<Figures>([&] {
        return CommandRun(source, (folder / "command.wav").string(), (folder / "home").string(), nLinear);
      });
      const Figures e = bench::RunInChild<Figures>(
        [&] { return EngineRun(source, (folder / "engine.wav").string(), nLinear); });
      bOk = bOk && c.bOk && e.bOk;
      dCommand = std::min(dCommand, c.dCpu);
      dEngine = std::min(dEngine, e.dCpu);
    }
    std::printf("%-12s ApplyFilterToWindow %6.2f s, engine file to file %6.2f s: %.2f x%s\n",
                nLinear ? "linear phase" : "one pass", dCommand, dEngine, dCommand / dEngine,
                bOk ? "" : " (a run failed)");
  }
  if (std::system("command -v sox > /dev/null 2>&1") == 0) {
    const double d = Wall("sox '" + source + "' '" + (folder / "sox.wav").string() + "' lowpass 1000");
    std::printf("sox lowpass 1000 (wall clock)  %6.2f s\n", d);
  }
  std::filesystem::remove_all(folder);
  return 0;
}
