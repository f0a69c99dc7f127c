// DeHum's settings on a real recording with mains hum: a 50 Hz hum with its harmonics is added to a
// 44.1 kHz 16-bit recording, DeHum runs over it with several settings, and for each the result's
// difference from the recording is printed (SNR, and its gain over the input's), and, from runs over
// the hum alone and over the recording alone, the hum left at its harmonics and the SNR of the
// recording through DeHum (what the notches take of the music).
//
//   dehum_settings RECORDING.wav [base Hz]   (mono or stereo; files in $TMPDIR/dehum_settings)
#include "core/ProcessRunner.h"
#include "processors/NotcherSoundProcessor.h"
#include "tests/support/WavFixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kHarmonics = 9;
// Amplitudes of the hum's harmonics 1 .. 9: a strong fundamental, odd harmonics above even ones.
constexpr double kHum[kHarmonics] = {1200, 250, 700, 120, 400, 80, 250, 60, 150};

struct Setting {
  const char* pszName;
  int nMultiplicity, nSet;
  double dBandwidth;
  int nLinear;
};

std::vector<double> Samples(const std::vector<uint8_t>& data)
{
  std::vector<double> v(data.size() / 2);
  for (size_t i = 0; i < v.size(); ++i) v[i] = double(int16_t(data[2 * i] | (data[2 * i + 1] << 8)));
  return v;
}

// Amplitude of the component at hz over the first channel, from second 1 to the end.
double Level(const std::vector<double>& x, int nChannels, double hz)
{
  double re = 0, im = 0;
  const size_t nFrames = x.size() / size_t(nChannels);
  for (size_t f = 44100; f < nFrames; ++f) {
    re += x[f * nChannels] * std::cos(2 * kPi * hz * double(f) / 44100);
    im += x[f * nChannels] * std::sin(2 * kPi * hz * double(f) / 44100);
  }
  return 2 * std::hypot(re, im) / double(nFrames - 44100);
}

// The power of the recording over that of (x - recording), from second 1, in dB.
double Snr(const std::vector<double>& x, const std::vector<double>& clean, int nChannels)
{
  double e = 0, m = 0;
  for (size_t i = size_t(44100) * nChannels; i < clean.size() && i < x.size(); ++i) {
    e += (x[i] - clean[i]) * (x[i] - clean[i]);
    m += clean[i] * clean[i];
  }
  return 10 * std::log10(m / std::max(e, 1.0));
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc < 2) {
    std::fprintf(stderr, "dehum_settings RECORDING.wav [base Hz]\n");
    return 2;
  }
  const double dBase = argc > 2 ? std::atof(argv[2]) : 50.0;
  const std::vector<uint8_t> bytes = ReadBytes(argv[1]);
  if (bytes.size() < 44) return 1;
  const int nChannels = bytes[22];
  const std::vector<double> clean = Samples(DataOf(argv[1]));
  const int nFrames = int(clean.size() / size_t(nChannels));
  const char* pTemp = std::getenv("TMPDIR");
  const std::string dir = std::string(pTemp ? pTemp : "/tmp") + "/dehum_settings";
  std::filesystem::create_directories(dir);
  const std::string source = dir + "/hum.wav", out = dir + "/out.wav", humOnly = dir + "/humonly.wav",
                    cleanOnly = dir + "/clean.wav";
  auto humAt = [&](int f) {
    double v = 0;
    for (int h = 0; h < kHarmonics; ++h) v += kHum[h] * std::sin(2 * kPi * dBase * (h + 1) * f / 44100 + h);
    return v;
  };
  WriteWav(source, nChannels, 16, 44100, nFrames, [&](int f, int c) {
    const double v = clean[size_t(f) * nChannels + c] + humAt(f);
    return int(std::lround(std::min(32767.0, std::max(-32768.0, v))));
  });
  WriteWav(humOnly, nChannels, 16, 44100, nFrames, [&](int f, int) { return int(std::lround(humAt(f))); });
  WriteWav(cleanOnly, nChannels, 16, 44100, nFrames,
           [&](int f, int c) { return int(clean[size_t(f) * nChannels + c]); });
  const std::vector<double> humid = Samples(DataOf(source));
  std::printf("%s, %d channels, %.1f s; hum at %.0f Hz and harmonics 2-%d\n", argv[1], nChannels,
              nFrames / 44100.0, dBase, kHarmonics);
  std::printf("%-34s %8s %8s %8s %8s %8s %8s\n", "setting", "SNR dB", "gain dB", "hum1 dB", "hum3 dB",
              "worst dB", "music dB");
  std::printf("%-34s %8.1f\n", "input", Snr(humid, clean, nChannels));
  const Setting kSettings[] = {
    {"dialog defaults (1, odd, 10 %)", 1, 0, 10.0, 0},
    {"odd, multiplicity 5, 10 %", 5, 0, 10.0, 0},
    {"all, multiplicity 9, 10 %", kHarmonics, 2, 10.0, 0},
    {"all, multiplicity 9, 2 %", kHarmonics, 2, 2.0, 0},
    {"all, multiplicity 9, 2 %, linear", kHarmonics, 2, 2.0, 1},
    {"all, multiplicity 9, 1 %, linear", kHarmonics, 2, 1.0, 1},
  };
  for (const Setting& s : kSettings) {
    CNotcherParams p;
    p.m_nMultiplicity = s.nMultiplicity;
    p.m_nHarmonicSet = s.nSet;
    p.m_dFrequency = dBase;
    p.m_dBandwidth = s.dBandwidth;
    p.m_nLinearPhase = s.nLinear;
    auto run = [&](const std::string& from) {
      CNotcherParams q = p;
      return RunProcessorFileToFile(StartNotcherProcessor(), &q, from.c_str(), out.c_str(), nullptr) == 0
               ? Samples(DataOf(out))
               : std::vector<double>();
    };
    const std::vector<double> res = run(source), hum = run(humOnly), music = run(cleanOnly);
    if (res.empty() || hum.empty() || music.empty()) {
      std::printf("%-34s run failed\n", s.pszName);
      continue;
    }
    // The hum left at each harmonic against the hum planted there.
    double dWorst = -1e9, dDown[kHarmonics];
    for (int h = 0; h < kHarmonics; ++h) {
      dDown[h] = 20 * std::log10(std::max(Level(hum, nChannels, dBase * (h + 1)), 1e-3) / kHum[h]);
      dWorst = std::max(dWorst, dDown[h]);
    }
    const double dSnr = Snr(res, clean, nChannels);
    std::printf("%-34s %8.1f %8.1f %8.1f %8.1f %8.1f %8.1f\n", s.pszName, dSnr,
                dSnr - Snr(humid, clean, nChannels), dDown[0], dDown[2], dWorst,
                Snr(music, clean, nChannels));
  }
  std::filesystem::remove_all(dir);
  return 0;
}
