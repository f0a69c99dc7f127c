#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "DspTestSupport.h"
#include "dsp/CDFormatResampler.h"
#include "dsp/Resampler.h"

using namespace dsptest;

namespace {

struct Result {
  int nResult;
  std::vector<int16_t> out;
  int nKind, nFilter;
};

// Runs a resampler over interleaved input; end frame -1 stands for port mode (range 0 to
// INT_MAX, the end of the input ends the stream).
Result Resample(const std::vector<int16_t>& in, int src, int dst, int order, int channels, int endFrame,
                const std::vector<int>& pieces = {}, int outCount = -1)
{
  CMemoryIO io(Format(src, channels, 16), in);
  io.m_pieces = pieces;
  CResampler r(src, dst, order, channels == 2);
  r.m_nFirstFrame = 0;
  r.m_nEndFrame = endFrame < 0 ? INT_MAX : endFrame;
  const int res = r.Run(io, nullptr, outCount);
  EXPECT_EQ(io.m_nLocks, 0);
  return {res, io.Output<int16_t>(), r.m_nLastKind, r.m_nLastFilter};
}

std::vector<int16_t> Interleave(const std::vector<int16_t>& l, const std::vector<int16_t>& r)
{
  std::vector<int16_t> v(2 * l.size());
  for (size_t i = 0; i < l.size(); ++i) v[2 * i] = l[i], v[2 * i + 1] = r[i];
  return v;
}

std::vector<int16_t> Channel(const std::vector<int16_t>& v, int c)
{
  std::vector<int16_t> out(v.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) out[i] = v[2 * i + size_t(c)];
  return out;
}

int g_nCalls = 0;
int StopAtThird(double)
{
  return ++g_nCalls >= 3;
}

}  // namespace

TEST(ResamplerTest, ConversionKindAndFilterPlacement)
{
  struct Case {
    int src, dst, frames, kind, filter;
  };
  const Case cases[] = {
    {22050, 44100, 20000, CONVERT_BY2, 1},      {11025, 44100, 20000, CONVERT_BY4, 1},
    {44100, 22050, 20000, CONVERT_INTEGER, -1}, {44100, 48000, 20000, CONVERT_GENERAL, 1},
    {48000, 44100, 20000, CONVERT_GENERAL, -1}, {44100, 44100, 20000, CONVERT_INTEGER, 0},
    {50000, 48000, 20000, CONVERT_GENERAL, 0},  // ratio 0.96
    {40000, 42000, 20000, CONVERT_GENERAL, 0},  // ratio 1.05
    {22050, 44100, 50, CONVERT_BY2, 0},         // an output of 100 frames or fewer
  };
  for (const Case& c : cases) {
    const auto in = Noise(c.frames, 1000, 1);
    const Result r = Resample(in, c.src, c.dst, 8, 1, c.frames);
    EXPECT_EQ(r.nResult, RESAMPLE_COMPLETE);
    EXPECT_EQ(r.nKind, c.kind) << c.src << " -> " << c.dst;
    EXPECT_EQ(r.nFilter, c.filter) << c.src << " -> " << c.dst;
    EXPECT_EQ(r.out.size(), size_t(double(c.frames) * c.dst / c.src)) << c.src << " -> " << c.dst;
  }
}

