// In-place FFT of real frames of up to 2048 points. Buffers are addressed from position 1:
// a frame of n samples occupies positions 1 .. n; position 0 is never touched. The forward
// transform leaves Re X(0..n/2) at positions 1 .. n/2 + 1 and Im X(k) at position n - k + 1;
// the inverse divides by n. From 64 points on, a frame is transformed as a complex frame of
// n/2 points (even samples real, odd imaginary) by the radix-4 core CRadix4FFT, then split
// into the real spectrum; smaller frames take a split-radix transform.
#pragma once

#include "dsp/Radix4FFT.h"
#include "platform/base/WinTypes.h"

class CRealFFT {
 public:
  enum { MAX_POINTS = 2048 };

  CRealFFT() = default;
  CRealFFT(int nPoints, float* pBuffer);

  // n must be a power of two; above 2048 reports "Too many FFT points." and sets size 0.
  BOOL SetSize(int nPoints, float* pBuffer);
  // A non-NULL buffer becomes the current one for this and later calls.
  void Forward(float* pData);
  void Inverse(float* pData);

  int GetPoints() const { return m_nPoints; }
  float* GetBuffer() const { return m_pBuffer; }

 private:
  void BitReverse();
  void ForwardButterflies(int nLength, int nStage);
  void InverseButterflies(int nLength, int nStage);
  void LengthTwoButterflies();
  void PrepareTables();
  void PrepareFastTables();
  void FastForward();
  void FastInverse();

  int m_nPoints = 0;
  int m_nLog2Points = 0;
  SHORT m_seed[MAX_POINTS + 1] = {};
  float m_ownBuffer[MAX_POINTS + 1] = {};
  float* m_pBuffer = nullptr;

  // Tables derived from the size alone: the exchange pairs of the bit reversal and the
  // per-stage twiddles of the single-precision recurrence.
  int m_nTablePoints = 0;
  int m_nSwaps = 0;
  WORD m_swapA[MAX_POINTS / 2] = {};
  WORD m_swapB[MAX_POINTS / 2] = {};
  // Twiddles of stage k (length 2^k) for j = 2 .. L/8 start at m_twiddleStart[k].
  int m_twiddleStart[12] = {};
  float m_cc1[MAX_POINTS / 4] = {}, m_ss1[MAX_POINTS / 4] = {};
  float m_cc3[MAX_POINTS / 4] = {}, m_ss3[MAX_POINTS / 4] = {};

  enum { FAST_MIN_POINTS = 64, HALF_POINTS = MAX_POINTS / 2 };

 private:
  // Fast path (powers of two from 64): N = n/2 complex points in split real and imaginary
  // arrays.
  BOOL IsFast() const { return m_nPoints >= FAST_MIN_POINTS && (m_nPoints & (m_nPoints - 1)) == 0; }
  int m_nFastTablePoints = 0;
  CRadix4FFT m_core;
  // e^(-2 pi i k / n) for k = 0 .. N/2.
  alignas(16) float m_splitRe[HALF_POINTS / 2 + 4] = {};
  alignas(16) float m_splitIm[HALF_POINTS / 2 + 4] = {};
};
