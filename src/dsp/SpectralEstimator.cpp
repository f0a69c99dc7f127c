/*
 * Fits an all-pole model to one frame and turns it into a power spectrum. The lattice works out
 * the reflection coefficients and the error power straight from the samples; the 16-bit path then
 * steps them up to the predictor, while the float path leaves that to a call of ToPredictor.
 * ARSpectrum relies on the error power of an earlier analysis. It also builds its transform input
 * in the correlation array, so the sums made by Autocorrelation are lost.
 */
#include "dsp/SpectralEstimator.h"

#include <cmath>
#include <new>

#include "core/LeastSquares.h"
#include "dsp/DspMessages.h"

CSpectralEstimator::CSpectralEstimator(int nMethod, int nOrder, int nFrameLength, int bSmoothing)
{
  Init(nMethod, nOrder, nFrameLength, bSmoothing);
}

CSpectralEstimator::~CSpectralEstimator()
{
  Free();
}

BOOL CSpectralEstimator::Init(int nMethod, int nOrder, int nFrameLength, int bSmoothing)
{
  m_nMethod = nMethod;
  m_nOrder = nOrder < 1 ? 1 : nOrder;
  m_nFrameLength = nFrameLength < 2 ? 2 : nFrameLength;
  m_bSmoothing = bSmoothing;
  m_bOk = TRUE;
  try {
    const size_t n = size_t(m_nFrameLength) + 1;
    m_forward1.assign(n, 0.0f);
    m_forward2.assign(n, 0.0f);
    m_backward1.assign(n, 0.0f);
    m_backward2.assign(n, 0.0f);
    const size_t p = size_t(m_nOrder) + 2 < 22 ? 22 : size_t(m_nOrder) + 2;
    m_reflection.assign(p, 0.0f);
    m_predictor.assign(p, 0.0f);
    m_scratch.assign(p, 0.0f);
    m_spectrum.assign(SPECTRUM_POINTS, 0.0f);
    m_correlation.assign(SPECTRUM_POINTS, 0.0f);
    m_pFFT.reset(new CComplexFFT);
  } catch (const std::bad_alloc&) {
    DspErrorBox(IDS_DSP_OUT_OF_MEMORY);
    m_bOk = FALSE;
    return FALSE;
  }
  if (!m_pFFT->IsOk()) m_bOk = FALSE;
  m_fStabilityLimit = 0.99f;
  return m_bOk;
}

void CSpectralEstimator::Free()
{
  m_pFFT.reset();
  m_forward1 = m_forward2 = m_backward1 = m_backward2 = {};
  m_reflection = m_predictor = m_scratch = {};
  m_spectrum = m_correlation = {};
  m_bOk = FALSE;
}