TEST(ResamplerTest, SineKeepsFrequencyAndAmplitude)
{
  struct Case {
    int src, dst;
  };
  for (const Case c : {Case{44100, 48000}, Case{48000, 44100}, Case{22050, 44100}, Case{11025, 44100},
                       Case{44100, 22050}, Case{32000, 44100}}) {
    for (int order : {4, 8}) {
      const int n = c.src;  // one second
      const auto left = Sine(n, 1000, c.src, 10000), right = Sine(n, 1000, c.src, 5000, 1.0);
      const Result r = Resample(Interleave(left, right), c.src, c.dst, order, 2, n);
      ASSERT_EQ(r.nResult, RESAMPLE_COMPLETE);
      const auto outL = Channel(r.out, 0), outR = Channel(r.out, 1);
      ASSERT_EQ(outL.size(), size_t(double(n) * c.dst / c.src));
      const size_t first = size_t(c.dst) / 4, count = size_t(c.dst) / 2;
      EXPECT_NEAR(ToDb(ToneAmplitude(outL, 1000, c.dst, first, count) / 10000), 0.0, 0.1)
        << c.src << " -> " << c.dst << " order " << order;
      EXPECT_NEAR(ToDb(ToneAmplitude(outR, 1000, c.dst, first, count) / 5000), 0.0, 0.1)
        << c.src << " -> " << c.dst << " order " << order;
      EXPECT_NEAR(ZeroCrossingFrequency(outL, c.dst, first, count), 1000.0, 0.2) << c.src << " -> " << c.dst;
    }
  }
}

TEST(ResamplerTest, DownsamplingSuppressesWhatWouldAlias)
{
  // 15 kHz lies above the 11025 Hz Nyquist frequency of 22050 Hz; it would fold to 7050 Hz.
  const auto in = Sine(48000, 15000, 48000, 10000);
  const Result r = Resample(in, 48000, 22050, 8, 1, 48000);
  EXPECT_LT(ToDb(ToneAmplitude(r.out, 7050, 22050, 5000, 11025) / 10000), -60.0);
  const Result unfiltered = Resample(in, 48000, 22050, 0, 1, 48000);
  EXPECT_GT(ToDb(ToneAmplitude(unfiltered.out, 7050, 22050, 5000, 11025) / 10000), -30.0);
}

TEST(ResamplerTest, EqualRatesCopyTheFrames)
{
  const auto in = Noise(2 * 9000, 30000, 3);
  // The range ends before frame 8999, as the file front end sets it.
  const Result r = Resample(in, 44100, 44100, 8, 2, 8999);
  ASSERT_EQ(r.nResult, RESAMPLE_COMPLETE);
  EXPECT_EQ(r.out, std::vector<int16_t>(in.begin(), in.begin() + 2 * 8999));
}

TEST(ResamplerTest, PortModeDeliversTheEndOfTheStream)
{
  // The port's range runs to INT_MAX, so the input always ends with a short read: the last
  // block and the frames the filter holds back still come out, exactly as in file mode.
  struct Case {
    int src, dst, frames;
  };
  for (const Case c : {Case{44100, 48000, 10001}, Case{48000, 44100, 9999}, Case{22050, 44100, 4095},
                       Case{44100, 22050, 12345}, Case{11025, 44100, 777}, Case{44100, 44100, 5000}}) {
    std::vector<int16_t> in(size_t(c.frames), 8000);
    const Result file = Resample(in, c.src, c.dst, 8, 1, c.frames);
    const Result port = Resample(in, c.src, c.dst, 8, 1, -1);
    EXPECT_EQ(port.nResult, RESAMPLE_COMPLETE);
    EXPECT_EQ(port.out.size(), size_t(double(c.frames) * c.dst / c.src)) << c.src << " -> " << c.dst;
    EXPECT_EQ(port.out, file.out) << c.src << " -> " << c.dst;
    // The level holds up to shortly before the end (the zero-phase filter settles there).
    ASSERT_GT(port.out.size(), 200u);
    EXPECT_NEAR(port.out[port.out.size() - 100], 8000, 80) << c.src << " -> " << c.dst;
  }
}

TEST(ResamplerTest, SameOutputWholeFrameByFrameAndInOddPieces)
{
  const auto in = Interleave(Noise(15000, 12000, 5), Sine(15000, 440, 44100, 9000));
  for (int dst : {48000, 22050, 88200, 32000}) {
    for (int end : {15000, -1}) {
      const Result whole = Resample(in, 44100, dst, 8, 2, end);
      const Result single = Resample(in, 44100, dst, 8, 2, end, {1});
      const Result odd = Resample(in, 44100, dst, 8, 2, end, {7, 4095, 3, 1, 2001});
      EXPECT_EQ(single.out, whole.out) << dst << " end " << end;
      EXPECT_EQ(odd.out, whole.out) << dst << " end " << end;
    }
  }
}

