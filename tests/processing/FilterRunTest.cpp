// The Toolbox filter runs: over the whole file and over a selection (the rest of the output the
// unchanged copy of the source), in one pass and in linear phase, for block-edge lengths and 8-bit
// stereo, equal to the filter run over the samples in memory; sines through the low-pass and the
// high-pass against the analytic Butterworth response; and the feed-to-sink form with its stop.
#include "FilterTestSupport.h"
#include "ProcessingTestSupport.h"

#include "core/WaveFile.h"
#include "dialogs/filters/FilterRun.h"
#include "dsp/FilterEngine.h"
#include "processors/FilterParams.h"

#include <algorithm>
#include <cmath>

namespace {

// Power gain of the design at normalised frequency w for a cutoff wc (bilinear Butterworth of order n).
double ButterworthGain(BOOL bLowPass, int nOrder, double w, double wc)
{
  const double r = std::tan(w / 2) / std::tan(wc / 2);
  const double q = std::pow(bLowPass ? r : 1.0 / r, 2.0 * nOrder);
  return 1.0 / (1.0 + q);
}

}  // namespace

class FilterRunTest : public ProcessingTest {
 protected:
  // The file in a window of the program (started with the first).
  CWaveWnd* Open(const std::string& path)
  {
    if (!m_bStarted) {
      m_bStarted = TRUE;
      return StartOn(path);
    }
    return dynamic_cast<CWaveWnd*>(Frame()->OpenFile(path.c_str(), FALSE));
  }
  BOOL m_bStarted = FALSE;
};

TEST_F(FilterRunTest, FilterRunsEqualTheFilterInMemoryInsideAndTheSourceOutside)
{
  struct Case {
    int nType;
    FilterSettings s;
    int nFrames, nChannels, nBits;
    int a, e;  // selection, -1 for none
  } cases[] = {
    {FILTER_LOWPASS, {1000.0f, 0.0f, 0, 0}, 8191, 1, 16, -1, -1},
    {FILTER_HIGHPASS, {700.0f, 0.0f, 1, 1}, 8192, 2, 16, -1, -1},
    {FILTER_BANDPASS, {300.0f, 3000.0f, 2, 1}, 3 * 8192 + 5, 2, 16, -1, -1},
    {FILTER_BANDSTOP, {500.0f, 2000.0f, 0, 0}, 3 * 8192 + 5, 2, 8, -1, -1},
    {FILTER_BANDSTOP, {500.0f, 2000.0f, 1, 1}, 8192, 2, 8, -1, -1},
    // Selections: inside, within the run-in of the start, within the run-out of the end.
    {FILTER_LOWPASS, {2000.0f, 0.0f, 1, 0}, 3 * 8192 + 5, 2, 16, 5000, 20000},
    {FILTER_HIGHPASS, {300.0f, 0.0f, 0, 1}, 3 * 8192 + 5, 2, 16, 5000, 20000},
    {FILTER_BANDPASS, {300.0f, 3000.0f, 0, 1}, 8191, 1, 16, 40, 3000},
    {FILTER_BANDSTOP, {500.0f, 2000.0f, 2, 1}, 3 * 8192 + 5, 2, 8, 9000, 3 * 8192 + 5 - 30},
  };
  int nCase = 0;
  for (const Case& c : cases) {
    const std::string source = Path(("take" + std::to_string(nCase) + ".wav").c_str());
    const std::string output = Path(("out" + std::to_string(nCase++) + ".wav").c_str());
    SCOPED_TRACE(testing::Message() << "type " << c.nType << " frames " << c.nFrames << " bits " << c.nBits
                                    << " linear " << c.s.nLinearPhase << " selection " << c.a);
    WriteWav(source, c.nChannels, c.nBits, 44100, c.nFrames,
             [&](int f, int ch) { return Sample(f, ch, c.nBits); });
    CWaveWnd* pWave = Open(source);
    ASSERT_NE(pWave, nullptr);
    if (c.a >= 0) pWave->SetBlock(c.e, c.a, Redraw::no);
    const CRunResult run = ApplyFilterToWindow(pWave, c.nType, c.s, -1, -1, output.c_str());
    EXPECT_TRUE(run.IsDone());
    const std::vector<uint8_t> in = DataOf(source), out = DataOf(output);
    ASSERT_EQ(in.size(), out.size());
    WAVEFORMATEX format = {
      WAVE_FORMAT_PCM, WORD(c.nChannels), 44100, 0, WORD(c.nChannels * c.nBits / 8), WORD(c.nBits), 0};
    const size_t fb = format.nBlockAlign;
    const int a = c.a >= 0 ? c.a : 0, e = c.a >= 0 ? c.e : c.nFrames - 1;
    const int nRead = c.a >= 0 ? std::max(0, a - 100) : 0;
    const int nReadEnd = c.a >= 0 && c.s.nLinearPhase ? std::min(e + 100, c.nFrames - 1) : e;
    const std::vector<uint8_t> inside(out.begin() + a * fb, out.begin() + (e + 1) * fb);
    const std::vector<uint8_t> ref = Filtered(in, format, c.nType, c.s, nRead, nReadEnd, a, e);
    EXPECT_TRUE(inside == ref);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + a * fb, in.begin()));
    EXPECT_TRUE(std::equal(out.begin() + (e + 1) * fb, out.end(), in.begin() + (e + 1) * fb));
    EXPECT_NE(inside, std::vector<uint8_t>(in.begin() + a * fb, in.begin() + (e + 1) * fb));
    // The settings of a command run are the type's last used.
    EXPECT_EQ(LastFilterSettings(c.nType).fFrequency, c.s.fFrequency);
  }
}

