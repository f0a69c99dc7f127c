// The run of the engine: range plan, which frames are written, failures, cancels and port mode.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "DeHissTestSupport.h"
#include "dsp/RealFFT.h"
#include "restoration/DeHissEngine.h"
#include "restoration/MemoryDeHissIO.h"
#include "restoration/MemoryWaveView.h"
#include "restoration/NoisePrint.h"

using namespace dehisstest;

namespace {

// The first argument counts samples, not frames, so a stereo source needs frames times channels.
// The fixed default seed gives the same samples on each call with the same length.
std::vector<SHORT> Noise(int frames, uint64_t seed = 21)
{
  return ToShort(WhiteNoise(frames, 1000.0, seed));
}

CDeHissParams Range(int start, int end)
{
  CDeHissParams p;
  p.m_nStart = start;
  p.m_nEnd = end;
  return p;
}

// Energy of a signal above and below a quarter of the rate, from 1024-point spectra.
void BandEnergies(const std::vector<SHORT>& x, size_t first, size_t count, double& low, double& high)
{
  // The samples go in from index 1, and after the transform elements k and 1026 - k are squared
  // and added as one bin's energy. The loop ends at k = 512 because at 513 both indices would meet
  // on one element.
  CRealFFT fft(1024, nullptr);
  std::vector<float> buf(1026);
  low = high = 0;
  // Only whole blocks are measured: a count of 40000 gives 39 blocks, and the last 64 samples are
  // left out.
  for (size_t b = first; b + 1024 <= first + count; b += 1024) {
    for (int i = 0; i < 1024; ++i) buf[size_t(i + 1)] = x[b + size_t(i)];
    fft.Forward(buf.data());
    for (int k = 2; k <= 512; ++k) {
      const double p =
        double(buf[size_t(k)]) * buf[size_t(k)] + double(buf[size_t(1026 - k)]) * buf[size_t(1026 - k)];
      // Keep clear of the edge of the step in the reference.
      if (k < 200)
        low += p;
      else if (k > 312)
        high += p;
    }
  }
}

}  // namespace

// A refusal shows up three ways: the engine stays uninitialised, the reasons are reported through
// the IO object, and a later Process fails. The first two cases lack material on one side only; in
// the third, 3000 frames on either side are too few for both.
TEST(DeHissRun, RangesWithTooLittleMaterialAreRefused)
{
  struct Case {
    int frames, start, end;
    std::vector<UINT> errors;
  };
  const Case cases[] = {
    {100000, 1000, 3000, {IDS_DEHISS_LEFT_TOO_SHORT}},
    {100000, 95000, 97000, {IDS_DEHISS_RIGHT_TOO_SHORT}},
    {8000, 3000, 5000, {IDS_DEHISS_LEFT_TOO_SHORT, IDS_DEHISS_RIGHT_TOO_SHORT}},
  };
  for (const Case& c : cases) {
    CMemoryDeHissIO io(1, 22050, 16);
    io.SetSource16(Noise(c.frames));
    CDeHissParams p = Range(c.start, c.end);
    CDeHissEngine engine(io, &p);
    EXPECT_FALSE(engine.IsInitialised()) << c.start;
    // Comparing whole vectors also fixes the order, left before right, and rules out extra
    // messages.
    EXPECT_EQ(io.m_errors, c.errors) << c.start;
    EXPECT_FALSE(engine.Process(nullptr));
  }
}

// A range shorter than one step inside a long file writes exactly its frames.
TEST(DeHissRun, ShortRangesWriteExactlyTheirLength)
{
  struct Case {
    int length;
    char flag;
  };
  const Case cases[] = {{31, 'A'}, {200, 'B'}, {480, 'C'}};
  for (const Case& c : cases) {
    CMemoryDeHissIO io(1, 22050, 16);
    io.SetSource16(Noise(40000));
    // The end is the last frame itself here: 20000 to 20030 must give 31 frames. The result is
    // counted in bytes, two to a 16-bit mono frame.
    CDeHissParams p = Range(20000, 20000 + c.length - 1);
    CDeHissEngine engine(io, &p);
    ASSERT_TRUE(engine.IsInitialised()) << c.flag;
    EXPECT_EQ(engine.GetPlan().m_cShortFlag, c.flag);
    ASSERT_TRUE(engine.Process(nullptr));
    EXPECT_EQ(io.m_result.size() / 2, size_t(c.length)) << c.flag;
  }
}