namespace {
// Stands in a pass-through for the low-pass that hands on its frames in lumps: every nLump-th
// call delivers what the calls since the last lump took, so with three a block stages up to
// three blocks of frames (in an input buffer with room for the last call's lump as well).
class CLumpyResampler : public CResampler {
 public:
  CLumpyResampler(int nSourceRate, int nDestinationRate, BOOL bStereo, int nLump)
      : CResampler(nSourceRate, nDestinationRate, 8, bStereo), m_nLump(nLump)
  {
    m_input.resize(2 * m_input.size());
  }

 protected:
  void FilterKernels(const SHORT* pIn, int nCount, SHORT* pOut, int& nDelivered, BOOL bLast, BOOL) override
  {
    const size_t ch = size_t(m_nChannels);
    m_held.insert(m_held.end(), pIn, pIn + size_t(nCount) * ch);
    nDelivered = 0;
    if (!bLast && ++m_nCalls % m_nLump != 0) return;
    ASSERT_LE(m_held.size(), m_input.size() - size_t(pOut - m_input.data()));
    std::copy(m_held.begin(), m_held.end(), pOut);
    nDelivered = int(m_held.size() / ch);
    m_held.clear();
  }

 private:
  std::vector<SHORT> m_held;
  int m_nCalls = 0;
  const int m_nLump;
};
}  // namespace

// A block whose kept frames fill the input buffer reads nothing and goes on with them: the
// rest of the input still comes, exactly as when the low-pass delivers a block at a time.
TEST(ResamplerTest, KeptFramesFillingTheInputBufferDoNotEndTheStream)
{
  const int frames = 40000;
  const auto noise = Noise(frames, 12000, 9);
  for (int channels : {1, 2}) {
    const auto in = channels == 1 ? noise : Interleave(noise, Sine(frames, 440, 48000, 9000));
    for (int dst : {44100, 32000}) {
      std::vector<int16_t> out[2];
      for (int lump : {1, 3}) {
        CMemoryIO io(Format(48000, channels, 16), in);
        CLumpyResampler r(48000, dst, channels == 2, lump);
        r.m_nEndFrame = frames;
        ASSERT_EQ(r.Run(io, nullptr), RESAMPLE_COMPLETE);
        out[lump / 3] = io.Output<int16_t>();
      }
      EXPECT_EQ(out[0].size(), size_t(channels) * size_t(double(frames) * dst / 48000));
      EXPECT_EQ(out[1], out[0]) << dst << " channels " << channels;
    }
  }
}

// The low-pass is zero-phase wherever an impulse falls relative to the filter's blocks and
// their overlap: the response peaks at the impulse's place and is symmetric around it.
TEST(ResamplerTest, ImpulseStaysInPlaceAndSymmetricAcrossBlocks)
{
  const int kFrames = 30000;
  for (int at : {600, 4095, 4096, 5095, 5096, 8191, 9193, 20000}) {
    std::vector<int16_t> in(kFrames, 0);
    in[size_t(at)] = 20000;
    for (int end : {kFrames, -1}) {
      // Rising by two filters after the conversion, falling by two before it.
      for (const auto& [dst, place] : {std::pair{88200, 2 * at}, std::pair{22050, at / 2}}) {
        const Result r = Resample(in, 44100, dst, 8, 1, end);
        ASSERT_GT(int(r.out.size()), place + 50) << at << " -> " << dst;
        int peak = 0;
        for (int i = 1; i < int(r.out.size()); ++i)
          if (std::abs(r.out[size_t(i)]) > std::abs(r.out[size_t(peak)])) peak = i;
        EXPECT_NEAR(peak, place, 1) << at << " -> " << dst << " end " << end;
        if (dst == 88200) {
          // The conversion's midpoints are symmetric too: compare both sides of the peak.
          for (int d = 1; d < 40; ++d)
            EXPECT_NEAR(r.out[size_t(peak - d)], r.out[size_t(peak + d)], 4) << at << " d " << d;
        }
      }
    }
  }
}

