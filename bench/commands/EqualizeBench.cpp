// Toolbox > Equalize through the real program, headless, against the bare equalizer engine from file
// to file on the same 44.1 kHz stereo files: CPU time (all threads) and peak resident memory, each
// run in a child process of its own. The command should take at most 1.3 times the engine's CPU,
// and its memory should not grow with the file.
//
//   equalize_bench [minutes...]   (the lengths of the files, by default 2 and 10; files in $TMPDIR)
#include "core/WaveFile.h"
#include "dialogs/DialogCommands.h"
#include "dialogs/filters/EqualizerDlg.h"
#include "dialogs/filters/EqualizerRun.h"
#include "dsp/EqualizerEngine.h"
#include "platform/user/Automation.h"
#include "platform/user/MessageBox.h"
#include "processors/EqualizerParams.h"
#include "shell/MainApp.h"
#include "shell/MainFrame.h"
#include "shell/ProgramSettings.h"
#include "support/ChildRun.h"
#include "support/ProgramRun.h"
#include "tests/support/DialogScript.h"
#include "windows/WaveWnd.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

CMainApp theApp;

namespace {

const int kRuns = 3;

// The bands of every run: a bass boost, a presence cut, an overall cut.
CEqualizerParams Bands()
{
  CEqualizerParams p;
  p.m_nBandCount = 10;
  p.m_nBand[1] = -6;
  p.m_nBand[2] = -4;
  p.m_nBand[7] = 5;
  p.m_nGain = -4;
  return p;
}

struct Figures {
  long nPeakKiB = 0;
  double dCpu = 0;
  bool bOk = false;
};

Figures CommandRun(const std::string& source, const std::string& home)
{
  Figures figures;
  CWaveWnd* pWave = bench::StartProgramOn(source, home);
  if (!pWave) return figures;
  CMainFrame* pFrame = theApp.GetMainFrame();
  pFrame->SetSourceWnd(pWave);
  pFrame->m_bPromptToRegister = FALSE;
  // The dialog opens with the remembered band values and gain.
  const CEqualizerParams bands = Bands();
  short defaults[EQUALIZER_DEFAULT_COUNT] = {};
  for (int i = 0; i < 10; ++i) defaults[i] = bands.m_nBand[i];
  SetEqualizerDefaults(defaults);
  GetEqualizerSettings().m_nGain = bands.m_nGain;
  COrvaMessageBoxScript boxes;
  CDialogScript script;
  script.Then(IDD_EQUALIZER_10, [](HWND hDlg) { ::SendMessageA(hDlg, WM_COMMAND, IDOK, 0); });
  auto settle = [] {
    OrvaRunUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    OrvaRunUntilIdle();
  };
  settle();
  const double dStart = bench::CpuSeconds();
  pFrame->SendMessage(WM_COMMAND, 40022, 0);
  settle();
  figures.dCpu = bench::CpuSeconds() - dStart;
  for (const auto& box : boxes.Boxes()) std::fprintf(stderr, "equalize_bench: %s\n", box.text.c_str());
  CWaveWnd* pResult = pFrame->GetDestinationWnd();
  const std::string result = pResult ? (LPCSTR)pResult->GetPathName() : "";
  std::error_code ec;
  figures.bOk = script.Finished() && boxes.Boxes().empty() &&
                std::filesystem::file_size(result, ec) == std::filesystem::file_size(source, ec);
  return figures;
}

// The engine reads the source and writes the result in its blocks of 4096 frames.
Figures EngineRun(const std::string& source, const std::string& output)
{
  Figures figures;
  const double dStart = bench::CpuSeconds();
  CWaveFile in, out;
  if (!in.Open(source.c_str(), DISKFILE_MODE_READ)) return figures;
  WAVEFORMATEX format = {};
  in.GetFormat(format);
  CEqualizerEngine engine;
  if (!engine.Init(Bands().GetSettings(), format)) return figures;
  std::FILE* f = std::fopen(output.c_str(), "wb");
  if (!f) return figures;
  std::vector<BYTE> header(44, 0);
  std::fwrite(header.data(), 1, 44, f);
  std::vector<BYTE> a(size_t(CEqualizerEngine::BLOCK_FRAMES) * format.nBlockAlign),
    b(size_t(CEqualizerEngine::BLOCK_FRAMES) * format.nBlockAlign);
  for (;;) {
    const int n = in.Read(a.data(), CEqualizerEngine::BLOCK_FRAMES);
    if (n <= 0) break;
    engine.ProcessFrames(a.data(), b.data(), n);
    std::fwrite(b.data(), format.nBlockAlign, size_t(n), f);
  }
  figures.bOk = std::fclose(f) == 0;
  figures.dCpu = bench::CpuSeconds() - dStart;
  return figures;
}

}  // namespace

int main(int argc, char** argv)
{
  const char* tmp = std::getenv("TMPDIR");
  const std::filesystem::path folder = std::filesystem::path(tmp ? tmp : "/tmp") / "equalize_bench";
  std::vector<int> minutes;
  for (int i = 1; i < argc; ++i) minutes.push_back(std::atoi(argv[i]));
  if (minutes.empty()) minutes = {2, 10};
  std::printf("%-8s %12s %12s %8s %12s %12s\n", "minutes", "engine cpu", "Equalize", "ratio", "engine peak",
              "cmd peak");
  int nFailed = 0;
  for (int n : minutes) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string source = (folder / "take.wav").string();
    if (!bench::WriteTestFile(source, n)) {
      std::fprintf(stderr, "cannot write %s\n", source.c_str());
      return 1;
    }
    Figures command, engine;
    for (int r = 0; r < kRuns; ++r) {
      const Figures c =
        bench::RunInChild<Figures>([&] { return CommandRun(source, (folder / "home").string()); });
      const Figures e =
        bench::RunInChild<Figures>([&] { return EngineRun(source, (folder / "engine.wav").string()); });
      if (r == 0 || !c.bOk || (command.bOk && c.dCpu < command.dCpu)) command = c;
      if (r == 0 || !e.bOk || (engine.bOk && e.dCpu < engine.dCpu)) engine = e;
      for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename() != "take.wav") std::filesystem::remove_all(entry.path());
    }
    const bool bOk = command.bOk && engine.bOk;
    if (!bOk) ++nFailed;
    std::printf("%-8d %10.2f s %10.2f s %8.2f %8ld KiB %8ld KiB%s\n", n, engine.dCpu, command.dCpu,
                engine.dCpu > 0 ? command.dCpu / engine.dCpu : 0.0, engine.nPeakKiB, command.nPeakKiB,
                bOk ? "" : "  (run failed)");
    std::fflush(stdout);
  }
  std::filesystem::remove_all(folder);
  return nFailed ? 1 : 0;
}
