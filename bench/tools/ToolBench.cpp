// The editing tools on long files:
//  - the pattern search (default options) over 1 and 10 minutes of 44.1 kHz mono noise with the pattern
//    near the end: seconds of audio per CPU second, and the peak memory of each run (a child process);
//  - one Smart Cut arrow (right edge outward, "Very high") on a 10-minute stereo file;
//  - Smart Mute and Crossfade of 10-minute stereo files against a plain copy of one such file, and
//    ffmpeg's acrossfade of the same two files when ffmpeg is there.
//
//   tool_bench [folder]   (the folder for the files, by default $TMPDIR)
#include "core/WaveFile.h"
#include "platform/afx/File.h"
#include "support/ChildRun.h"
#include "tools/Crossfade.h"
#include "tools/PatternSearch.h"
#include "tools/SmartCut.h"
#include "tools/SmartMute.h"
#include "windows/WaveWnd.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

double CpuSeconds()
{
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

double WallSeconds()
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::vector<short> Pattern()
{
  std::vector<short> p(300);
  for (int i = 0; i < 300; ++i) {
    double t = i / 300.0;
    p[i] = short(9000 * std::sin(M_PI * t) * std::sin(2 * M_PI * (3 + 25 * t) * t));
  }
  return p;
}

// Mono noise with the pattern two seconds before the end.
bool WriteNoise(const std::string& path, int nMinutes)
{
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const int kRate = 44100;
  const int nFrames = kRate * 60 * nMinutes;
  bench::WriteWaveHeader(f, 1, kRate, nFrames);
  std::mt19937 random(1);
  std::normal_distribution<double> noise(0.0, 1500.0);
  const std::vector<short> p = Pattern();
  const int nAt = nFrames - 2 * kRate;
  std::vector<short> block(kRate);
  for (int done = 0; done < nFrames; done += kRate) {
    for (int i = 0; i < kRate; ++i) {
      int f0 = done + i;
      block[i] = f0 >= nAt && f0 < nAt + 300 ? p[f0 - nAt] : short(noise(random));
    }
    std::fwrite(block.data(), 2, kRate, f);
  }
  return std::fclose(f) == 0;
}

void PatternSearchRun(const std::string& folder, int nMinutes)
{
  std::string path = folder + "/pattern_" + std::to_string(nMinutes) + ".wav";
  if (!WriteNoise(path, nMinutes)) return;
  struct Result {
    double cpu;
    int hit;
    long nPeakKiB;
  } r = bench::RunInChild<Result>([&]() {
    CWaveFile file;
    Result out{0, -1, 0};
    if (!file.Open(path.c_str(), DISKFILE_MODE_READ)) return out;
    const std::vector<short> p = Pattern();
    CPatternSearch search(nullptr, &file);
    search.m_bShowProgress = FALSE;
    search.SetPattern(p.data(), int(p.size()));
    double t0 = CpuSeconds();
    out.hit = search.Find(0, 1, 3, 3, 3, -1);
    out.cpu = CpuSeconds() - t0;
    return out;
  });
  std::printf(
    "pattern search, %2d min mono: hit %d, %.2f s CPU, %.0f s of audio per CPU second, peak %ld KiB\n",
    nMinutes, r.hit, r.cpu, nMinutes * 60.0 / r.cpu, r.nPeakKiB);
  std::remove(path.c_str());
}

double CopySeconds(const std::string& from, const std::string& to)
{
  double t0 = WallSeconds();
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
  FILE* f = std::fopen(to.c_str(), "rb+");
  if (f) {
    fflush(f);
    std::fclose(f);
  }
  return WallSeconds() - t0;
}

}  // namespace

int main(int argc, char** argv)
{
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = argc > 1 ? argv[1] : (tmp ? tmp : "/tmp");
  PatternSearchRun(folder, 1);
  PatternSearchRun(folder, 10);

  const std::string a = folder + "/tools_a.wav", b = folder + "/tools_b.wav", out = folder + "/tools_out.wav";
  if (!bench::WriteTestFile(a, 10)) return 1;
  std::filesystem::copy_file(a, b, std::filesystem::copy_options::overwrite_existing);
  CopySeconds(a, out);  // the cache is warm for every run below
  double copy = 1e9;
  for (int i = 0; i < 3; ++i) copy = std::min(copy, CopySeconds(a, out));
  std::printf("plain copy of 10 min stereo: %.3f s\n", copy);

  {
    // One arrow: the right edge outward from a block in the middle.
    CWaveWnd wnd(b.c_str(), nullptr);
    const int s = 44100 * 300, e = s + 44100;
    double t0 = WallSeconds();
    int i = FindSmartCutPoint(&wnd, e, s, 22050, 0, FALSE, 2);
    std::printf("Smart Cut arrow: %.1f ms (offset %d)\n", (WallSeconds() - t0) * 1000, i);
  }
  {
    CWaveFile file;
    std::filesystem::copy_file(a, out, std::filesystem::copy_options::overwrite_existing);
    if (file.Open(out.c_str(), DISKFILE_MODE_READWRITE)) {
      CSmartMuteParams params;
      params.nStart = 44100;
      params.nEnd = file.GetLength() - 44100;
      params.nFade = 441;
      params.nChannel = 2;
      double t0 = WallSeconds();
      SmartMuteFile(file, 2, 0, file.GetLength(), params, nullptr);
      file.Close();
      double t = WallSeconds() - t0;
      std::printf("Smart Mute of 10 min stereo: %.3f s (%.0f %% of the copy's speed)\n", t, 100 * copy / t);
    }
  }
  {
    CWaveFile in1, in2, result;
    if (in1.Open(a.c_str(), DISKFILE_MODE_READ) && in2.Open(b.c_str(), DISKFILE_MODE_READ) &&
        result.Open(out.c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE)) {
      CCrossfadeParams params;
      params.nCursor1 = in1.GetLength() / 2;
      params.nCursor2 = in2.GetLength() / 2;
      params.nFade = 44100;
      params.nMax = 20 * 44100 / 1000 * 1000;
      double t0 = WallSeconds();
      WriteCrossfade(in1, in2, params, result, nullptr);
      result.FlushHeader();
      result.Close();
      double t = WallSeconds() - t0;
      std::printf("Crossfade of two 10 min stereo files (10 min out): %.3f s (%.0f %% of the copy's speed)\n",
                  t, 100 * copy / t);
    }
  }
  if (std::system("command -v ffmpeg >/dev/null 2>&1") == 0) {
    std::string cmd =
      "ffmpeg -loglevel error -y -i " + a + " -i " + b + " -filter_complex acrossfade=d=1 " + out;
    double t0 = WallSeconds();
    int rc = std::system(cmd.c_str());
    std::printf("ffmpeg acrossfade of the same files (20 min out): %.3f s (exit %d)\n", WallSeconds() - t0,
                rc);
  }
  for (const std::string& p : {a, b, out}) std::remove(p.c_str());
  return 0;
}