// A recording of fewer than 33 frames processed whole is written whole.
TEST(DeHissRun, RunShorterThanTheRingWritesTheWholeRange)
{
  CMemoryDeHissIO io(1, 22050, 16);
  const std::vector<SHORT> src = Noise(6000);
  io.SetSource16(src);
  CDeHissParams p = Range(0, 6000);
  // With this strength, and carving and hiss colour off, the run should change next to nothing, so
  // the output can be compared with the source sample by sample.
  p.m_fStrength = -20.0f;
  p.m_nCarving = 0;
  p.m_nHissColour = 0;
  CDeHissEngine engine(io, &p);
  ASSERT_TRUE(engine.IsInitialised());
  EXPECT_LT(engine.GetPlan().m_nTotal, 33);
  ASSERT_TRUE(engine.Process(nullptr));
  const std::vector<SHORT> out = io.Result16();
  ASSERT_EQ(out.size(), src.size());
  int worst = 0;
  // The first 4000 samples are covered by the size check only; from there on a difference of up to
  // 2 sample steps is allowed.
  for (size_t i = 4000; i < out.size(); ++i) worst = std::max(worst, std::abs(out[i] - src[i]));
  EXPECT_LE(worst, 2);
}

TEST(DeHissRun, LookBackStartLeavesTheExistingOutputOutsideTheRange)
{
  const int frames = 60000, start = 20000, end = 40000;
  CMemoryDeHissIO io(1, 22050, 16);
  io.SetSource16(Noise(frames));
  // Filling the bytes with 0x11 makes each untouched 16-bit sample read 0x1111, which is 4369. A
  // write outside the range therefore shows up as a changed marker.
  io.m_result.assign(io.m_source.size(), 0x11);
  CDeHissParams p = Range(start, end);
  p.m_bWriteExisting = TRUE;
  CDeHissEngine engine(io, &p);
  ASSERT_TRUE(engine.IsInitialised());
  EXPECT_TRUE(engine.GetPlan().m_bLookBack);
  ASSERT_TRUE(engine.Process(nullptr));
  const std::vector<SHORT> out = io.Result16();
  ASSERT_EQ(out.size(), size_t(frames));
  const SHORT marker = 0x1111;
  for (int i = 0; i < start; ++i) ASSERT_EQ(out[size_t(i)], marker) << i;
  for (int i = end; i < frames; ++i) ASSERT_EQ(out[size_t(i)], marker) << i;
  int written = 0;
  for (int i = start; i < end; ++i) written += out[size_t(i)] != marker;
  // A processed sample may happen to equal the marker, so the count is a threshold: more than
  // 18000 of the 20000 frames must differ.
  EXPECT_GT(written, (end - start) * 9 / 10);
  EXPECT_TRUE(io.m_infos.empty());  // no timing box for runs into an existing output
}

// The write limit is far below what the range needs, so the failure comes in the middle of the
// run. Process must then return false, report one error and leave neither the progress nor the
// result open.
TEST(DeHissRun, WriteErrorClosesTheProgressAndTheResultAndReportsIt)
{
  CMemoryDeHissIO io(1, 22050, 16);
  io.SetSource16(Noise(40000));
  io.m_nWriteLimit = 10000;
  CDeHissParams p = Range(0, 40000);
  CDeHissEngine engine(io, &p);
  EXPECT_FALSE(engine.Process(nullptr));
  EXPECT_EQ(io.m_errors, std::vector<UINT>{IDS_DEHISS_DISK_FULL});
  EXPECT_EQ(io.m_nProgressOpened, 1);
  EXPECT_EQ(io.m_nProgressOpen, 0);
  EXPECT_FALSE(io.m_bResultOpen);
}

// An interrupted run still counts as a success: Process returns true, and IsInterrupted tells it
// from a full one. Cancelling at 0 percent is the edge case, where no frame is written and the
// ratio has nothing to be measured against.
TEST(DeHissRun, CancelKeepsAValidResultAndTheRatioNeverDividesByZero)
{
  for (int at : {50, 0}) {
    CMemoryDeHissIO io(1, 22050, 16);
    io.SetSource16(Noise(80000));
    io.m_nCancelAtPercent = at;
    CDeHissParams p = Range(0, 80000);
    CMemoryWaveView window(1, 22050, 16);
    p.m_pSourceWindow = &window;
    CDeHissEngine engine(io, &p);
    // Starting from -1 shows that Process sets the ratio itself, since the cancel at 0 percent
    // expects exactly 0.
    float ratio = -1;
    EXPECT_TRUE(engine.Process(&ratio));
    EXPECT_TRUE(engine.IsInterrupted());
    ASSERT_EQ(io.m_infos.size(), 1u);
    // rfind with position 0 is a prefix test; the time that follows varies from run to run.
    EXPECT_EQ(io.m_infos[0].rfind("Processing interrupted by user. Processing time for ", 0), 0u)
      << io.m_infos[0];
    EXPECT_EQ(io.m_nProgressOpen, 0);
    EXPECT_FALSE(io.m_bResultOpen);
    EXPECT_TRUE(std::isfinite(ratio));
    EXPECT_LT(io.m_result.size(), io.m_source.size());
    if (at == 0) {
      EXPECT_EQ(engine.GetFramesWritten(), 0);
      EXPECT_EQ(ratio, 0.0f);
    } else {
      EXPECT_GT(engine.GetFramesWritten(), 20000);
      // Two bytes make one mono frame, so the engine's own count must agree with what reached the
      // result.
      EXPECT_EQ(LONGLONG(io.m_result.size() / 2), engine.GetFramesWritten());
    }
  }
}

