// For the memory benches: a long test file, and work run in a child process of its own that reports
// its figures and its peak resident memory back through a pipe.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

namespace bench {

const int kTestRate = 44100;

// The CPU time of this process so far (user and system), in seconds.
inline double CpuSeconds()
{
  rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A 16-bit PCM wave header for nFrames frames, written at the start of f.
inline void WriteWaveHeader(FILE* f, int nChannels, int nRate, long long nFrames)
{
  const unsigned nData = unsigned(nFrames * 2 * nChannels);
  auto put32 = [f](unsigned v) { std::fwrite(&v, 4, 1, f); };
  auto put16 = [f](unsigned short v) { std::fwrite(&v, 2, 1, f); };
  std::fwrite("RIFF", 1, 4, f);
  put32(36 + nData);
  std::fwrite("WAVEfmt ", 1, 8, f);
  put32(16);
  put16(1);
  put16((unsigned short)nChannels);
  put32(unsigned(nRate));
  put32(unsigned(nRate * 2 * nChannels));
  put16((unsigned short)(2 * nChannels));
  put16(16);
  std::fwrite("data", 1, 4, f);
  put32(nData);
}

// A 16-bit stereo file at 44.1 kHz of two tones (440 and 50 Hz) and noise, written in pieces.
inline bool WriteTestFile(const std::string& path, int nMinutes)
{
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const int kRate = kTestRate;
  long long nFrames = (long long)kRate * 60 * nMinutes;
  WriteWaveHeader(f, 2, kRate, nFrames);
  std::vector<short> block(size_t(kRate) * 2);
  unsigned s = 12345;
  for (long long done = 0; done < nFrames; done += kRate) {
    for (int i = 0; i < kRate; ++i) {
      double t = double(done + i) / kRate;
      s = s * 1664525u + 1013904223u;
      short v = short(8000 * std::sin(2 * M_PI * 440 * t) + 3000 * std::sin(2 * M_PI * 50 * t) +
                      int((s >> 16) % 2001) - 1000);
      block[size_t(i) * 2] = v;
      block[size_t(i) * 2 + 1] = short(-v / 2);
    }
    std::fwrite(block.data(), 4, size_t(kRate), f);
  }
  return std::fclose(f) == 0;
}

// Runs work() in a child process and returns the Figures it gave, with nPeakKiB set to the child's
// peak resident memory; value-initialised Figures when the child could not report.
template <typename Figures, typename Work>
Figures RunInChild(Work work)
{
  static_assert(std::is_trivially_copyable_v<Figures>);
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    Figures figures = work();
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    figures.nPeakKiB = usage.ru_maxrss;
    ssize_t nWritten = write(fds[1], &figures, sizeof figures);
    _exit(nWritten == ssize_t(sizeof figures) ? 0 : 1);
  }
  close(fds[1]);
  Figures figures;
  if (pid < 0 || read(fds[0], &figures, sizeof figures) != ssize_t(sizeof figures)) figures = {};
  close(fds[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
  return figures;
}

}  // namespace bench
