// Throughput of the DeClick engines on the per-channel core, in seconds of
// 44.1 kHz audio per CPU second: music-like material with one click a second,
// and the material of make_clicks (clicks of 1 to 30 samples, about 34 a
// second) with the default parameters.

#include "RestoreSignals.h"
#include "restoration/MemoryRestoreIO.h"
#include "restoration/ReTouchEngine.h"
#include "restoration/StereoEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <random>
#include <vector>

namespace {

const int kRate = 44100;
const int kSeconds = 20;

std::vector<SHORT> Material(int nFrames, unsigned seed)
{
  std::mt19937 rng(seed);
  std::normal_distribution<double> gauss(0.0, 1.0);
  const double freq[5] = {220.0, 330.0, 495.0, 880.0, 1320.0};
  const double amp[5] = {3000.0, 2000.0, 1400.0, 900.0, 500.0};
  std::vector<SHORT> out(nFrames);
  double bed = 0.0;
  for (int n = 0; n < nFrames; n++) {
    const double t = (double)n / kRate;
    double s = 0.0;
    for (int k = 0; k < 5; k++)
      s +=
        amp[k] * (0.75 + 0.25 * std::sin(2 * M_PI * (0.5 + k * 0.6) * t)) * std::sin(2 * M_PI * freq[k] * t);
    bed = 0.9 * bed + 40.0 * gauss(rng);
    s += bed + 4.0 * gauss(rng);
    if (n % kRate == kRate / 2) s += 3000.0 * (rng() & 1 ? 1 : -1);
    out[n] = (SHORT)std::lround(std::max(-32767.0, std::min(32767.0, s)));
  }
  return out;
}

// The engine's I/O with the written blocks dropped: the benchmark measures the
// engine, not the growth of output arrays.
class CSinkRestoreIO : public CMemoryRestoreIO {
 public:
  using CMemoryRestoreIO::CMemoryRestoreIO;
  int WriteAudio(ERestoreStream, const SHORT*, int nFrames) override { return nFrames; }
  int WriteMarks(const BYTE*, int nCount) override { return nCount; }
};

// The material of make_clicks with its default seed.
std::vector<SHORT> DenseClicks(int nFrames)
{
  std::vector<double> x = restore_test::MusicLike(nFrames, 7);
  restore_test::PlantClicks(x, 8, 30);
  return restore_test::ToSamples(x);
}

void Run(benchmark::State& state, int nChannels, BOOL bPostFilter, BOOL bPulses = TRUE, BOOL bDense = FALSE)
{
  const int nFrames = kRate * kSeconds;
  const std::vector<SHORT> left = bDense ? DenseClicks(nFrames) : Material(nFrames, 1);
  std::vector<SHORT> source = left;
  if (nChannels == 2) {
    // The dense material's right channel is its left one half a run later.
    std::vector<SHORT> right;
    if (bDense)
      std::rotate_copy(left.begin(), left.begin() + nFrames / 2, left.end(), std::back_inserter(right));
    else
      right = Material(nFrames, 2);
    source.clear();
    for (int n = 0; n < nFrames; n++) {
      source.push_back(left[n]);
      source.push_back(right[n]);
    }
  }
  CDeClickParams params;
  params.m_bPostFilterOff = bPostFilter ? 0 : 1;
  params.m_bSpeechMusic = bPulses ? 1 : 0;
  CSinkRestoreIO io(nChannels, kRate);
  io.m_source = source;
  for (auto _ : state) {
    CDeClickEngine mono;
    CDeClickStereoEngine pair;
    if (const char* pszIsa = std::getenv("ORVA_BENCH_ISA")) {
      // A lower build of the steady state: 0 generic, 1 AVX2, 2 AVX-512.
      const int nIsa = std::atoi(pszIsa);
      mono.GetCore().m_nIsa = nIsa;
      pair.GetChannel(0)->GetCore().m_nIsa = pair.GetChannel(1)->GetCore().m_nIsa = nIsa;
    }
    CRestoreEngine& engine = nChannels == 1 ? (CRestoreEngine&)mono : (CRestoreEngine&)pair;
    engine.SetIO(&io);
    const int nResult = engine.Run(&params, nullptr, "in.wav", "out.wav", "out.det");
    benchmark::DoNotOptimize(nResult);
  }
  // Seconds of audio (per channel) restored per CPU second.
  state.counters["audio_s_per_cpu_s"] =
    benchmark::Counter((double)kSeconds * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_DeClickMono(benchmark::State& state)
{
  Run(state, 1, FALSE);
}
void BM_DeClickMonoPostFilter(benchmark::State& state)
{
  Run(state, 1, TRUE);
}
void BM_DeClickMonoNoPulses(benchmark::State& state)
{
  Run(state, 1, FALSE, FALSE);
}
void BM_DeClickStereo(benchmark::State& state)
{
  Run(state, 2, FALSE);
}
void BM_DeClickMonoDenseClicks(benchmark::State& state)
{
  Run(state, 1, TRUE, TRUE, TRUE);
}
void BM_DeClickStereoDenseClicks(benchmark::State& state)
{
  Run(state, 2, TRUE, TRUE, TRUE);
}

// ReTouch of the music-like material with 100 runs of 60 to 300 samples
// marked by hand, each over a decaying disturbance.
void BM_ReTouchMarkedRuns(benchmark::State& state)
{
  const int nFrames = kRate * kSeconds, nRuns = 100;
  std::vector<SHORT> source = Material(nFrames, 1);
  CSinkRestoreIO io(1, kRate);
  io.m_detection.assign(nFrames, 0);
  std::mt19937 rng(5);
  for (int k = 0; k < nRuns; k++) {
    const int at = (k + 1) * (nFrames / (nRuns + 1)), nLength = 60 + (int)(rng() % 241);
    for (int t = 0; t < nLength; t++) {
      const double v = source[at + t] + ((rng() % 4) ? 6000.0 : -6000.0) * std::exp(-3.0 * t / nLength);
      source[at + t] = (SHORT)std::clamp(v, -32767.0, 32767.0);
      io.m_detection[at + t] = 0x02;
    }
  }
  io.m_source = source;
  io.m_bDetectionExists = TRUE;
  CDeClickParams params;
  params.m_bDetectAnew = 0;
  for (auto _ : state) {
    CReTouchEngine engine;
    engine.SetIO(&io);
    const int nResult = engine.Run(&params, nullptr, "in.wav", "out.wav", "in.det");
    benchmark::DoNotOptimize(nResult);
  }
  state.counters["audio_s_per_cpu_s"] =
    benchmark::Counter((double)kSeconds * state.iterations(), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_DeClickMono)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeClickMonoPostFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeClickMonoNoPulses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeClickStereo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeClickMonoDenseClicks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeClickStereoDenseClicks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReTouchMarkedRuns)->Unit(benchmark::kMillisecond);
