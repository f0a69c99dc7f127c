/*
 * Turns real or complex frames into spectra, once SetSize has chosen the size and direction. Real
 * frames whose size is a power of two go through m_realFrame and are unpacked into complex bins;
 * complex frames large enough for the radix-4 core go straight through it. The rest are loaded in
 * bit-reversed order and run through radix-2 passes between two work arrays. Those passes can
 * exchange the arrays, so a pointer from GetResult holds only until the next transform.
 */
#include "dsp/ComplexFFT.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dsp/DspMessages.h"
#include "dsp/Radix4FFT.h"
#include "dsp/RealFFT.h"
#include "dsp/Vec4.h"

namespace {
bool IsPowerOfTwo(int n)
{
  // Clearing the lowest set bit leaves zero only for a power of two: 8 & 7 is 0, but 12 & 11 is 8.
  return n > 0 && (n & (n - 1)) == 0;
}
}  // namespace

CComplexFFT::CComplexFFT()
{
  Init();
}

CComplexFFT::~CComplexFFT()
{
  Free();
}

BOOL CComplexFFT::Init()
{
  m_bOk = TRUE;
  m_nPoints = 0;
  m_nLog2Points = 0;
  try {
    m_arrayA.assign(MAX_POINTS, FFTCOMPLEX{0, 0});
    m_arrayB.assign(MAX_POINTS, FFTCOMPLEX{0, 0});
    m_twiddles.assign(MAX_POINTS / 2, FFTCOMPLEX{0, 0});
    m_bitReverse.assign(MAX_POINTS, 0);
    m_realFrame.assign(MAX_POINTS + 1, 0.0f);
    m_pCore.reset(new CRadix4FFT);
    m_pReal.reset(new CRealFFT);
  } catch (const std::bad_alloc&) {
    DspErrorBox(IDS_DSP_OUT_OF_MEMORY);
    m_bOk = FALSE;
    return FALSE;
  }
  m_pA = m_arrayA.data();
  m_pB = m_arrayB.data();
  m_nTablePoints = 0;
  // -1 matches neither direction, so the next SetSize is sure to fill the tables.
  m_nTableInverse = -1;
  return TRUE;
}

void CComplexFFT::Free()
{
  m_twiddles = {};
  m_arrayB = {};
  m_arrayA = {};
  m_bitReverse = {};
  m_realFrame = {};
  m_pCore.reset();
  m_pReal.reset();
  m_pA = m_pB = nullptr;
  // A size of 0 makes the transforms return before they touch the released arrays.
  m_nPoints = 0;
  m_nTablePoints = 0;
}

void CComplexFFT::SetSize(int nPoints, int bInverse)
{
  if (nPoints > MAX_POINTS || nPoints < 0) {
    DspErrorBox(IDS_DSP_FFT_WINDOW_TOO_LARGE);
    m_nPoints = 0;
    m_nLog2Points = 0;
    return;
  }
  m_nPoints = nPoints;
  // m ends as the largest exponent with 2^m <= nPoints: 8 points give 3.
  int m = 0;
  while ((1 << (m + 1)) <= nPoints) ++m;
  m_nLog2Points = nPoints > 0 ? m : 0;
  if (!m_bOk) return;
  // The real and radix-4 paths take their direction from this flag, the radix-2 passes from the
  // twiddles.
  m_bInverse = bInverse ? TRUE : FALSE;
  if (IsPowerOfTwo(nPoints)) {
    if (nPoints >= CRadix4FFT::MIN_POINTS) m_pCore->SetSize(nPoints);
    if (nPoints >= 2) m_pReal->SetSize(nPoints, m_realFrame.data());
  }
  const int nInverse = bInverse ? 1 : 0;
  // The table depends on the size and direction alone.
  if (m_nTablePoints == nPoints && m_nTableInverse == nInverse) return;
  for (int i = 0; i < nPoints / 2; ++i) m_twiddles[i] = Twiddle(nPoints, i, !bInverse);
  for (int i = 0; i < nPoints; ++i) m_bitReverse[i] = WORD(BitReverse(i));
  m_nTablePoints = nPoints;
  m_nTableInverse = nInverse;
}

