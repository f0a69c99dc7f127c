// Linear phase at the ends of a file: a sine in a filter's pass band comes out of every two-pass
// run (the Toolbox filters, the filter builder's filter step, the equalizer, DeHum and the notch)
// with its first and last 10 ms as close to the source as its steady state, with no step from
// silence at the start and no fade at the end.
#include "ProcessingTestSupport.h"

#include "core/WaveFile.h"
#include "dialogs/filters/EqualizerRun.h"
#include "dialogs/filters/FilterRun.h"
#include "dialogs/restore/DeHumRun.h"
#include "dsp/NotchBank.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

const int kEdgeRate = 44100;

std::vector<SHORT> Samples(const std::string& path)
{
  const std::vector<uint8_t> d = DataOf(path);
  std::vector<SHORT> s(d.size() / 2);
  for (size_t i = 0; i < s.size(); ++i) s[i] = SHORT(d[2 * i] | (d[2 * i + 1] << 8));
  return s;
}

// The largest difference from the source over frames [a, b).
int LargestError(const std::vector<SHORT>& in, const std::vector<SHORT>& out, size_t a, size_t b)
{
  int n = 0;
  for (size_t i = a; i < b; ++i) n = std::max(n, std::abs(int(out[i]) - int(in[i])));
  return n;
}

}  // namespace

TEST_F(ProcessingTest, LinearPhaseRunsEndAsTheyRunInTheMiddle)
{
  // 5 s of 1 kHz at -20 dBFS, starting off its zero.
  const int nFrames = 5 * kEdgeRate;
  std::vector<SHORT> in(static_cast<size_t>(nFrames));
  for (int i = 0; i < nFrames; ++i)
    in[size_t(i)] = SHORT(std::lround(3277 * std::sin(2 * M_PI * 1000 * i / kEdgeRate + 0.3)));
  const std::string source = Path("SINE.WAV");
  WriteWav(source, 1, 16, kEdgeRate, nFrames, [&](int f, int) { return int(in[size_t(f)]); });
  CWaveWnd* pWave = StartOn(source);
  ASSERT_NE(pWave, nullptr);

  auto filter = [&](int nType, FilterSettings s) {
    return [=](const std::string& out) {
      return ApplyFilterToWindow(pWave, nType, s, -1, -1, out.c_str()).IsDone();
    };
  };
  CNotcherParams dehum;
  dehum.m_nMultiplicity = 6;
  dehum.m_dFrequency = 60.0;
  dehum.m_dBandwidth = 10.0;
  dehum.m_nHarmonicSet = CNotchBank::HARMONICS_ODD;
  dehum.m_nLinearPhase = 1;
  struct Case {
    const char* name;
    std::function<bool(const std::string&)> run;
  } cases[] = {
    {"low-pass 2000 Hz", filter(FILTER_LOWPASS, {2000.0f, 0.0f, 1, 1})},
    {"high-pass 300 Hz", filter(FILTER_HIGHPASS, {300.0f, 0.0f, 1, 1})},
    {"band-pass 300-3000 Hz", filter(FILTER_BANDPASS, {300.0f, 3000.0f, 2, 1})},
    {"band-stop 2000-6000 Hz", filter(FILTER_BANDSTOP, {2000.0f, 6000.0f, 0, 1})},
    {"filter step, low-pass 2000 Hz",
     [&](const std::string& out) {
       CWaveFile src, dst;
       if (!src.Open(source.c_str(), 0) || !dst.Open(out.c_str(), 0x1002)) return false;
       dst.SetHeader(src.Header());
       return FilterFeedToSink(FILTER_LOWPASS, {2000.0f, 0.0f, 1, 1}, &src, &dst, nullptr) == 0;
     }},
    {"equalizer, 63 Hz and 16 kHz cut",
     [&](const std::string& out) {
       int bands[10] = {};
       bands[1] = 12;
       bands[9] = 12;
       return RunEqualizer(pWave, 10, bands, 0, -1, -1, 1, out.c_str()) == EQUALIZER_DONE;
     }},
    {"DeHum 60 Hz",
     [&](const std::string& out) { return RunDeHum(pWave, dehum, -1, -1, out.c_str(), FALSE).IsDone(); }},
    {"notch 50 Hz",
     [&](const std::string& out) {
       return RunDeHumWithParams(pWave, {50.0f, 5.0f, 1}, -1, -1, out.c_str()) == 0;
     }},
  };
  const size_t n10ms = kEdgeRate / 100;
  int nCase = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = Path((std::string("OUT") + char('A' + nCase++) + ".WAV").c_str());
    ASSERT_TRUE(c.run(out));
    const std::vector<SHORT> o = Samples(out);
    ASSERT_EQ(o.size(), in.size());
    const int nSteady = LargestError(in, o, size_t(kEdgeRate), size_t(4 * kEdgeRate));
    const int nFirst = LargestError(in, o, 0, n10ms),
              nLast = LargestError(in, o, in.size() - n10ms, in.size());
    std::printf("%-34s largest error: first 10 ms %5d, steady %5d, last 10 ms %5d\n", c.name, nFirst, nSteady,
                nLast);
    EXPECT_LE(nFirst, nSteady + 2);
    EXPECT_LE(nLast, nSteady + 2);
  }
}
