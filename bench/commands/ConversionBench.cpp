// Mono, Stereo, CD format and Mix against sox on the same files, on one core: CPU time (user and
// system, all threads) and peak resident memory of each conversion in a child process of its own.
// The conversions should be at least as fast as sox, and their memory should not grow with the file.
//
//   conversion_bench [minutes...]   (the lengths of the files, by default 2 and 10; files in $TMPDIR)
#include "core/WaveFile.h"
#include "dialogs/conversions/CDFormatConversion.h"
#include "dialogs/conversions/ChannelConversion.h"
#include "dialogs/toolbox/MixRun.h"
#include "processors/MixParams.h"
#include "shell/MainApp.h"
#include "support/ChildRun.h"

#include <sched.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

CMainApp theApp;

namespace {

const int kRuns = 3;

struct Figures {
  long nPeakKiB = 0;     // of the child that ran the work
  long nSoxPeakKiB = 0;  // of sox
  double dCpu = 0;
  bool bOk = false;
};

double CpuSeconds(int who)
{
  rusage usage = {};
  getrusage(who, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int NoCancel(double)
{
  return 0;
}

// One conversion from a file into another, both opened here.
Figures OwnRun(const std::string& source, const std::string& output,
               const std::function<int(CWaveFile&, CWaveFile&)>& convert)
{
  Figures figures;
  CWaveFile src, dst;
  if (!src.Open(source.c_str(), DISKFILE_MODE_READ) ||
      !dst.Open(output.c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE))
    return figures;
  const double dStart = CpuSeconds(RUSAGE_SELF);
  figures.bOk = convert(src, dst) == 0;
  src.Close();
  dst.Close();
  figures.dCpu = CpuSeconds(RUSAGE_SELF) - dStart;
  return figures;
}

// sox in a child of the child, its CPU time and peak memory.
Figures SoxRun(const std::string& arguments)
{
  Figures figures;
  const std::string command = "sox -q " + arguments;
  figures.bOk = std::system(command.c_str()) == 0;
  figures.dCpu = CpuSeconds(RUSAGE_CHILDREN);
  rusage usage = {};
  getrusage(RUSAGE_CHILDREN, &usage);
  figures.nSoxPeakKiB = usage.ru_maxrss;
  return figures;
}

template <class Work>
Figures Least(Work work)
{
  Figures best;
  for (int r = 0; r < kRuns; ++r) {
    Figures f = bench::RunInChild<Figures>(work);
    if (r == 0 || (f.bOk && f.dCpu < best.dCpu)) best = f;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv)
{
  // One core for both sides.
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(0, &one);
  sched_setaffinity(0, sizeof one, &one);
  if (std::system("sox --version > /dev/null 2>&1") != 0) {
    std::fprintf(stderr, "conversion_bench: sox is not installed\n");
    return 0;
  }
  const char* tmp = std::getenv("TMPDIR");
  const std::filesystem::path folder = std::filesystem::path(tmp ? tmp : "/tmp") / "conversion_bench";
  std::vector<int> minutes;
  for (int i = 1; i < argc; ++i) minutes.push_back(std::atoi(argv[i]));
  if (minutes.empty()) minutes = {2, 10};
  std::printf("%-10s %8s %10s %10s %7s %12s %12s\n", "command", "minutes", "own cpu", "sox cpu", "ratio",
              "own peak", "sox peak");
  int nFailed = 0;
  for (int n : minutes) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string take = (folder / "take.wav").string(), take2 = (folder / "take2.wav").string();
    const std::string mono = (folder / "mono.wav").string(), mono22 = (folder / "mono22.wav").string();
    const std::string out = (folder / "out.wav").string();
    if (!bench::WriteTestFile(take, n) ||
        std::system(("sox -q " + take + " " + take2 + " reverse").c_str()) != 0 ||
        std::system(("sox -q " + take + " " + mono + " remix 1").c_str()) != 0 ||
        std::system(("sox -q " + take + " -r 22050 " + mono22 + " remix 1").c_str()) != 0) {
      std::fprintf(stderr, "cannot write the files in %s\n", folder.c_str());
      return 1;
    }
    struct Road {
      const char* name;
      std::function<Figures()> own;
      std::string sox;
    };
    const Road roads[] = {
      {"Mono",
       [&] {
         return OwnRun(take, out, [](CWaveFile& s, CWaveFile& d) {
           return ConvertToMono(s, d, 50, FALSE, FALSE, -1, -1, NoCancel, nullptr);
         });
       },
       take + " " + out + " remix 1v0.5,2v0.5"},
      {"Stereo",
       [&] {
         return OwnRun(mono, out, [](CWaveFile& s, CWaveFile& d) {
           return ConvertToStereo(s, d, 2, -1, -1, NoCancel, nullptr);
         });
       },
       mono + " " + out + " remix 1 1v-1"},
      {"CD format",
       [&] {
         return OwnRun(mono22, out, [](CWaveFile& s, CWaveFile& d) {
           return ConvertToCDFormat(s, d, 8, 0, -1, -1, NoCancel, nullptr);
         });
       },
       mono22 + " -r 44100 -c 2 " + out},
      {"Mix",
       [&] {
         Figures f;
         CMixParams params;
         const double dStart = CpuSeconds(RUSAGE_SELF);
         f.bOk = RunMixFileToFile(take.c_str(), take2.c_str(), out.c_str(), params, -1, -1, TRUE, nullptr) ==
                 MIX_DONE;
         f.dCpu = CpuSeconds(RUSAGE_SELF) - dStart;
         return f;
       },
       "-m " + take + " " + take2 + " " + out},
    };
    for (const Road& road : roads) {
      const Figures own = Least(road.own);
      const Figures sox = Least([&] { return SoxRun(road.sox); });
      const bool bOk = own.bOk && sox.bOk;
      if (!bOk) ++nFailed;
      std::printf("%-10s %8d %8.2f s %8.2f s %7.2f %8ld KiB %8ld KiB%s\n", road.name, n, own.dCpu, sox.dCpu,
                  sox.dCpu > 0 ? own.dCpu / sox.dCpu : 0.0, own.nPeakKiB, sox.nSoxPeakKiB,
                  bOk ? "" : "  (failed)");
      std::fflush(stdout);
    }
  }
  std::filesystem::remove_all(folder);
  return nFailed ? 1 : 0;
}
