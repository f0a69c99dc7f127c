// Forward complex FFT of 16 to 2048 points (powers of two), X(k) = sum x(t) e^(-2 pi i t k / N),
// by radix-4 Stockham stages in vector lanes (four, or eight where the processor has AVX2) on
// split real and imaginary arrays, natural order in and out; when log2 N is odd the last
// radix-4 stage and the radix-2 one run together. The core of CRealFFT (a real frame as
// N = n/2 complex points) and of CComplexFFT.
#pragma once

class CRadix4FFT {
 public:
  enum { MAX_POINTS = 2048, MIN_POINTS = 16 };

  // Prepares the twiddles of N points; the tables are kept while the size stays.
  void SetSize(int nPoints);
  int GetPoints() const { return m_nPoints; }

  // Transforms N interleaved complex values (real, imaginary), or with NULL the values in
  // work buffer 0. Returns the work buffer that holds the result.
  int Forward(const float* pInterleaved);
  // Forward of the values with their real and imaginary parts exchanged: read with the parts
  // exchanged again, the result is the unscaled inverse transform.
  int ForwardExchanged(const float* pInterleaved);
  // Forward of N interleaved values into pOut (N interleaved values), each multiplied by
  // fScale; with bExchange the real and imaginary parts are exchanged on the way in and out
  // (the inverse transform). pOut may be pInterleaved.
  void ForwardInterleaved(const float* pInterleaved, float* pOut, float fScale, bool bExchange);

  // Builds by instruction set, with the same results: m_nIsa chooses one (-1: the newest the
  // processor has); tests lower it to run the others.
  enum { ISA_GENERIC = 0, ISA_AVX2 = 1 };
  static int SupportedIsa();
  int m_nIsa = -1;

  float* Re(int nBuffer) { return m_workRe[nBuffer]; }
  float* Im(int nBuffer) { return m_workIm[nBuffer]; }

 private:
  int Run(const float* pInterleaved, bool bExchange, float* pOut, float fScale);
  template <int kIsa>
  int RunOn(const float* pInterleaved, bool bExchange, float* pOut, float fScale);

  // Twiddles of the stages of length L = N, N/4, ... down to 8: w^p, w^2p, w^3p of
  // w = e^(-2 pi i / L) for p < L/4, real and imaginary parts.
  enum { STAGE_TWIDDLES = 684 };
  int m_nPoints = 0;
  alignas(16) float m_stageTwiddles[6][STAGE_TWIDDLES] = {};
  // The first stage's twiddles (those of length N) by blocks of eight p, the six parts of
  // each block one after the other: one stream for the first stage to read.
  alignas(32) float m_firstTwiddles[6 * MAX_POINTS / 4] = {};
  alignas(16) float m_workRe[2][MAX_POINTS] = {};
  alignas(16) float m_workIm[2][MAX_POINTS] = {};
};