// The low-pass runs one or two channels, on generic vectors or the newer processors' build:
// each channel of a stereo stream comes out bit for bit as the same channel alone, in every
// build, across calls of any size, the held-back samples and the last call.
TEST(ResamplerTest, LowPassBuildsAndChannelCountsGiveTheSameBits)
{
  const auto left = Noise(26000, 15000, 11), right = Sine(26000, 3000, 44100, 12000);
  const auto stereo = Interleave(left, right);
  const std::vector<int> calls = {1, 3, 4096, 5, 900, 1001, 4096, 2000, 4096, 4096, 3000, 2706};
  for (int order : {4, 8}) {
    // One kernel per channel, or two for interleaved stereo; the output of every call appended.
    auto filter = [&](const std::vector<int16_t>& in, int channels, int isa) {
      CResamplerStereoKernel k0(48000, 44100, order, 0), k1(48000, 44100, order, 1);
      CResamplerKernel mono(48000, 44100, order);
      CResamplerKernel* kernels[2] = {channels == 2 ? static_cast<CResamplerKernel*>(&k0) : &mono, &k1};
      std::vector<int16_t> out, block(2 * size_t(CResampler::BUFFER_FRAMES));
      size_t at = 0;
      for (size_t c = 0; c <= calls.size(); ++c) {
        const bool last = c == calls.size();
        const int n = last ? 0 : calls[c];
        for (auto* k : kernels) k->m_nIsa = isa;
        int delivered = 0;
        CResamplerKernel::ProcessKernels(kernels, channels, in.data() + at * size_t(channels), n,
                                         block.data(), delivered, last);
        out.insert(out.end(), block.begin(), block.begin() + delivered * channels);
        at += size_t(n);
      }
      EXPECT_EQ(out.size(), in.size()) << "order " << order;
      return out;
    };
    const auto monoLeft = filter(left, 1, CResamplerKernel::ISA_GENERIC);
    const auto monoRight = filter(right, 1, CResamplerKernel::ISA_GENERIC);
    for (int isa = CResamplerKernel::ISA_GENERIC; isa <= CResamplerKernel::SupportedIsa(); ++isa) {
      EXPECT_EQ(filter(left, 1, isa), monoLeft) << "order " << order << " build " << isa;
      const auto both = filter(stereo, 2, isa);
      EXPECT_EQ(Channel(both, 0), monoLeft) << "order " << order << " build " << isa;
      EXPECT_EQ(Channel(both, 1), monoRight) << "order " << order << " build " << isa;
    }
    // Filtered, not copied.
    EXPECT_NE(monoLeft, left);
  }
}