// Stage m works from the forward errors f[i] and backward errors b[i - 1] of the stage before, so
// the valid positions start one later each time. A frame no longer than the order runs out of
// samples and returns FALSE. A return from inside the stages leaves the error power and the
// coefficients not reached at 0.
template <typename T, typename R>
BOOL CSpectralEstimator::Lattice(const T* x, R* pResidual, bool bChecked)
{
  const int N = m_nFrameLength, p = m_nOrder;
  float* k = m_reflection.data();
  for (int i = 0; i < p; ++i) k[i] = 0.0f;
  m_fErrorPower = 0.0f;
  float* f = m_forward1.data();
  float* b = m_backward1.data();
  float* fNew = m_forward2.data();
  float* bNew = m_backward2.data();
  const float fLimit = m_fStabilityLimit;

  // Reflection coefficient from the stage sums; FALSE when the stage has no energy.
  auto coefficient = [&](float C, float Ef, float Eb, float E, float& km) -> bool {
    // The frame 1, 2, 3 gives C = 8. Burg has E = 18 and km = -16 / 18 = -0.889; the normalised
    // form has Ef = 13, Eb = 5 and km = -8 / sqrt(65) = -0.992.
    if (m_nMethod == METHOD_NORMALISED) {
      if (!(Ef * Eb > 0.0f)) return false;
      km = -C / std::sqrt(Ef * Eb);
    } else {
      if (!(E != 0.0f)) return false;
      km = -2.0f * C / E;
    }
    return true;
  };

  // Stage 1 on the frame.
  float C = 0, Ef = 0, Eb = 0, E = 0;
  for (int i = 1; i < N; ++i) {
    const float xi = float(x[i]), xp = float(x[i - 1]);
    C += xi * xp;
    if (m_nMethod == METHOD_NORMALISED) {
      Ef += xi * xi;
      Eb += xp * xp;
    } else {
      E += xp * xp + xi * xi;
    }
  }
  float km = 0;
  if (!coefficient(C, Ef, Eb, E, km)) return FALSE;
  // The negated range test refuses NaN as well.
  if (bChecked && !(km > -fLimit && km < fLimit)) return FALSE;
  k[0] = km;
  for (int i = 1; i < N; ++i) {
    const float xi = float(x[i]), xp = float(x[i - 1]);
    f[i] = xi + km * xp;
    b[i] = xp + km * xi;
  }

  for (int m = 2; m <= p; ++m) {
    C = Ef = Eb = E = 0;
    for (int i = m; i < N; ++i) {
      const float fi = f[i], bp = b[i - 1];
      C += fi * bp;
      if (m_nMethod == METHOD_NORMALISED) {
        Ef += fi * fi;
        Eb += bp * bp;
      } else {
        E += bp * bp + fi * fi;
      }
    }
    if (!coefficient(C, Ef, Eb, E, km)) return FALSE;
    if (bChecked && !(km > -fLimit && km < fLimit)) return FALSE;
    k[m - 1] = km;
    if (m < p) {
      // Both new errors need the old f[i] and b[i - 1], hence the second pair of arrays and the
      // swap.
      for (int i = m; i < N; ++i) {
        fNew[i] = f[i] + km * b[i - 1];
        bNew[i] = b[i - 1] + km * f[i];
      }
      std::swap(f, fNew);
      std::swap(b, bNew);
    } else {
      float fPower = 0;
      // No stage follows, so backward errors are not formed. The first p entries of the residual
      // are not written.
      for (int i = p; i < N; ++i) {
        const float e = f[i] + km * b[i - 1];
        fPower += e * e;
        if (pResidual) {
          if constexpr (sizeof(R) == sizeof(SHORT)) {
            const float v = e > 32767.0f ? 32767.0f : (e < -32768.0f ? -32768.0f : e);
            pResidual[i] = R(v);
          } else {
            pResidual[i] = R(e);
          }
        }
      }
      m_fErrorPower = fPower;
    }
  }
  if (N > p) m_fErrorPower /= float(N - p);
  if (bChecked && !(m_fErrorPower > 0.0f)) return FALSE;
  return TRUE;
}

BOOL CSpectralEstimator::AnalyseShort(const SHORT* pFrame, SHORT* pResidual)
{
  if (!m_bOk) return FALSE;
  // A stage without energy (a constant frame leaves no error after stage 1) would divide
  // 0 by 0: the remaining coefficients stay 0 and the model is reported unusable.
  BOOL bUsable = Lattice(pFrame, pResidual, false) && m_fErrorPower > 0.0f && std::isfinite(m_fErrorPower);
  // Smoothing takes the logarithm of products of 1 - k * k, so each magnitude must be below 1.
  for (int i = 0; bUsable && i < m_nOrder; ++i)
    if (!(std::fabs(m_reflection[i]) < 1.0f)) bUsable = FALSE;
  if (bUsable && m_bSmoothing && m_nOrder == 20) SmoothReflection();
  // Comes after smoothing so that the predictor matches the averaged coefficients; an unusable
  // frame gets one too.
  ToPredictor(nullptr);
  return bUsable;
}

BOOL CSpectralEstimator::AnalyseFloat(const float* pFrame, float* pResidual)
{
  if (!m_bOk) return FALSE;
  if (!Lattice(pFrame, pResidual, true)) return FALSE;
  if (m_bSmoothing && m_nOrder == 20) SmoothReflectionAlt();
  return TRUE;
}

namespace {
// Weights of the candidate orders from their criteria, normalised to a sum of 1.
void OrderWeights(const float* c, int nCount, float* w)
{
  // Taking off the smallest criterion makes the largest exponential 1, so the sum cannot be 0.
  // Criteria 1 and 1.693 give 1 and 0.5, hence weights 2/3 and 1/3.
  float cmin = c[0];
  for (int i = 1; i < nCount; ++i)
    if (c[i] < cmin) cmin = c[i];
  float sum = 0;
  for (int i = 0; i < nCount; ++i) {
    w[i] = std::exp(cmin - c[i]);
    sum += w[i];
  }
  for (int i = 0; i < nCount; ++i) w[i] /= sum;
}
}  // namespace

