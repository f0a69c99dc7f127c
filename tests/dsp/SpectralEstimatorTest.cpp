/*
 * Checks an autoregressive estimator against signals whose model is known or whose behaviour is
 * predictable. An estimator is built from a method, a model order, a frame length and a smoothing
 * setting; an analysis call then leaves reflection coefficients, predictor coefficients and an
 * error power in it. ARSpectrum combines the last two into a power spectrum. The remaining cases
 * cover silence, near-perfect correlation and constant input, where the model degenerates.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "DspTestSupport.h"
#include "dsp/SpectralEstimator.h"

using namespace dsptest;

namespace {

// x(t) = -a1 x(t-1) - a2 x(t-2) + e(t), with e uniform noise.
std::vector<float> AR2Process(int n, float a1, float a2, uint32_t seed)
{
  // The recursion starts from two zeros, so 200 extra samples are run and dropped. With a2 = 0.6
  // the transient shrinks by sqrt(0.6), about 0.77, per sample and is gone by then.
  const auto e = Noise(n + 200, 1000, seed);
  std::vector<float> x(static_cast<size_t>(n) + 200, 0.0f);
  for (int t = 2; t < n + 200; ++t)
    x[size_t(t)] = -a1 * x[size_t(t - 1)] - a2 * x[size_t(t - 2)] + e[size_t(t)];
  return std::vector<float>(x.begin() + 200, x.end());
}

}  // namespace

TEST(SpectralEstimatorTest, EveryMethodRecoversAnAR2Model)
{
  const float a1 = -1.2f, a2 = 0.6f;
  const int N = 2048;
  const auto x = AR2Process(N, a1, a2, 5);
  std::vector<SHORT> xs(x.begin(), x.end());
  // Autocorrelation is handed samples that start at index 1, so the buffer has one extra element
  // in front.
  std::vector<float> x1(static_cast<size_t>(N) + 1, 0.0f);
  std::copy(x.begin(), x.end(), x1.begin() + 1);

  for (int method : {CSpectralEstimator::METHOD_NORMALISED, CSpectralEstimator::METHOD_BURG}) {
    CSpectralEstimator est(method, 2, N, 0);
    ASSERT_TRUE(est.IsOk());
    EXPECT_TRUE(est.AnalyseShort(xs.data()));
    EXPECT_NEAR(est.Predictor()[0], a1, 0.05) << method;
    EXPECT_NEAR(est.Predictor()[1], a2, 0.05) << method;
    ASSERT_TRUE(est.AnalyseFloat(x.data()));
    // After the float analysis the predictor is derived by this explicit step; after AnalyseShort
    // it is read directly.
    est.ToPredictor();
    EXPECT_NEAR(est.Predictor()[0], a1, 0.05) << method;
    EXPECT_NEAR(est.Predictor()[1], a2, 0.05) << method;
  }
  CSpectralEstimator est(CSpectralEstimator::METHOD_BURG, 2, N, 0);
  ASSERT_TRUE(est.Autocorrelation(x1.data()));
  EXPECT_NEAR(est.Predictor()[0], a1, 0.05);
  EXPECT_NEAR(est.Predictor()[1], a2, 0.05);
  // The error power is a sum over the N - 2 products of R(0); uniform noise of +-1000 has
  // variance 1000^2/3.
  EXPECT_NEAR(est.m_fErrorPower / (N - 2), 1000.0 * 1000.0 / 3.0, 0.1 * 1000.0 * 1000.0 / 3.0);
}

TEST(SpectralEstimatorTest, ARSpectrumIsErrorPowerOverPredictorResponse)
{
  CSpectralEstimator est(CSpectralEstimator::METHOD_BURG, 4, 256, 0);
  const float a[4] = {-0.5f, 0.25f, 0.1f, -0.05f};
  // Setting the error power by hand lets the spectrum be checked without analysing a signal.
  est.m_fErrorPower = 7.0f;
  const int n = 512;
  est.ARSpectrum(n, a);
  for (int i = 0; i < n; ++i) {
    std::complex<double> A = 1.0;
    // a[0] belongs to a delay of one sample, hence j + 1 in the phase; the leading 1 is implied.
    for (int j = 0; j < 4; ++j) A += double(a[j]) * std::polar(1.0, -2 * kPi * (j + 1) * i / n);
    EXPECT_NEAR(est.Spectrum()[i], 7.0 / std::norm(A), 1e-4 * 7.0 / std::norm(A)) << i;
  }
  // At bin 0 every exponential is 1, so A = 0.8 and the spectrum is 7 / 0.64 = 10.9375.
  EXPECT_NEAR(est.Spectrum()[0], 7.0 / std::pow(1 - 0.5 + 0.25 + 0.1 - 0.05, 2), 1e-4);
}

TEST(SpectralEstimatorTest, WhiteNoiseGivesSmallCoefficientsAndAFlatSpectrum)
{
  const auto e = Noise(2048, 8000, 9);
  CSpectralEstimator est(CSpectralEstimator::METHOD_BURG, 8, 2048, 0);
  est.AnalyseShort(e.data());
  // Estimates from 2048 white samples scatter by about 1 / sqrt(2048) = 0.022, so 0.08 leaves over
  // three deviations.
  for (int i = 0; i < 8; ++i) EXPECT_LT(std::fabs(est.Reflection()[i]), 0.08f) << i;
  est.ARSpectrum(256);
  // The spectrum is a power, so the amplitude decibels are halved.
  for (int i = 0; i < 256; ++i) EXPECT_NEAR(ToDb(est.Spectrum()[i] / est.m_fErrorPower) / 2, 0.0, 1.0) << i;
}

TEST(SpectralEstimatorTest, OrderAveragingKeepsTheFirstFourCoefficients)
{
  const auto x = AR2Process(1024, -1.5f, 0.8f, 3);
  std::vector<SHORT> xs(x.begin(), x.end());
  CSpectralEstimator plain(CSpectralEstimator::METHOD_BURG, 20, 1024, 0);
  CSpectralEstimator smooth(CSpectralEstimator::METHOD_BURG, 20, 1024, 1);
  plain.AnalyseShort(xs.data());
  smooth.AnalyseShort(xs.data());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(plain.Reflection()[i], smooth.Reflection()[i]);
  // Higher orders are shrunk toward 0.
  for (int i = 4; i < 20; ++i)
    EXPECT_LE(std::fabs(smooth.Reflection()[i]), std::fabs(plain.Reflection()[i]) + 1e-7f);
}

TEST(SpectralEstimatorTest, FloatAnalysisRefusesSilenceAndUnstableModels)
{
  CSpectralEstimator est(CSpectralEstimator::METHOD_BURG, 4, 256, 0);
  std::vector<float> zeros(256, 0.0f);
  EXPECT_FALSE(est.AnalyseFloat(zeros.data()));
  // A slow ramp correlates almost perfectly with itself shifted: k1 reaches -0.99.
  std::vector<float> ramp(256);
  for (int i = 0; i < 256; ++i) ramp[size_t(i)] = float(1000 + i);
  EXPECT_FALSE(est.AnalyseFloat(ramp.data()));
  // The same estimator must still accept a good frame after two refusals.
  const auto noise = Noise(256, 1000, 4);
  std::vector<float> nf(noise.begin(), noise.end());
  EXPECT_TRUE(est.AnalyseFloat(nf.data()));
}

TEST(SpectralEstimatorTest, ConstantNonZeroFrameGivesAFiniteModel)
{
  std::vector<SHORT> frame(1024, 1);  // an 8-bit file resting at 129
  for (int smoothing : {0, 1}) {
    CSpectralEstimator est(CSpectralEstimator::METHOD_BURG, 20, 1024, smoothing);
    // The first coefficient predicts a constant exactly, leaving no residual energy for Burg's
    // next division. The frame is refused, yet the stored values must stay finite.
    EXPECT_FALSE(est.AnalyseShort(frame.data()));
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(std::isfinite(est.Reflection()[i])) << i;
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(std::isfinite(est.Predictor()[i])) << i;
    EXPECT_TRUE(std::isfinite(est.m_fErrorPower));
  }
}