namespace {

// A port that stops the engine as a processor does: by throwing out of the read call-back.
class CStoppingPort : public CMemoryDeHissIO {
 public:
  CStoppingPort() : CMemoryDeHissIO(2, 44100, 16) { m_bPortMode = TRUE; }
  int m_nReadsLeft = 200;
  int Read(void* pBuffer, int nFrames) override
  {
    // The first 200 reads go through and the 201st throws. The int has to pass through Process to
    // the test unchanged.
    if (--m_nReadsLeft < 0) throw 7;
    return CMemoryDeHissIO::Read(pBuffer, nFrames);
  }
};

}  // namespace

TEST(DeHissRun, PortModeHoldsTheFrameLockAndStopsByTheReadCallBack)
{
  CStoppingPort port;
  std::vector<SHORT> src = Noise(2 * 100000);
  port.SetSource16(src);
  CDeHissParams p;
  p.m_fStrength = -20.0f;
  p.m_nCarving = 0;
  p.m_nHissColour = 0;
  CDeHissEngine engine(port, &p);
  ASSERT_TRUE(engine.IsInitialised());
  // The engine writes the open-ended range into the caller's own parameters, from 0 to INT_MAX.
  EXPECT_EQ(p.m_nStart, 0);
  EXPECT_EQ(p.m_nEnd, INT_MAX);
  int code = 0;
  try {
    engine.Process(nullptr);
  } catch (int c) {
    code = c;
  }
  EXPECT_EQ(code, 7);
  // No lock may be left after the exception has unwound Process, and a depth of 1 shows that locks
  // were taken but never nested.
  EXPECT_EQ(port.m_nLocks, 0);
  EXPECT_EQ(port.m_nMaxLockDepth, 1);
  EXPECT_EQ(port.m_nProgressOpened, 0);
  const std::vector<SHORT> out = port.Result16();
  ASSERT_GT(out.size(), 2u * 40000);
  int worst = 0;
  // Samples are interleaved, so this skips the first 8000 stereo frames.
  for (size_t i = 2 * 8000; i < out.size(); ++i) worst = std::max(worst, std::abs(out[i] - src[i]));
  EXPECT_LE(worst, 2);
}

// DeNoise reads the print's curves on their own frequency scale whatever the frame size: a
// reference that is low below a quarter of the rate and high above it removes the upper band only.
TEST(DeHissRun, DeNoiseMapsThePrintCurvesOntoTheBinsByFrequency)
{
  const int frames = 60000;
  const std::vector<SHORT> src = Noise(frames, 33);
  for (int size = 0; size < 5; ++size) {
    CNoisePrint print;
    print.m_nSets = 1;
    print.m_model[0].resize(5);
    for (int s = 0; s < 5; ++s) {
      const int P = NoisePrintModelLength(s);
      std::vector<double> v(static_cast<size_t>(P));
      // The step sits at the middle of each curve, whatever its length P, so it stands for the
      // same frequency at each of the five sizes.
      for (int j = 0; j < P; ++j) v[size_t(j)] = j < P / 2 ? -120.0 : 20.0;
      print.m_model[0][size_t(s)].SetValues(v.data(), P);
    }
    CMemoryDeHissIO io(1, 22050, 16);
    io.SetSource16(src);
    CDeHissParams p = Range(0, frames);
    p.m_bDeNoise = TRUE;
    p.m_nCarving = 0;
    p.m_nFrameSize = size;
    CDeHissEngine engine(io);
    // The print must be set before Init, which refuses DeNoise when it finds no curves.
    engine.SetNoisePrint(&print);
    ASSERT_TRUE(engine.Init(&p));
    ASSERT_TRUE(engine.Process(nullptr));
    double inLow, inHigh, outLow, outHigh;
    BandEnergies(src, 10000, 40000, inLow, inHigh);
    BandEnergies(io.Result16(), 10000, 40000, outLow, outHigh);
    // Dividing by the input's own ratio cancels any gain common to both bands. If the input ratio
    // is 1 and the output ratio 0.005, the tilt is about -23 dB, which passes.
    const double tilt = 10 * std::log10((outHigh / outLow) / (inHigh / inLow));
    EXPECT_LT(tilt, -20.0) << "frame size index " << size;
  }
}

