/*
 * Tests the filter engine on raw parameter blocks and PCM frames, along with the helpers that
 * reverse, zero and inspect sample blocks. An engine is given its kind, then started with
 * parameters and a format or stream, and only then fed: ProcessFrames works on arrays, while one
 * ProcessBlock call runs a whole CMemoryIO stream. Filter state carries over from call to call, so
 * the tests use a new engine wherever a signal has to start from silence. Expected values come
 * from reference engines or from the filter's formula.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DspTestSupport.h"
#include "dsp/BlockHelpers.h"
#include "dsp/FilterEngine.h"

using namespace dsptest;

namespace {

// Packs the block byte by byte: a float frequency at offset 0 and integers at 4 and 8, the first
// being the order option or the notch width index. Copying with memcpy avoids any alignment demand
// on the byte vector.
std::vector<BYTE> Params(float a, int b, int c)
{
  std::vector<BYTE> p(12);
  std::memcpy(p.data(), &a, 4);
  std::memcpy(p.data() + 4, &b, 4);
  std::memcpy(p.data() + 8, &c, 4);
  return p;
}

// Band kinds take two float edges and move the option to offset 8; the last four of the 16 bytes
// stay zero.
std::vector<BYTE> BandParams(float lo, float hi, int option)
{
  std::vector<BYTE> p(16, 0);
  std::memcpy(p.data(), &lo, 4);
  std::memcpy(p.data() + 4, &hi, 4);
  std::memcpy(p.data() + 8, &option, 4);
  return p;
}

}  // namespace

TEST(FilterEngineTest, OptionsAndNotchWidths)
{
  struct Case {
    int option, order;
  };
  // Options 0, 1 and 2 select orders 4, 8 and 14. Values outside that range, here 3 and -1, give
  // order 4 like option 0.
  for (const Case c : {Case{0, 4}, Case{1, 8}, Case{2, 14}, Case{3, 4}, Case{-1, 4}}) {
    CFilterEngine e;
    e.SetKind(FILTER_KIND_HIGHPASS);
    ASSERT_TRUE(e.Start(Params(500, c.option, 0).data(), Format(44100, 1, 16)));
    EXPECT_EQ(e.GetOrder(), c.order) << c.option;
  }
  struct Notch {
    int index;
    float q;
  };
  // The index picks the quality, from 1000 at index 0 down to 1 at index 9. Index 12 is outside
  // the table and gives 100, the same as index 3.
  for (const Notch c : {Notch{3, 100}, Notch{9, 1}, Notch{0, 1000}, Notch{12, 100}}) {
    CFilterEngine e;
    e.SetKind(FILTER_KIND_NOTCH);
    ASSERT_TRUE(e.Start(Params(1000, c.index, 1).data(), Format(44100, 1, 16)));
    EXPECT_FLOAT_EQ(e.GetNotchQuality(), c.q) << c.index;
    EXPECT_EQ(e.GetOrder(), 2);
  }
}

TEST(FilterEngineTest, BypassIsBitExact)
{
  // 20000 stereo frames of one byte per sample, more than two of the engine's blocks. The bytes
  // range over the whole 8-bit scale, so a rounding or offset error on the way would show.
  std::vector<uint8_t> in(2 * 20000);
  for (size_t i = 0; i < in.size(); ++i) in[i] = uint8_t((i * 37) ^ (i >> 3));
  CMemoryIO io(Format(22050, 2, 8), in);
  CFilterEngine e;
  e.SetKind(FILTER_KIND_LOWPASS);
  ASSERT_TRUE(e.Start(Params(300, 2, 0).data(), io));
  e.SetBypass(TRUE);
  e.ProcessBlock(io);
  e.Finish();
  EXPECT_EQ(io.Output<uint8_t>(), in);
}

TEST(FilterEngineTest, StreamEqualsOneFilterCallInAnyPieces)
{
  // Every kind, stereo, through the engine's 8192-frame blocks with reads of any size:
  // the output equals one call of the filter over the whole signal.
  const int nFrames = 20000;
  const auto in = Noise(2 * nFrames, 15000, 21);
  struct Kind {
    int kind;
    std::vector<BYTE> params;
  };
  const Kind kinds[] = {{FILTER_KIND_LOWPASS, Params(2000, 1, 0)},
                        {FILTER_KIND_HIGHPASS, Params(200, 2, 0)},
                        {FILTER_KIND_BANDPASS, BandParams(300, 3000, 0)},
                        {FILTER_KIND_NOTCH, Params(1000, 6, 0)},
                        {FILTER_KIND_BANDSTOP, BandParams(300, 3000, 1)}};
  for (const Kind& k : kinds) {
    std::vector<int16_t> whole(in.size());
    {
      CFilterEngine ref;
      ref.SetKind(k.kind);
      ASSERT_TRUE(ref.Start(k.params.data(), Format(44100, 2, 16)));
      // One call over the whole signal, past the engine's block size.
      ref.ProcessFrames(in.data(), whole.data(), nFrames);
    }
    // The mixed pattern straddles the block size: 3 + 8191 = 8194 frames, two past 8192. Each
    // pattern gets its own engine and stream, since leftover state would change the first samples.
    for (const std::vector<int>& pattern : {std::vector<int>{}, {1}, {3, 8191, 17, 5000}}) {
      CMemoryIO io(Format(44100, 2, 16), in);
      io.m_pieces = pattern;
      CFilterEngine e;
      e.SetKind(k.kind);
      ASSERT_TRUE(e.Start(k.params.data(), io));
      e.ProcessBlock(io);
      // A read of fewer frames gives exactly that many output frames.
      EXPECT_EQ(io.Output<int16_t>(), whole) << "kind " << k.kind << " pieces " << pattern.size();
    }
  }
}

TEST(FilterEngineTest, UpdateChangesTheCutoffWithoutAReset)
{
  const int n = 8192;
  const auto in = Sine(3 * n, 3000, 44100, 10000);
  CFilterEngine a, b;
  a.SetKind(FILTER_KIND_LOWPASS);
  b.SetKind(FILTER_KIND_LOWPASS);
  ASSERT_TRUE(a.Start(Params(8000, 0, 0).data(), Format(44100, 1, 16)));
  ASSERT_TRUE(b.Start(Params(8000, 0, 0).data(), Format(44100, 1, 16)));
  std::vector<int16_t> outA(in.size()), outB(in.size());
  a.ProcessFrames(in.data(), outA.data(), n);
  b.ProcessFrames(in.data(), outB.data(), n);
  // Only b changes its design; a goes on with the old cut-off and shows what the output would have
  // been without the update.
  b.UpdateParameters(Params(4000, 0, 0).data());
  a.ProcessFrames(in.data() + n, outA.data() + n, n);
  b.ProcessFrames(in.data() + n, outB.data() + n, n);
  // The running state carries the signal across the boundary; a reset would restart the
  // output from silence.
  CFilterEngine fresh;
  fresh.SetKind(FILTER_KIND_LOWPASS);
  ASSERT_TRUE(fresh.Start(Params(4000, 0, 0).data(), Format(44100, 1, 16)));
  std::vector<int16_t> outC(n);
  fresh.ProcessFrames(in.data() + n, outC.data(), n);
  // Right after the change b must still be near the running output of a and far from the engine
  // that began at silence.
  for (int i = 0; i < 4; ++i) {
    EXPECT_LT(std::abs(outB[size_t(n + i)] - outA[size_t(n + i)]), 3000) << i;
    EXPECT_GT(std::abs(outB[size_t(n + i)] - outC[size_t(i)]), 3000) << i;
  }
  // The new cut-off holds from then on.
  const double fc = 4000, r = std::tan(kPi * 3000 / 44100) / std::tan(kPi * fc / 44100);
  EXPECT_NEAR(ToneAmplitude(outB, 3000, 44100, n + n / 2, n / 2), 10000 / std::sqrt(1 + std::pow(r, 8)), 20);
}

// A large change of design while a tone plays, in mono and stereo and with the frames in odd
// pieces: no sample goes above the tone's peak or what either design gives alone (the old state
// run through the new design gave full-scale bursts), and a second after it the output is what the
// new design alone gives.
TEST(FilterEngineTest, ALargeChangeWhilePlayingStaysWithinThePeak)
{
  const int nRate = 44100, nFrames = 3 * nRate, nChange = nRate / 2, nPeak = 3277;
  // The 1050 Hz tone is treated differently before and after each change: a low-pass going from 30
  // to 3000 begins to let it through, while the notch moved to 1050 removes it.
  struct Case {
    const char* what;
    int kind;
    std::vector<BYTE> before, after;
  } cases[] = {
    {"low-pass 1000 to 30", FILTER_KIND_LOWPASS, Params(1000, 0, 0), Params(30, 2, 0)},
    {"low-pass 30 to 3000", FILTER_KIND_LOWPASS, Params(30, 2, 0), Params(3000, 0, 0)},
    {"high-pass 150 to 15000", FILTER_KIND_HIGHPASS, Params(150, 1, 0), Params(15000, 2, 0)},
    {"band-pass 20-100 to 20-5000", FILTER_KIND_BANDPASS, BandParams(20, 100, 2), BandParams(20, 5000, 2)},
    {"band-stop 20-100 to 20-5000", FILTER_KIND_BANDSTOP, BandParams(20, 100, 0), BandParams(20, 5000, 2)},
    {"notch 3000 to 1050", FILTER_KIND_NOTCH, Params(3000, 5, 0), Params(1050, 0, 0)},
  };
  for (int nChannels : {1, 2})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << ", " << nChannels << " channels");
      const std::vector<int16_t> mono = Sine(nFrames, 1050, nRate, nPeak);
      std::vector<int16_t> in(mono.size() * size_t(nChannels));
      // Copies each mono sample to every channel of its frame: in stereo, samples 4 and 5 both
      // come from mono sample 2.
      for (size_t i = 0; i < in.size(); ++i) in[i] = mono[i / size_t(nChannels)];
      CFilterEngine e, fresh;
      e.SetKind(c.kind);
      fresh.SetKind(c.kind);
      ASSERT_TRUE(e.Start(c.before.data(), Format(nRate, nChannels, 16)));
      ASSERT_TRUE(fresh.Start(c.after.data(), Format(nRate, nChannels, 16)));
      std::vector<int16_t> out(in.size()), alone(in.size());
      fresh.ProcessFrames(in.data(), alone.data(), nFrames);
      // Piece lengths depend on the position: 1, 2, 4, 8 frames at first, and never more than
      // 3001.
      for (int f = 0, n = 0; f < nFrames; f += n) {
        n = std::min(nFrames - f, 1 + f % 3001);
        // The pieces cover the signal without overlap, so exactly one contains frame nChange. The
        // update comes before that piece is filtered, at most 3000 frames ahead of nChange.
        if (f <= nChange && nChange < f + n) e.UpdateParameters(c.after.data());
        e.ProcessFrames(in.data() + size_t(f) * nChannels, out.data() + size_t(f) * nChannels, n);
      }
      // A design may pass the tone a hair above its peak by itself (the coefficients are floats).
      CFilterEngine old;
      old.SetKind(c.kind);
      ASSERT_TRUE(old.Start(c.before.data(), Format(nRate, nChannels, 16)));
      std::vector<int16_t> oldAlone(in.size());
      old.ProcessFrames(in.data(), oldAlone.data(), nFrames);
      int nMax = 0, nLimit = nPeak;
      // Skips the first quarter second, where the filters are still starting from silence, but
      // begins well before the change at half a second.
      for (size_t i = size_t(nRate / 4) * nChannels; i < out.size(); ++i) {
        nMax = std::max(nMax, std::abs(int(out[i])));
        nLimit = std::max({nLimit, std::abs(int(alone[i])), std::abs(int(oldAlone[i]))});
      }
      EXPECT_LE(nMax, nLimit);
      // Keeps the limit itself honest: if a design alone overshot the tone by more than 4, the
      // check above would prove little.
      EXPECT_LE(nLimit, nPeak + 4);
      int nApart = 0;
      // Starts at frame 22050 + 44100 + 4096 = 70246 of 132300; from there the output may differ
      // from the new design alone by at most 2 steps.
      for (size_t i = size_t(nChange + nRate + 4096) * nChannels; i < out.size(); ++i)
        nApart = std::max(nApart, std::abs(out[i] - alone[i]));
      EXPECT_LE(nApart, 2);
    }
}

TEST(FilterEngineTest, ReverseAndZeroBlocks)
{
  int16_t stereo[6] = {1, -1, 2, -2, 3, -3};
  // The count is in frames; the flags say 16-bit and mono. Stereo frames change places but keep
  // left before right.
  ReverseBlock(stereo, 3, TRUE, FALSE);
  EXPECT_EQ(std::vector<int16_t>(stereo, stereo + 6), (std::vector<int16_t>{3, -3, 2, -2, 1, -1}));
  uint8_t mono8[5] = {1, 2, 3, 4, 5};
  ReverseBlock(mono8, 5, FALSE, TRUE);
  EXPECT_EQ(std::vector<uint8_t>(mono8, mono8 + 5), (std::vector<uint8_t>{5, 4, 3, 2, 1}));
  uint8_t stereo8[6] = {1, 2, 3, 4, 5, 6};
  ReverseBlock(stereo8, 3, FALSE, FALSE);
  EXPECT_EQ(std::vector<uint8_t>(stereo8, stereo8 + 6), (std::vector<uint8_t>{5, 6, 3, 4, 1, 2}));
  int16_t z[5] = {7, 7, 7, 7, 7};
  // Two stereo frames are four samples, so the fifth must keep its 7.
  ZeroBlock(z, 2, TRUE, FALSE);
  EXPECT_EQ(std::vector<int16_t>(z, z + 5), (std::vector<int16_t>{0, 0, 0, 0, 7}));

  // The same array read as two stereo frames includes -32768, but as two mono frames it ends after
  // 100, so only the first call reports clipping.
  const int16_t clip[4] = {0, 100, -32768, 5};
  EXPECT_TRUE(BlockHasClippedSamples(clip, 2, TRUE, FALSE));
  EXPECT_FALSE(BlockHasClippedSamples(clip, 2, TRUE, TRUE));
  const uint8_t clip8[3] = {128, 255, 3};
  EXPECT_TRUE(BlockHasClippedSamples(clip8, 3, FALSE, TRUE));
  EXPECT_FALSE(BlockHasClippedSamples(clip8 + 2, 1, FALSE, TRUE));
}