// The general conversion against its rule written out: output k lies at t = 1 + (k - 1) / ratio
// and is the cubic through the four frames from floor(t), clipped to 16 bits. Mono and both
// channels of stereo, on every build, in calls of odd sizes and output room, with full-scale
// noise so that results clip.
TEST(ResamplerTest, GeneralConversionFollowsTheCubicRuleInEveryBuild)
{
  const int frames = 30000;
  const std::vector<int> room = {1, 4096, 5, 9, 777, 8, 3, 2000, 17, 4096, 12};
  const std::vector<int> pieces = {4096, 10, 5000, 37, 4096, 64};
  for (const auto& [src, dst] : {std::pair{44100, 48000}, {48000, 44100}, {44100, 8000}, {8000, 44100}}) {
    const double ratio = double(dst) / double(src);
    for (int channels : {1, 2}) {
      const auto in = Noise(frames * channels, 32767, uint32_t(src + dst + channels));
      // The rule, one output at a time.
      std::vector<int16_t> expected;
      for (int k = 1;; ++k) {
        const double t = 1.0 + double(k - 1) / ratio;
        const long long st = (long long)t;
        if (st + 3 > frames) break;
        const float f = float(t - double(st));
        const float f2 = f * f, f3 = f2 * f;
        const float w0 = (-f3 + 2.0f * f2 - f) / 2.0f, w2 = (-3.0f * f3 + 4.0f * f2 + f) / 2.0f;
        const float w3 = (f3 - f2) / 2.0f, w1 = 1.0f - (w0 + w2 + w3);
        for (int c = 0; c < channels; ++c) {
          const int16_t* x = in.data() + size_t(st - 1) * size_t(channels) + c;
          const float v = w0 * x[0] + w1 * x[channels] + w2 * x[2 * channels] + w3 * x[3 * channels];
          expected.push_back(int16_t(v > 32767.0f ? 32767 : (v < -32768.0f ? -32768 : int(v))));
        }
      }
      for (int isa = CResamplerKernel::ISA_GENERIC; isa <= CResamplerKernel::SupportedIsa(); ++isa) {
        CResamplerKernel mono(src, dst, 8);
        CResamplerStereoKernel left(src, dst, 8, 0), right(src, dst, 8, 1);
        CResamplerKernel& k = channels == 2 ? static_cast<CResamplerKernel&>(left) : mono;
        k.m_nIsa = isa;
        std::vector<int16_t> out, block(4096 * 2);
        int at = 0;
        for (size_t call = 0, idle = 0; idle < room.size(); ++call) {
          const int nIn = std::min(frames - at, pieces[call % pieces.size()]);
          const int cap = room[call % room.size()];
          int consumed = 0, produced = 0;
          if (channels == 2)
            k.ConvertGeneralPair(&right, in.data() + size_t(at) * 2, nIn, block.data(), cap, consumed,
                                 produced);
          else
            k.ConvertGeneral(in.data() + at, nIn, block.data(), cap, consumed, produced);
          out.insert(out.end(), block.begin(), block.begin() + produced * channels);
          at += consumed;
          idle = produced ? 0 : idle + 1;
          ASSERT_EQ(k.m_nInputCounter, at + 1);
        }
        ASSERT_GT(out.size(), expected.size() * 9 / 10) << src << " -> " << dst;
        ASSERT_LE(out.size(), expected.size());
        EXPECT_TRUE(std::equal(out.begin(), out.end(), expected.begin()))
          << src << " -> " << dst << " channels " << channels << " build " << isa;
      }
    }
  }
}

TEST(ResamplerTest, ResultCodes)
{
  const auto in = Noise(20000, 1000, 2);
  const Result none = Resample(in, 22050, 44100, 8, 1, 20000, {}, 0);
  EXPECT_EQ(none.nResult, RESAMPLE_COMPLETE);
  EXPECT_TRUE(none.out.empty());

  CMemoryIO failing(Format(22050, 1, 16), in);
  failing.m_nFailAfterFrames = 5000;
  CResampler a(22050, 44100, 8, FALSE);
  a.m_nEndFrame = 20000;
  EXPECT_EQ(a.Run(failing, nullptr), RESAMPLE_SHORT_READ);

  CMemoryIO full(Format(22050, 1, 16), in);
  full.m_nWriteLimit = 3000;
  CResampler b(22050, 44100, 8, FALSE);
  b.m_nEndFrame = 20000;
  EXPECT_EQ(b.Run(full, nullptr), RESAMPLE_SHORT_WRITE);

  CMemoryIO io(Format(22050, 1, 16), in);
  CResampler c(22050, 44100, 8, FALSE);
  c.m_nEndFrame = 20000;
  g_nCalls = 0;
  EXPECT_EQ(c.Run(io, StopAtThird), RESAMPLE_STOPPED);
  EXPECT_EQ(g_nCalls, 3);
}

