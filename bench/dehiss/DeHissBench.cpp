// Throughput of the DeHiss/DeNoise engine on memory: seconds of audio per CPU second
// ("audio_s_per_cpu_s"), mono and stereo, 44100 Hz, default parameters.
#include <benchmark/benchmark.h>

#include <cmath>

#include "DeHissTestSupport.h"
#include "restoration/DeHissEngine.h"
#include "restoration/MemoryDeHissIO.h"
#include "restoration/MemoryWaveView.h"
#include "restoration/NoisePrint.h"
#include "restoration/NoisePrintEstimate.h"

using namespace dehisstest;

namespace {

const int kRate = 44100;

struct CQuiet : CDeHissProgress {
  void ErrorMessage(UINT) override {}
};

std::vector<SHORT> Material(int frames, int channels)
{
  // Samples are interleaved, so the noise vector holds frames times channels values and each one
  // gets its own noise.
  std::vector<double> x = WhiteNoise(frames * channels, 100.0, 1);
  // Channel c carries a tone at 440 + 110c Hz, so a stereo run gets 440 and 550 Hz and its
  // channels differ.
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      x[size_t(i * channels + c)] += 6000 * std::sin(2 * kPi * (440.0 + 110 * c) * i / kRate);
  return ToShort(x);
}

void Run(benchmark::State& state, bool bDeNoise)
{
  const int channels = int(state.range(0)), frameSize = int(state.range(1));
  const int seconds = 30, frames = seconds * kRate;
  const std::vector<SHORT> src = Material(frames, channels);
  if (bDeNoise) {
    CMemoryWaveView view(channels, kRate, 16);
    view.SetFrames16(src);
    view.m_nBlockStart = 0;
    // The last frame is inclusive: 0 to 88199 is two seconds. The tone is in this stretch too.
    view.m_nBlockEnd = 2 * kRate - 1;
    CQuiet quiet;
    // Taken once before the loop, so its cost stays out of the timing.
    TakeNoisePrint(view, quiet);
  }
  for (auto _ : state) {
    CMemoryDeHissIO io(channels, kRate, 16);
    io.SetSource16(src);
    // Reserved up front so that appending up to the source's size does not reallocate.
    io.m_result.reserve(io.m_source.size());
    CDeHissParams p;
    p.m_nStart = 0;
    // Counted in frames, not samples: 1323000 for mono and stereo alike.
    p.m_nEnd = frames;
    p.m_nFrameSize = frameSize;
    p.m_bDeNoise = bDeNoise;
    p.m_nHissColour = 0;
    p.m_fStrength = bDeNoise ? 20.0f : 5.0f;
    CDeHissEngine engine(io, &p);
    engine.Process(nullptr);
    benchmark::DoNotOptimize(io.m_result.data());
  }
  // kIsRate divides by the CPU time: ten iterations in 6 s give 300 / 6 = 50.
  state.counters["audio_s_per_cpu_s"] =
    benchmark::Counter(double(seconds) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_DeHiss(benchmark::State& state)
{
  Run(state, false);
}
void BM_DeNoise(benchmark::State& state)
{
  Run(state, true);
}

}  // namespace

// The pairs are channels and frame size; process CPU time also counts any worker threads.
BENCHMARK(BM_DeHiss)
  ->Args({1, 2})
  ->Args({2, 2})
  ->Args({1, 0})
  ->Args({1, 4})
  ->Unit(benchmark::kMillisecond)
  ->MeasureProcessCPUTime();
BENCHMARK(BM_DeNoise)->Args({1, 2})->Args({2, 2})->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
