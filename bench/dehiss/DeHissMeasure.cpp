// Test material and figures for the side-by-side comparison (compare.sh).
//
//   dehiss_measure make CLEAN.wav NOISY.wav SNR_DB SECONDS
//     music-like mono material at 44100 Hz (partials up to 7 kHz, slowly moving levels) after a
//     2-second pause, plus white noise at the given SNR over the music.
//   dehiss_measure compare CLEAN.wav NOISY.wav PROCESSED.wav
//     segmental SNR of the noisy and the processed file against the clean one (20 ms segments of
//     the music, each limited to -10..35 dB), the reduction on the noise-only pause (0.5..1.9 s,
//     clear of the start), and the level change of the music above 4 kHz (processed against clean).
//     A processed file that lags its input (a filter's latency) is first aligned to the clean one.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "DeHissTestSupport.h"
#include "core/WaveFile.h"
#include "dsp/RealFFT.h"

using namespace dehisstest;

namespace {

const int kRate = 44100;

bool Save(const char* path, const std::vector<SHORT>& s)
{
  WAVEFORMATEX f = {WAVE_FORMAT_PCM, 1, kRate, kRate * 2, 2, 16, 0};
  CWaveFile file;
  if (!file.Open(path, DISKFILE_MODE_READWRITE | DISKFILE_MODE_CREATE)) return false;
  file.SetHeader(CWaveHeader(f));
  const bool ok = file.Write(s.data(), int(s.size())) == int(s.size());
  file.FlushHeader();
  file.Close();
  return ok;
}

std::vector<double> Load(const char* path)
{
  CWaveFile file;
  std::vector<double> v;
  if (!file.Open(path, DISKFILE_MODE_READ)) return v;
  const int n = file.GetLength(), ch = file.Header().m_nChannels;
  std::vector<SHORT> s(size_t(n) * ch);
  file.Read(s.data(), n);
  v.resize(size_t(n));
  for (int i = 0; i < n; ++i) v[size_t(i)] = s[size_t(i) * ch];
  return v;
}

double HighBandEnergy(const std::vector<double>& x, size_t first, size_t count)
{
  CRealFFT fft(2048, nullptr);
  std::vector<float> b(2050);
  double e = 0;
  const int k0 = int(4000.0 * 2048 / kRate) + 1;
  for (size_t at = first; at + 2048 <= first + count; at += 2048) {
    for (int i = 0; i < 2048; ++i) b[size_t(i + 1)] = float(x[at + size_t(i)]);
    fft.Forward(b.data());
    for (int k = k0; k <= 1024; ++k)
      e += double(b[size_t(k)]) * b[size_t(k)] + double(b[size_t(2050 - k)]) * b[size_t(2050 - k)];
  }
  return e;
}

double SegSnr(const std::vector<double>& clean, const std::vector<double>& x, size_t first, size_t count)
{
  const size_t seg = kRate / 50;
  double sum = 0;
  int n = 0;
  for (size_t at = first; at + seg <= first + count; at += seg) {
    double s = 0, e = 0;
    for (size_t i = at; i < at + seg; ++i) {
      s += clean[i] * clean[i];
      e += (x[i] - clean[i]) * (x[i] - clean[i]);
    }
    if (s <= 0) continue;
    sum += std::clamp(10 * std::log10(s / std::max(e, 1e-9)), -10.0, 35.0);
    ++n;
  }
  return n ? sum / n : 0;
}

// The lag (0..4096 frames) at which the processed file best matches the clean music.
int FindLag(const std::vector<double>& clean, const std::vector<double>& out, size_t first)
{
  int best = 0;
  double bestCorr = -1e300;
  for (int lag = 0; lag <= 4096; ++lag) {
    double c = 0;
    for (size_t i = first; i < first + kRate / 2; ++i) c += clean[i] * out[i + size_t(lag)];
    if (c > bestCorr) {
      bestCorr = c;
      best = lag;
    }
  }
  return best;
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc == 6 && !std::strcmp(argv[1], "make")) {
    const double snr = std::atof(argv[4]);
    const int frames = int(std::atof(argv[5]) * kRate), lead = 2 * kRate;
    std::vector<double> clean(size_t(frames), 0.0);
    const double partials[7] = {220, 330, 495, 880, 1320, 2970, 6600};
    for (int i = lead; i < frames; ++i) {
      const double t = double(i) / kRate;
      for (int k = 0; k < 7; ++k)
        clean[size_t(i)] += (k < 5 ? 1800 : 500) * (1.0 + 0.5 * std::sin(2 * kPi * (0.3 + 0.4 * k) * t)) *
                            std::sin(2 * kPi * partials[k] * t);
    }
    const double rms = Rms(clean, size_t(lead), size_t(frames - lead));
    const std::vector<double> noise = WhiteNoise(frames, rms / std::pow(10.0, snr / 20), 17);
    std::vector<double> noisy(clean);
    for (size_t i = 0; i < noisy.size(); ++i) noisy[i] += noise[i];
    return Save(argv[2], ToShort(clean)) && Save(argv[3], ToShort(noisy)) ? 0 : 1;
  }
  if (argc == 5 && !std::strcmp(argv[1], "compare")) {
    const std::vector<double> clean = Load(argv[2]), noisy = Load(argv[3]);
    std::vector<double> out = Load(argv[4]);
    if (out.size() > size_t(4 * kRate)) {
      const int lag = FindLag(clean, out, 3 * kRate);
      out.erase(out.begin(), out.begin() + lag);
    }
    const size_t n = std::min({clean.size(), noisy.size(), out.size()});
    if (n < size_t(3 * kRate)) return 1;
    const size_t lead = 2 * kRate, music = n - lead - kRate / 2;
    const double in = SegSnr(clean, noisy, lead + kRate / 4, music),
                 res = SegSnr(clean, out, lead + kRate / 4, music);
    const double red =
      Db(Rms(noisy, kRate / 2, kRate * 14 / 10) / std::max(Rms(out, kRate / 2, kRate * 14 / 10), 1e-9));
    const double hf = 10 * std::log10(HighBandEnergy(out, lead + kRate / 4, music) /
                                      HighBandEnergy(clean, lead + kRate / 4, music));
    std::printf("segSNR in %6.2f out %6.2f gain %+6.2f dB | noise-only %+6.2f dB | >4 kHz %+6.2f dB\n", in,
                res, res - in, red, hf);
    return 0;
  }
  std::fprintf(stderr,
               "usage: dehiss_measure make CLEAN NOISY SNR SECONDS | compare CLEAN NOISY PROCESSED\n");
  return 2;
}
