// Autoregressive model of one frame (normalised or Burg lattice, or the autocorrelation
// method), optional averaging over model orders, step-up to a predictor and the AR power
// spectrum through a CComplexFFT.
#pragma once

#include <memory>
#include <vector>

#include "dsp/ComplexFFT.h"
#include "platform/base/WinTypes.h"

class CSpectralEstimator {
 public:
  enum { METHOD_NORMALISED = 0, METHOD_BURG = 1, SPECTRUM_POINTS = 2048 };

  CSpectralEstimator(int nMethod, int nOrder, int nFrameLength, int bSmoothing);
  ~CSpectralEstimator();
  CSpectralEstimator(const CSpectralEstimator&) = delete;
  CSpectralEstimator& operator=(const CSpectralEstimator&) = delete;

  BOOL Init(int nMethod, int nOrder, int nFrameLength, int bSmoothing);
  void Free();
  BOOL IsOk() const { return m_bOk; }

  // Lattice analysis of a 16-bit frame, order averaging when smoothing is set, then the
  // predictor. Returns FALSE when the frame gave no usable model (a stage without energy,
  // as a constant frame gives): the remaining coefficients are 0 and no averaging is done.
  BOOL AnalyseShort(const SHORT* pFrame, SHORT* pResidual = nullptr);
  // Lattice analysis of a float frame with the stability tests; no predictor.
  BOOL AnalyseFloat(const float* pFrame, float* pResidual = nullptr);
  // Autocorrelation method on a frame addressed from position 1, solved by LevinsonRecursion.
  BOOL Autocorrelation(const float* pFrame);
  void ToPredictor(const float* pReflection = nullptr);
  void SmoothReflection();
  void SmoothReflectionAlt();
  // AR power spectrum at n points of the whole circle into the spectrum array.
  void ARSpectrum(int nPoints, const float* pPredictor = nullptr);

  int GetOrder() const { return m_nOrder; }
  float* Reflection() { return m_reflection.data(); }
  float* Predictor() { return m_predictor.data(); }
  float* Spectrum() { return m_spectrum.data(); }
  float m_fErrorPower = 0.0f;
  float m_fStabilityLimit = 0.99f;

 private:
  template <typename T, typename R>
  BOOL Lattice(const T* pFrame, R* pResidual, bool bChecked);

  BOOL m_bOk = FALSE;
  int m_bSmoothing = 0;
  int m_nOrder = 0;
  int m_nFrameLength = 0;
  int m_nMethod = METHOD_BURG;
  std::vector<float> m_forward1, m_forward2, m_backward1, m_backward2;
  std::vector<float> m_reflection, m_predictor, m_scratch;
  std::vector<float> m_spectrum, m_correlation;
  std::unique_ptr<CComplexFFT> m_pFFT;
};