FFTCOMPLEX CComplexFFT::Twiddle(int nPoints, int k, int bNegate) const
{
  const float d = 6.2831855f / float(nPoints);
  // The product is formed in double so that a large k adds no further rounding to the float step.
  // For k = 2 of 8 points the angle is a quarter turn: about (0, -1) with bNegate, (0, 1) without.
  const double a = double(k) * double(d);
  const double s = bNegate ? -1.0 : 1.0;
  return FFTCOMPLEX{float(std::cos(a)), float(s * std::sin(a))};
}

int CComplexFFT::BitReverse(int i) const
{
  int r = 0;
  // Bit b moves to the mirrored place within m_nLog2Points bits: with 8 points, 3 (011) becomes 6
  // (110).
  for (int b = 0; b < m_nLog2Points; ++b) r |= ((i >> b) & 1) << (m_nLog2Points - 1 - b);
  return r;
}

void CComplexFFT::TransformShort(const SHORT* pFrame)
{
  if (m_nPoints < 1 || !m_bOk) return;
  if (m_nPoints >= 2 && IsPowerOfTwo(m_nPoints)) {
    // The frame starts at position 1, where TransformRealFrame also reads the spectrum back.
    float* x = m_realFrame.data() + 1;
    int i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= m_nPoints; i += 8) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pFrame + i));
      // Each sample into the high half of a 32-bit lane, then shifted down with its sign.
      _mm_storeu_ps(x + i, _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16)));
      _mm_storeu_ps(x + i + 4, _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16)));
    }
#endif
    for (; i < m_nPoints; ++i) x[i] = float(pFrame[i]);
    TransformRealFrame();
    return;
  }
  for (int i = 0; i < m_nPoints; ++i) m_pA[i] = FFTCOMPLEX{float(pFrame[m_bitReverse[i]]), 0.0f};
  RunPasses();
}

void CComplexFFT::TransformReal(const float* pFrame)
{
  if (m_nPoints < 1 || !m_bOk) return;
  if (m_nPoints >= 2 && IsPowerOfTwo(m_nPoints)) {
    std::copy(pFrame, pFrame + m_nPoints, m_realFrame.begin() + 1);
    TransformRealFrame();
    return;
  }
  for (int i = 0; i < m_nPoints; ++i) m_pA[i] = FFTCOMPLEX{pFrame[m_bitReverse[i]], 0.0f};
  RunPasses();
}

// X(k) from the packed real spectrum; X(n - k) is its conjugate. The inverse direction of a
// real frame is the conjugate of the forward one.
void CComplexFFT::TransformRealFrame()
{
  const int n = m_nPoints, h = n / 2;
  m_pReal->Forward(nullptr);
  const float* x = m_realFrame.data() + 1;
  const float sign = m_bInverse ? -1.0f : 1.0f;
  // The packed spectrum holds the real part of bin k at x[k] and the imaginary part at x[n - k].
  // Bins 0 and n / 2 are purely real and have one slot each.
  m_pA[0] = FFTCOMPLEX{x[0], 0.0f};
  m_pA[h] = FFTCOMPLEX{x[h], 0.0f};
  // Four bins and their mirror images at a time: the same products by the sign.
  float* a = reinterpret_cast<float*>(m_pA);
  const v4sf plus = Splat4(sign), minus = Splat4(-sign);
  int k = 1;
  for (; k + 4 <= h; k += 4) {
    // With n = 16 and k = 1 this loads bins 1 to 4 and x[12..15]; reversed, the latter are the
    // imaginary parts of bins 1 to 4. Unreversed they fit the mirror bins 12 to 15, for which the
    // real parts are reversed instead.
    const v4sf re = Load4(x + k), mirror = Load4(x + n - k - 3);  // x[n - k - 3 .. n - k]
    const v4sf up = plus * Shuffle4<3, 2, 1, 0>(mirror, mirror), down = minus * mirror;
    const v4sf reDown = Shuffle4<3, 2, 1, 0>(re, re);
    Store4(a + 2 * k, Shuffle4<0, 4, 1, 5>(re, up));
    Store4(a + 2 * k + 4, Shuffle4<2, 6, 3, 7>(re, up));
    Store4(a + 2 * (n - k - 3), Shuffle4<0, 4, 1, 5>(reDown, down));
    Store4(a + 2 * (n - k - 3) + 4, Shuffle4<2, 6, 3, 7>(reDown, down));
  }
  for (; k < h; ++k) {
    const float re = x[k], im = x[n - k];
    m_pA[k] = FFTCOMPLEX{re, sign * im};
    m_pA[n - k] = FFTCOMPLEX{re, -sign * im};
  }
}