TEST_F(FilterRunTest, LowAndHighPassFollowTheButterworthResponse)
{
  const double kRate = 44100, kCutoff = 2000;
  struct Case {
    int nType;
    double dFrequency;
    int nAttenuation, nLinear;
  } cases[] = {
    {FILTER_LOWPASS, kCutoff, 0, 0},      {FILTER_LOWPASS, 2 * kCutoff, 0, 0},
    {FILTER_LOWPASS, 2 * kCutoff, 1, 1},  {FILTER_LOWPASS, kCutoff, 0, 1},
    {FILTER_HIGHPASS, kCutoff, 0, 0},     {FILTER_HIGHPASS, kCutoff / 2, 0, 0},
    {FILTER_HIGHPASS, kCutoff / 2, 1, 1}, {FILTER_HIGHPASS, kCutoff, 2, 1},
  };
  int nCase = 0;
  for (const Case& c : cases) {
    const std::string source = Path(("sine" + std::to_string(nCase) + ".wav").c_str());
    const std::string output = Path(("out" + std::to_string(nCase++) + ".wav").c_str());
    SCOPED_TRACE(testing::Message() << c.nType << " " << c.dFrequency << " " << c.nAttenuation << " "
                                    << c.nLinear);
    const double w = 2 * M_PI * c.dFrequency / kRate;
    WriteWav(source, 1, 16, 44100, 44100,
             [&](int f, int) { return int(std::lround(20000 * std::sin(w * f))); });
    CWaveWnd* pWave = Open(source);
    ASSERT_NE(pWave, nullptr);
    const FilterSettings s = {float(kCutoff), 0.0f, c.nAttenuation, c.nLinear};
    ASSERT_TRUE(ApplyFilterToWindow(pWave, c.nType, s, -1, -1, output.c_str()).IsDone());
    auto rms = [](const std::vector<uint8_t>& d) {
      double sum = 0;
      const int n0 = 10000, n1 = 34100;  // away from both ends
      for (int i = n0; i < n1; ++i) {
        const double v = int16_t(d[2 * i] | (d[2 * i + 1] << 8));
        sum += v * v;
      }
      return std::sqrt(sum / (n1 - n0));
    };
    const double dMeasured = 20 * std::log10(rms(DataOf(output)) / rms(DataOf(source)));
    const int nOrder = CFilterEngine::PassOrder(c.nAttenuation, c.nLinear);
    double dGain = ButterworthGain(c.nType == FILTER_LOWPASS, nOrder, w, 2 * M_PI * kCutoff / kRate);
    if (c.nLinear) dGain *= dGain;
    EXPECT_NEAR(dMeasured, 10 * std::log10(dGain), 0.3);
  }
}

TEST_F(ProcessingTest, FilterFeedToSinkRunsTheWholeSourceAndStopsWhenAsked)
{
  const std::string source = Path("take.wav"), output = Path("out.wav");
  const int nFrames = 2 * 8192 + 77;
  WriteWav(source, 2, 16, 22050, nFrames, [](int f, int c) { return Sample(f, c, 16); });
  const std::vector<uint8_t> in = DataOf(source);
  WAVEFORMATEX format = {WAVE_FORMAT_PCM, 2, 22050, 0, 4, 16, 0};
  for (int nLinear : {0, 1}) {
    const FilterSettings s = {800.0f, 0.0f, 1, nLinear};
    CWaveFile src, dst;
    ASSERT_TRUE(src.Open(source.c_str(), 0));
    ASSERT_TRUE(dst.Open(output.c_str(), 0x1002));
    dst.SetHeader(src.Header());
    std::vector<double> fractions;
    EXPECT_EQ(FilterFeedToSink(FILTER_LOWPASS, s, &src, &dst,
                               [&](double d) {
                                 fractions.push_back(d);
                                 return 0;
                               }),
              0);
    dst.Close();
    src.Close();
    EXPECT_TRUE(DataOf(output) == Filtered(in, format, FILTER_LOWPASS, s, 0, nFrames - 1, 0, nFrames - 1))
      << nLinear;
    // Up to the whole in the first pass, back down in the second.
    EXPECT_DOUBLE_EQ(*std::max_element(fractions.begin(), fractions.end()), 1.0);
    EXPECT_EQ(fractions.back(), nLinear ? 0.0 : 1.0);
  }
  // Stopped after the first block: one block written; an empty source gives an empty result.
  {
    CWaveFile src, dst;
    ASSERT_TRUE(src.Open(source.c_str(), 0));
    ASSERT_TRUE(dst.Open(output.c_str(), 0x1002));
    dst.SetHeader(src.Header());
    EXPECT_EQ(FilterFeedToSink(FILTER_HIGHPASS, {800.0f, 0.0f, 0, 0}, &src, &dst, [](double) { return 1; }),
              1);
    EXPECT_EQ(dst.GetLength(), 8192);
  }
  WriteWav(source, 1, 8, 22050, 0, [](int, int) { return 0; });
  CWaveFile src, dst;
  ASSERT_TRUE(src.Open(source.c_str(), 0));
  ASSERT_TRUE(dst.Open(output.c_str(), 0x1002));
  dst.SetHeader(src.Header());
  EXPECT_EQ(FilterFeedToSink(FILTER_BANDPASS, LastFilterSettings(FILTER_BANDPASS), &src, &dst, nullptr), 0);
  EXPECT_EQ(dst.GetLength(), 0);
}
