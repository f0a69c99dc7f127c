// Speed and peak memory of DirectXProcess with the SDK's amplifiers (gain 0.5) over a 10- and a 30-minute
// 44.1 kHz stereo file, against the SDK's applyplugin on the same file (which runs only the stereo
// amplifier on a stereo file; ours runs the mono one as two instances too). Each run is a child
// process of its own that reports its peak resident memory; flat figures mean nothing grows with the
// file.
//
//   plugin_run [folder]   (the folder for the files, by default $TMPDIR)
#include "dialogs/plugins/PlugInRunner.h"
#include "platform/plugins/PlugIns.h"
#include "support/ChildRun.h"

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Figures {
  double dSeconds = 0;
  int nOk = 0;
  long nPeakKiB = 0;
};

double Now()
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

Figures RunOurs(const std::string& source, const std::string& destination, const char* pszName)
{
  return bench::RunInChild<Figures>([&] {
    Figures f;
    setenv("LADSPA_PATH", "/usr/lib/ladspa", 1);
    for (const OrvaPlugInInfo& info : OrvaEnumeratePlugIns(2)) {
      if (info.strName != pszName) continue;
      auto pPlugIn = COrvaPlugIn::Create(info, bench::kTestRate, 2);
      if (!pPlugIn) break;
      pPlugIn->SetControl(0, 0.5f);
      double t0 = Now();
      f.nOk = DirectXProcess(pPlugIn.get(), source.c_str(), destination.c_str(), nullptr, nullptr, -1, -1);
      f.dSeconds = Now() - t0;
      break;
    }
    return f;
  });
}

Figures RunApplyPlugin(const std::string& source, const std::string& destination)
{
  return bench::RunInChild<Figures>([&] {
    Figures f;
    std::vector<std::string> args = {"applyplugin", "-s", "0", source, destination, "/usr/lib/ladspa/amp.so",
                                     "amp_stereo",  "0.5"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    double t0 = Now();
    pid_t pid;
    if (posix_spawnp(&pid, "applyplugin", nullptr, nullptr, argv.data(), environ) != 0) return f;
    int nStatus = 0;
    waitpid(pid, &nStatus, 0);
    f.dSeconds = Now() - t0;
    f.nOk = WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
    return f;
  });
}

}  // namespace

int main(int argc, char** argv)
{
  const char* pszTmp = std::getenv("TMPDIR");
  std::string folder = argc > 1 ? argv[1] : (pszTmp ? pszTmp : "/tmp");
  for (int nMinutes : {10, 30}) {
    std::string source = folder + "/plugin_bench_in.wav";
    std::string ours = folder + "/plugin_bench_ours.wav", theirs = folder + "/plugin_bench_sdk.wav";
    if (!bench::WriteTestFile(source, nMinutes)) {
      std::fprintf(stderr, "cannot write %s\n", source.c_str());
      return 1;
    }
    Figures b = RunApplyPlugin(source, theirs);
    std::printf("%2d min: applyplugin amp_stereo %.2f s (%s, peak %ld KiB)\n", nMinutes, b.dSeconds,
                b.nOk ? "ok" : "FAILED", b.nPeakKiB);
    for (const char* pszName : {"Mono Amplifier", "Stereo Amplifier"}) {
      Figures a = RunOurs(source, ours, pszName);
      std::printf("        DirectXProcess %s %.2f s (%s, peak %ld KiB): %.0f %% of applyplugin's speed\n",
                  pszName, a.dSeconds, a.nOk ? "ok" : "FAILED", a.nPeakKiB,
                  a.dSeconds > 0 ? 100.0 * b.dSeconds / a.dSeconds : 0.0);
    }
    std::remove(source.c_str());
    std::remove(ours.c_str());
    std::remove(theirs.c_str());
  }
  return 0;
}
