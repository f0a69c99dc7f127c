// Side-by-side tool of compare.sh. Modes:
//   dsp_compare run EFFECT CHANNELS INPUT.raw OUTPUT.raw [REPEATS]
//     runs one DSP unit over raw 16-bit frames (REPEATS times, 1 by default, each a fresh unit,
//     the times summed) and prints its CPU seconds (best of three);
//     EFFECT: lowpass highpass bandpass bandstop notch equalizer dehum rate:SRC:DST cd:SRC
//     (the input is at 44100 Hz for the filters, at SRC for the converters).
//   dsp_compare cpu COMMAND [ARGS...]
//     runs a command and prints its CPU seconds (user + system, from its resource usage).
//   dsp_compare signal sweep|stopband SRC DST SECONDS OUTPUT.raw
//     writes a mono test signal at SRC for a conversion to DST.
//   dsp_compare quality sweep|stopband SRC DST OUTPUT.raw
//     measures a converter's mono output of that signal: passband sag, images and aliases.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dsp/CDFormatResampler.h"
#include "dsp/Denormals.h"
#include "dsp/EngineIO.h"
#include "dsp/EqualizerEngine.h"
#include "dsp/FilterEngine.h"
#include "dsp/NotchBank.h"
#include "dsp/RealFFT.h"
#include "dsp/Resampler.h"

