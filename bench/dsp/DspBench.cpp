// Speed of the DSP primitives and engines. The engines count frames of 44.1 kHz stereo as
// items, so items_per_second / 44100 is the seconds of audio processed per second of CPU.
// No benchmark has counters of its own: the CSV output needs the same columns in every row.
#include <benchmark/benchmark.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "dsp/ComplexFFT.h"
#include "dsp/Denormals.h"
#include "dsp/EngineIO.h"
#include "dsp/EqualizerEngine.h"
#include "dsp/FilterEngine.h"
#include "dsp/NotchBank.h"
#include "dsp/RealFFT.h"
#include "dsp/Resampler.h"

#ifdef ORVA_HAVE_FFTW
#include <fftw3.h>
#endif

namespace {

// Times transforms and audio engines on generated signals with Google Benchmark. The transform
// benchmarks fill a small source once and run one transform per iteration. The filter, equalizer
// and notch benchmarks set their engine up outside the loop and push one second of stereo through
// it in blocks, then SetRealtime turns the iterations into frames. The resampler instead pulls and
// pushes its data through CBenchIO, and both objects are built anew in each iteration.
const int kRate = 44100;

// Interleaved samples: i / nChannels is the frame number, so the channels of a frame share the
// tones and differ in the noise. The peaks add up to 8000 + 3000 + 2000 = 13000 at most, so the
// cast to int16_t cannot overflow. The fixed seed gives the same signal on each run.
std::vector<int16_t> Audio(int nFrames, int nChannels)
{
  std::vector<int16_t> v(size_t(nFrames) * nChannels);
  uint32_t s = 12345;
  for (size_t i = 0; i < v.size(); ++i) {
    s = s * 1664525u + 1013904223u;
    const double t = double(i / nChannels) / kRate;
    v[i] = int16_t(8000 * std::sin(2 * 3.141592653589793 * 440 * t) +
                   3000 * std::sin(2 * 3.141592653589793 * 50 * t) + int((s >> 16) % 4001) - 2000);
  }
  return v;
}

// 16-bit PCM, two bytes a sample: 44100 Hz stereo gives 4 bytes a frame and 176400 bytes a second.
WAVEFORMATEX Format(int nRate, int nChannels)
{
  WAVEFORMATEX f = {
    WAVE_FORMAT_PCM, WORD(nChannels), DWORD(nRate), DWORD(nRate * 2 * nChannels), WORD(2 * nChannels), 16, 0};
  return f;
}

// Items are counted at kRate whatever rate the engine works at: 10 iterations of one second make
// 441000 items. Call it after the loop, when the iteration count is final.
void SetRealtime(benchmark::State& state, double dSecondsPerIteration)
{
  state.SetItemsProcessed(int64_t(double(state.iterations()) * dSecondsPerIteration * kRate));
}

// In place, so each iteration also copies the frame in (FFTW's r2c below is out of place).
void BM_RealFFT(benchmark::State& state)
{
  CDenormalGuard guard;
  const int n = int(state.range(0));
  // The samples lie at 1 .. n, hence the extra element: 129 floats for n = 128.
  std::vector<float> buf(size_t(n) + 1), src(size_t(n) + 1);
  for (int i = 1; i <= n; ++i) src[size_t(i)] = float(std::sin(i * 0.37) * 1000);
  // The transform gets its buffer here and Forward works on it, so buf must not be resized while
  // fft is in use.
  CRealFFT fft(n, buf.data());
  for (auto _ : state) {
    std::memcpy(buf.data(), src.data(), sizeof(float) * buf.size());
    fft.Forward(nullptr);
    benchmark::DoNotOptimize(buf.data());
  }
}
BENCHMARK(BM_RealFFT)->RangeMultiplier(2)->Range(128, 2048);

// Complex input, as FFTW's complex transform below (which is out of place and unscaled;
// TransformComplex also divides by n).
void BM_ComplexFFT(benchmark::State& state)
{
  CDenormalGuard guard;
  const int n = int(state.range(0));
  std::vector<FFTCOMPLEX> src(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    src[size_t(i)] = FFTCOMPLEX{float(std::sin(i * 0.37) * 1000), float(std::cos(i * 0.11) * 700)};
  CComplexFFT fft;
  fft.SetSize(n, 0);
  for (auto _ : state) {
    fft.TransformComplex(src.data());
    benchmark::DoNotOptimize(fft.GetResult());
  }
}
BENCHMARK(BM_ComplexFFT)->RangeMultiplier(2)->Range(128, 2048);

// Real 16-bit frames through the complex transform, as the spectrum job uses it.
void BM_ComplexFFTShort(benchmark::State& state)
{
  CDenormalGuard guard;
  const int n = int(state.range(0));
  std::vector<SHORT> src(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) src[size_t(i)] = SHORT(std::sin(i * 0.37) * 1000);
  CComplexFFT fft;
  fft.SetSize(n, 0);
  for (auto _ : state) {
    fft.TransformShort(src.data());
    benchmark::DoNotOptimize(fft.GetResult());
  }
}
BENCHMARK(BM_ComplexFFTShort)->RangeMultiplier(2)->Range(128, 2048);

#ifdef ORVA_HAVE_FFTW
// FFTW's real-to-complex transform, out of place, planned with FFTW_MEASURE.
void BM_FFTW_R2C(benchmark::State& state)
{
  const int n = int(state.range(0));
  float* in = fftwf_alloc_real(size_t(n));
  // A real input of n samples has n / 2 + 1 distinct bins, 65 for n = 128.
  fftwf_complex* out = fftwf_alloc_complex(size_t(n / 2 + 1));
  fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
  // Filled after planning, because FFTW_MEASURE overwrites the arrays. An out-of-place r2c plan
  // keeps its input, so one fill serves all iterations.
  for (int i = 0; i < n; ++i) in[i] = float(std::sin(i * 0.37) * 1000);
  for (auto _ : state) {
    fftwf_execute(plan);
    benchmark::DoNotOptimize(out);
  }
  fftwf_destroy_plan(plan);
  fftwf_free(in);
  fftwf_free(out);
}
BENCHMARK(BM_FFTW_R2C)->RangeMultiplier(2)->Range(128, 2048);

// FFTW's complex transform, out of place, planned with FFTW_MEASURE.
void BM_FFTW_C2C(benchmark::State& state)
{
  const int n = int(state.range(0));
  fftwf_complex* in = fftwf_alloc_complex(size_t(n));
  fftwf_complex* out = fftwf_alloc_complex(size_t(n));
  fftwf_plan plan = fftwf_plan_dft_1d(n, in, out, FFTW_FORWARD, FFTW_MEASURE);
  // As above, planning with FFTW_MEASURE would destroy an input written earlier.
  for (int i = 0; i < n; ++i) {
    in[i][0] = float(std::sin(i * 0.37) * 1000);
    in[i][1] = float(std::cos(i * 0.11) * 700);
  }
  for (auto _ : state) {
    fftwf_execute(plan);
    benchmark::DoNotOptimize(out);
  }
  fftwf_destroy_plan(plan);
  fftwf_free(in);
  fftwf_free(out);
}
BENCHMARK(BM_FFTW_C2C)->RangeMultiplier(2)->Range(128, 2048);
#endif

void BM_FilterPass(benchmark::State& state)
{
  CDenormalGuard guard;
  const int kind = int(state.range(0)), option = int(state.range(1));
  const auto in = Audio(kRate, 2);
  std::vector<int16_t> out(in.size());
  BYTE params[16] = {};
  const float f = 1000.0f, lo = 300.0f, hi = 3000.0f;
  // The parameter block depends on the kind: the band filters take two edge frequencies and then
  // the option at byte 8, the others one frequency and the option at byte 4.
  if (kind == FILTER_KIND_BANDPASS || kind == FILTER_KIND_BANDSTOP) {
    std::memcpy(params, &lo, 4);
    std::memcpy(params + 4, &hi, 4);
    std::memcpy(params + 8, &option, 4);
  } else {
    std::memcpy(params, &f, 4);
    std::memcpy(params + 4, &option, 4);
  }
  CFilterEngine e;
  e.SetKind(kind);
  e.Start(params, Format(kRate, 2));
  for (auto _ : state) {
    for (int done = 0; done < kRate; done += CFilterEngine::BLOCK_FRAMES) {
      const int n = std::min(int(CFilterEngine::BLOCK_FRAMES), kRate - done);
      // Offsets are in samples, two per frame, while n counts frames.
      e.ProcessFrames(in.data() + 2 * done, out.data() + 2 * done, n);
    }
    benchmark::DoNotOptimize(out.data());
  }
  SetRealtime(state, 1.0);
}
BENCHMARK(BM_FilterPass)
  ->ArgNames({"kind", "option"})
  ->Args({FILTER_KIND_LOWPASS, 0})
  ->Args({FILTER_KIND_LOWPASS, 2})
  ->Args({FILTER_KIND_HIGHPASS, 0})
  ->Args({FILTER_KIND_BANDPASS, 0})
  ->Args({FILTER_KIND_NOTCH, 3})
  ->Args({FILTER_KIND_BANDSTOP, 0});

void BM_Equalizer(benchmark::State& state)
{
  CDenormalGuard guard;
  const auto in = Audio(kRate, 2);
  std::vector<int16_t> out(in.size());
  EQUALIZERSETTINGS s;
  // The ten bands cycle through -1, 0 and 1, starting and ending at -1, so negative, zero and
  // positive settings are all run.
  for (int k = 0; k < 10; ++k) s.nBand[k] = SHORT(k % 3 - 1);
  CEqualizerEngine eq;
  eq.Init(s, Format(kRate, 2));
  for (auto _ : state) {
    for (int done = 0; done < kRate; done += CEqualizerEngine::BLOCK_FRAMES) {
      const int n = std::min(int(CEqualizerEngine::BLOCK_FRAMES), kRate - done);
      eq.ProcessFrames(in.data() + 2 * done, out.data() + 2 * done, n);
    }
    benchmark::DoNotOptimize(out.data());
  }
  SetRealtime(state, 1.0);
}
BENCHMARK(BM_Equalizer);

void BM_NotchBank(benchmark::State& state)
{
  CDenormalGuard guard;
  const auto in = Audio(kRate, 2);
  std::vector<int16_t> out(in.size());
  CNotchBank bank(Format(kRate, 2), UINT(state.range(0)), 50, 10.0);
  bank.SetHarmonicSet(CNotchBank::HARMONICS_ALL);
  bank.Design();
  for (auto _ : state) {
    for (int done = 0; done < kRate; done += 1024) {
      const int n = std::min(1024, kRate - done);
      // Process takes its length in bytes, 4 per stereo frame. 44100 frames make 43 blocks of 1024
      // and a last one of 68 frames, or 272 bytes.
      bank.Process(in.data() + 2 * done, 4 * n, out.data() + 2 * done);
    }
    benchmark::DoNotOptimize(out.data());
  }
  SetRealtime(state, 1.0);
}
BENCHMARK(BM_NotchBank)->Arg(1)->Arg(8);

// Stereo source and sink in memory. Positions count samples, whereas Read and Write count frames,
// so each frame moves a position by 2 and copies 4 bytes.
class CBenchIO : public CEngineIO {
 public:
  explicit CBenchIO(const std::vector<int16_t>& in, int nRate) : m_in(in), m_nRate(nRate)
  {
    // Room for four times the input; the steepest rise registered below, 22050 to 44100, needs
    // about twice.
    m_out.resize(in.size() * 4);
  }
  int Read(void* p, int n) override
  {
    // Frames left; at the end of the input this is 0, so Read copies nothing and returns 0.
    const int left = int((m_in.size() - m_pos) / 2);
    n = std::min(n, left);
    std::memcpy(p, m_in.data() + m_pos, size_t(n) * 4);
    m_pos += size_t(n) * 2;
    return n;
  }
  int Write(const void* p, int n) override
  {
    // A block that would pass the end goes to the start instead, so Write never allocates. A
    // single block must fit in m_out.
    if (m_outPos + size_t(n) * 2 > m_out.size()) m_outPos = 0;
    std::memcpy(m_out.data() + m_outPos, p, size_t(n) * 4);
    m_outPos += size_t(n) * 2;
    return n;
  }
  void GetInputFormat(WAVEFORMATEX& f) override { f = Format(m_nRate, 2); }
  // Only a reference: the caller's vector must outlive this object.
  const std::vector<int16_t>& m_in;
  int m_nRate;
  std::vector<int16_t> m_out;
  size_t m_pos = 0, m_outPos = 0;
};

void BM_Resampler(benchmark::State& state)
{
  CDenormalGuard guard;
  const int src = int(state.range(0)), dst = int(state.range(1)), order = int(state.range(2));
  // One second at the source rate, which is why one iteration counts as 1.0 second below.
  const auto in = Audio(src, 2);
  for (auto _ : state) {
    // A fresh reader starts at the first frame again; one already read to its end would supply
    // nothing. Construction, with the allocation of m_out, is therefore part of the measured time.
    CBenchIO io(in, src);
    CResampler r(src, dst, order, TRUE);
    // Far beyond the input's 48000 frames at most, so the end frame does not cut the run short.
    r.m_nEndFrame = INT_MAX;
    r.Run(io, nullptr);
    benchmark::DoNotOptimize(io.m_out.data());
  }
  SetRealtime(state, 1.0);
}
BENCHMARK(BM_Resampler)
  ->ArgNames({"src", "dst", "order"})
  ->Args({44100, 48000, 8})
  ->Args({48000, 44100, 8})
  ->Args({44100, 48000, 4})
  ->Args({22050, 44100, 8})
  ->Args({44100, 22050, 8});

}  // namespace
