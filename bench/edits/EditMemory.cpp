// Throughput and peak memory of the wave window's in-place edits on a 10- and a 60-minute 44.1 kHz
// stereo file: Reverse, Scale, Maximize (peak search, then scale), a 10-second insert one second
// after the start (the frames made room for, then written) and Compare (the file less itself, into a
// new file). Each run is a child process of its own
// that reports its peak resident memory; flat figures mean nothing grows with the file.
//
//   edit_memory [folder]   (the folder for the files, by default $TMPDIR)
#include "core/ReverseRange.h"
#include "core/ScaleRange.h"
#include "core/SubtractFiles.h"
#include "core/WaveFile.h"

#include "platform/base/Files.h"
#include "support/ChildRun.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const int kRate = bench::kTestRate;

enum Edit { EDIT_REVERSE, EDIT_SCALE, EDIT_MAXIMIZE, EDIT_INSERT, EDIT_COMPARE, EDIT_COUNT };
const char* const kNames[EDIT_COUNT] = {"Reverse", "Scale", "Maximize", "Paste insert", "Compare"};

bool Compare(CWaveFile& file, const std::string& path)
{
  CWaveFile other, out;
  std::string outPath = path + ".compare.wav";
  if (!other.Open(path.c_str(), DISKFILE_MODE_READ)) return false;
  if (!out.Open(outPath.c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE)) return false;
  bool bOk = SubtractFiles(file, other, out, nullptr, nullptr) == SubtractResult::Done &&
             out.GetLength() == file.GetLength();
  out.Close();
  other.Close();
  std::remove(outPath.c_str());
  return bOk;
}

bool RunEdit(Edit edit, CWaveFile& file, const std::string& path)
{
  const int n = file.GetLength();
  switch (edit) {
    case EDIT_REVERSE:
      return ReverseRangeInPlace(0, n - 1, &file, nullptr);
    case EDIT_SCALE:
      return ScaleRangeInPlace(0, n, &file, 0.8f, nullptr, nullptr) == 1;
    case EDIT_MAXIMIZE: {
      short nPeak = 0;
      if (!FindPeakInRange(0, n, &file, nPeak) || nPeak == 0) return false;
      return ScaleRangeInPlace(0, n, &file, 32767.0f / std::abs(float(nPeak)), nullptr, nullptr) == 1;
    }
    case EDIT_INSERT: {
      const int nCount = kRate * 10;
      if (!file.InsertFrames(kRate, nCount)) return false;
      std::vector<short> pasted(size_t(kRate) * 2, 1000);
      if (file.Seek(kRate, FILE_BEGIN) < 0) return false;
      for (int nDone = 0; nDone < nCount; nDone += kRate)
        if (file.Write(pasted.data(), kRate) != kRate) return false;
      return file.FlushHeader() == 44;
    }
    case EDIT_COMPARE:
      return Compare(file, path);
    default:
      return false;
  }
}

struct Figures {
  long nPeakKiB = 0;
  double dSeconds = 0;
  long long nBytes = 0;
  bool bOk = false;
};

Figures RunEditInChild(Edit edit, const std::string& path)
{
  return bench::RunInChild<Figures>([&] {
    Figures figures;
    CWaveFile file;
    if (file.Open(path.c_str(), DISKFILE_MODE_READWRITE)) {
      CStoredSamplesScope stored(&file);
      figures.nBytes = (long long)file.GetLength() * 4;
      auto start = std::chrono::steady_clock::now();
      figures.bOk = RunEdit(edit, file, path);
      file.Close();
      figures.dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return figures;
  });
}

}  // namespace

int main(int argc, char** argv)
{
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = argc > 1 ? argv[1] : tmp ? tmp : "/tmp";
  const int kMinutes[2] = {10, 60};
  std::string files[2];
  for (int i = 0; i < 2; ++i) {
    files[i] = folder + "/edit_memory_" + std::to_string(kMinutes[i]) + ".wav";
    if (!bench::WriteTestFile(files[i], kMinutes[i])) {
      std::fprintf(stderr, "cannot write %s\n", files[i].c_str());
      return 1;
    }
  }
  std::printf("%-14s %12s %12s %8s %10s %10s\n", "edit", "peak 10 min", "peak 60 min", "ratio", "MB/s 10",
              "MB/s 60");
  int nFailed = 0;
  for (int e = 0; e < EDIT_COUNT; ++e) {
    Figures figures[2];
    for (int i = 0; i < 2; ++i) figures[i] = RunEditInChild(Edit(e), files[i]);
    double dRatio = figures[0].nPeakKiB > 0 ? double(figures[1].nPeakKiB) / figures[0].nPeakKiB : 0.0;
    bool bOk = figures[0].bOk && figures[1].bOk;
    if (!bOk) ++nFailed;
    auto rate = [](const Figures& f) { return f.dSeconds > 0 ? f.nBytes / 1e6 / f.dSeconds : 0.0; };
    std::printf("%-14s %9ld KiB %9ld KiB %8.3f %10.1f %10.1f%s\n", kNames[e], figures[0].nPeakKiB,
                figures[1].nPeakKiB, dRatio, rate(figures[0]), rate(figures[1]), bOk ? "" : "  (run failed)");
    std::fflush(stdout);
  }
  for (const std::string& file : files) std::remove(file.c_str());
  return nFailed ? 1 : 0;
}