namespace {

const double kPi = 3.141592653589793;

WAVEFORMATEX Format(int nRate, int nChannels)
{
  return WAVEFORMATEX{
    WAVE_FORMAT_PCM, WORD(nChannels), DWORD(nRate), DWORD(nRate * 2 * nChannels), WORD(2 * nChannels), 16, 0};
}

double CpuSeconds(const rusage& u)
{
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

double SelfCpu()
{
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return CpuSeconds(u);
}

std::vector<int16_t> ReadRaw(const char* pPath)
{
  std::vector<int16_t> v;
  FILE* f = std::fopen(pPath, "rb");
  if (!f) return v;
  int16_t buf[8192];
  size_t n;
  while ((n = std::fread(buf, 2, 8192, f)) > 0) v.insert(v.end(), buf, buf + n);
  std::fclose(f);
  return v;
}

void WriteRaw(const char* pPath, const std::vector<int16_t>& v)
{
  FILE* f = std::fopen(pPath, "wb");
  if (!f) return;
  std::fwrite(v.data(), 2, v.size(), f);
  std::fclose(f);
}

class CArrayIO : public CEngineIO {
 public:
  CArrayIO(const std::vector<int16_t>& in, std::vector<int16_t>& out, int nRate, int nChannels)
      : m_in(in), m_out(out), m_nRate(nRate), m_nChannels(nChannels)
  {
  }
  int Read(void* p, int n) override
  {
    n = std::min(n, int((m_in.size() - m_pos) / size_t(m_nChannels)));
    std::memcpy(p, m_in.data() + m_pos, size_t(n) * 2 * size_t(m_nChannels));
    m_pos += size_t(n) * size_t(m_nChannels);
    return n;
  }
  int Write(const void* p, int n) override
  {
    const int16_t* s = static_cast<const int16_t*>(p);
    m_out.insert(m_out.end(), s, s + size_t(n) * m_nOutChannels);
    return n;
  }
  void GetInputFormat(WAVEFORMATEX& f) override { f = Format(m_nRate, m_nChannels); }
  const std::vector<int16_t>& m_in;
  std::vector<int16_t>& m_out;
  int m_nRate, m_nChannels;
  int m_nOutChannels = m_nChannels;
  size_t m_pos = 0;
};

// Runs an engine's frame loop in blocks of its size.
template <typename Engine>
void RunFrames(Engine& e, int nBlock, const std::vector<int16_t>& in, std::vector<int16_t>& out, int nCh)
{
  out.resize(in.size());
  const int frames = int(in.size() / size_t(nCh));
  for (int done = 0; done < frames; done += nBlock) {
    const int n = std::min(nBlock, frames - done);
    e.ProcessFrames(in.data() + size_t(nCh) * done, out.data() + size_t(nCh) * done, n);
  }
}

void FilterRun(int kind, int nCh, const std::vector<int16_t>& in, std::vector<int16_t>& out)
{
  BYTE params[16] = {};
  const float f = 1000.0f, lo = 300.0f, hi = 3000.0f;
  const int notchWidth = 3;  // 10 Hz
  if (kind == FILTER_KIND_BANDPASS || kind == FILTER_KIND_BANDSTOP) {
    std::memcpy(params, &lo, 4);
    std::memcpy(params + 4, &hi, 4);
  } else {
    std::memcpy(params, &f, 4);
    if (kind == FILTER_KIND_NOTCH) std::memcpy(params + 4, &notchWidth, 4);
  }
  CFilterEngine e;
  e.SetKind(kind);
  e.Start(params, Format(44100, nCh));
  RunFrames(e, CFilterEngine::BLOCK_FRAMES, in, out, nCh);
}

bool RunEffect(const std::string& effect, int nCh, const std::vector<int16_t>& in, std::vector<int16_t>& out)
{
  static const struct {
    const char* name;
    int kind;
  } kFilters[] = {{"lowpass", FILTER_KIND_LOWPASS},
                  {"highpass", FILTER_KIND_HIGHPASS},
                  {"bandpass", FILTER_KIND_BANDPASS},
                  {"bandstop", FILTER_KIND_BANDSTOP},
                  {"notch", FILTER_KIND_NOTCH}};
  for (const auto& f : kFilters)
    if (effect == f.name) {
      FilterRun(f.kind, nCh, in, out);
      return true;
    }
  if (effect == "equalizer") {
    EQUALIZERSETTINGS s;
    for (int k = 0; k < 10; ++k) s.nBand[k] = SHORT(k % 2 ? 3 : -3);
    CEqualizerEngine eq;
    eq.Init(s, Format(44100, nCh));
    RunFrames(eq, CEqualizerEngine::BLOCK_FRAMES, in, out, nCh);
    return true;
  }
  if (effect == "dehum") {
    CNotchBank bank(Format(44100, nCh), 8, 50, 10.0);
    bank.SetHarmonicSet(CNotchBank::HARMONICS_ALL);
    bank.Design();
    struct CBankFrames {
      CNotchBank& bank;
      int nCh;
      void ProcessFrames(const int16_t* pIn, int16_t* pOut, int n) { bank.Process(pIn, n * 2 * nCh, pOut); }
    } b{bank, nCh};
    RunFrames(b, 1024, in, out, nCh);
    return true;
  }
  int src = 0, dst = 0;
  if (std::sscanf(effect.c_str(), "rate:%d:%d", &src, &dst) == 2) {
    out.reserve(size_t(double(in.size()) * dst / src) + 64);
    CArrayIO io(in, out, src, nCh);
    CResampler r(src, dst, 8, nCh == 2);
    r.m_nEndFrame = INT_MAX;
    r.Run(io, nullptr);
    return true;
  }
  if (std::sscanf(effect.c_str(), "cd:%d", &src) == 1) {
    out.reserve(size_t(double(in.size()) * 2 * 44100 / src) + 64);
    CArrayIO io(in, out, src, nCh);
    io.m_nOutChannels = 2;
    CCDFormatResampler r(src, 8, CD_INVERT_NONE, nCh == 2);
    r.m_nEndFrame = int(in.size() / size_t(nCh));
    r.Run(io, nullptr);
    return true;
  }
  return false;
}

int RunMode(int argc, char** argv)
{
  if (argc != 6 && argc != 7) return 2;
  const std::string effect = argv[2];
  const int nRepeats = argc == 7 ? std::max(1, std::atoi(argv[6])) : 1;
  const int nCh = std::atoi(argv[3]) == 2 ? 2 : 1;
  std::vector<int16_t> in = ReadRaw(argv[4]);
  in.resize(in.size() / size_t(nCh) * size_t(nCh));
  CDenormalGuard guard;
  std::vector<int16_t> out;
  double best = 1e30;
  for (int run = 0; run < 3; ++run) {
    double sum = 0;
    for (int r = 0; r < nRepeats; ++r) {
      out.clear();
      const double t0 = SelfCpu();
      if (!RunEffect(effect, nCh, in, out)) {
        std::fprintf(stderr, "unknown effect %s\n", effect.c_str());
        return 2;
      }
      sum += SelfCpu() - t0;
    }
    best = std::min(best, sum);
  }
  WriteRaw(argv[5], out);
  std::printf("%.6f\n", best);
  return 0;
}

int CpuMode(int argc, char** argv)
{
  if (argc < 3) return 2;
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  rusage u;
  if (pid < 0 || wait4(pid, &status, 0, &u) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "dsp_compare: %s failed\n", argv[2]);
    return 1;
  }
  std::printf("%.6f\n", CpuSeconds(u));
  return 0;
}

// The test signals, at amplitude 0.5 of full scale. The sweep rises linearly from 20 Hz to
// 0.98 of the source's Nyquist frequency. The stop-band signal is a sum of sines at random
// frequencies and phases: for a rate that falls, in the band the converter must remove
// (between the two Nyquist frequencies); for a rate that rises, below the source's Nyquist
// frequency (its images lie above it).
const double kAmplitude = 16384.0;

double SweepFrequency(double t, double dSeconds, int nSrc)
{
  const double f1 = 20.0, f2 = 0.98 * nSrc / 2.0;
  return f1 + (f2 - f1) * t / dSeconds;
}

void StopBand(int nSrc, int nDst, double& lo, double& hi)
{
  if (nDst < nSrc) {
    lo = 1.02 * nDst / 2.0;
    hi = 0.98 * nSrc / 2.0;
  } else {
    lo = 20.0;
    hi = 0.98 * nSrc / 2.0;
  }
}

int SignalMode(int argc, char** argv)
{
  if (argc != 7) return 2;
  const std::string kind = argv[2];
  const int src = std::atoi(argv[3]), dst = std::atoi(argv[4]);
  const double seconds = std::atof(argv[5]);
  const int frames = int(seconds * src);
  std::vector<int16_t> v(static_cast<size_t>(frames));
  if (kind == "sweep") {
    const double f1 = 20.0, f2 = SweepFrequency(seconds, seconds, src);
    for (int i = 0; i < frames; ++i) {
      const double t = double(i) / src;
      v[size_t(i)] =
        int16_t(std::lround(kAmplitude * std::sin(2 * kPi * (f1 * t + (f2 - f1) * t * t / (2 * seconds)))));
    }
  } else {
    double lo, hi;
    StopBand(src, dst, lo, hi);
    const int tones = 64;
    std::vector<double> acc(size_t(frames), 0.0);
    uint32_t s = 2024;
    auto rnd = [&] {
      s = s * 1664525u + 1013904223u;
      return double(s >> 8) / double(1 << 24);
    };
    for (int k = 0; k < tones; ++k) {
      const double f = lo + (hi - lo) * rnd(), ph = 2 * kPi * rnd();
      for (int i = 0; i < frames; ++i) acc[size_t(i)] += std::sin(2 * kPi * f * i / src + ph);
    }
    const double scale = kAmplitude / std::sqrt(tones / 2.0) / 2.0;  // rms a quarter of full scale
    for (int i = 0; i < frames; ++i)
      v[size_t(i)] = int16_t(std::lround(std::clamp(acc[size_t(i)] * scale, -32768.0, 32767.0)));
  }
  WriteRaw(argv[6], v);
  return 0;
}

// Power spectra of 2048-point frames under a four-term Blackman-Harris window.
class CAnalyser {
 public:
  enum { N = 2048 };
  CAnalyser() : m_fft(N, m_buf.data())
  {
    for (int i = 0; i < N; ++i) {
      const double a = 2 * kPi * i / double(N);
      m_window[size_t(i)] =
        0.35875 - 0.48829 * std::cos(a) + 0.14128 * std::cos(2 * a) - 0.01168 * std::cos(3 * a);
      m_fGain += m_window[size_t(i)];
    }
  }
  // Power of each bin 0 .. N/2, scaled so that a full-scale sine's peak is 1.
  void Spectrum(const int16_t* p, std::vector<double>& power)
  {
    for (int i = 0; i < N; ++i) m_buf[size_t(i) + 1] = float(p[i] * m_window[size_t(i)]);
    m_fft.Forward(nullptr);
    power.assign(N / 2 + 1, 0.0);
    const double g = 2.0 / (m_fGain * kAmplitude);
    for (int k = 0; k <= N / 2; ++k) {
      const double re = m_buf[size_t(k) + 1], im = (k == 0 || k == N / 2) ? 0.0 : m_buf[size_t(N - k) + 1];
      power[size_t(k)] = (re * re + im * im) * g * g;
    }
  }