void CSpectralEstimator::SmoothReflection()
{
  float* k = m_reflection.data();
  const float N = float(m_nFrameLength);
  float E[21];
  E[0] = 1.0f;
  for (int q = 1; q <= 20; ++q) E[q] = E[q - 1] * (1.0f - k[q - 1] * k[q - 1]);
  float c[5], w[5];
  for (int j = 0; j < 5; ++j) {
    // The candidates are orders 4, 8, 12, 16 and 20. The first term charges for a higher order,
    // the logarithm rewards a smaller error.
    const int q = 4 * (j + 1);
    c[j] = float(q) / N + 0.5f * std::log(E[q]);
  }
  OrderWeights(c, 5, w);
  // k1..k4 keep their values; k(4j+1)..k(4j+4) take the weight of orders 4(j+1) and above.
  float tail[5];
  tail[4] = w[4];
  // Equal weights of 0.2 give tails of 1, 0.8, 0.6, 0.4 and 0.2, so k[4] to k[7] are multiplied by
  // 0.8.
  for (int j = 3; j >= 0; --j) tail[j] = tail[j + 1] + w[j];
  for (int j = 1; j < 5; ++j)
    for (int i = 4 * j; i < 4 * j + 4; ++i) k[i] *= tail[j];
  float Enew = 1.0f;
  for (int q = 1; q <= 20; ++q) Enew *= 1.0f - k[q - 1] * k[q - 1];
  // Shrunken coefficients predict less, so the error power grows by the ratio of the new product
  // to the old.
  m_fErrorPower *= Enew / E[20];
}

void CSpectralEstimator::SmoothReflectionAlt()
{
  float* k = m_reflection.data();
  const float N = float(m_nFrameLength);
  float E[21];
  E[0] = 1.0f;
  for (int q = 1; q <= 20; ++q) E[q] = E[q - 1] * (1.0f - k[q - 1] * k[q - 1]);
  float c[20], w[20];
  for (int q = 1; q <= 20; ++q) c[q - 1] = float(q - 1) / N + 0.5f * std::log(E[q]);
  OrderWeights(c, 20, w);
  float tail = 0;
  for (int q = 20; q >= 1; --q) {
    // The tail is the weight of orders q and above. It reaches 1 at q = 1, so k[0] stays as it was
    // apart from rounding.
    tail += w[q - 1];
    k[q - 1] *= tail;
  }
  float Enew = 1.0f;
  for (int q = 1; q <= 20; ++q) Enew *= 1.0f - k[q - 1] * k[q - 1];
  m_fErrorPower *= Enew / E[20];
}

void CSpectralEstimator::ToPredictor(const float* pReflection)
{
  const float* k = pReflection ? pReflection : m_reflection.data();
  const int p = m_nOrder;
  float* a = m_predictor.data();
  float* prev = m_scratch.data();
  // a holds the order-m predictor; prev the order m-1 one.
  a[0] = k[0];
  for (int m = 2; m <= p; ++m) {
    // The update pairs entries from both ends while a is overwritten, so it reads from a copy.
    // Coefficients 0.5 and 0.2 give the predictor 0.5 + 0.2 * 0.5 = 0.6 and 0.2.
    for (int i = 0; i < m - 1; ++i) prev[i] = a[i];
    const float km = k[m - 1];
    for (int i = 1; i <= m - 1; ++i) a[i - 1] = prev[i - 1] + km * prev[m - i - 1];
    a[m - 1] = km;
  }
}

BOOL CSpectralEstimator::Autocorrelation(const float* x)
{
  if (!m_bOk) return FALSE;
  const int N = m_nFrameLength, p = m_nOrder;
  float* R = m_correlation.data();
  for (int L = 0; L <= p; ++L) {
    float s = 0;
    // With N = 6 and L = 1 this adds x[1] * x[2], x[2] * x[3] and x[3] * x[4].
    for (int i = 1; i <= N - L - 2; ++i) s += x[i] * x[i + L];
    R[L + 1] = s;
  }
  float E = 0.0f;
  if (!LevinsonRecursion(R, p, m_predictor.data(), m_reflection.data(), m_scratch.data(), E)) return FALSE;
  m_fErrorPower = E;
  return TRUE;
}

void CSpectralEstimator::ARSpectrum(int nPoints, const float* pPredictor)
{
  if (!m_bOk || nPoints < 1) return;
  if (nPoints > SPECTRUM_POINTS) nPoints = SPECTRUM_POINTS;
  const float* a = pPredictor ? pPredictor : m_predictor.data();
  float* c = m_correlation.data();
  c[0] = 1.0f;
  // The predictor array leaves out the leading 1, so a[0] belongs at position 1; zeros fill the
  // rest of the transform.
  for (int i = 1; i < nPoints; ++i) c[i] = i <= m_nOrder ? a[i - 1] : 0.0f;
  m_pFFT->SetSize(nPoints, 0);
  m_pFFT->TransformReal(c);
  const FFTCOMPLEX* C = m_pFFT->GetResult();
  float* S = m_spectrum.data();
  for (int i = 0; i < nPoints; ++i) {
    const float den = C[i].re * C[i].re + C[i].im * C[i].im;
    S[i] = m_fErrorPower / den;
  }
}
