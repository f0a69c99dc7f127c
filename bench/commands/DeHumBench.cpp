// DeHum and Resample as the commands run them against their bare parts on the same 44.1 kHz stereo
// file with hum: the notch bank file to file, the DeHum runner in one pass and in two (linear phase),
// ResampleFile and the window's Resample; sox on the same file beside when it is installed. Wall
// time, best of three.
//
//   dehum_bench [minutes [music.wav]]   (the length of the file, by default 10; files in $TMPDIR)
//
// With a 44.1 kHz stereo 16-bit recording (bench/commands/make-music.sh makes one), hum is planted in
// it and the one-pass result's hum drop and its difference from the recording are printed too.
#include "core/ProcessRunner.h"
#include "core/WaveFile.h"
#include "dialogs/conversions/ResampleRun.h"
#include "dsp/NotchBank.h"
#include "dsp/Resampler.h"
#include "processors/NotcherSoundProcessor.h"
#include "tests/support/WavFixture.h"
#include "windows/WaveWnd.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Gives the shortest wall time of three calls, in seconds; the first call replaces the huge
// starting value. The work must be repeatable, so the callers below open their files inside it and
// write over the same output.
double Best(const std::function<void()>& run)
{
  double dBest = 1e30;
  for (int i = 0; i < 3; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    dBest = std::min(dBest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return dBest;
}

// The bare bank in main is built with the same 3, 50 and 10.0. Change both together, or the
// printed percentage compares different filters.
CNotcherParams Hum(BOOL bLinear)
{
  CNotcherParams p;
  p.m_nMultiplicity = 3;
  p.m_dFrequency = 50.0;
  p.m_dBandwidth = 10.0;
  p.m_nLinearPhase = bLinear;
  return p;
}

}  // namespace

int main(int argc, char** argv)
{
  const double dMinutes = argc > 1 ? std::atof(argv[1]) : 10.0;
  const char* pTemp = std::getenv("TMPDIR");
  const std::string dir = std::string(pTemp ? pTemp : "/tmp") + "/dehum_bench";
  std::filesystem::create_directories(dir);
  const std::string source = dir + "/hum.wav", out = dir + "/out.wav";
  // Ten minutes give 10 * 60 * 44100 = 26460000 frames, about 106 MB at four bytes a frame.
  const int nRate = 44100, nFrames = int(dMinutes * 60 * nRate);
  std::vector<uint8_t> music;
  if (argc > 2) music = DataOf(argv[2]);
  // Sample of channel c in frame f, low byte first: frame 1, channel 1 starts at byte (1 * 2 + 1)
  // * 2 = 6. The modulo repeats a recording that is shorter than the file; without a recording the
  // result is 0.
  auto musicAt = [&](int f, int c) {
    const size_t i = (size_t(f) * 2 + size_t(c)) * 2;
    return music.size() >= 4 ? int(SHORT(music[i % music.size()] | (music[(i + 1) % music.size()] << 8))) : 0;
  };
  // The channel number shifts the phase of the 50 Hz tone, so the two channels differ. The sum
  // stays within 1500 + 1000 + 700 = 3200.
  auto hum = [](int f, int c) {
    const double t = double(f) / 44100;
    return 1500 * std::sin(2 * 3.14159265 * 50 * t + c) + 1000 * std::sin(2 * 3.14159265 * 150 * t) +
           700 * std::sin(2 * 3.14159265 * 250 * t);
  };
  WriteWav(source, 2, 16, nRate, nFrames, [&](int f, int c) {
    // Halving the recording leaves room for the hum: 16384 + 3200 = 19584 still fits 16 bits.
    if (!music.empty()) return std::clamp(int(std::lround(musicAt(f, c) / 2 + hum(f, c))), -32768, 32767);
    const double t = double(f) / 44100;
    return int(2 * hum(f, c) + 2000 * std::sin(2 * 3.14159265 * 997 * t) + (f * 7919 % 2001) - 1000);
  });
  std::printf("%.1f minutes of 44.1 kHz stereo\n", dMinutes);

  const double dBank = Best([&] {
    CWaveFile in, dst;
    in.Open(source.c_str(), DISKFILE_MODE_READ);
    dst.Open(out.c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE);
    CWaveHeader header;
    in.GetHeader(header);
    dst.SetHeader(header);
    WAVEFORMATEX format = {};
    in.GetFormat(format);
    CNotchBank bank(format, 3, 50, 10.0);
    bank.Design();
    std::vector<BYTE> a(4096), b(4096);
    for (;;) {
      // Read and Write count frames, Process counts bytes: 1024 frames of 4 bytes fill the
      // 4096-byte buffers.
      const int n = in.Read(a.data(), 1024);
      if (n <= 0) break;
      bank.Process(a.data(), n * 4, b.data());
      dst.Write(b.data(), n);
    }
    dst.FlushHeader();
  });
  const double dOne = Best([&] {
    // A fresh record for each run, so nothing carries over through the pointer from one timing to
    // the next.
    CNotcherParams p = Hum(FALSE);
    RunProcessorFileToFile(StartNotcherProcessor(), &p, source.c_str(), out.c_str(), nullptr);
  });
  const double dTwo = Best([&] {
    CNotcherParams p = Hum(TRUE);
    RunProcessorFileToFile(StartNotcherProcessor(), &p, source.c_str(), out.c_str(), nullptr);
  });
  std::printf("notch bank file to file   %7.2f s\n", dBank);
  // Equal work makes throughput the inverse of time: 2 s for the bank and 2.5 s for DeHum print 80
  // %.
  std::printf("DeHum one pass            %7.2f s  (%.0f %% of the bank's throughput)\n", dOne,
              100.0 * dBank / dOne);
  // The two-pass runs have written over out.wav, so the one-pass result is made again here,
  // outside the timing.
  if (!music.empty()) {
    CNotcherParams p = Hum(FALSE);
    RunProcessorFileToFile(StartNotcherProcessor(), &p, source.c_str(), out.c_str(), nullptr);
    const std::vector<uint8_t> in = DataOf(source), res = DataOf(out);
    auto at = [](const std::vector<uint8_t>& d, size_t f) {
      return double(SHORT(d[4 * f] | (d[4 * f + 1] << 8)));
    };
    // Correlates the first channel with a sine and a cosine at hz, so the tone's phase does not
    // matter. The sum is left unscaled because only the ratio of two levels is printed.
    auto level = [&](const std::vector<uint8_t>& d, double hz) {
      double re = 0, im = 0;
      // Seconds 1 to 31 at most: the first second is left out while the notches settle, and 30
      // full seconds hold whole periods of all three tones, 1500 of them at 50 Hz.
      const size_t a = 44100, b = std::min<size_t>(d.size() / 4, 44100 * 31);
      for (size_t f = a; f < b; ++f) {
        re += at(d, f) * std::cos(2 * 3.14159265358979 * hz * f / 44100);
        im += at(d, f) * std::sin(2 * 3.14159265358979 * hz * f / 44100);
      }
      return std::hypot(re, im);
    };
    for (double hz : {50.0, 150.0, 250.0})
      std::printf("music: hum at %.0f Hz down %.1f dB\n", hz,
                  20 * std::log10(level(in, hz) / level(res, hz)));
    double e = 0, m = 0;
    for (size_t f = 44100; f < in.size() / 4; ++f) {
      // The same integer halving as when the file was written, so rounding there does not count as
      // an error of DeHum.
      const double clean = musicAt(int(f), 0) / 2;
      e += (at(res, f) - clean) * (at(res, f) - clean);
      m += clean * clean;
    }
    // Both hum left behind and music taken away count as error; an error power of a thousandth
    // prints 30 dB. The floor of 1.0 avoids dividing by zero on an exact match.
    std::printf("music: result - recording %.1f dB below the recording\n",
                10 * std::log10(m / std::max(e, 1.0)));
  }
  std::printf("DeHum two passes          %7.2f s  (%.2f x one pass)\n", dTwo, dTwo / dOne);

  const double dFile = Best([&] {
    CWaveFile in, dst;
    in.Open(source.c_str(), DISKFILE_MODE_READ);
    dst.Open(out.c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE);
    ResampleFile(
      &in, &dst, 48000, 8, [](double) { return 0; }, -1);
  });
  const double dWindow = Best([&] {
    // The window is built inside the timed work, so its opening counts, as the opening of the
    // source does for ResampleFile.
    CWaveWnd wnd(source.c_str(), nullptr);
    CWaveFile dst;
    dst.Open(out.c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE);
    Resample(&wnd, 0, wnd.GetWaveFile().GetLength(), &dst, 48000, 8, FALSE, -1, [](double) { return 0; });
  });
  std::printf("ResampleFile to 48 kHz    %7.2f s\n", dFile);
  std::printf("Resample of the window    %7.2f s  (%.2f x ResampleFile)\n", dWindow, dWindow / dFile);

  if (std::system("command -v sox > /dev/null 2>&1") == 0) {
    const std::string sout = dir + "/sox.wav";
    const double dSoxHum = Best([&] {
      // The widths are a tenth of each frequency, in step with the 10.0 bandwidth given to DeHum.
      // The time includes starting the shell and sox.
      std::system(
        ("sox " + source + " " + sout + " bandreject 50 5 bandreject 150 15 bandreject 250 25").c_str());
    });
    const double dSoxRate =
      Best([&] { std::system(("sox " + source + " " + sout + " rate 48000").c_str()); });
    std::printf("sox bandreject x 3        %7.2f s\n", dSoxHum);
    std::printf("sox rate 48000            %7.2f s\n", dSoxRate);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
