// Peak memory and allocations of processor runs against the file's length: each processor runs
// from file to file on a 10-, a 60- and a 120-minute 44.1 kHz stereo file, in a child process of its own,
// which reports its peak resident memory and the allocations made during the run. Flat figures
// mean nothing grows with the file and nothing is allocated per block.
//
//   processor_memory [folder [key]]   (the folder for the files, by default $TMPDIR; only the
//                                      processor of this key, e.g. DeClick)
#include "core/ProcessRunner.h"
#include "processors/ProcessorKinds.h"
#include "support/ChildRun.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<long> g_nAllocations{0};
std::atomic<bool> g_bCounting{false};

struct Figures {
  long nPeakKiB = 0;
  long nAllocations = 0;
  int nResult = -1;
};

// Runs one kind in a child process; the parent has started no thread of the program.
Figures RunKindInChild(const PROCESSORKIND& kind, const std::string& source, const std::string& destination)
{
  Figures figures = bench::RunInChild<Figures>([&] {
    CSoundProcessor* pProcessor = kind.pfnStart();
    CProcessParams* pParams = pProcessor->CreateParameters();
    g_nAllocations = 0;
    g_bCounting = true;
    int nResult = RunProcessorFileToFile(pProcessor, pParams, source.c_str(), destination.c_str(), nullptr);
    g_bCounting = false;
    Figures f;
    f.nAllocations = g_nAllocations;
    f.nResult = nResult;
    return f;
  });
  std::remove(destination.c_str());
  return figures;
}

}  // namespace

void* operator new(std::size_t n)
{
  if (g_bCounting) ++g_nAllocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
  std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
  std::free(p);
}

int main(int argc, char** argv)
{
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = argc > 1 ? argv[1] : tmp ? tmp : "/tmp";
  const int kMinutes[3] = {10, 60, 120};
  const char* pszOnly = argc > 2 ? argv[2] : nullptr;
  std::string files[3];
  for (int i = 0; i < 3; ++i) {
    files[i] = folder + "/processor_memory_" + std::to_string(kMinutes[i]) + ".wav";
    if (!bench::WriteTestFile(files[i], kMinutes[i])) {
      std::fprintf(stderr, "cannot write %s\n", files[i].c_str());
      return 1;
    }
  }
  std::printf("%-14s %12s %12s %12s %8s %10s %10s %10s\n", "processor", "peak 10 min", "peak 60 min",
              "peak 120 min", "ratio", "allocs 10", "allocs 60", "allocs 120");
  int nCount = 0;
  const PROCESSORKIND* pKinds = GetProcessorKinds(&nCount);
  int nFailed = 0;
  for (int k = 0; k < nCount; ++k) {
    const PROCESSORKIND& kind = pKinds[k];
    if (kind.bTwoInputs) continue;  // the mix needs two feeds, not a file run
    if (pszOnly && std::strcmp(pszOnly, kind.pszKey) != 0) continue;
    Figures figures[3];
    for (int i = 0; i < 3; ++i)
      figures[i] = RunKindInChild(kind, files[i], folder + "/processor_memory_out.wav");
    double dRatio = figures[0].nPeakKiB > 0 ? double(figures[2].nPeakKiB) / figures[0].nPeakKiB : 0.0;
    bool bOk = figures[0].nResult == 0 && figures[1].nResult == 0 && figures[2].nResult == 0;
    if (!bOk) ++nFailed;
    std::printf("%-14s %8ld KiB %8ld KiB %8ld KiB %8.3f %10ld %10ld %10ld%s\n", kind.pszKey,
                figures[0].nPeakKiB, figures[1].nPeakKiB, figures[2].nPeakKiB, dRatio,
                figures[0].nAllocations, figures[1].nAllocations, figures[2].nAllocations,
                bOk ? "" : "  (run failed)");
    std::fflush(stdout);
  }
  for (const std::string& file : files) std::remove(file.c_str());
  return nFailed ? 1 : 0;
}
