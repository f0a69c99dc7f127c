// A DeClick -> HighPass -> DeHiss filter over a 44.1 kHz stereo file against the same three steps
// run one after the other as one-step filters: CPU time, the peak of the temporary folder's bytes
// while the run goes, and the peak resident memory, each run in a child process of its own.
//
//   filter_chain_bench [minutes] [folder]   (default 2 minutes, the folder $TMPDIR)
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "core/DiskFile.h"
#include "filterbuilder/FilterBuilderDoc.h"
#include "filterbuilder/FilterKinds.h"
#include "support/ChildRun.h"

namespace {

struct Figures {
  double dCpuSeconds;
  long long nPeakTempBytes;
  long nPeakKiB;
  int nResult;
};

const CRuntimeClass* const kSteps[3] = {RUNTIME_CLASS(CFilterDeClick), RUNTIME_CLASS(CFilterHighPass),
                                        RUNTIME_CLASS(CFilterDeHiss)};

long long FolderBytes(const std::filesystem::path& folder)
{
  long long n = 0;
  std::error_code error;
  for (auto& e : std::filesystem::directory_iterator(folder, error))
    if (e.is_regular_file(error)) n += (long long)e.file_size(error);
  return n;
}

// Runs the steps first..last as one filter; the temporary folder is watched while it runs.
Figures Run(const std::string& source, const std::string& destination, int nFirst, int nLast,
            const std::filesystem::path& temp)
{
  return bench::RunInChild<Figures>([&] {
    g_strTempFolder = temp.c_str();
    g_bShowFileErrors = FALSE;
    CFilterBuilderDoc doc;
    doc.SelectFilter(doc.AddFilter("bench"));
    CFilter& filter = *doc.GetFilter();
    for (int i = nFirst; i <= nLast; ++i) filter.InsertTool(filter.GetPrev(filter.m_nTail), kSteps[i]);
    std::atomic<bool> done = false;
    std::atomic<long long> peak = 0;
    std::thread watch([&] {
      while (!done) {
        peak = std::max<long long>(peak, FolderBytes(temp));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
    const double dStart = bench::CpuSeconds();
    Figures figures = {};
    figures.nResult = filter.Run(source.c_str(), destination.c_str(), nullptr);
    figures.dCpuSeconds = bench::CpuSeconds() - dStart;
    done = true;
    watch.join();
    figures.nPeakTempBytes = peak;
    return figures;
  });
}

}  // namespace

int main(int argc, char** argv)
{
  const int nMinutes = argc > 1 ? std::atoi(argv[1]) : 2;
  const char* pTmp = std::getenv("TMPDIR");
  const std::filesystem::path folder = argc > 2 ? argv[2] : (pTmp ? pTmp : "/tmp");
  const std::filesystem::path work = folder / "filter_chain_bench";
  const std::filesystem::path temp = work / "temp";
  std::filesystem::create_directories(temp);
  const std::string source = (work / "source.wav").string();
  if (!bench::WriteTestFile(source, nMinutes)) return 1;
  const long long nResultBytes = (long long)std::filesystem::file_size(source);

  const Figures chain = Run(source, (work / "chain.wav").string(), 0, 2, temp);
  double dSteps = 0;
  long nLargestStepKiB = 0;
  std::string input = source;
  for (int i = 0; i < 3; ++i) {
    const std::string output = (work / ("step" + std::to_string(i) + ".wav")).string();
    const Figures step = Run(input, output, i, i, temp);
    if (step.nResult != 0) return 2;
    std::printf("step %d: %.2f s CPU, peak %ld KiB\n", i + 1, step.dCpuSeconds, step.nPeakKiB);
    dSteps += step.dCpuSeconds;
    nLargestStepKiB = std::max(nLargestStepKiB, step.nPeakKiB);
    input = output;
  }
  std::printf("chain: %.2f s CPU (steps %.2f s, ratio %.3f, target <= 1.10)\n", chain.dCpuSeconds, dSteps,
              chain.dCpuSeconds / dSteps);
  std::printf("temporary disk: peak %.1f MB, %.2f x the result (target <= 2)\n", chain.nPeakTempBytes / 1e6,
              double(chain.nPeakTempBytes) / nResultBytes);
  std::printf("memory: chain %ld KiB, largest step %ld KiB\n", chain.nPeakKiB, nLargestStepKiB);
  std::filesystem::remove_all(work);
  return chain.nResult == 0 ? 0 : 3;
}