 private:
  std::vector<float> m_buf = std::vector<float>(N + 1);
  std::vector<double> m_window = std::vector<double>(N);
  double m_fGain = 0;
  CRealFFT m_fft;
};

double Db(double p)
{
  return 10.0 * std::log10(std::max(p, 1e-30));
}

int QualityMode(int argc, char** argv)
{
  if (argc != 6) return 2;
  const std::string kind = argv[2];
  const int src = std::atoi(argv[3]), dst = std::atoi(argv[4]);
  const std::vector<int16_t> y = ReadRaw(argv[5]);
  CAnalyser a;
  const int N = CAnalyser::N;
  const double binHz = double(dst) / N;
  const double nyqLow = std::min(src, dst) / 2.0;
  std::vector<double> p;
  if (kind == "sweep") {
    // Per frame: the level of the sweep (its bins) against the input, and the strongest other
    // bin against the sweep's input level.
    const double seconds = double(y.size()) / dst;
    double sag = 0.0, spur = -300.0;
    for (size_t at = 0; at + N <= y.size(); at += N / 2) {
      const double t = (double(at) + N / 2) / dst;
      if (t < 0.2 || t > seconds - 0.2) continue;  // clear of the converters' start and end
      const double f = SweepFrequency(t, double(y.size()) / dst, src);
      a.Spectrum(y.data() + at, p);
      const int centre = int(std::lround(f / binHz)), guard = 12;
      double carrier = 0.0, other = 0.0;
      for (int k = 3; k <= N / 2; ++k) {
        if (f < nyqLow && std::abs(k - centre) <= guard)
          carrier += p[size_t(k)];
        else
          other = std::max(other, p[size_t(k)]);
      }
      // The carrier's power over the window's bins sums to its peak times 1.976 (its
      // equivalent noise bandwidth).
      if (f < 0.9 * nyqLow) sag = std::min(sag, Db(carrier / 1.976));
      spur = std::max(spur, Db(other));
    }
    std::printf("%.2f %.1f\n", sag, spur);
  } else {
    // Stop-band power of the output against the input's: above the source's Nyquist frequency
    // for a rise (images), everywhere for a fall (aliases).
    double lo, hi;
    StopBand(src, dst, lo, hi);
    const double inPower = 0.5;  // the tones' peak powers, a sine of the signal amplitude being 1
    double sum = 0.0;
    int frames = 0;
    for (size_t at = size_t(dst / 5); at + N <= y.size() - size_t(dst / 5); at += N) {
      a.Spectrum(y.data() + at, p);
      const int k0 = dst > src ? int(std::ceil(src / 2.0 / binHz)) : 1;
      for (int k = k0; k <= N / 2; ++k) sum += p[size_t(k)] / 1.976;
      ++frames;
    }
    std::printf("%.1f\n", Db(frames ? sum / frames / inPower : 0.0));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv)
{
  const std::string mode = argc > 1 ? argv[1] : "";
  int rc = 2;
  if (mode == "run")
    rc = RunMode(argc, argv);
  else if (mode == "cpu")
    rc = CpuMode(argc, argv);
  else if (mode == "signal")
    rc = SignalMode(argc, argv);
  else if (mode == "quality")
    rc = QualityMode(argc, argv);
  if (rc == 2) std::fprintf(stderr, "usage: see the head of bench/dsp/DspCompare.cpp\n");
  return rc;
}
