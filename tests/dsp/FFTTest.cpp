/*
 * Checks three FFT classes against a plain double-precision DFT, against signals whose spectrum is
 * known exactly, and one processor build against another. Noise frames go through a transform and
 * through DirectDFT, and the largest difference over the bins must stay under Bound. The fixture
 * routes the library's messages into g_messages, so a refused size shows both in its message and
 * in a size of 0. The classes differ in layout: CRealFFT packs its spectrum into the caller's
 * buffer, CComplexFFT hands out a result array, and CRadix4FFT gives split or interleaved parts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

#include "DspTestSupport.h"
#include "dsp/ComplexFFT.h"
#include "dsp/DspMessages.h"
#include "dsp/Radix4FFT.h"
#include "dsp/RealFFT.h"

using namespace dsptest;

namespace {

// Filled by a plain function that has no context argument, hence at file level. It outlives each
// test, so SetUp has to empty it.
std::vector<UINT> g_messages;
void RecordMessage(UINT nId)
{
  g_messages.push_back(nId);
}

class FFTTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    g_messages.clear();
    SetDspMessageProc(RecordMessage);
  }
  void TearDown() override { SetDspMessageProc(nullptr); }
};

// Unscaled sum over all pairs; sign -1 is the forward direction and +1 the inverse. Taking t * k
// modulo n keeps the angle within one turn, so large products cost no precision: n = 8, t = 5, k =
// 7 gives 35 % 8 = 3, three eighths of a turn.
std::vector<std::complex<double>> DirectDFT(const std::vector<std::complex<double>>& x, int sign)
{
  const size_t n = x.size();
  std::vector<std::complex<double>> X(n);
  for (size_t k = 0; k < n; ++k) {
    std::complex<double> s = 0;
    for (size_t t = 0; t < n; ++t)
      s += x[t] * std::polar(1.0, sign * 2 * kPi * double((t * k) % n) / double(n));
    X[k] = s;
  }
  return X;
}

std::vector<float> RandomFrame(int n, uint32_t seed)
{
  std::vector<float> v(static_cast<size_t>(n));
  const auto noise = Noise(n, 10000, seed);
  for (int i = 0; i < n; ++i) v[size_t(i)] = float(noise[size_t(i)]);
  return v;
}

// Single-precision FFT error grows about as log2 n; bound relative to the frame's energy.
double Bound(int n, double rms)
{
  // The square root of n times rms is the typical size of a noise bin. For n = 2048 and an rms of
  // 5774 the limit is about 4.6, where such a bin is about 261000.
  return 2e-7 * std::log2(double(n) + 1) * std::sqrt(double(n)) * rms * 8;
}

}  // namespace

TEST_F(FFTTest, RealForwardMatchesDirectDFTAtEverySize)
{
  for (int n = 2; n <= 2048; n *= 2) {
    const auto frame = RandomFrame(n, uint32_t(n));
    std::vector<float> buf(size_t(n) + 1, 0.0f);
    // A marker: the frame starts at position 1, and this value must survive both directions.
    buf[0] = 12345.0f;
    std::copy(frame.begin(), frame.end(), buf.begin() + 1);
    CRealFFT fft(n, buf.data());
    fft.Forward(nullptr);
    std::vector<std::complex<double>> x(frame.begin(), frame.end());
    const auto X = DirectDFT(x, -1);
    double rms = 0;
    for (float v : frame) rms += double(v) * v;
    rms = std::sqrt(rms / n);
    double worst = 0;
    // Real parts of bins 0 to n/2 come first, then the imaginary parts run backwards from the end.
    // For n = 8, positions 1 to 5 hold the real parts of bins 0 to 4, and positions 8, 7, 6 hold
    // the imaginary parts of bins 1, 2, 3. Bins 0 and n/2 of a real frame have no imaginary part,
    // so n values are enough.
    for (int k = 0; k <= n / 2; ++k)
      worst = std::max(worst, std::abs(buf[size_t(k) + 1] - X[size_t(k)].real()));
    for (int k = 1; k < n / 2; ++k)
      worst = std::max(worst, std::abs(buf[size_t(n - k) + 1] - X[size_t(k)].imag()));
    EXPECT_LT(worst, Bound(n, rms)) << "n = " << n;
    EXPECT_EQ(buf[0], 12345.0f) << "position 0 touched at n = " << n;

    // The round trip must return the frame at its own level, without a division by n here.
    fft.Inverse(nullptr);
    double back = 0;
    for (int i = 0; i < n; ++i)
      back = std::max(back, double(std::abs(buf[size_t(i) + 1] - frame[size_t(i)])));
    EXPECT_LT(back, 1e-6 * 10000 * std::log2(double(n) + 1) * 4) << "n = " << n;
    EXPECT_EQ(buf[0], 12345.0f);
  }
}

TEST_F(FFTTest, RealImpulseAndConstantGiveTheirPackedSpectra)
{
  const int n = 256;
  std::vector<float> buf(n + 1, 0.0f);
  buf[1] = 1.0f;
  CRealFFT fft(n, buf.data());
  fft.Forward(nullptr);
  // An impulse at the first sample has real part 1 and imaginary part 0 in every bin: positions 1
  // to 129 are real parts, 130 to 256 imaginary ones.
  for (int i = 1; i <= n / 2 + 1; ++i) EXPECT_FLOAT_EQ(buf[size_t(i)], 1.0f) << i;
  for (int i = n / 2 + 2; i <= n; ++i) EXPECT_NEAR(buf[size_t(i)], 0.0f, 1e-6) << i;

  std::vector<float> other(n + 1, 3.0f);
  fft.Forward(other.data());
  // A constant lands in bin 0 alone, as the sum of the frame: 3 * 256 = 768.
  EXPECT_FLOAT_EQ(other[1], 3.0f * n);
  for (int i = 2; i <= n; ++i) EXPECT_NEAR(other[size_t(i)], 0.0f, 1e-3) << i;
  // The buffer passed last stays current.
  std::fill(other.begin(), other.end(), 1.0f);
  fft.Forward(nullptr);
  EXPECT_FLOAT_EQ(other[1], float(n));
  // Had the null call used this earlier buffer, its 129 ones would have summed to 129 here.
  EXPECT_FLOAT_EQ(buf[1], 1.0f);
}

TEST_F(FFTTest, RealSizeAbove2048IsRefused)
{
  CRealFFT fft;
  EXPECT_TRUE(fft.SetSize(2048, nullptr));
  EXPECT_TRUE(g_messages.empty());
  std::vector<float> buf(2050, 1.0f);
  // The refused size does not leave the earlier 2048 in force: the point count drops to 0.
  EXPECT_FALSE(fft.SetSize(2049, buf.data()));
  EXPECT_EQ(g_messages, std::vector<UINT>{IDS_DSP_TOO_MANY_FFT_POINTS});
  EXPECT_EQ(fft.GetPoints(), 0);
  fft.Forward(buf.data());
  EXPECT_EQ(buf[1], 1.0f);  // size 0 leaves the buffer alone
}

TEST_F(FFTTest, ComplexTransformsMatchDirectDFTAtEverySize)
{
  CComplexFFT fft;
  ASSERT_TRUE(fft.IsOk());
  for (int n = 2; n <= 2048; n *= 2) {
    const auto re = RandomFrame(n, uint32_t(7 * n)), im = RandomFrame(n, uint32_t(11 * n));
    std::vector<std::complex<double>> x(static_cast<size_t>(n));
    std::vector<FFTCOMPLEX> in(static_cast<size_t>(n));
    std::vector<float> realIn(static_cast<size_t>(n));
    std::vector<SHORT> shortIn(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      x[size_t(i)] = {re[size_t(i)], im[size_t(i)]};
      in[size_t(i)] = {re[size_t(i)], im[size_t(i)]};
      realIn[size_t(i)] = re[size_t(i)];
      // The noise consists of whole 16-bit numbers, so this cast loses nothing and one reference
      // spectrum serves both the float and the 16-bit input.
      shortIn[size_t(i)] = SHORT(re[size_t(i)]);
    }
    // Values spread evenly over -10000 to 10000 have an rms of 10000 / sqrt(3), about 5774; two
    // independent parts together give sqrt(2) times that, about 8165.
    const double bound = Bound(n, 10000.0 / std::sqrt(3.0) * std::sqrt(2.0));

    fft.SetSize(n, 0);
    fft.TransformComplex(in.data());
    const auto X = DirectDFT(x, -1);
    double worst = 0;
    for (int k = 0; k < n; ++k) {
      const FFTCOMPLEX v = fft.GetResult()[k];
      // TransformComplex divides by n, in the inverse direction as well, so the result is
      // multiplied back before it meets the unscaled sum.
      worst = std::max(worst, std::abs(std::complex<double>(v.re, v.im) * double(n) - X[size_t(k)]));
    }
    EXPECT_LT(worst, bound) << "forward complex, n = " << n;

    fft.SetSize(n, 1);
    fft.TransformComplex(in.data());
    const auto Xi = DirectDFT(x, +1);
    worst = 0;
    for (int k = 0; k < n; ++k) {
      const FFTCOMPLEX v = fft.GetResult()[k];
      worst = std::max(worst, std::abs(std::complex<double>(v.re, v.im) * double(n) - Xi[size_t(k)]));
    }
    EXPECT_LT(worst, bound) << "inverse complex, n = " << n;

    std::vector<std::complex<double>> xr(realIn.begin(), realIn.end());
    const auto Xr = DirectDFT(xr, -1);
    fft.SetSize(n, 0);
    // Real input comes out without the division by n, so the bins are compared as they are.
    fft.TransformReal(realIn.data());
    worst = 0;
    for (int k = 0; k < n; ++k) {
      const FFTCOMPLEX v = fft.GetResult()[k];
      worst = std::max(worst, std::abs(std::complex<double>(v.re, v.im) - Xr[size_t(k)]));
    }
    EXPECT_LT(worst, bound) << "real input, n = " << n;
    fft.TransformShort(shortIn.data());
    double diff = 0;
    for (int k = 0; k < n; ++k)
      diff = std::max(diff, double(std::abs(fft.GetResult()[k].re - float(Xr[size_t(k)].real()))));
    EXPECT_LT(diff, bound) << "16-bit input, n = " << n;
  }
}

TEST_F(FFTTest, ComplexCosineAtBinKGivesHalfNAtKAndNMinusK)
{
  CComplexFFT fft;
  const int n = 512, k = 37;
  std::vector<float> x(n);
  // Exactly 37 cycles fit into 512 samples, so nothing leaks into neighbouring bins: the magnitude
  // is 256 at bins 37 and 475 and 0 elsewhere.
  for (int i = 0; i < n; ++i) x[size_t(i)] = float(std::cos(2 * kPi * k * i / n));
  fft.SetSize(n, 0);
  fft.TransformReal(x.data());
  for (int b = 0; b < n; ++b) {
    const FFTCOMPLEX v = fft.GetResult()[b];
    const double mag = std::hypot(v.re, v.im);
    EXPECT_NEAR(mag, (b == k || b == n - k) ? n / 2.0 : 0.0, 1e-3) << b;
  }
}

// 16-bit frames convert exactly, and every bin's mirror image is its exact conjugate (with
// the signs swapped in the inverse direction), at sizes below and above the four-bin steps.
TEST_F(FFTTest, ShortFramesGiveTheRealFramesSpectrumAndExactMirrorImages)
{
  for (int n : {2, 4, 8, 16, 32, 64, 128, 512, 2048}) {
    std::vector<SHORT> s(static_cast<size_t>(n));
    std::vector<float> f(static_cast<size_t>(n));
    // The exclusive or changes only the low three bits, so the values stay within the 16-bit
    // range, and both arrays receive the same whole number.
    for (int i = 0; i < n; ++i)
      f[size_t(i)] = s[size_t(i)] = SHORT(int(std::sin(i * 0.61) * 30000) ^ (i & 7));
    CComplexFFT fft;
    fft.SetSize(n, 0);
    fft.TransformReal(f.data());
    const std::vector<FFTCOMPLEX> real(fft.GetResult(), fft.GetResult() + n);
    fft.TransformShort(s.data());
    const std::vector<FFTCOMPLEX> fwd(fft.GetResult(), fft.GetResult() + n);
    fft.SetSize(n, 1);
    fft.TransformShort(s.data());
    const std::vector<FFTCOMPLEX> inv(fft.GetResult(), fft.GetResult() + n);
    for (int k = 0; k < n; ++k) {
      // The modulo sends bin 0 to itself: for n = 8, bin 3 pairs with 5 and bin 0 with 0.
      const size_t m = size_t((n - k) % n);
      ASSERT_EQ(fwd[size_t(k)].re, real[size_t(k)].re) << n << " " << k;
      ASSERT_EQ(fwd[size_t(k)].im, real[size_t(k)].im) << n << " " << k;
      ASSERT_EQ(fwd[size_t(k)].re, fwd[m].re) << n << " " << k;
      ASSERT_EQ(inv[size_t(k)].re, fwd[size_t(k)].re) << n << " " << k;
      // Bins 0 and n/2 are their own mirror images, so only the other bins have a partner of
      // opposite sign. At n = 2 there is none.
      if (k != 0 && k != n / 2) {
        ASSERT_EQ(fwd[size_t(k)].im, -fwd[m].im) << n << " " << k;
        ASSERT_EQ(inv[size_t(k)].im, -fwd[size_t(k)].im) << n << " " << k;
      }
    }
  }
}

TEST_F(FFTTest, ComplexSizeAbove2048IsRefused)
{
  CComplexFFT fft;
  fft.SetSize(2048, 0);
  EXPECT_EQ(fft.GetPoints(), 2048);
  EXPECT_TRUE(g_messages.empty());
  fft.SetSize(4096, 0);
  EXPECT_EQ(g_messages, std::vector<UINT>{IDS_DSP_FFT_WINDOW_TOO_LARGE});
  EXPECT_EQ(fft.GetPoints(), 0);
}

TEST_F(FFTTest, RadixFourBuildsGiveTheSameBits)
{
  // The build for newer processors against the generic one, where the processor has it; the
  // interleaved output against the split one.
  if (CRadix4FFT::SupportedIsa() < CRadix4FFT::ISA_AVX2) GTEST_SKIP() << "no AVX2 here";
  for (int n = 16; n <= 2048; n *= 2) {
    const auto re = RandomFrame(n, uint32_t(3 * n)), im = RandomFrame(n, uint32_t(5 * n));
    std::vector<float> x(2 * size_t(n));
    for (int i = 0; i < n; ++i) x[2 * size_t(i)] = re[size_t(i)], x[2 * size_t(i) + 1] = im[size_t(i)];
    // Indexed by the build constant itself, so the two constants must be 0 and 1.
    std::vector<float> results[2];
    for (int isa : {CRadix4FFT::ISA_GENERIC, CRadix4FFT::ISA_AVX2}) {
      auto fft = std::make_unique<CRadix4FFT>();
      fft->m_nIsa = isa;
      fft->SetSize(n);
      // The returned index selects which of the object's arrays hold the result, so it must be
      // passed on to Re and Im.
      const int r = fft->Forward(x.data());
      results[isa].assign(fft->Re(r), fft->Re(r) + n);
      results[isa].insert(results[isa].end(), fft->Im(r), fft->Im(r) + n);
      // Interleaved results, scaled, both directions, the last one in place.
      std::vector<float> joined(x.size()), inverse(x.size()), inPlace = x;
      // Scaling by a power of two is exact in binary floating point, which allows the comparison
      // with the split result to demand equality.
      fft->ForwardInterleaved(x.data(), joined.data(), 0.5f, false);
      fft->ForwardInterleaved(x.data(), inverse.data(), 0.25f, true);
      fft->ForwardInterleaved(inPlace.data(), inPlace.data(), 0.25f, true);
      EXPECT_EQ(inPlace, inverse) << "n = " << n;
      for (int k = 0; k < n; ++k) {
        ASSERT_EQ(joined[2 * size_t(k)], results[isa][size_t(k)] * 0.5f) << "n = " << n << ", k = " << k;
        ASSERT_EQ(joined[2 * size_t(k) + 1], results[isa][size_t(n + k)] * 0.5f)
          << "n = " << n << ", k = " << k;
      }
      // Appended so that the final comparison covers the inverse too: for n = 16 the list holds 16
      // real parts, 16 imaginary parts and 32 interleaved values.
      results[isa].insert(results[isa].end(), inverse.begin(), inverse.end());
    }
    EXPECT_EQ(results[0], results[1]) << "n = " << n;
  }
}