void CComplexFFT::TransformComplex(const FFTCOMPLEX* pData)
{
  if (m_nPoints < 1 || !m_bOk) return;
  const int n = m_nPoints;
  if (n >= CRadix4FFT::MIN_POINTS && IsPowerOfTwo(n)) {
    // The inverse is the forward transform with real and imaginary parts exchanged on the
    // way in and out. Scaling by 1/n is exact for a power of two.
    m_pCore->ForwardInterleaved(reinterpret_cast<const float*>(pData), reinterpret_cast<float*>(m_pA),
                                1.0f / float(n), m_bInverse != FALSE);
    return;
  }
  // The loading is not in place: pData must not be the current result array, or slot 1 of 4 points
  // would be overwritten before slot 2 reads it.
  for (int i = 0; i < m_nPoints; ++i) m_pA[i] = pData[m_bitReverse[i]];
  RunPasses();
  const float fn = float(m_nPoints);
  // Both directions divide, so a forward and an inverse run together give the frame divided by n.
  for (int i = 0; i < m_nPoints; ++i) {
    m_pA[i].re /= fn;
    m_pA[i].im /= fn;
  }
}

void CComplexFFT::RunPasses()
{
  const int n = m_nPoints;
  if (n < 2) return;
  const int h = n / 2;
  FFTCOMPLEX* a = m_pA;
  FFTCOMPLEX* b = m_pB;
  // The first pass has only the twiddle 1, so it needs no multiplication.
  for (int i = 0; i < h; ++i) {
    const FFTCOMPLEX u = a[2 * i], v = a[2 * i + 1];
    b[i] = FFTCOMPLEX{u.re + v.re, u.im + v.im};
    b[i + h] = FFTCOMPLEX{u.re - v.re, u.im - v.im};
  }
  std::swap(a, b);
  const FFTCOMPLEX* w = m_twiddles.data();
  // Each group of g neighbouring butterflies shares the twiddle at its start. With 8 points, pass
  // 1 has g = 2 and uses w[0] and w[2]; pass 2 has g = 1 and uses w[0] to w[3].
  for (int pass = 1, g = n / 4; pass < m_nLog2Points; ++pass, g /= 2) {
    for (int i0 = 0; i0 < h; i0 += g) {
      const FFTCOMPLEX wi = w[i0];
      for (int i = i0; i < i0 + g; ++i) {
        const FFTCOMPLEX u = a[2 * i], v = a[2 * i + 1];
        const float tr = v.re * wi.re - v.im * wi.im;
        const float ti = v.re * wi.im + v.im * wi.re;
        b[i] = FFTCOMPLEX{u.re + tr, u.im + ti};
        b[i + h] = FFTCOMPLEX{u.re - tr, u.im - ti};
      }
    }
    std::swap(a, b);
  }
  // After the last swap a holds the result; with 8 points, three swaps leave it in the array that
  // was B.
  m_pA = a;
  m_pB = b;
}