TEST(CDFormatTest, MonoBecomesStereoWithTheChosenSideInverted)
{
  std::vector<int16_t> in = Noise(6000, 30000, 4);
  in[100] = -32768;
  in[101] = 32767;
  struct Case {
    int mode;
    int leftSign, rightSign;
  };
  for (const Case c :
       {Case{CD_INVERT_NONE, 1, 1}, Case{CD_INVERT_LEFT, -1, 1}, Case{CD_INVERT_RIGHT, 1, -1}}) {
    // Without the filter the doubled frames carry the source samples unchanged.
    CMemoryIO io(Format(22050, 1, 16), in);
    io.m_nOutFrameBytes = 4;
    CCDFormatResampler cd(22050, 0, c.mode, FALSE);
    cd.m_nEndFrame = 6000;
    ASSERT_EQ(cd.Run(io, nullptr), RESAMPLE_COMPLETE);
    const auto out = io.Output<int16_t>();
    ASSERT_GE(out.size(), 2u * 12000);
    auto signed16 = [](int sign, int16_t x) {
      return sign > 0 ? x : (x == -32768 ? int16_t(32767) : int16_t(-x));
    };
    for (size_t i = 0; i < 12000; ++i) {
      const int16_t x = c.mode == CD_INVERT_LEFT ? out[2 * i + 1] : out[2 * i];
      ASSERT_EQ(out[2 * i], signed16(c.leftSign, x)) << i;
      ASSERT_EQ(out[2 * i + 1], signed16(c.rightSign, x)) << i;
    }
    const size_t at = 2 * 200;  // source frame 100 becomes output frame 200
    EXPECT_EQ(out[at + (c.mode == CD_INVERT_LEFT ? 1 : 0)], -32768) << c.mode;
  }
}

TEST(CDFormatTest, PassThroughAndStereoSources)
{
  const auto mono = Noise(7000, 30000, 8);
  CMemoryIO io(Format(44100, 1, 16), mono);
  io.m_nOutFrameBytes = 4;
  CCDFormatResampler cd(44100, 8, CD_INVERT_NONE, FALSE);
  cd.m_nEndFrame = 7000;
  ASSERT_EQ(cd.Run(io, nullptr), RESAMPLE_COMPLETE);
  EXPECT_EQ(io.Output<int16_t>(), Interleave(mono, mono));

  const auto stereo = Interleave(Noise(7000, 30000, 9), Noise(7000, 30000, 10));
  CMemoryIO io2(Format(44100, 2, 16), stereo);
  CCDFormatResampler cd2(44100, 8, CD_INVERT_RIGHT, TRUE);
  cd2.m_nEndFrame = 7000;
  ASSERT_EQ(cd2.Run(io2, nullptr), RESAMPLE_COMPLETE);
  EXPECT_EQ(io2.Output<int16_t>(), stereo);

  // 48000 Hz: general conversion with the pre-filter (ratio 0.91875).
  CMemoryIO io3(Format(48000, 1, 16), Sine(48000, 1000, 48000, 10000));
  io3.m_nOutFrameBytes = 4;
  CCDFormatResampler cd3(48000, 8, CD_INVERT_NONE, FALSE);
  cd3.m_nEndFrame = 48000;
  ASSERT_EQ(cd3.Run(io3, nullptr), RESAMPLE_COMPLETE);
  EXPECT_EQ(cd3.m_nLastKind, CONVERT_GENERAL);
  EXPECT_EQ(cd3.m_nLastFilter, -1);
  const auto left = Channel(io3.Output<int16_t>(), 0);
  EXPECT_NEAR(ToDb(ToneAmplitude(left, 1000, 44100, 11025, 22050) / 10000), 0.0, 0.1);
}