TEST(DeHissRun, DeNoiseWithoutCurvesForTheRecordingIsRefused)
{
  CNoisePrint empty;
  CNoisePrint mono;
  mono.m_nSets = 1;
  mono.m_model[0].resize(5);
  for (auto& c : mono.m_model[0]) {
    const double v[4] = {-80, -80, -80, -80};
    c.SetValues(v, 4);
  }
  struct Case {
    const CNoisePrint* print;
    int channels;
    int channelSwitch;
  };
  // The second case has curves for one channel only, and with the switch at 1 a stereo file is
  // refused for lack of the other.
  const Case cases[] = {{&empty, 1, 0}, {&mono, 2, 1}};
  for (const Case& c : cases) {
    CMemoryDeHissIO io(c.channels, 22050, 16);
    io.SetSource16(Noise(40000 * c.channels));
    CDeHissParams p = Range(0, 40000);
    p.m_bDeNoise = TRUE;
    CDeHissEngine engine(io);
    engine.SetNoisePrint(c.print);
    engine.SetPrintChannelSwitch(c.channelSwitch);
    EXPECT_FALSE(engine.Init(&p));
    EXPECT_EQ(io.m_errors, std::vector<UINT>{IDS_NOISEPRINT_NO_CURVES});
  }
  // The same mono print serves both channels of a stereo file with the switch off.
  CMemoryDeHissIO io(2, 22050, 16);
  io.SetSource16(Noise(80000));
  CDeHissParams p = Range(0, 40000);
  p.m_bDeNoise = TRUE;
  CDeHissEngine engine(io);
  engine.SetNoisePrint(&mono);
  engine.SetPrintChannelSwitch(0);
  EXPECT_TRUE(engine.Init(&p));
}

namespace {

// The progress call-back receives only a fraction, so the engine and the new settings reach it
// through these globals.
CDeHissEngine* g_pEngine = nullptr;
CDeHissParams* g_pNewParams = nullptr;

int SwitchAtHalf(double dFraction)
{
  if (dFraction >= 0.5 && g_pNewParams) {
    g_pEngine->UpdateParameters(g_pNewParams);
    // Clearing the pointer makes the update happen once, although later calls also report 0.5 or
    // more.
    g_pNewParams = nullptr;
  }
  return 0;
}

}  // namespace

// New settings between two frames take effect at once and the run goes on to the end.
TEST(DeHissRun, UpdateParametersBetweenFramesTakesEffectAtOnce)
{
  const int frames = 200000;
  CMemoryDeHissIO io(1, 22050, 16);
  io.SetSource16(ToShort(WhiteNoise(frames, 100.0, 41)));
  CDeHissParams p = Range(0, frames);
  p.m_nHissColour = 0;
  p.m_fStrength = 1.0f;
  p.m_pProgress = SwitchAtHalf;
  // Copying p keeps the range and the call-back, so only strength and smoothing change in mid-run.
  CDeHissParams stronger = p;
  stronger.m_fStrength = 6.0f;
  stronger.m_nSmoothing = 5;
  CDeHissEngine engine(io, &p);
  g_pEngine = &engine;
  g_pNewParams = &stronger;
  ASSERT_TRUE(engine.Process(nullptr));
  EXPECT_EQ(engine.GetSmoothing(), 33);
  const std::vector<SHORT> out = io.Result16();
  ASSERT_EQ(out.size(), size_t(frames));
  // The stretches, 20000 to 80000 and 130000 to 190000, keep clear of the switch near the middle
  // of the run. The source has an rms of about 100, so 0 dB means unchanged and -10 dB an rms of
  // about 32.
  const double before = Db(Rms(io.Result16(), 20000, 60000) / 100.0);
  const double after = Db(Rms(io.Result16(), 130000, 60000) / 100.0);
  // Before the switch only the frequency carving lowers the noise (about 2 dB).
  EXPECT_LT(before, 0.0);
  EXPECT_GT(before, -4.0);
  EXPECT_LT(after, -10.0);
}
