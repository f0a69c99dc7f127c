// Unpack's gap detector over long 44.1 kHz 16-bit recordings, mono and stereo: tracks of 25 s of
// tones and noise with 2 s of faint noise between them. CPU time (user and system), throughput in
// times real time and peak resident memory, each scan in a child process of its own; the cuts found
// are checked against the gaps planted.
//
//   gap_bench [minutes...]   (the lengths of the files, by default 2 and 10; files in $TMPDIR)
#include "dialogs/toolbox/SilenceDetector.h"
#include "shell/MainApp.h"
#include "support/ChildRun.h"

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

CMainApp theApp;

namespace {

const int kRuns = 5;
const int kRate = 44100;
const int kTrackFrames = 25 * kRate, kGapFrames = 2 * kRate;

struct Figures {
  long nPeakKiB = 0;
  double dCpu = 0;
  int nCuts = -1;
  bool bCutsInGaps = false;
};

bool InGap(long long nFrame)
{
  return nFrame % (kTrackFrames + kGapFrames) >= kTrackFrames;
}

// Tracks and gaps, written a second at a time; the number of gaps whose middle lies more than five
// seconds from either end (the cuts the detector should give).
int WriteTracks(const std::string& path, int nChannels, int nMinutes)
{
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return -1;
  const long long nFrames = (long long)kRate * 60 * nMinutes;
  bench::WriteWaveHeader(f, nChannels, kRate, nFrames);
  std::vector<short> block(size_t(kRate) * nChannels);
  unsigned s = 12345;
  for (long long done = 0; done < nFrames; done += kRate) {
    for (int i = 0; i < kRate; ++i) {
      const long long n = done + i;
      const double t = double(n) / kRate;
      for (int ch = 0; ch < nChannels; ++ch) {
        s = s * 1664525u + 1013904223u;
        const int noise = int((s >> 16) % 41) - 20;
        const double music =
          6000 * std::sin(2 * M_PI * (330 + 110 * ch) * t) + 2000 * std::sin(2 * M_PI * 2500 * t);
        block[size_t(i) * nChannels + ch] = short(InGap(n) ? noise : int(music) + 50 * noise);
      }
    }
    std::fwrite(block.data(), 2 * nChannels, size_t(kRate), f);
  }
  if (std::fclose(f) != 0) return -1;
  int nGaps = 0;
  for (long long start = kTrackFrames; start < nFrames; start += kTrackFrames + kGapFrames) {
    const long long middle = start + kGapFrames / 2;
    if (start + kGapFrames <= nFrames && middle > 5 * kRate && middle < nFrames - 5 * kRate) ++nGaps;
  }
  return nGaps;
}

Figures Scan(const std::string& path)
{
  Figures figures;
  CSilenceDetector detector;
  const double dStart = bench::CpuSeconds();
  if (!detector.Open(path.c_str()) || !detector.FindGaps(-1, -1, FALSE)) return figures;
  figures.dCpu = bench::CpuSeconds() - dStart;
  figures.nCuts = int(detector.m_cuts.size());
  figures.bCutsInGaps = true;
  for (DWORD cut : detector.m_cuts) figures.bCutsInGaps = figures.bCutsInGaps && InGap(cut);
  return figures;
}

}  // namespace

int main(int argc, char** argv)
{
  const char* tmp = std::getenv("TMPDIR");
  const std::filesystem::path folder = std::filesystem::path(tmp ? tmp : "/tmp") / "gap_bench";
  std::vector<int> minutes;
  for (int i = 1; i < argc; ++i) minutes.push_back(std::atoi(argv[i]));
  if (minutes.empty()) minutes = {2, 10};
  std::printf("%-8s %-8s %10s %14s %12s %8s\n", "minutes", "channels", "cpu", "x real time", "peak", "cuts");
  int nFailed = 0;
  for (int n : minutes) {
    for (int nChannels : {1, 2}) {
      std::filesystem::remove_all(folder);
      std::filesystem::create_directories(folder);
      const std::string path = (folder / "tracks.wav").string();
      const int nGaps = WriteTracks(path, nChannels, n);
      if (nGaps < 0) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
      }
      // The machine's other work makes single CPU figures vary: the least of kRuns.
      Figures best;
      for (int r = 0; r < kRuns; ++r) {
        const Figures figures = bench::RunInChild<Figures>([&] { return Scan(path); });
        if (r == 0 || figures.dCpu < best.dCpu) best = figures;
      }
      const bool bOk = best.nCuts == nGaps && best.bCutsInGaps;
      if (!bOk) ++nFailed;
      std::printf("%-8d %-8d %8.3f s %12.0fx %8ld KiB %3d/%-3d%s\n", n, nChannels, best.dCpu,
                  best.dCpu > 0 ? 60.0 * n / best.dCpu : 0.0, best.nPeakKiB, best.nCuts, nGaps,
                  bOk ? "" : "  (cuts wrong)");
      std::fflush(stdout);
    }
  }
  std::filesystem::remove_all(folder);
  return nFailed ? 1 : 0;
}