TEST(CDFormatTest, PortModeDeliversTheEndOfTheStream)
{
  for (int src : {22050, 48000, 44100, 8000}) {
    const int frames = 7777;
    std::vector<int16_t> in(frames, -6000);
    std::vector<std::vector<int16_t>> outs;
    // File mode with whole reads, then port mode in odd pieces and one frame at a time.
    const std::vector<int> patterns[] = {{}, {1000, 333}, {1}};
    for (int run = 0; run < 3; ++run) {
      const int end = run == 0 ? frames : INT_MAX;
      CMemoryIO io(Format(src, 1, 16), in);
      io.m_nOutFrameBytes = 4;
      io.m_pieces = patterns[run];
      CCDFormatResampler cd(src, 8, CD_INVERT_LEFT, FALSE);
      cd.m_nEndFrame = end;
      ASSERT_EQ(cd.Run(io, nullptr), RESAMPLE_COMPLETE);
      outs.push_back(io.Output<int16_t>());
    }
    EXPECT_EQ(outs[1], outs[0]) << src;
    EXPECT_EQ(outs[2], outs[0]) << src;
    const size_t expected = size_t(double(frames) * 44100 / src);
    EXPECT_GE(outs[1].size() / 2, expected) << src;
    EXPECT_NEAR(outs[1][2 * (expected - 100) + 1], -6000, 60) << src;
    EXPECT_NEAR(outs[1][2 * (expected - 100)], 6000, 60) << src;
  }
}

namespace {
// Runs a hook once, on the first read after the given number of frames has been handed out.
class CHookedIO : public CMemoryIO {
 public:
  CHookedIO(const WAVEFORMATEX& format, const std::vector<int16_t>& in, int nAfter,
            std::function<void()> hook)
      : CMemoryIO(format, in), m_nAfter(nAfter), m_hook(std::move(hook))
  {
  }
  int Read(void* pBuffer, int nFrames) override
  {
    if (m_hook && m_nHanded >= m_nAfter) std::exchange(m_hook, nullptr)();
    const int n = CMemoryIO::Read(pBuffer, nFrames);
    m_nHanded += std::max(n, 0);
    return n;
  }

 private:
  const int m_nAfter;
  int m_nHanded = 0;
  std::function<void()> m_hook;
};
}  // namespace

// Parameters set again unchanged in the middle of a stream (a page reporting its values late) leave
// the output as it would have been.
TEST(ResamplerTest, SameParametersMidStreamKeepTheOutput)
{
  const auto in = Noise(30000, 12000, 11);
  for (int src : {16000, 22050, 48000}) {
    std::vector<int16_t> out[2];
    for (int hooked : {0, 1}) {
      CResampler r(src, 44100, 8, FALSE);
      r.m_nEndFrame = INT_MAX;
      CHookedIO hookedIo(Format(src, 1, 16), in, hooked ? 12000 : INT_MAX, [&] { r.SetRates(44100, 8); });
      ASSERT_EQ(r.Run(hookedIo, nullptr), RESAMPLE_COMPLETE);
      out[hooked] = hookedIo.Output<int16_t>();
    }
    EXPECT_EQ(out[1], out[0]) << src;
    for (int hooked : {0, 1}) {
      CCDFormatResampler cd(src, 8, CD_INVERT_NONE, FALSE);
      cd.m_nEndFrame = INT_MAX;
      CHookedIO io(Format(src, 1, 16), in, hooked ? 12000 : INT_MAX,
                   [&] { cd.SetParameters(8, CD_INVERT_NONE); });
      io.m_nOutFrameBytes = 4;
      ASSERT_EQ(cd.Run(io, nullptr), RESAMPLE_COMPLETE);
      out[hooked] = io.Output<int16_t>();
    }
    EXPECT_EQ(out[1], out[0]) << "CD format from " << src;
  }
}
